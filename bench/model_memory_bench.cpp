// Memory of a play scene whose tanks all use one large hull: a copy of the game's data
// with the hull file replaced by one face of many vertices (about 30 MiB of text) and a
// play list of N tanks. Each N is built in a child process of its own, in-process as the
// game builds it (the title scene at construction, the play scene on Enter), so one
// count's pages never weigh on the next. Shared models cost one copy whatever N is;
// models read per object cost a copy per tank.
//
// Prints "key value" lines; scripts/bench.sh turns them into its table.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/win_main.h"
#include "common/frame_clock.h"
#include "platform/win.h"
#include "support/gl_context.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string dataDir = TOBRIN_SOURCE_DIR "/data";
  std::vector<int> tanks = {1, 10, 40};
  int vertices = 2000000;
};

int g_boxes = 0;
// A box must not stop the run; its text still goes out.
int RecordBox(HWND, const char* text, const char* caption, UINT) {
  ++g_boxes;
  std::fprintf(stderr, "message box: [%s] %s\n", caption ? caption : "", text ? text : "");
  return IDOK;
}

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A field of /proc/self/status in KiB (VmRSS, VmHWM), or -1.
long StatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t len = std::strlen(key);
  while (std::getline(in, line)) {
    if (line.compare(0, len, key) == 0 && line.size() > len && line[len] == ':') {
      return std::atol(line.c_str() + len + 1);
    }
  }
  return -1;
}

double Mib(long kb) { return static_cast<double>(kb) / 1024.0; }

// One group of one face whose outline is the real deck's, followed by filler vertices
// that the face keeps and never draws.
bool WriteLargeHull(const fs::path& path, int vertices) {
  std::ofstream out(path, std::ios::binary);
  out << "tank hull\n1\nhull\n1 " << vertices << "\nface 0 deck\n"
      << "-1800 2300 1950 2800 1950\n0 1800 -250\n0 0 -1 0 1\n1 0 0 0 0\n0 -1 0 1 0\n"
      << "0 0 0 0\n3826\n";
  const char* corners[4] = {"-1950 1800 2300", "1950 1800 2300", "1950 1800 -2800",
                            "-1950 1800 -2800"};
  for (const char* c : corners) out << "0 0\n0 1 0\n" << c << "\n";
  for (int i = 4; i < vertices; ++i) out << "0 0\n0 1 0\n0 0 0\n";
  out << "end of face 0\n--\nend of group\n--\n--\n";
  return static_cast<bool>(out);
}

// The player's tank and n - 1 enemies in a row beside it, out of each other's way.
bool WritePlayList(const fs::path& path, int n) {
  std::ofstream out(path, std::ios::binary);
  out << "battlefield objects\n" << n << "\nplayer\n0 200000 0 48000\n";
  for (int i = 1; i < n; ++i) out << "enemy\n1 " << 200000 + 8000 * i << " 0 60000\n";
  return static_cast<bool>(out);
}

// The child: build the title and the play scene, report, free the play scene, report.
int MeasureScenes(int tanks) {
  platform::SetMessageBoxHook(RecordBox);
  if (!testing_gl::MakeCurrent(800, 600)) {
    std::fprintf(stderr, "model_memory_bench: no GL context (is DISPLAY set?)\n");
    return 1;
  }
  g_width = 800;
  g_height = 600;
  g_hDC = GetDC(nullptr);
  SetupGLState();
  const long baseKb = StatusKb("VmRSS");
  double t0 = NowMs();
  g_app = new GameApp();
  const double titleMs = NowMs() - t0;
  const long titleKb = StatusKb("VmRSS");
  t0 = NowMs();
  g_app->KeyDown(VK_RETURN);
  const double playMs = NowMs() - t0;
  const long playKb = StatusKb("VmRSS");
  const long peakKb = StatusKb("VmHWM");
  const bool inPlay = g_app->onDraw == &GameApp::DrawPlay;
  g_app->FreePlayScene();
  const long freedKb = StatusKb("VmRSS");
  const char* k = "model_memory";
  std::printf("%s_%d_in_play %d\n", k, tanks, inPlay ? 1 : 0);
  std::printf("%s_%d_base_rss_mib %.1f\n", k, tanks, Mib(baseKb));
  std::printf("%s_%d_title_rss_mib %.1f\n", k, tanks, Mib(titleKb));
  std::printf("%s_%d_play_rss_mib %.1f\n", k, tanks, Mib(playKb));
  std::printf("%s_%d_peak_rss_mib %.1f\n", k, tanks, Mib(peakKb));
  std::printf("%s_%d_after_free_rss_mib %.1f\n", k, tanks, Mib(freedKb));
  std::printf("%s_%d_title_load_ms %.1f\n", k, tanks, titleMs);
  std::printf("%s_%d_play_load_ms %.1f\n", k, tanks, playMs);
  std::printf("%s_%d_message_boxes %d\n", k, tanks, g_boxes);
  std::fflush(stdout);
  // The scenes' GL state and the title scene are left to the process's end.
  std::_Exit(inPlay ? 0 : 1);
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--data=", 0) == 0) {
      o.dataDir = a.substr(7);
    } else if (a.rfind("--vertices=", 0) == 0) {
      o.vertices = std::max(4, std::atoi(a.c_str() + 11));
    } else if (a.rfind("--tanks=", 0) == 0) {
      o.tanks.clear();
      for (const char* p = a.c_str() + 8; *p;) {
        const int n = std::atoi(p);
        if (n > 0) o.tanks.push_back(n);
        p = std::strchr(p, ',');
        if (!p) break;
        ++p;
      }
    } else {
      std::fprintf(stderr,
                   "usage: model_memory_bench [--data=DIR] [--tanks=1,10,40] "
                   "[--vertices=N]\n");
      return false;
    }
  }
  return !o.tanks.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) return 2;
  const fs::path dir = fs::temp_directory_path() / ("model_memory_" + std::to_string(getpid()));
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::copy(o.dataDir, dir, fs::copy_options::recursive, ec);
  const fs::path hull = dir / "obj/tank/stank/tank1.txt";
  if (ec || !WriteLargeHull(hull, o.vertices)) {
    std::fprintf(stderr, "model_memory_bench: cannot make the data copy in %s\n", dir.c_str());
    return 1;
  }
  std::printf("model_memory_hull_vertices %d\n", o.vertices);
  std::printf("model_memory_hull_file_mib %.1f\n",
              static_cast<double>(fs::file_size(hull)) / 1048576.0);
  std::fflush(stdout);
  int failures = 0;
  for (int n : o.tanks) {
    if (!WritePlayList(dir / "obj-list/obj-list.txt", n)) return 1;
    const pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) std::_Exit(1);
      MeasureScenes(n);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "model_memory_bench: the run with %d tanks failed\n", n);
      ++failures;
    }
  }
  fs::remove_all(dir, ec);
  return failures == 0 ? 0 : 1;
}
