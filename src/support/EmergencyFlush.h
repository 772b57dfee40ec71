#pragma once
// What must reach the disk even when the process ends without its main thread (the watchdog's
// exit from a game stuck where no event is served): holders of unwritten bytes (the scripts'
// output files) register a flush that is safe to run from any thread.
#include <functional>

namespace qm {

void RegisterEmergencyFlush(const void* owner, std::function<void()> flush);
void UnregisterEmergencyFlush(const void* owner);
// Runs every registered flush (from any thread).
void RunEmergencyFlushes();

}  // namespace qm
