#include "window/CardClickAreas.h"

#include <QImage>
#include <QPainter>

#include "data/QMCard.h"
#include "platform/QuitRequest.h"
#include "support/ThrottledYield.h"
#include "window/CardView.h"

namespace qm {

CardClickAreas::PressOutcome CardClickAreas::Press(QMCard& card, int64_t x, int64_t y) {
  // Areas are never removed: the card stays valid while events are served between areas.
  for (int64_t i = 1; i <= card.ClickAreaCount(); ++i) {
    if (i > 1) {
      YieldThrottled();
      ThrowIfQuitting();
    }
    QMClickArea* a = card.ClickAreas[size_t(i)].get();
    // A disabled area never hides one after it.
    if (!a || !a->InBounds(x, y) || !a->enabled) continue;
    if (a->DoOnDown) {
      if (fire_) fire_(*a);
      return PressOutcome::Fired;
    }
    CurrentCA = a;
    if (repaint_) repaint_();
    return PressOutcome::Held;
  }
  return PressOutcome::None;
}

QMClickArea* CardClickAreas::HeldUnder(int64_t x, int64_t y) const {
  // Unlike the press, the release test takes the framed card origin for every size code, so on
  // the picture-only codes a release within 5 pixels of an area's top or left edge misses it.
  // Stored games are played with this rule.
  const int64_t origin = CardView::kCardAreaOrigin;
  return CurrentCA && CurrentCA->InBounds(x - origin, y - origin) ? CurrentCA : nullptr;
}

void CardClickAreas::DrawPressed(QPainter& g, const QPoint& mouse, const QImage& darken) const {
  const QMClickArea* a = CurrentCA;
  if (!a || !a->Invert || !a->InBounds(mouse.x(), mouse.y())) return;
  g.drawImage(QRect(int(a->left), int(a->top), int(a->width), int(a->height)), darken);
}

}  // namespace qm
