/*
 * Installs handlers for the three quit signals. Each handler writes the signal number as one byte
 * into a non-blocking pipe, and a socket notifier drains the pipe on the main thread, calling
 * onSignal_ once per byte.
 */
#include "app/QuitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

namespace qm {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The pipe: [0] read by the main thread, [1] written by the handler.
int pipeEnds[2] = {-1, -1};

extern "C" void onQuitSignal(int signo) {
  // errno is saved and restored because write may change it under the interrupted code.
  const int saved = errno;
  const char byte = char(signo);
  // Non-blocking: a full pipe already holds a signal that will be handled.
  [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(std::function<void(int)> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
  ::signal(SIGXFSZ, SIG_IGN);
  // If the pipe cannot be made, no handler is installed and the signals keep their default action.
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
  struct sigaction action {};
  action.sa_handler = onQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals) ::sigaction(s, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  // Default actions come back before the pipe closes, so no handler writes to a closed end.
  for (const int s : kSignals) ::signal(s, SIG_DFL);
  delete notifier_;
  for (int& end : pipeEnds) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void QuitSignals::drain() {
  char byte = 0;
  while (::read(pipeEnds[0], &byte, 1) == 1) onSignal_(int(byte));
}

}  // namespace qm
