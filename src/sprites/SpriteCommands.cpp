#include "sprites/SpriteCommands.h"

#include <algorithm>
#include <limits>
#include <string>

#include "script/CommandTable.h"
#include "script/Numbers.h"

namespace qm {

namespace {

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  return r;
}

class SpriteCommand {
 public:
  SpriteCommand(CommandParams& params, SpriteCommandTarget& target) : p_(params), t_(target) {}

  // The common prologue: the slot number of entry 0, checked. False when the command ends.
  bool begin() {
    slot_ = p_.integer(0);
    if (p_.stopped()) return false;
    if (slot_ < 1 || slot_ > LiveSprites::kLastSlot) {
      p_.Report("Invalid sprite number: " + std::to_string(slot_));
      return false;
    }
    return true;
  }

 private:
  // The sprite in the slot, held for the rest of the command (see SpriteSlot).
  SpriteSlot needSprite() {
    SpriteSlot s = t_.sprites.Hold(slot_);
    if (!s) p_.Report("Uninitialized sprite.");
    return s;
  }

  const QMSprite* librarySprite(const std::string& name) {
    const QMSprite* l = GetSprite(t_.library, name);
    if (!l) p_.Report("No sprite by the name of \"" + name + "\".");
    return l;
  }

  // The optional no-repaint flag at position k: exactly 1 asks for no repaint.
  void repaintUnlessFlag(size_t k) {
    if (p_.Count() > k) {
      const double flag = p_.number(k);
      if (p_.stopped() || flag == 1) return;
    }
    repaint();
  }
  void repaint() {
    if (t_.repaint) t_.repaint();
  }

  // The cut-out of entries 2 to 5; false when the game stopped.
  bool readCut(QMSprite& s) {
    s.xcut = p_.integer(2);
    if (!p_.stopped()) s.ycut = p_.integer(3);
    if (!p_.stopped()) s.cutwidth = p_.integer(4);
    if (!p_.stopped()) s.cutheight = p_.integer(5);
    return !p_.stopped();
  }

 public:
  void create() {
    const std::string name = p_.text(1);
    if (p_.stopped()) return;
    const QMSprite* l = librarySprite(name);
    if (!l) return;
    std::unique_ptr<QMSprite> s = l->Clone();
    s->xScale = 100;
    s->yscale = 100;
    if (p_.Count() == 6 && !readCut(*s)) return;
    s->PreparePicture();
    s->hidden = false;
    t_.sprites.Create(slot_, std::move(s));
  }

  void replace() {
    const std::string name = p_.text(1);
    if (p_.stopped()) return;
    const QMSprite* l = librarySprite(name);
    if (!l) return;
    const SpriteSlot s = l->Clone();
    const SpriteSlot o = needSprite();
    if (!o) return;
    static_cast<SpritePlacement&>(*s) = *o;
    static_cast<SpriteRepeatTint&>(*s) = *o;
    const size_t count = p_.Count();
    if (count >= 6 && !readCut(*s)) return;
    // The flag is read with the other parameters, before the slot changes.
    bool noRepaint = false;
    if (count == 3 || count == 7) {
      const double flag = p_.number(count == 3 ? 2 : 6);
      if (p_.stopped()) return;
      noRepaint = flag == 1;
    }
    t_.sprites.Replace(slot_, s);
    s->PreparePicture();
    s->hidden = false;
    s->TimeToDraw = true;
    if (!noRepaint) repaint();
  }

  // Codes 57 to 66 and 118: values first, then the slot, TimeToDraw, the change, the flag.
  void change(Cmd code) {
    const bool twoValues = code == Cmd::SpriteMoveTo || code == Cmd::SpriteMoveBy;
    const double v1 = p_.number(1);
    const double v2 = twoValues ? p_.number(2) : 0;
    if (p_.stopped()) return;
    const SpriteSlot s = needSprite();
    if (!s) return;
    s->TimeToDraw = true;
    switch (code) {
      case Cmd::SpriteMoveTo:
        s->x = truncToInt64(v1);
        s->y = truncToInt64(v2);
        break;
      case Cmd::SpriteMoveBy:
        // x truncates the sum, y adds the truncated step: the axes differ for fractions.
        s->x = truncToInt64(double(s->x) + v1);
        s->y = saturatingAdd(s->y, truncToInt64(v2));
        break;
      case Cmd::SpriteSetFade:
        s->fade = truncToInt64(v1);
        s->PrepareFade();  // not a preparation of the picture: a faded copy to draw faster
        break;
      case Cmd::SpriteSetTilesX:
        s->xrepeat = truncToInt64(v1);
        s->PreparePicture();
        break;
      case Cmd::SpriteSetTilesY:
        s->yrepeat = truncToInt64(v1);
        s->PreparePicture();
        break;
      case Cmd::SpriteSetScaleX:
        if (s->xScale != v1) {
          s->xScale = v1;
          s->PreparePicture();
        }
        break;
      case Cmd::SpriteSetScaleY:
        if (s->yscale != v1) {
          s->yscale = v1;
          s->PreparePicture();
        }
        break;
      case Cmd::SpriteSetScale:
        if (!(s->xScale == v1 && s->yscale == v1)) {
          s->xScale = v1;
          s->yscale = v1;
          s->PreparePicture();
        }
        break;
      case Cmd::SpriteSetFlipX:
        s->XFlipped = v1 == 1;
        s->PreparePicture();
        break;
      case Cmd::SpriteSetFlipY:
        s->YFlipped = v1 == 1;
        s->PreparePicture();
        break;
      case Cmd::SpriteSetRotation:
        s->rotation = v1;
        s->PreparePicture();
        break;
      default: break;
    }
    repaintUnlessFlag(twoValues ? 3 : 2);
  }

  // Codes 67 to 69: the slot is looked up before anything else is evaluated.
  void showHideDelete(Cmd code) {
    const SpriteSlot s = needSprite();
    if (!s) return;
    if (code == Cmd::SpriteDelete)
      t_.sprites.Delete(slot_);
    else
      s->hidden = code == Cmd::SpriteHide;
    repaintUnlessFlag(1);
  }

  // The colour and strength may run methods that delete the sprite: it is held (needSprite).
  void tint() {
    const SpriteSlot s = needSprite();
    if (!s) return;
    // No running check between the three components.
    const int64_t red = truncToInt64(p_.Number(1));
    const int64_t green = truncToInt64(p_.Number(2));
    const int64_t blue = truncToInt64(p_.Number(3));
    s->tintcolor = TintColour(red, green, blue);
    if (!p_.Running()) return;
    const int64_t strength = p_.integer(4);
    if (p_.stopped()) return;
    s->tintvalue = strength;
    s->PreparePicture();
    if (p_.Count() == 5) {
      repaint();
      return;
    }
    repaintUnlessFlag(5);
  }

  CommandParams& p_;
  SpriteCommandTarget& t_;
  int64_t slot_ = 0;
};

}  // namespace

uint32_t TintColour(int64_t red, int64_t green, int64_t blue) {
  auto c = [](int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, 255)); };
  return c(red) << 16 | c(green) << 8 | c(blue);
}

// One function per command: the slot prologue, then the command.
#define QM_SPRITE_COMMAND(function, body)                             \
  void function(CommandParams& params, SpriteCommandTarget& target) { \
    SpriteCommand c(params, target);                                  \
    if (c.begin()) c.body;                                            \
  }
QM_SPRITE_COMMAND(SpriteCreate, create())
QM_SPRITE_COMMAND(SpriteReplace, replace())
QM_SPRITE_COMMAND(SpriteMoveTo, change(Cmd::SpriteMoveTo))
QM_SPRITE_COMMAND(SpriteMoveBy, change(Cmd::SpriteMoveBy))
QM_SPRITE_COMMAND(SpriteSetFade, change(Cmd::SpriteSetFade))
QM_SPRITE_COMMAND(SpriteSetTilesX, change(Cmd::SpriteSetTilesX))
QM_SPRITE_COMMAND(SpriteSetTilesY, change(Cmd::SpriteSetTilesY))
QM_SPRITE_COMMAND(SpriteSetScaleX, change(Cmd::SpriteSetScaleX))
QM_SPRITE_COMMAND(SpriteSetScaleY, change(Cmd::SpriteSetScaleY))
QM_SPRITE_COMMAND(SpriteSetScale, change(Cmd::SpriteSetScale))
QM_SPRITE_COMMAND(SpriteSetFlipX, change(Cmd::SpriteSetFlipX))
QM_SPRITE_COMMAND(SpriteSetFlipY, change(Cmd::SpriteSetFlipY))
QM_SPRITE_COMMAND(SpriteSetRotation, change(Cmd::SpriteSetRotation))
QM_SPRITE_COMMAND(SpriteDelete, showHideDelete(Cmd::SpriteDelete))
QM_SPRITE_COMMAND(SpriteHide, showHideDelete(Cmd::SpriteHide))
QM_SPRITE_COMMAND(SpriteShow, showHideDelete(Cmd::SpriteShow))
QM_SPRITE_COMMAND(SpriteSetTint, tint())
#undef QM_SPRITE_COMMAND

}  // namespace qm
