/*
 * Looks up library sprites by name and keeps the table of live sprite slots that scripts fill,
 * move and empty; slot 0 of both collections is never used, so every loop here starts at 1.
 */
#include "sprites/LiveSprites.h"

#include <cassert>

#include "script/TextCompare.h"

namespace qm {

int64_t SpriteCount(const SpriteLibrary& Sprites) {
  // Element 0 of the library is empty, so a library of 5 elements holds 4 sprites; an empty
  // library gives 0.
  return Sprites.empty() ? 0 : int64_t(Sprites.size()) - 1;
}

const QMSprite* GetSprite(const SpriteLibrary& Sprites, std::string_view name) {
  for (size_t i = 1; i < Sprites.size(); ++i)
    if (Sprites[i] && textEqualsIgnoreCase(Sprites[i]->Name, name)) return Sprites[i].get();
  return nullptr;
}

void LiveSprites::Open() {
  GameSprites.clear();
  GameSprites.resize(size_t(kLastSlot) + 1);
}

QMSprite* LiveSprites::At(int64_t n) const {
  if (n < 1 || n >= int64_t(GameSprites.size())) return nullptr;
  return GameSprites[size_t(n)].get();
}

SpriteSlot LiveSprites::Hold(int64_t n) const {
  if (n < 1 || n >= int64_t(GameSprites.size())) return nullptr;
  return GameSprites[size_t(n)];
}

void LiveSprites::Create(int64_t n, SpriteSlot sprite) {
  assert(n >= 1 && n <= kLastSlot);
  // A table not yet opened (one slot) is grown to all 1001 slots before the store.
  if (int64_t(GameSprites.size()) <= n) GameSprites.resize(size_t(kLastSlot) + 1);
  GameSprites[size_t(n)] = std::move(sprite);
  if (HighestSprite < n) HighestSprite = n;
}

void LiveSprites::Replace(int64_t n, SpriteSlot sprite) {
  assert(n >= 1 && n <= kLastSlot);
  if (int64_t(GameSprites.size()) <= n) GameSprites.resize(size_t(kLastSlot) + 1);
  GameSprites[size_t(n)] = std::move(sprite);
}

void LiveSprites::Delete(int64_t n) {
  QMSprite* s = At(n);
  if (!s) return;
  // A caller still holding this sprite through Hold keeps an object with no picture and not marked
  // to draw.
  s->Final = QImage();
  s->TimeToDraw = false;
  GameSprites[size_t(n)].reset();
  if (HighestSprite == n) HighestSprite = n - 1;
}

bool LiveSprites::SetPosition(int64_t n, bool vertical, int64_t value) {
  QMSprite* s = At(n);
  if (!s) return false;
  s->TimeToDraw = true;
  (vertical ? s->y : s->x) = value;
  return true;
}

}  // namespace qm
