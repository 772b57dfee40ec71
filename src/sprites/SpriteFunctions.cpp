/*
 * Answers the scripts' number functions about live sprites. SpriteNumberFunction filters the ID,
 * then a SpriteFunction built over the call's arguments and the live sprites dispatches it in run.
 * Each sprite argument goes through sprite(k), which evaluates it, checks that the game still runs
 * and holds the slot, so later argument evaluations cannot free a sprite that is being read.
 * Arguments are evaluated left to right, and only as far as the answer needs them.
 */
#include "sprites/SpriteFunctions.h"

#include <string>

#include "script/FunctionTable.h"
#include "script/Numbers.h"

namespace qm {

namespace {

class SpriteFunction {
 public:
  SpriteFunction(CommandParams& args, const LiveSprites& sprites) : a_(args), s_(sprites) {}

  double run(uint32_t id) {
    switch (NumFn(id)) {
      // Uses At rather than sprite(0), so an empty or out-of-range number gives 0 with no report.
      case NumFn::SpriteExists: {
        const int64_t n = truncToInt64(a_.Number(0));
        if (!a_.Running()) return 0;
        return s_.At(n) ? 1 : 0;
      }
      // The ID is passed on to property, whose second switch picks the field once the sprite is
      // held.
      case NumFn::SpriteWidth: return property(id);
      case NumFn::SpriteHeight: return property(id);
      case NumFn::SpriteXScale: return property(id);
      case NumFn::SpriteXRepeat: return property(id);
      case NumFn::SpriteYRepeat: return property(id);
      case NumFn::SpriteYScale: return property(id);
      case NumFn::SpriteX: return property(id);
      case NumFn::SpriteY: return property(id);
      case NumFn::SpriteFade: return property(id);
      case NumFn::SpriteXScale2: return property(id);
      case NumFn::SpritesOverlap: return overlap();
      case NumFn::SpriteContains: return contains();
      case NumFn::SpriteOpacityAt: return opacityAt();
      default: return 0;
    }
  }

 private:
  // Argument k as a valid sprite, held for the rest of the call: later arguments may run a method
  // that deletes it (see SpriteSlot). Empty (after the report, if any) otherwise.
  SpriteSlot sprite(size_t k) {
    const int64_t n = truncToInt64(a_.Number(k));
    if (!a_.Running()) return nullptr;
    SpriteSlot s = s_.Hold(n);
    if (!s) a_.Report("Invalid sprite number: " + std::to_string(n));
    return s;
  }

  double property(uint32_t id) {
    const SpriteSlot s = sprite(0);
    if (!s) return 0;
    switch (NumFn(id)) {
      case NumFn::SpriteWidth: return s->Final.width();
      case NumFn::SpriteHeight: return s->Final.height();
      case NumFn::SpriteXScale:
      case NumFn::SpriteXScale2: return s->xScale;
      case NumFn::SpriteXRepeat: return double(s->xrepeat);
      case NumFn::SpriteYRepeat: return double(s->yrepeat);
      case NumFn::SpriteYScale: return s->yscale;
      case NumFn::SpriteX: return double(s->x);
      case NumFn::SpriteY: return double(s->y);
      case NumFn::SpriteFade: return double(s->fade);
      default: return 0;
    }
  }

  // Rectangles come from the position and the prepared size, with exclusive edges. With a at x 0
  // and width 10, and b at x 10, the test 10 < 10 is false, so sprites that only touch do not
  // overlap. The second sprite is evaluated only once the first is valid.
  double overlap() {
    const SpriteSlot a = sprite(0);
    if (!a) return 0;
    const SpriteSlot b = sprite(1);
    if (!b) return 0;
    const double ax = double(a->x), ay = double(a->y), aw = a->Final.width(),
                 ah = a->Final.height();
    const double bx = double(b->x), by = double(b->y), bw = b->Final.width(),
                 bh = b->Final.height();
    return ax < bx + bw && bx < ax + aw && by < ay + ah && ay < by + bh ? 1 : 0;
  }

  // All edges exclusive; y is evaluated only when x lies inside.
  double contains() {
    const SpriteSlot s = sprite(0);
    if (!s) return 0;
    const double px = a_.Number(1);
    if (!a_.Running()) return 0;
    const double sx = double(s->x), sy = double(s->y);
    // For x 5 and width 10, px 5 and px 15 both give 0, while px 14.9 lies inside.
    if (px >= sx + s->Final.width() || px <= sx) return 0;
    const double py = a_.Number(2);
    if (!a_.Running()) return 0;
    return sy < py && py < sy + s->Final.height() ? 1 : 0;
  }

  double opacityAt() {
    const SpriteSlot s = sprite(0);
    if (!s) return 0;
    // The empty-picture report comes before the hidden test. A hidden sprite gives 0 without its
    // point being evaluated.
    if (s->Final.isNull()) {
      a_.Report("Missing sprite mask.");
      return 0;
    }
    if (s->hidden) return 0;
    const double px = a_.Number(1);
    if (!a_.Running()) return 0;
    const double py = a_.Number(2);
    if (!a_.Running()) return 0;
    // The point relative to the sprite, made an integer after the subtraction.
    return OpacityAt(*s, truncToInt64(px - double(s->x)), truncToInt64(py - double(s->y)));
  }

  CommandParams& a_;
  const LiveSprites& s_;
};

}  // namespace

bool IsSpriteNumberFunction(uint32_t id) {
  return (id >= 6 && id <= 17) || id == 37 || id == 42;
}

double SpriteNumberFunction(uint32_t id, CommandParams& args, const LiveSprites& sprites) {
  // Any other ID gives 0 with no argument evaluated.
  if (!IsSpriteNumberFunction(id)) return 0;
  return SpriteFunction(args, sprites).run(id);
}

double OpacityAt(const QMSprite& sprite, int64_t px, int64_t py) {
  const QImage& f = sprite.Final;
  // This test also keeps both coordinates inside the int range of the casts below.
  if (px < 0 || py < 0 || px >= f.width() || py >= f.height()) return 0;
  const int c = 255 - qAlpha(f.pixel(int(px), int(py)));  // the mask's grey: 255 transparent
  // 255 - c is the alpha again, so alpha 255 gives 100 and alpha 128 gives about 50.2.
  return (255 - c) / 2.55;
}

}  // namespace qm
