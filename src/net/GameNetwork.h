#pragma once
// The game's sockets: the 100 socket numbers (GameSockets, number n at index n - 1) and the
// listening socket groups (SocketGroups, in creation order). The game window owns one and
// implements its SocketListener; the socket commands and functions act on it
// (net/SocketCommands.h).
//
// Every socket and group object is owned here (a QObject child of the network or of its group);
// objects that leave the game are deleted later, never while one of their events may still be
// on the stack.
#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qm {

class EZprotocol;
class QMSocketGroup;
class SocketListener;

class GameNetwork : public QObject {
  Q_OBJECT
public:
  static constexpr int64_t kSocketCount = 100;

  explicit GameNetwork(SocketListener& listener, QObject* parent = nullptr);
  ~GameNetwork() override;
  GameNetwork(const GameNetwork&) = delete;
  GameNetwork& operator=(const GameNetwork&) = delete;

  SocketListener& listener() const { return listener_; }

  // ---- What the game may reach (docs/robustness.md) ----
  // Whether a connection to host may be made, and whether the game may listen; both allowed
  // until set. A refused connection or listening fails with SocketAccessError (3).
  void SetPolicy(std::function<bool(const std::string& host)> mayConnect,
                 std::function<bool()> mayListen) {
    mayConnect_ = std::move(mayConnect);
    mayListen_ = std::move(mayListen);
  }
  bool MayConnect(const std::string& host) const { return !mayConnect_ || mayConnect_(host); }
  bool MayListen() const { return !mayListen_ || mayListen_(); }

  // ---- GameSockets ----
  // The socket at index 0..99, nullptr when the number is not in use (or the index is outside).
  EZprotocol* GameSockets(int64_t index) const;
  // A new socket at the index with MyIDnum = index + 1; a socket that was there is dropped
  // (its connection ends, it reports nothing more).
  EZprotocol& CreateSocket(int64_t index, bool raw);
  // Closes the socket at the index and frees the number.
  void FreeSocket(int64_t index);

  // ---- SocketGroups ----
  const std::vector<QMSocketGroup*>& SocketGroups() const { return groups_; }
  // The checks before a group for socket numbers F..L on port P opens, in order: the message
  // to report, or an empty text when the group may open.
  std::string CheckNewGroup(int64_t F, int64_t L, int64_t P) const;
  // Opens the group (after CheckNewGroup) and returns the machine's address as text. A port
  // that cannot be listened on gives the listen-error notice; the group stays.
  std::string OpenSocketGroup(int64_t F, int64_t L, int64_t P, bool raw);
  // Closes the group with exactly the numbers F..L: stops listening, closes its members and
  // removes it. False when no group has that range.
  bool CloseSocketGroup(int64_t F, int64_t L);

  // The game window's close: every group stops listening and every socket is closed.
  void CloseAll();

  // ---- Memory held for the scripts ----
  // Received bytes that all connections together hold and have not handed to scripts yet.
  int64_t HeldBytes() const;
  // The most HeldBytes may reach (kMaxHeldBytes); tests make it small.
  int64_t HeldBytesBudget() const { return heldBudget_; }
  void SetHeldBytesBudget(int64_t bytes) { heldBudget_ = bytes; }
  // Bytes written by scripts that all connections together have not handed to the system yet
  // (lingering dropped sockets included), and the most they may reach (kMaxUnsentTotal).
  int64_t UnsentBytes() const;
  int64_t UnsentBytesBudget() const { return unsentBudget_; }
  void SetUnsentBytesBudget(int64_t bytes) { unsentBudget_ = bytes; }

  // The address that listening reports: the first IPv4 address of an active interface other
  // than the loopback, else 127.0.0.1.
  static std::string LocalAddressText();

private:
  friend class EZprotocol;
  friend class QMSocketGroup;

  // Puts an accepted connection at the lowest free index of beginid..endid; its index or -1.
  int64_t registerInRange(EZprotocol& socket, int64_t beginid, int64_t endid);
  // Empties the entry at index MyIDnum - 1 if it holds this socket.
  void releaseNumber(EZprotocol& socket);
  // Every socket object of the game, script socket or accepted, registered or not.
  void enlist(EZprotocol& socket);
  // Called by a dying socket: no entry may keep pointing at it.
  void forget(EZprotocol& socket);

  SocketListener& listener_;
  std::array<QPointer<EZprotocol>, kSocketCount> sockets_{};
  std::vector<QMSocketGroup*> groups_;
  std::vector<EZprotocol*> live_;
  int64_t heldBudget_;
  int64_t unsentBudget_;
  std::function<bool(const std::string&)> mayConnect_;
  std::function<bool()> mayListen_;
};

} // namespace qm
