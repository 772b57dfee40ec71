#include "net/SocketCommands.h"

#include <QPointer>
#include <limits>

#include "net/EZprotocol.h"
#include "net/GameNetwork.h"
#include "net/NetLimits.h"
#include "net/SocketMessages.h"
#include "net/UrlFetch.h"
#include "script/Numbers.h"
#include "support/Conversions.h"

namespace qm::NetScript {

namespace {

// A command's socket number n as its index: n - 1 compared in floating point (so 2.7 selects
// index 1), or -1 outside 0..99.
int64_t commandIndex(double n) {
  const double index = n - 1;
  if (!(index >= 0 && index < double(GameNetwork::kSocketCount))) return -1;
  return int64_t(index);
}

// A function's socket index: s - 1 truncated.
int64_t functionIndex(double s) { return truncToInt64(s - 1); }

bool validIndex(int64_t i) { return i >= 0 && i < GameNetwork::kSocketCount; }

// i + 1 as the message shows it.
std::string numberOfIndex(int64_t i) {
  return std::to_string(i == std::numeric_limits<int64_t>::max() ? i : i + 1);
}

// The socket number of entry 0, read and checked: its index, or -1 after the report (or when
// the game stopped). n is the number as written, for the messages.
int64_t socketIndex(Args& args, double& n) {
  n = args.number(0);
  if (args.stopped()) return -1;
  const int64_t index = commandIndex(n);
  if (index < 0) args.ReportError(SocketMessages::InvalidSocketNumber(FormatNumber(n)), false);
  return index;
}

// The socket the command acts on, which must exist; null after the report. Evaluations after
// this may run scripts that free or replace the socket: the object found here is the one the
// command acts on, as long as it exists.
QPointer<EZprotocol> existingSocket(Args& args, GameNetwork& network, int64_t* indexOut = nullptr) {
  double n = 0;
  const int64_t index = socketIndex(args, n);
  if (index < 0) return nullptr;
  if (indexOut) *indexOut = index;
  QPointer<EZprotocol> socket = network.GameSockets(index);
  if (!socket) args.ReportError(SocketMessages::UninitializedSocket(FormatNumber(n)), false);
  return socket;
}

} // namespace

void SocketCreate(Args& args, GameNetwork& network) {
  double n = 0;
  const int64_t index = socketIndex(args, n);
  if (index < 0) return;
  bool raw = false;
  if (args.Count() == 2) {
    const double flag = args.number(1);
    if (args.stopped()) return;
    raw = flag == 1;
  }
  network.CreateSocket(index, raw);
}

void SocketConnectCmd(Args& args, GameNetwork& network) {
  QPointer<EZprotocol> socket = existingSocket(args, network);
  if (!socket) return;
  const std::string host = args.text(1);
  const double port = args.number(2);
  if (args.stopped()) return;
  if (socket) socket->connectTo(host, truncToInt64(port));
}

void SocketSendCommand(Args& args, GameNetwork& network) {
  QPointer<EZprotocol> socket = existingSocket(args, network);
  if (!socket) return;
  // The mode is checked before the texts are evaluated.
  if (socket->rawSocket) {
    args.ReportError(SocketMessages::kCantSendToDirect, false);
    return;
  }
  const std::string id = args.text(1);
  const std::string data = args.text(2);
  if (args.stopped()) return;
  if (socket) socket->sendCommand(id, data);
}

void SocketWriteCmd(Args& args, GameNetwork& network) {
  QPointer<EZprotocol> socket = existingSocket(args, network);
  if (!socket) return;
  if (!socket->rawSocket) {
    args.ReportError(SocketMessages::kCantWriteToCommand, false);
    return;
  }
  const std::string bytes = args.text(1);
  if (args.stopped()) return;
  if (socket) socket->writeBytes(bytes);
}

void SocketClose(Args& args, GameNetwork& network) {
  if (QPointer<EZprotocol> socket = existingSocket(args, network)) socket->closeConnection();
}

void SocketFree(Args& args, GameNetwork& network) {
  int64_t index = -1;
  if (existingSocket(args, network, &index)) network.FreeSocket(index);
}

void SocketGroupClose(Args& args, GameNetwork& network) {
  const int64_t F = args.integer(0);
  const int64_t L = args.integer(1);
  if (args.stopped()) return;
  if (!network.CloseSocketGroup(F, L)) args.ReportError(SocketMessages::kInvalidGroupRange, false);
}

namespace {

// The socket a number function addresses, or nullptr after its report (or when the game
// stopped while the number was evaluated).
EZprotocol* functionSocket(Args& args, GameNetwork& network, bool mustExist) {
  const int64_t i = functionIndex(args.Number(0));
  if (!args.Running()) return nullptr;
  if (!validIndex(i)) {
    args.ReportError(SocketMessages::InvalidSocketNumber(numberOfIndex(i)), true);
    return nullptr;
  }
  EZprotocol* socket = network.GameSockets(i);
  if (!socket && mustExist) args.ReportError(SocketMessages::SocketDoesntExist(i + 1), true);
  return socket;
}

} // namespace

double SocketConnected(Args& args, GameNetwork& network) {
  const EZprotocol* socket = functionSocket(args, network, true);
  return socket && socket->IsConnected() ? 1 : 0;
}

double SocketExists(Args& args, GameNetwork& network) {
  const int64_t i = functionIndex(args.Number(0));
  if (!args.Running()) return 0;
  if (!validIndex(i)) {
    args.ReportError(SocketMessages::InvalidSocketNumber(numberOfIndex(i)), true);
    return 0;
  }
  return network.GameSockets(i) ? 1 : 0;
}

std::string ListenSocket(Args& args, GameNetwork& network) {
  const double s = args.Number(0);
  const int64_t i = functionIndex(s);
  const double p = args.Number(1);
  if (!args.Running()) return {};
  if (!validIndex(i)) {
    args.ReportError(SocketMessages::InvalidSocketNumber(numberOfIndex(i)), false);
    return {};
  }
  EZprotocol* socket = network.GameSockets(i);
  if (!socket) {
    args.ReportError(SocketMessages::UninitializedSocket(FormatNumber(s)), false);
    return {};
  }
  return socket->Listen(truncToInt64(p));
}

std::string OpenSocketGroup(Args& args, GameNetwork& network) {
  const int64_t F = truncToInt64(args.Number(0));
  if (!args.Running()) return {};
  const int64_t L = truncToInt64(args.Number(1));
  if (!args.Running()) return {};
  const int64_t P = truncToInt64(args.Number(2));
  if (!args.Running()) return {};
  const std::string refusal = network.CheckNewGroup(F, L, P);
  if (!refusal.empty()) {
    args.ReportError(refusal, false);
    return {};
  }
  bool raw = false;
  if (args.Count() == 4) {
    const double flag = args.Number(3);
    if (!args.Running()) return {};
    raw = flag == 1;
  }
  return network.OpenSocketGroup(F, L, P, raw);
}

std::string FetchURL(Args& args, int64_t& UrlContentsErr, const GameNetwork* network) {
  const std::string url = args.Text(0);
  if (!args.Running()) return {};
  int64_t timeout = 10;
  if (args.Count() >= 2) {
    timeout = truncToInt64(args.Number(1));
    if (!args.Running()) return {};
  }
  if (network) {
    const std::optional<FetchTarget> target = ParseFetchURL(url);
    if (target && !network->MayConnect(target->host)) {
      UrlContentsErr = kNotAllowedError;
      return {};
    }
  }
  return _GETURL(url, timeout, UrlContentsErr);
}

} // namespace qm::NetScript
