#include "media/SpeechQueue.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "media/MixerAudio.h"
#include "media/SoundLibraries.h"

namespace qm {

namespace {

// A piece of speech lasts at most this long; the pieces of a long text keep far below it.
constexpr size_t kMaxSpeechSeconds = 600;

// espeak-ng keeps global state: one instance for the process, used by one thread at a time.
std::mutex& espeakMutex() {
  static std::mutex m;
  return m;
}

// What the synthesis callback fills, and when it gives up. Guarded by espeakMutex().
struct SynthJob {
  std::vector<int16_t> samples;
  const std::atomic<bool>* abort = nullptr;
  size_t maxSamples = 0;
};
SynthJob* synthJob = nullptr;

int collectSamples(short* wav, int count, espeak_EVENT*) {
  if (!synthJob) return 1;
  // Quitting or cut off: espeak-ng stops synthesising at once instead of finishing the text.
  if (synthJob->abort && synthJob->abort->load()) return 1;
  if (wav && count > 0) {
    const size_t room = synthJob->maxSamples - synthJob->samples.size();
    const size_t take = std::min(size_t(count), room);
    synthJob->samples.insert(synthJob->samples.end(), wav, wav + take);
    if (take < size_t(count)) return 1;
  }
  return 0;  // go on
}

// The sample rate, or 0 when espeak-ng cannot start (not installed, no voice data).
int initEspeak() {
  static int rate = [] {
    const SpeechLibrary* const speech = Speech();
    if (!speech) return 0;
    speech->espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (speech->espeak_ng_Initialize(&context) != ENS_OK) {
      speech->espeak_ng_ClearErrorContext(&context);
      std::fprintf(stderr, "speech: espeak-ng cannot start; texts are not spoken\n");
      return 0;
    }
    if (speech->espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
      return 0;
    speech->espeak_SetSynthCallback(collectSamples);
    speech->espeak_ng_SetVoiceByName("en");
    return speech->espeak_ng_GetSampleRate();
  }();
  return rate;
}

// The speech of one piece of text; none when espeak-ng cannot start or abort was set.
std::unique_ptr<MixerSound> synthesize(const std::string& text, const std::atomic<bool>& abort) {
  std::lock_guard lock(espeakMutex());
  const int rate = initEspeak();
  if (rate <= 0 || text.empty()) return nullptr;
  const SpeechLibrary* const speech = Speech();
  SynthJob job;
  job.abort = &abort;
  job.maxSamples = size_t(rate) * kMaxSpeechSeconds;
  synthJob = &job;
  speech->espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                               nullptr, nullptr);
  speech->espeak_ng_Synchronize();
  synthJob = nullptr;
  if (abort.load()) return nullptr;
  return MixerSound::FromSamples(job.samples.data(), job.samples.size(), rate);
}

// How often the worker looks whether the speech channel has finished.
constexpr auto kPoll = std::chrono::milliseconds(10);

}  // namespace

std::vector<std::string_view> SpeechQueue::SpeechPieces(std::string_view text, size_t maxBytes) {
  std::vector<std::string_view> pieces;
  maxBytes = std::max<size_t>(maxBytes, 8);
  while (text.size() > maxBytes) {
    const std::string_view head = text.substr(0, maxBytes);
    // After the last sentence end, else after the last blank, else at a character boundary.
    size_t cut = head.find_last_of(".!?\n");
    if (cut == std::string_view::npos || cut < maxBytes / 2) {
      const size_t blank = head.find_last_of(" \t");
      if (blank != std::string_view::npos && (cut == std::string_view::npos || blank > cut))
        cut = blank;
    }
    if (cut != std::string_view::npos) {
      ++cut;
    } else {
      cut = maxBytes;
      while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) --cut;
      if (cut == 0) cut = maxBytes;  // not UTF-8: any cut will do
    }
    pieces.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  if (!text.empty()) pieces.push_back(text);
  return pieces;
}

SpeechQueue::~SpeechQueue() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    abort_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SpeechQueue::SetFinishedHook(std::function<void(const std::string&, bool)> hook) {
  std::lock_guard lock(mutex_);
  finished_ = std::move(hook);
}

void SpeechQueue::Speak(const std::string& text) {
  if (log_) log_(MediaEvent{"speak", "", text});
  if (!perform_) return;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(text);
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
}

bool SpeechQueue::IsSpeaking() const {
  std::lock_guard lock(mutex_);
  return busy_ || !queue_.empty();
}

bool SpeechQueue::IsSounding() const {
  std::lock_guard lock(mutex_);
  return sounding_;
}

bool SpeechQueue::WaitUntilIdle(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !busy_ && queue_.empty(); });
}

void SpeechQueue::StopAll() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    cutOff_ = true;
    abort_ = true;
  }
  changed_.notify_all();
}

void SpeechQueue::run() {
  for (;;) {
    std::string text;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
      if (quit_) return;
      text = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      cutOff_ = false;
      abort_ = false;
    }
    // A long text is synthesised and played a piece at a time, so memory stays that of a piece.
    bool whole = true;
    for (const std::string_view piece : SpeechPieces(text)) {
      std::unique_ptr<MixerSound> speech = synthesize(std::string(piece), abort_);
      std::unique_lock lock(mutex_);
      if (speech && speech->playOn(MixerAudio::kSpeechChannel)) {
        sounding_ = true;
        while (!quit_ && !cutOff_ && speech->isPlaying()) changed_.wait_for(lock, kPoll);
        sounding_ = false;
      } else {
        whole = false;
      }
      if (quit_ || cutOff_) {
        whole = false;
        break;
      }
      lock.unlock();
      speech.reset();
    }
    std::function<void(const std::string&, bool)> finished;
    {
      std::lock_guard lock(mutex_);
      finished = finished_;
    }
    if (finished) finished(text, whole);
    {
      std::lock_guard lock(mutex_);
      busy_ = false;
    }
    changed_.notify_all();
  }
}

}  // namespace qm
