// Networking seen from outside: two real players on this machine exchange framed commands and
// direct bytes through socket groups, and a hostile peer in the test process meets the limits of
// a listening player. Both sides read what happened from the socket events of the log.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "authoring/GameWriter.h"
#include "script/CommandTable.h"
#include "script/FunctionTable.h"
#include "tests/blackbox/PlayerProcess.h"
#include "tests/unit/NetTestPeer.h"

namespace qm::test {
namespace {

// The socket events of a log as "kind socket id data" or "error socket code".
std::vector<std::string> socketLines(const std::vector<QJsonObject>& events) {
  std::vector<std::string> out;
  for (const QJsonObject& e : eventsOf(events, "socket")) {
    const QString kind = e["kind"].toString();
    QString line = kind + " " + QString::number(e["socket"].toInteger());
    if (kind == "received") line += " " + e["id"].toString() + "|" + e["data"].toString();
    if (kind == "error") line += " " + QString::number(e["error"].toInteger());
    out.push_back(line.toStdString());
  }
  return out;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool isListenError(const QJsonObject& e) {
  return e["ev"] == "dialog" && e["message"] == "Listen error!";
}

// Waits for the game's beep (its groups listen): true, false for a listen error (the port was
// taken meanwhile), nothing when the player ended or the time ran out.
std::optional<bool> waitUntilListening(PlayerProcess& player) {
  bool listenError = false;
  if (!player.waitForEvent([&](const QJsonObject& e) {
        listenError = listenError || isListenError(e);
        return e["ev"] == "beep" || listenError;
      }))
    return std::nullopt;
  return !listenError;
}

// Host: command sockets 1..4 on one port, direct sockets 5..6 on another. It answers every
// command with an "ack" command carrying the data, echoes every direct delivery, and quits once
// both of the guest's connections have ended.
void writeHost(const QString& folder, int64_t commandPort, int64_t directPort) {
  GameWriter w;
  w.addCard();
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.SetString(w.textVar("a"),
                w.textFn(StrFn::OpenSocketGroup, {w.num(1), w.num(4), w.num(double(commandPort))}));
    s.SetString(w.textVar("b"),
                w.textFn(StrFn::OpenSocketGroup,
                         {w.num(5), w.num(6), w.num(double(directPort)), w.num(1)}));
    s.cmd(Cmd::Beep);  // tells the test that both groups listen
  });
  // The answers read the event's properties without a concatenation in between, which may
  // serve events (and so run the other connection's receipt) between its pieces.
  const Operand from = w.numFn(NumFn0::LastSocketID);
  const Operand data = w.textFn(StrFn0::LastSocketData);
  w.CompiledGlobalScripts[GlobalSocketReceived] = w.script([&](Script& s) {
    s.If(
        from, "<", w.num(5),
        [&](Script& t) {
          t.cmd(Cmd::SocketSendCommand, {from, w.text("ack"), data});
        },
        [&](Script& e) {
          e.cmd(Cmd::SocketWriteCmd, {from, data});
        });
  });
  w.CompiledGlobalScripts[GlobalSocketError] = w.script([&](Script& s) {
    s.SetNumberVariable("errors", w.expr(w.numVar("errors"), '+', w.num(1)));
    s.If(w.numVar("errors"), ">=", w.num(2), [](Script& t) { t.cmd(Cmd::Quit); });
  });
  w.writeTo(folder);
}

// Guest: command socket 1 and direct socket 2 connect to the host; each sends once connected;
// the guest quits after both answers.
void writeGuest(const QString& folder, int64_t commandPort, int64_t directPort) {
  GameWriter w;
  w.addCard();
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.cmd(Cmd::SocketCreate, {w.num(1)});
    s.cmd(Cmd::SocketConnectCmd, {w.num(1), w.text("127.0.0.1"), w.num(double(commandPort))});
    s.cmd(Cmd::SocketCreate, {w.num(2), w.num(1)});
    s.cmd(Cmd::SocketConnectCmd, {w.num(2), w.text("127.0.0.1"), w.num(double(directPort))});
  });
  w.CompiledGlobalScripts[GlobalSocketConnected] = w.script([&](Script& s) {
    s.If(w.numFn(NumFn::SocketConnected, w.numFn(NumFn0::LastSocketID)), "=", w.num(1),
         [&](Script& t) {
           t.If(
               w.numFn(NumFn0::LastSocketID), "=", w.num(1),
               [&](Script& c) {
                 c.cmd(Cmd::SocketSendCommand, {w.num(1), w.text("move"), w.text("12,34")});
               },
               [&](Script& d) {
                 d.cmd(Cmd::SocketWriteCmd, {w.num(2), w.text("abc")});
               });
         });
  });
  w.CompiledGlobalScripts[GlobalSocketReceived] = w.script([&](Script& s) {
    s.SetNumberVariable("answers", w.expr(w.numVar("answers"), '+', w.num(1)));
    s.If(w.numVar("answers"), ">=", w.num(2), [](Script& t) { t.cmd(Cmd::Quit); });
  });
  w.writeTo(folder);
}

TEST(NetworkBlackbox, TwoPlayersExchangeFramedCommandsAndDirectBytes) {
  // Ports that were free a moment ago; another program may take one meanwhile, so try again.
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    QTemporaryDir hostDir, guestDir;
    const int64_t commandPort = freePort();
    int64_t directPort = freePort();
    while (directPort == commandPort) directPort = freePort();
    writeHost(hostDir.path(), commandPort, directPort);
    writeGuest(guestDir.path(), commandPort, directPort);

    PlayerProcess host(hostDir.path(), "wait 30000\n", 30, {"--allow-net"});
    const std::optional<bool> listening = waitUntilListening(host);
    ASSERT_TRUE(listening.has_value()) << host.standardError().toStdString();
    if (!*listening) continue;

    PlayerProcess guest(guestDir.path(), "wait 30000\n");  // connects to this machine only
    const int guestStatus = guest.finish();
    const int hostStatus = host.finish();
    ASSERT_EQ(guestStatus, 0) << guest.standardError().toStdString();
    ASSERT_EQ(hostStatus, 0) << host.standardError().toStdString();

    // The players quit by their own scripts, long before the replays end.
    const std::vector<std::string> hostLines = socketLines(host.events());
    const std::vector<std::string> guestLines = socketLines(guest.events());
    SCOPED_TRACE(::testing::PrintToString(hostLines) + " / " +
                 ::testing::PrintToString(guestLines));
    for (const char* line : {"connected 1", "connected 5", "received 1 move|12,34",
                             "received 5 |abc", "error 1 1", "error 5 1"})
      EXPECT_TRUE(contains(hostLines, line)) << line;
    EXPECT_EQ(hostLines.size(), 6u);
    for (const char* line :
         {"connected 1", "connected 2", "received 1 ack|12,34", "received 2 |abc"})
      EXPECT_TRUE(contains(guestLines, line)) << line;
    EXPECT_EQ(guestLines.size(), 4u);
    for (const auto* p : {&host, &guest}) EXPECT_TRUE(eventsOf(p->events(), "dialog").empty());
    return;
  }
  FAIL() << "no free pair of ports after three attempts";
}

// Sockets 1..2 listen on the port and answer every command with "ack" and its data; "bye"
// quits. A beep tells the test that the group listens.
void writeAnsweringGroup(const QString& folder, int64_t port) {
  GameWriter w;
  w.addCard();
  w.CompiledGlobalScripts[GlobalOpenGame] = w.script([&](Script& s) {
    s.SetString(w.textVar("a"),
                w.textFn(StrFn::OpenSocketGroup, {w.num(1), w.num(2), w.num(double(port))}));
    s.cmd(Cmd::Beep);
  });
  w.CompiledGlobalScripts[GlobalSocketReceived] = w.script([&](Script& s) {
    s.cmd(Cmd::SocketSendCommand,
          {w.numFn(NumFn0::LastSocketID), w.text("ack"), w.textFn(StrFn0::LastSocketData)});
    s.IfText(w.textFn(StrFn0::LastSocketCommand), "=", w.text("bye"),
             [](Script& t) { t.cmd(Cmd::Quit); });
  });
  w.writeTo(folder);
}

// A listening player against peers in the test process: a frame beyond the size limit ends its
// connection with error 6 and frees the number; replies are framed byte for byte; a group holds
// no more connections than its range has numbers, the next one waits for a member to leave.
TEST(NetworkBlackbox, AListeningPlayerMeetsAHostilePeerAndAFullGroup) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    QTemporaryDir dir;
    const int64_t port = freePort();
    writeAnsweringGroup(dir.path(), port);

    PlayerProcess player(dir.path(), "wait 30000\n", 30, {"--allow-net"});
    const std::optional<bool> listening = waitUntilListening(player);
    ASSERT_TRUE(listening.has_value()) << player.standardError().toStdString();
    if (!*listening) continue;
    auto logged = [&](const std::string& line) {
      return player.waitForEvent([&](const QJsonObject& e) {
        return e["ev"] == "socket" && contains(socketLines({e}), line);
      });
    };

    // Garbage, then a frame that declares 99,999,999 data bytes: refused at once.
    Peer hostile;
    ASSERT_TRUE(hostile.connectTo(port));
    hostile.send("zz" + QByteArray(1, char(0xFC)) + "001008" + "1" + "99999999" + "x");
    EXPECT_TRUE(hostile.waitForDisconnect(10000));
    EXPECT_TRUE(logged("error 1 6"));

    // The number is free again; a frame in two pieces after garbage is answered in one frame.
    Peer first;
    ASSERT_TRUE(first.connectTo(port));
    ASSERT_TRUE(logged("connected 1"));
    const QByteArray frame = encodeFrame("hello", "world");
    first.send("noise" + frame.left(9));
    first.send(frame.mid(9));
    ASSERT_TRUE(first.waitForBytes(17, 10000));
    EXPECT_EQ(first.received(), QByteArray::fromHex("FC303031303031333561636B") + "world")
        << first.received().toHex().toStdString();

    // The range 1..2 is full with a second member; a third connection waits for a number.
    Peer second, third;
    ASSERT_TRUE(second.connectTo(port));
    ASSERT_TRUE(logged("connected 2"));
    ASSERT_TRUE(third.connectTo(port));  // accepted by the system, not yet by the group
    second.close();
    ASSERT_TRUE(logged("error 2 1"));
    third.sendFrame("bye", "now");
    const auto answer = third.nextFrame(10000);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->first, "ack");
    EXPECT_EQ(answer->second, "now");
    ASSERT_EQ(player.finish(), 0) << player.standardError().toStdString();

    const std::vector<std::string> lines = socketLines(player.events());
    const std::vector<std::string> expected = {
        "connected 1", "error 1 6", "connected 1", "received 1 hello|world",
        "connected 2", "error 2 1", "connected 2", "received 2 bye|now",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(eventsOf(player.events(), "dialog").empty());
    return;
  }
  FAIL() << "no free port after three attempts";
}

// A peer that sends 64 KiB commands to a game that answers each one, and never reads: the
// answers the player cannot send pile up until the connection reaches its limit, which ends it
// with error 4 (no room); the game goes on and answers the next peer.
TEST(NetworkBlackbox, APeerThatNeverReadsLosesItsConnectionAndTheGameGoesOn) {
  for (int attempt = 1; attempt <= 3; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    QTemporaryDir dir;
    const int64_t port = freePort();
    writeAnsweringGroup(dir.path(), port);

    PlayerProcess player(dir.path(), "wait 60000\n", 90, {"--allow-net"});
    const std::optional<bool> listening = waitUntilListening(player);
    ASSERT_TRUE(listening.has_value()) << player.standardError().toStdString();
    if (!*listening) continue;

    // A plain socket with a small receive buffer that is never read.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    const QByteArray frame = encodeFrame("f", QByteArray(64 * 1024, 'x'));
    QElapsedTimer clock;
    clock.start();
    qsizetype offset = 0;
    int frames = 0;
    // At most 4,000 frames (250 MiB) or 60 s; the player ends the connection long before.
    while (frames < 4000 && clock.elapsed() < 60000) {
      const ssize_t n =
          ::send(fd, frame.constData() + offset, size_t(frame.size() - offset), MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        QThread::msleep(1);
        continue;
      }
      if (n < 0) break;  // reset by the player
      offset += n;
      if (offset == frame.size()) offset = 0, ++frames;
    }
    ::close(fd);
    ASSERT_TRUE(player.waitForEvent([](const QJsonObject& e) {
      return e["ev"] == "socket" && e["kind"] == "error" && e["error"].toInt() == 4;
    })) << frames << " frames sent";

    Peer next;
    ASSERT_TRUE(next.connectTo(port));
    next.sendFrame("bye", "now");
    const auto answer = next.nextFrame(10000);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->second, "now");
    EXPECT_EQ(player.finish(), 0) << player.standardError().toStdString();
    return;
  }
  FAIL() << "no free port after three attempts";
}

}  // namespace
}  // namespace qm::test
