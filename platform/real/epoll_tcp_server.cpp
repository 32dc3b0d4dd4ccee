// The call server's TCP backend on plain non-blocking sockets and one epoll set.
//
// The listener and every client socket sit in one epoll set, and the event loop watches only
// its descriptor (one QSocketNotifier), however many seats are connected. What arrives is read
// into the backend's own queue of deliveries (connections and messages, in the order of
// arrival), which is handed on in the same window event (the notifier's); a handler that waits
// (announcements last seconds) sees the next connection or message of any client nested inside
// its wait, since the events of the epoll set, and a posted event for what is left of the
// queue, are window events too.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/real/backends.h"

namespace vexo {
namespace {

// At most this many clients at once, fewer where the limit of open files is lower (see
// ClientsThatFit), so the server does not run out of file descriptors. A further client takes
// the place of the one that has been idle longest: connections that send nothing cannot lock
// the seats out.
constexpr std::size_t kMaxClients = 1024;
// One delivery holds at most this many bytes; what a client sends beyond it arrives as the
// next delivery. The queue holds no more than this of one client either: its further bytes are
// read as its deliveries are handed to the handler, so a client that sends without pause is
// slowed down by TCP instead of filling the memory.
constexpr std::size_t kMaxDeliveryBytes = 64 * 1024;
// Descriptors the process wants beside the clients' (listener, X11, D-Bus, audio, database,
// fonts; in the test builds also the sanitizers' runtime), at most half of a low limit.
constexpr rlim_t kOtherDescriptors = 256;
constexpr rlim_t kWantedDescriptors = kMaxClients + kOtherDescriptors;
// Accepting that has paused for want of descriptors, or whose listener the kernel has refused
// to watch again, is tried again after this long (or at once when a client leaves).
constexpr int kAcceptRetryMs = 1000;
// Room for a burst of seats connecting at once (the kernel caps it at its own limit).
constexpr int kListenBacklog = static_cast<int>(kMaxClients);
// Events taken from the epoll set per wake-up; more wait for the next pass of the loop.
constexpr int kEventsPerWake = 64;
// The epoll tag of the listener; clients are tagged with their id, which starts at 1.
constexpr std::uint64_t kListenerTag = 0;
// What the kernel has taken of a client's queued bytes is dropped from the queue's front once
// it is this large (and half the queue), so long queues are not moved for every write.
constexpr std::size_t kCompactAfterBytes = 1 << 20;

// Raises the soft limit of open files so that kMaxClients connections fit beside the rest, as
// far as the hard limit allows, and gives the limit obtained.
rlimit RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return {RLIM_INFINITY, RLIM_INFINITY};
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWantedDescriptors) {
    rlimit raised = limit;
    raised.rlim_cur = std::min(kWantedDescriptors, limit.rlim_max);  // RLIM_INFINITY is the largest
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit;
}

// The number of clients that fit in the limit of open files obtained.
std::size_t ClientsThatFit() {
  const rlimit limit = RaiseOpenFileLimit();
  if (limit.rlim_cur == RLIM_INFINITY) return kMaxClients;
  const rlim_t room = std::min(kOtherDescriptors, limit.rlim_cur / 2);
  return static_cast<std::size_t>(
      std::clamp<rlim_t>(limit.rlim_cur - room, 1, static_cast<rlim_t>(kMaxClients)));
}

// "a.b.c.d:port".
std::string AddressText(const sockaddr_in& peer) {
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
  return std::string(ip) + ':' + std::to_string(ntohs(peer.sin_port));
}

// A failed accept that a descriptor of the server's own closed can mend.
bool OutOfDescriptors(int error) { return error == EMFILE || error == ENFILE; }
// One that only freed memory (or descriptors) can mend.
bool OutOfMemory(int error) { return error == ENOBUFS || error == ENOMEM; }

class EpollTcpServer final : public TcpServer {
 public:
  EpollTcpServer()
      : epoll_fd_(epoll_create1(EPOLL_CLOEXEC)),
        notifier_(epoll_fd_, *this),
        read_buffer_(kMaxDeliveryBytes),
        max_clients_(ClientsThatFit()) {
    ReserveSeatDescriptors();  // for a program that did not at start-up
    accept_retry_.setSingleShot(true);
    accept_retry_.setInterval(kAcceptRetryMs);
    QObject::connect(&accept_retry_, &QTimer::timeout, [this] { ResumeAccepting(); });
  }

  ~EpollTcpServer() override {
    CloseListener();
    CloseClients();
    notifier_.setEnabled(false);
    if (epoll_fd_ >= 0) close(epoll_fd_);
  }

  bool Listen(int port) override {
    CloseListener();
    if (port >= 1 && port <= 65535) OpenListener(port);
    if (listen_fd_ < 0) CloseClients();
    return listen_fd_ >= 0;
  }

  int Port() const override { return listen_fd_ >= 0 ? port_ : 0; }

  // Straight to the kernel; what it does not take waits in the client's queue, in order, and
  // goes out when the socket is writable again. Everything while the queue holds bytes joins
  // it, so the bytes keep their order.
  void Send(ClientId id, const std::string& bytes) override {
    auto it = clients_.find(id);
    if (it == clients_.end() || bytes.empty()) return;
    Client& client = it->second;
    std::size_t sent = 0;
    if (client.unsent.empty()) {
      if (!SendNow(client.fd, bytes.data(), bytes.size(), sent)) {
        Forget(it);  // reset or closed by the peer
        return;
      }
      if (sent == bytes.size()) return;
      if (!Watch(id, client.fd, true)) {
        Forget(it);  // the rest could never go out
        return;
      }
    }
    client.unsent.append(bytes, sent);
  }

  std::size_t ClientCount() const override { return clients_.size(); }

 private:
  struct Client {
    int fd = -1;
    std::string address;
    std::uint64_t last_active = 0;  // order of the last connect or arrival; smaller is older
    // Bytes of this client's deliveries in the queue, at most kMaxDeliveryBytes.
    std::size_t queued_bytes = 0;
    // The socket may hold more to read (or its end) than has been read.
    bool more_to_read = false;
    // Bytes the kernel has not taken yet, from unsent_from on.
    std::string unsent;
    std::size_t unsent_from = 0;
  };
  using Clients = std::unordered_map<ClientId, Client>;

  struct Delivery {
    bool is_connection;
    ClientId client;
    std::string address;
    std::string bytes;
  };

  // Receives the posted event that works off the queue of deliveries.
  class Poster final : public QObject {
   public:
    explicit Poster(EpollTcpServer& server) : server_(server) {}
    bool event(QEvent* e) override {
      if (e->type() != DrainEventType()) return QObject::event(e);
      server_.drain_posted_ = false;
      server_.DeliverQueued();
      return true;
    }
    static QEvent::Type DrainEventType() {
      static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
      return type;
    }

   private:
    EpollTcpServer& server_;
  };

  // Watches the epoll descriptor; takes its events itself rather than through the signal.
  class Notifier final : public QSocketNotifier {
   public:
    Notifier(int fd, EpollTcpServer& server) : QSocketNotifier(fd, Read), server_(server) {}
    bool event(QEvent* e) override {
      if (e->type() != QEvent::SockAct) return QSocketNotifier::event(e);
      server_.OnSocketsReady();
      return true;
    }

   private:
    EpollTcpServer& server_;
  };

  void OpenListener(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0 ||
        listen(fd, kListenBacklog) != 0) {
      close(fd);
      return;
    }
    listen_fd_ = fd;
    port_ = port;
    accept_paused_ = false;
    // A listener the kernel refuses to watch would never accept: the start fails.
    if (!WatchListener(EPOLL_CTL_ADD, true)) CloseListener();
  }

  void CloseListener() {
    if (listen_fd_ < 0) return;
    close(listen_fd_);  // also leaves the epoll set
    listen_fd_ = -1;
    port_ = 0;
    accept_paused_ = false;
    accept_retry_.stop();
  }

  // The listener keeps its place in the epoll set while accepting pauses, only without events,
  // so that resuming asks the kernel for no new watch (which the limit of watches per user,
  // shared with the user's other programs, could refuse). False when the kernel refuses.
  bool WatchListener(int op, bool armed) {
    epoll_event e{};
    e.events = armed ? EPOLLIN : 0u;
    e.data.u64 = kListenerTag;
    return epoll_ctl(epoll_fd_, op, listen_fd_, &e) == 0;
  }

  // Edge-triggered: an event comes for each arrival, and for the socket's becoming writable
  // while bytes wait to go out. False when the kernel refuses (out of memory, or at the limit
  // of watches): the client would not be heard from again and is to be closed.
  bool Watch(ClientId id, int fd, bool writable_too, int op = EPOLL_CTL_MOD) {
    epoll_event e{};
    e.events = EPOLLIN | EPOLLRDHUP | EPOLLET | (writable_too ? EPOLLOUT : 0u);
    e.data.u64 = id;
    return epoll_ctl(epoll_fd_, op, fd, &e) == 0;
  }

  void OnSocketsReady() {
    ReadReady();
    // Handed on at once, in this window event; a handler that waits sees the rest inside its
    // wait (DeliverQueued leaves a drain posted while deliveries are left).
    DeliverQueued();
  }

  void ReadReady() {
    epoll_event events[kEventsPerWake];
    const int n = epoll_wait(epoll_fd_, events, kEventsPerWake, 0);
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 == kListenerTag) {
        AcceptPending();
        continue;
      }
      // A client closed earlier in this pass has no entry any more (ids are never reused).
      const ClientId id = events[i].data.u64;
      const std::uint32_t what = events[i].events;
      if (what & (EPOLLOUT | EPOLLERR | EPOLLHUP)) {
        auto it = clients_.find(id);
        if (it != clients_.end() && !it->second.unsent.empty()) WriteQueued(it);
      }
      if (what & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP)) {
        auto it = clients_.find(id);
        if (it == clients_.end()) continue;
        Client& client = it->second;
        // The end of the stream shows as a read of nothing, after the bytes before it.
        if (what & (EPOLLRDHUP | EPOLLERR | EPOLLHUP)) client.more_to_read = true;
        // While the queue holds its share of this client, its new bytes stay in the kernel.
        if (client.queued_bytes < kMaxDeliveryBytes) {
          Read(it);
        } else {
          client.more_to_read = true;
        }
      }
    }
  }

  void AcceptPending() {
    bool made_room = false;  // a client closed for this connection
    while (listen_fd_ >= 0) {
      sockaddr_in peer{};
      socklen_t size = sizeof peer;
      const int fd = accept4(listen_fd_, reinterpret_cast<sockaddr*>(&peer), &size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED) continue;
        if (!OutOfDescriptors(error) && !OutOfMemory(error)) return;  // EAGAIN: all taken
        // The kernel says so before it looks for a connection.
        if (!ConnectionWaiting()) return;
        // Out of descriptors below the client cap (a lower limit set later, or another part
        // of the program holding more): the idlest client makes room, as at the cap.
        if (OutOfDescriptors(error) && !made_room && !clients_.empty()) {
          CloseLongestIdle();
          made_room = true;
          continue;
        }
        PauseAccepting();
        return;
      }
      made_room = false;
      // A connection the kernel refuses to watch would stay unread: it is closed at once, before
      // it costs another client its place, and never reported.
      const ClientId id = next_id_;
      if (!Watch(id, fd, false, EPOLL_CTL_ADD)) {
        close(fd);
        continue;
      }
      ++next_id_;
      if (clients_.size() >= max_clients_) CloseLongestIdle();
      Client& client = clients_[id];
      client.fd = fd;
      client.address = AddressText(peer);
      client.last_active = ++activity_;
      Queue(Delivery{true, id, client.address, {}});
    }
  }

  bool ConnectionWaiting() const {
    pollfd listener{listen_fd_, POLLIN, 0};
    return poll(&listener, 1, 0) == 1 && (listener.revents & POLLIN);
  }

  // Accepting pauses until a client leaves or a while has passed (the pending connection would
  // keep the listener ready, and the loop spinning).
  void PauseAccepting() {
    if (accept_paused_) return;
    accept_paused_ = true;
    // Changing the events of a watch the set holds needs nothing of the kernel; were it refused
    // all the same, the listener would only be tried on each pass, as without a pause.
    WatchListener(EPOLL_CTL_MOD, false);
    accept_retry_.start();
  }

  // The connections waiting meanwhile make the listener ready at once. Should the kernel refuse
  // to watch it again, accepting stays paused and is tried again, rather than the server going
  // deaf.
  void ResumeAccepting() {
    if (!accept_paused_ || listen_fd_ < 0) return;
    if (!WatchListener(EPOLL_CTL_MOD, true)) {
      accept_retry_.start();
      return;
    }
    accept_paused_ = false;
    accept_retry_.stop();
  }

  // Reads one delivery into the queue: as much as the client's share of the queue has room for.
  void Read(Clients::iterator it) {
    Client& client = it->second;
    const std::size_t room = kMaxDeliveryBytes - client.queued_bytes;
    ssize_t n;
    do {
      n = recv(client.fd, read_buffer_.data(), room, 0);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
      const auto size = static_cast<std::size_t>(n);
      // A short read has taken everything there was; a full one may have left some.
      client.more_to_read = client.more_to_read || size == room;
      client.last_active = ++activity_;
      client.queued_bytes += size;
      Queue(Delivery{false, it->first, client.address, std::string(read_buffer_.data(), size)});
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
      Forget(it);  // closed or reset by the peer
    } else {
      client.more_to_read = false;
    }
  }

  // Sends from `size` bytes what the kernel takes now (a reply in one call, a long text in as
  // many as it takes at once), adding it to `sent`; false if the peer has reset or closed.
  static bool SendNow(int fd, const char* data, std::size_t size, std::size_t& sent) {
    while (sent < size) {
      const ssize_t n = send(fd, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
        break;
      } else if (errno != EINTR) {
        return false;
      }
    }
    return true;
  }

  void WriteQueued(Clients::iterator it) {
    Client& client = it->second;
    if (!SendNow(client.fd, client.unsent.data(), client.unsent.size(), client.unsent_from)) {
      Forget(it);  // reset or closed by the peer
      return;
    }
    if (client.unsent_from == client.unsent.size()) {
      client.unsent.clear();
      client.unsent.shrink_to_fit();
      client.unsent_from = 0;
      if (!Watch(it->first, client.fd, false)) Forget(it);
    } else if (client.unsent_from >= kCompactAfterBytes &&
               client.unsent_from >= client.unsent.size() / 2) {
      client.unsent.erase(0, client.unsent_from);
      client.unsent_from = 0;
    }
  }

  void Queue(Delivery delivery) { queue_.push_back(std::move(delivery)); }

  void PostDrain() {
    if (drain_posted_) return;
    drain_posted_ = true;
    QCoreApplication::postEvent(&poster_, new QEvent(Poster::DrainEventType()));
  }

  // Hands the queued deliveries to the handlers, in order; those queued meanwhile wait for the
  // next pass, so other window events are not held up by a client that sends without pause.
  // While deliveries are left, a drain stays posted, so a handler that waits sees them inside
  // its wait.
  void DeliverQueued() {
    for (std::size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) {
      Delivery delivery = std::move(queue_.front());
      queue_.pop_front();
      if (!delivery.is_connection) ReadOnAfter(delivery.client, delivery.bytes.size());
      if (!queue_.empty()) PostDrain();
      if (delivery.is_connection) {
        auto handler = on_connected;
        if (handler) handler(delivery.client, delivery.address);
      } else {
        auto handler = on_data;
        if (handler) handler(delivery.client, delivery.address, delivery.bytes);
      }
    }
  }

  // A delivery of the client has left the queue: what it left in the kernel is read now, so
  // that it is handled inside the wait of this delivery's handler, like another client's
  // message.
  void ReadOnAfter(ClientId id, std::size_t delivered) {
    auto it = clients_.find(id);
    if (it == clients_.end()) return;
    it->second.queued_bytes -= delivered;
    if (it->second.more_to_read) Read(it);
  }

  // Makes room for a new client.
  void CloseLongestIdle() {
    auto idlest = clients_.begin();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
      if (it->second.last_active < idlest->second.last_active) idlest = it;
    }
    if (idlest != clients_.end()) Forget(idlest);
  }

  void Forget(Clients::iterator it) {
    close(it->second.fd);  // also leaves the epoll set
    clients_.erase(it);
    ResumeAccepting();
  }

  void CloseClients() {
    for (auto& [id, client] : clients_) close(client.fd);
    clients_.clear();
  }

  int epoll_fd_;
  Poster poster_{*this};
  Notifier notifier_;
  int listen_fd_ = -1;
  int port_ = 0;
  bool accept_paused_ = false;
  QTimer accept_retry_;
  Clients clients_;
  ClientId next_id_ = 1;
  std::uint64_t activity_ = 0;
  std::deque<Delivery> queue_;
  bool drain_posted_ = false;
  std::vector<char> read_buffer_;
  std::size_t max_clients_;
};

}  // namespace

std::unique_ptr<TcpServer> MakeEpollTcpServer() { return std::make_unique<EpollTcpServer>(); }

void ReserveSeatDescriptors() {
  const rlimit limit = RaiseOpenFileLimit();
  const rlim_t top = std::min(kWantedDescriptors, limit.rlim_cur);
  if (top < 1) return;
  // The kernel makes a process's table of descriptors larger, twice as large each time, when a
  // descriptor beyond it is made, and in a process that has several threads it first waits for
  // every thread to pass a quiet point: milliseconds, while the seats that connect wait. A
  // descriptor made once at the highest number the seats and the rest may take makes the table
  // that large for good (it never shrinks), however few the program was started with.
  const int any = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (any < 0) return;
  const int highest = fcntl(any, F_DUPFD_CLOEXEC, static_cast<int>(top - 1));
  if (highest >= 0) ::close(highest);
  ::close(any);
}

}  // namespace vexo
