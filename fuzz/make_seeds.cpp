// Writes the seed corpora of the whole-game, protocol and HTTP targets:
//   make_seeds CORPUS_DIR   (fills CORPUS_DIR/game, CORPUS_DIR/protocol, CORPUS_DIR/http)
// The loader and RTF seeds are kept as they are.
#include <QByteArray>
#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "net/EZprotocol.h"
#include "testsupport/FuzzGame.h"

namespace {

bool write(const std::string& dir, const std::string& name, const std::string& bytes) {
  QDir().mkpath(QString::fromStdString(dir));
  std::ofstream out(dir + "/" + name, std::ios::binary);
  out << bytes;
  return bool(out);
}

// A protocol input: the mode byte, then deliveries of at most 255 bytes each.
std::string deliveries(uint8_t mode, const std::vector<std::string>& pieces) {
  std::string out(1, char(mode));
  for (const std::string& p : pieces) {
    out.push_back(char(p.size()));
    out += p;
  }
  return out;
}

std::string frame(std::string_view id, std::string_view data) {
  return qm::EZprotocol::Frame(id, data).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = true;
  for (const auto& [name, bytes] : qm::test::gameSeedRecipes())
    ok = write(root + "/game", name + ".recipe", bytes) && ok;

  const std::string move = frame("move", "12,34");
  const std::vector<std::pair<std::string, std::string>> protocol = {
      {"one-frame", deliveries(0x00, {move})},
      {"split-frames", deliveries(0x00, {move.substr(0, 3), move.substr(3, 9), move.substr(12) +
                                                                                   frame("", "")})},
      {"garbage-between", deliveries(0x04, {"junk" + move + "xx" + frame("b", std::string(40, 'd'))})},
      {"long-lengths", deliveries(0x00, {"\xFC" "002003" "10" "100" + std::string(110, 'z')})},
      {"huge-length", deliveries(0x04, {"\xFC" "001009" "1" "999999999" "i"})},
      {"direct", deliveries(0x01, {"GET / HTTP/1.0\r\n", "\r\n"})},
      {"nested-receipts", deliveries(0x02, {move + move, move})},
      {"free-in-receipt", deliveries(0x14, {move, move})},
  };
  for (const auto& [name, bytes] : protocol) ok = write(root + "/protocol", name, bytes) && ok;

  const std::vector<std::pair<std::string, std::string>> http = {
      {"ok", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nHello"},
      {"not-found", "HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n"},
      {"no-split", "HTTP/1.0 301 Moved\r\nLocation: /x\r\n"},
      {"lf-only", "HTTP/1.0 200 OK\n\nbody"},
      {"url", "  http://example.test:8080/path?q=1 "},
      {"url-no-path", "HTTP://host"},
      {"status-odd", "HTTP/1.0  -12.5e3 x\r\n\r\n\r\n\r\nrest"},
  };
  for (const auto& [name, bytes] : http) ok = write(root + "/http", name, bytes) && ok;
  return ok ? 0 : 1;
}
