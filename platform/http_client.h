#pragma once
#include <optional>
#include <string>

namespace vexo {

// A synchronous HTTP client for the web time: the caller's thread waits in the call.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // One GET of `address` (GBK text; an http or https address). Redirections are not followed
  // and the status is not looked at: the value of the "Date" header of whatever response
  // arrives, without surrounding blanks. Nothing when no response arrived within
  // `limit_ms` (for connecting and for the whole request alike), the request failed, or the
  // response has no "Date" header.
  virtual std::optional<std::string> GetDateHeader(const std::string& address, int limit_ms) = 0;
};

}  // namespace vexo
