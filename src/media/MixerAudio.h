#pragma once
// The one audio output of the process (SDL2_mixer) and the playable sound object made from a
// sound file's bytes. SDL_mixer answers "is playing" without any event loop, which the blocking
// wait of a sound played with waiting needs. Without an audio device (CI, headless runs) the
// output falls back to SDL's dummy driver, which consumes sound in real time into nothing, so
// playing, looping, the is-playing answer and waiting behave as with a device.
//
// SDL and SDL_mixer are opened with the output (media/SoundLibraries.h); without them there is
// no output and every sound fails to load.
//
// Channel 0 is reserved for speech; sounds take any other free channel, and more channels are
// made when all are busy. Everything here may be called from any thread; SDL_mixer locks its
// channel table itself.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace qm {

class MixerAudio {
 public:
  // The output, opened on first use and open until the process ends.
  static MixerAudio& instance();
  // Asks for a driver before the output opens ("dummy" for headless runs, which also keeps the
  // sound libraries from probing for devices). No effect once the output is open.
  static void SetDriverHint(const char* driver);

  // Opens the output if it is not open: the default driver first, the dummy driver if that
  // fails. False only when even the dummy driver cannot open (every sound then fails to load).
  bool open();
  bool isOpen() const { return open_; }
  // The driver in use ("dummy", "pulseaudio", ...), empty before open().
  std::string driverName() const;
  // Output format, valid once open.
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int bytesPerSample() const { return bytesPerSample_; }
  uint16_t format() const { return format_; }

  // The channel that speech plays on; no sound ever takes it.
  static constexpr int kSpeechChannel = 0;

  // Starts a chunk on any free sound channel (making more channels when none is free); loops is
  // SDL_mixer's count (-1 endless). The channel, or -1 when it cannot play.
  int playOnFreeChannel(Mix_Chunk* chunk, int loops);

  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

 private:
  MixerAudio() = default;
  bool tryOpen();

  bool open_ = false;
  bool failed_ = false;
  int frequency_ = 0;
  int channels_ = 0;
  uint16_t format_ = 0;
  int bytesPerSample_ = 2;
  int channelCount_ = 0;
};

// A playable sound: the decoded samples in the output's format. Made from the bytes of a sound
// file: libsndfile decodes them (WAV, AIFF, Sun AU, CAF, MP3, FLAC, Ogg, ...) block by block, and
// the samples are converted to the output's format as they come, so a header's declared length
// or sample rate never decides how much is allocated.
class MixerSound {
 public:
  // Limits on what a sound may be. Decoded in the output's format it takes at most
  // kMaxSoundBytes (about 50 minutes of 44.1 kHz stereo), and at most kMaxExpansion times the
  // size of its file where that is more than kMinSoundBudget (about 95 seconds); files larger
  // than kMaxFileBytes are not read. Sample rates outside kMinRate to kMaxRate are refused.
  static constexpr size_t kMaxSoundBytes = size_t(512) << 20;
  static constexpr size_t kMaxExpansion = 256;
  static constexpr size_t kMinSoundBudget = size_t(16) << 20;
  static constexpr size_t kMaxFileBytes = size_t(1) << 30;
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 768000;
  static constexpr int kMaxChannels = 1024;
  // All sounds kept decoded at once (the library's prepared sounds, speech being spoken) take at
  // most this much together; a sound that would go beyond it is refused like one beyond its own
  // limit.
  static constexpr size_t kMaxAllSoundsBytes = size_t(1) << 30;
  // What all sounds hold now, and what a new one may still take.
  static size_t HeldBytes();
  static size_t Room();
  // Tests make the limit of all sounds small.
  static void SetAllSoundsLimit(size_t bytes);

  // None when the bytes are no sound libsndfile can decode, break the limits, or no output can
  // open; why says what failed.
  static std::unique_ptr<MixerSound> FromBytes(std::string_view bytes, std::string* why = nullptr);
  static std::unique_ptr<MixerSound> FromFile(const QString& path, std::string* why = nullptr);
  // Samples as 16-bit mono at a rate (speech synthesis output).
  static std::unique_ptr<MixerSound> FromSamples(const int16_t* samples, size_t count, int rate,
                                                 std::string* why = nullptr);

  ~MixerSound();
  MixerSound(const MixerSound&) = delete;
  MixerSound& operator=(const MixerSound&) = delete;

  // Starts from the beginning, once or endlessly. False when no channel could take it.
  bool play(bool looping);
  // Plays on a given channel (speech); false when it cannot.
  bool playOn(int channel);
  void stop();
  bool isPlaying() const;
  // Length of one pass in milliseconds.
  int64_t lengthMs() const;

 private:
  explicit MixerSound(std::vector<uint8_t> samples);
  static std::unique_ptr<MixerSound> fromOutputSamples(std::vector<uint8_t> samples,
                                                       std::string* why);
  std::vector<uint8_t> samples_;  // the chunk plays from here
  Mix_Chunk* chunk_ = nullptr;
  int channel_ = -1;
};

}  // namespace qm
