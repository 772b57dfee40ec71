// Sounds and the movie through the real game window (offscreen, SDL's dummy audio driver): names
// that match no sound in the sound commands and functions, the sound of a click area, and what
// closing the window and quitting do to the sounds and the movie.
#include <gtest/gtest.h>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "interpreter/Interpreter.h"
#include "media/GameSounds.h"
#include "media/MixerAudio.h"
#include "media/QMSound.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/unit/MovieFile.h"
#include "tests/unit/NetTestPeer.h"
#include "tests/unit/ShellTestSupport.h"
#include "window/MoviePlayer.h"
#include "window/RuntimeMenu.h"

namespace qm::test {
namespace {

// A started game with two sounds of two seconds, a movie file and one card.
class MediaWindow : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the dummy driver is chosen before any window opens
  // audio.
  static void SetUpTestSuite() { MixerAudio::SetDriverHint("dummy"); }

  // Files and sounds go into the writer before start(); the game's only card is card 1.
  MediaWindow() {
    w.addWav("hum.wav", 2000);
    w.addSound("Hum", "hum.wav");
    w.addWav("ping.wav", 2000, 880);
    w.addSound("Ping", "ping.wav");
    w.addFile("clip.avi", mjpegAvi(64, 48, 20, 10));
    card = &w.addCard();
  }

  // Returns null when the game does not start. Otherwise it waits until the script timer stops, so
  // the opening scripts have finished before a test runs its own.
  GameWindow* start() {
    win = game.start(w);
    if (win) waitUntil([&] { return !win->ScriptTimer()->isActive(); });
    return win;
  }
  // Runs a script straight through the window's interpreter, bypassing any click.
  void run(uint32_t script) {
    win->interpreter().ExecuteScript(script, "Card 1, Mouse Down Event", nullptr);
  }
  double number(const char* name) { return win->globals().NumberVariables.at(w.numVarIndex(name)); }
  GameSounds& sounds() { return *win->SoundPlayer(); }
  QMSound& sound(const char* name) { return *sounds().GetSound(name); }
  // The sound lines of the log, as "op name".
  std::vector<std::string> soundLog() const {
    std::vector<std::string> out;
    for (const QJsonObject& e : log.events("sound"))
      out.push_back((e["op"].toString() + " " + e["name"].toString()).toStdString());
    return out;
  }

  // Declared before game, so the dialog and log capture exist before the game starts and outlive
  // it.
  DialogsScope dialogs;
  LogCapture log;
  GameWriter w;
  Card* card = nullptr;
  StartedGame game;
  GameWindow* win = nullptr;
};

TEST_F(MediaWindow, NamesThatMatchNoSound) {
  struct Case {
    const char* name;
    std::function<void(Script&)> body;
    std::vector<std::string> log;  // the sound lines the script writes
    bool humPlaying, pingPlaying;
    double nopePlaying;  // SoundPlaying("Nope") at the end of the script
  };
  // Each case's script ends by storing SoundPlaying("Nope") in the variable nope.
  const Case cases[] = {
      // Before any sound was played there is nothing to loop.
      {"loop before any play",
       [&](Script& s) { s.cmd(Cmd::LoopSoundCmd, {w.text("Nope")}); },
       {},
       false,
       false,
       0},
      {"loop loops the last sound played",
       [&](Script& s) {
         s.cmd(Cmd::PlaySoundCmd, {w.text("Hum")});
         s.cmd(Cmd::StopSoundCmd, {w.text("Hum")});
         s.cmd(Cmd::LoopSoundCmd, {w.text("Nope")});
       },
       {"play Hum", "stop Hum", "loop Hum"},
       true,
       false,
       1},
      {"stop stops every sound",
       [&](Script& s) {
         s.cmd(Cmd::PlaySoundCmd, {w.text("Hum")});
         s.cmd(Cmd::LoopSoundCmd, {w.text("Ping")});
         s.cmd(Cmd::StopSoundCmd, {w.text("Nope")});
       },
       {"play Hum", "loop Ping", "stopall "},
       false,
       false,
       0},
      {"playing answers for any sound",
       [&](Script& s) { s.cmd(Cmd::LoopSoundCmd, {w.text("Ping")}); },
       {"loop Ping"},
       false,
       true,
       1},
  };
  // Every script is written into the game before start() builds the window from the writer.
  std::vector<uint32_t> scripts;
  for (const Case& c : cases)
    scripts.push_back(w.script([&](Script& s) {
      c.body(s);
      s.SetNumberVariable("nope", w.numFn(NumFn::SoundPlaying, w.text("Nope")));
    }));
  ASSERT_TRUE(start());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Every case starts with all sounds stopped. The log length is read after this, so whatever
    // the reset logs is not counted as the case's output.
    sounds().StopSound(nullptr);
    const size_t logged = soundLog().size();
    run(scripts[i]);
    const std::vector<std::string> lines = soundLog();
    // Only the lines written by this case's script are compared.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + long(logged), lines.end()), c.log);
    EXPECT_EQ(sound("Hum").IsPlaying(), c.humPlaying);
    EXPECT_EQ(sound("Ping").IsPlaying(), c.pingPlaying);
    EXPECT_EQ(number("nope"), c.nopePlaying);
    EXPECT_TRUE(win->Running());
  }
  EXPECT_TRUE(dialogs->alerts.empty()) << "no name that matches no sound is reported";
}

// The area names "hum" in lower case, yet it is logged as Hum: the name matches without regard to
// letter case.
TEST_F(MediaWindow, ClickAreaWithALoopingSoundPlaysThenLoops) {
  ClickArea& area = card->addClickArea(10, 10, 40, 40);
  area.playSound = "hum";
  area.soundlooping = true;
  ASSERT_TRUE(start());
  win->HandleCA(*win->Cards().at(1)->ClickAreas.at(1));
  // A looping area sound is started with play, and then loop is applied to it.
  EXPECT_EQ(soundLog(), (std::vector<std::string>{"play Hum", "loop Hum"}));
  EXPECT_TRUE(sound("Hum").IsPlaying());
  EXPECT_EQ(sounds().LastSound, &sound("Hum"));
  EXPECT_TRUE(dialogs->alerts.empty());
}

TEST_F(MediaWindow, ClosingTheWindowStopsEverySound) {
  const uint32_t play = w.script([&](Script& s) {
    s.cmd(Cmd::LoopSoundCmd, {w.text("Hum")});
    s.cmd(Cmd::PlaySoundCmd, {w.text("Ping")});
  });
  ASSERT_TRUE(start());
  run(play);
  ASSERT_TRUE(sound("Hum").IsPlaying());
  ASSERT_TRUE(sound("Ping").IsPlaying());
  // Closing the window requests quit, stops the game and stops every sound, which is logged as one
  // stop-all after the two starts.
  win->close();
  EXPECT_TRUE(QuitRequested());
  EXPECT_FALSE(win->Running());
  EXPECT_EQ(sounds().IsAnySoundPlaying(), 0);
  EXPECT_EQ(soundLog(), (std::vector<std::string>{"loop Hum", "play Ping", "stopall "}));
}

TEST_F(MediaWindow, QuittingClearsThePlayingMovie) {
  const uint32_t show = w.script([&](Script& s) {
    s.cmd(Cmd::MovieOpen, {w.num(1), w.text("clip.avi"), w.num(10), w.num(20), w.num(0)});
    s.cmd(Cmd::MoviePlay, {w.num(1)});
  });
  ASSERT_TRUE(start());
  run(show);
  MoviePlayer* movie = win->TheMovie();
  // Waits for playback to advance, so the quit meets a movie that is really playing.
  ASSERT_TRUE(waitUntil([&] { return movie->mediaPlayer()->position() > 0; }));
  win->Menu()->FileQuit->trigger();
  EXPECT_TRUE(QuitRequested());
  EXPECT_FALSE(win->Running());
  EXPECT_FALSE(movie->HasMovie());
  EXPECT_FALSE(movie->IsPlaying());
  EXPECT_EQ(movie->mediaPlayer()->playbackState(), QMediaPlayer::StoppedState);
  EXPECT_TRUE(movie->mediaPlayer()->source().isEmpty());
}

}  // namespace
}  // namespace qm::test
