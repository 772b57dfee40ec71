#include "support/ThrottledYield.h"

#include <QCoreApplication>

#include "support/MemoryBudget.h"

namespace qm {

void ThrottledYield::operator()() {
  if (due()) ServePendingEvents();
}

void ServePendingEvents() {
  if (!QCoreApplication::instance()) return;
  // Events served from inside a script are not the script's: nothing they allocate fails for
  // its budget.
  memory::EventScope events;
  QCoreApplication::processEvents();
}

void YieldThrottled() {
  static ThrottledYield throttle;
  throttle();
}

}  // namespace qm
