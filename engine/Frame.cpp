#include "engine/Frame.h"

#include <algorithm>

#include "engine/Errors.h"
#include "engine/Guards.h"
#include "engine/Hero.h"
#include "engine/Holes.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/Progress.h"

namespace {
constexpr int kIrisStep = 10;
constexpr int kIrisOpen = 640;
constexpr int kIrisClosed = 10;
constexpr int kBlinkTime = 15;

// The iris has closed: number and read the next level (or the same one after
// a death) and start opening on it.
void LoadNextLevel() {
  if (!Game.ReplayLevel) {
    AddCapped(Game.Level, 1);
    // Past the set's last level play goes on from its first while the level
    // number keeps rising.
    if (static_cast<std::int64_t>(Game.Level) > static_cast<std::int64_t>(Game.LevelCount) + Game.LevelOffset)
      AddCapped(Game.LevelOffset, Game.LevelCount);
  }
  Game.ReplayLevel = false;
  // The set was counted when the game started; if its file has since gone
  // or shrunk, the game cannot go on: playing on would reuse the level just
  // played, whose start tiles were cleared when it was set up.
  std::string failure;
  try {
    if (!ReadLevel(Game.MapSetName, Game.Level - Game.LevelOffset, CurrentLevel)) failure = "No more levels";
  } catch (const EInOutError& e) {
    failure = e.what();
  }
  if (!failure.empty()) {
    Host().ShowMessage(failure);
    FinishGame();
    return;
  }
  Host().RebuildBackground();
  RedrawBackground = true;
  Game.IrisSize = kIrisClosed;
  Game.State = gsLoading;
}
}  // namespace

bool FrameNeedsBackgroundCopy() {
  const bool copy = RedrawBackground || Game.State == gsLoading || Game.State == gsEnding;
  if (copy) RedrawBackground = false;
  return copy;
}

void FrameAdvanceIris() {
  if (Game.State == gsLoading) {
    Game.IrisSize += kIrisStep;
    if (Game.IrisSize > kIrisOpen) {
      LevelSetUp();
      Game.State = gsReady;
      RedrawBackground = true;
    }
  }
  if (Game.State == gsEnding) {
    Game.IrisSize -= kIrisStep;
    if (Game.IrisSize < kIrisClosed) LoadNextLevel();
  }
}

void FrameUpdateHoles(TRandom& rng) { UpdateHoles(rng); }

void FrameUpdateMovers(TRandom& rng) {
  // The level's time runs from the first move to the completion.
  if (Game.State == gsPlaying || Game.State == gsDigLeft || Game.State == gsDigRight) AddCapped(Game.LevelFrames, 1);
  HeroUpdate();
  UpdateGuards(rng);
  CheckGuardTouch();
}

void FrameUpdateActors(TRandom& rng) {
  FrameUpdateHoles(rng);
  FrameUpdateMovers(rng);
}

bool FrameShowsActors() {
  switch (Game.State) {
    case gsReady:
    case gsPlaying:
    case gsDigLeft:
    case gsDigRight:
    case gsPaused:
    case gsDesigning: return true;
    default: return false;
  }
}

bool FrameShowsHoles() {
  switch (Game.State) {
    case gsNone:
    case gsLoading:
    case gsEnding:
    case gsGameOver: return false;
    default: return true;
  }
}

void FrameBlinkHero() {
  if (!FrameShowsActors()) return;
  if (Game.State != gsReady) {
    Game.HeroVisible = true;
    return;
  }
  if (--Game.BlinkTime <= 0) {
    Game.BlinkTime = kBlinkTime;
    Game.HeroVisible = !Game.HeroVisible;
  }
}

void FrameCountUpScore() {
  if (Game.State == gsNone || Game.PendingScore <= 0) return;
  const std::int32_t pending = Game.PendingScore;
  std::int32_t portion;
  if (pending < 100) portion = 1;
  else if (pending < 10000) portion = 100;
  else if (pending < 1000000) portion = 10000;
  else if (pending < 100000000) portion = 1000000;
  else portion = 100000000;
  AddCapped(Game.Score, portion);
  Game.PendingScore -= portion;
}

int GameOverImage() {
  if (Game.State != gsGameOver) return -1;
  if (Game.GameOverCycles <= 0) return 0;
  return Game.GameOverPos / 2;
}

int FrameGameOverImage() {
  const int image = GameOverImage();
  if (image < 0 || Game.GameOverCycles <= 0) return image;
  Game.GameOverPos += Game.GameOverStep;
  if (Game.GameOverStep < 0 && Game.GameOverPos < 0) {
    Game.GameOverPos = 2;
    Game.GameOverStep = 1;
    --Game.GameOverCycles;
  } else if (Game.GameOverStep > 0 && Game.GameOverPos >= 28) {
    Game.GameOverPos = 25;
    Game.GameOverStep = -1;
  }
  return image;
}

int StillFrames() {
  if (RedrawBackground) return 0;
  if (Game.State != gsNone && Game.PendingScore > 0) return 0;
  switch (Game.State) {
    case gsNone:
    case gsPaused:
    case gsDesigning: return kStillForever;
    case gsGameOver: return Game.GameOverCycles <= 0 ? kStillForever : 0;
    case gsReady: return Game.BlinkTime > 1 ? Game.BlinkTime - 1 : 0;
    default: return 0;
  }
}

void SkipStillFrames(int frames) {
  if (frames <= 0 || Game.State != gsReady) return;
  Game.BlinkTime -= std::min(frames, Game.BlinkTime > 1 ? Game.BlinkTime - 1 : 0);
}

void RunFrame(TRandom& rng) {
  FrameNeedsBackgroundCopy();
  FrameAdvanceIris();
  FrameUpdateActors(rng);
  FrameBlinkHero();
  FrameCountUpScore();
  FrameGameOverImage();
}
