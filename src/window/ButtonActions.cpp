// What pressing a card button does: the record's sound, script, menu action and jump.
#include <QFont>
#include <exception>
#include <string>

#include "data/QMCard.h"
#include "dialogs/DialogTools.h"
#include "platform/EventEdge.h"
#include "platform/QtText.h"
#include "support/Errors.h"
#include "window/GameButton.h"
#include "window/GameWindow.h"
#include "window/WindowZoom.h"

namespace qm {

namespace {
constexpr const char* kButtonPlace = "GameWindow.GameButton.Action";
}  // namespace

GameButton::GameButton(int index, QWidget* parent) : QPushButton(parent), index_(index) {
  // Buttons are pressed with the mouse (and by scripts), never from the keyboard: every key is
  // the game's, so a button never takes the focus, not even by Tab.
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    GameWindow* w = OwningGameWindow(*this);
    if (!w) return;
    const int k = index_;
    AtEventEdge(kButtonPlace, [w, k] { w->GameButton_Action(k); });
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
      throw NilObjectException("card " + std::to_string(card) + " has no button " +
                               std::to_string(index + 1));
    // Records live as long as the game: b stays valid when the script changes the card.
    const QMButton& b = *c.Buttons[size_t(index) + 1];
    PlayRecordSound(b.PlaySound, b.SoundWaitFinished, b.soundlooping);
    const std::string location =
        "Card " + std::to_string(card) + ", Button " + std::to_string(b.ButtonNum);
    runScript(b.CompiledScript, location);
    if (!Running()) return;
    if (b.DoTheMenu) {
      HandleDoMenu(b.Domenu);
      if (!Running()) return;
    }
    if (b.GoToCard >= 1 && b.GoToCard <= globals().numcards) ChangeCard(b.GoToCard);
  } catch (...) {
    DialogTools::ExceptionDialog(std::current_exception(), kButtonPlace);
  }
}

}  // namespace qm
