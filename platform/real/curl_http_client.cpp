// The web time's HTTP client on libcurl's easy interface: one handle per request, released at
// its end, so nothing carries over from one request to the next.
//
// Only the head of the response is needed: the transfer stops at the blank line that ends the
// final head, so a body that is slow, endless, cut short or never sent costs nothing once the
// "Date" header is in.
#include <curl/curl.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "common/gbk.h"
#include "platform/real/backends.h"

namespace vexo {
namespace {

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// What the header lines of the response have told so far. An interim response (1xx) starts
// again with the next status line.
struct Head {
  int status = 0;
  bool complete = false;
  std::optional<std::string> date;
};

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto& head = *static_cast<Head*>(user);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    head = Head{};
    const auto blank = line.find(' ');
    if (blank != std::string::npos) head.status = std::atoi(line.c_str() + blank + 1);
  } else if (line == "\r\n" || line == "\n") {
    head.complete = head.status >= 200;
    // The final head is in: taking no more ends the transfer here (CURLE_WRITE_ERROR).
    if (head.complete) return 0;
  } else if (!head.date && line.size() >= 5 && strncasecmp(line.c_str(), "date:", 5) == 0) {
    head.date = Trimmed(line.substr(5));
  }
  return size * count;
}

// The body is of no use (the transfer ends before it; this is a safeguard).
size_t OnBody(char*, size_t, size_t, void*) { return 0; }

class CurlHttpClient final : public HttpClient {
 public:
  CurlHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~CurlHttpClient() override { curl_global_cleanup(); }

  std::optional<std::string> GetDateHeader(const std::string& address, int limit_ms) override {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return std::nullopt;
    const std::string url = GbkToUtf8(address);
    Head head;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // The address comes from the settings file: nothing but http and https is fetched.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // The window thread waits in this call: it must not wait for as long as the server likes.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limit_ms));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit_ms));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A proxy's answer to CONNECT is no head of the web server's.
    curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    const bool arrived = result == CURLE_OK || (result == CURLE_WRITE_ERROR && head.complete);
    if (!arrived || !head.complete) return std::nullopt;
    return head.date;
  }
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient() { return std::make_unique<CurlHttpClient>(); }

}  // namespace vexo
