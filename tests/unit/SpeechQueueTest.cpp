// Speech is queued: a text asked for while another is spoken waits for it, and every text is
// spoken to its end, in order. Runs on SDL's dummy audio driver, silently in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/MixerAudio.h"
#include "media/SpeechQueue.h"

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class SpeechQueueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MixerAudio::SetDriverHint("dummy");
    ASSERT_TRUE(MixerAudio::instance().open());
  }

  void SetUp() override {
    speech.SetFinishedHook([this](const std::string& text, bool whole) {
      std::lock_guard lock(mutex);
      finished.emplace_back(text, Clock::now());
      if (whole) spokenWhole.push_back(text);
    });
    speech.SetLogSink([this](const MediaEvent& e) { logged.push_back(DescribeMediaEvent(e)); });
  }

  std::mutex mutex;
  std::vector<std::pair<std::string, Clock::time_point>> finished;
  std::vector<std::string> spokenWhole;
  std::vector<std::string> logged;
  SpeechQueue speech;
};

TEST_F(SpeechQueueTest, LaterSpeechWaitsForSpeechInProgress) {
  const std::string first = "This sentence takes well over a second to say out loud.";
  const auto start = Clock::now();
  speech.Speak(first);
  speech.Speak("Two");
  EXPECT_TRUE(speech.IsSpeaking()) << "Speak returns while the speech goes on";
  ASSERT_TRUE(speech.WaitUntilIdle(30s));
  EXPECT_FALSE(speech.IsSpeaking());

  std::lock_guard lock(mutex);
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_EQ(finished[0].first, first);
  EXPECT_EQ(finished[1].first, "Two");
  EXPECT_EQ(spokenWhole, (std::vector<std::string>{first, "Two"}));
  // The first text was spoken to its end, not cut off by the second.
  EXPECT_GT(finished[0].second - start, 1s);
  // The second needed its own time after the first.
  EXPECT_GT(finished[1].second - finished[0].second, 100ms);
  EXPECT_EQ(logged, (std::vector<std::string>{"speak " + first, "speak Two"}));
}

TEST_F(SpeechQueueTest, WithoutPerformingTextsAreOnlyLogged) {
  speech.SetPerform(false);
  speech.Speak("Hello");
  EXPECT_FALSE(speech.IsSpeaking());
  EXPECT_EQ(logged, std::vector<std::string>{"speak Hello"});
  std::lock_guard lock(mutex);
  EXPECT_TRUE(finished.empty());
}

// Waits until speech sounds (synthesis done, the first piece playing).
bool waitUntilSounding(const SpeechQueue& queue) {
  const auto deadline = Clock::now() + 20s;
  while (!queue.IsSounding()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST_F(SpeechQueueTest, StopAllDropsTheQueueAndCutsOff) {
  const std::string first = "A long sentence that would take a good while to say in full.";
  speech.Speak(first);
  speech.Speak("Never said.");
  // Cut off while it is heard, not before it has begun.
  ASSERT_TRUE(waitUntilSounding(speech));
  const auto start = Clock::now();
  speech.StopAll();
  ASSERT_TRUE(speech.WaitUntilIdle(10s));
  EXPECT_LT(Clock::now() - start, 1s);
  std::lock_guard lock(mutex);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].first, first);
  EXPECT_TRUE(spokenWhole.empty());
}

// A text of many minutes: without a way to stop the synthesis under way, quitting would wait
// until all of it had been synthesised.
std::string longText() {
  std::string text;
  while (text.size() < 40000) text += "This is one more sentence of a very long speech. ";
  return text;
}

TEST_F(SpeechQueueTest, QuittingCutsOffALongTextAtOnce) {
  std::vector<std::pair<std::string, bool>> done;
  Clock::time_point start;
  {
    SpeechQueue queue;
    queue.SetPerform(true);
    queue.SetFinishedHook([&](const std::string& text, bool whole) {
      done.emplace_back(text.substr(0, 10), whole);
    });
    queue.Speak(longText());
    queue.Speak("Never said.");
    ASSERT_TRUE(waitUntilSounding(queue));
    start = Clock::now();
  }  // the destructor cuts the speech off and joins the worker
  EXPECT_LT(Clock::now() - start, 1s);
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0], std::make_pair(std::string("This is on"), false));
}

TEST(SpeechPieces, LongTextsAreCutAtSentencesBlanksOrCharacters) {
  struct Case {
    const char* name;
    std::string text;
    size_t maxBytes;
    std::vector<std::string> pieces;
  };
  const std::string e = "\xC3\xA9";  // é, two bytes
  const Case cases[] = {
      {"short", "Hello there.", 100, {"Hello there."}},
      {"empty", "", 100, {}},
      {"after a sentence", "One two three. Four five.", 16, {"One two three.", " Four five."}},
      {"a blank beats an early sentence end", "One. Two three four", 16, {"One. Two three ", "four"}},
      {"after a blank", "aaaa bbbb cccc dddd", 12, {"aaaa bbbb ", "cccc dddd"}},
      {"never inside a character", e + e + e + e + e, 9, {e + e + e + e, e}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pieces = SpeechQueue::SpeechPieces(c.text, c.maxBytes);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces);
  }
  // A long text: every piece within the limit, nothing lost.
  const std::string text = longText();
  std::string joined;
  for (std::string_view piece : SpeechQueue::SpeechPieces(text)) {
    EXPECT_LE(piece.size(), SpeechQueue::kPieceBytes);
    joined += piece;
  }
  EXPECT_EQ(joined, text);
}

}  // namespace
}  // namespace qm
