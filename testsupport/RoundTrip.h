#pragma once
// The round trip of a game through the language: load it, print it as source (qmdump --source),
// compile that source (qmc), and check that the result is the same game, that printing it again
// gives the same text, and (for games qmc wrote) that the bytes are the same.
#include <string>
#include <string_view>

namespace qm::test {

struct RoundTrip {
  bool loaded = false;  // the reader took the original (else nothing was checked)
  std::string source;   // the original printed as source
  std::string problem;  // empty when the round trip holds
};

// identicalBytes: the original was written by qmc, so the recompiled bytes must equal it.
RoundTrip roundTrip(std::string_view bytes, bool identicalBytes = false);

}  // namespace qm::test
