// Feeds arbitrary deliveries to the command-protocol receiver over a real connection on
// 127.0.0.1. Byte 0 chooses the socket's kind and what the game does while it hears events
// (serve events in the middle of a receipt, free the socket from its own receipt, have the peer
// close at the end); the rest is a series of deliveries, each a length byte and that many bytes
// (0: the rest of the input). Every input must end in receipts, an error event or a closed
// connection; a crash, a sanitizer report, an escaped exception or a hang is a finding.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "net/EZprotocol.h"
#include "net/GameNetwork.h"
#include "net/SocketListener.h"
#include "platform/QuitRequest.h"

namespace {

bool serveUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return true;
}

class FuzzListener : public qm::SocketListener {
public:
  void SocketEventOccurred(const qm::SocketEvent& event) override {
    int64_t id = 0, error = 0;
    std::string cmd, data;
    event.applyTo(id, error, cmd, data);
    ++events;
    if (event.kind == qm::SocketEventKind::Error) ++errors;
    if (event.kind != qm::SocketEventKind::Received) return;
    ++receipts;
    // A script run by the receipt may serve events (nested deliveries) or free the socket.
    if (serveInReceipt && depth == 0) {
      ++depth;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
      --depth;
    }
    if (freeAtReceipt != 0 && receipts == freeAtReceipt && network) network->FreeSocket(0);
  }
  void SocketMessageBox(const std::string&, bool) override {}

  qm::GameNetwork* network = nullptr;
  bool serveInReceipt = false;
  int freeAtReceipt = 0;
  int depth = 0;
  int events = 0, errors = 0, receipts = 0;
};

QTcpServer* server() {
  static QTcpServer* s = [] {
    auto* srv = new QTcpServer;
    if (!srv->listen(QHostAddress::LocalHost, 0)) abort();
    return srv;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static QCoreApplication app(*argc, *argv);
  server();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  qm::ResetQuitRequest();
  const uint8_t mode = data[0];
  FuzzListener listener;
  listener.serveInReceipt = mode & 0x02;
  listener.freeAtReceipt = (mode >> 4) & 0x07;
  qm::GameNetwork network(listener);
  listener.network = &network;

  qm::EZprotocol& socket = network.CreateSocket(0, mode & 0x01);
  int readies = 0;
  QObject::connect(&socket, &QIODevice::readyRead, [&readies] { ++readies; });
  socket.connectTo("127.0.0.1", server()->serverPort());
  if (!serveUntil([] { return server()->hasPendingConnections(); }, 5000)) abort();
  std::unique_ptr<QTcpSocket> peer(server()->nextPendingConnection());
  peer->setParent(nullptr);
  if (!serveUntil([&] { return listener.events > 0; }, 5000)) abort();

  size_t at = 1;
  while (at < size) {
    size_t n = data[at++];
    if (n == 0 || n > size - at) n = size - at;
    if (n == 0) break;
    const int before = readies;
    peer->write(reinterpret_cast<const char*>(data + at), qint64(n));
    peer->flush();
    at += n;
    // Each delivery is taken up before the next is sent, unless the socket is gone.
    serveUntil([&] { return readies > before || !network.GameSockets(0) ||
                            peer->state() != QAbstractSocket::ConnectedState; },
               2000);
    if (!network.GameSockets(0)) break;
  }
  if (mode & 0x04) {
    peer->disconnectFromHost();
    serveUntil([&] { return listener.errors > 0 || !network.GameSockets(0); }, 2000);
  }
  peer.reset();
  network.CloseAll();
  return 0;
}
