// The socket commands and functions as scripts use them: socket numbers, messages word for
// word, the order of evaluation, group checks, and two games (two networks in this process)
// talking through a socket group.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "net/EZprotocol.h"
#include "net/GameNetwork.h"
#include "net/NetLimits.h"
#include "net/QMSocketGroup.h"
#include "net/SocketCommands.h"
#include "platform/QuitRequest.h"
#include "script/CommandTable.h"
#include "unit/NetTestPeer.h"

namespace qm::test {
namespace {

using Kind = SocketEventKind;

// The socket commands by code, as their rows in the command list lead to them.
void Execute_SocketCommands(uint16_t code, NetScript::Args& args, GameNetwork& network) {
  using namespace NetScript;
  // Any code that is not one of these seven throws, so a test that passes a wrong code fails
  // loudly instead of silently doing nothing.
  switch (Cmd(code)) {
  case Cmd::SocketCreate: return SocketCreate(args, network);
  case Cmd::SocketConnectCmd: return SocketConnectCmd(args, network);
  case Cmd::SocketSendCommand: return SocketSendCommand(args, network);
  case Cmd::SocketClose: return SocketClose(args, network);
  case Cmd::SocketFree: return SocketFree(args, network);
  case Cmd::SocketWriteCmd: return SocketWriteCmd(args, network);
  case Cmd::SocketGroupClose: return SocketGroupClose(args, network);
  default: throw std::logic_error("not a socket command");
  }
}

uint16_t code(Cmd c) { return uint16_t(c); }

class NetSocketCommandsTest : public ::testing::Test {
protected:
  // Socket events are Qt entry points, which do nothing once a quit was requested.
  void SetUp() override { ResetQuitRequest(); }

  // Runs a command; its reports.
  std::vector<std::string> run(Cmd c, ValueArgs args) {
    // args arrives by value, so each call starts with no reports. Only the reports come back;
    // evaluation counts and exit marks are dropped.
    Execute_SocketCommands(code(c), args, network);
    return args.reports;
  }
  std::string openGroup(ValueArgs args) {
    NetScript::OpenSocketGroup(args, network);
    // Returns the single report, or "" when nothing was reported. The text the function itself
    // returns is discarded.
    return args.reports.empty() ? "" : args.onlyReport();
  }

  // network is built from listener, and members are constructed in declaration order, so listener
  // must stay declared first.
  RecordingListener listener;
  GameNetwork network{listener};
};

// A number is truncated and then checked against 1..100, so 2.7 becomes index 1 and 100.9 becomes
// 99, while 0.5 truncates to 0 and is refused. The report quotes the number as written, not the
// truncated value.
TEST_F(NetSocketCommandsTest, SocketNumbersAreOneToHundredComparedAsIndexes) {
  struct Case {
    double n;
    int64_t index; // -1: reported
    const char* message;
  };
  const std::vector<Case> cases = {
      {1, 0, ""},
      {100, 99, ""},
      {2.7, 1, ""},
      {100.9, 99, ""},
      {0, -1, "Invalid socket number: 0"},
      {101, -1, "Invalid socket number: 101"},
      {0.5, -1, "Invalid socket number: 0.5"},
      {-3, -1, "Invalid socket number: -3"},
      {std::nan(""), -1, "Invalid socket number: nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const auto reports = run(Cmd::SocketCreate, {c.n});
    if (c.index < 0) {
      EXPECT_EQ(reports, std::vector<std::string>{c.message});
      continue;
    }
    EXPECT_TRUE(reports.empty());
    // ASSERT rather than EXPECT, so the dereference on the next line never runs on an empty slot.
    ASSERT_TRUE(network.GameSockets(c.index));
    // The socket keeps the script's one-based number even though it is stored at index n - 1.
    EXPECT_EQ(network.GameSockets(c.index)->MyIDnum, c.index + 1);
  }
}

// An unused number is reported quoted, as written: 2.5 appears as "2.5", not "2". evaluations 1
// shows that "a" and "b" are never evaluated once the socket check fails. An out-of-range number
// gets the range message instead of the uninitialized one.
TEST_F(NetSocketCommandsTest, CommandsOnNumbersNotInUseAreReported) {
  for (Cmd c : {Cmd::SocketConnectCmd, Cmd::SocketSendCommand, Cmd::SocketClose,
                Cmd::SocketFree, Cmd::SocketWriteCmd}) {
    SCOPED_TRACE(int(c));
    ValueArgs args{7.0, std::string("a"), std::string("b")};
    Execute_SocketCommands(code(c), args, network);
    EXPECT_EQ(args.onlyReport(), "Tried to access uninitialized socket ID \"7\".");
    EXPECT_EQ(args.evaluations, 1);
    EXPECT_EQ(run(c, {2.5}), std::vector<std::string>{
                                 "Tried to access uninitialized socket ID \"2.5\"."});
    EXPECT_EQ(run(c, {101.0}), std::vector<std::string>{"Invalid socket number: 101"});
  }
}

// Only exactly two arguments with a second of 1 give a direct socket. A third argument, even 0 or
// 1, yields a command socket, as does a mode of 2 or 0. Each case creates number 1 again,
// replacing the previous socket.
TEST_F(NetSocketCommandsTest, CreateMakesADirectSocketOnlyForExactlyTwoParametersWithOne) {
  struct Case {
    ValueArgs args;
    bool raw;
  };
  std::vector<Case> cases = {
      {{1.0}, false},
      {{1.0, 1.0}, true},
      {{1.0, 1.0, 0.0}, false},
      {{1.0, 1.0, 1.0}, false},
      {{1.0, 2.0}, false},
      {{1.0, 0.0}, false},
  };
  for (Case& c : cases) {
    Execute_SocketCommands(code(Cmd::SocketCreate), c.args, network);
    ASSERT_TRUE(network.GameSockets(0));
    EXPECT_EQ(network.GameSockets(0)->rawSocket, c.raw);
  }
}

TEST_F(NetSocketCommandsTest, CreateReplacesAndFreeEmptiesCloseKeeps) {
  run(Cmd::SocketCreate, {4.0});
  // QPointer turns null once the object it watches is deleted, which is what the check below
  // relies on.
  QPointer<EZprotocol> first = network.GameSockets(3);
  run(Cmd::SocketCreate, {4.0});
  EXPECT_NE(network.GameSockets(3), first.data());
  // Dropped objects are deleted once control is back in the event loop; the test stands in
  // for it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "the replaced object is dropped";

  // Close leaves the object in its slot; only Free empties it.
  EXPECT_TRUE(run(Cmd::SocketClose, {4.0}).empty());
  EXPECT_TRUE(network.GameSockets(3));
  EXPECT_TRUE(run(Cmd::SocketFree, {4.0}).empty());
  EXPECT_FALSE(network.GameSockets(3));
}

// Socket 1 is direct and socket 2 is a command socket. Each command evaluates only the number
// before refusing the mode, so the texts are never evaluated.
TEST_F(NetSocketCommandsTest, ModeIsCheckedBeforeTheTextsAreEvaluated) {
  run(Cmd::SocketCreate, {1.0, 1.0});
  run(Cmd::SocketCreate, {2.0});
  ValueArgs send{1.0, std::string("id"), std::string("data")};
  Execute_SocketCommands(code(Cmd::SocketSendCommand), send, network);
  EXPECT_EQ(send.onlyReport(), "Can't send commands to direct sockets.");
  EXPECT_EQ(send.evaluations, 1);

  ValueArgs write{2.0, std::string("bytes")};
  Execute_SocketCommands(code(Cmd::SocketWriteCmd), write, network);
  EXPECT_EQ(write.onlyReport(), "Can't write to command sockets.");
  EXPECT_EQ(write.evaluations, 1);
}

TEST_F(NetSocketCommandsTest, AStoppedGameEndsTheCommandAfterAnyEvaluation) {
  // Create: stopped while the socket number or the mode is evaluated.
  for (int stop : {1, 2}) {
    ValueArgs args{5.0, 1.0};
    // stopAtEvaluation(n) stops the game during the nth evaluation. Stopping at either of the two
    // leaves slot 4 empty without any report.
    Execute_SocketCommands(code(Cmd::SocketCreate), args.stopAtEvaluation(stop), network);
    EXPECT_FALSE(network.GameSockets(4));
    EXPECT_TRUE(args.reports.empty());
  }
  // Send: stopped while the identifier or the data is evaluated: nothing is sent.
  PeerServer server;
  run(Cmd::SocketCreate, {5.0});
  run(Cmd::SocketConnectCmd, {5.0, std::string("127.0.0.1"), double(server.port())});
  // Waiting for the accepted peer makes sure the connection exists before the sends below.
  auto peer = server.accept();
  ASSERT_TRUE(peer);
  // Stopping while evaluating the identifier (2) or the data (3) sends nothing. That is why the
  // next frame the peer reads is "last".
  for (int stop : {2, 3}) {
    ValueArgs args{5.0, std::string("id"), std::string("data")};
    Execute_SocketCommands(code(Cmd::SocketSendCommand), args.stopAtEvaluation(stop), network);
  }
  run(Cmd::SocketSendCommand, {5.0, std::string("last"), std::string("")});
  const auto frame = peer->nextFrame();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->first, "last");
  // Connect: stopped while the port is evaluated: no second connection is made.
  ValueArgs connect{5.0, std::string("127.0.0.1"), double(server.port())};
  // The connect is stopped while its port is evaluated, so the existing connection on socket 5
  // stays up.
  Execute_SocketCommands(code(Cmd::SocketConnectCmd), connect.stopAtEvaluation(3), network);
  EXPECT_TRUE(network.GameSockets(4)->IsConnected());
}

TEST_F(NetSocketCommandsTest, WrittenBytesGoOutBeforeAFreedSocketCloses) {
  PeerServer server;
  run(Cmd::SocketCreate, {9.0, 1.0});
  run(Cmd::SocketConnectCmd, {9.0, std::string("127.0.0.1"), double(server.port())});
  auto peer = server.accept();
  ASSERT_TRUE(peer);
  ASSERT_TRUE(listener.waitFor(Kind::Connected, 1));
  // The 300000 bytes cannot all be written at once. Free must let the queued bytes out before
  // closing, so the peer sees every byte before the disconnect.
  const std::string big(300000, 'z');
  EXPECT_TRUE(run(Cmd::SocketWriteCmd, {9.0, big}).empty());
  EXPECT_TRUE(run(Cmd::SocketFree, {9.0}).empty());
  EXPECT_TRUE(peer->waitForDisconnect());
  EXPECT_EQ(peer->received().size(), qsizetype(big.size()));
}

TEST_F(NetSocketCommandsTest, OpeningAGroupChecksRangePortConflictsAndMembersInOrder) {
  const double P = double(freePort());
  struct Case {
    ValueArgs args;
    const char* message;
  };
  // A range needs 1 <= start < end <= 100, and the port must be 1024..65535. Ports are truncated
  // before the check, so 1023.9 is reported as 1023. Every refusal comes without the exit marker
  // and opens no group.
  std::vector<Case> refused = {
      {{1.0, 1.0, P}, "Invalid socket group range."},
      {{0.0, 5.0, P}, "Invalid socket group range."},
      {{5.0, 101.0, P}, "Invalid socket group range."},
      {{3.0, 2.0, P}, "Invalid socket group range."},
      {{1.0, 1.0, 80.0}, "Invalid socket group range."}, // the range is checked first
      {{1.0, 2.0, 1023.0}, "Invalid port number: 1023"},
      {{1.0, 2.0, 65536.0}, "Invalid port number: 65536"},
      {{1.0, 2.0, -1.0}, "Invalid port number: -1"},
      {{1.0, 2.0, 1023.9}, "Invalid port number: 1023"},
  };
  for (Case& c : refused) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(NetScript::OpenSocketGroup(c.args, network), "");
    EXPECT_EQ(c.args.onlyReport(), c.message);
    EXPECT_EQ(c.args.exitMarks, std::vector<bool>{false});
  }
  EXPECT_TRUE(network.SocketGroups().empty());

  // The port's extremes are accepted (listening itself may still fail: that is a notice).
  EXPECT_EQ(openGroup({1.0, 2.0, 1024.0}), "");
  EXPECT_EQ(openGroup({91.0, 100.0, 65535.0}), "");
  EXPECT_EQ(network.SocketGroups().size(), 2u);
  // CloseSocketGroup answers true when a group with exactly that range existed.
  EXPECT_TRUE(network.CloseSocketGroup(1, 2));
  EXPECT_TRUE(network.CloseSocketGroup(91, 100));

  // A group 1..5, then 5..8: conflict (an end inside the old range).
  EXPECT_EQ(openGroup({1.0, 5.0, P}), "");
  // The ends are inclusive: 5 lies inside 1..5, so 5..8 conflicts.
  EXPECT_EQ(openGroup({5.0, 8.0, P + 1}), "New socket group conflicts with existing group.");
  EXPECT_TRUE(network.CloseSocketGroup(1, 5));
  // A group 3..4, then 1..8: no conflict (only the new ends are compared)...
  EXPECT_EQ(openGroup({3.0, 4.0, P}), "");
  // ...but a socket in 1..8 refuses it.
  run(Cmd::SocketCreate, {4.0});
  EXPECT_EQ(openGroup({1.0, 8.0, P + 1}), "Socket group members must not exist already.");
  run(Cmd::SocketFree, {4.0});
  // With socket 4 freed, the member check passes, and 1..8 opens next to 3..4.
  EXPECT_EQ(openGroup({1.0, 8.0, P + 1}), "");
  EXPECT_EQ(network.SocketGroups().size(), 2u);
}

TEST_F(NetSocketCommandsTest, OpeningAGroupReadsItsArgumentsAndMode) {
  const double P = double(freePort());
  // 1.9 and 2.2 truncate to 1 and 2, which are stored zero-based as beginid 0 and endid 1. The
  // fourth argument 1 makes the group raw.
  ValueArgs raw{1.9, 2.2, P, 1.0};
  const std::string address = NetScript::OpenSocketGroup(raw, network);
  EXPECT_EQ(address, GameNetwork::LocalAddressText());
  EXPECT_FALSE(address.empty());
  ASSERT_EQ(network.SocketGroups().size(), 1u);
  const QMSocketGroup& group = *network.SocketGroups()[0];
  EXPECT_TRUE(group.raw);
  EXPECT_EQ(group.beginid, 0);
  EXPECT_EQ(group.endid, 1);
  EXPECT_EQ(group.MaximumSocketsConnected, 2);
  EXPECT_EQ(group.MinimumSocketsAvailable, 1);
  EXPECT_EQ(group.serverPort(), quint16(P));
  EXPECT_EQ(group.serverAddress(), QHostAddress(QHostAddress::Any)) << "listens everywhere";

  EXPECT_EQ(openGroup({10.0, 20.0, P + 1, 0.0}), "");
  EXPECT_EQ(openGroup({30.0, 40.0, P + 2}), "");
  ValueArgs five{50.0, 60.0, P + 3, 1.0, 1.0};
  NetScript::OpenSocketGroup(five, network);
  // Groups 1..3 are opened with mode 0, with no mode, and with five arguments. None is raw, so as
  // with SocketCreate, only exactly four arguments with a last of 1 give a raw group.
  for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(network.SocketGroups()[i]->raw);
  EXPECT_EQ(network.SocketGroups()[2]->MinimumSocketsAvailable, 5);

  // Stopping during any of the four evaluations opens nothing and reports nothing, so the count
  // stays at the four groups above.
  for (int stop : {1, 2, 3, 4}) {
    ValueArgs args{70.0, 80.0, P + 4, 1.0};
    EXPECT_EQ(NetScript::OpenSocketGroup(args.stopAtEvaluation(stop), network), "");
    EXPECT_TRUE(args.reports.empty());
  }
  EXPECT_EQ(network.SocketGroups().size(), 4u);
}

// Both ends are truncated and must equal the group's range exactly: 2..7 and 1..6 are refused, and
// 2.9..6.5 becomes 2..6 and closes it.
TEST_F(NetSocketCommandsTest, ClosingAGroupNeedsItsExactRange) {
  const double P = double(freePort());
  EXPECT_EQ(openGroup({2.0, 6.0, P}), "");
  EXPECT_EQ(run(Cmd::SocketGroupClose, {2.0, 7.0}),
            std::vector<std::string>{"Invalid socket group range."});
  EXPECT_EQ(run(Cmd::SocketGroupClose, {1.0, 6.0}),
            std::vector<std::string>{"Invalid socket group range."});
  // Numbers that truncate to the lowest integer (NaN, huge negatives) match no group.
  for (double bad : {std::nan(""), -1e30}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(Cmd::SocketGroupClose, {bad, 6.0}),
              std::vector<std::string>{"Invalid socket group range."});
    EXPECT_EQ(run(Cmd::SocketGroupClose, {2.0, bad}),
              std::vector<std::string>{"Invalid socket group range."});
  }
  ASSERT_EQ(network.SocketGroups().size(), 1u);
  // The refused closes leave the group open and still listening.
  EXPECT_TRUE(network.SocketGroups()[0]->isListening());
  EXPECT_TRUE(run(Cmd::SocketGroupClose, {2.9, 6.5}).empty());
  EXPECT_TRUE(network.SocketGroups().empty());
}

// Both functions report out-of-range numbers with the exit marker. Only SocketConnected reports a
// missing socket; SocketExists just answers 0. Both subtract 1 and then truncate, so 2.9 becomes
// index 1, which is socket 2, created above.
TEST_F(NetSocketCommandsTest, SocketFunctionsReportWithTheExitMarker) {
  struct Case {
    double s;
    const char* connected; // report of SocketConnected, "" for none
    double connectedValue;
    const char* exists;
    double existsValue;
  };
  run(Cmd::SocketCreate, {2.0});
  const std::vector<Case> cases = {
      {0, "Invalid socket number: 0", 0, "Invalid socket number: 0", 0},
      {101, "Invalid socket number: 101", 0, "Invalid socket number: 101", 0},
      {0.5, "Socket doesn't exist: 1", 0, "", 0}, // (0.5 - 1) truncated: index 0
      {1, "Socket doesn't exist: 1", 0, "", 0},
      {2.9, "", 0, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    ValueArgs a{c.s};
    EXPECT_EQ(NetScript::SocketConnected(a, network), c.connectedValue);
    EXPECT_EQ(a.reports, *c.connected ? std::vector<std::string>{c.connected}
                                      : std::vector<std::string>{});
    if (*c.connected) {
      EXPECT_EQ(a.exitMarks, std::vector<bool>{true});
    }
    ValueArgs b{c.s};
    EXPECT_EQ(NetScript::SocketExists(b, network), c.existsValue);
    EXPECT_EQ(b.reports,
              *c.exists ? std::vector<std::string>{c.exists} : std::vector<std::string>{});
    if (*c.exists) {
      EXPECT_EQ(b.exitMarks, std::vector<bool>{true});
    }
  }

  PeerServer server;
  run(Cmd::SocketConnectCmd, {2.0, std::string("127.0.0.1"), double(server.port())});
  // SocketConnected only answers 1 after the Connected event has arrived.
  ASSERT_TRUE(listener.waitFor(Kind::Connected, 1));
  ValueArgs a{2.0};
  EXPECT_EQ(NetScript::SocketConnected(a, network), 1);

  // The game stops while the number is evaluated: 0 at once, whatever the number, no report.
  for (double s : {2.0, 0.0, 1.0}) {
    SCOPED_TRACE(s);
    ValueArgs connected{s};
    // Stopping at the first evaluation returns 0 before any range or existence check, so even 0
    // and 1 give no report.
    EXPECT_EQ(NetScript::SocketConnected(connected.stopAtEvaluation(1), network), 0);
    EXPECT_TRUE(connected.reports.empty());
    ValueArgs exists{s};
    EXPECT_EQ(NetScript::SocketExists(exists.stopAtEvaluation(1), network), 0);
    EXPECT_TRUE(exists.reports.empty());
  }
}

// Socket numbers are checked as in the commands, with 6.5 quoted as written. Each refusal comes
// without the exit marker and only after both arguments were evaluated.
TEST_F(NetSocketCommandsTest, ListenSocketWaitsForOneConnection) {
  struct Case {
    ValueArgs args;
    const char* message;
  };
  std::vector<Case> refused = {
      {{0.0, 3000.0}, "Invalid socket number: 0"},
      {{101.0, 3000.0}, "Invalid socket number: 101"},
      {{6.5, 3000.0}, "Tried to access uninitialized socket ID \"6.5\"."},
  };
  for (Case& c : refused) {
    EXPECT_EQ(NetScript::ListenSocket(c.args, network), "");
    EXPECT_EQ(c.args.onlyReport(), c.message);
    EXPECT_EQ(c.args.exitMarks, std::vector<bool>{false});
    EXPECT_EQ(c.args.evaluations, 2) << "the port is evaluated before the checks";
  }

  run(Cmd::SocketCreate, {6.0});
  const int64_t port = freePort();
  ValueArgs listen{6.0, double(port)};
  EXPECT_EQ(NetScript::ListenSocket(listen, network), GameNetwork::LocalAddressText());
  EXPECT_TRUE(listen.reports.empty());
  Peer peer;
  ASSERT_TRUE(peer.connectTo(port));
  ASSERT_TRUE(listener.waitFor(Kind::Connected, 1));
  // SocketID holds the one-based number of the socket from the last event.
  EXPECT_EQ(listener.SocketID, 6);
  peer.sendFrame("ping", "1");
  ASSERT_TRUE(listener.waitFor(Kind::Received, 1));
  EXPECT_EQ(listener.SocketCmdID, "ping");
  // One connection only: the port is free again.
  Peer second;
  // After its one connection the socket no longer listens, so a second connect fails within 1000
  // ms.
  EXPECT_FALSE(second.connectTo(port, 1000));

  // A port in use: an error event.
  QTcpServer occupant;
  // Port 0 lets the system choose a free port, which occupant then holds.
  ASSERT_TRUE(occupant.listen(QHostAddress::Any, 0));
  run(Cmd::SocketCreate, {7.0});
  ValueArgs busy{7.0, double(occupant.serverPort())};
  NetScript::ListenSocket(busy, network);
  // A failed listen arrives as an Error event carrying AddressInUseError, not as a report.
  ASSERT_TRUE(listener.waitFor(Kind::Error, 1));
  EXPECT_EQ(listener.SocketID, 7);
  EXPECT_EQ(listener.SocketError, QAbstractSocket::AddressInUseError);
}

// The error scripts of a connection the peer closed see the socket no longer connected, and may
// connect it again: that connection runs its scripts like any other.
TEST_F(NetSocketCommandsTest, ErrorScriptsSeeTheConnectionEndedAndMayConnectAgain) {
  for (const bool direct : {true, false}) {
    SCOPED_TRACE(direct ? "direct" : "command");
    PeerServer server;
    // The listener's counts carry over from the first pass, so each target total is taken from
    // count() before acting.
    const size_t connections = listener.count(Kind::Connected) + 1;
    run(Cmd::SocketCreate, {5.0, direct ? 1.0 : 0.0});
    run(Cmd::SocketConnectCmd, {5.0, std::string("127.0.0.1"), double(server.port())});
    std::unique_ptr<Peer> first = server.accept();
    ASSERT_TRUE(first);
    ASSERT_TRUE(listener.waitFor(Kind::Connected, connections));

    std::vector<double> seenConnected;
    // The handler runs while the Error event is delivered. SocketConnected therefore reads the
    // state an error script would see, and the reconnect starts from inside that event.
    listener.onEvent = [&](const SocketEvent& e) {
      if (e.kind != Kind::Error) return;
      ValueArgs state{5.0};
      seenConnected.push_back(NetScript::SocketConnected(state, network));
      run(Cmd::SocketConnectCmd, {5.0, std::string("127.0.0.1"), double(server.port())});
    };
    const size_t errors = listener.count(Kind::Error) + 1;
    first->close();
    ASSERT_TRUE(listener.waitFor(Kind::Error, errors));
    // The handler captures locals of this pass by reference, so it is cleared before they go out
    // of scope.
    listener.onEvent = nullptr;
    EXPECT_EQ(seenConnected, std::vector<double>{0});
    EXPECT_EQ(listener.SocketError, QAbstractSocket::RemoteHostClosedError);

    std::unique_ptr<Peer> second = server.accept();
    ASSERT_TRUE(second);
    ASSERT_TRUE(listener.waitFor(Kind::Connected, connections + 1));
    EXPECT_EQ(listener.SocketID, 5);
    const size_t received = listener.count(Kind::Received) + 1;
    // A direct socket delivers raw bytes into SocketCmdDATA, while a command socket delivers a
    // frame whose identifier lands in SocketCmdID.
    direct ? second->send("again") : second->sendFrame("again", "");
    ASSERT_TRUE(listener.waitFor(Kind::Received, received));
    EXPECT_EQ(direct ? listener.SocketCmdDATA : listener.SocketCmdID, "again");
    // Freeing closes this pass's connection before its server goes out of scope.
    run(Cmd::SocketFree, {5.0});
  }
}

// The codes scripts read: Qt's where they tell a failure, the player's own where Qt's would read
// as no error or as something else.
TEST(SocketErrorCodes, EveryFailureHasANonZeroCodeOfItsOwn) {
  std::set<int64_t> codes;
  // Every enumerator from UnknownSocketError to TemporaryError is tried. A duplicate code makes
  // insert's second return false.
  for (int e = QAbstractSocket::UnknownSocketError; e <= QAbstractSocket::TemporaryError; ++e) {
    const int64_t code = SocketErrorCode(QAbstractSocket::SocketError(e));
    EXPECT_GT(code, 0) << e;
    EXPECT_TRUE(codes.insert(code).second) << e;
  }
  // Qt gives ConnectionRefusedError 0 and UnknownSocketError -1, so these two get the player's own
  // constants. Others keep Qt's values, such as 1, 4 and 22.
  EXPECT_EQ(SocketErrorCode(QAbstractSocket::ConnectionRefusedError), kConnectionRefusedError);
  EXPECT_EQ(SocketErrorCode(QAbstractSocket::UnknownSocketError), kUnknownSocketError);
  EXPECT_EQ(SocketErrorCode(QAbstractSocket::RemoteHostClosedError), 1);
  EXPECT_EQ(SocketErrorCode(QAbstractSocket::SocketResourceError), 4);
  EXPECT_EQ(SocketErrorCode(QAbstractSocket::TemporaryError), 22);
}

// Two games, each with its own network and listener, in this process: one opens a group, the
// other connects a script socket to it; commands and direct bytes go both ways.
TEST_F(NetSocketCommandsTest, TwoGamesTalkThroughASocketGroup) {
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "command");
    // Each pass has its own host, guest, listeners and port, so nothing carries over between the
    // two modes.
    RecordingListener hostEvents, guestEvents;
    GameNetwork host(hostEvents), guest(guestEvents);
    const double port = double(freePort());

    ValueArgs open{1.0, 3.0, port, direct ? 1.0 : 0.0};
    // A non-empty result is the local address, given only when the group opened.
    EXPECT_FALSE(NetScript::OpenSocketGroup(open, host).empty());
    ValueArgs create{10.0, direct ? 1.0 : 0.0};
    Execute_SocketCommands(code(Cmd::SocketCreate), create, guest);
    ValueArgs connect{10.0, std::string("127.0.0.1"), port};
    Execute_SocketCommands(code(Cmd::SocketConnectCmd), connect, guest);
    ASSERT_TRUE(hostEvents.waitFor(Kind::Connected, 1));
    ASSERT_TRUE(guestEvents.waitFor(Kind::Connected, 1));
    // The host sees the first member of its range, 1, while the guest sees its own number 10.
    EXPECT_EQ(hostEvents.SocketID, 1);
    EXPECT_EQ(guestEvents.SocketID, 10);

    if (!direct) {
      ValueArgs send{10.0, std::string("move"), std::string("12,34")};
      Execute_SocketCommands(code(Cmd::SocketSendCommand), send, guest);
      ASSERT_TRUE(hostEvents.waitFor(Kind::Received, 1));
      EXPECT_EQ(hostEvents.SocketCmdID, "move");
      EXPECT_EQ(hostEvents.SocketCmdDATA, "12,34");
      // Multi-byte UTF-8 data must arrive byte for byte unchanged.
      ValueArgs reply{1.0, std::string("ok"), std::string("\xC3\xA9t\xC3\xA9")};
      Execute_SocketCommands(code(Cmd::SocketSendCommand), reply, host);
      ASSERT_TRUE(guestEvents.waitFor(Kind::Received, 1));
      EXPECT_EQ(guestEvents.SocketCmdID, "ok");
      EXPECT_EQ(guestEvents.SocketCmdDATA, "\xC3\xA9t\xC3\xA9");
    } else {
      ValueArgs write{10.0, std::string("abc")};
      Execute_SocketCommands(code(Cmd::SocketWriteCmd), write, guest);
      ASSERT_TRUE(hostEvents.waitFor(Kind::Received, 1));
      EXPECT_EQ(hostEvents.SocketCmdDATA, "abc");
      ValueArgs reply{1.0, std::string("xyz")};
      Execute_SocketCommands(code(Cmd::SocketWriteCmd), reply, host);
      ASSERT_TRUE(guestEvents.waitFor(Kind::Received, 1));
      EXPECT_EQ(guestEvents.SocketCmdDATA, "xyz");
    }

    // The guest leaves: the host's member gets its error event and gives up number 1.
    ValueArgs leave{10.0};
    Execute_SocketCommands(code(Cmd::SocketFree), leave, guest);
    // Freeing closes the guest's connection. The host's member then gets an Error event, and its
    // slot at index 0 is emptied.
    ASSERT_TRUE(hostEvents.waitFor(Kind::Error, 1));
    EXPECT_EQ(hostEvents.SocketID, 1);
    EXPECT_FALSE(host.GameSockets(0));
    EXPECT_TRUE(leave.reports.empty());
  }
}

} // namespace
} // namespace qm::test
