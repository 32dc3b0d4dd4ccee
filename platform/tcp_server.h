#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace vexo {

// TCP server of the call protocol. Events are delivered as window events.
class TcpServer {
 public:
  using ClientId = std::uint64_t;
  virtual ~TcpServer() = default;
  // Listens on the port on all IPv4 interfaces; 0 stops listening. True when listening.
  virtual bool Listen(int port) = 0;
  virtual int Port() const = 0;
  virtual void Send(ClientId client, const std::string& bytes) = 0;
  // address: dotted IPv4 address, a colon and the port.
  std::function<void(ClientId client, const std::string& address)> on_connected;
  std::function<void(ClientId client, const std::string& address, const std::string& bytes)> on_data;
};

}  // namespace vexo
