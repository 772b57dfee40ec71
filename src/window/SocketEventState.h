#pragma once
// The sockets' event side of the game window: what socket events and URL fetches leave for the
// scripts (the window's properties SocketID, SocketError, SocketCmdID, SocketCmdDATA and
// UrlContentsErr).
#include <cstdint>
#include <string>

#include "interpreter/HostParts.h"
#include "net/SocketListener.h"

namespace qm {

class SocketEventState : public SocketEvents {
 public:
  // Writes the properties the event sets.
  void Apply(const SocketEvent& event) {
    event.applyTo(SocketID, SocketError, SocketCmdID, SocketCmdDATA);
  }

  int64_t LastSocketID() const override { return SocketID; }
  int64_t LastSocketError() const override { return SocketError; }
  std::string LastSocketCommand() const override { return SocketCmdID; }
  std::string LastSocketData() const override { return SocketCmdDATA; }
  int64_t* UrlErrorSlot() override { return &UrlContentsErr; }

 private:
  int64_t SocketID = 0;
  int64_t SocketError = 0;
  std::string SocketCmdID;
  std::string SocketCmdDATA;
  int64_t UrlContentsErr = 0;
};

}  // namespace qm
