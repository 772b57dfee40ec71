// The whole game: every input is a recipe for the game writer (testsupport/FuzzGame.h), so any
// bytes make a structurally valid game whose scripts, pools and operands are fuzzed. Its scripts
// run headless under a step budget, with non-interactive dialogs. Every run must end in script
// error reports, a quit request or the budget; a crash, a sanitizer report, an escaped exception,
// a hang past libFuzzer's -timeout or memory past -rss_limit_mb is a finding.
//
// Outside connections are refused: all sockets go through a proxy address on 127.0.0.1 where
// nothing listens, so a fuzzed URL fetch fails at once. Script files live in a sandbox folder
// that every run empties, and no file may grow past 4 MiB.
#include <QApplication>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include <sys/resource.h>

#include "dialogs/ScriptedDialogs.h"
#include "platform/DialogSeam.h"
#include "testsupport/FuzzGame.h"

namespace {

const QString& folder() {
  static QTemporaryDir dir;
  static const QString path = [] {
    qm::test::prepareRecipeFolder(dir.path());
    return dir.path();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Files that scripts write stay small: a longer write fails instead of filling the disk.
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit fileSize{4 << 20, 4 << 20};
  setrlimit(RLIMIT_FSIZE, &fileSize);
  // Never destroyed: Qt's font caches then stay reachable at exit instead of being torn down out
  // of order (which the leak check would report).
  static QApplication* app = new QApplication(*argc, *argv);
  (void)app;
  QNetworkProxy::setApplicationProxy(
      QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), 1));
  auto dialogs = std::make_unique<qm::ScriptedDialogs>();
  dialogs->setWarningSink([](const std::string&) {});
  qm::InstallDialogs(std::move(dialogs));
  // Qt fills its font and glyph caches on first use and keeps them; running the seeds once here
  // keeps those allocations out of the per-input leak check.
  for (const auto& [name, recipe] : qm::test::gameSeedRecipes())
    qm::test::runRecipeGame(recipe, folder());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // 20,000 commands and 300 ms at most per input.
  qm::test::runRecipeGame(std::string_view(reinterpret_cast<const char*>(data), size), folder(),
                          20000, 300);
  return 0;
}
