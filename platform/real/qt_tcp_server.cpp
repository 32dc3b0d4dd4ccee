// The call server's TCP backend on QTcpServer.
//
// Qt does not emit readyRead for a socket again while its readyRead slot is still running, and
// the call handler waits (announcements last seconds). So the socket slots only take the bytes
// and the address and queue the handler as a window event; the next message of the same client,
// or of any other, is then handled inside the first one's wait.
#include <sys/resource.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <unordered_map>

#include "platform/real/backends.h"

namespace vexo {
namespace {

// At most this many clients at once, so the server never runs out of file descriptors. A
// further client takes the place of the one that has been idle longest: connections that
// send nothing cannot lock the seats out.
constexpr std::size_t kMaxClients = 1024;
// One delivery holds at most this many bytes; what a client sends beyond it arrives as the
// next delivery. Qt holds no more than this per client either, so a client that sends without
// pause is slowed down by TCP instead of filling the memory.
constexpr qint64 kMaxDeliveryBytes = 64 * 1024;
// Descriptors the process wants beside the clients' (listener, X11, D-Bus, audio, database).
constexpr rlim_t kOtherDescriptors = 256;

// Raises the soft limit of open files so that kMaxClients connections fit beside the rest.
void MakeRoomForClients() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t wanted = kMaxClients + kOtherDescriptors;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// "a.b.c.d:port"; an IPv4-mapped IPv6 peer is shown as IPv4.
std::string AddressText(const QTcpSocket& socket) {
  QHostAddress host = socket.peerAddress();
  bool is_v4 = false;
  const quint32 v4 = host.toIPv4Address(&is_v4);
  if (is_v4) host = QHostAddress(v4);
  return (host.toString() + QLatin1Char(':') + QString::number(socket.peerPort())).toStdString();
}

class QtTcpServer final : public TcpServer {
 public:
  QtTcpServer() {
    MakeRoomForClients();
    // Room for a burst of seats connecting at once (the kernel caps it at its own limit).
    server_.setListenBacklogSize(static_cast<int>(kMaxClients));
    QObject::connect(&server_, &QTcpServer::newConnection, &context_, [this] { AcceptPending(); });
    // Out of descriptors after all (another part of the process holds many): accepting pauses
    // until a client leaves.
    QObject::connect(&server_, &QTcpServer::acceptError, &context_,
                     [this](QAbstractSocket::SocketError) { accept_paused_ = true; });
  }

  ~QtTcpServer() override { CloseClients(); }

  bool Listen(int port) override {
    server_.close();
    accept_paused_ = false;
    bool listening = false;
    if (port >= 1 && port <= 65535) {
      listening = server_.listen(QHostAddress::AnyIPv4, static_cast<quint16>(port));
    }
    if (!listening) CloseClients();
    return listening;
  }

  int Port() const override { return server_.isListening() ? server_.serverPort() : 0; }

  void Send(ClientId client, const std::string& bytes) override {
    auto it = clients_.find(client);
    if (it == clients_.end()) return;
    QTcpSocket* socket = it->second.socket;
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    // Straight to the kernel while nothing of this client waits in Qt's buffer (the usual case:
    // a reply fits the socket's send buffer), which saves the buffer and its write notifier.
    // What the kernel does not take, and everything while Qt still holds bytes, goes through
    // Qt, so the bytes keep their order; Qt also deals with a client that has gone.
    if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
      const ssize_t sent = ::send(static_cast<int>(socket->socketDescriptor()), data, size,
                                  MSG_DONTWAIT | MSG_NOSIGNAL);
      if (sent > 0) {
        data += sent;
        size -= static_cast<std::size_t>(sent);
      }
    }
    if (size == 0) return;
    socket->write(data, static_cast<qint64>(size));
    // Out now, not at the next pass of the event loop (which may be a long wait away).
    socket->flush();
  }

  std::size_t ClientCount() const override { return clients_.size(); }

 private:
  struct Client {
    QTcpSocket* socket;
    std::string address;
    std::uint64_t last_active;  // order of the last connect or arrival; smaller is older
  };

  void AcceptPending() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      if (clients_.size() >= kMaxClients) CloseLongestIdle();
      socket->setReadBufferSize(kMaxDeliveryBytes);
      const ClientId id = next_id_++;
      Client client{socket, AddressText(*socket), ++activity_};
      clients_.emplace(id, client);
      QObject::connect(socket, &QTcpSocket::readyRead, &context_, [this, id] { OnReadyRead(id); });
      QObject::connect(socket, &QTcpSocket::disconnected, &context_, [this, id] { Forget(id); });
      Post([this, id, address = client.address] {
        auto handler = on_connected;
        if (handler) handler(id, address);
      });
    }
  }

  void OnReadyRead(ClientId id) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    const QByteArray data = it->second.socket->read(kMaxDeliveryBytes);
    if (data.isEmpty()) return;
    it->second.last_active = ++activity_;
    Post([this, id, address = it->second.address, bytes = data.toStdString()] {
      auto handler = on_data;
      if (handler) handler(id, address, bytes);
    });
    // What is left is the next delivery (readyRead comes again only for new bytes).
    if (it->second.socket->bytesAvailable() > 0) {
      QMetaObject::invokeMethod(
          &context_, [this, id] { OnReadyRead(id); }, Qt::QueuedConnection);
    }
  }

  // Makes room for a new client.
  void CloseLongestIdle() {
    auto idlest = clients_.begin();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
      if (it->second.last_active < idlest->second.last_active) idlest = it;
    }
    if (idlest == clients_.end()) return;
    QTcpSocket* socket = idlest->second.socket;
    clients_.erase(idlest);
    socket->disconnect(&context_);
    socket->abort();
    socket->deleteLater();
  }

  void Forget(ClientId id) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    QTcpSocket* socket = it->second.socket;
    clients_.erase(it);
    socket->disconnect(&context_);
    socket->deleteLater();
    if (accept_paused_ && server_.isListening()) {
      accept_paused_ = false;
      server_.resumeAccepting();
    }
  }

  void CloseClients() {
    auto clients = std::move(clients_);
    clients_.clear();
    for (auto& [id, client] : clients) {
      client.socket->disconnect(&context_);
      client.socket->abort();
      client.socket->deleteLater();
    }
  }

  // Queues a handler as a window event; dropped if the server goes first.
  void Post(std::function<void()> handler) {
    QMetaObject::invokeMethod(&context_, std::move(handler), Qt::QueuedConnection);
  }

  QObject context_;
  QTcpServer server_;
  std::unordered_map<ClientId, Client> clients_;
  ClientId next_id_ = 1;
  std::uint64_t activity_ = 0;
  bool accept_paused_ = false;
};

}  // namespace

std::unique_ptr<TcpServer> MakeQtTcpServer() { return std::make_unique<QtTcpServer>(); }

}  // namespace vexo
