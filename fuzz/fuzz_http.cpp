// Feeds arbitrary bytes to the URL fetch's text handling: the answer splitter (as a complete
// answer from a server) and the URL parser with the request it builds (as a script's URL). A
// crash, a sanitizer report or a broken invariant is a finding; no connection is made.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/UrlFetch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  int64_t status = 0;
  const std::string body = qm::AnswerBody(bytes, status);
  // The body is what follows the first empty line, byte for byte.
  const size_t split = bytes.find("\r\n\r\n");
  if (split == std::string_view::npos ? !body.empty() : body != bytes.substr(split + 4)) abort();

  if (const auto target = qm::ParseFetchURL(bytes)) {
    if (target->port < 1 || target->path.empty() || target->path[0] != '/') abort();
    const std::string request = qm::FetchRequest(*target);
    if (request.rfind("GET ", 0) != 0 || request.size() < 4 ||
        request.compare(request.size() - 4, 4, "\r\n\r\n") != 0)
      abort();
  }
  return 0;
}
