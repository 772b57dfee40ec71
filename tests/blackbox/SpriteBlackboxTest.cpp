// Sprites and drawing seen from outside: a game whose scripts create, transform and animate
// sprites (the master timer moves one) and whose paint scripts draw shapes, picture files and
// the sprites again, played by the real player; the screenshot and the snapshot show the result.
#include <gtest/gtest.h>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <map>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/blackbox/PlayerProcess.h"

namespace qm::test {
namespace {

// Colours are 0xRRGGBB with no alpha; every pixel read below is masked with 0xFFFFFF before it is
// compared against them.
constexpr QRgb kBlue = 0x0000FF, kRed = 0xFF0000, kYellow = 0xFFFF00, kGreen = 0x00FF00,
               kMagenta = 0xFF00FF, kWhite = 0xFFFFFF, kBlack = 0x000000, kCyan = 0x00FFFF;

QImage solid(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(SpriteBlackbox, ScriptsTransformAndAnimateSpritesAndPaintScriptsDraw) {
  QTemporaryDir dir, elsewhere;
  const std::string inGame = "in_game.png";
  // A picture outside the game's folder, by its absolute path: the run grants its folder.
  const std::string outside = elsewhere.filePath("outside.png").toStdString();
  // Only this file lies outside the game folder; the run reaches it because runToEnd passes
  // --allow-files with its folder.
  ASSERT_TRUE(solid(10, 10, kCyan).save(QString::fromStdString(outside), "PNG"));

  GameWriter w;
  // At size code 1 the card area begins at content (5, 5), so every card coordinate checked below
  // gets 5 added.
  w.WindowSize = 1;
  // "Ball": 20 x 10, left half red, right half yellow, fully opaque.
  QImage ball = solid(20, 10, kRed);
  {
    QPainter g(&ball);
    g.fillRect(10, 0, 10, 10, QColor(kYellow));
  }
  w.addPicture("ball.png", ball);
  // The mask has the ball's 20 x 10 size, so the whole picture is drawn.
  w.addMask("ball_mask.png", 20, 10, 0);
  w.addSprite("Ball", "ball.png", "ball_mask.png");
  w.addPicture(QString::fromStdString(inGame), solid(10, 10, kWhite));

  Card& card = w.addCard();
  card.BGColor = kBlue;
  auto n = [&w](double v) { return w.num(v); };
  // Builds a command whose arguments are all numbers, for example {1, 10, 0} becomes three number
  // elements.
  auto cmd = [&n](Script& s, Cmd code, std::initializer_list<double> numbers) {
    std::vector<Elem> list;
    for (double v : numbers) list.push_back(n(v));
    s.cmd(code, list);
  };
  // Each tick adds 1 to ticks and moves slot 1 by 10 in x; the timer stops itself at the fifth
  // tick. The sprite ends at x = 10 + 5 × 10 = 60 however long the replay waits.
  const Script tick = w.script([&](Script& s) {
    s.SetNumberVariable("ticks", w.expr(w.numVar("ticks"), '+', n(1)));
    cmd(s, Cmd::SpriteMoveBy, {1, 10, 0});
    s.If(w.numVar("ticks"), ">=", n(5), [&](Script& t) { t.cmd(Cmd::TimerStop); });
  });
  card.CompiledScripts[CardOpen] = w.script([&](Script& s) {
    // All 11 slots are created, slot 8 included, so the snapshot lists 11 sprites even though slot
    // 8 is never placed.
    for (int slot = 1; slot <= 11; ++slot) s.cmd(Cmd::SpriteCreate, {n(slot), w.text("ball")});
    cmd(s, Cmd::SpriteMoveTo, {1, 10, 10});  // the timer moves it 5 x 10 to the right
    // At 200 % the 20 x 10 ball becomes 40 x 20. Placed at x 100, red covers 100 to 119 and yellow
    // 120 to 139, so 141 is background.
    cmd(s, Cmd::SpriteSetScale, {2, 200});
    cmd(s, Cmd::SpriteMoveTo, {2, 100, 10});
    cmd(s, Cmd::SpriteSetFlipX, {3, 1});
    cmd(s, Cmd::SpriteMoveTo, {3, 150, 10});
    cmd(s, Cmd::SpriteSetTint, {4, 0, 255, 0, 255});
    cmd(s, Cmd::SpriteMoveTo, {4, 180, 10});
    // Three tiles side by side make the sprite 60 wide, spanning 10 to 69. That is why 65 is
    // yellow (the third tile's right half) and 71 is blue.
    cmd(s, Cmd::SpriteSetTilesX, {5, 3});
    cmd(s, Cmd::SpriteMoveTo, {5, 10, 40});
    // Turned 90 degrees about its centre (210, 105), the sprite spans about x 205 to 214 and y 95
    // to 114. The unrotated ends at 201 and 218 are therefore left blue.
    cmd(s, Cmd::SpriteSetRotation, {6, 90});
    cmd(s, Cmd::SpriteMoveTo, {6, 200, 100});
    cmd(s, Cmd::SpriteSetFade, {7, 255});
    cmd(s, Cmd::SpriteMoveTo, {7, 10, 60});
    // Slot 8 is never placed: not drawn.
    cmd(s, Cmd::SpriteMoveTo, {9, 10, 80});
    cmd(s, Cmd::SpriteHide, {9});
    // Slot 10 is placed by assigning SpriteX and SpriteY rather than by SpriteMoveTo; the snapshot
    // expects y 100.
    s.SetNumber(w.numFn(NumFn::SpriteX, n(10)), n(10));
    s.SetNumber(w.numFn(NumFn::SpriteY, n(10)), n(100));
    // Slot 11 lies under the magenta rectangle the card's paint script fills. It shows only
    // because the global paint script draws the sprites again afterwards.
    cmd(s, Cmd::SpriteMoveTo, {11, 10, 150});
    // Timer 1 runs the tick script; the 1500 ms wait in the replay leaves time for all five ticks.
    s.cmd(Cmd::TimerScriptCmd, {n(1), tick});
  });
  // The card's paint script draws over the sprites; the game's draws them once more on top.
  card.CompiledScripts[CardPaint] = w.script([&](Script& s) {
    cmd(s, Cmd::SetColorCmd, {255, 0, 255});
    cmd(s, Cmd::FillRectCmd, {0, 145, 50, 20});
    s.cmd(Cmd::DrawPictureFileCmd, {w.text(inGame), n(100), n(150)});
    // A fractional x is accepted. The 10-pixel picture starting near 121 covers x 125 whether the
    // coordinate is cut or rounded.
    s.cmd(Cmd::DrawPictureFileCmd, {w.text(outside), n(120.9), n(150)});
    cmd(s, Cmd::SetColorCmd, {0, 0, 0});
    cmd(s, Cmd::FillOvalCmd, {150, 200, 20, 20});
  });
  // The global paint runs after the card's paint, so DrawSpritesCmd puts the sprites back over the
  // magenta shape.
  w.CompiledGlobalScripts[GlobalPaint] = w.script([](Script& s) { s.cmd(Cmd::DrawSpritesCmd); });
  w.writeTo(dir.path());

  const QString shot = dir.filePath("shot.png"), snap = dir.filePath("snap.json");
  // The replay waits, then writes the screenshot and the snapshot into the game folder; the player
  // ends at the replay's end.
  const PlayerRun r = runToEnd(
      dir.path(), "wait 1500\nscreenshot " + shot.toUtf8() + "\nsnapshot " + snap.toUtf8() + "\n",
      {"--allow-files", elsewhere.path()});
  ASSERT_EQ(r.status, 0) << r.err;
  // A script error would appear as a dialog, so having none means every command above succeeded.
  EXPECT_TRUE(eventsOf(r.events, "dialog").empty());

  // The screenshot is the content area; the card area starts at (5, 5).
  const QImage image(shot);
  ASSERT_FALSE(image.isNull());
  struct Pixel {
    int x, y;  // card coordinates
    QRgb colour;
    const char* what;
  };
  const Pixel pixels[] = {
      {62, 15, kRed, "moved by the timer: left half"},
      {75, 15, kYellow, "moved by the timer: right half"},
      {12, 15, kBlue, "where it started"},
      {105, 25, kRed, "scaled to 200 %"},
      {135, 25, kYellow, "scaled to 200 %, right half"},
      {141, 15, kBlue, "beside the scaled sprite"},
      {152, 15, kYellow, "mirrored: yellow on the left"},
      {165, 15, kRed, "mirrored: red on the right"},
      {185, 15, kGreen, "tinted fully green"},
      {195, 15, kGreen, "tinted fully green, right half"},
      {12, 45, kRed, "first tile"},
      {25, 45, kYellow, "first tile, right half"},
      {32, 45, kRed, "second tile"},
      {65, 45, kYellow, "third tile, right half"},
      {71, 45, kBlue, "after three tiles"},
      {201, 105, kBlue, "rotated 90 degrees: the unrotated ends are empty"},
      {218, 105, kBlue, "rotated 90 degrees: the unrotated ends are empty"},
      {15, 65, kBlue, "fully faded"},
      {2, 2, kBlue, "created but never placed"},
      {15, 85, kBlue, "hidden"},
      {12, 105, kRed, "placed by assignment"},
      {12, 155, kRed, "drawn again over the paint script's shape"},
      {45, 155, kMagenta, "the paint script's shape"},
      {105, 155, kWhite, "picture file from the game's folder"},
      {125, 155, kCyan, "picture file outside it, granted"},
      {160, 210, kBlack, "filled oval"},
  };
  for (const Pixel& p : pixels)
    EXPECT_EQ(image.pixel(p.x + 5, p.y + 5) & 0xFFFFFF, p.colour)
        << p.what << " at " << p.x << "," << p.y;
  // Turned about its centre (210, 105): 10 wide and 20 high.
  for (const auto& [x, y] : {std::pair{210, 97}, std::pair{210, 112}})
    EXPECT_NE(image.pixel(x + 5, y + 5) & 0xFFFFFF, kBlue) << "rotated at " << x << "," << y;

  QFile f(snap);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Each entry of the snapshot's "sprites" carries its own "slot", which is used as the map key
  // because the array order is not relied on.
  const QJsonArray sprites = QJsonDocument::fromJson(f.readAll()).object()["sprites"].toArray();
  ASSERT_EQ(sprites.size(), 11);
  std::map<int, QJsonObject> bySlot;
  for (const QJsonValue& v : sprites) bySlot[v["slot"].toInt()] = v.toObject();
  EXPECT_EQ(bySlot[1]["x"].toInt(), 60);
  EXPECT_EQ(bySlot[2]["width"].toInt(), 40);
  EXPECT_EQ(bySlot[2]["height"].toInt(), 20);
  EXPECT_EQ(bySlot[5]["width"].toInt(), 60);
  EXPECT_TRUE(bySlot[9]["hidden"].toBool());
  EXPECT_EQ(bySlot[10]["y"].toInt(), 100);
  // The snapshot's "numbers" array is indexed by each variable's index in the writer. ticks must
  // be exactly 5, showing that TimerStop halted further ticks.
  EXPECT_EQ(QJsonDocument::fromJson([&] {
              QFile again(snap);
              again.open(QIODevice::ReadOnly);
              return again.readAll();
            }())
                .object()["numbers"]
                .toArray()
                .at(int(w.numVarIndex("ticks")))
                .toDouble(),
            5);
}

TEST(SpriteBlackbox, SpriteAndDrawErrorsEndTheGameWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void(GameWriter&, Script&)> body;
    const char* message;
  };
  const Case cases[] = {
      {"unknown library name",
       [](GameWriter& w, Script& s) {
         s.cmd(Cmd::SpriteCreate, {w.num(1), w.text("Nope")});
       },
       "No sprite by the name of \"Nope\"."},
      {"slot out of range",
       [](GameWriter& w, Script& s) {
         s.cmd(Cmd::SpriteMoveTo, {w.num(-3), w.num(0), w.num(0)});
       },
       "Invalid sprite number: -3"},
      {"empty slot", [](GameWriter& w, Script& s) { s.cmd(Cmd::SpriteHide, {w.num(7)}); },
       "Uninitialized sprite."},
      {"missing picture file",
       [](GameWriter& w, Script& s) {
         s.cmd(Cmd::DrawPictureFileCmd, {w.text("/nonexistent/pic.png"), w.num(0), w.num(0)});
       },
       "Image file is missing."},
      {"not a picture",
       [](GameWriter& w, Script& s) {
         s.cmd(Cmd::DrawPictureFileCmd, {w.text("notes.txt"), w.num(0), w.num(0)});
       },
       "Invalid or unsupported image file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    GameWriter w;
    // notes.txt exists but is not an image, which gives a different message from the absolute path
    // that does not exist.
    w.addFile("notes.txt", "not a picture");
    w.addPng("ball.png", 4, 4, Qt::red);
    w.addSprite("Ball", "ball.png");
    Card& card = w.addCard();
    // Draw errors come from the paint script, sprite errors from the open script.
    const bool draw = std::string(c.message).find("image") != std::string::npos ||
                      std::string(c.message).find("Image") != std::string::npos;
    // Every image message contains "image" or "Image" and neither sprite message does. Draw cases
    // therefore go into the paint script and sprite cases into the open script.
    card.CompiledScripts[draw ? CardPaint : CardOpen] = w.script([&](Script& s) { c.body(w, s); });
    w.writeTo(dir.path());
    const PlayerRun r = runToEnd(dir.path(), "settle\n");
    // A script error still ends the run with status 0; the error reaches the log as one dialog of
    // kind "error".
    ASSERT_EQ(r.status, 0) << r.err;
    const auto dialogs = eventsOf(r.events, "dialog");
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0]["kind"], "error");
    // The explanation names the event where the error arose, then the message, separated by a
    // newline.
    const QString location = draw ? "Card 1, Paint Event" : "Card 1, Open Card Event";
    EXPECT_EQ(dialogs[0]["explanation"].toString(),
              "Event: " + location + "\nError: " + QString::fromUtf8(c.message));
  }
}

}  // namespace
}  // namespace qm::test
