// The call server on real loopback TCP: the real socket backend and Qt's event loop, the
// whole window, clients as QTcpSocket in the same thread. Nothing sleeps: the test pumps
// events until what it waits for has happened, with a deadline.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "callserver/call_handling.h"
#include "callserver/call_server.h"
#include "common/gbk.h"
#include "common/widget_text.h"
#include "platform/fake/fake_platform.h"
#include "platform/real/backends.h"
#include "support/free_port.h"
#include "support/pump.h"
#include "window/main_window.h"

namespace vexo {
namespace {

// A client with everything it has received. It connects from `from`, an address of the
// loopback range, so that several seats of their own addresses can be told apart.
struct Client {
  explicit Client(int port, const char* from = "127.0.0.1") {
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
      received += socket.readAll().toStdString();
      if (on_reply) on_reply();
    });
    socket.bind(QHostAddress(QString::fromLatin1(from)));
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  }
  bool WaitConnected() {
    return PumpUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                     kDeadlineMs);
  }
  void Send(const std::string& bytes) {
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string Address() const {
    return socket.localAddress().toString().toStdString() + ":" +
           std::to_string(socket.localPort());
  }
  QTcpSocket socket;
  std::string received;
  std::function<void()> on_reply;
};

class CallServerTcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    p.loop = qt_loop.get();
    p.server = server.get();
    SetCurrentEventLoop(qt_loop.get());
    w = std::make_unique<MainWindow>(p);
    port = FreePort();
    w->PortSettingText = std::to_string(port);
    StartCallServer(*w);
    ASSERT_EQ(server->Port(), port);
  }
  void TearDown() override {
    w.reset();
    SetCurrentEventLoop(nullptr);
  }

  int Rows() const { return w->ui.用户列表框->topLevelItemCount(); }
  std::string Cell(int row, int column) const {
    return ToGbk(w->ui.用户列表框->topLevelItem(row)->text(column));
  }
  std::string Replies(int n) const {
    std::string out;
    for (int i = 0; i < n; ++i) out += reply;
    return out;
  }

  FakePlatform p;  // the recording fakes; loop and server replaced by the real ones
  std::unique_ptr<EventLoop> qt_loop = MakeQtEventLoop();
  std::unique_ptr<TcpServer> server = MakeEpollTcpServer();
  std::unique_ptr<MainWindow> w;
  int port = 0;
  const std::string reply = Gbk(":服务器已经响应!");
};

TEST_F(CallServerTcpTest, EveryDeliveryGetsExactlyTheSixteenByteReply) {
  ASSERT_EQ(reply.size(), 16u);
  Client c(port);
  ASSERT_TRUE(c.WaitConnected());
  c.Send("x");
  ASSERT_TRUE(PumpUntil([&] { return c.received.size() >= 16; }, kDeadlineMs));
  EXPECT_EQ(c.received, reply);
  c.Send(Gbk("A050\r\n\r\n你好"));
  ASSERT_TRUE(PumpUntil([&] { return c.received.size() >= 32; }, kDeadlineMs));
  EXPECT_EQ(c.received, Replies(2));
  ASSERT_EQ(Rows(), 2);
  EXPECT_EQ(Cell(0, 0), "x");
  EXPECT_EQ(Cell(1, 0), "A050");
  EXPECT_EQ(Cell(1, 1), "127.0.0.1");
  EXPECT_EQ(Cell(1, 2), Gbk("你好"));
  EXPECT_EQ(w->LastClientAddress, c.Address());
  // The connection stays open after the replies.
  EXPECT_EQ(c.socket.state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(server->ClientCount(), 1u);
}

TEST_F(CallServerTcpTest, TwoClientsEachGetTheirOwnReplies) {
  Client c1(port);
  ASSERT_TRUE(c1.WaitConnected());
  Client c2(port);
  ASSERT_TRUE(c2.WaitConnected());
  ASSERT_TRUE(PumpUntil([&] { return w->LastClientAddress == c2.Address(); }, kDeadlineMs));
  c1.Send("one");
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 1 && c1.received.size() >= 16; }, kDeadlineMs));
  c2.Send("two");
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 2 && c2.received.size() >= 16; }, kDeadlineMs));
  c1.Send("three");
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 3 && c1.received.size() >= 32; }, kDeadlineMs));
  EXPECT_EQ(c1.received, Replies(2));
  EXPECT_EQ(c2.received, Replies(1));
  EXPECT_EQ(Cell(0, 0), "one");
  EXPECT_EQ(Cell(1, 0), "two");
  EXPECT_EQ(Cell(2, 0), "three");
}

// Seats stay connected: each call is listed and logged with the IP of the seat that sent it,
// not of the seat that connected last.
TEST_F(CallServerTcpTest, ACallShowsTheIpOfItsSender) {
  Client first(port, "127.0.0.2");
  ASSERT_TRUE(first.WaitConnected());
  ASSERT_TRUE(PumpUntil([&] { return w->LastClientAddress == first.Address(); }, kDeadlineMs));
  Client second(port, "127.0.0.3");
  ASSERT_TRUE(second.WaitConnected());
  ASSERT_TRUE(PumpUntil([&] { return w->LastClientAddress == second.Address(); }, kDeadlineMs));
  const struct {
    Client* sender;
    const char* ip;
  } calls[] = {{&first, "127.0.0.2"}, {&second, "127.0.0.3"}, {&first, "127.0.0.2"}};
  for (int row = 0; row < static_cast<int>(std::size(calls)); ++row) {
    calls[row].sender->Send(Gbk("A050\r\n\r\n你好"));
    ASSERT_TRUE(PumpUntil([&] { return Rows() == row + 1; }, kDeadlineMs)) << row;
    EXPECT_EQ(Cell(row, 1), calls[row].ip) << row;
  }
  FlushLog(*w);
  const std::string log = ToGbk(w->ui.状态编辑框->toPlainText());
  std::vector<std::string> logged;
  const std::string call_line = Gbk(":客户机发来消息(");
  for (std::size_t at = 0; (at = log.find(call_line, at)) != std::string::npos;) {
    at += call_line.size();
    logged.push_back(log.substr(at, log.find(')', at) - at));
  }
  EXPECT_EQ(logged, (std::vector<std::string>{"127.0.0.2", "127.0.0.3", "127.0.0.2"}));
}

// A client that reads slowly: what the kernel does not take waits in the server's queue, and a
// send made while bytes wait there queues behind them, also when the kernel has room again by
// then (the client read some, and no event has been processed since).
TEST_F(CallServerTcpTest, SendsToASlowClientArriveWholeAndInOrder) {
  TcpServer::ClientId id = 0;
  auto handle = server->on_data;
  server->on_data = [&](TcpServer::ClientId client, const std::string& address,
                        const std::string& bytes) {
    id = client;
    handle(client, address, bytes);
  };
  // A plain socket, read only when the test says so.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
  std::string received;
  const auto read_some = [&](std::size_t at_most) {
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, std::min(sizeof buffer, at_most), MSG_DONTWAIT);
    if (n > 0) received.append(buffer, static_cast<std::size_t>(n));
    return n > 0;
  };
  ASSERT_EQ(::send(fd, "hello", 5, 0), 5);
  ASSERT_TRUE(PumpUntil(
      [&] {
        read_some(16 - received.size());
        return received.size() == 16;
      },
      kDeadlineMs));
  EXPECT_EQ(received, reply);
  received.clear();

  // Far more than loopback buffers hold: most of it waits in the server's queue.
  std::string first(32 << 20, 'a');
  for (std::size_t i = 0; i < first.size(); i += 4096) first[i] = static_cast<char>('A' + i % 26);
  server->Send(id, first);
  // The client takes 64 KiB (less than any kernel took at once) without the server processing
  // any event, so the kernel has room for the server again.
  while (received.size() < (64u << 10)) {
    pollfd readable{fd, POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, kDeadlineMs), 1);
    read_some((64u << 10) - received.size());
  }
  const std::string second = "the next reply";
  server->Send(id, second);
  ASSERT_TRUE(PumpUntil(
      [&] {
        while (read_some(SIZE_MAX)) {
        }
        return received.size() >= first.size() + second.size();
      },
      kDeadlineMs))
      << received.size();
  close(fd);
  EXPECT_TRUE(received == first + second) << "bytes out of order or lost";
  EXPECT_EQ(Cell(0, 0), "hello");
}

TEST_F(CallServerTcpTest, ClientThatLeavesDuringItsAnnouncementIsForgottenWithoutHarm) {
  Client c1(port);
  Client c2(port);
  ASSERT_TRUE(c1.WaitConnected());
  ASSERT_TRUE(c2.WaitConnected());
  ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 2; }, kDeadlineMs));
  // These run inside the announcement's waits: the caller leaves on its reply, and another
  // client calls meanwhile.
  std::size_t chords_at_c2_reply = 99;
  std::size_t clients_at_c2_reply = 99;
  c1.on_reply = [&] {
    c1.socket.abort();
    c2.Send("hello");
  };
  c2.on_reply = [&] {
    chords_at_c2_reply = p.log.Count("chord");
    clients_at_c2_reply = server->ClientCount();
  };
  c1.Send(Gbk("B12\r\n\r\n网管"));
  ASSERT_TRUE(PumpUntil([&] { return p.log.Count("chord") == 2; }, kDeadlineMs));
  EXPECT_EQ(c1.received, reply);
  EXPECT_EQ(c2.received, reply);
  EXPECT_EQ(chords_at_c2_reply, 1u);   // answered in the middle of the announcement
  EXPECT_EQ(clients_at_c2_reply, 1u);  // the caller was already forgotten
  EXPECT_EQ(Rows(), 2);

  // A client that sends and leaves at once is still listed; its reply goes nowhere.
  Client c3(port);
  ASSERT_TRUE(c3.WaitConnected());
  c3.Send("bye");
  c3.socket.disconnectFromHost();
  ASSERT_TRUE(PumpUntil([&] { return Rows() == 3 && server->ClientCount() == 1; }, kDeadlineMs));
  c2.Send("still here");
  ASSERT_TRUE(PumpUntil([&] { return c2.received.size() >= 32; }, kDeadlineMs));
  EXPECT_EQ(c2.received, Replies(2));
}

TEST_F(CallServerTcpTest, StopAndStartOnAnotherPortAfterAReload) {
  Client c1(port);
  ASSERT_TRUE(c1.WaitConnected());
  StopCallServer(*w);
  EXPECT_EQ(server->Port(), 0);
  // A stopped server has no clients and accepts none.
  EXPECT_TRUE(PumpUntil([&] { return c1.socket.state() == QAbstractSocket::UnconnectedState; },
                        kDeadlineMs));
  Client refused(port);
  EXPECT_TRUE(PumpUntil([&] { return refused.socket.state() == QAbstractSocket::UnconnectedState; },
                        kDeadlineMs));
  EXPECT_EQ(refused.socket.error(), QAbstractSocket::ConnectionRefusedError);

  const int new_port = FreePort();
  w->PortSettingText = std::to_string(new_port);  // as a reload of the settings leaves it
  StartCallServer(*w);
  EXPECT_EQ(server->Port(), new_port);
  EXPECT_EQ(Title(w.get()), Gbk("Orvane.语音主服务器     当前服务器正常运行！"));
  Client c2(new_port);
  ASSERT_TRUE(c2.WaitConnected());
  c2.Send("again");
  ASSERT_TRUE(PumpUntil([&] { return c2.received.size() >= 16; }, kDeadlineMs));
  EXPECT_EQ(c2.received, reply);
}

TEST_F(CallServerTcpTest, StartOnAPortInUseFailsVisibly) {
  QTcpServer other;
  ASSERT_TRUE(other.listen(QHostAddress::AnyIPv4, 0));
  w->PortSettingText = std::to_string(other.serverPort());
  FlushLog(*w);  // what start-up logged, before the box is emptied
  w->ui.状态编辑框->clear();
  StartCallServer(*w);
  EXPECT_EQ(server->Port(), 0);
  EXPECT_EQ(Title(w.get()), Gbk("Orvane.语音主服务器     服务器启动失败！"));
  EXPECT_EQ(StatusPart(*w, 1), Gbk("Orvane.语音主服务器     服务器启动失败！"));
  FlushLog(*w);
  EXPECT_NE(ToGbk(w->ui.状态编辑框->toPlainText()).find(Gbk(":Orvane.服务器启动失败！")),
            std::string::npos);
}

// Connections that stay and send nothing cannot lock the seats out: at 1,024 clients, a new one
// takes the place of the one that has been idle longest.
TEST_F(CallServerTcpTest, AtTheLimitTheLongestIdleClientMakesRoom) {
  const auto connected = [](const Client& c) {
    return c.socket.state() == QAbstractSocket::ConnectedState;
  };
  std::vector<std::unique_ptr<Client>> clients;
  const auto add_one = [&] {
    clients.push_back(std::make_unique<Client>(port));
    const std::size_t want = clients.size();
    return PumpUntil([&] { return connected(*clients.back()) && server->ClientCount() == want; },
                     kDeadlineMs);
  };
  ASSERT_TRUE(add_one());  // the oldest, idle from now on
  ASSERT_TRUE(add_one());  // old too, but it will call
  Client* idle = clients[0].get();
  Client* caller = clients[1].get();
  for (int i = 2; i < 1024; ++i) clients.push_back(std::make_unique<Client>(port));
  ASSERT_TRUE(PumpUntil([&] { return server->ClientCount() == 1024; }, kDeadlineMs))
      << server->ClientCount();
  caller->Send("still here");
  ASSERT_TRUE(PumpUntil([&] { return caller->received.size() >= 16; }, kDeadlineMs));

  // The new client is admitted at once; the idle one is closed, the caller is not.
  Client seat(port);
  ASSERT_TRUE(seat.WaitConnected());
  seat.Send(Gbk("A050\r\n\r\n你好"));
  ASSERT_TRUE(PumpUntil([&] { return seat.received.size() >= 16; }, kDeadlineMs));
  EXPECT_EQ(seat.received, reply);
  ASSERT_TRUE(PumpUntil([&] { return !connected(*idle); }, kDeadlineMs));
  EXPECT_EQ(server->ClientCount(), 1024u);
  EXPECT_TRUE(connected(*caller));

  // Each further one closes the next idlest: never the caller, never the new seat.
  std::vector<std::unique_ptr<Client>> more;
  for (int i = 0; i < 8; ++i) {
    more.push_back(std::make_unique<Client>(port));
    ASSERT_TRUE(more.back()->WaitConnected());
  }
  ASSERT_TRUE(PumpUntil(
      [&] {
        int closed = 0;
        for (std::size_t i = 2; i < clients.size(); ++i) closed += !connected(*clients[i]);
        return closed == 8 && server->ClientCount() == 1024;
      },
      kDeadlineMs));
  EXPECT_TRUE(connected(*caller));
  EXPECT_TRUE(connected(seat));
  caller->Send("again");
  seat.Send("again");
  ASSERT_TRUE(PumpUntil([&] { return caller->received.size() >= 32 && seat.received.size() >= 32; },
                        kDeadlineMs));
}

// A client that sends megabytes without a line break: each delivery is at most 64 KiB, every
// one is answered, listed with the start of its text and counted, and nothing is lost or
// added.
TEST_F(CallServerTcpTest, OneDeliveryIsAtMostSixtyFourKibibytes) {
  std::vector<std::string> deliveries;
  auto handle = server->on_data;
  server->on_data = [&](TcpServer::ClientId client, const std::string& address,
                        const std::string& bytes) {
    deliveries.push_back(bytes);
    handle(client, address, bytes);
  };
  Client c(port);
  ASSERT_TRUE(c.WaitConnected());
  std::string sent;
  for (int i = 0; sent.size() < 3'000'000; ++i) sent += "seat" + std::to_string(i) + ";";
  c.Send(sent);
  std::string delivered;
  std::size_t seen = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (; seen < deliveries.size(); ++seen) {
          EXPECT_LE(deliveries[seen].size(), 65536u) << seen;
          delivered += deliveries[seen];
        }
        return delivered.size() >= sent.size();
      },
      kDeadlineMs))
      << delivered.size();
  EXPECT_TRUE(delivered == sent);
  ASSERT_EQ(Rows(), static_cast<int>(deliveries.size()));
  for (int row = 0; row < Rows(); ++row) {
    ASSERT_TRUE(Cell(row, 0) == ShownText(deliveries[row])) << row;
  }
  ASSERT_TRUE(PumpUntil([&] { return c.received.size() >= deliveries.size() * 16; }, kDeadlineMs));
  EXPECT_EQ(c.received, Replies(Rows()));
  EXPECT_GE(Rows(), 46);  // 3 MB in pieces of 64 KiB at most
  EXPECT_EQ(StatusPart(*w, 0), Gbk("在线机器呼叫次数： ") + std::to_string(Rows()));
}

}  // namespace
}  // namespace vexo
