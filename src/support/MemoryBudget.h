#pragma once
// The memory budget of scripts. The player replaces the global operator new and delete so that
// it knows, at every allocation, how much C++ heap is in use (texts, arrays, variables, and every
// temporary a script makes on the way). While a script runs, an allocation that would take the
// heap beyond the limit fails with std::bad_alloc, which the script run reports as
// "OutOfMemoryException" before the memory is touched; elsewhere (serving events, dialogs, the
// player's own work between scripts) allocations never fail for the budget. See
// docs/robustness.md.
//
// Allocations below kSmallAllocation may go kSmallSlack beyond the limit, so that the small
// allocations of library code a script calls into (and of the error report itself) do not fail
// first; what scripts build in bulk fails at the limit.
//
// Under the sanitizers, which bring their own allocator, nothing is counted and no budget holds
// (Counted() is false).
#include <cstddef>
#include <cstdint>

namespace qm::memory {

inline constexpr std::size_t kSmallAllocation = 64 * 1024;
inline constexpr int64_t kSmallSlack = int64_t(64) * 1024 * 1024;

// True when allocations are counted (not under the sanitizers).
bool Counted();
// Bytes of C++ heap in use now (as the allocator reports the blocks' sizes).
int64_t InUse();

// The budget of a game's scripts, sized from the machine's memory: one sixteenth of the memory
// the process may use (the machine's, or less under a control group's or an address-space
// limit), at least 128 MiB and at most 2 GiB.
int64_t DefaultBudget();
// The limit becomes what is in use now plus budget: the game's own tables, loaded before, do not
// count against it. A budget of zero or less removes the limit.
void StartBudget(int64_t budget);
// The absolute limit of InUse while scripts run; INT64_MAX when there is none.
int64_t Limit();

namespace detail {
// Whether allocations on this thread may fail for the budget now. Constant-initialised, so that
// the scopes below read and write it in line (every script run and method call opens one).
extern constinit thread_local bool enforced;
}  // namespace detail

// Whether allocations on this thread may fail for the budget, for the scope's lifetime.
class BudgetScope {
 public:
  explicit BudgetScope(bool on) : saved_(detail::enforced) { detail::enforced = on; }
  ~BudgetScope() { detail::enforced = saved_; }
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

 private:
  bool saved_;
};

// A script runs: its allocations fail beyond the budget.
struct ScriptScope : BudgetScope {
  ScriptScope() : BudgetScope(true) {}
};
// Events served from inside a script (yields, waits, dialogs) and the error report: nothing
// fails for the budget.
struct EventScope : BudgetScope {
  EventScope() : BudgetScope(false) {}
};

}  // namespace qm::memory
