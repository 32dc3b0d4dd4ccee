// Reply latency of the call server on loopback: the time from sending a message to having its
// 16-byte reply, for 10,000 messages from 1 client and from 200 clients (each client sends its
// next message when the last one is answered), with the program idle and while it speaks a
// call whose closing clip lasts 10 s; beside it the same load against a minimal reply server in
// plain C (the floor). Then the program is filled to 100,000 listed calls and its resident
// memory is read.
//
// The load runs on one half of the CPUs and the server under test (floor and program alike) on
// the other half. Otherwise the kernel now and then runs the load on the server's CPU (the load
// wakes there when a reply is sent) and the server waits whole milliseconds for its own clients,
// which seats on their own PCs never make it do; that alone moved the 200-client p99 by 2x.
//
// Usage: call_bench HOST FLOOR [VEXO]
//   HOST   call_bench_host: the program's start-up with a statistics line (listed calls, memory)
//   FLOOR  call_floor_server
//   VEXO   optional: the built program itself, run in a folder laid out here (latency and
//          memory only; it has no way to tell how many calls it listed)
#include <fcntl.h>
#include <limits.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kReply = ":\xB7\xFE\xCE\xF1\xC6\xF7\xD2\xD1\xBE\xAD\xCF\xEC\xD3\xA6!";
// A listed call that nothing speaks (no request keyword), and a waiter call that is spoken.
const std::string kPlainCall = "A050\r\n\r\nhello";
const std::string kWaiterCall = "A050\r\n\r\n\xB7\xFE\xCE\xF1\xD4\xB1";  // 服务员
// Seat speech 0.4 + 4 x 0.6 s, 0.6 s pause, 10 s closing clip.
constexpr double kAnnouncementSeconds = 13.4;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "call_bench: %s\n", what.c_str());
  std::exit(1);
}

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

int Connect(int port, double timeout_s = 20) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(timeout_s);
  for (;;) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      int one = 1;
      setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return s;
    }
    close(s);
    if (Clock::now() > deadline) Die("cannot connect to port " + std::to_string(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// Sends one message on a blocking socket and reads its reply.
void CallAndWait(int s, const std::string& message) {
  if (write(s, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
    Die("send failed");
  }
  std::string got;
  char buffer[64];
  while (got.size() < kReply.size()) {
    const ssize_t n = read(s, buffer, sizeof buffer);
    if (n <= 0) Die("no reply");
    got.append(buffer, static_cast<std::size_t>(n));
  }
  if (got != kReply) Die("wrong reply");
}

struct Result {
  std::vector<double> latency_us;
  long sent = 0;
  long answered = 0;
  double seconds = 0;
};

// `clients` connections, `total` messages in all; each client sends its next message when the
// last one has been answered.
Result RunLoad(int port, int clients, long total, const std::string& message) {
  std::vector<int> fds(clients);
  std::vector<long> left(clients, total / clients);
  for (long i = 0; i < total % clients; ++i) ++left[i];
  std::vector<Clock::time_point> sent_at(clients);
  std::vector<std::size_t> pending(clients, 0);
  Result r;
  r.latency_us.reserve(total);
  const int ep = epoll_create1(0);
  for (int i = 0; i < clients; ++i) {
    fds[i] = Connect(port);
    fcntl(fds[i], F_SETFL, O_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u32 = static_cast<uint32_t>(i);
    epoll_ctl(ep, EPOLL_CTL_ADD, fds[i], &ev);
  }
  auto send_next = [&](int i) {
    if (left[i] == 0) return;
    --left[i];
    sent_at[i] = Clock::now();
    if (write(fds[i], message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
      Die("send failed");
    }
    ++r.sent;
  };
  const auto start = Clock::now();
  for (int i = 0; i < clients; ++i) send_next(i);
  std::vector<epoll_event> events(256);
  char buffer[4096];
  while (r.answered < r.sent) {
    const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 10000);
    if (n == 0) break;  // nothing for 10 s: replies are missing
    for (int e = 0; e < n; ++e) {
      const int i = static_cast<int>(events[e].data.u32);
      const ssize_t got = read(fds[i], buffer, sizeof buffer);
      if (got <= 0) continue;
      pending[i] += static_cast<std::size_t>(got);
      const auto now = Clock::now();
      while (pending[i] >= kReply.size()) {
        pending[i] -= kReply.size();
        ++r.answered;
        r.latency_us.push_back(std::chrono::duration<double, std::micro>(now - sent_at[i]).count());
        send_next(i);
      }
    }
  }
  r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (int fd : fds) close(fd);
  close(ep);
  return r;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  const std::size_t k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(v.size())));
  return v[std::min(v.size(), std::max<std::size_t>(k, 1)) - 1];
}

// The CPUs for the load and for the server under test: the allowed CPUs split in two halves.
struct CpuSplit {
  cpu_set_t load{}, target{};
  bool split = false;
  std::string text;
};

std::string CpuList(const std::vector<int>& cpus) {
  std::string text;
  for (std::size_t i = 0; i < cpus.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(cpus[i]);
  }
  return text;
}

CpuSplit SplitCpus() {
  CpuSplit s;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
    s.text = "CPUs unknown: load and server not kept apart";
    return s;
  }
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
  }
  if (cpus.size() < 2) {
    s.text = "one CPU: load and server share it";
    return s;
  }
  const std::vector<int> load(cpus.begin(), cpus.begin() + cpus.size() / 2);
  const std::vector<int> target(cpus.begin() + cpus.size() / 2, cpus.end());
  CPU_ZERO(&s.load);
  CPU_ZERO(&s.target);
  for (int c : load) CPU_SET(c, &s.load);
  for (int c : target) CPU_SET(c, &s.target);
  s.split = true;
  s.text = "load on CPUs " + CpuList(load) + ", server on CPUs " + CpuList(target);
  return s;
}

CpuSplit cpu_split;

struct Process {
  pid_t pid = -1;
  FILE* out = nullptr;  // its standard output
  int in = -1;          // its standard input
};

// The target starts alike however the benchmark was started (a shell, a CI step, Python's
// subprocess by fork or by posix_spawn): its standard input and output are its pipes to the
// benchmark, its standard error is the benchmark's, it holds no other descriptor (not the
// benchmark's nor what the benchmark inherited), and its signals are at their defaults and
// unblocked (the benchmark itself ignores SIGPIPE).
Process Spawn(const std::vector<std::string>& argv, const std::string& cwd = {}) {
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) Die("pipe");
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    dup2(from_child[1], STDOUT_FILENO);
    close_range(STDERR_FILENO + 1, ~0U, 0);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (cpu_split.split) sched_setaffinity(0, sizeof cpu_split.target, &cpu_split.target);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  return {pid, fdopen(from_child[0], "r"), to_child[1]};
}

std::string ReadLine(Process& p) {
  char line[512];
  if (!std::fgets(line, sizeof line, p.out)) Die("the target ended");
  return line;
}

void End(Process& p) {
  if (p.pid <= 0) return;
  kill(p.pid, SIGTERM);
  waitpid(p.pid, nullptr, 0);
  p.pid = -1;
  std::fclose(p.out);
  close(p.in);
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// 10 s of a quiet 440 Hz tone, 16-bit mono 22050 Hz.
void WriteClosingClip(const std::string& path) {
  const int rate = 22050, seconds = 10;
  const uint32_t data_bytes = static_cast<uint32_t>(rate * seconds * 2);
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + data_bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate * 2));
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(data_bytes);
  for (int i = 0; i < rate * seconds; ++i) {
    u16(static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(2 * M_PI * 440 * i / rate))));
  }
}

// A folder for the program to run in, with the empty database.
void MakeRunFolder(const std::string& path) {
  const std::string command =
      "mkdir -p '" + path + "' && sqlite3 '" + path + "/vexo.mdb' < '" + VEXO_SCHEMA_SQL + "'";
  if (std::system(command.c_str()) != 0) Die("cannot make " + path + "/vexo.mdb");
}

struct Row {
  std::string target, scenario;
  Result result;
};
std::vector<Row> rows;

void Report(const std::string& target, const std::string& scenario, const Result& r) {
  std::printf(
      "%-6s %-22s sent %6ld answered %6ld  p50 %8.1f us  p99 %8.1f us  max %9.1f us  (%.2f s)\n",
      target.c_str(), scenario.c_str(), r.sent, r.answered, Percentile(r.latency_us, 0.5),
      Percentile(r.latency_us, 0.99),
      r.latency_us.empty() ? NAN : *std::max_element(r.latency_us.begin(), r.latency_us.end()),
      r.seconds);
  std::fflush(stdout);
  rows.push_back({target, scenario, r});
}

// The four loads against a call server on `port`; returns the messages listed meanwhile.
long RunCallServerLoads(const std::string& target, int port) {
  constexpr long kMessages = 10000;
  long listed = 0;
  for (int clients : {1, 200}) {
    Report(target, "idle, " + std::to_string(clients) + " client(s)",
           RunLoad(port, clients, kMessages, kPlainCall));
    listed += kMessages;
  }
  for (int clients : {1, 200}) {
    // A spoken call first; the load runs inside its waits.
    const int caller = Connect(port);
    const auto spoken_at = Clock::now();
    CallAndWait(caller, kWaiterCall);
    ++listed;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const Result r = RunLoad(port, clients, kMessages, kPlainCall);
    listed += kMessages;
    const double into = std::chrono::duration<double>(Clock::now() - spoken_at).count();
    if (into > kAnnouncementSeconds) {
      std::printf("note: the load outlasted the announcement (%.1f s)\n", into);
    }
    Report(target, "announcing, " + std::to_string(clients) + " client(s)", r);
    // Let the announcement end before the next one (whose call must pass the gate).
    const double rest = kAnnouncementSeconds + 1.5 - into;
    if (rest > 0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
    close(caller);
  }
  return listed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: call_bench HOST FLOOR [VEXO]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  cpu_split = SplitCpus();
  if (cpu_split.split) sched_setaffinity(0, sizeof cpu_split.load, &cpu_split.load);
  std::printf("%s\n", cpu_split.text.c_str());
  char dir_template[] = "/tmp/call_bench.XXXXXX";
  const std::string dir = mkdtemp(dir_template);
  const std::string clip = dir + "/closing.wav";
  WriteClosingClip(clip);
  // The targets run without sound card, without display and away from any session bus.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + dir + "/no-bus").c_str(), 1);

  // The floor.
  const int floor_port = FreePort();
  Process floor = Spawn({argv[2], std::to_string(floor_port)});
  ReadLine(floor);
  for (int clients : {1, 200}) {
    Report("floor", "idle, " + std::to_string(clients) + " client(s)",
           RunLoad(floor_port, clients, 10000, kPlainCall));
  }
  End(floor);

  // The program, hosted so that it can tell how many calls it listed, in a folder of its own
  // with the empty database (without one a message box would hold the start-up).
  const std::string host_dir = dir + "/host";
  MakeRunFolder(host_dir);
  const int port = FreePort();
  char host_path[PATH_MAX];
  if (!realpath(argv[1], host_path)) Die(std::string("no ") + argv[1]);
  Process host = Spawn({host_path, std::to_string(port), clip}, host_dir);
  ReadLine(host);  // "listening PORT", after the splash
  const long rss_start = ResidentKb(host.pid);
  long listed = RunCallServerLoads("vexo", port);
  // Up to 100,000 listed calls.
  const Result fill = RunLoad(port, 50, 100000 - listed, kPlainCall);
  listed += fill.answered;
  if (write(host.in, "stats\n", 6) != 6) Die("stats");
  const std::string stats = ReadLine(host);
  std::printf("fill to 100,000: sent %ld answered %ld in %.1f s\n", fill.sent, fill.answered,
              fill.seconds);
  std::printf("expected listed %ld; host says: %s", listed, stats.c_str());
  std::printf("resident memory at start %ld kB\n", rss_start);
  End(host);

  // The built program itself, in a folder of its own.
  if (argc > 3) {
    const std::string run = dir + "/run";
    const int vexo_port = FreePort();
    MakeRunFolder(run);
    std::system(("cp '" + std::string(argv[3]) + "' '" + run + "/vexo'").c_str());
    std::ofstream settings(run + "/catsrvps.dll", std::ios::binary);
    // [服务器], 端口, 尾句播放服务员 in GBK
    settings << "[\xB7\xFE\xCE\xF1\xC6\xF7]\r\n\xB6\xCB\xBF\xDA=" << vexo_port
             << "\r\n\xCE\xB2\xBE\xE4\xB2\xA5\xB7\xC5\xB7\xFE\xCE\xF1\xD4\xB1=" << clip << "\r\n";
    settings.close();
    Process vexo = Spawn({run + "/vexo"}, run);
    RunCallServerLoads("binary", vexo_port);
    std::printf("built program: resident memory after %d listed calls %ld kB\n", 40002,
                ResidentKb(vexo.pid));
    End(vexo);
  }

  // Ratios to the floor.
  for (const auto& row : rows) {
    if (row.target == "floor") continue;
    const std::string base =
        row.scenario.find("200") != std::string::npos ? "idle, 200 client(s)" : "idle, 1 client(s)";
    for (const auto& f : rows) {
      if (f.target == "floor" && f.scenario == base) {
        std::printf(
            "ratio %-6s %-22s p50 %.2fx  p99 %.2fx\n", row.target.c_str(), row.scenario.c_str(),
            Percentile(row.result.latency_us, 0.5) / Percentile(f.result.latency_us, 0.5),
            Percentile(row.result.latency_us, 0.99) / Percentile(f.result.latency_us, 0.99));
      }
    }
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
