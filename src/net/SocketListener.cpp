#include "net/SocketListener.h"

namespace qm {

void SocketEvent::applyTo(int64_t& SocketID, int64_t& SocketError, std::string& SocketCmdID,
                          std::string& SocketCmdDATA) const {
  switch (kind) {
  case SocketEventKind::Connected: SocketID = socketID; break;
  case SocketEventKind::Received:
    // Direct sockets deliver no identifier and leave the last one in place.
    if (!id.empty()) SocketCmdID = id;
    SocketCmdDATA = data;
    SocketID = socketID;
    break;
  case SocketEventKind::Error:
    SocketID = socketID;
    SocketError = error;
    break;
  }
}

} // namespace qm
