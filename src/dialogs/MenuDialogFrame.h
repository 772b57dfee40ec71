#pragma once
// Dialogs of the game carry the game's menu bar (menus belong to each window here) above a
// content widget that fixes the dialog's size. The About and text windows keep the bar's items
// as shortcuts of their own without showing a copy of it.
#include <QDialog>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include "window/RuntimeMenu.h"

namespace qm {

// Installs dialog's menu bar and an empty content widget in dialog; returns the content widget.
inline QWidget* FrameDialogWithMenu(QDialog* dialog, RuntimeMenu* menu) {
  auto* layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menu->applySettings();
  layout->setMenuBar(menu);
  auto* content = new QWidget(dialog);
  layout->addWidget(content);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  return content;
}

// The menu bar is not shown in window, but its items' shortcuts (Close, Quit, New, the game's
// items...) still act there.
inline void KeepMenuShortcutsOnly(QWidget* window, RuntimeMenu* menu) {
  menu->hide();
  for (QAction* title : menu->actions())
    if (title->menu()) window->addActions(title->menu()->actions());
}

}  // namespace qm
