#pragma once
// The fixed limits that keep a hostile peer from making the player hold unbounded memory, and the
// error codes the player reports for conditions of its own. See docs/network.md.
#include <QAbstractSocket>
#include <cstdint>

namespace qm {

// A command frame whose declared identifier and data lengths together exceed this closes the
// connection with an error event (kFrameTooLargeError).
inline constexpr int64_t kMaxFrameBytes = int64_t(64) * 1024 * 1024;

// All connections of a game together hold at most this many received bytes that scripts have not
// been handed yet (frames in progress, bytes waiting while a receipt runs): a delivery that goes
// beyond it closes its connection with the same error event as an oversized frame. Four frames of
// the largest size can be in progress at once; a hundred hostile peers cannot make the player
// hold a hundred of them.
inline constexpr int64_t kMaxHeldBytes = int64_t(256) * 1024 * 1024;

// What scripts have written to one connection and the system has not taken yet: one frame of
// the largest size the receiving side accepts, and a little more. A write beyond it (a peer that
// reads nothing, a game that writes faster than the network carries) ends the connection with an
// error event (kUnsentOverflowError); the game goes on.
inline constexpr int64_t kMaxUnsentBytes = kMaxFrameBytes + 64 * 1024;

// The same for all connections of a game together, as for received bytes.
inline constexpr int64_t kMaxUnsentTotal = int64_t(256) * 1024 * 1024;

// A URL fetch keeps at most this many bytes of the answer (header and body); a longer answer
// ends the fetch with -3.
inline constexpr int64_t kMaxFetchBytes = int64_t(64) * 1024 * 1024;

// SocketError after a frame beyond kMaxFrameBytes or a delivery beyond kMaxHeldBytes.
inline constexpr int64_t kFrameTooLargeError = QAbstractSocket::DatagramTooLargeError;

// SocketError after a write beyond kMaxUnsentBytes or kMaxUnsentTotal: out of memory for it.
inline constexpr int64_t kUnsentOverflowError = QAbstractSocket::SocketResourceError;

// SocketError (or URLError) for a connection or listening the game was not allowed
// (docs/robustness.md): no permission.
inline constexpr int64_t kNotAllowedError = QAbstractSocket::SocketAccessError;

// SocketError (or URLError) for a port outside 0..65535, which no connection can use.
inline constexpr int64_t kBadPortError = QAbstractSocket::SocketAddressNotAvailableError;

// SocketError (or URLError) for a connection refused: nobody listens on that port. (Qt's own
// code for it is 0, which scripts read as "no error".)
inline constexpr int64_t kConnectionRefusedError = 23;

// SocketError (or URLError) for a failure Qt cannot name. (Qt's own code for it is -1, which a
// fetch reports for a URL that is not http.)
inline constexpr int64_t kUnknownSocketError = 24;

// The code scripts read for a failure Qt reports: every failure is a code of its own above 0.
// Qt's codes 1 to 22 stay as they are; see the table in docs/network.md.
inline int64_t SocketErrorCode(QAbstractSocket::SocketError error) {
  if (error == QAbstractSocket::ConnectionRefusedError) return kConnectionRefusedError;
  const int64_t code = int64_t(error);
  return code >= 1 && code <= QAbstractSocket::TemporaryError ? code : kUnknownSocketError;
}

} // namespace qm
