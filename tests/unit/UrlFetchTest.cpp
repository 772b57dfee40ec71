// FetchURL against a small HTTP server on its own thread (the fetch blocks the test's thread and
// serves no events): URL parsing, the request bytes, the outcome codes and the size limit.
#include <gtest/gtest.h>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "net/NetLimits.h"
#include "net/SocketCommands.h"
#include "net/UrlFetch.h"
#include "unit/NetTestPeer.h"

namespace qm::test {
namespace {

// A listening socket on 127.0.0.1 with a free port; backlog as given.
int listenLocal(int backlog, int64_t& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads the chosen one back, and
  // ntohs turns it from network order into the value stored in port.
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, backlog);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Gives true when fd has data or a pending connection within ms milliseconds; a time-out and a
// poll error both give false, so callers loop on it under their own deadline.
bool readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

// Answers one request, then closes the connection or keeps it open without a word more.
class HttpServer {
public:
  // Close ends the connection right after the answer. Stall keeps it open and silent until stop_
  // is set or ten seconds pass, so the client never sees the answer end.
  enum class After { Close, Stall };

  // The socket listens before the thread starts, so port() is valid at once and a client can
  // connect before serve reaches accept.
  explicit HttpServer(std::string answer, After after = After::Close) {
    fd_ = listenLocal(4, port_);
    thread_ = std::thread([this, answer = std::move(answer), after] { serve(answer, after); });
  }
  // Setting stop_ before join makes a serve that is still polling, reading or stalling return
  // within one 20 ms or 10 ms step instead of waiting out its ten seconds.
  ~HttpServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  int64_t port() const { return port_; }
  std::string url(const std::string& path = "") const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Read under the mutex because serve writes it on its own thread; it stays empty until the
  // server has read the header or given up.
  std::string request() {
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
  }

private:
  // Every wait here is bounded by the ten-second deadline or stop_, so even a test whose fetch
  // never connects lets the destructor join.
  void serve(const std::string& answer, After after) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto timeUp = [&] { return stop_ || std::chrono::steady_clock::now() > until; };
    while (!readable(fd_, 20))
      if (timeUp()) return;
    // Runs only after poll reported the listening socket readable, so accept does not block;
    // exactly one connection is served.
    const int client = ::accept(fd_, nullptr, nullptr);
    std::string got;
    // Reads until the blank line that ends an HTTP header; recv giving 0 or an error (the client
    // closed) also stops it, keeping whatever arrived.
    while (got.find("\r\n\r\n") == std::string::npos && !timeUp()) {
      if (!readable(client, 20)) continue;
      char buffer[4096];
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, size_t(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      request_ = got;
    }
    // send may write only part of the answer, so it loops from the sent offset; MSG_NOSIGNAL makes
    // a write to a closed peer return an error instead of raising SIGPIPE.
    for (size_t sent = 0; sent < answer.size();) {
      const ssize_t n = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += size_t(n);
    }
    if (after == After::Stall)
      while (!timeUp()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(client);
  }

  int fd_ = -1;
  int64_t port_ = 0;
  std::thread thread_;
  // Atomic because the destructor writes it on the test thread while serve reads it.
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string request_;
};

TEST(UrlFetchTest, UrlsGiveHostPortAndPath) {
  struct Case {
    const char* url;
    const char* host;
    int64_t port;
    const char* path;
  };
  // The scheme matches without regard to case, surrounding spaces and line ends are dropped, the
  // host keeps its case, and a missing path becomes "/". A port that is zero, empty, negative or
  // not a number falls back to 80, while leading digits are kept: "8080abc" gives 8080 and "1:2"
  // gives 1.
  const std::vector<Case> cases = {
      {"http://server", "server", 80, "/"},
      {"http://server/", "server", 80, "/"},
      {"HTTP://server:8080/a/b?c=1", "server", 8080, "/a/b?c=1"},
      {"hTtP://Server.Example:81", "Server.Example", 81, "/"},
      {"  http://h:82/x \r\n", "h", 82, "/x"},
      {"http://h:0/x", "h", 80, "/x"},
      {"http://h:abc/x", "h", 80, "/x"},
      {"http://h:/x", "h", 80, "/x"},
      {"http://h:-5", "h", 80, "/"},
      {"http://h:8080abc/x", "h", 8080, "/x"},
      {"http://h:1:2/x", "h", 1, "/x"},
      {"http://h/a:b", "h", 80, "/a:b"},
      {"http://", "", 80, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto target = ParseFetchURL(c.url);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->host, c.host);
    EXPECT_EQ(target->port, c.port);
    EXPECT_EQ(target->path, c.path);
  }
  for (const char* url : {"", "ftp://h/", "http:/h", "https://h/", "www.example.com", "http:"}) {
    EXPECT_FALSE(ParseFetchURL(url)) << url;
  }
}

TEST(UrlFetchTest, TheRequestIsExactAndTheBodyFollowsTheFirstEmptyLine) {
  HttpServer server("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nline 1\r\n\r\nline 3");
  int64_t err = 99;
  // The uppercase scheme shows that the fetch, not just the parser, accepts it; err starts at 99
  // so the test sees it overwritten.
  const std::string url = "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/a/b?c=1";
  // Only the first CRLF CRLF splits header from body, so the blank line inside the body stays in
  // the result.
  EXPECT_EQ(_GETURL(url, 5, err), "line 1\r\n\r\nline 3");
  EXPECT_EQ(err, 200);
  // The request carries the path with its query and the host without the port, and asks the server
  // to close, so the body ends where the connection does.
  EXPECT_EQ(server.request(), "GET /a/b?c=1 HTTP/1.0\r\n"
                              "Host: 127.0.0.1\r\n"
                              "Connection: close\r\n"
                              "User-Agent: Quillmark\r\n"
                              "\r\n");
}

TEST(UrlFetchTest, AnswersAreReturnedWhateverTheirStatus) {
  struct Case {
    const char* name;
    std::string answer;
    int64_t status;
    std::string body;
  };
  // The status is the second space-separated field of the first line; a missing or empty field
  // gives 0. Without CRLF CRLF the whole answer counts as header and the body is empty, even with
  // LF LF.
  const std::vector<Case> cases = {
      {"a 404 page", "HTTP/1.0 404 Not Found\r\n\r\n<h1>missing</h1>", 404, "<h1>missing</h1>"},
      {"no empty line: all header", "HTTP/1.1 301 Moved\r\nLocation: x", 301, ""},
      {"status line alone", "HTTP/1.0 204", 204, ""},
      {"no status field", "HTTP/1.0\r\n\r\nbody", 0, "body"},
      {"two spaces: the second field is empty", "HTTP/1.0  200 OK\r\n\r\nb", 0, "b"},
      {"nothing at all", "", 0, ""},
      {"binary body", std::string("HTTP/1.0 200 OK\r\n\r\n\x00\xFF\x01", 22), 200,
       std::string("\x00\xFF\x01", 3)},
      {"bare line feeds do not end the header", "HTTP/1.0 200 OK\n\nbody", 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server for each case, since each one serves a single connection.
    HttpServer server(c.answer);
    int64_t err = 99;
    EXPECT_EQ(_GETURL(server.url("/"), 5, err), c.body);
    EXPECT_EQ(err, c.status);
  }
}

TEST(UrlFetchTest, FailuresGiveTheirCodes) {
  int64_t err = 0;
  // A URL the parser rejects gives -1 and an empty result.
  EXPECT_EQ(_GETURL("ftp://127.0.0.1/", 5, err), "");
  EXPECT_EQ(err, -1);

  // Nobody listens: refused at once, with the code of a refusal (-2 is for the time limit).
  const int64_t closed = freePort();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(_GETURL("http://127.0.0.1:" + std::to_string(closed) + "/", 5, err), "");
  EXPECT_EQ(err, kConnectionRefusedError);
  // Well before the 5 s limit (not a speed check: a refusal must not wait for the deadline).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));

  // 70000 does not fit a TCP port; the fetch reports kBadPortError for it.
  EXPECT_EQ(_GETURL("http://127.0.0.1:70000/", 5, err), "");
  EXPECT_EQ(err, kBadPortError);
}

TEST(UrlFetchTest, TheTimeLimitCoversConnectingAndReading) {
  // Connecting never completes: a listening socket whose backlog is full drops new attempts.
  {
    int64_t port = 0;
    // Backlog 0 and no accept: once the fillers' attempts occupy the queue, further connection
    // attempts stay pending.
    const int fd = listenLocal(0, port);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
      // Non-blocking, so these connects return at once instead of hanging on the full queue.
      const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      addr.sin_port = htons(uint16_t(port));
      ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      fillers.push_back(c);
    }
    // Gives the fillers' handshakes time to reach the queue before the fetch tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int64_t err = 0;
    const auto start = std::chrono::steady_clock::now();
    // A limit of 0 seconds allows about one tick.
    EXPECT_EQ(_GETURL("http://127.0.0.1:" + std::to_string(port) + "/", 0, err), "");
    // -2 marks the deadline running out while connecting.
    EXPECT_EQ(err, -2);
    // Without the deadline connecting would wait for the system's own time-out (minutes).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    for (int c : fillers) ::close(c);
    ::close(fd);
  }
  // Connected, but the answer never ends.
  {
    // The partial answer never ends, so time runs out while reading; the fetch gives -3 and an
    // empty result, not the partial body.
    HttpServer server("HTTP/1.0 200 OK\r\n\r\npartial", HttpServer::After::Stall);
    int64_t err = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(_GETURL(server.url("/"), 1, err), "");
    EXPECT_EQ(err, -3);
    const auto took = std::chrono::steady_clock::now() - start;
    // The whole second is waited, and no more than the deadline's reach (the server never ends).
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(4500));
  }
}

TEST(UrlFetchTest, TheFetchServesNoEventsWhileItWaits) {
  HttpServer server("HTTP/1.0 200 OK\r\n\r\npartial", HttpServer::After::Stall);
  bool fired = false;
  // A zero-delay timer runs only when events are processed; had the fetch served events while
  // waiting, fired would already be true.
  QTimer::singleShot(0, [&fired] { fired = true; });
  int64_t err = 0;
  EXPECT_EQ(_GETURL(server.url("/"), 0, err), "");
  // Only the sign is checked, since a limit of 0 may run out while connecting or while reading.
  EXPECT_LT(err, 0);
  EXPECT_FALSE(fired) << "a timer ran during the fetch";
  // The timer does fire once the test waits afterwards, so it was pending, not lost.
  EXPECT_TRUE(waitUntil([&] { return fired; }));
}

TEST(UrlFetchTest, AnswersBeyondTheKeptSizeGiveMinusThree) {
  // The answer is 19 header bytes plus 5000, that is 5019; the fourth argument caps how many
  // answer bytes are kept.
  const std::string body(5000, 'b');
  const std::string answer = "HTTP/1.0 200 OK\r\n\r\n" + body;
  {
    HttpServer server(answer);
    int64_t err = 0;
    // A cap equal to the whole answer, header included, still returns the body.
    EXPECT_EQ(_GETURL(server.url("/"), 5, err, int64_t(answer.size())), body);
    EXPECT_EQ(err, 200);
  }
  {
    HttpServer server(answer);
    int64_t err = 0;
    // One byte under the answer's size gives -3 and nothing, not a truncated body.
    EXPECT_EQ(_GETURL(server.url("/"), 5, err, int64_t(answer.size()) - 1), "");
    EXPECT_EQ(err, -3);
  }
}

TEST(UrlFetchTest, FetchURLTakesTheUrlAndAnOptionalTimeLimit) {
  HttpServer server("HTTP/1.0 200 OK\r\n\r\nhello");
  int64_t err = 0;
  // With only the URL, FetchURL still fetches and sets err to the status.
  ValueArgs one{server.url("/")};
  EXPECT_EQ(NetScript::FetchURL(one, err), "hello");
  EXPECT_EQ(err, 200);

  // A stopped game fetches nothing.
  for (int stop : {1, 2}) {
    ValueArgs two{server.url("/"), 3.0};
    err = 7;
    EXPECT_EQ(NetScript::FetchURL(two.stopAtEvaluation(stop), err), "");
    EXPECT_EQ(err, 7);
  }
  // A rejected scheme through FetchURL gives the same -1 as _GETURL.
  ValueArgs bad{std::string("gopher://x"), 3.0};
  EXPECT_EQ(NetScript::FetchURL(bad, err), "");
  EXPECT_EQ(err, -1);
}

} // namespace
} // namespace qm::test
