// Click areas on the window's side: the press in window coordinates, and the action sequence of
// an area that fires.
#include <exception>
#include <string>

#include "platform/DialogTools.h"
#include "window/GameWindow.h"

namespace qm {

int64_t GameWindow::CardCoordinateOffset() const {
  // For size codes below 4, a press at window (25, 45) becomes card point (20, 40).
  return globals().WindowSize < 4 ? CardView::kCardAreaOrigin : 0;
}

CardClickAreas::PressOutcome GameWindow::MatchClickArea(int64_t x, int64_t y) {
  // With no card shown, nothing matches.
  if (CurrentCard() < 1) return CardClickAreas::PressOutcome::None;
  const int64_t offset = CardCoordinateOffset();
  return areas_.Press(CurrentCardRecord(), x - offset, y - offset);
}

void GameWindow::HandleCA(QMClickArea& a) {
  try {
    // ClickNum is set before the sound and the script run.
    input_.ClickNum = a.clicknum;
    PlayRecordSound(a.playSound, a.SoundWaitFinished, a.soundlooping);
    const std::string location =
        "Card " + std::to_string(CurrentCard()) + ", Click-Area " + std::to_string(a.clicknum);
    runScript(a.CompiledScript, location);
    // A script that stops the game skips the menu action and the jump.
    if (!Running()) return;
    if (a.dothemenu) {
      menus_->HandleDoMenu(a.domenu);
      if (!Running()) return;
    }
    // A gotocard outside 1 to numcards, such as 0, means no jump.
    if (a.gotocard >= 1 && a.gotocard <= globals().numcards) ChangeCard(a.gotocard);
  } catch (...) {
    // Any failure in the sequence, including the card change, ends in this dialog and does not
    // reach the caller.
    DialogTools::ExceptionDialog(std::current_exception(), "GameWindow.HandleCA");
  }
}

}  // namespace qm
