// The web time's real HTTP client (libcurl) against web servers of the test on loopback.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/clock.h"
#include "platform/real/backends.h"
#include "support/loopback_http_server.h"

namespace vexo {
namespace {

using Mode = LoopbackHttpServer::Mode;

constexpr const char* kDate = "Tue, 15 Nov 1994 08:12:31 GMT";

// An answer counts as prompt when it is in well before the limit, however busy the machine:
// the loopback exchange itself takes milliseconds.
constexpr int kPromptMs = kWebTimeLimitMs - 1000;

class CurlHttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Loopback only, whatever proxy the environment names.
    setenv("no_proxy", "*", 1);
    setenv("NO_PROXY", "*", 1);
  }
  std::unique_ptr<HttpClient> client = MakeCurlHttpClient();
};

TEST_F(CurlHttpClientTest, DateHeaderOfWhateverAnswerArrives) {
  const std::string date_line = std::string("Date: ") + kDate + "\r\n";
  struct Case {
    const char* what;
    std::string answer;
    Mode mode;
    std::optional<std::string> date;
  } cases[] = {
      {"200", "HTTP/1.1 200 OK\r\n" + date_line + "Content-Length: 2\r\n\r\nok", Mode::kAnswer,
       kDate},
      {"404 page", "HTTP/1.1 404 Not Found\r\n" + date_line + "Content-Length: 9\r\n\r\nnot found",
       Mode::kAnswer, kDate},
      {"500 without body", "HTTP/1.0 500 Internal Server Error\r\n" + date_line + "\r\n",
       Mode::kAnswer, kDate},
      {"header name in lower case, blanks around the value",
       std::string("HTTP/1.1 200 OK\r\ndate:   ") + kDate + "  \r\nContent-Length: 0\r\n\r\n",
       Mode::kAnswer, kDate},
      {"no Date header", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", Mode::kAnswer,
       std::nullopt},
      {"an interim answer's Date does not count",
       "HTTP/1.1 100 Continue\r\n" + date_line + "\r\nHTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n",
       Mode::kAnswer, std::nullopt},
      // The head is all that is needed: the transfer ends with the final head, so a body that
      // never ends, never comes or is cut off does not make the client wait for the limit and
      // throw the Date away.
      {"head, then a body that never ends",
       "HTTP/1.1 200 OK\r\n" + date_line + "Content-Length: 100000\r\n\r\nstart",
       Mode::kAnswerThenStall, kDate},
      {"head, then nothing", "HTTP/1.1 200 OK\r\n" + date_line + "Content-Length: 1000\r\n\r\n",
       Mode::kAnswerThenStall, kDate},
      {"head, then closed before the body",
       "HTTP/1.1 200 OK\r\n" + date_line + "Content-Length: 1000\r\n\r\n", Mode::kAnswer, kDate},
      {"chunked head, then nothing",
       "HTTP/1.1 200 OK\r\n" + date_line + "Transfer-Encoding: chunked\r\n\r\n",
       Mode::kAnswerThenStall, kDate},
      {"100 Continue, final head, then nothing",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n" + date_line +
           "Content-Length: 1000\r\n\r\n",
       Mode::kAnswerThenStall, kDate},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n", Mode::kAnswer, std::nullopt},
  };
  for (const Case& c : cases) {
    LoopbackHttpServer server(c.answer, c.mode);
    ASSERT_NE(server.Port(), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client->GetDateHeader(server.Address(), kWebTimeLimitMs), c.date) << c.what;
    EXPECT_LT(timer.elapsed(), kPromptMs) << c.what;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << c.what;
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")), "GET / HTTP/1.1") << c.what;
  }
}

TEST_F(CurlHttpClientTest, RedirectionIsNotFollowed) {
  LoopbackHttpServer elsewhere(
      "HTTP/1.1 200 OK\r\nDate: Sun, 31 Dec 2023 20:00:00 GMT\r\nContent-Length: 0\r\n\r\n",
      Mode::kAnswer);
  LoopbackHttpServer server("HTTP/1.1 302 Found\r\nLocation: " + elsewhere.Address() +
                                "\r\nDate: " + kDate + "\r\nContent-Length: 0\r\n\r\n",
                            Mode::kAnswer);
  EXPECT_EQ(client->GetDateHeader(server.Address(), kWebTimeLimitMs), kDate);
  EXPECT_TRUE(elsewhere.Requests().empty());
}

// No final head, no answer: the Date of an unfinished or interim head does not count.
TEST_F(CurlHttpClientTest, AServerThatNeverAnswersIsGivenUpAfterTheLimit) {
  const std::string date_line = std::string("Date: ") + kDate + "\r\n";
  const struct {
    const char* what;
    std::string answer;
    Mode mode;
  } cases[] = {
      {"nothing at all", "", Mode::kNeverAnswer},
      {"a head without its blank line", "HTTP/1.1 200 OK\r\n" + date_line, Mode::kAnswerThenStall},
      {"only an interim head", "HTTP/1.1 100 Continue\r\n" + date_line + "\r\n",
       Mode::kAnswerThenStall},
  };
  for (const auto& c : cases) {
    LoopbackHttpServer server(c.answer, c.mode);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client->GetDateHeader(server.Address(), kWebTimeLimitMs), std::nullopt) << c.what;
    const auto took = timer.elapsed();
    EXPECT_GE(took, kWebTimeLimitMs - 100) << c.what;
    // Given up, not waited out: a loaded machine may be slow to notice the limit.
    EXPECT_LT(took, kWebTimeLimitMs + 60000) << c.what;
    EXPECT_EQ(server.Requests().size(), 1u) << c.what;
  }
}

TEST_F(CurlHttpClientTest, NoServerOrNoWebAddressGivesNothingAtOnce) {
  int closed_port;
  {
    LoopbackHttpServer gone("", Mode::kAnswer);
    closed_port = gone.Port();
  }
  for (const std::string& address : {"http://127.0.0.1:" + std::to_string(closed_port) + "/",
                                     std::string("file:///etc/hostname"), std::string("")}) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(client->GetDateHeader(address, kWebTimeLimitMs), std::nullopt) << address;
    EXPECT_LT(timer.elapsed(), kPromptMs) << address;
  }
}

}  // namespace
}  // namespace vexo
