// Sounds, speech and the movie seen from outside: the real player, headless and without an audio
// device, plays a game that waits for a card sound, plays, loops and stops sounds from scripts and
// a button, speaks and shows a movie. The log shows every operation; the game's variables show
// what SoundPlaying and AnySoundPlaying answered along the way.
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTemporaryDir>

#include "authoring/CompanionFiles.h"
#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/blackbox/PlayerProcess.h"
#include "tests/unit/MovieFile.h"

namespace qm::test {
namespace {

std::vector<std::string> mediaLines(const std::vector<QJsonObject>& events) {
  std::vector<std::string> out;
  for (const QJsonObject& e : events) {
    const QString ev = e["ev"].toString();
    if (ev == "sound")
      out.push_back(("sound " + e["op"].toString() + " " + e["name"].toString()).toStdString());
    else if (ev == "speak")
      out.push_back(("speak " + e["text"].toString()).toStdString());
    else if (ev == "movie")
      out.push_back(("movie " + e["op"].toString() + " " + e["file"].toString()).toStdString());
  }
  return out;
}

// Runs the game to its end with one environment variable set for the player.
PlayerRun runToEndWith(const char* variable, const QByteArray& value, const QString& gameDir,
                       const QByteArray& replay) {
  const QByteArray previous = qgetenv(variable);
  qputenv(variable, value);
  PlayerRun r = runToEnd(gameDir, replay);
  if (previous.isNull())
    qunsetenv(variable);
  else
    qputenv(variable, previous);
  return r;
}

TEST(MediaBlackbox, SoundsPlayLoopWaitAndStopSpeechIsLoggedAndTheMovieShows) {
  QTemporaryDir dir;
  GameWriter w;
  w.addWav("chime.wav", 400);
  w.addWav("hum.wav", 300, 220);
  w.addSound("Chime", "chime.wav");
  w.addSound("Hum", "hum.wav");
  w.addFile("clip.avi", mjpegAvi(64, 48, 5, 10));

  Card& card = w.addCard();
  // The card's sound plays to its end before the card opens.
  card.PlaySound = "Chime";
  card.SoundWaitFinished = true;
  auto remember = [&w](Script& s, const char* name, Operand value) {
    s.SetNumberVariable(name, value);
  };
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    remember(s, "anyAtOpen", w.numFn(NumFn0::AnySoundPlaying));
    s.cmd(Cmd::PlaySoundCmd, {w.text("hum")});
    remember(s, "humPlaying", w.numFn(NumFn::SoundPlaying, w.text("HUM")));
    remember(s, "anyPlaying", w.numFn(NumFn0::AnySoundPlaying));
    s.cmd(Cmd::LoopSoundCmd, {w.text("Hum")});
    s.cmd(Cmd::StopSoundCmd, {w.text("Hum")});
    remember(s, "humStopped", w.numFn(NumFn::SoundPlaying, w.text("Hum")));
    s.cmd(Cmd::Speak, {w.text("Hello there")});
    s.cmd(Cmd::MovieOpen,
          {w.num(1), w.text("clip.avi"), w.num(10), w.num(20), w.num(160), w.num(120), w.num(1)});
    s.cmd(Cmd::MoviePlay, {w.num(1)});
    s.cmd(Cmd::MovieToggleLoop, {w.num(1)});
  });
  Button& button = card.addButton("Stop");
  button.PlaySound = "Hum";
  button.soundlooping = true;
  button.CompiledScript = w.script([&](Script& s) {
    remember(s, "humLooping", w.numFn(NumFn::SoundPlaying, w.text("Hum")));
    s.cmd(Cmd::MovieStop, {w.num(1)});
    s.cmd(Cmd::MovieUnload, {w.num(1)});
    s.cmd(Cmd::StopSoundCmd);
    remember(s, "anyAtEnd", w.numFn(NumFn0::AnySoundPlaying));
  });
  w.writeTo(dir.path());

  const QString snap = dir.filePath("snap.json");
  const PlayerRun r = runToEnd(dir.path(), "settle\nbutton 1\nsnapshot " + snap.toUtf8() + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(eventsOf(r.events, "dialog").empty());
  const std::vector<std::string> expected = {
      "sound play Chime",  "sound play Hum",      "sound loop Hum",      "sound stop Hum",
      "speak Hello there", "movie open clip.avi", "movie play clip.avi", "movie loop clip.avi",
      "sound play Hum",    "sound loop Hum",      "movie stop clip.avi", "movie unload clip.avi",
      "sound stopall ",
  };
  std::vector<std::string> lines = mediaLines(r.events);
  // Closing the window at the end of the replay stops every sound once more.
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + long(expected.size())),
            expected);
  for (size_t i = expected.size(); i < lines.size(); ++i) EXPECT_EQ(lines[i], "sound stopall ");

  QFile f(snap);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonArray numbers = QJsonDocument::fromJson(f.readAll()).object()["numbers"].toArray();
  auto number = [&](const char* name) { return numbers.at(int(w.numVarIndex(name))).toDouble(); };
  EXPECT_EQ(number("anyAtOpen"), 0) << "the card's sound had ended before the card opened";
  EXPECT_EQ(number("humPlaying"), 1);
  EXPECT_EQ(number("anyPlaying"), 1);
  EXPECT_EQ(number("humStopped"), 0);
  EXPECT_EQ(number("humLooping"), 1);
  EXPECT_EQ(number("anyAtEnd"), 0);
}

TEST(MediaBlackbox, SoundFailuresShowTheirMessages) {
  QTemporaryDir dir;
  GameWriter w;
  w.addFile("broken.wav", "RIFF....WAVEfmt but nothing a mixer could play");
  w.addSound("Broken", "broken.wav");
  Card& card = w.addCard();
  card.CompiledScripts[CardOpen] = w.script([&](Script& s) {
    // An unopenable sound is reported and the game goes on; an unknown one ends it.
    s.cmd(Cmd::PlaySoundCmd, {w.text("Broken")});
    s.cmd(Cmd::PlaySoundCmd, {w.text("Creak")});
  });
  w.writeTo(dir.path());
  const PlayerRun r = runToEnd(dir.path(), "settle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dialogs = eventsOf(r.events, "dialog");
  ASSERT_EQ(dialogs.size(), 3u);
  EXPECT_EQ(dialogs[0]["kind"], "fatal");
  EXPECT_EQ(dialogs[0]["message"], "QMSound.Prepare");
  EXPECT_EQ(dialogs[0]["explanation"], "Can't open the sound file for \"Broken\".");
  EXPECT_EQ(dialogs[1]["kind"], "exception");
  EXPECT_EQ(dialogs[1]["message"],
            "Sorry, an unexpected \"NilObjectException\" has occurred in QMSound.Play.");
  EXPECT_EQ(dialogs[2]["kind"], "error");
  EXPECT_EQ(dialogs[2]["explanation"],
            "Event: Card 1, Open Card Event\nError: Sound \"Creak\" can't be found.");
}

// SDL_AUDIODRIVER names a driver that does not exist: the player still plays into the dummy
// driver, and no sound fails.
TEST(MediaBlackbox, AnUnusableDriverInTheEnvironmentStillPlaysSounds) {
  QTemporaryDir dir;
  GameWriter w;
  w.addWav("hum.wav", 2000);
  w.addSound("Hum", "hum.wav");
  Card& card = w.addCard();
  card.CompiledScripts[CardOpen] = w.script([&](Script& s) {
    s.cmd(Cmd::PlaySoundCmd, {w.text("Hum")});
    s.SetNumberVariable("playing", w.numFn(NumFn::SoundPlaying, w.text("Hum")));
  });
  w.writeTo(dir.path());

  const QString snap = dir.filePath("snap.json");
  const PlayerRun r = runToEndWith("SDL_AUDIODRIVER", "nosuchdriver", dir.path(),
                                   "settle\nsnapshot " + snap.toUtf8() + "\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(eventsOf(r.events, "dialog").empty());
  QFile f(snap);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonArray numbers = QJsonDocument::fromJson(f.readAll()).object()["numbers"].toArray();
  EXPECT_EQ(numbers.at(int(w.numVarIndex("playing"))).toDouble(), 1);
}

// The sound libraries are opened on first use: where they cannot be loaded (empty files stand
// in for them, first on the library path) the player still starts and runs the game, and a
// sound is one that cannot be opened.
TEST(MediaBlackbox, WithoutTheSoundLibrariesAGameStillRuns) {
  QTemporaryDir dir, libraries;
  for (const char* name : {"libSDL2_mixer-2.0.so.0", "libsndfile.so.1", "libespeak-ng.so.1"})
    writeFile(libraries.filePath(name), "");
  GameWriter w;
  w.addWav("hum.wav", 300);
  w.addSound("Hum", "hum.wav");
  Card& card = w.addCard();
  card.CompiledScripts[CardOpen] = w.script([&](Script& s) {
    s.cmd(Cmd::Speak, {w.text("Hi")});
    s.cmd(Cmd::PlaySoundCmd, {w.text("Hum")});
  });
  w.writeTo(dir.path());

  const PlayerRun r =
      runToEndWith("LD_LIBRARY_PATH", libraries.path().toUtf8() + ":" + qgetenv("LD_LIBRARY_PATH"),
                   dir.path(), "settle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(mediaLines(r.events), (std::vector<std::string>{"speak Hi", "sound play Hum"}));
  const auto dialogs = eventsOf(r.events, "dialog");
  ASSERT_GE(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["kind"], "fatal");
  EXPECT_EQ(dialogs[0]["message"], "QMSound.Prepare");
  EXPECT_EQ(dialogs[0]["explanation"], "Can't open the sound file for \"Hum\".");
}

// Without a backend for Qt Multimedia (QT_MEDIA_BACKEND names none that exists) a game still
// starts and plays; a movie is then a file the player cannot play.
TEST(MediaBlackbox, WithoutAMediaBackendAMovieIsOneThatCannotPlay) {
  QTemporaryDir dir;
  GameWriter w;
  w.addFile("clip.avi", mjpegAvi(64, 48, 5, 10));
  Card& card = w.addCard();
  card.CompiledScripts[CardOpen] = w.script([&](Script& s) {
    s.SetNumberVariable("opened", w.num(1));
    s.cmd(Cmd::MovieOpen, {w.num(1), w.text("clip.avi"), w.num(10), w.num(20), w.num(0)});
    s.cmd(Cmd::MoviePlay, {w.num(1)});
  });
  w.writeTo(dir.path());

  const PlayerRun r = runToEndWith("QT_MEDIA_BACKEND", "none", dir.path(), "settle\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> expected = {"movie open clip.avi"};
  EXPECT_EQ(mediaLines(r.events), expected);
  const auto dialogs = eventsOf(r.events, "dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["kind"], "error");
  EXPECT_EQ(dialogs[0]["explanation"],
            "Event: Card 1, Open Card Event\nError: Uninitialized movie.");
}

}  // namespace
}  // namespace qm::test
