#include "media/MixerAudio.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "media/SoundLibraries.h"
#include "support/PlainFiles.h"

namespace qm {

namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkFrames = 1024;
constexpr int kFirstChannelCount = 32;

// Decoding: frames read per block, so memory follows what the file really holds, not what its
// header declares.
constexpr sf_count_t kBlockFrames = 4096;

std::mutex& openMutex() {
  static std::mutex m;
  return m;
}

// SDL with SDL_mixer; only called once the output is open, so the library is there.
const MixerLibrary& mixer() {
  return *Mixer();
}

// The driver asked for before the output opens; guarded by openMutex().
std::string& driverHint() {
  static std::string driver;
  return driver;
}

// libsndfile reads from the bytes in memory through its virtual I/O.
struct MemoryFile {
  std::string_view bytes;
  sf_count_t pos = 0;
};

sf_count_t memLength(void* user) {
  return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const auto size = sf_count_t(f->bytes.size());
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = f->pos;
  if (whence == SEEK_END) base = size;
  // Offsets come from the file's own headers: no overflow, and no position outside the bytes.
  const sf_count_t room = offset >= 0 ? size - base : -base;
  f->pos = offset >= 0 ? base + std::min(offset, room) : base + std::max(offset, room);
  return f->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t n = std::min(count, sf_count_t(f->bytes.size()) - f->pos);
  if (n <= 0) return 0;
  std::memcpy(ptr, f->bytes.data() + f->pos, size_t(n));
  f->pos += n;
  return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t memTell(void* user) {
  return static_cast<MemoryFile*>(user)->pos;
}

void setWhy(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// Turns 16-bit samples (one or two channels) into the output's format block by block, and
// fails once the result would pass its budget.
class OutputConverter {
 public:
  OutputConverter(int channels, int rate, size_t budget) : budget_(budget) {
    const MixerAudio& audio = MixerAudio::instance();
    stream_ = mixer().SDL_NewAudioStream(AUDIO_S16SYS, Uint8(channels), rate, audio.format(),
                                         Uint8(audio.channels()), audio.frequency());
    frameBytes_ = size_t(channels) * 2;
  }
  ~OutputConverter() {
    if (stream_) mixer().SDL_FreeAudioStream(stream_);
  }
  OutputConverter(const OutputConverter&) = delete;
  OutputConverter& operator=(const OutputConverter&) = delete;

  bool ok(std::string* why) const {
    if (!stream_) setWhy(why, mixer().SDL_GetError());
    return stream_ != nullptr;
  }
  void reserve(size_t bytes) { out_.reserve(std::min(bytes, budget_)); }
  // frames must be small (one block): SDL's stream counts bytes in int.
  bool put(const int16_t* samples, size_t frames, std::string* why) {
    if (mixer().SDL_AudioStreamPut(stream_, samples, int(frames * frameBytes_)) != 0) {
      setWhy(why, mixer().SDL_GetError());
      return false;
    }
    return drain(why);
  }
  bool finish(std::string* why) {
    if (mixer().SDL_AudioStreamFlush(stream_) != 0) {
      setWhy(why, mixer().SDL_GetError());
      return false;
    }
    return drain(why);
  }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  bool drain(std::string* why) {
    const int available = mixer().SDL_AudioStreamAvailable(stream_);
    if (available <= 0) return true;
    if (size_t(available) > budget_ - out_.size()) {
      setWhy(why, "the sound is too long");
      return false;
    }
    const size_t at = out_.size();
    out_.resize(at + size_t(available));
    const int got = mixer().SDL_AudioStreamGet(stream_, out_.data() + at, available);
    out_.resize(at + size_t(std::max(got, 0)));
    return got >= 0;
  }

  SDL_AudioStream* stream_ = nullptr;
  size_t frameBytes_ = 2;
  size_t budget_;
  std::vector<uint8_t> out_;
};

// How many output bytes frames at rate become.
size_t outputBytesFor(double frames, int rate) {
  const MixerAudio& audio = MixerAudio::instance();
  const double bytes =
      frames * audio.frequency() / rate * audio.channels() * audio.bytesPerSample();
  return bytes >= double(SIZE_MAX / 2) ? SIZE_MAX / 2 : size_t(bytes);
}

// Decodes a sound file's bytes into samples in the output's format; false (and why) when
// libsndfile cannot read them or they break the limits.
bool decodeToOutput(std::string_view bytes, std::vector<uint8_t>& out, std::string* why) {
  const SndfileLibrary* const decoder = Sndfile();
  if (!decoder) {
    setWhy(why, "no sound decoder (libsndfile)");
    return false;
  }
  const SndfileLibrary& sndfile = *decoder;
  SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
  MemoryFile file{bytes, 0};
  SF_INFO info{};
  SNDFILE* snd = sndfile.sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!snd) {
    setWhy(why, sndfile.sf_strerror(nullptr));
    return false;
  }
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(snd, sndfile.sf_close);
  if (info.channels <= 0 || info.channels > MixerSound::kMaxChannels) {
    setWhy(why, "unsupported channel count");
    return false;
  }
  if (info.samplerate < MixerSound::kMinRate || info.samplerate > MixerSound::kMaxRate) {
    setWhy(why, "unsupported sample rate");
    return false;
  }
  // Floating-point samples are scaled into the 16-bit range rather than clipped.
  sndfile.sf_command(snd, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

  // More channels than the output's two are mixed down to one.
  const int channels = info.channels;
  const int converted = channels > 2 ? 1 : channels;
  const size_t budget =
      std::min({MixerSound::kMaxSoundBytes, MixerSound::Room(),
                std::max(bytes.size() * MixerSound::kMaxExpansion, MixerSound::kMinSoundBudget)});
  OutputConverter converter(converted, info.samplerate, budget);
  if (!converter.ok(why)) return false;
  // The declared length only sizes the first allocation; the budget bounds it.
  if (info.frames > 0 && info.frames < SF_COUNT_MAX)
    converter.reserve(outputBytesFor(double(info.frames), info.samplerate));

  std::vector<int16_t> block(size_t(kBlockFrames) * size_t(channels));
  std::vector<int16_t> mono(channels > 2 ? size_t(kBlockFrames) : 0);
  sf_count_t total = 0;
  for (;;) {
    const sf_count_t got = sndfile.sf_readf_short(snd, block.data(), kBlockFrames);
    if (got <= 0) break;
    const int16_t* samples = block.data();
    if (channels > 2) {
      for (sf_count_t i = 0; i < got; ++i) {
        int32_t sum = 0;
        for (int c = 0; c < channels; ++c) sum += block[size_t(i) * size_t(channels) + size_t(c)];
        mono[size_t(i)] = int16_t(sum / channels);
      }
      samples = mono.data();
    }
    if (!converter.put(samples, size_t(got), why)) return false;
    total += got;
  }
  if (!converter.finish(why)) return false;
  out = converter.take();
  if (out.empty()) {
    if (total > 0 || sndfile.sf_error(snd) != SF_ERR_NO_ERROR) {
      setWhy(why, total > 0 ? "no samples after conversion" : sndfile.sf_strerror(snd));
      return false;
    }
    // A sound of no length plays one silent frame and ends.
    out.assign(size_t(MixerAudio::instance().channels() * MixerAudio::instance().bytesPerSample()),
               0);
  }
  return true;
}

}  // namespace

// ---- MixerAudio ----

MixerAudio& MixerAudio::instance() {
  // Never destroyed: closing the output joins SDL's audio thread, which sleeps a buffer's length
  // (tens of milliseconds) between wake-ups, and the process would wait that long to end. At
  // exit every sound has been freed (the window owns them), so the thread mixes silence until
  // the process is gone.
  static MixerAudio* const audio = new MixerAudio;
  return *audio;
}

void MixerAudio::SetDriverHint(const char* driver) {
  // Kept until the output opens: asking SDL now would load it at start.
  std::lock_guard lock(openMutex());
  driverHint() = driver;
}

bool MixerAudio::tryOpen() {
  if (mixer().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  if (mixer().Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kOutputChannels, kChunkFrames) != 0) {
    mixer().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

bool MixerAudio::open() {
  std::lock_guard lock(openMutex());
  if (open_) return true;
  if (failed_) return false;
  if (!Mixer()) {
    failed_ = true;
    return false;
  }
  // SIGINT and SIGTERM belong to Qt.
  mixer().SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Beats SDL_AUDIODRIVER in the environment: the automation runs must not depend on it.
  if (!driverHint().empty())
    mixer().SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driverHint().c_str(), SDL_HINT_OVERRIDE);
  bool ok = tryOpen();
  if (!ok) {
    // Also when SDL_AUDIODRIVER names a driver that cannot open: sounds still play, into
    // nothing, rather than every sound failing.
    mixer().SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    ok = tryOpen();
  }
  if (!ok) {
    failed_ = true;
    return false;
  }
  Uint16 format = 0;
  mixer().Mix_QuerySpec(&frequency_, &format, &channels_);
  format_ = format;
  bytesPerSample_ = int(SDL_AUDIO_BITSIZE(format)) / 8;
  channelCount_ = mixer().Mix_AllocateChannels(kFirstChannelCount);
  mixer().Mix_ReserveChannels(kSpeechChannel + 1);
  open_ = true;
  return true;
}

std::string MixerAudio::driverName() const {
  const char* name = open_ ? mixer().SDL_GetCurrentAudioDriver() : nullptr;
  return name ? name : "";
}

int MixerAudio::playOnFreeChannel(Mix_Chunk* chunk, int loops) {
  int channel = mixer().Mix_PlayChannel(-1, chunk, loops);
  if (channel < 0) {
    // Every channel busy: make more rather than cut a sound off.
    std::lock_guard lock(openMutex());
    channelCount_ = mixer().Mix_AllocateChannels(channelCount_ * 2);
    channel = mixer().Mix_PlayChannel(-1, chunk, loops);
  }
  return channel;
}

// ---- MixerSound ----

namespace {
std::atomic<size_t> allSoundsBytes{0};
std::atomic<size_t> allSoundsLimit{MixerSound::kMaxAllSoundsBytes};
}  // namespace

void MixerSound::SetAllSoundsLimit(size_t bytes) {
  allSoundsLimit.store(bytes, std::memory_order_relaxed);
}

size_t MixerSound::HeldBytes() {
  return allSoundsBytes.load(std::memory_order_relaxed);
}

size_t MixerSound::Room() {
  const size_t held = HeldBytes(), limit = allSoundsLimit.load(std::memory_order_relaxed);
  return held < limit ? limit - held : 0;
}

MixerSound::MixerSound(std::vector<uint8_t> samples) : samples_(std::move(samples)) {
  allSoundsBytes.fetch_add(samples_.size(), std::memory_order_relaxed);
}

std::unique_ptr<MixerSound> MixerSound::fromOutputSamples(std::vector<uint8_t> samples,
                                                          std::string* why) {
  // The chunk plays from the sound's own buffer; the sound frees it after the chunk.
  std::unique_ptr<MixerSound> sound(new MixerSound(std::move(samples)));
  sound->chunk_ = mixer().Mix_QuickLoad_RAW(sound->samples_.data(), Uint32(sound->samples_.size()));
  if (!sound->chunk_) {
    setWhy(why, mixer().SDL_GetError());
    return nullptr;
  }
  return sound;
}

std::unique_ptr<MixerSound> MixerSound::FromBytes(std::string_view bytes, std::string* why) {
  if (!MixerAudio::instance().open()) {
    setWhy(why, "no audio output");
    return nullptr;
  }
  if (bytes.empty()) {
    setWhy(why, "no sound data");
    return nullptr;
  }
  if (bytes.size() > kMaxFileBytes) {
    setWhy(why, "the sound file is too large");
    return nullptr;
  }
  std::vector<uint8_t> samples;
  if (!decodeToOutput(bytes, samples, why)) return nullptr;
  return fromOutputSamples(std::move(samples), why);
}

std::unique_ptr<MixerSound> MixerSound::FromFile(const QString& path, std::string* why) {
  QFile file;
  if (!OpenPlainFile(file, path, QIODevice::ReadOnly)) {
    setWhy(why, "not a plain file that can be read");
    return nullptr;
  }
  if (file.size() > qint64(kMaxFileBytes)) {
    setWhy(why, "the sound file is too large");
    return nullptr;
  }
  const QByteArray bytes = file.readAll();
  return FromBytes(std::string_view(bytes.constData(), size_t(bytes.size())), why);
}

std::unique_ptr<MixerSound> MixerSound::FromSamples(const int16_t* samples, size_t count, int rate,
                                                    std::string* why) {
  if (!MixerAudio::instance().open()) {
    setWhy(why, "no audio output");
    return nullptr;
  }
  if (count == 0) {
    setWhy(why, "no samples");
    return nullptr;
  }
  if (rate < kMinRate || rate > kMaxRate) {
    setWhy(why, "unsupported sample rate");
    return nullptr;
  }
  OutputConverter converter(1, rate, std::min(kMaxSoundBytes, Room()));
  if (!converter.ok(why)) return nullptr;
  converter.reserve(outputBytesFor(double(count), rate));
  for (size_t at = 0; at < count; at += size_t(kBlockFrames)) {
    const size_t frames = std::min(count - at, size_t(kBlockFrames));
    if (!converter.put(samples + at, frames, why)) return nullptr;
  }
  if (!converter.finish(why)) return nullptr;
  return fromOutputSamples(converter.take(), why);
}

MixerSound::~MixerSound() {
  // Mix_FreeChunk halts every channel that still plays it; the samples go after it.
  if (chunk_) mixer().Mix_FreeChunk(chunk_);
  allSoundsBytes.fetch_sub(samples_.size(), std::memory_order_relaxed);
}

bool MixerSound::play(bool looping) {
  stop();
  channel_ = MixerAudio::instance().playOnFreeChannel(chunk_, looping ? -1 : 0);
  return channel_ >= 0;
}

bool MixerSound::playOn(int channel) {
  stop();
  channel_ = mixer().Mix_PlayChannel(channel, chunk_, 0);
  return channel_ >= 0;
}

void MixerSound::stop() {
  if (channel_ >= 0 && mixer().Mix_GetChunk(channel_) == chunk_) mixer().Mix_HaltChannel(channel_);
  channel_ = -1;
}

bool MixerSound::isPlaying() const {
  // A finished channel may since have been given to another sound.
  return channel_ >= 0 && mixer().Mix_Playing(channel_) != 0 &&
         mixer().Mix_GetChunk(channel_) == chunk_;
}

int64_t MixerSound::lengthMs() const {
  const auto& audio = MixerAudio::instance();
  const int64_t bytesPerSecond =
      int64_t(audio.frequency()) * audio.channels() * audio.bytesPerSample();
  if (bytesPerSecond <= 0) return 0;
  return int64_t(chunk_->alen) * 1000 / bytesPerSecond;
}

}  // namespace qm
