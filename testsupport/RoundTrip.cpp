/*
 * Checks that a game survives the trip through the game language: load the bytes, print them as
 * source, compile that text, load the result, compare the two games, print again, and optionally
 * compare bytes. Each stage that fails writes one message into problem and returns at once, so
 * problem names only the first failure. If the original will not load, the result comes back with
 * loaded false and nothing else checked.
 */
#include "testsupport/RoundTrip.h"

#include "authoring/Compiler.h"
#include "authoring/Decompiler.h"
#include "data/GameLoader.h"
#include "testsupport/GameEquivalence.h"

namespace qm::test {

namespace {

// Both the original and the recompiled game load through here, with the same made-up folder and
// missing files allowed, so nothing on disk can make the two loads differ.
std::unique_ptr<GameData> load(std::string_view bytes) {
  LoadHooks hooks;
  hooks.tolerateMissingFiles = true;
  // Companion files do not matter here: only the names the file gives are compared.
  return LoadGameFromBytes(bytes, QStringLiteral("/nonexistent/quillmark-round-trip"), hooks);
}

// The first line where two texts differ, for the message.
std::string firstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  // i is the first index where the texts differ; searching back from i - 1 for a newline finds
  // where that line starts. Example: "ab\ncd" against "ab\nce" gives i = 4, the newline at 2 and
  // from = 3, so the lines shown are "cd" and "ce". Both lines start at the same from because the
  // texts agree up to i.
  const size_t start = a.rfind('\n', i == 0 ? 0 : i - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  return "first:  " + a.substr(from, a.find('\n', from) - from) + "\nsecond: " +
         b.substr(from, b.find('\n', from) - from);
}

}  // namespace

RoundTrip roundTrip(std::string_view bytes, bool identicalBytes) {
  RoundTrip r;
  std::unique_ptr<GameData> original;
  try {
    original = load(bytes);
  } catch (const FatalLoadError&) {
    return r;
  }
  r.loaded = true;
  r.source = authoring::decompile(*original);
  authoring::Diagnostics diagnostics;
  const authoring::Compiled compiled = authoring::compileText(diagnostics, r.source);
  if (diagnostics.hasErrors()) {
    r.problem = "the printed source does not compile:\n" + diagnostics.formatAll();
    return r;
  }
  std::unique_ptr<GameData> again;
  try {
    again = load(compiled.bytes);
  } catch (const FatalLoadError& e) {
    r.problem = "the compiled source does not load: " + e.message();
    return r;
  }
  // An empty difference means the two loaded games compare equal.
  if (const std::string d = gameDifference(*original, *again); !d.empty()) {
    r.problem = "the compiled source is another game: " + d;
    return r;
  }
  const std::string printedAgain = authoring::decompile(*again);
  // Even when the games are equal, printing the recompiled one must give exactly the first text.
  if (printedAgain != r.source) {
    r.problem = "printing the compiled source gives other text:\n" +
                firstDifference(r.source, printedAgain);
    return r;
  }
  // The byte check runs only when asked, because only games that qmc wrote are expected to come
  // back byte for byte.
  if (identicalBytes && compiled.bytes != bytes) r.problem = "the bytes differ after the round trip";
  return r;
}

}  // namespace qm::test
