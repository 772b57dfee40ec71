#pragma once
// Speaks texts aloud, one after the other: a text asked for while another is being spoken waits
// its turn, so new speech never cuts off speech in progress. A worker thread synthesises each
// text with espeak-ng (synchronous mode, one instance for the process), a piece at a time, and
// plays it on the mixer's speech channel; Speak itself returns at once. Quitting or StopAll
// stops the synthesis under way, so shutting down never waits for a long text. With the dummy audio driver speech
// plays silently in real time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "media/MediaLog.h"

namespace qm {

class SpeechQueue {
 public:
  SpeechQueue() = default;
  // Drops what is still queued, cuts the current text off and ends the worker.
  ~SpeechQueue();
  SpeechQueue(const SpeechQueue&) = delete;
  SpeechQueue& operator=(const SpeechQueue&) = delete;

  // Logs the text and queues it (queues nothing while Perform is off).
  void Speak(const std::string& text);
  // Off: texts are logged but not spoken (headless and replay runs).
  void SetPerform(bool perform) { perform_ = perform; }
  // What new queues start with: the automation runs switch speaking off for the whole process.
  static void SetPerformDefault(bool perform) { performDefault_ = perform; }
  void SetLogSink(MediaLogSink sink) { log_ = std::move(sink); }
  // Called on the worker thread once each text is done, in queue order; whole is false when it
  // was cut off (StopAll, quitting) or could not be synthesised.
  void SetFinishedHook(std::function<void(const std::string&, bool whole)> hook);

  // A text is being spoken or waits.
  bool IsSpeaking() const;
  // Speech is sounding now: a piece plays (not only queued or being synthesised).
  bool IsSounding() const;
  // Waits until nothing is spoken or queued; false when the timeout came first.
  bool WaitUntilIdle(std::chrono::milliseconds timeout) const;
  // Drops the queue and cuts off the text being spoken.
  void StopAll();

  // How a text is cut for synthesis: pieces of at most maxBytes, ending after a sentence or a
  // blank where one is near the limit, never inside a UTF-8 character.
  static constexpr size_t kPieceBytes = 1000;
  static std::vector<std::string_view> SpeechPieces(std::string_view text,
                                                    size_t maxBytes = kPieceBytes);

 private:
  void run();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<std::string> queue_;
  bool busy_ = false;  // the worker holds a text
  bool sounding_ = false;  // a piece of it plays
  bool quit_ = false;
  bool cutOff_ = false;
  // Read by the synthesis callback without the lock: set when quitting or cut off.
  std::atomic<bool> abort_ = false;
  inline static bool performDefault_ = true;
  bool perform_ = performDefault_;
  std::function<void(const std::string&, bool)> finished_;
  MediaLogSink log_;
  std::thread worker_;
};

}  // namespace qm
