/*
 * Rounds the start up and the end down to 2 MiB boundaries, and gives advice only when a whole
 * huge page fits.
 */
#include "data/LargeTable.h"

#include <sys/mman.h>

namespace qm {

void AdviseHugePages(const void* data, size_t bytes) {
  constexpr uintptr_t kHuge = uintptr_t(2) << 20;
  const uintptr_t begin = (uintptr_t(data) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (uintptr_t(data) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace qm
