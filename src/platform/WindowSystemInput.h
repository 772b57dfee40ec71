#pragma once
// Synthetic input that enters Qt where the window system's own input enters, so that Qt routes it
// exactly as a person's: the widget under the point and its implicit grab, the move before a
// press at a new point, double clicks, the focus widget, shortcuts and open menus. The replay
// drives the player through here.
#include <QEvent>
#include <QPointF>
#include <QString>
#include <Qt>

class QWindow;

namespace qm::WindowSystemInput {

// A mouse event at local (window coordinates) and global (screen) points; buttons is the state
// after the event, button the one that changed. Handled before this returns.
void Mouse(QWindow* window, QPointF local, QPointF global, Qt::MouseButtons buttons,
           Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers modifiers);

// A key press or release (type) for window, with the text the key types. Handled before this
// returns.
void Key(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
         const QString& text);

}  // namespace qm::WindowSystemInput
