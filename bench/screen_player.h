// A player who knows only the screen (screen_view.h): it heads for the nearest red dot on the
// radar, or the rim arrow when no dot is red (after a kill, for the wreck's grey dot first); lays
// the turret's tick onto that dot and fires when the aim marker has stayed green a moment; fights a
// dot that is near, or any dot while the red frame keeps showing (it does not drive on into the
// shells): steps across the line of fire, the other way when the red frame says it was hit, and
// drives round, or closer at a slant that swings wider each time round, when the marker stays grey
// (still grey after three rounds of that, it drives right up to the dot, round what is in the way).
// It has no route and no map. It sees a wall only through the radar: when the turn key stops
// turning the dots while it drives, a wall it met at a slant is turning the hull back along itself,
// so it lets go of the key, runs along the wall and tries the turn again now and then until it
// takes; when the dots stop moving while it drives, it is held, and backs straight out if the
// target is off to one side, or else backs off, turns away and goes round (round the far side of
// what held it, away from the wall it ran along; held again soon, the other way and farther). Its
// habits (how quick it is, how often it looks away or misses the red frame, how long it holds one
// way or runs along a wall) vary by seed. It plays through the game's keys, posted to the window
// like the route player's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/globals.h"
#include "platform/win.h"
#include "screen_view.h"
#include "support/reliability_game.h"

namespace screen {

constexpr float kPi = 3.14159265f;

// How one person plays, drawn from the seed.
struct Habits {
  int reaction = 10;       // frames from seeing green or red to acting on it
  int missedHits = 20;     // per cent of red frames not noticed
  int lapseChance = 20;    // per cent chance in each ten seconds of looking away
  int lapseFrames = 50;    // for this long
  int legFrames = 100;     // one way across the line of fire before turning back
  float aimSlack = 0.08f;  // radians between the tick and the dot it calls laid
  int fightPixels = 18;    // a red dot this near the centre is fought, not driven to
  int standPixels = 12;    // nearer than this it stands and trades shots
  int greyPatience = 150;  // frames laid on a dot with a grey marker before going round
  int slideFrames = 80;    // along a wall with the turn key let go, before trying it again
};

inline Habits HabitsFor(uint32_t seed) {
  std::mt19937 rng(seed * 104729u + 17u);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Habits h;
  h.reaction = pick(8, 30);
  h.missedHits = pick(5, 40);
  h.lapseChance = pick(5, 40);
  h.lapseFrames = pick(25, 100);
  h.legFrames = pick(60, 140);
  h.aimSlack = static_cast<float>(pick(5, 10)) / 100.0f;
  h.fightPixels = pick(15, 21);
  h.standPixels = pick(8, 14);
  h.greyPatience = pick(40, 100);
  h.slideFrames = pick(40, 110);
  return h;
}

class Player {
 public:
  Player(uint32_t seed, long totalFrames)
      : habits_(HabitsFor(seed)), rng_(seed * 31u + 7u), totalFrames_(totalFrames) {}
  virtual ~Player() = default;

  void OnFrame(long frame) {
    frame_ = frame;
    if (!g_app || !g_hWnd) return;
    if (frame >= totalFrames_ || quitting_) return Quit();
    const auto draw = g_app->onDraw;
    if (draw == &GameApp::DrawPlay) {
      menuSeen_ = false;
      Play();
    } else if (draw == &GameApp::DrawGameOver || draw == &GameApp::DrawVictory) {
      if (!menuSeen_) {
        menuSeen_ = true;
        Release();
        OnSceneEnd(frame, draw == &GameApp::DrawVictory);
      }
    } else if (draw == &GameApp::DrawTitle && frame % 3 == 0) {
      reliability::PressKey(g_app->menuSelection != 1 ? VK_DOWN : VK_RETURN);
    }
  }

  void QuitSoon() { quitting_ = true; }

  // What it is doing and sees, for a trace.
  std::string Doing() const {
    static const char* const kNames[] = {"hunt", "back", "round", "along"};
    static const char* const kMoves[] = {" stand", " dodge", " step", " closer", " farther"};
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s%s, target %s %.2f rad %.0f px, tick %.2f, marker %s, keys %u %u %u, grey %d",
                  frame_ < chargeUntil_ ? "charge" : kNames[static_cast<int>(mode_)], kMoves[move_],
                  seen_.dot      ? "dot"
                  : wreck_.known ? "wreck"
                  : seen_.any    ? "arrow"
                                 : "none",
                  seen_.angle, seen_.dot ? seen_.pixels : 0.0f, tick_, green_ ? "green" : "grey",
                  drive_, turn_, turret_, greyFrames_);
    return line;
  }

 protected:
  virtual void OnPlayFrame(long frame) {}
  virtual void OnSceneEnd(long frame, bool victory) {}

 private:
  static constexpr int kSnapshotFrames = 25;     // how often it looks whether the radar moved
  static constexpr int kReloadFrames = 100;      // the README's two seconds
  static constexpr long kWreckFrames = 1500;     // on the way to a wreck at most
  static constexpr int kRoundsBeforeCharge = 3;  // of grey tries
  static constexpr long kChargeFrames = 1000;    // up to a dot at most
  // A dot far out swings five pixels a frame while the hull turns; wrecks lie farther apart.
  static constexpr float kWreckJump = 8.0f;
  static constexpr float kWreckReached = 5.0f;

  enum class Mode { kHunt, kBack, kRound, kAlong };
  // Frames the turn key is watched for: it turns the hull five degrees a frame.
  static constexpr int kTurnLook = 10;

  struct Target {
    bool dot = false;  // a red dot; otherwise the arrow, or nothing
    bool any = false;
    float angle = 0.0f;  // clockwise from the hull's heading
    float pixels = 0.0f;
    float right = 0.0f, ahead = 0.0f;  // where its dot is, from the radar's centre
  };
  // A grey dot it keeps its eye on as the radar turns and slides.
  struct Mark {
    bool known = false;
    float right = 0.0f, ahead = 0.0f;
    long until = 0;
  };

  void Play() {
    OnPlayFrame(frame_);
    // The paused notice (another window took the keyboard): the keys were let go; P again.
    if (g_app->playPause.paused) {
      Release();
      if (frame_ >= nextResume_) reliability::PressKey('P'), nextResume_ = frame_ + 3;
      return;
    }
    backlog_ = std::max(0, backlog_ - 1);
    const View v = Look();
    WatchProgress(v);
    NoticeHits(v);
    if (frame_ < lapseUntil_) return;
    if (frame_ % 500 == 0 && Dice() < habits_.lapseChance) {
      lapseUntil_ = frame_ + habits_.lapseFrames;
      return;
    }
    Target t = Choose(v);
    // One fewer enemy: whatever way round it was taking was round the last one.
    if (v.enemiesLeft < enemiesSeen_) {
      if (mode_ == Mode::kRound || mode_ == Mode::kAlong) mode_ = Mode::kHunt;
      tryNext_ = 0, tries_ = 0, chargeUntil_ = 0;
      // The enemies came along the corridor from beyond the one it just destroyed: it
      // drives on to the wreck first, rather than at the next dot through whatever lies
      // between.
      wreck_ = {true, seen_.right, seen_.ahead, frame_ + kWreckFrames};
    }
    enemiesSeen_ = v.enemiesLeft;
    FollowWreck(v);
    if (wreck_.known && !Fighting(t)) t = At(wreck_.right, wreck_.ahead, false);
    seen_ = t, tick_ = v.turretAngle, green_ = v.markerGreen;
    if (greenFrames_ >= habits_.reaction || !Fighting(t)) greyFrames_ = 0;
    if (!t.any) return Release();
    LayTurret(v, t);
    Fire(v);
    if (greenFrames_ >= habits_.reaction) chargeUntil_ = 0;
    const bool fighting = Fighting(t);
    WatchTurning(t, fighting);
    if (stuck_) Unstick(t);
    switch (mode_) {
      case Mode::kBack:
        if (frame_ >= modeUntil_) {
          if (roundFrames_ > 0) {
            Enter(Mode::kRound, roundFrames_);
          } else {
            mode_ = Mode::kHunt;
          }
        }
        return;
      case Mode::kRound:
        // Round what held it: the target kept off to one side for a while.
        if (frame_ >= modeUntil_) mode_ = Mode::kHunt, goodSide_ = side_;
        SteerTo(t.angle + side_ * roundAngle_);
        SetHeld(&drive_, VK_UP);
        return;
      case Mode::kAlong:
        // The hull runs along the wall with the turn key let go; now and then it turns
        // for the target again, and once the turn takes, the wall has ended.
        if (fighting || frame_ >= alongUntil_ || std::fabs(t.angle) > 1.8f) {
          mode_ = Mode::kHunt;
          break;
        }
        SetHeld(&drive_, VK_UP);
        SteerTo(t.angle);
        if (frame_ >= easeUntil_ && turn_ == 0) mode_ = Mode::kHunt;  // on it
        return;
      case Mode::kHunt:
        break;
    }
    if (!fighting) {
      move_ = kStand;
      SteerLoosely(t.angle);
      SetHeld(&drive_, std::fabs(t.angle) < 1.2f ? VK_UP : 0u);
      return;
    }
    Fight(v, t);
  }

  // A red dot near enough is fought; so is one far off while shells are hitting it: it does
  // not drive on into them.
  bool Fighting(const Target& t) const {
    return t.dot && frame_ >= chargeUntil_ &&
           (t.pixels <= habits_.fightPixels || frame_ < underFireUntil_);
  }

  // The wreck's grey dot where it last saw it, or the one the kill turned grey; forgotten
  // once it is reached, lost sight of, or it has been driving for it too long.
  void FollowWreck(const View& v) {
    if (!wreck_.known) return;
    float best = kWreckJump;
    const View::Dot* found = nullptr;
    for (const View::Dot& d : v.dots) {
      if (d.live) continue;
      const float r = std::hypot(static_cast<float>(d.right) - wreck_.right,
                                 static_cast<float>(d.ahead) - wreck_.ahead);
      if (r <= best) best = r, found = &d;
    }
    if (found) {
      wreck_.right = static_cast<float>(found->right);
      wreck_.ahead = static_cast<float>(found->ahead);
    }
    if (!found || frame_ >= wreck_.until || std::hypot(wreck_.right, wreck_.ahead) <= kWreckReached)
      wreck_.known = false;
  }

  // A dot drawn at (right, ahead) as what it heads for.
  static Target At(float right, float ahead, bool red) {
    Target t;
    t.any = true, t.dot = red;
    t.right = right, t.ahead = ahead;
    t.pixels = std::hypot(right, ahead);
    t.angle = std::atan2(right, ahead);  // 0 at the centre itself
    return t;
  }

  // The nearest red dot; else the arrow.
  static Target Choose(const View& v) {
    Target t;
    float best = 1e9f;
    for (const View::Dot& d : v.dots) {
      if (!d.live) continue;
      const float r = std::hypot(static_cast<float>(d.right), static_cast<float>(d.ahead));
      if (r < best) {
        best = r;
        t = At(static_cast<float>(d.right), static_cast<float>(d.ahead), true);
      }
    }
    if (!t.any && v.arrow) t.any = true, t.angle = v.arrowAngle, t.pixels = 1e9f;
    return t;
  }

  // Near the dot. While the marker is green it stands and fires; hit, it steps side on out
  // of the line for a while. Laid on the dot with the marker grey for a while, something
  // stands between, and it tries another place in turn: a step to one side, a longer one to
  // the other, then closer (or, near, farther back), each until the marker turns green.
  void Fight(const View& v, const Target& t) {
    if (hitNoticed_) {
      hitNoticed_ = false;
      leg_ = -leg_;
      Move(kDodge, habits_.legFrames);
    }
    // A flicker of green while it moves is not yet a clear line: it stops once it is sure.
    if (greenFrames_ >= habits_.reaction && move_ != kDodge) move_ = kStand;
    if (frame_ >= moveUntil_) move_ = kStand;
    if (move_ == kStand && nearlyLaid_ && !v.markerGreen && ++greyFrames_ > habits_.greyPatience) {
      greyFrames_ = 0;
      if (tryNext_ >= kRoundsBeforeCharge * 3) {
        // Every place tried, every slant, and still grey: it drives right up to it, round
        // whatever is in the way, as to any dot, until the marker turns green.
        tryNext_ = 0;
        chargeUntil_ = frame_ + kChargeFrames;
        return;
      }
      switch (tryNext_++ % 3) {
        case 0:
          Move(kStep, habits_.legFrames);
          break;
        case 1:
          leg_ = -leg_;
          Move(kStep, 2 * habits_.legFrames);
          break;
        default:
          // Near, it closes in as often as it backs off: cover between is passed, not kept.
          // Each time round it swings wider, to get past the end of what stands between.
          Move(t.pixels > habits_.standPixels || tryNext_ / 3 % 2 == 0 ? kCloser : kFarther,
               habits_.legFrames * (1 + tryNext_ / 6 % 2));
      }
    }
    // Side on: whichever side-on heading is the nearer turn.
    const float across = t.angle > 0 ? t.angle - kPi / 2 : t.angle + kPi / 2;
    switch (move_) {
      case kStand:
        SetHeld(&drive_, 0);
        SetHeld(&turn_, 0);
        break;
      case kDodge:
      case kStep:
        SteerTo(across);
        SetHeld(&drive_, leg_ > 0 ? VK_UP : VK_DOWN);
        break;
      case kCloser: {
        // Closer and round to one side: what stands between is passed, not driven into.
        const float slant = 0.5f + 0.4f * static_cast<float>(tryNext_ / 3 % 3 + wider_);
        const float way = t.angle + static_cast<float>(leg_) * slant;
        SteerTo(way);
        SetHeld(&drive_, std::fabs(Wrap(way)) < 1.2f ? VK_UP : 0u);
        break;
      }
      case kFarther:
        SteerTo(t.angle);
        SetHeld(&drive_, std::fabs(t.angle) < 1.2f ? VK_DOWN : 0u);
        break;
    }
  }

  void Move(int move, long frames) {
    move_ = move;
    wider_ = 0;
    moveUntil_ = frame_ + frames;
  }

  void NoticeHits(const View& v) {
    if (v.hitFrame && !sawHitFrame_ && Dice() >= habits_.missedHits)
      hitAt_ = frame_ + habits_.reaction;
    sawHitFrame_ = v.hitFrame;
    if (hitAt_ && frame_ >= hitAt_) {
      hitAt_ = 0, hitNoticed_ = true;
      underFireUntil_ = frame_ + 500;
    }
  }

  // Every half second: did any dot stay within a pixel of where it was a second ago while
  // it drove? Then it has not moved (a wall that turns the hull back along itself keeps
  // the dots shaking about one place, whatever it steers).
  void WatchProgress(const View& v) {
    if (drive_ != lastDrive_) driveSince_ = frame_, lastDrive_ = drive_;
    if (turn_ != lastTurn_) turnSince_ = frame_, lastTurn_ = turn_;
    if (turn_ != 0) turnedSince_ = frame_;
    if (frame_ % kSnapshotFrames != 0) return;
    // Driving, or turning on the spot: either moves the dots.
    const bool drove = (drive_ != 0 && frame_ - driveSince_ >= 2 * kSnapshotFrames) ||
                       (turn_ != 0 && frame_ - turnSince_ >= 2 * kSnapshotFrames);
    bool still = false;
    if (!v.dots.empty()) {
      for (const View::Dot& a : v.dots) {
        for (const View::Dot& b : older_) {
          if (a.live == b.live && std::abs(a.right - b.right) <= 1 &&
              std::abs(a.ahead - b.ahead) <= 1)
            still = true;
        }
      }
      arrowStill_ = 0;
    } else if (v.arrow) {
      // An arrow dead ahead does not move while the tank drives at it: only a long straight
      // drive with it fixed says something.
      const bool straight = frame_ - turnedSince_ >= kSnapshotFrames;
      arrowStill_ =
          straight && std::fabs(v.arrowAngle - snapshotArrow_) < 0.01f ? arrowStill_ + 1 : 0;
      still = arrowStill_ >= 8;
      if (still) arrowStill_ = 0;
    }
    stuck_ = drove && still;
    older_ = snapshot_;
    snapshot_ = v.dots;
    snapshotArrow_ = v.arrowAngle;
  }

  // Turning for the target while driving, and the target's bearing does not turn with the
  // key: a wall the hull has met at a slant turns it back along itself every frame. A
  // person lets go of the turn key and lets the hull run along the wall, and tries the turn
  // again a little later.
  void WatchTurning(const Target& t, bool fighting) {
    const int slot = static_cast<int>(frame_ % kTurnLook);
    const float was = bearings_[slot];
    const bool known = bearingKnown_[slot] && t.any;
    bearings_[slot] = t.angle, bearingKnown_[slot] = t.any;
    if (!known || turn_ == 0 || drive_ == VK_DOWN || frame_ - turnSince_ < kTurnLook + 3) return;
    if (std::fabs(Wrap(t.angle - was)) >= 0.2f) return;
    // With the target behind, running on along the wall leads away: back off and turn.
    if (std::fabs(t.angle) > 1.5f) {
      stuck_ = true;
      return;
    }
    easeUntil_ = frame_ + habits_.slideFrames;
    SetHeld(&turn_, 0);
    if (mode_ == Mode::kHunt && !fighting) {
      // A wall between it and the target: along it, on the target's side, for a while.
      alongUntil_ = frame_ + 20 * habits_.slideFrames;
      alongSide_ = t.angle > 0 ? 1 : -1;
      mode_ = Mode::kAlong;
    }
  }

  // Held: back off turning away, then go round, more widely each time it is held again soon,
  // and each time the other way: a search that widens until it finds the way on.
  void Unstick(const Target& t) {
    stuck_ = false;
    const bool again = frame_ - lastStuck_ < 1500;
    lastStuck_ = frame_;
    tries_ = again ? tries_ + 1 : 0;
    const bool fighting = mode_ == Mode::kHunt && Fighting(t);
    if (fighting && tries_ == 0) {
      // In a fight, a wall first only ends the move; closing in round something, it swings
      // wider to slide past its end.
      if (move_ == kCloser && wider_ < 2) {
        ++wider_;
        return;
      }
      leg_ = -leg_;
      moveUntil_ = frame_;
      return;
    }
    const bool along = mode_ == Mode::kAlong;
    easeUntil_ = 0;
    backlog_ = 0;  // these keys matter more than any waiting
    if (!along && std::fabs(t.angle) > 0.8f && tries_ % 2 == 0) {
      // The target off to one side and the nose in a wall: straight back out, then turn
      // for the target from there.
      SetHeld(&drive_, VK_DOWN);
      backlog_ = 0;
      SetHeld(&turn_, 0);
      roundFrames_ = 0;
      Enter(Mode::kBack, 25 + Dice() / 4);
      return;
    }
    // Running along a wall on the target's side and held head-on: round the far side of
    // what holds it, away from the wall. Otherwise the way that worked last, or either.
    if (along) {
      side_ = -alongSide_;
    } else if (tries_ == 0) {
      side_ = goodSide_ != 0 && Dice() < 70 ? goodSide_ : Dice() < 50 ? 1 : -1;
    } else {
      side_ = -side_;
    }
    // Held again and again, it tries each way in turn: back turning away, back turning the
    // other way, then forward either way.
    static constexpr int kWays[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    const int* way = kWays[tries_ % 4];
    roundAngle_ = std::min(1.0f + 0.3f * static_cast<float>(tries_ % 3), 1.6f);
    if (along) roundAngle_ = std::clamp(std::fabs(t.angle) + 0.5f, 1.0f, 2.2f);
    roundFrames_ = 100L << std::min(tries_ / 2, 3);
    backlog_ = 0;  // these keys matter more than any waiting
    SetHeld(&drive_, way[0] < 0 ? VK_DOWN : VK_UP);
    backlog_ = 0;
    // Backing, the hull turns the other way from its nose.
    SetHeld(&turn_, side_ * way[0] * way[1] < 0 ? VK_LEFT : VK_RIGHT);
    Enter(Mode::kBack, 25 + Dice() / 4);
  }

  void Enter(Mode m, long frames) {
    mode_ = m;
    modeUntil_ = frame_ + frames;
  }

  // The hull onto an angle of the radar (clockwise from up); right lowers the heading.
  void SteerTo(float angle) {
    if (frame_ < easeUntil_) return SetHeld(&turn_, 0);  // let the hull run along a wall
    angle = Wrap(angle);
    SetHeld(&turn_, angle > 0.09f ? VK_RIGHT : angle < -0.09f ? VK_LEFT : 0u);
  }

  // On the way, near enough is good enough: a wall it runs along is not fought.
  void SteerLoosely(float angle) {
    angle = Wrap(angle);
    if (turn_ == 0 && std::fabs(angle) < 0.4f) return;
    SteerTo(angle);
  }

  // The tick onto the target; the turret turns five degrees a frame, so near the end it
  // taps one step at a time.
  void LayTurret(const View& v, const Target& t) {
    const float off = Wrap(t.angle - v.turretAngle);
    laid_ = std::fabs(off) <= habits_.aimSlack;
    nearlyLaid_ = std::fabs(off) <= 0.3f;
    if (std::fabs(off) > 0.3f) {
      SetHeld(&turret_, off > 0 ? VK_PRIOR : VK_HOME);
    } else {
      SetHeld(&turret_, 0);
      if (!laid_ && frame_ % 3 == 0) Tap(off > 0 ? VK_PRIOR : VK_HOME, 2);
    }
  }

  // On green, after its reaction time, once the gun has had its two seconds.
  void Fire(const View& v) {
    greenFrames_ = v.markerGreen ? greenFrames_ + 1 : 0;
    if (greenFrames_ < habits_.reaction || frame_ - lastShot_ < kReloadFrames) return;
    reliability::PressKey(VK_SPACE);  // the trigger waits for nothing
    ++backlog_;
    lastShot_ = frame_;
  }

  static float Wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
  }

  int Dice() { return std::uniform_int_distribution<int>(0, 99)(rng_); }

  void Quit() {
    if (frame_ % 4 != 0) return;
    Release();
    reliability::PressKey(VK_ESCAPE);
  }

  // The game takes one command a frame: keys pressed faster than that would act ever later,
  // so, like fingers, it presses no more than it can see act.
  void SetHeld(UINT* held, UINT key) {
    if (*held == key || backlog_ >= 2) return;
    if (*held) PostMessageW(g_hWnd, WM_KEYUP, *held, 0), ++backlog_;
    *held = key;
    if (key) PostMessageW(g_hWnd, WM_KEYDOWN, key, 0), ++backlog_;
  }
  void Tap(UINT key, int commands) {
    if (backlog_ >= 2) return;
    reliability::PressKey(key);
    backlog_ += commands;
  }

  void Release() {
    backlog_ = 0;
    SetHeld(&drive_, 0);
    backlog_ = 0;
    SetHeld(&turn_, 0);
    backlog_ = 0;
    SetHeld(&turret_, 0);
  }

  Habits habits_;
  Target seen_;
  float tick_ = 0.0f;
  bool green_ = false;
  std::mt19937 rng_;
  long totalFrames_;
  long frame_ = 0;
  bool quitting_ = false, menuSeen_ = false;
  long nextResume_ = 0;
  UINT drive_ = 0, turn_ = 0, turret_ = 0;
  int backlog_ = 0;  // commands posted and not yet taken, as far as it can tell
  Mode mode_ = Mode::kHunt;
  long modeUntil_ = 0;
  long lapseUntil_ = 0;
  // Fighting.
  enum { kStand, kDodge, kStep, kCloser, kFarther };
  int move_ = kStand, tryNext_ = 0, wider_ = 0;
  long moveUntil_ = 0, chargeUntil_ = 0;
  int leg_ = 1;
  bool laid_ = false, nearlyLaid_ = false;
  int greenFrames_ = 0, greyFrames_ = 0;
  long lastShot_ = -1000;
  bool sawHitFrame_ = false, hitNoticed_ = false;
  long hitAt_ = 0, underFireUntil_ = 0;
  // Seeing it is held, and going round.
  std::vector<View::Dot> snapshot_, older_;
  float snapshotArrow_ = 0.0f;
  int arrowStill_ = 0;
  bool stuck_ = false;
  UINT lastDrive_ = 0, lastTurn_ = 0;
  long driveSince_ = 0, turnSince_ = 0, turnedSince_ = 0, lastStuck_ = -100000;
  int tries_ = 0, side_ = 1, goodSide_ = 0;
  int enemiesSeen_ = 0;
  Mark wreck_;
  // Letting the hull run along a wall.
  float bearings_[kTurnLook] = {};
  bool bearingKnown_[kTurnLook] = {};
  long easeUntil_ = 0, alongUntil_ = 0;
  int alongSide_ = 1;
  float roundAngle_ = 1.0f;
  long roundFrames_ = 100;
};

}  // namespace screen
