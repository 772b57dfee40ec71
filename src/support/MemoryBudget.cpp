/*
 * Counts every C++ heap block by its usable size in one atomic total. On threads whose enforced
 * flag a scope has set, it refuses allocations that would pass the limit. DefaultBudget sizes the
 * budget from physical memory, the control group and the resource limits, and StartBudget turns
 * that budget into an absolute limit above what is in use. Every replaced operator new and delete
 * funnels into allocate and release, which keep the total.
 */
#include "support/MemoryBudget.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <string>

namespace qm::memory {

namespace {

constexpr int64_t kMiB = 1024 * 1024;
constexpr int64_t kNoLimit = std::numeric_limits<int64_t>::max();

// Constant-initialised: operator new runs before any dynamic initialiser.
std::atomic<int64_t> inUse{0};
// There is no limit until StartBudget runs, so allocations made before it never fail for the
// budget.
std::atomic<int64_t> limit{kNoLimit};

// The memory limit of the process's control group (version 2), or none.
int64_t controlGroupLimit() {
  std::ifstream self("/proc/self/cgroup");
  std::string line, path;
  // The cgroup version 2 line starts with 0::, and its path is joined under /sys/fs/cgroup.
  while (std::getline(self, line))
    if (line.rfind("0::", 0) == 0) path = line.substr(3);
  if (path.empty()) return kNoLimit;
  std::ifstream max("/sys/fs/cgroup" + path + "/memory.max");
  std::string text;
  // A missing or unreadable file, or the word max, means no limit.
  if (!(max >> text) || text == "max") return kNoLimit;
  // Text that stoll cannot parse also gives no limit.
  try {
    return std::stoll(text);
  } catch (...) {
    return kNoLimit;
  }
}

int64_t resourceLimit(int resource) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return kNoLimit;
  // A value beyond the range of int64_t counts as no limit.
  return r.rlim_cur > rlim_t(kNoLimit) ? kNoLimit : int64_t(r.rlim_cur);
}

}  // namespace

#ifdef QM_UNDER_SANITIZERS
bool Counted() {
  return false;
}
#else
bool Counted() {
  return true;
}
#endif

int64_t InUse() {
  return inUse.load(std::memory_order_relaxed);
}

int64_t DefaultBudget() {
  const int64_t pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // 2 GiB is assumed when sysconf cannot tell.
  int64_t memory = pages > 0 && pageSize > 0 ? pages * pageSize : 2048 * kMiB;
  memory =
      std::min({memory, controlGroupLimit(), resourceLimit(RLIMIT_AS), resourceLimit(RLIMIT_DATA)});
  // For example, 16 GiB gives 1 GiB. 1 GiB gives 64 MiB, which is raised to 128 MiB. 64 GiB gives
  // 4 GiB, which is held to 2 GiB.
  return std::clamp(memory / 16, 128 * kMiB, 2048 * kMiB);
}

void StartBudget(int64_t budget) {
  // With 300 MiB in use and a 1 GiB budget, the limit becomes 1324 MiB.
  limit.store(budget > 0 ? InUse() + budget : kNoLimit, std::memory_order_relaxed);
}

int64_t Limit() {
  return limit.load(std::memory_order_relaxed);
}

// False by default: nothing fails until a ScriptScope sets it on this thread.
constinit thread_local bool detail::enforced = false;

#ifndef QM_UNDER_SANITIZERS
namespace {

bool withinBudget(std::size_t size) {
  if (!detail::enforced) return true;
  int64_t ceiling = limit.load(std::memory_order_relaxed);
  if (ceiling == kNoLimit) return true;
  // A request near the whole address space never fits (and the sum below cannot overflow).
  if (size > std::size_t(kNoLimit / 4)) return false;
  // With 10 KiB left under the limit, a 20 KiB request still fits through the slack, while a 1 MiB
  // request fails.
  if (size < kSmallAllocation) ceiling += kSmallSlack;
  return inUse.load(std::memory_order_relaxed) + int64_t(size) <= ceiling;
}

void* counted(void* p) {
  // The usable size is added, not the requested size, so release subtracts exactly the same amount
  // for the block.
  if (p) inUse.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

void release(void* p) noexcept {
  if (!p) return;
  // Subtracted before free, while the block's usable size can still be read.
  inUse.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

// The allocation of operator new: the budget first, then the new-handler loop on exhaustion.
void* allocate(std::size_t size, std::size_t alignment, bool nothrow) {
  // A zero-byte request still gets a distinct block.
  if (size == 0) size = 1;
  // A budget refusal skips the new-handler loop and fails at once.
  if (!withinBudget(size)) {
    if (nothrow) return nullptr;
    throw std::bad_alloc();
  }
  for (;;) {
    void* p = nullptr;
    // Plain new passes alignment 0, which takes the malloc path.
    if (alignment <= alignof(std::max_align_t)) {
      p = std::malloc(size);
    } else if (posix_memalign(&p, alignment, size) != 0) {
      p = nullptr;
    }
    if (p) return counted(p);
    std::new_handler handler = std::get_new_handler();
    if (!handler) {
      if (nothrow) return nullptr;
      throw std::bad_alloc();
    }
    // An exception from the handler becomes a null result for the nothrow forms and propagates
    // otherwise.
    try {
      handler();
    } catch (...) {
      if (nothrow) return nullptr;
      throw;
    }
  }
}

}  // namespace
#endif

}  // namespace qm::memory

#ifndef QM_UNDER_SANITIZERS
// The replaceable allocation functions: every C++ allocation of the process is counted.
using qm::memory::allocate;
using qm::memory::release;

void* operator new(std::size_t n) {
  return allocate(n, 0, false);
}
void* operator new[](std::size_t n) {
  return allocate(n, 0, false);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return allocate(n, 0, true);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return allocate(n, 0, true);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return allocate(n, std::size_t(a), false);
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocate(n, std::size_t(a), false);
}
void* operator new(std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, std::size_t(a), true);
}
void* operator new[](std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(n, std::size_t(a), true);
}

void operator delete(void* p) noexcept {
  release(p);
}
void operator delete[](void* p) noexcept {
  release(p);
}
// The size argument is ignored, because release reads the block's own usable size.
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  release(p);
}
#endif
