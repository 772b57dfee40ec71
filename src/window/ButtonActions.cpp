// The button bar (the eight push buttons and what scripts set of them) and what pressing a card
// button does: the record's sound, script, menu action and jump.
#include <QFont>
#include <exception>
#include <string>

#include "data/QMCard.h"
#include "platform/DialogTools.h"
#include "platform/EventEdge.h"
#include "platform/QtText.h"
#include "support/Errors.h"
#include "window/GameButton.h"
#include "window/GameWindow.h"
#include "window/WindowButtons.h"

namespace qm {

namespace {
constexpr const char* kButtonPlace = "GameWindow.GameButton.Action";

// The buttons at size code 1: two rows of four, and their captions as built. (The controls keep
// no tab order: Tab is a game key, and buttons never take the keyboard focus.)
struct ButtonPlace {
  int left, top;
  const char* caption;
};
constexpr ButtonPlace kButtons[8] = {
    {5, 303, " "}, {142, 303, ""},  {279, 303, ""},  {416, 303, " "},
    {5, 333, " "}, {142, 333, " "}, {279, 333, " "}, {416, 333, " "},
};
constexpr int kButtonWidth = 129;
constexpr int kButtonHeight = 20;
}  // namespace

WindowButtons::WindowButtons(QWidget& area) {
  for (int i = 0; i < 8; ++i) {
    auto* b = new GameButton(i, &area);
    b->setObjectName(QString("GameButton%1").arg(i));
    b->setGeometry(kButtons[i].left, kButtons[i].top, kButtonWidth, kButtonHeight);
    b->setText(QString::fromLatin1(kButtons[i].caption));
    b->setAutoDefault(false);
    b->setDefault(false);
    buttons_[size_t(i)] = b;
  }
}

void WindowButtons::SetButtonFlag(int64_t index, ButtonFlag flag, bool on) {
  GameButton* b = Button(int(index));
  QFont font = b->font();
  switch (flag) {
    case ButtonFlag::Visible: b->setVisible(on); return;
    case ButtonFlag::Enabled: b->setEnabled(on); return;
    case ButtonFlag::Bold: font.setBold(on); break;
    case ButtonFlag::Italic: font.setItalic(on); break;
    case ButtonFlag::Underline: font.setUnderline(on); break;
  }
  b->setFont(font);
}

void WindowButtons::SetButtonCaption(int64_t index, const std::string& caption) {
  Button(int(index))->setText(captionText(caption));
}

GameButton::GameButton(int index, QWidget* parent) : QPushButton(parent), index_(index) {
  // Buttons are pressed with the mouse (and by scripts), never from the keyboard: every key is
  // the game's, so a button never takes the focus, not even by Tab.
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QPushButton::clicked, this, [this] { emit pressedAt(index_); });
}

void GameWindow::connectButton(qm::GameButton& button) {
  connect(&button, &GameButton::pressedAt, this, [this](int k) {
    if (hasInterpreter()) AtEventEdge(kButtonPlace, [this, k] { GameButton_Action(k); });
  });
}

void GameButton::showRecord(const QMButton& record) {
  setEnabled(record.Enabled);
  setVisible(record.showsCaption() && record.Visible);
  QFont f = font();
  f.setBold(record.Bold);
  f.setUnderline(record.Underline);
  f.setItalic(record.Italic);
  setFont(f);
  setText(captionText(record.Caption));
}

void GameWindow::GameButton_Action(int index) {
  // The ButtonPush command comes here too: its failures outside the button's script are shown
  // the same way as a click's, and the pushing script goes on.
  try {
    QMCard& c = CurrentCardRecord();
    if (index < 0 || index > 7)
      throw OutOfBoundsException("button index " + std::to_string(index) + " outside 0..7");
    if (!c.Buttons[size_t(index) + 1])
      throw NilObjectException("card " + std::to_string(CurrentCard()) + " has no button " +
                               std::to_string(index + 1));
    // Records live as long as the game: b stays valid when the script changes the card.
    const QMButton& b = *c.Buttons[size_t(index) + 1];
    PlayRecordSound(b.PlaySound, b.SoundWaitFinished, b.soundlooping);
    const std::string location =
        "Card " + std::to_string(CurrentCard()) + ", Button " + std::to_string(b.ButtonNum);
    runScript(b.CompiledScript, location);
    if (!Running()) return;
    if (b.DoTheMenu) {
      menus_->HandleDoMenu(b.Domenu);
      if (!Running()) return;
    }
    if (b.GoToCard >= 1 && b.GoToCard <= globals().numcards) ChangeCard(b.GoToCard);
  } catch (...) {
    DialogTools::ExceptionDialog(std::current_exception(), kButtonPlace);
  }
}

}  // namespace qm
