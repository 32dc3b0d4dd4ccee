#include "platform/real/backends.h"

namespace vexo {
namespace {
class NoServer final : public TcpServer {
 public:
  bool Listen(int port) override { port_ = port; return false; }
  int Port() const override { return port_; }
  void Send(ClientId, const std::string&) override {}
 private:
  int port_ = 0;
};
}  // namespace
std::unique_ptr<TcpServer> MakeQtTcpServer() { return std::make_unique<NoServer>(); }
}  // namespace vexo
