// The real TCP backend on its own, on loopback, with Qt's event loop and plain client sockets:
// its queue of deliveries worked off by window events, its queue of bytes the kernel has not
// taken, the pause of accepting when the process is out of descriptors, and sockets the kernel
// refuses to watch. Nothing sleeps: the test pumps events until what it waits for has happened,
// with a deadline.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/real/backends.h"
#include "support/child_process.h"
#include "support/free_port.h"
#include "support/need.h"
#include "support/pump.h"

// The kernel's refusals, on demand: the backend is linked into this program, so its calls of
// epoll_ctl and accept4 come here first and go on to the C library's, unless a refusal is due.
namespace {
// The next this many epoll_ctl calls fail as at the per-user limit of watches (any operation).
int refused_watches = 0;
// The next this many accept4 calls fail as when the kernel is out of memory.
int refused_accepts = 0;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" int epoll_ctl(int epoll_fd, int op, int fd, epoll_event* event) noexcept {
  static const auto next = Next<int (*)(int, int, int, epoll_event*)>("epoll_ctl");
  if (refused_watches > 0) {
    --refused_watches;
    errno = ENOSPC;
    return -1;
  }
  return next(epoll_fd, op, fd, event);
}

extern "C" int accept4(int fd, sockaddr* address, socklen_t* size, int flags) {
  static const auto next = Next<int (*)(int, sockaddr*, socklen_t*, int)>("accept4");
  if (refused_accepts > 0) {
    --refused_accepts;
    errno = ENOMEM;
    return -1;
  }
  return next(fd, address, size, flags);
}

namespace vexo {
namespace {

// A plain client socket, connected at once (the kernel completes it before any accept).
class RawClient {
 public:
  explicit RawClient(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    // A small window, so that the server's kernel holds little more than its own send buffer.
    const int receive_buffer = 64 * 1024;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  }
  ~RawClient() { Close(); }
  bool connected() const { return connected_; }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Whatever has arrived, up to `at_most` bytes, without waiting.
  void ReadSome(std::size_t at_most = SIZE_MAX) {
    char buffer[65536];
    ssize_t n = 1;
    while (at_most > 0 && n > 0) {
      n = recv(fd_, buffer, std::min(sizeof buffer, at_most), MSG_DONTWAIT);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        at_most -= static_cast<std::size_t>(n);
      }
    }
  }
  // Everything received so far is `bytes`, waited for up to the shared deadline.
  bool Receives(const std::string& bytes) {
    return PumpUntil(
        [&] {
          ReadSome();
          return received == bytes;
        },
        kDeadlineMs);
  }
  // The server has closed the connection (after what it sent).
  bool Closed() {
    ReadSome();
    char byte;
    const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    return n == 0 || (n < 0 && errno == ECONNRESET);
  }
  // The connection ends with a reset, not an orderly close.
  void Reset() {
    const linger now{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    Close();
  }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  std::string received;

 private:
  int fd_;
  bool connected_ = false;
};

struct Delivery {
  TcpServer::ClientId client;
  std::string bytes;
  int depth;  // 1: a window event of its own; 2: inside the wait of another delivery's handler
};

class TcpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server->Listen(FreePort()));
    port = server->Port();
    server->on_connected = [this](TcpServer::ClientId client, const std::string&) {
      connected.push_back(client);
    };
    server->on_data = [this](TcpServer::ClientId client, const std::string&,
                             const std::string& bytes) {
      ++depth;
      deliveries.push_back({client, bytes, depth});
      if (inside) inside(client, bytes);
      --depth;
    };
  }

  std::unique_ptr<TcpServer> server = MakeEpollTcpServer();
  int port = 0;
  std::vector<TcpServer::ClientId> connected;
  std::vector<Delivery> deliveries;
  int depth = 0;
  // Runs inside the data handler, after the delivery has been recorded.
  std::function<void(TcpServer::ClientId, const std::string&)> inside;
};

// Messages that arrive together are handed on one by one: the first handler that waits sees
// the others inside its wait, each once, and none twice.
TEST_F(TcpServerTest, MessagesThatArriveTogetherRunInsideTheFirstHandlersWait) {
  constexpr int kClients = 8;
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<RawClient>(port));
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == kClients; }, kDeadlineMs));
  inside = [&](TcpServer::ClientId client, const std::string&) {
    if (deliveries.size() == 1) {
      EXPECT_TRUE(PumpUntil([&] { return deliveries.size() == kClients; }, kDeadlineMs));
    }
    server->Send(client, "ok");
  };
  for (int i = 0; i < kClients; ++i) clients[i]->Send(std::to_string(i));
  ASSERT_TRUE(PumpUntil([&] { return deliveries.size() == kClients; }, kDeadlineMs));
  std::set<std::string> seen;
  for (std::size_t i = 0; i < deliveries.size(); ++i) {
    seen.insert(deliveries[i].bytes);
    EXPECT_EQ(deliveries[i].depth, i == 0 ? 1 : 2) << i;
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kClients)) << "a message lost or doubled";
  for (auto& c : clients) {
    ASSERT_TRUE(PumpUntil(
        [&] {
          c->ReadSome();
          return c->received.size() >= 2;
        },
        kDeadlineMs));
    EXPECT_EQ(c->received, "ok");
  }
  EXPECT_EQ(deliveries.size(), static_cast<std::size_t>(kClients));
}

// A handler that stops the server while other clients' messages still wait in the queue: those
// are still handed on, their replies go nowhere, and nothing breaks.
TEST_F(TcpServerTest, ClientsClosedWhileTheirMessagesWaitAreSkippedWithoutHarm) {
  std::vector<std::unique_ptr<RawClient>> clients;
  for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<RawClient>(port));
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == 3; }, kDeadlineMs));
  inside = [&](TcpServer::ClientId client, const std::string&) {
    if (deliveries.size() == 1) server->Listen(0);
    server->Send(client, "late");
  };
  for (auto& c : clients) c->Send("call");
  ASSERT_TRUE(PumpUntil([&] { return deliveries.size() == 3; }, kDeadlineMs));
  EXPECT_EQ(server->ClientCount(), 0u);
  EXPECT_EQ(server->Port(), 0);
  for (auto& c : clients) {
    c->ReadSome();
    EXPECT_EQ(c->received, "");
  }
}

// Bytes the kernel does not take wait in the server's queue and go out as the client reads:
// many pieces, each marked with its number, arrive whole and in order, also while the client
// reads between the sends.
TEST_F(TcpServerTest, WhatTheKernelDoesNotTakeGoesOutInOrderAsTheClientReads) {
  RawClient c(port);
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == 1; }, kDeadlineMs));
  const TcpServer::ClientId id = connected[0];
  std::string sent;
  for (int piece = 0; piece < 400; ++piece) {
    std::string bytes(64 * 1024, static_cast<char>('a' + piece % 26));
    bytes.replace(0, 8, std::to_string(100000000 + piece).substr(1));
    server->Send(id, bytes);
    sent += bytes;
    if (piece % 50 == 49) {
      // Some of it out, the rest still queued when the next sends come.
      const std::size_t want = c.received.size() + (2u << 20);
      ASSERT_TRUE(PumpUntil(
          [&] {
            c.ReadSome(want - c.received.size());
            return c.received.size() >= want;
          },
          kDeadlineMs));
    }
  }
  // A slow reader: the queue goes out in many parts.
  ASSERT_TRUE(PumpUntil(
      [&] {
        c.ReadSome(1 << 20);
        return c.received.size() >= sent.size();
      },
      kDeadlineMs))
      << c.received.size();
  EXPECT_TRUE(c.received == sent) << "bytes out of order, lost or doubled";
  EXPECT_EQ(server->ClientCount(), 1u);
}

// A client that resets while megabytes wait for it is forgotten (closed) cleanly: no broken
// pipe signal, no further writes, and the others are served as before.
TEST_F(TcpServerTest, ClientThatResetsWhileBytesWaitForItIsForgotten) {
  RawClient gone(port);
  RawClient stays(port);
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == 2; }, kDeadlineMs));
  server->Send(connected[0], std::string(32 << 20, 'x'));
  gone.Reset();
  ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1; }, kDeadlineMs));
  server->Send(connected[0], "nobody");  // gone: skipped
  inside = [&](TcpServer::ClientId client, const std::string&) { server->Send(client, "ok"); };
  stays.Send("call");
  ASSERT_TRUE(stays.Receives("ok"));
  EXPECT_EQ(deliveries.size(), 1u);
}

// The lowest descriptor numbers that are free, counted from 0.
std::vector<int> FreeDescriptors(std::size_t how_many) {
  std::set<int> open;
  DIR* dir = opendir("/proc/self/fd");
  const int own = dirfd(dir);  // free again below
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.' && std::stoi(entry->d_name) != own) {
      open.insert(std::stoi(entry->d_name));
    }
  }
  closedir(dir);
  std::vector<int> free;
  for (int fd = 0; free.size() < how_many; ++fd) {
    if (!open.count(fd)) free.push_back(fd);
  }
  return free;
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The open-files limit lowered while the server runs: the next free descriptor lies above it.
class LoweredDescriptorLimit {
 public:
  // Leaves `free` descriptors below the limit.
  explicit LoweredDescriptorLimit(std::size_t free) {
    getrlimit(RLIMIT_NOFILE, &before_);
    rlimit lowered = before_;
    lowered.rlim_cur = static_cast<rlim_t>(FreeDescriptors(free + 1)[free]);
    set_ = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~LoweredDescriptorLimit() { Restore(); }
  bool set() const { return set_; }
  void Restore() {
    if (set_) setrlimit(RLIMIT_NOFILE, &before_);
    set_ = false;
  }

 private:
  rlimit before_{};
  bool set_ = false;
};

// The sanitizers' runtime opens descriptors of its own (a pipe to probe memory) while it checks
// the event loop's objects, and finds none left under a lowered limit: a sanitizer build does
// not register the tests named OutOfDescriptors* (tests/CMakeLists.txt), the normal build runs
// them.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WITHOUT_SPARE_DESCRIPTORS() \
  CANNOT_RUN_IF(true, "no spare descriptors for the sanitizers' runtime")
#else
#define SKIP_WITHOUT_SPARE_DESCRIPTORS() (void)0
#endif

// Out of descriptors before the client cap (the limit lowered after start-up): a connection
// that waits takes the place of the client idle longest, so waiting seats are still let in.
TEST_F(TcpServerTest, OutOfDescriptorsTheIdlestClientMakesRoom) {
  SKIP_WITHOUT_SPARE_DESCRIPTORS();
  RawClient first(port);
  ASSERT_TRUE(first.connected());
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == 1; }, kDeadlineMs));
  RawClient second(port);
  RawClient third(port);
  ASSERT_TRUE(second.connected() && third.connected());
  // No descriptor is free below the limit: only the server's client can make room.
  LoweredDescriptorLimit limit(0);
  ASSERT_TRUE(limit.set());
  const bool others_accepted = PumpUntil([&] { return connected.size() == 3; }, kDeadlineMs);
  inside = [&](TcpServer::ClientId client, const std::string&) { server->Send(client, "ok"); };
  third.Send("call");
  const bool third_answered = third.Receives("ok");
  limit.Restore();
  ASSERT_TRUE(others_accepted) << connected.size();
  EXPECT_TRUE(third_answered);
  EXPECT_EQ(server->ClientCount(), 1u);
  // Each made room for the next; the connections closed by the server end with EOF.
  for (RawClient* gone : {&first, &second}) {
    EXPECT_TRUE(PumpUntil([&] { return gone->Closed(); }, kDeadlineMs));
  }
}

// Out of descriptors with no client of its own to close: accepting pauses, without spinning,
// while the connections wait in the kernel's backlog, and goes on when descriptors are free.
TEST_F(TcpServerTest, OutOfDescriptorsWithNoClientAcceptingPausesWithoutSpinning) {
  SKIP_WITHOUT_SPARE_DESCRIPTORS();
  RawClient waiting(port);
  ASSERT_TRUE(waiting.connected());
  LoweredDescriptorLimit limit(0);
  ASSERT_TRUE(limit.set());
  // A loop that kept trying would spend the whole time on the processor.
  const double cpu_before = CpuSeconds();
  const bool accepted_meanwhile = PumpUntil([&] { return !connected.empty(); }, 300);
  const double cpu_paused = CpuSeconds() - cpu_before;
  limit.Restore();
  const bool accepted = PumpUntil([&] { return connected.size() == 1; }, kDeadlineMs);
  EXPECT_FALSE(accepted_meanwhile);
  EXPECT_LT(cpu_paused, 0.15);
  ASSERT_TRUE(accepted);

  inside = [&](TcpServer::ClientId client, const std::string&) { server->Send(client, "ok"); };
  waiting.Send("call");
  ASSERT_TRUE(waiting.Receives("ok"));
}

// A client the kernel refuses to watch (on accepting it, on watching it for room to write, or
// on no longer watching for that) would never be read again: it is closed at once, after what
// the kernel had taken for it, and no longer counted, and the next client is served.
struct RefusedClientWatch {
  const char* name;
  enum When { kAccepted, kBytesWait, kBytesGoneOut } when;
};

void PrintTo(const RefusedClientWatch& watch, std::ostream* out) { *out << watch.name; }

class RefusedClientWatchTest : public TcpServerTest,
                               public ::testing::WithParamInterface<RefusedClientWatch> {};

TEST_P(RefusedClientWatchTest, ClientIsClosedAtOnceAndTheNextIsServed) {
  const auto when = GetParam().when;
  const std::size_t sent = 16 << 20;  // more than the kernel takes at once
  if (when == RefusedClientWatch::kAccepted) refused_watches = 1;
  RawClient refused(port);
  ASSERT_TRUE(refused.connected());
  if (when != RefusedClientWatch::kAccepted) {
    ASSERT_TRUE(PumpUntil([&] { return connected.size() == 1; }, kDeadlineMs));
    if (when == RefusedClientWatch::kBytesWait) refused_watches = 1;
    server->Send(connected[0], std::string(sent, 'x'));
    if (when == RefusedClientWatch::kBytesGoneOut) refused_watches = 1;
  }
  const bool closed = PumpUntil([&] { return refused.Closed(); }, kDeadlineMs);
  const int refusals_left = refused_watches;
  refused_watches = 0;
  ASSERT_EQ(refusals_left, 0);
  EXPECT_TRUE(closed);
  EXPECT_EQ(server->ClientCount(), 0u);
  // Never reported when it was not watched from the start.
  EXPECT_EQ(connected.size(), when == RefusedClientWatch::kAccepted ? 0u : 1u);
  if (when == RefusedClientWatch::kBytesGoneOut) {
    EXPECT_EQ(refused.received.size(), sent);
  }

  RawClient served(port);
  inside = [&](TcpServer::ClientId client, const std::string&) { server->Send(client, "ok"); };
  served.Send("call");
  ASSERT_TRUE(served.Receives("ok"));
  EXPECT_EQ(server->ClientCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Watch, RefusedClientWatchTest,
    ::testing::Values(RefusedClientWatch{"OnAccept", RefusedClientWatch::kAccepted},
                      RefusedClientWatch{"WhileBytesWait", RefusedClientWatch::kBytesWait},
                      RefusedClientWatch{"WhenTheBytesHaveGoneOut",
                                         RefusedClientWatch::kBytesGoneOut}),
    [](const auto& info) { return std::string(info.param.name); });

// A listener the kernel refuses to watch would never accept: the start fails as for a port
// that cannot be bound, the clients of the port before are closed, and the next start succeeds.
TEST_F(TcpServerTest, ListenerThatCannotBeWatchedFailsTheStart) {
  RawClient before(port);
  ASSERT_TRUE(PumpUntil([&] { return connected.size() == 1; }, kDeadlineMs));
  const int other_port = FreePort();
  refused_watches = 1;
  const bool listening = server->Listen(other_port);
  const int refusals_left = refused_watches;
  refused_watches = 0;
  ASSERT_EQ(refusals_left, 0);
  EXPECT_FALSE(listening);
  EXPECT_EQ(server->Port(), 0);
  EXPECT_EQ(server->ClientCount(), 0u);
  EXPECT_TRUE(PumpUntil([&] { return before.Closed(); }, kDeadlineMs));
  EXPECT_FALSE(RawClient(other_port).connected()) << "a port listened on that nobody accepts";

  ASSERT_TRUE(server->Listen(other_port));
  RawClient after(other_port);
  EXPECT_TRUE(PumpUntil([&] { return connected.size() == 2; }, kDeadlineMs));
}

// Accepting paused (the kernel out of memory for a connection) and the listener then refused
// when it is watched again: the server does not stay deaf, it tries again a while later.
TEST_F(TcpServerTest, ListenerRefusedWhenAcceptingResumesIsWatchedLater) {
  refused_accepts = 1;
  RawClient waiting(port);
  ASSERT_TRUE(waiting.connected());
  const bool paused = PumpUntil([&] { return refused_accepts == 0; }, kDeadlineMs);
  refused_accepts = 0;
  ASSERT_TRUE(paused);
  refused_watches = 1;  // the listener's, when accepting resumes
  const bool accepted = PumpUntil([&] { return connected.size() == 1; }, kDeadlineMs);
  const int refusals_left = refused_watches;
  refused_watches = 0;
  EXPECT_EQ(refusals_left, 0);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(server->Port(), port);

  inside = [&](TcpServer::ClientId client, const std::string&) { server->Send(client, "ok"); };
  waiting.Send("call");
  ASSERT_TRUE(waiting.Receives("ok"));
}

// The size of this process's table of descriptors (FDSize), 0 when it cannot be read.
long DescriptorTableSize() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("FDSize:", 0) == 0) return std::stol(line.substr(7));
  }
  return 0;
}

// Before any seat connects, the table of descriptors already holds those of the 1,024 seats (or
// of as many as the limit of open files lets in): the kernel grows it otherwise while they
// connect, which in a process with threads holds them all up for milliseconds each time. The
// start-up of the program reserves them, and so does the server made by a program that did
// not. Each runs in a child, whose table is as small as a program's that starts with few
// descriptors.
TEST(SeatDescriptorsTest, TheTableHoldsTheSeatsBeforeAnyConnects) {
  const struct {
    const char* name;
    std::function<void()> start;
  } cases[] = {
      {"start-up", [] { ReserveSeatDescriptors(); }},
      {"a server made", [] { MakeEpollTcpServer(); }},
  };
  for (const auto& c : cases) {
    const ChildOutcome child = RunInChild([&] {
      const long before = DescriptorTableSize();
      c.start();
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      const long seats = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1024));
      return std::to_string(before < seats) + " " + std::to_string(DescriptorTableSize() >= seats) +
             " table " + std::to_string(before) + " then " + std::to_string(DescriptorTableSize()) +
             " for " + std::to_string(seats);
    });
    ASSERT_TRUE(child.failure.empty()) << c.name << ": " << child.failure;
    // The table was smaller at first, and then large enough.
    EXPECT_EQ(child.told.substr(0, 3), "1 1") << c.name << ": " << child.told;
  }
}

}  // namespace
}  // namespace vexo
