#pragma once
// The pictures and sounds of the sample game, drawn and synthesised in code so that the game has
// no binary files in the source tree and rebuilds the same bytes every time.
//
// Everything here is only art: the game itself (cards, scripts, sprites, menus) is
// games/sample/lantern.qms. Positions that the scripts need (the spots on the map, the bars of
// the xylophone, where the sprites sit) are the constants below; lantern.qms writes the same
// numbers, so that a click area lies exactly over what the picture shows.
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

namespace sample {

// The card area of window size code 1: a normal card picture, and a wide one.
inline constexpr int kCardWidth = 267;
inline constexpr int kWideWidth = 540;
inline constexpr int kCardHeight = 291;

// ---- Card pictures ----
QImage welcomePicture();   // the lighthouse at dusk
QImage mapPicture();       // the island map with its four places (kMapSpots)
QImage cottagePicture();   // the keeper's table with the guest book
QImage harbourPicture();   // wide: sky, sea, the hill with the windmill, the lighthouse
QImage shedPicture();      // the xylophone (kBars)
QImage logbookPicture();   // the open log book
QImage farewellPicture();  // the lighthouse at night

// The places on the map, in card coordinates: lighthouse, harbour, well, cottage.
inline constexpr std::array<QRect, 4> kMapSpots = {QRect(22, 28, 84, 92), QRect(150, 36, 96, 78),
                                                   QRect(28, 168, 80, 80), QRect(150, 160, 92, 86)};

// The eight bars of the xylophone, low to high, in card coordinates.
QRect barRect(int index);  // index 0..7
inline constexpr int kBarCount = 8;

// ---- Sprites ----
// Each picture has an alpha channel; the game stores it with a grey mask made by maskFor.
QImage boatSprite();   // 64 x 44, facing right
QImage gullSprite();   // 34 x 18
QImage moonSprite();   // 44 x 44
QImage sailsSprite();  // 84 x 84, the windmill's four sails
QImage lampSprite();   // kLampSize, the lamp room's glass, white for the tint to colour
QImage fogSprite();    // 150 x 56, a ghost ship in the mist
QImage wavesSprite();  // 60 x 14, one tile of the waves
// Black where the picture is opaque, white where it is transparent.
QImage maskFor(const QImage& picture);
// The picture's colours with full opacity: the mask alone decides how much of each pixel shows.
QImage opaqueColours(const QImage& picture);

// Where the harbour scene's fixed sprites stand (card coordinates of the wide picture).
inline constexpr QPoint kWindmillHub(92, 122);
// The lamp room's glass of the harbour's lighthouse (drawn by lighthouse() in SampleArt.cpp).
inline constexpr QPoint kLampCorner(463, 88);
inline constexpr QSize kLampSize(17, 14);

// ---- Sounds: mono 16-bit WAV files ----
QByteArray chimeSound();          // three rising bells: the welcome card
QByteArray bellSound();           // the lighthouse bell
QByteArray splashSound();         // water
QByteArray plopSound();           // a pebble in the well
QByteArray hornSound();           // the boat's horn
QByteArray squawkSound();         // the gull
QByteArray wavesSound();          // surf, made to loop
QByteArray fanfareSound();        // the right answer
QByteArray noteSound(int index);  // xylophone bar 0..7 (C major, C5 to C6)

}  // namespace sample
