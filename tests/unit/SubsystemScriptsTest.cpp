// The sprite, draw, sound, socket and movie commands and functions reached through scripts, on
// the real game window (offscreen): the wiring from the interpreter to the window's subsystems.
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QTcpServer>
#include <QTimer>
#include <functional>

#include "interpreter/Interpreter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "sprites/QMSprite.h"
#include "tests/unit/NetTestPeer.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/GameCanvas.h"
#include "window/MoviePlayer.h"

namespace qm::test {
namespace {

// A started game with one card, a 20 x 10 red sprite "Ball", two sounds, and a card paint
// script that counts the paints.
class SubsystemScripts : public ::testing::Test {
 protected:
  // The fixture builds the whole game in the writer before any test starts it. Ball is a 20 x 10
  // red image with a mask, and the two sounds are Hum and Ping. The card paint script only counts
  // paints, which lets repainted() detect a new paint.
  SubsystemScripts() {
    w.WindowSize = 1;
    w.addPng("ball.png", 20, 10, Qt::red);
    w.addMask("ball_mask.png", 20, 10, 0);
    w.addSprite("Ball", "ball.png", "ball_mask.png");
    w.addWav("hum.wav", 2000);
    w.addSound("Hum", "hum.wav");
    w.addWav("ping.wav", 2000, 880);
    w.addSound("Ping", "ping.wav");
    card = &w.addCard();
    // The pixel checks read 0x0000FF wherever no sprite or drawing covers the card, so this
    // background shows as blue.
    card->BGColor = 0x0000FF;
    card->CompiledScripts[CardPaint] = w.script([this](Script& s) {
      s.SetNumberVariable("paints", w.expr(w.numVar("paints"), '+', w.num(1)));
    });
  }

  // Returns null when the game fails to start, which callers turn into a failed ASSERT. Otherwise
  // it waits until the window's script timer is no longer active before the test runs its own
  // scripts.
  GameWindow* start() {
    win = game.start(w);
    if (win) waitUntil([&] { return !win->ScriptTimer()->isActive(); });
    return win;
  }
  // Runs a script of the game under a card location; EndException when it ended the game.
  void run(uint32_t script) { win->interpreter().ExecuteScript(script, location, nullptr); }
  // Looks a global up by the index the writer assigned to the name. at() throws if the index is
  // out of range.
  double number(const char* name) { return win->globals().NumberVariables.at(w.numVarIndex(name)); }
  std::string text(const char* name) {
    return win->globals().StringVariables.at(w.textVarIndex(name));
  }
  // The message of the last script error report, or "" when there was none.
  std::string reportedError() const {
    // Only the last error dialog counts. Its explanation reads "Event: <location>\nError:
    // <message>", and the 7 characters of "Error: " are skipped to return just the message.
    std::string message;
    for (const QJsonObject& e : log.events("dialog"))
      if (e["kind"] == "error") {
        const std::string explanation = e["explanation"].toString().toStdString();
        message = explanation.substr(explanation.find("Error: ") + 7);
      }
    return message;
  }
  // Serves events until the card has been painted again.
  bool repainted() {
    // Takes the count before waiting, so only a paint that happens after this call satisfies the
    // wait. waitUntil's result says whether that happened.
    const double before = number("paints");
    return waitUntil([&] { return number("paints") > before; });
  }

  // These are declared first, so they are constructed before the game and window and destroyed
  // after them.
  DialogsScope dialogs;
  LogCapture log;
  GameWriter w;
  Card* card = nullptr;
  StartedGame game;
  GameWindow* win = nullptr;
  // Passed as the event location of every run, and shown in error explanations after "Event: ".
  const std::string location = "Card 1, Mouse Down Event";
};

// SpriteCreate finds "Ball" under the name "BALL", so sprite names match regardless of case. An x
// scale of 150 widens the 20-pixel image to 30. MoveTo truncates 30.9 to 30. Creating number 3
// makes it the highest sprite.
TEST_F(SubsystemScripts, SpriteCommandsChangeTheLiveSpritesAndRepaint) {
  const Script place = w.script([&](Script& s) {
    s.cmd(Cmd::SpriteCreate, {w.num(3), w.text("BALL")});
    s.cmd(Cmd::SpriteSetScaleX, {w.num(3), w.num(150)});
    s.cmd(Cmd::SpriteMoveTo, {w.num(3), w.num(30.9), w.num(40)});
  });
  const Script slide =
      w.script([&](Script& s) { s.SetNumber(w.numFn(NumFn::SpriteY, w.num(3)), w.num(60)); });
  ASSERT_TRUE(start());
  run(place);
  const QMSprite* s = win->liveSprites.At(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->x, 30);
  EXPECT_EQ(s->y, 40);
  EXPECT_EQ(s->Final.size(), QSize(30, 10));
  EXPECT_EQ(win->liveSprites.HighestSprite, 3);
  EXPECT_TRUE(repainted());
  // Card coordinates start at (5, 5) in the content area.
  QImage shot = win->Content()->grab().toImage();
  // The sprite covers card x 30 to 59 and y 40 to 49. Point (31, 41) is red, while (61, 41) lies
  // just past its right edge and shows the blue background. The mask 0xFFFFFF drops the alpha
  // byte.
  EXPECT_EQ(shot.pixel(5 + 31, 5 + 41) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shot.pixel(5 + 61, 5 + 41) & 0xFFFFFF, 0x0000FFu);

  run(slide);
  EXPECT_EQ(win->liveSprites.At(3)->y, 60);
  EXPECT_TRUE(repainted());
  shot = win->Content()->grab().toImage();
  // After the slide, the sprite's old spot (31, 41) shows the background again, so the repaint
  // redrew the card under it.
  EXPECT_EQ(shot.pixel(5 + 31, 5 + 61) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(shot.pixel(5 + 31, 5 + 41) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(reportedError(), "");
}

// Worked values follow. SetScale 200 gives width 40, and the later SetScaleY 150 changes only the
// y scale, so both x-scale functions still answer 200. Sprite 2 tiled 3 x 2 is 20 high. Sprite 1
// spans x 10 to 49 and y 20 to 34, and sprite 2 starts at (45, 30), so the two overlap. Point (11,
// 21) is inside sprite 1, while (10, 21), on its left edge, counts as outside. Opacity reads 100
// at an opaque point and 0 outside.
TEST_F(SubsystemScripts, SpriteFunctionsAnswerThroughScripts) {
  const Script make = w.script([&](Script& s) {
    s.cmd(Cmd::SpriteCreate, {w.num(1), w.text("Ball")});
    s.cmd(Cmd::SpriteSetScale, {w.num(1), w.num(200)});
    s.cmd(Cmd::SpriteSetScaleY, {w.num(1), w.num(150)});
    s.cmd(Cmd::SpriteMoveTo, {w.num(1), w.num(10), w.num(20)});
    s.cmd(Cmd::SpriteCreate, {w.num(2), w.text("Ball")});
    s.cmd(Cmd::SpriteSetTilesX, {w.num(2), w.num(3)});
    s.cmd(Cmd::SpriteSetTilesY, {w.num(2), w.num(2)});
    s.cmd(Cmd::SpriteSetFade, {w.num(2), w.num(128)});
    s.cmd(Cmd::SpriteMoveTo, {w.num(2), w.num(45), w.num(30)});
    s.SetNumberVariable("exists1", w.numFn(NumFn::SpriteExists, w.num(1)));
    s.SetNumberVariable("exists5", w.numFn(NumFn::SpriteExists, w.num(5)));
    s.SetNumberVariable("width", w.numFn(NumFn::SpriteWidth, w.num(1)));
    s.SetNumberVariable("height", w.numFn(NumFn::SpriteHeight, w.num(2)));
    s.SetNumberVariable("xscale", w.numFn(NumFn::SpriteXScale, w.num(1)));
    s.SetNumberVariable("xscale2", w.numFn(NumFn::SpriteXScale2, w.num(1)));
    s.SetNumberVariable("yscale", w.numFn(NumFn::SpriteYScale, w.num(1)));
    s.SetNumberVariable("xrepeat", w.numFn(NumFn::SpriteXRepeat, w.num(2)));
    s.SetNumberVariable("yrepeat", w.numFn(NumFn::SpriteYRepeat, w.num(2)));
    s.SetNumberVariable("x", w.numFn(NumFn::SpriteX, w.num(2)));
    s.SetNumberVariable("fade", w.numFn(NumFn::SpriteFade, w.num(2)));
    s.SetNumberVariable("overlap", w.numFn(NumFn::SpritesOverlap, {w.num(1), w.num(2)}));
    s.SetNumberVariable("inside", w.numFn(NumFn::SpriteContains, {w.num(1), w.num(11), w.num(21)}));
    s.SetNumberVariable("onEdge", w.numFn(NumFn::SpriteContains, {w.num(1), w.num(10), w.num(21)}));
    s.SetNumberVariable("opacity",
                        w.numFn(NumFn::SpriteOpacityAt, {w.num(1), w.num(12), w.num(22)}));
    s.SetNumberVariable("outside",
                        w.numFn(NumFn::SpriteOpacityAt, {w.num(1), w.num(9), w.num(22)}));
  });
  const Script bad = w.script(
      [&](Script& s) { s.SetNumberVariable("bad", w.numFn(NumFn::SpriteWidth, w.num(5))); });
  ASSERT_TRUE(start());
  run(make);
  const std::pair<const char*, double> expected[] = {
      {"exists1", 1},  {"exists5", 0},   {"width", 40},    {"height", 20},
      {"xscale", 200}, {"xscale2", 200}, {"yscale", 150},  {"xrepeat", 3},
      {"yrepeat", 2},  {"x", 45},        {"fade", 128},    {"overlap", 1},
      {"inside", 1},   {"onEdge", 0},    {"opacity", 100}, {"outside", 0},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(number(name), value) << name;
  EXPECT_EQ(reportedError(), "");
  // A sprite number with no sprite behind it ends the game with EndException and reports the
  // invalid number.
  EXPECT_THROW(run(bad), EndException);
  EXPECT_EQ(reportedError(), "Invalid sprite number: 5");
}

TEST_F(SubsystemScripts, ASpriteDeletedWhileItsParametersAreEvaluatedIsChangedHarmlessly) {
  // The method deletes sprite 1 while a command or function that has already found sprite 1
  // evaluates a later parameter; the handler goes on with the detached sprite.
  const MethodRef deleteOne = w.addMethod("DeleteOne", {}, [&](Script& s) {
    s.cmd(Cmd::SpriteDelete, {w.num(1), w.num(1)});
    // Returning 2 lets the same method also act as the second sprite number in SpritesOverlap.
    s.Return(w.num(2));
  });
  // Recreates sprite 1 at the origin before each check, because every call to DeleteOne removes
  // it.
  auto placeOne = [&](Script& s) {
    s.cmd(Cmd::SpriteCreate, {w.num(1), w.text("Ball")});
    s.cmd(Cmd::SpriteMoveTo, {w.num(1), w.num(0), w.num(0)});
  };
  const Script script = w.script([&](Script& s) {
    placeOne(s);
    // The tint command has already found sprite 1 when its second parameter deletes it.
    s.cmd(Cmd::SpriteSetTint, {w.num(1), w.numMethod(deleteOne), w.num(0), w.num(0), w.num(255)});
    s.SetNumberVariable("afterTint", w.numFn(NumFn::SpriteExists, w.num(1)));
    placeOne(s);
    s.SetNumberVariable(
        "contains", w.numFn(NumFn::SpriteContains, {w.num(1), w.numMethod(deleteOne), w.num(5)}));
    placeOne(s);
    s.cmd(Cmd::SpriteCreate, {w.num(2), w.text("Ball")});
    s.cmd(Cmd::SpriteMoveTo, {w.num(2), w.num(0), w.num(0)});
    s.SetNumberVariable("overlap",
                        w.numFn(NumFn::SpritesOverlap, {w.num(1), w.numMethod(deleteOne)}));
    placeOne(s);
    s.SetNumberVariable(
        "opacity", w.numFn(NumFn::SpriteOpacityAt, {w.num(1), w.numMethod(deleteOne), w.num(5)}));
    s.SetNumberVariable("afterAll", w.numFn(NumFn::SpriteExists, w.num(1)));
  });
  ASSERT_TRUE(start());
  run(script);
  EXPECT_EQ(reportedError(), "");
  // No error is reported and the game keeps running, although every handler lost its sprite
  // mid-call.
  EXPECT_TRUE(win->Running());
  // A deleted sprite has released its picture: it covers no point and overlaps nothing.
  const std::pair<const char*, double> expected[] = {
      {"afterTint", 0}, {"contains", 0}, {"overlap", 0}, {"opacity", 0}, {"afterAll", 0}};
  for (const auto& [name, value] : expected) EXPECT_EQ(number(name), value) << name;
  // Sprite 2, which reached SpritesOverlap through DeleteOne's return value, is not affected.
  EXPECT_NE(win->liveSprites.At(2), nullptr);
}

TEST_F(SubsystemScripts, PaintBehaviorPlacesTheSpritesInThePaintSequence) {
  // The card's paint script covers the sprite's left part with green, the game's paint script
  // its right end with white; the 20 x 10 red sprite lies at (10, 10).
  card->CompiledScripts[CardPaint] = w.script([&](Script& s) {
    s.SetNumberVariable("paints", w.expr(w.numVar("paints"), '+', w.num(1)));
    s.cmd(Cmd::SetColorCmd, {w.num(0), w.num(255), w.num(0)});
    s.cmd(Cmd::FillRectCmd, {w.num(0), w.num(0), w.num(20), w.num(40)});
  });
  w.CompiledGlobalScripts[GlobalPaint] = w.script([&](Script& s) {
    s.cmd(Cmd::SetColorCmd, {w.num(255), w.num(255), w.num(255)});
    s.cmd(Cmd::FillRectCmd, {w.num(25), w.num(0), w.num(100), w.num(40)});
  });
  const Script place = w.script([&](Script& s) {
    s.cmd(Cmd::SpriteCreate, {w.num(1), w.text("Ball")});
    s.cmd(Cmd::SpriteMoveTo, {w.num(1), w.num(10), w.num(10)});
  });
  // The loop values are converted to uint8_t, and std::to_string prints them as the numbers 0 and
  // 1, not as characters.
  for (const uint8_t behavior : {0, 1}) {
    SCOPED_TRACE("PaintBehavior " + std::to_string(behavior));
    card->PaintBehavior = behavior;
    // Each pass starts a fresh game, so the PaintBehavior just set takes effect. win is cleared at
    // the end so the fixture does not keep the pointer past this pass.
    StartedGame again;
    win = again.start(w);
    ASSERT_TRUE(win);
    run(place);
    // Card coordinates start at (5, 5) in the content area.
    const QImage shot = win->Content()->grab().toImage();
    auto at = [&](int x, int y) { return shot.pixel(5 + x, 5 + y) & 0xFFFFFF; };
    // With behavior 0 the card script's green fill lies over the sprite at (15, 15). With behavior
    // 1 the sprite is drawn over it and (15, 15) shows red.
    EXPECT_EQ(at(15, 15), behavior == 0 ? 0x00FF00u : 0xFF0000u);  // card script's shape
    EXPECT_EQ(at(22, 15), 0xFF0000u);                              // the sprite alone
    // The game's paint script fills from x 25, over the sprite's right end (x 25 to 29), in both
    // behaviors.
    EXPECT_EQ(at(27, 15), 0xFFFFFFu);                              // under the game's script
    // Below the sprite (y 30), the card script's green is visible in both behaviors.
    EXPECT_EQ(at(15, 30), 0x00FF00u);
    EXPECT_EQ(reportedError(), "");
    win = nullptr;
  }
}

// Outside a paint, FillRect and DrawSprites with a sprite to draw both fail as a null reference,
// but only after all their parameters have been evaluated. Each pass uses a fresh game because the
// failure ends the game.
TEST_F(SubsystemScripts, DrawCommandsOutsidePaintingAreNullReferencesAfterTheirParameters) {
  // Each parameter counts its evaluation.
  const MethodRef counted = w.addMethod("Counted", {}, [&](Script& s) {
    s.SetNumberVariable("evaluated", w.expr(w.numVar("evaluated"), '+', w.num(1)));
    s.Return(w.num(5));
  });
  const Script repaint = w.script([&](Script& s) { s.cmd(Cmd::RepaintCmd); });
  const Script noSprite = w.script([&](Script& s) { s.cmd(Cmd::DrawSpritesCmd); });
  const Script fill = w.script([&](Script& s) {
    s.cmd(Cmd::FillRectCmd,
          {w.numMethod(counted), w.numMethod(counted), w.numMethod(counted), w.numMethod(counted)});
  });
  const Script withSprite = w.script([&](Script& s) {
    s.cmd(Cmd::SpriteCreate, {w.num(1), w.text("Ball")});
    s.cmd(Cmd::SpriteMoveTo, {w.num(1), w.num(0), w.num(0)});
    s.cmd(Cmd::DrawSpritesCmd);
  });
  for (const bool sprite : {false, true}) {
    SCOPED_TRACE(sprite ? "draw sprites" : "fill rectangle");
    StartedGame again;
    win = again.start(w);
    ASSERT_TRUE(win);
    // Repaint needs no context, nor does drawing the sprites while none is to be drawn.
    run(repaint);
    // Repaint must still lead to a paint event, proven by the paint counter rising.
    EXPECT_TRUE(repainted());
    run(noSprite);
    EXPECT_TRUE(win->Running());
    EXPECT_THROW(run(sprite ? withSprite : fill), EndException);
    EXPECT_EQ(reportedError(), "NilObjectException (ExecuteScript)");
    if (!sprite) {
      // All four parameters ran before the failure. Only the fill pass counts, since DrawSprites
      // takes no parameters.
      EXPECT_EQ(number("evaluated"), 4);
    }
    win = nullptr;
  }
}

// Sound names match regardless of case ("hum", "HUM", "ping"), while the log records the names as
// defined ("Hum", "Ping"). Stopping Hum leaves the looping Ping playing. StopSound with no
// argument stops every sound.
TEST_F(SubsystemScripts, SoundFunctionsFollowThePlayingSounds) {
  const Script play = w.script([&](Script& s) {
    s.SetNumberVariable("before", w.numFn(NumFn0::AnySoundPlaying));
    s.cmd(Cmd::PlaySoundCmd, {w.text("hum")});
    s.SetNumberVariable("hum", w.numFn(NumFn::SoundPlaying, w.text("HUM")));
    s.SetNumberVariable("ping", w.numFn(NumFn::SoundPlaying, w.text("Ping")));
    s.SetNumberVariable("any", w.numFn(NumFn0::AnySoundPlaying));
    s.cmd(Cmd::LoopSoundCmd, {w.text("Ping")});
    s.cmd(Cmd::StopSoundCmd, {w.text("Hum")});
    s.SetNumberVariable("humStopped", w.numFn(NumFn::SoundPlaying, w.text("Hum")));
    s.SetNumberVariable("pingLooping", w.numFn(NumFn::SoundPlaying, w.text("ping")));
    s.cmd(Cmd::StopSoundCmd);
    s.SetNumberVariable("after", w.numFn(NumFn0::AnySoundPlaying));
  });
  const Script missing = w.script([&](Script& s) { s.cmd(Cmd::PlaySoundCmd, {w.text("Creak")}); });
  ASSERT_TRUE(start());
  run(play);
  const std::pair<const char*, double> expected[] = {
      {"before", 0},     {"hum", 1},         {"ping", 0},  {"any", 1},
      {"humStopped", 0}, {"pingLooping", 1}, {"after", 0},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(number(name), value) << name;
  std::vector<std::string> sounds;
  for (const QJsonObject& e : log.events("sound"))
    sounds.push_back((e["op"].toString() + " " + e["name"].toString()).toStdString());
  EXPECT_EQ(sounds, (std::vector<std::string>{"play Hum", "loop Ping", "stop Hum", "stopall "}));
  // Playing an unknown sound ends the game, and the report quotes the name.
  EXPECT_THROW(run(missing), EndException);
  EXPECT_EQ(reportedError(), "Sound \"Creak\" can't be found.");
}

TEST_F(SubsystemScripts, SocketFunctionsAndEventsThroughScripts) {
  // The card's socket scripts record what the socket functions answer inside each event, because
  // the values are read only while the event runs.
  PeerServer server;
  // The card's socket scripts keep what the functions answer during each event.
  card->CompiledScripts[CardSocketConnected] = w.script([&](Script& s) {
    s.SetNumberVariable("connectedId", w.numFn(NumFn0::LastSocketID));
    s.SetNumberVariable("isConnected", w.numFn(NumFn::SocketConnected, w.num(3)));
  });
  card->CompiledScripts[CardSocketReceived] = w.script([&](Script& s) {
    s.SetString(w.textVar("command"), w.textFn(StrFn0::LastSocketCommand));
    s.SetString(w.textVar("data"), w.textFn(StrFn0::LastSocketData));
  });
  card->CompiledScripts[CardSocketError] =
      w.script([&](Script& s) { s.SetNumberVariable("error", w.numFn(NumFn0::LastSocketError)); });
  const Script connect = w.script([&](Script& s) {
    s.SetNumberVariable("existsBefore", w.numFn(NumFn::SocketExists, w.num(3)));
    s.cmd(Cmd::SocketCreate, {w.num(3)});
    s.SetNumberVariable("existsAfter", w.numFn(NumFn::SocketExists, w.num(3)));
    // Connecting completes later: right after SocketConnectCmd the socket is not yet connected,
    // and the Connected event reports socket 3 afterwards.
    s.SetNumberVariable("connectedAtOnce", w.numFn(NumFn::SocketConnected, w.num(3)));
    // Script numbers are doubles, so the port is passed as one.
    s.cmd(Cmd::SocketConnectCmd, {w.num(3), w.text("127.0.0.1"), w.num(double(server.port()))});
  });
  const Script send = w.script([&](Script& s) {
    s.cmd(Cmd::SocketSendCommand, {w.num(3), w.text("move"), w.text("12,34")});
  });
  ASSERT_TRUE(start());
  run(connect);
  EXPECT_EQ(number("existsBefore"), 0);
  EXPECT_EQ(number("existsAfter"), 1);
  EXPECT_EQ(number("connectedAtOnce"), 0);
  std::unique_ptr<Peer> peer = server.accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(waitUntil([&] { return number("connectedId") == 3; }));
  EXPECT_EQ(number("isConnected"), 1);

  run(send);
  // SocketSendCommand sends its id and data as one frame, read here as a pair.
  const auto frame = peer->nextFrame();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->first, "move");
  EXPECT_EQ(frame->second, "12,34");
  peer->sendFrame("hello", "w\xC3\xB6rld");
  // The Received script sets "command" before "data", so once "data" is non-empty both values are
  // in place.
  ASSERT_TRUE(waitUntil([&] { return !text("data").empty(); }));
  EXPECT_EQ(text("command"), "hello");
  EXPECT_EQ(text("data"), "w\xC3\xB6rld");
  peer->close();
  // When the peer closes, the Error event reports error code 1.
  ASSERT_TRUE(waitUntil([&] { return number("error") == 1; }));  // the peer closed

  const std::vector<QJsonObject> events = log.events("socket");
  // Exactly three socket events are logged, in order: connected, received and error.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], QJsonObject({{"ev", "socket"}, {"kind", "connected"}, {"socket", 3}}));
  EXPECT_EQ(events[1], QJsonObject({{"ev", "socket"},
                                    {"kind", "received"},
                                    {"socket", 3},
                                    {"id", "hello"},
                                    {"data", QString::fromUtf8("w\xC3\xB6rld")}}));
  EXPECT_EQ(events[2],
            QJsonObject({{"ev", "socket"}, {"kind", "error"}, {"socket", 3}, {"error", 1}}));
  EXPECT_EQ(reportedError(), "");
}

TEST_F(SubsystemScripts, ListenSocketAndFetchURLThroughScripts) {
  const int64_t port = freePort();
  card->CompiledScripts[CardSocketConnected] = w.script(
      [&](Script& s) { s.SetNumberVariable("connectedId", w.numFn(NumFn0::LastSocketID)); });
  // ListenSocket returns a non-empty address text. FetchURL with an ftp URL returns an empty body
  // and sets URLError to -1.
  const Script listen = w.script([&](Script& s) {
    s.cmd(Cmd::SocketCreate, {w.num(4)});
    s.SetString(w.textVar("address"),
                w.textFn(StrFn::ListenSocket, {w.num(4), w.num(double(port))}));
    s.SetString(w.textVar("body"), w.textFn(StrFn::FetchURL, w.text("ftp://example.org/")));
    s.SetNumberVariable("urlError", w.numFn(NumFn0::URLError));
  });
  ASSERT_TRUE(start());
  run(listen);
  EXPECT_FALSE(text("address").empty());
  EXPECT_EQ(text("body"), "");
  EXPECT_EQ(number("urlError"), -1);
  Peer peer;
  peer.startConnecting(port);
  // A peer connecting to the listened port raises the Connected event for socket 4.
  ASSERT_TRUE(waitUntil([&] { return number("connectedId") == 4; }));
  EXPECT_EQ(reportedError(), "");
}

TEST_F(SubsystemScripts, SocketGroupsReportThroughTheWindow) {
  QTcpServer occupied;
  // Port 0 lets the system pick a free port. Keeping this listener open makes the socket group
  // fail to listen on the same port.
  ASSERT_TRUE(occupied.listen(QHostAddress::Any, 0));
  const Script open = w.script([&](Script& s) {
    s.SetString(w.textVar("address"), w.textFn(StrFn::OpenSocketGroup,
                                               {w.num(1), w.num(4), w.num(occupied.serverPort())}));
  });
  const Script direct = w.script([&](Script& s) {
    s.cmd(Cmd::SocketCreate, {w.num(9), w.num(1)});
    s.cmd(Cmd::SocketSendCommand, {w.num(9), w.text("id"), w.text("data")});
  });
  ASSERT_TRUE(start());
  run(open);
  EXPECT_FALSE(text("address").empty());
  // A port that cannot be listened on: a plain message box; the game goes on.
  ASSERT_TRUE(waitUntil([&] { return !log.events("dialog").empty(); }));
  EXPECT_EQ(log.events("dialog")[0], QJsonObject({{"ev", "dialog"},
                                                  {"kind", "message"},
                                                  {"message", "Listen error!"},
                                                  {"explanation", ""},
                                                  {"answer", "OK"}}));
  EXPECT_TRUE(win->Running());
  // The full-group notice comes with the system beep.
  win->SocketMessageBox("Socket Group Fatal Error", true);
  const auto events = log.events();
  ASSERT_GE(events.size(), 2u);
  // The beep is the event logged immediately before the message box.
  EXPECT_EQ(events[events.size() - 2]["ev"], "beep");
  EXPECT_EQ(events.back()["message"], "Socket Group Fatal Error");
  EXPECT_EQ(events.back()["kind"], "message");

  // Socket 9, created with a second argument, counts as a direct socket, and sending a command on
  // it ends the game.
  EXPECT_THROW(run(direct), EndException);
  EXPECT_EQ(reportedError(), "Can't send commands to direct sockets.");
}

// Each case runs in a fresh game with its own dialog scope and log, so the single dialog found
// belongs to that case alone. MovieOpen's id 1.7 passes the id check (it is truncated to 1) and
// fails on the file instead, while MoviePlay with 2 fails the id check. Toggling the loop before
// anything was opened reports an uninitialized movie.
TEST_F(SubsystemScripts, MovieMessagesThroughScripts) {
  struct Case {
    std::function<void(Script&)> body;
    const char* message;
  };
  const Case cases[] = {
      {[&](Script& s) { s.cmd(Cmd::MoviePlay, {w.num(2)}); }, "Movie ID must be 1 (got 2)."},
      {[&](Script& s) {
         s.cmd(Cmd::MovieOpen,
               {w.num(1.7), w.text("no such movie.avi"), w.num(0), w.num(0), w.num(1)});
       },
       "File does not exist."},
      {[&](Script& s) { s.cmd(Cmd::MovieToggleLoop, {w.num(1)}); }, "Uninitialized movie."},
  };
  std::vector<uint32_t> scripts;
  // All scripts are added to the writer before any game is started from it.
  for (const Case& c : cases) scripts.push_back(w.script(c.body));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].message);
    // Declared before the game, so they outlive it and capture everything the game logs in this
    // pass.
    DialogsScope freshDialogs;
    LogCapture freshLog;
    StartedGame again;
    win = again.start(w);
    ASSERT_TRUE(win);
    EXPECT_THROW(run(scripts[i]), EndException);
    const auto errors = freshLog.events("dialog");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]["explanation"].toString().toStdString(),
              "Event: " + location + "\nError: " + cases[i].message);
    // A failed movie command leaves no movie loaded.
    EXPECT_FALSE(win->TheMovie()->HasMovie());
    win = nullptr;
  }
}

}  // namespace
}  // namespace qm::test
