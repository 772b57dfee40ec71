// Click areas: matching a press against the current card's areas, the release test, and the
// action sequence of an area that fires.
#include <exception>
#include <string>

#include "platform/DialogTools.h"
#include "platform/QuitRequest.h"
#include "support/ThrottledYield.h"
#include "window/GameCanvas.h"
#include "window/GameWindow.h"

namespace qm {

namespace {
// For size codes 0 to 3 the card area starts at (5, 5) in the window.
constexpr int64_t kCardAreaOrigin = 5;
}  // namespace

int64_t GameWindow::CardCoordinateOffset() const {
  return globals().WindowSize < 4 ? kCardAreaOrigin : 0;
}

GameWindow::PressOutcome GameWindow::MatchClickArea(int64_t x, int64_t y) {
  if (card < 1) return PressOutcome::None;
  const int64_t offset = CardCoordinateOffset();
  const int64_t cx = x - offset, cy = y - offset;
  // Areas are never removed: the card stays valid while events are served between areas.
  QMCard& c = CurrentCardRecord();
  for (int64_t i = 1; i <= c.ClickAreaCount(); ++i) {
    if (i > 1) {
      YieldThrottled();
      ThrowIfQuitting();
    }
    QMClickArea* a = c.ClickAreas[size_t(i)].get();
    // A disabled area never hides one after it.
    if (!a || !a->InBounds(cx, cy) || !a->enabled) continue;
    if (a->DoOnDown) {
      HandleCA(*a);
      return PressOutcome::Fired;
    }
    CurrentCA = a;
    canvas_->update();
    return PressOutcome::Held;
  }
  return PressOutcome::None;
}

bool GameWindow::ReleaseHitsHeldArea(int64_t x, int64_t y) const {
  // Unlike the press, the release test takes the framed card origin for every size code, so on
  // the picture-only codes a release within 5 pixels of an area's top or left edge misses it.
  // Stored games are played with this rule.
  return CurrentCA && CurrentCA->InBounds(x - kCardAreaOrigin, y - kCardAreaOrigin);
}

void GameWindow::HandleCA(QMClickArea& a) {
  try {
    input_.ClickNum = a.clicknum;
    PlayRecordSound(a.playSound, a.SoundWaitFinished, a.soundlooping);
    const std::string location =
        "Card " + std::to_string(card) + ", Click-Area " + std::to_string(a.clicknum);
    runScript(a.CompiledScript, location);
    if (!Running()) return;
    if (a.dothemenu) {
      HandleDoMenu(a.domenu);
      if (!Running()) return;
    }
    if (a.gotocard >= 1 && a.gotocard <= globals().numcards) ChangeCard(a.gotocard);
  } catch (...) {
    DialogTools::ExceptionDialog(std::current_exception(), "GameWindow.HandleCA");
  }
}

}  // namespace qm
