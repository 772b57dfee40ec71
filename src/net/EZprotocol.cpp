#include "net/EZprotocol.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "net/GameNetwork.h"
#include "net/NetLimits.h"
#include "net/QMSocketGroup.h"
#include "net/SocketMessages.h"
#include "platform/EventEdge.h"
#include "script/Numbers.h"
#include "support/Errors.h"

namespace qm {

namespace {

// The buffer holds a whole frame (the reader waits for complete fields) but no more, so a peer
// that sends faster than scripts take it is slowed down by TCP instead of filling memory.
constexpr qint64 kReadBufferBytes = kMaxFrameBytes + 64 * 1024;

// How long a dropped socket may take to send what was written before it is deleted anyway.
constexpr int kLingerMs = 30000;

// Lengths and digit counts are read leniently: text that does not start with a number is 0,
// and so is a negative number.
int64_t lenientCount(const QByteArray& text) {
  const int64_t value = truncToInt64(leadingNumber(std::string_view(text.constData(),
                                                                    size_t(text.size()))));
  return value < 0 ? 0 : value;
}

} // namespace

// Listens for the one connection of ListenSocket and hands its descriptor to the socket.
class EZprotocol::OneShotServer : public QTcpServer {
public:
  OneShotServer(EZprotocol& owner) : QTcpServer(&owner), owner_(owner) {
    // Failing to accept ends the wait like failing to listen: the socket's error event.
    connect(this, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError code) {
      if (owner_.listenServer_ != this) return;
      owner_.stopListening();
      owner_.postError(SocketErrorCode(code));
    });
  }

protected:
  void incomingConnection(qintptr descriptor) override {
    if (owner_.listenServer_ != this) return;
    owner_.stopListening();
    if (owner_.adopt(descriptor)) owner_.announceLater();
  }

private:
  EZprotocol& owner_;
};

EZprotocol::EZprotocol(GameNetwork& network, QObject* parent)
    : QTcpSocket(parent), network_(&network) {
  network_->enlist(*this);
  setReadBufferSize(kReadBufferBytes);
  connect(this, &QAbstractSocket::connected, this, [this] {
    if (detached_) return;
    AtEventEdge("EZprotocol.Event_Connected", [this] { Event_Connected(); });
  });
  connect(this, &QIODevice::readyRead, this, [this] {
    if (detached_) return;
    AtEventEdge("EZprotocol.Event_DataAvailable", [this] { Event_DataAvailable(); });
  });
  connect(this, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError code) {
    if (detached_) return;
    AtEventEdge("EZprotocol.Event_Error", [this, code] { onPlatformError(code); });
  });
}

EZprotocol::~EZprotocol() {
  // Close while the whole object still exists: the base destructor's own abort would signal
  // into a half-destroyed object.
  detached_ = true;
  // What a script wrote just before the game ended (an answer, then Quit) is handed to the
  // system first, which sends it before the connection closes.
  if (state() == QAbstractSocket::ConnectedState && bytesToWrite() > 0) flush();
  abort();
  network_->forget(*this);
}

void EZprotocol::reportEvent(const SocketEvent& event) {
  network_->listener().SocketEventOccurred(event);
}

// ---- Events ----

void EZprotocol::Event_Error(int64_t code) {
  QPointer<EZprotocol> self(this);
  // An accepted connection that failed is over: its number goes to the next one, however its
  // error scripts ended.
  const auto leaveGroup = [&self] {
    if (!self || self->detached_ || !self->group) return;
    self->network_->releaseNumber(*self);
    self->retire();
  };
  SocketEvent event;
  event.kind = SocketEventKind::Error;
  event.socketID = MyIDnum;
  event.error = code;
  try {
    reportEvent(event);
  } catch (...) {
    leaveGroup();
    throw;
  }
  leaveGroup();
}

void EZprotocol::Event_Connected() {
  if (group) {
    MyIDnum = network_->registerInRange(*this, group->beginid, group->endid);
    if (MyIDnum < 0) {
      network_->listener().SocketMessageBox(SocketMessages::kGroupFull, true);
      return;
    }
  }
  newCommand = true;
  connected();
}

void EZprotocol::connected() {
  SocketEvent event;
  event.kind = SocketEventKind::Connected;
  event.socketID = MyIDnum;
  reportEvent(event);
}

bool EZprotocol::overBudget() const {
  return network_->HeldBytes() > network_->HeldBytesBudget();
}

void EZprotocol::Event_DataAvailable() {
  if (detached_ || receiving_ || announcePending_) return;
  QPointer<EZprotocol> self(this);
  try {
    // Cleared however the scripts end, so that a failed script does not silence the socket.
    struct Receiving {
      QPointer<EZprotocol>& socket;
      explicit Receiving(QPointer<EZprotocol>& s) : socket(s) { socket->receiving_ = true; }
      ~Receiving() {
        if (socket) socket->receiving_ = false;
      }
    } receiving(self);
    while (self && !detached_ && bytesAvailable() > 0) {
      // Every delivery passes here before it is read, also what came while a receipt ran or
      // before the connection event (Qt announces no delivery during the socket's own receipt).
      if (overBudget()) {
        refuseFrame();
        break;
      }
      if (rawSocket) {
        std::string bytes(size_t(bytesAvailable()), '\0');
        bytes.resize(size_t(std::max<qint64>(read(bytes.data(), qint64(bytes.size())), 0)));
        commandReceived(std::string(), std::move(bytes));
      } else if (!readFrame()) {
        break;
      }
    }
  } catch (const EndException&) {
    throw;
  } catch (...) {
    if (self) deliverRestLater();
    throw;
  }
  if (self) deliverDeferredError();
}

void EZprotocol::deliverRestLater() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (detached_) return;
        AtEventEdge("EZprotocol.Event_DataAvailable", [this] { Event_DataAvailable(); });
      },
      Qt::QueuedConnection);
}

bool EZprotocol::readFrame() {
  if (newCommand) {
    if (!skipToMarker()) return false;
    if (bytesAvailable() < 7) return false; // the marker stays until the counts are there
    const QByteArray head = read(7);
    idLength = lenientCount(head.mid(1, 3));
    dataLength = lenientCount(head.mid(4, 3));
    newCommand = false;
    gotID = false;
    gotData = false;
    gotLengths = false;
    if (frameTooLarge()) return refuseFrame();
  }
  if (!gotLengths) {
    if (bytesAvailable() < idLength + dataLength) return false;
    idLength = lenientCount(read(idLength));
    dataLength = lenientCount(read(dataLength));
    gotLengths = true;
    if (frameTooLarge()) return refuseFrame();
  }
  // Fields are read straight into the strings the game gets (no intermediate copy).
  const auto readField = [this](std::string& field, int64_t length) {
    field.resize(size_t(length));
    const qint64 got = length > 0 ? read(field.data(), length) : 0;
    field.resize(size_t(std::max<qint64>(got, 0)));
  };
  if (!gotID) {
    if (bytesAvailable() < idLength) return false;
    readField(id, idLength);
    gotID = true;
  }
  if (bytesAvailable() < dataLength) return false;
  readField(data, dataLength);

  newCommand = true;
  gotID = false;
  gotLengths = false;
  gotData = false;
  // The frame's fields are cleared before the scripts run: a receipt nested in them starts
  // from a clean state.
  std::string frameId = std::move(id);
  std::string frameData = std::move(data);
  idLength = 0;
  dataLength = 0;
  id.clear();
  data.clear();
  commandReceived(std::move(frameId), std::move(frameData));
  return true;
}

bool EZprotocol::skipToMarker() {
  constexpr qint64 kChunk = 64 * 1024;
  while (bytesAvailable() > 0) {
    const QByteArray chunk = peek(std::min(bytesAvailable(), kChunk));
    const qsizetype at = chunk.indexOf(char(0xFC));
    if (at == 0) return true;
    skip(at < 0 ? chunk.size() : at);
    if (at > 0) return true;
  }
  return false;
}

bool EZprotocol::frameTooLarge() const {
  return idLength > kMaxFrameBytes || dataLength > kMaxFrameBytes ||
         idLength + dataLength > kMaxFrameBytes;
}

bool EZprotocol::refuseFrame() {
  // A peer that announces more than the limit is not waited for: the connection ends and the
  // error event follows once the current delivery is over.
  abort();
  resetFrame();
  if (!deferredError_) deferredError_ = kFrameTooLargeError;
  return false;
}

void EZprotocol::resetFrame() {
  newCommand = true;
  gotID = false;
  gotLengths = false;
  gotData = false;
  idLength = 0;
  dataLength = 0;
  // Gives the memory back, not just the length.
  std::string().swap(id);
  std::string().swap(data);
}

void EZprotocol::commandReceived(std::string id, std::string data) {
  SocketEvent event;
  event.kind = SocketEventKind::Received;
  event.socketID = MyIDnum;
  event.id = std::move(id);
  event.data = std::move(data);
  reportEvent(event);
}

void EZprotocol::onPlatformError(QAbstractSocket::SocketError error) {
  const int64_t code = SocketErrorCode(error);
  // An error that arrives while a delivery is running (or before the connection event) waits
  // until the bytes that came before it have been reported.
  if (receiving_ || announcePending_) {
    if (!deferredError_) deferredError_ = code;
    return;
  }
  // Qt reports an error before it has finished with the connection (a socket whose peer closed
  // still reads as connected then, and a new connection begun there is torn down with the old
  // one): the error scripts run as an event of their own, once Qt is done.
  postError(code);
}

void EZprotocol::deliverDeferredError() {
  if (!deferredError_ || detached_) return;
  const int64_t code = *deferredError_;
  deferredError_.reset();
  Event_Error(code);
}

// ---- Sending ----

QByteArray EZprotocol::Frame(std::string_view id, std::string_view data) {
  const std::string li = std::to_string(id.size());
  const std::string ld = std::to_string(data.size());
  char counts[8];
  std::snprintf(counts, sizeof counts, "%03zu%03zu", li.size(), ld.size());
  QByteArray frame;
  frame.reserve(qsizetype(7 + li.size() + ld.size() + id.size() + data.size()));
  frame.append(char(0xFC));
  frame.append(counts, 6);
  frame.append(li.data(), qsizetype(li.size()));
  frame.append(ld.data(), qsizetype(ld.size()));
  frame.append(id.data(), qsizetype(id.size()));
  frame.append(data.data(), qsizetype(data.size()));
  return frame;
}

void EZprotocol::sendCommand(const std::string& id, const std::string& data) {
  if (!isOpen()) return;
  const int64_t size = 7 + int64_t(std::to_string(id.size()).size() +
                                   std::to_string(data.size()).size() + id.size() + data.size());
  // Checked before the frame is built: a refused frame costs no copy.
  if (!mayQueue(size)) return;
  write(Frame(id, data));
}

void EZprotocol::writeBytes(std::string_view bytes) {
  if (!isOpen() || bytes.empty()) return;
  if (!mayQueue(int64_t(bytes.size()))) return;
  write(bytes.data(), qint64(bytes.size()));
}

bool EZprotocol::mayQueue(int64_t size) {
  if (int64_t(bytesToWrite()) + size <= kMaxUnsentBytes &&
      network_->UnsentBytes() + size <= network_->UnsentBytesBudget())
    return true;
  // A peer that reads nothing cannot make the player hold without end what it does not take.
  abort();
  resetFrame();
  if (receiving_ || announcePending_) {
    if (!deferredError_) deferredError_ = kUnsentOverflowError;
  } else {
    postError(kUnsentOverflowError);
  }
  return false;
}

// ---- Connecting, listening, closing ----

void EZprotocol::connectTo(const std::string& host, int64_t port) {
  stopListening();
  if (state() != QAbstractSocket::UnconnectedState) abort();
  resetFrame();
  deferredError_.reset();
  ++attempt_;
  if (port < 0 || port > 65535) {
    postError(kBadPortError);
    return;
  }
  if (!network_->MayConnect(host)) {
    postError(kNotAllowedError);
    return;
  }
  connectToHost(QString::fromStdString(host), quint16(port));
}

std::string EZprotocol::Listen(int64_t port) {
  stopListening();
  if (state() != QAbstractSocket::UnconnectedState) abort();
  resetFrame();
  deferredError_.reset();
  ++attempt_;
  auto* server = new OneShotServer(*this);
  int64_t failure = 0;
  if (port < 0 || port > 65535) {
    failure = kBadPortError;
  } else if (!network_->MayListen()) {
    failure = kNotAllowedError;
  } else if (!server->listen(QHostAddress::Any, quint16(port))) {
    failure = SocketErrorCode(server->serverError());
  }
  if (failure != 0) {
    delete server;
    postError(failure);
  } else {
    listenServer_ = server;
  }
  return GameNetwork::LocalAddressText();
}

void EZprotocol::postError(int64_t code) {
  // Reported like any connection failure: as a later event. A connection or listening begun
  // meanwhile makes it moot.
  const uint64_t attempt = attempt_;
  QTimer::singleShot(0, this, [this, code, attempt] {
    if (detached_ || attempt != attempt_) return;
    AtEventEdge("EZprotocol.Event_Error", [this, code] { Event_Error(code); });
  });
}

void EZprotocol::stopListening() {
  if (!listenServer_) return;
  // The server may be the caller (its incomingConnection): delete it later.
  listenServer_->close();
  listenServer_->deleteLater();
  listenServer_ = nullptr;
}

void EZprotocol::closeConnection() {
  stopListening();
  close();
}

bool EZprotocol::adopt(qintptr descriptor) {
  // On failure Qt has either closed the descriptor itself (it could not make it non-blocking)
  // or found it invalid: closing it here as well could close a descriptor opened since.
  if (!setSocketDescriptor(descriptor)) return false;
  ++attempt_;
  // Bytes and errors wait for the connection event.
  announcePending_ = true;
  return true;
}

void EZprotocol::announceLater() {
  QMetaObject::invokeMethod(
      this, [this] { AtEventEdge("EZprotocol.Event_Connected", [this] { announce(); }); },
      Qt::QueuedConnection);
}

void EZprotocol::announce() {
  announcePending_ = false;
  if (detached_) return;
  QPointer<EZprotocol> self(this);
  try {
    Event_Connected();
  } catch (const EndException&) {
    throw;
  } catch (...) {
    // Bytes that came with the connection are not left waiting for more.
    if (self) deliverRestLater();
    throw;
  }
  if (!self || detached_) return;
  if (bytesAvailable() > 0) Event_DataAvailable(); // also reports a deferred error
  else deliverDeferredError();
}

void EZprotocol::retire() {
  if (detached_) return;
  detached_ = true;
  stopListening();
  close();
  resetFrame();
  if (state() == QAbstractSocket::UnconnectedState) {
    deleteLater();
    return;
  }
  connect(this, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
  QTimer::singleShot(kLingerMs, this, &QObject::deleteLater);
}

} // namespace qm
