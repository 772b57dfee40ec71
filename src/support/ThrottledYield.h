#pragma once
// Cooperative yielding without cost in tight loops: loops that must let timers, sockets and
// repaints run ask a throttle whether it is time, and serve pending events at most once per
// interval. Asking costs one clock read, or with a stride of n, one clock read every n asks.
#include <chrono>

namespace qm {

class ThrottledYield {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDefaultInterval{5};

  // A stride above 1 suits callers that ask far more often than once per interval (the
  // interpreter asks per text piece and per line read): only every stride-th ask reads the clock.
  explicit ThrottledYield(Clock::duration interval = kDefaultInterval, unsigned stride = 1)
      : interval_(interval), last_(Clock::now() - interval), stride_(stride ? stride : 1) {}

  // True at most once per interval (the first call is always due); the caller then serves
  // events.
  bool due() {
    if (--countdown_ != 0) return false;
    countdown_ = stride_;
    const Clock::time_point now = Clock::now();
    if (now - last_ < interval_) return false;
    last_ = now;
    return true;
  }

  // Serves pending events when due.
  void operator()();

 private:
  Clock::duration interval_;
  Clock::time_point last_;
  unsigned stride_;
  unsigned countdown_ = 1;
};

// Serves the application's pending events once; nothing when no application object exists.
void ServePendingEvents();

// The process-wide throttle for code outside the interpreter (loader, window, dialogs).
void YieldThrottled();

}  // namespace qm
