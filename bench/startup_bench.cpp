// Start-up of the real program against bare_window (limit C), in the same run and
// taking turns: time from just before exec to the end of the first swap, and the peak
// resident size at that moment. The first_frame_probe library, preloaded into both,
// takes the reading and ends the process, so neither program is changed for it.
//
// Prints "key value" lines; scripts/bench.sh turns them into its table.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Options {
  std::string game = TOBRIN_BINARY_DIR "/tobrin";
  std::string bare = TOBRIN_BINARY_DIR "/bench/bare_window";
  std::string probe = TOBRIN_BINARY_DIR "/bench/first_frame_probe.so";
  std::string dataDir = TOBRIN_SOURCE_DIR "/data";
  int runs = 10;
  int timeoutMs = 60000;
};

struct Reading {
  bool ok = false;
  double ms = 0.0;
  long rssKb = 0;
  int status = 0;
};

long long MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Reads everything the child and its probe write until the pipe closes or time runs out.
std::string ReadAll(int fd, int timeoutMs, bool& timedOut) {
  std::string text;
  const long long deadline = MonotonicNs() + static_cast<long long>(timeoutMs) * 1000000LL;
  timedOut = false;
  for (;;) {
    const long long left = (deadline - MonotonicNs()) / 1000000LL;
    if (left <= 0) {
      timedOut = true;
      return text;
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[512];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return text;
    text.append(buf, static_cast<size_t>(n));
  }
}

long long Field(const std::string& text, const char* key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return -1;
  return std::atoll(text.c_str() + at + std::strlen(key));
}

// One start of `program` in `cwd` with the probe preloaded.
Reading Launch(const Options& o, const std::string& program, const char* argument,
               const std::string& cwd) {
  Reading r;
  int fds[2];
  if (pipe(fds) != 0) return r;
  const pid_t pid = fork();
  if (pid < 0) return r;
  if (pid == 0) {
    close(fds[0]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::string preload = o.probe;
    if (const char* old = std::getenv("LD_PRELOAD")) preload += std::string(":") + old;
    setenv("LD_PRELOAD", preload.c_str(), 1);
    setenv("TOBRIN_PROBE_FD", std::to_string(fds[1]).c_str(), 1);
    // A sound device that opens, so the game's sound start-up is part of the figure.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    char line[64];
    const int len = std::snprintf(line, sizeof line, "start_ns %lld\n", MonotonicNs());
    if (write(fds[1], line, static_cast<size_t>(len)) != len) _exit(126);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument), nullptr};
    execv(program.c_str(), argv);
    _exit(127);
  }
  close(fds[1]);
  bool timedOut = false;
  const std::string text = ReadAll(fds[0], o.timeoutMs, timedOut);
  close(fds[0]);
  if (timedOut) kill(pid, SIGKILL);
  rusage usage{};
  wait4(pid, &r.status, 0, &usage);
  const long long start = Field(text, "start_ns ");
  const long long end = Field(text, "probe_ns ");
  if (timedOut || start < 0 || end < 0) return r;
  r.ok = true;
  r.ms = static_cast<double>(end - start) / 1e6;
  // The probe's own reading and the kernel's at exit agree but for the exit itself.
  r.rssKb = std::max(static_cast<long>(Field(text, "probe_maxrss_kb ")), usage.ru_maxrss);
  return r;
}

unsigned long long FolderBytes(const std::string& dir) {
  unsigned long long total = 0;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const size_t eq = a.find('=');
    const std::string key = a.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
    if (key == "--game") {
      o.game = value;
    } else if (key == "--bare") {
      o.bare = value;
    } else if (key == "--probe") {
      o.probe = value;
    } else if (key == "--data") {
      o.dataDir = value;
    } else if (key == "--runs") {
      o.runs = std::max(1, std::atoi(value.c_str()));
    } else {
      std::fprintf(stderr,
                   "usage: startup_bench [--runs=N] [--game=PATH] [--bare=PATH] [--probe=PATH] "
                   "[--data=DIR]\n");
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return 2;
  // The game; limit C; and limit C drawing once what the game's first frame makes the
  // renderer build, which tells the renderer's share of the game's figures.
  struct Subject {
    const char* name;
    const std::string* program;
    const char* argument;
    std::vector<double> ms;
    long peakKb = 0;
  };
  Subject subjects[] = {{"game", &o.game, nullptr, {}, 0},
                        {"bare", &o.bare, nullptr, {}, 0},
                        {"bare_drawn", &o.bare, "--draw", {}, 0}};
  const int count = static_cast<int>(sizeof subjects / sizeof subjects[0]);
  int failures = 0;
  for (int i = 0; i < o.runs; ++i) {
    // A different order each run, so a drift in the machine's state touches all alike.
    for (int k = 0; k < count; ++k) {
      Subject& s = subjects[(k + i) % count];
      const Reading r = Launch(o, *s.program, s.argument, o.dataDir);
      if (!r.ok) {
        ++failures;
        std::fprintf(stderr, "startup_bench: %s run %d gave no first frame (status 0x%x)\n", s.name,
                     i, r.status);
        continue;
      }
      std::printf("run_%s_ms %.2f rss_kb %ld\n", s.name, r.ms, r.rssKb);
      s.ms.push_back(r.ms);
      s.peakKb = std::max(s.peakKb, r.rssKb);
    }
  }
  const unsigned long long dataBytes = FolderBytes(o.dataDir);
  for (const Subject& s : subjects) {
    std::printf("startup_%s_median_ms %.2f\n", s.name, Median(s.ms));
    std::printf("peak_rss_%s_kb %ld\n", s.name, s.peakKb);
  }
  const double game = Median(subjects[0].ms), bare = Median(subjects[1].ms);
  std::printf("startup_ratio %.3f\n", bare > 0.0 ? game / bare : 0.0);
  std::printf("data_bytes %llu\n", dataBytes);
  std::printf("rss_budget_kb %llu\n",
              static_cast<unsigned long long>(subjects[1].peakKb) + 2 * dataBytes / 1024);
  std::printf("startup_failures %d\n", failures);
  return failures == 0 ? 0 : 1;
}
