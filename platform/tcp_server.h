#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace vexo {

// TCP server of the call protocol. Its two events are delivered as window events, in the order
// of arrival: the backend takes the bytes and the client's address of everything that has
// arrived before it runs a handler, so a handler that waits still sees the next connection or
// message (of any client) nested inside its wait.
class TcpServer {
 public:
  using ClientId = std::uint64_t;
  virtual ~TcpServer() = default;
  // Listens on the port on all IPv4 interfaces; 0 stops listening. True when listening.
  // Ports outside 1..65535, and ports that cannot be bound, leave the server not listening.
  // A server that does not listen has no clients: its connections are closed.
  virtual bool Listen(int port) = 0;
  // The port listened on; 0 when not listening.
  virtual int Port() const = 0;
  // Sends to a connected client; a client that has gone is skipped without harm.
  virtual void Send(ClientId client, const std::string& bytes) = 0;
  // Number of open client connections.
  virtual std::size_t ClientCount() const = 0;
  // address: dotted IPv4 address, a colon and the port in decimal.
  std::function<void(ClientId client, const std::string& address)> on_connected;
  std::function<void(ClientId client, const std::string& address, const std::string& bytes)>
      on_data;
};

}  // namespace vexo
