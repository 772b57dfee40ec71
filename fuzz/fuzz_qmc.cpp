// Feeds arbitrary bytes to the game language's compiler as a source. Every input must end in a
// game or in compile errors; a crash, a hang, a sanitizer report or an exception is a finding.
// A source that compiles must also survive the round trip: the game printed as source
// (qmdump --source) compiles back to the same bytes, and printing that game gives the same text.
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "authoring/Compiler.h"
#include "testsupport/RoundTrip.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Never destroyed, as in the other targets.
  static QCoreApplication* app = new QCoreApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  qm::authoring::Diagnostics diagnostics;
  const qm::authoring::Compiled game = qm::authoring::compileText(diagnostics, source);
  (void)diagnostics.formatAll();
  if (diagnostics.hasErrors()) return 0;
  const qm::test::RoundTrip r = qm::test::roundTrip(game.bytes, true);
  if (!r.loaded || !r.problem.empty()) {
    std::fprintf(stderr, "round trip failed: %s\n---- printed ----\n%s\n",
                 r.loaded ? r.problem.c_str() : "the compiled game does not load",
                 r.source.c_str());
    std::abort();
  }
  return 0;
}
