/*
 * Keeps the game's 100-entry socket table (socket number n at index n - 1), the list of listening
 * groups in creation order, and live_, the list of every socket object, whether it holds a number
 * or not. Sockets get a number through CreateSocket or, when accepted by a group, through
 * registerInRange. A dying socket calls forget, so no entry keeps pointing at it. The byte totals
 * that the budgets limit are sums over live_.
 */
#include "net/GameNetwork.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <algorithm>

#include "net/EZprotocol.h"
#include "net/NetLimits.h"
#include "net/QMSocketGroup.h"
#include "net/SocketMessages.h"

namespace qm {

GameNetwork::GameNetwork(SocketListener& listener, QObject* parent)
    : QObject(parent),
      listener_(listener),
      heldBudget_(kMaxHeldBytes),
      unsentBudget_(kMaxUnsentTotal) {}

// Group destructors delete their accepted sockets first; the script sockets left as direct
// children are deleted while sockets_ and live_ still exist for their forget calls.
GameNetwork::~GameNetwork() {
  // Children go while the table they report to still exists.
  for (QMSocketGroup* group : groups_) delete group;
  groups_.clear();
  const auto rest = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
  for (QObject* child : rest) delete child;
}

EZprotocol* GameNetwork::GameSockets(int64_t index) const {
  if (index < 0 || index >= kSocketCount) return nullptr;
  return sockets_[size_t(index)];
}

// at() throws std::out_of_range for an index outside 0..99. Index 4 gives MyIDnum 5. The new
// socket is stored before the previous one is retired.
EZprotocol& GameNetwork::CreateSocket(int64_t index, bool raw) {
  auto* socket = new EZprotocol(*this, this);
  socket->MyIDnum = index + 1;
  socket->rawSocket = raw;
  // A QPointer becomes null if the object is already deleted, so retire is never called on a
  // deleted socket.
  QPointer<EZprotocol> previous = sockets_.at(size_t(index));
  sockets_[size_t(index)] = socket;
  if (previous) previous->retire();
  return *socket;
}

void GameNetwork::FreeSocket(int64_t index) {
  QPointer<EZprotocol> socket = sockets_.at(size_t(index));
  sockets_[size_t(index)] = nullptr;
  if (socket) socket->retire();
}

// Returns the socket number, not the index. Example: with beginid 3, endid 5 and index 3 taken,
// index 4 is used and 5 is returned.
int64_t GameNetwork::registerInRange(EZprotocol& socket, int64_t beginid, int64_t endid) {
  for (int64_t index = std::max<int64_t>(beginid, 0);
       index <= std::min<int64_t>(endid, kSocketCount - 1); ++index) {
    if (!sockets_[size_t(index)]) {
      sockets_[size_t(index)] = &socket;
      return index + 1;
    }
  }
  return -1;
}

void GameNetwork::releaseNumber(EZprotocol& socket) {
  // Only clears the entry if it still holds this socket, so a socket created later at the same
  // number keeps its entry.
  const int64_t index = socket.MyIDnum - 1;
  if (index >= 0 && index < kSocketCount && sockets_[size_t(index)] == &socket)
    sockets_[size_t(index)] = nullptr;
}

void GameNetwork::enlist(EZprotocol& socket) { live_.push_back(&socket); }

void GameNetwork::forget(EZprotocol& socket) {
  for (auto& entry : sockets_)
    if (entry == &socket) entry = nullptr;
  live_.erase(std::remove(live_.begin(), live_.end(), &socket), live_.end());
}

int64_t GameNetwork::HeldBytes() const {
  int64_t total = 0;
  for (const EZprotocol* socket : live_) total += socket->heldBytes();
  return total;
}

int64_t GameNetwork::UnsentBytes() const {
  int64_t total = 0;
  for (const EZprotocol* socket : live_) total += int64_t(socket->bytesToWrite());
  return total;
}

// The checks run in order: number range, port, overlap with existing groups, then numbers already
// in use. The first failure decides the message.
std::string GameNetwork::CheckNewGroup(int64_t F, int64_t L, int64_t P) const {
  if (!(1 <= F && F < L && L <= kSocketCount)) return SocketMessages::kInvalidGroupRange;
  if (P < 1024 || P > 65535) return SocketMessages::InvalidPortNumber(P);
  // Only the new range's two ends are compared with each existing range.
  for (const QMSocketGroup* group : groups_) {
    const auto inside = [group](int64_t n) {
      return n >= group->beginid + 1 && n <= group->endid + 1;
    };
    if (inside(F) || inside(L)) return SocketMessages::kGroupConflict;
  }
  // The first check guarantees 1 <= F and L <= 100, so n - 1 stays inside the table.
  for (int64_t n = F; n <= L; ++n)
    if (sockets_[size_t(n - 1)]) return SocketMessages::kGroupMembersExist;
  return {};
}

std::string GameNetwork::OpenSocketGroup(int64_t F, int64_t L, int64_t P, bool raw) {
  auto* group = new QMSocketGroup(*this, this);
  groups_.push_back(group);
  group->raw = raw;
  group->beginid = F - 1;
  group->endid = L - 1;
  // For F = 10 and L = 19 the maximum is 10 and the minimum is 5.
  group->MaximumSocketsConnected = L + 1 - F;
  group->MinimumSocketsAvailable = group->MaximumSocketsConnected / 2;
  group->Listen(P);
  // The address is returned even when Listen failed; the failure comes as a later notice.
  return LocalAddressText();
}

bool GameNetwork::CloseSocketGroup(int64_t F, int64_t L) {
  // F and L may be any integer (a NaN argument truncates to the lowest): compare without
  // subtracting from them.
  const auto found = std::find_if(groups_.begin(), groups_.end(), [&](QMSocketGroup* g) {
    return g->beginid + 1 == F && g->endid + 1 == L;
  });
  if (found == groups_.end()) return false;
  QMSocketGroup* group = *found;
  group->Shut();
  groups_.erase(found);
  // A script of one of its members may be on the stack.
  group->deleteLater();
  return true;
}

void GameNetwork::CloseAll() {
  // Unlike CloseSocketGroup, the groups stay in groups_ and are not deleted.
  for (QMSocketGroup* group : groups_) {
    group->close();
    group->dropUnregistered();
  }
  for (auto& socket : sockets_)
    if (socket) socket->closeConnection();
}

std::string GameNetwork::LocalAddressText() {
  const auto interfaces = QNetworkInterface::allInterfaces();
  for (const QNetworkInterface& itf : interfaces) {
    const auto flags = itf.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : itf.addressEntries()) {
      const QHostAddress ip = entry.ip();
      // Returns the first IPv4 address found, in interface order.
      if (ip.protocol() == QAbstractSocket::IPv4Protocol && !ip.isLoopback())
        return ip.toString().toStdString();
    }
  }
  return "127.0.0.1";
}

} // namespace qm
