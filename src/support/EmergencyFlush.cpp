/*
 * Keeps one flush per owner in a process-wide map guarded by a mutex. Registering the same owner
 * again replaces its flush.
 */
#include "support/EmergencyFlush.h"

#include <map>
#include <mutex>

namespace qm {

namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}

std::map<const void*, std::function<void()>>& registry() {
  static std::map<const void*, std::function<void()>> r;
  return r;
}

}  // namespace

void RegisterEmergencyFlush(const void* owner, std::function<void()> flush) {
  std::lock_guard lock(registryMutex());
  registry()[owner] = std::move(flush);
}

void UnregisterEmergencyFlush(const void* owner) {
  std::lock_guard lock(registryMutex());
  registry().erase(owner);
}

void RunEmergencyFlushes() {
  std::lock_guard lock(registryMutex());
  // The lock is held while the flushes run, so a flush must not register or unregister.
  for (const auto& [owner, flush] : registry()) flush();
}

}  // namespace qm
