#pragma once
// A sprite: a library sprite loaded from the game data file, or a live sprite copied from one by
// the sprite commands. A live sprite's picture passes through a fixed chain (cut-out, scale,
// tint, left-right mirror, top-bottom mirror, tiling, rotation) when the sprite changes; painting
// only draws the result (Final, or FinalPixmap while rotated).
//
// Pictures are QImage, so "shared by reference" is Qt's implicit sharing: clones hold the same
// MyPicture, MyMask and MyAlphaPicture data, and nothing ever draws into those.
#include <QImage>
#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>

namespace qm {

// Final turned about its centre. The turned picture is made when the sprite is prepared; drawn
// with its top-left corner at the sprite's (x, y) + offset, its centre falls on the centre of the
// unrotated Final rectangle.
struct RotatedPicture {
  QImage picture;
  QPoint offset;
  double radians = 0;
};

// The drawn picture with the sprite's fade already applied. Qt takes about twice as long to draw
// a picture at reduced opacity as at full opacity, so a faded sprite is faded once, when its fade
// or picture changes, and then drawn at full opacity: the same pixels, less work per paint.
struct FadedPicture {
  QImage picture;
  int64_t fade = 0;   // the fade it was made for
  qint64 source = 0;  // cacheKey of the picture it was made from
};

// Memory limits of prepared sprite pictures, counted in pixels of 4 bytes. One picture (a
// cut-out, a scaled, tinted, mirrored, tiled, turned or faded picture) has at most
// kMaxSpritePicturePixels; the pictures all sprites hold, together with those a preparation makes
// on its way, at most the budget. Beyond either, PreparePicture throws OutOfMemoryException,
// which the command that prepared reports as a script error. Without such a bound, 1000 live
// sprites could ask for far more memory than any machine has.
inline constexpr int64_t kMaxSpritePicturePixels = int64_t(1) << 26;  // 256 MiB
inline constexpr int64_t kSpritePictureBudget = int64_t(1) << 28;     // 1 GiB
// The pixels the prepared pictures of all sprites hold now.
int64_t SpritePicturePixelsHeld();
// Sets the total budget (tests use a small one); returns the one it replaces.
int64_t SetSpritePictureBudget(int64_t pixels);

class PictureBudget;

// A sprite's fields fall into three groups by how they are copied, so that a new field is copied
// right by being put in its group:
// - SpriteSource: what a live sprite takes from the library sprite it is made from;
// - SpritePlacement: where and how large it is drawn, taken from the library sprite by a new live
//   sprite and kept by a sprite whose picture is replaced by another library sprite's;
// - SpriteRepeatTint: tiling and tint, kept by a replaced sprite too.
// Everything else (the cut-out, fade, rotation and the prepared pictures) starts as constructed.
struct SpriteSource {
  QImage MyPicture;  // the source picture as loaded (de-scrambled)
  std::string Name;  // compared ignoring case
  QImage MyMask;     // grey mask: black opaque, white transparent; null when the sprite has none
  bool TimeToDraw = false;
  bool hidden = false;
  QImage MyAlphaPicture;  // MyPicture with MyMask as its alpha (premultiplied ARGB32)
};

struct SpritePlacement {
  int64_t x = 0;
  int64_t y = 0;
  double xScale = 0;
  bool XFlipped = false;
  bool YFlipped = false;
  double yscale = 0;
};

struct SpriteRepeatTint {
  int64_t xrepeat = 1;
  int64_t yrepeat = 1;
  uint32_t tintcolor = 0;  // 0xRRGGBB
  int64_t tintvalue = 0;   // 0..255; below 1 no tint
};

class QMSprite : public SpriteSource, public SpritePlacement, public SpriteRepeatTint {
 public:
  QMSprite() = default;

  QImage Final;  // the prepared picture that is drawn; null until prepared, or when empty
  int64_t fade = 0;  // 0 opaque .. 255 invisible
  bool scrambled = false;
  int64_t xcut = 0;
  int64_t ycut = 0;
  int64_t cutwidth = 0;  // the cut-out is in force when cutwidth and cutheight are both above 0
  int64_t cutheight = 0;
  QImage CutPicture;
  double rotation = 0;         // degrees, clockwise on screen; 0 not rotated
  RotatedPicture FinalPixmap;  // meaningful only while rotation is not 0

  // Made by PrepareFade; used by painting only while it matches fade and the drawn picture.
  FadedPicture Faded;

  // The companion file names the sprite was loaded from and its de-scrambling key as the file
  // gives it, read even when the sprite is not scrambled (for inspection tools).
  std::string PictureFile;
  std::string MaskFile;
  uint16_t ScrambleKey = 0;

  // ---- Operations ----
  // Rebuilds CutPicture, Final and (when rotated) FinalPixmap from MyAlphaPicture. Sizes that
  // cannot be allocated throw OutOfMemoryException; tiling counts that leave no width or height
  // (a count below 1 in one direction) give an empty Final, which draws nothing.
  void PreparePicture();
  // A new sprite with this one's source and placement; everything else as constructed.
  std::unique_ptr<QMSprite> Clone() const;
  // Builds MyAlphaPicture: MyPicture's colours (drawn over white, as onto a fresh 32-bit
  // picture) with the opacity of MyMask (black opaque, white transparent, greys in between,
  // measured by the grey level). A sprite without a mask is fully opaque, whatever alpha its
  // picture file has; parts of the picture that a smaller mask does not cover are opaque too.
  void GenerateAlpha();

  // The picture painting draws: Final, or the turned picture while rotation is not 0.
  const QImage& DrawnPicture() const { return rotation == 0 ? Final : FinalPixmap.picture; }
  // Remakes Faded for the present fade and drawn picture (PreparePicture ends with it; the fade
  // command calls it after changing fade). When the budget has no room for the faded copy there
  // is none, and painting fades the sprite while drawing it: the same pixels.
  void PrepareFade();

 private:
  // The pixels of this sprite's prepared pictures that SpritePicturePixelsHeld counts. A copy
  // starts with none counted and counts its own once it is prepared.
  struct HeldPixels {
    int64_t n = 0;
    HeldPixels() = default;
    HeldPixels(const HeldPixels&) {}
    HeldPixels& operator=(const HeldPixels&) { return *this; }
    ~HeldPixels();
  };
  HeldPixels held_;

  // The pixels of the prepared pictures (CutPicture, Final, FinalPixmap, Faded), each picture
  // counted once however many of them share it, the library's MyAlphaPicture not at all.
  int64_t picturesHeld() const;
  // Brings held_ and the total up to date with the pictures held now.
  void countHeldPixels();
  void prepareFade(PictureBudget& budget);
};

}  // namespace qm
