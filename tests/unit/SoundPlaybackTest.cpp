// Sounds and their playback over time, on SDL's dummy audio driver (no device needed): the
// formats, waiting, looping, stopping, names, the failure reports, and the sound rule of cards,
// buttons and click areas. The sound library is loaded from a writer-built game.
#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/resource.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <thread>
#include <vector>

#include "data/GameLoader.h"
#include "media/GameSounds.h"
#include "media/MediaReports.h"
#include "media/MixerAudio.h"
#include "media/QMSound.h"
#include "support/Errors.h"
#include "authoring/CompanionFiles.h"
#include "authoring/GameWriter.h"

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int64_t msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// A sine tone written by libsndfile in the given major format (AIFF, AU, MP3, ...).
QByteArray soundFileBytes(int format, int milliseconds) {
  QTemporaryDir dir;
  const QString path = dir.filePath("tone");
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
  if (!f) return {};
  std::vector<short> samples(size_t(info.samplerate) * size_t(milliseconds) / 1000);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] = short(8000 * std::sin(double(i) * 2 * M_PI * 440 / info.samplerate));
  sf_write_short(f, samples.data(), sf_count_t(samples.size()));
  sf_close(f);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// What the dialogs would have shown.
class RecordingReports : public MediaReports {
 public:
  void FatalVerbose(const std::string& message, const std::string& explanation) override {
    shown.push_back("fatal|" + message + "|" + explanation);
  }
  void ExceptionDialog(std::exception_ptr error, const std::string& place) override {
    std::string kind = "UnknownException";
    try {
      std::rethrow_exception(error);
    } catch (const EndException&) {
      throw;
    } catch (const std::exception& e) {
      if (!ExceptionType(e).empty()) kind = ExceptionType(e);
    } catch (...) {
    }
    shown.push_back("exception|" + kind + "|" + place);
  }
  std::vector<std::string> shown;
};

constexpr int kToneMs = 300;

class SoundPlayback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MixerAudio::SetDriverHint("dummy");
    ASSERT_TRUE(MixerAudio::instance().open());
  }

  void SetUp() override {
    test::GameWriter w;
    w.addCard();
    w.addSound("Door", "door.wav");
    w.addWav("door.wav", kToneMs);
    w.addSound("Bell", "bell.aiff");
    w.addFile("bell.aiff", soundFileBytes(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kToneMs));
    w.addSound("Hum", "hum.au");
    w.addFile("hum.au", soundFileBytes(SF_FORMAT_AU | SF_FORMAT_PCM_16, kToneMs));
    w.addSound("DOOR", "long.wav");  // same name, higher number: never found
    w.addWav("long.wav", 3 * kToneMs);
    w.addSound("Broken", "broken.wav");
    w.addFile("broken.wav", "RIFF, but nothing that decodes as a sound at all");
    w.writeTo(dir.path());
    game = LoadGame(dir.path());
    sounds.SetSounds(&game->Sounds);
    sounds.SetScriptErrorReport([this](const std::string& m) { scriptErrors.push_back(m); });
    sounds.SetLogSink([this](const MediaEvent& e) { events.push_back(DescribeMediaEvent(e)); });
  }

  void TearDown() override { sounds.StopSound(nullptr); }

  QMSound& sound(size_t i) { return *game->Sounds.at(i); }

  // Plays a sound file of a format once: recognised, opened, as long as it should be.
  void expectPlaysOnce(const char* extension, const QByteArray& bytes, int64_t format) {
    SCOPED_TRACE(extension);
    const std::string header(bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), 20)));
    EXPECT_EQ(QMSound::DetermineSoundFileFormat(header), format);
    const QString path = dir.filePath(QString("tone.") + extension);
    test::writeFile(path, bytes);

    QMSound s;
    s.name = extension;
    s.soundFolderItem = path;
    s.reports = &reports;
    s.Play();
    ASSERT_TRUE(s.prepared);
    EXPECT_TRUE(s.IsPlaying());
    // MP3 encoders add a frame or two of padding.
    EXPECT_NEAR(double(s.lengthMs()), kToneMs, 120);
    std::this_thread::sleep_for(std::chrono::milliseconds(s.lengthMs() + 250));
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(reports.shown.empty());
  }

  QTemporaryDir dir;
  std::unique_ptr<GameData> game;
  RecordingReports reports;
  GameSounds sounds{&reports};
  std::vector<std::string> scriptErrors;
  std::vector<std::string> events;
};

TEST_F(SoundPlayback, EachFormatPlaysOnceForItsLength) {
  expectPlaysOnce("wav", test::wavBytes(kToneMs), QMSound::kWave);
  expectPlaysOnce("aiff", soundFileBytes(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kToneMs),
                  QMSound::kAiff);
  expectPlaysOnce("au", soundFileBytes(SF_FORMAT_AU | SF_FORMAT_PCM_16, kToneMs),
                  QMSound::kSunAudio);
}

TEST_F(SoundPlayback, Mp3PlaysOnceForItsLength) {
  const QByteArray mp3 = soundFileBytes(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kToneMs);
  if (mp3.isEmpty()) GTEST_SKIP() << "libsndfile cannot write MP3 on this machine";
  expectPlaysOnce("mp3", mp3, QMSound::kMp3);
}

// Headers that lie about the length or the rate: what the file really holds decides what is
// allocated, and a sound beyond the limits fails with the usual message.
TEST_F(SoundPlayback, DecodingFollowsTheDataNotTheHeader) {
  const QByteArray flac = soundFileBytes(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, kToneMs);
  ASSERT_FALSE(flac.isEmpty());
  // The total sample count of FLAC's stream info: 36 bits from byte 21; 0 means unknown.
  auto withTotal = [&flac](uint64_t total) {
    QByteArray b = flac;
    b[21] = char((uint8_t(b[21]) & 0xF0) | ((total >> 32) & 0x0F));
    for (int i = 0; i < 4; ++i) b[22 + i] = char(total >> (24 - 8 * i));
    return b;
  };
  // Sun AU: 24-byte header, 16-bit samples at the given rate.
  auto au = [](uint32_t rate) {
    QByteArray b(".snd");
    for (uint32_t v : {24u, 2000u, 3u, rate, 1u})
      for (int i = 3; i >= 0; --i) b.append(char(v >> (8 * i)));
    return b + QByteArray(2000, '\x10');
  };
  // Two minutes of silence: a few kilobytes that would expand past their budget.
  QByteArray silence;
  {
    QTemporaryDir tmp;
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(tmp.filePath("s.flac").toUtf8().constData(), SFM_WRITE, &info);
    ASSERT_TRUE(f);
    const std::vector<short> second(44100, 0);
    for (int i = 0; i < 120; ++i) sf_write_short(f, second.data(), sf_count_t(second.size()));
    sf_close(f);
    QFile file(tmp.filePath("s.flac"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    silence = file.readAll();
  }
  ASSERT_LT(size_t(silence.size()) * MixerSound::kMaxExpansion, MixerSound::kMinSoundBudget);

  struct Case {
    const char* name;
    QByteArray bytes;
    int64_t lengthMs;  // -1: cannot be opened
    std::string why;
  };
  const Case cases[] = {
      {"unknown length", withTotal(0), kToneMs, ""},
      {"length far beyond the data", withTotal(0x7FFFFFFF), kToneMs, ""},
      {"length beyond 32 bits", withTotal(0xFFFFFFFFFull), kToneMs, ""},
      {"one sample a second", au(1), -1, "unsupported sample rate"},
      {"a million samples a second", au(1000000), -1, "unsupported sample rate"},
      {"expands past its budget", silence, -1, "the sound is too long"},
  };
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string why;
    const auto decoded =
        MixerSound::FromBytes(std::string_view(c.bytes.constData(), size_t(c.bytes.size())), &why);
    if (c.lengthMs < 0) {
      EXPECT_FALSE(decoded);
      EXPECT_EQ(why, c.why);
    } else {
      ASSERT_TRUE(decoded) << why;
      EXPECT_NEAR(double(decoded->lengthMs()), double(c.lengthMs), 30);
    }
  }
  getrusage(RUSAGE_SELF, &after);
  // Allocating what the headers declare would take gigabytes.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "kilobytes";

  // Through the sound library: the alert names the sound, and the game goes on.
  QMSound s;
  s.name = "Slow";
  s.reports = &reports;
  const QByteArray slow = au(1);
  EXPECT_FALSE(s.LoadFromProject(std::string_view(slow.constData(), size_t(slow.size()))));
  EXPECT_EQ(reports.shown, std::vector<std::string>{
                               "fatal|QMSound.Prepare|Can't open the sound file for \"Slow\"."});
}

TEST_F(SoundPlayback, AllSoundsTogetherKeepAtMostTheirLimit) {
  // Each second of tone decodes to about 176 KB of output; the limit takes two of them.
  const QByteArray tone = test::wavBytes(1000);
  const std::string_view bytes(tone.constData(), size_t(tone.size()));
  MixerSound::SetAllSoundsLimit(MixerSound::HeldBytes() + 400 * 1024);
  std::string why;
  auto first = MixerSound::FromBytes(bytes, &why);
  auto second = MixerSound::FromBytes(bytes, &why);
  ASSERT_TRUE(first && second) << why;
  EXPECT_FALSE(MixerSound::FromBytes(bytes, &why));
  EXPECT_EQ(why, "the sound is too long");
  // A sound let go makes room again.
  first.reset();
  EXPECT_TRUE(MixerSound::FromBytes(bytes, &why)) << why;
  MixerSound::SetAllSoundsLimit(MixerSound::kMaxAllSoundsBytes);
}

TEST_F(SoundPlayback, WaitedPlayReturnsWhenTheSoundHasEndedWithoutSpinning) {
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  const auto start = Clock::now();
  sounds.PlaySound("Door", true);
  const int64_t waited = msSince(start);
  getrusage(RUSAGE_THREAD, &after);

  EXPECT_GE(waited, kToneMs - 50);  // the output may run one buffer ahead
  EXPECT_LT(waited, kToneMs + 1500);
  EXPECT_FALSE(sound(1).IsPlaying());
  const auto cpuMs = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000 +
           (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000;
  };
  // A spinning wait takes a core even on a busy machine; sleeping between questions takes ~1%.
  EXPECT_LT(cpuMs(after) - cpuMs(before), waited / 5) << "the wait must sleep, not spin";

  // Without waiting the play returns while the sound still plays.
  sounds.PlaySound("Door", false);
  EXPECT_TRUE(sound(1).IsPlaying());
}

TEST_F(SoundPlayback, NamesIgnoreCaseAndTheLowerNumberWins) {
  EXPECT_EQ(sounds.SoundCount(), 5);
  EXPECT_EQ(sounds.GetSound("door"), &sound(1));
  EXPECT_EQ(sounds.GetSound("DOOR"), &sound(1));
  EXPECT_EQ(sounds.GetSound("hUM"), &sound(3));
  EXPECT_EQ(sounds.GetSound("Doors"), nullptr);
  EXPECT_EQ(sounds.GetSound(""), nullptr);
}

TEST_F(SoundPlayback, PlayRestartsLoopsAndStops) {
  const auto tone = std::chrono::milliseconds(kToneMs);
  const auto first = std::chrono::steady_clock::now();
  sounds.PlaySound("hum", false);
  EXPECT_EQ(sounds.LastSound, &sound(3));
  EXPECT_TRUE(sounds.IsSoundPlaying(&sound(3)));
  std::this_thread::sleep_for(tone * 6 / 10);
  const auto again = std::chrono::steady_clock::now();
  sounds.PlaySound("Hum", false);  // restarts from the beginning
  // It ends a whole tone after the restart, not a tone after the first start (at least 0.6 tone
  // earlier). A busy machine can only make the end seen later, never earlier.
  while (sounds.IsSoundPlaying(&sound(3)) && std::chrono::steady_clock::now() - first < 10 * tone)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  const auto ended = std::chrono::steady_clock::now();
  // (The mixer hands its last chunk over some 10 to 50 ms before the sound has played out.)
  EXPECT_GE(ended - again, tone * 3 / 4);
  EXPECT_LT(ended - first, 10 * tone);

  // No sound given: the last one played loops.
  sounds.LoopSound(nullptr);
  EXPECT_EQ(sounds.LastSound, &sound(3));
  std::this_thread::sleep_for(std::chrono::milliseconds(kToneMs * 3));
  EXPECT_TRUE(sounds.IsSoundPlaying(&sound(3)));
  EXPECT_EQ(sounds.IsAnySoundPlaying(), 1);

  sounds.StopSound(&sound(3));
  EXPECT_FALSE(sounds.IsSoundPlaying(&sound(3)));
  EXPECT_EQ(sounds.IsAnySoundPlaying(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"sound play Hum", "sound play Hum", "sound loop Hum",
                                              "sound stop Hum"}));
  EXPECT_TRUE(reports.shown.empty());
}

TEST_F(SoundPlayback, SeveralPlayAtOnceAndStopAllStopsEvery) {
  sounds.PlaySound("Door", false);
  sounds.PlaySound("Bell", false);
  sounds.LoopSound(sounds.GetSound("Hum"));
  EXPECT_TRUE(sounds.IsSoundPlaying(&sound(1)));
  EXPECT_TRUE(sounds.IsSoundPlaying(&sound(2)));
  EXPECT_TRUE(sounds.IsSoundPlaying(nullptr));
  EXPECT_EQ(sounds.LastSound, &sound(2));  // looping does not change it

  sounds.StopSound(nullptr);
  EXPECT_FALSE(sounds.IsSoundPlaying(nullptr));
  EXPECT_EQ(sounds.IsAnySoundPlaying(), 0);
  EXPECT_EQ(events.back(), "sound stopall ");
}

TEST_F(SoundPlayback, LoopWithoutSoundBeforeAnyPlayDoesNothing) {
  sounds.LoopSound(nullptr);
  EXPECT_EQ(sounds.IsAnySoundPlaying(), 0);
  EXPECT_EQ(sounds.LastSound, nullptr);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(reports.shown.empty());
}

TEST_F(SoundPlayback, MissingSoundGoesToTheScriptErrorReport) {
  sounds.PlaySound("Door", false);
  sounds.PlaySound("Creak", false);
  EXPECT_EQ(scriptErrors, std::vector<std::string>{"Sound \"Creak\" can't be found."});
  EXPECT_EQ(sounds.LastSound, &sound(1));
  EXPECT_TRUE(reports.shown.empty());

  // The real report ends the game: that request passes through untouched.
  sounds.SetScriptErrorReport([](const std::string&) { throw EndException(0); });
  EXPECT_THROW(sounds.PlaySound("Creak", true), EndException);
  EXPECT_TRUE(reports.shown.empty());
}

TEST_F(SoundPlayback, AnUnopenableSoundIsReportedAndTriedAgain) {
  const std::vector<std::string> onePlay = {
      "fatal|QMSound.Prepare|Can't open the sound file for \"Broken\".",
      "exception|NilObjectException|QMSound.Play"};
  sounds.PlaySound("Broken", false);  // sound 5
  EXPECT_EQ(reports.shown, onePlay);
  EXPECT_FALSE(sound(5).prepared);
  EXPECT_EQ(sounds.LastSound, &sound(5));

  // Looping lets PlayLooping's failure reach the window's own report.
  reports.shown.clear();
  sounds.LoopSound(&sound(5));
  EXPECT_EQ(reports.shown, (std::vector<std::string>{
                               onePlay[0], "exception|NilObjectException|GameWindow.LoopSound"}));

  // Once the file holds a sound, the next play opens it.
  reports.shown.clear();
  test::writeFile(dir.filePath("broken.wav"), test::wavBytes(kToneMs));
  sounds.PlaySound("broken", false);
  EXPECT_TRUE(reports.shown.empty());
  EXPECT_TRUE(sound(5).IsPlaying());
}

TEST_F(SoundPlayback, NeverPlayedSoundsNeitherStopNorPlay) {
  QMSound s;
  s.reports = &reports;
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_FALSE(sounds.IsSoundPlaying(&sound(2)));
  EXPECT_FALSE(sound(2).prepared);

  // Neither data nor a file: both reports, and nothing plays.
  s.name = "Nothing";
  s.Play();
  EXPECT_EQ(reports.shown, (std::vector<std::string>{
                               "fatal|QMSound.Prepare|Can't open the sound file for \"Nothing\".",
                               "exception|NilObjectException|QMSound.Play"}));
}

TEST_F(SoundPlayback, SoundBytesPlayFromMemory) {
  const QByteArray au = soundFileBytes(SF_FORMAT_AU | SF_FORMAT_PCM_16, kToneMs);
  QMSound s;
  s.name = "Memory";
  s.reports = &reports;
  EXPECT_TRUE(s.LoadFromProject(std::string_view(au.constData(), size_t(au.size()))));
  EXPECT_EQ(s.fileFormat, QMSound::kSunAudio);
  EXPECT_EQ(s.fileExtension(), "au");
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_TRUE(reports.shown.empty());

  QMSound bad;
  bad.name = "Noise";
  bad.reports = &reports;
  EXPECT_FALSE(bad.LoadFromProject("FORM and then nothing of use"));
  EXPECT_TRUE(bad.isUnplayable);
  EXPECT_EQ(bad.fileFormat, QMSound::kUnrecognised);
  EXPECT_EQ(reports.shown, std::vector<std::string>{
                               "fatal|QMSound.Prepare|Can't open the sound file for \"Noise\"."});
}

TEST_F(SoundPlayback, CardButtonAndAreaSoundRules) {
  struct Case {
    bool wait, looping;
    std::vector<std::string> events;
    bool playingAfterTwoLengths;
    bool blocked;
  };
  const Case cases[] = {
      {false, false, {"sound play Door"}, false, false},
      {false, true, {"sound play Door", "sound loop Door"}, true, false},
      {true, false, {"sound play Door"}, false, true},
      {true, true, {"sound play Door"}, false, true},  // waiting wins: played once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "wait " << c.wait << " looping " << c.looping);
    events.clear();
    const auto start = Clock::now();
    sounds.StartRecordSound("door", c.wait, c.looping);
    EXPECT_EQ(msSince(start) >= kToneMs - 50, c.blocked);
    EXPECT_EQ(events, c.events);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kToneMs));
    EXPECT_EQ(sounds.IsSoundPlaying(&sound(1)), c.playingAfterTwoLengths);
    sounds.StopSound(nullptr);
  }
  events.clear();
  sounds.StartRecordSound("", true, true);
  EXPECT_TRUE(events.empty());
}

// The output opens once per process, so this runs in a fresh one: a driver named in the
// environment that cannot open gives way to the dummy driver.
TEST(SoundOutputDeathTest, AnUnusableDriverInTheEnvironmentFallsBackToDummy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QByteArray previous = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "nosuchdriver");
  EXPECT_EXIT(
      {
        MixerAudio& audio = MixerAudio::instance();
        std::_Exit(audio.open() && audio.driverName() == "dummy" ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  if (previous.isNull())
    qunsetenv("SDL_AUDIODRIVER");
  else
    qputenv("SDL_AUDIODRIVER", previous);
}

TEST(SoundPlaybackEmpty, NoSoundsMeansNothingPlays) {
  RecordingReports reports;
  GameSounds sounds(&reports);
  EXPECT_EQ(sounds.SoundCount(), 0);
  EXPECT_EQ(sounds.IsAnySoundPlaying(), 0);
  GameSounds::SoundList onlySlotZero(1);
  sounds.SetSounds(&onlySlotZero);
  EXPECT_EQ(sounds.IsAnySoundPlaying(), 0);
  EXPECT_EQ(sounds.GetSound("x"), nullptr);
  sounds.StopSound(nullptr);
  EXPECT_TRUE(reports.shown.empty());
}

TEST(SoundPlaybackEmpty, AFailedLookUpIsReportedAndFindsNothing) {
  RecordingReports reports;
  GameSounds sounds(&reports);
  std::vector<std::string> scriptErrors;
  sounds.SetScriptErrorReport([&](const std::string& m) { scriptErrors.push_back(m); });
  GameSounds::SoundList broken(2);  // sound 1 is an empty entry
  sounds.SetSounds(&broken);
  EXPECT_EQ(sounds.GetSound("x"), nullptr);
  sounds.PlaySound("x", false);
  const std::string lookUp = "exception|NilObjectException|GameWindow.GetSound";
  EXPECT_EQ(reports.shown, (std::vector<std::string>{lookUp, lookUp}));
  EXPECT_EQ(scriptErrors, std::vector<std::string>{"Sound \"x\" can't be found."});
}

}  // namespace
}  // namespace qm
