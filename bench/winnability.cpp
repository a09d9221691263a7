// How winnable the committed battlefield is for two seeded players: the route player, who
// knows the corridor's route (route_player.h), and the screen player, who knows only what the
// screen shows. One life per seed and player, played in-process on a controlled 20 ms clock
// until a victory, a game over or the time limit, several at a time in child processes.
//
//   winnability [--seeds N] [--first S] [--minutes M] [--jobs J] [--player route|screen|both]
//               [--route FILE]
//
// The route is the one the data generator writes into the committed data tree
// (obj-list/route.txt) unless FILE names another.
//
// Prints a table per player, one line per seed, and a summary; decides nothing.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/game_app.h"
#include "route_player.h"
#include "screen_player.h"
#include "support/reliability_game.h"
#include "world/turret.h"

namespace {

constexpr uint32_t kFrameMs = 20;  // the game's reference frame

struct Result {
  uint32_t seed = 0;
  std::string outcome = "crashed";  // win, loss, none (time ran out), crashed
  double seconds = 0;               // game time in play
  int hitPoints = 0;
  int destroyed = 0, enemies = 0;
};

// Each live enemy's place and distance from the player, and the line's end.
void PrintEnemies() {
  const WorldObject* p = g_app->playObjects;
  for (const WorldObject* o = p->next; o; o = o->next) {
    if (o->state == 0) {
      std::printf(" %.0f,%.0f (%.0f)", o->position.x, o->position.z,
                  Distance2D(p->position.x, p->position.z, o->position.x, o->position.z));
    }
  }
  std::printf("\n");
  std::fflush(stdout);
}

// Tells the file `out` how the life ended, by the world's own count.
void WriteOutcome(const std::string& out, const char* outcome, long played) {
  int destroyed = 0, enemies = 0;
  for (WorldObject* o = g_app->playObjects->next; o; o = o->next) {
    ++enemies;
    destroyed += o->state == 1;
  }
  std::ofstream(out) << outcome << " " << played * kFrameMs / 1000.0 << " "
                     << g_app->playObjects->hitPoints << " " << destroyed << " " << enemies << "\n";
}

// The route player, telling the file `out` how its one life ended.
class Life : public route::Player {
 public:
  Life(uint32_t seed, long playFrames, const route::Route& way, std::string out)
      : route::Player(Options(seed, playFrames, way)), limit_(playFrames), out_(std::move(out)) {}

 private:
  static route::Options Options(uint32_t seed, long playFrames, const route::Route& way) {
    route::Options o;
    o.seed = seed;
    o.totalFrames = playFrames + 1000;  // room for the menus
    o.route = way;
    // A newcomer's share of shots it fails to see coming, its nerve and how quick it is on
    // the trigger vary by seed.
    std::mt19937 rng(seed * 7919u);
    o.missedShots = std::uniform_int_distribution<int>(5, 35)(rng);
    o.standRange = std::uniform_real_distribution<float>(18000, 26000)(rng);
    o.triggerChance = std::uniform_int_distribution<int>(6, 25)(rng);
    return o;
  }
  void OnPlayFrame(long, bool) override {
    if (++played_ >= limit_ && !done_) Finish("none");
    if (std::getenv("TOBRIN_WIN_TRACE") && played_ % 250 == 0) Trace();
  }
  // Where the player is and what it fights, every five seconds of play.
  void Trace() const {
    const WorldObject* p = g_app->playObjects;
    std::printf("%5.0f s: player %.0f %.0f heading %d, %d hit points;", played_ * kFrameMs / 1000.0,
                p->position.x, p->position.z, p->heading, p->hitPoints);
    PrintEnemies();
  }
  void OnSceneEnd(long, bool victory) override {
    if (!done_) Finish(victory ? "win" : "loss");
  }
  void Finish(const char* outcome) {
    done_ = true;
    WriteOutcome(out_, outcome, played_);
    QuitSoon();
  }
  long limit_;
  std::string out_;
  long played_ = 0;
  bool done_ = false;
};

// The screen player's one life.
class ScreenLife : public screen::Player {
 public:
  ScreenLife(uint32_t seed, long playFrames, std::string out)
      : screen::Player(seed, playFrames + 1000), limit_(playFrames), out_(std::move(out)) {}

 private:
  void OnPlayFrame(long) override {
    if (++played_ >= limit_ && !done_) Finish("none");
    if (std::getenv("TOBRIN_WIN_TRACE") && played_ % 50 == 0) {
      const WorldObject* p = g_app->playObjects;
      std::printf("%5.0f s: screen player %.0f %.0f heading %d, %d hit points, %s;",
                  played_ * kFrameMs / 1000.0, p->position.x, p->position.z, p->heading,
                  p->hitPoints, Doing().c_str());
      PrintEnemies();
    }
  }
  void OnSceneEnd(long, bool victory) override {
    if (!done_) Finish(victory ? "win" : "loss");
  }
  void Finish(const char* outcome) {
    done_ = true;
    WriteOutcome(out_, outcome, played_);
    QuitSoon();
  }
  long limit_;
  std::string out_;
  long played_ = 0;
  bool done_ = false;
};

template <class L, class... Args>
int PlayLife(const std::string& name, Args&&... args) {
  const auto dir = reliability::FreshDataCopy(name);
  L life(std::forward<Args>(args)...);
  reliability::Script script;
  script.frameMs = kFrameMs;
  script.onFrame = [&life](long frame) { life.OnFrame(frame); };
  return reliability::RunGame(dir, dir.parent_path() / (name + ".record"), script);
}

Result Read(uint32_t seed, const std::string& path) {
  Result r;
  r.seed = seed;
  std::ifstream in(path);
  in >> r.outcome >> r.seconds >> r.hitPoints >> r.destroyed >> r.enemies;
  if (!in) r.outcome = "crashed";
  return r;
}

std::string Clock(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(seconds) / 60,
                static_cast<int>(seconds) % 60);
  return buffer;
}

// One player's table and summary.
void PrintTable(const char* player, const std::vector<Result>& results, int seeds, double minutes) {
  std::printf("\n%s player:\n\n", player);
  std::printf("| seed | outcome | game time | hit points left | enemies destroyed |\n");
  std::printf("|---|---|---|---|---|\n");
  int wins = 0, losses = 0, none = 0, crashed = 0;
  std::vector<double> winTimes;
  for (const Result& r : results) {
    std::printf("| %u | %s | %s | %d | %d of %d |\n", r.seed, r.outcome.c_str(),
                Clock(r.seconds).c_str(), r.hitPoints, r.destroyed, r.enemies);
    if (r.outcome == "win") ++wins, winTimes.push_back(r.seconds);
    if (r.outcome == "loss") ++losses;
    if (r.outcome == "none") ++none;
    if (r.outcome == "crashed") ++crashed;
  }
  std::sort(winTimes.begin(), winTimes.end());
  const double median = winTimes.empty() ? 0 : winTimes[winTimes.size() / 2];
  std::printf(
      "\n%s player, %d seeds, %.0f minutes each: %d won, %d lost, %d unfinished, %d crashed; "
      "wins took %s to %s, median %s\n",
      player, seeds, minutes, wins, losses, none, crashed,
      Clock(winTimes.empty() ? 0 : winTimes.front()).c_str(),
      Clock(winTimes.empty() ? 0 : winTimes.back()).c_str(), Clock(median).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int seeds = 20, jobs = 8;
  uint32_t first = 1;
  double minutes = 10;
  std::string which = "both";
  std::string routePath = (reliability::DataDir() / "obj-list" / "route.txt").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seeds")) seeds = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--first")) first = static_cast<uint32_t>(std::atol(argv[i + 1]));
    if (!std::strcmp(argv[i], "--minutes")) minutes = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--jobs")) jobs = std::max(1, std::atoi(argv[i + 1]));
    if (!std::strcmp(argv[i], "--player")) which = argv[i + 1];
    if (!std::strcmp(argv[i], "--route")) routePath = argv[i + 1];
  }
  std::vector<std::string> players;
  if (which != "screen") players.push_back("route");
  if (which != "route") players.push_back("screen");
  route::Route way;
  std::string error;
  if (which != "screen" && !route::ReadRoute(routePath, &way, &error)) {
    std::fprintf(stderr, "winnability: %s\n", error.c_str());
    return 1;
  }
  const long playFrames = static_cast<long>(minutes * 60000 / kFrameMs);
  // Each child renders on one llvmpipe thread or two; the children share the cores.
  setenv("LP_NUM_THREADS", "2", 0);
  // Off any display: side by side on one, each new window takes the focus, which pauses the
  // lives already playing, and a seed's result would hang on when its neighbours started.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  struct Job {
    pid_t pid;
    size_t player;
    uint32_t seed;
  };
  std::vector<std::vector<Result>> results(players.size());
  std::vector<Job> running;
  auto name = [&](size_t player, uint32_t seed) {
    return "win-" + players[player] + "-" + std::to_string(seed);
  };
  auto resultPath = [&](size_t player, uint32_t seed) {
    return (reliability::fs::path(TOBRIN_BINARY_DIR) / "reliability" /
            (name(player, seed) + ".result"))
        .string();
  };
  auto reap = [&]() {
    int status = 0;
    const pid_t pid = wait(&status);
    for (size_t i = 0; i < running.size(); ++i) {
      if (running[i].pid != pid) continue;
      const Job& job = running[i];
      results[job.player].push_back(Read(job.seed, resultPath(job.player, job.seed)));
      running.erase(running.begin() + static_cast<long>(i));
      break;
    }
  };
  const auto started = std::chrono::steady_clock::now();
  for (size_t player = 0; player < players.size(); ++player) {
    for (int k = 0; k < seeds; ++k) {
      const uint32_t seed = first + static_cast<uint32_t>(k);
      while (static_cast<int>(running.size()) >= jobs) reap();
      const std::string out = resultPath(player, seed);
      std::remove(out.c_str());
      std::fflush(stdout);
      const pid_t pid = fork();
      if (pid == 0) {
        _exit(players[player] == "route"
                  ? PlayLife<Life>(name(player, seed), seed, playFrames, way, out)
                  : PlayLife<ScreenLife>(name(player, seed), seed, playFrames, out));
      }
      running.push_back({pid, player, seed});
    }
  }
  while (!running.empty()) reap();
  for (size_t player = 0; player < players.size(); ++player) {
    std::sort(results[player].begin(), results[player].end(),
              [](const Result& a, const Result& b) { return a.seed < b.seed; });
    PrintTable(players[player].c_str(), results[player], seeds, minutes);
  }
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("\nThe run took %s.\n", Clock(took).c_str());
  return 0;
}
