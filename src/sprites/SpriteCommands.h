#pragma once
// The sprite commands of scripts: create, replace, move, fade, tile, scale, mirror, rotate,
// tint, hide, show and delete live sprites. Parameters are evaluated through CommandParams in
// the order each command reads them, with a running check after each evaluation (none between
// the three colour components of the tint); messages go through CommandParams::Report and end
// the command.
//
// Wiring: each sprite row of the command list names a handler (interpreter/commands/
// SubsystemCommands.cpp) that calls the function here with the game window's live sprites,
// library and repaint request.
#include <cstdint>
#include <functional>

#include "script/CommandParams.h"
#include "sprites/LiveSprites.h"

namespace qm {

struct SpriteCommandTarget {
  LiveSprites& sprites;
  const SpriteLibrary& library;
  // Asks the game window to redraw its whole area at the next opportunity, without erasing.
  std::function<void()> repaint;
};

// One function per sprite command, named as the command.
using SpriteCommandFunction = void(CommandParams& params, SpriteCommandTarget& target);
SpriteCommandFunction SpriteCreate, SpriteReplace, SpriteMoveTo, SpriteMoveBy, SpriteSetFade,
    SpriteSetTilesX, SpriteSetTilesY, SpriteSetScaleX, SpriteSetScaleY, SpriteSetScale,
    SpriteSetFlipX, SpriteSetFlipY, SpriteSetRotation, SpriteDelete, SpriteHide, SpriteShow,
    SpriteSetTint;

// The 0xRRGGBB colour of the tint command: each component held to 0..255.
uint32_t TintColour(int64_t red, int64_t green, int64_t blue);

}  // namespace qm
