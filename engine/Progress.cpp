#include "engine/Progress.h"

#include "engine/BestTimes.h"
#include "engine/Errors.h"
#include "engine/Holes.h"
#include "engine/Host.h"
#include "engine/Levels.h"

namespace {
constexpr int kStartLives = 5;
constexpr int kLevelPoints = 1500;
constexpr int kIrisOpen = 640;
constexpr int kIrisClosed = 10;
constexpr int kBlinkTime = 15;

void Rebuild() {
  Host().RebuildBackground();
  RedrawBackground = true;
}

void PlaceHero(int row, int col) {
  TActor& hero = Game.Hero;
  const TPoint p = CellToPixel(row, col);
  hero.X = p.X;
  hero.Y = p.Y;
  hero.State = asWaiting;
  hero.HasTreasure = false;
  hero.Step = 0;
  hero.Divider = 1;
}

void PlaceGuard(int i, int row, int col) {
  TActor& g = Game.Guards[i];
  const TPoint p = CellToPixel(row, col);
  g.X = p.X;
  g.Y = p.Y;
  g.State = asWaiting;
  g.Step = 0;
  g.Divider = 1;
  g.HasTreasure = false;
  g.ExitHole = false;
}
}  // namespace

void NewGame() {
  Game.PendingScore = 0;
  Game.Score = 0;
  Game.Level = 0;
  Game.LevelOffset = 0;
  Game.ReplayLevel = false;
  Game.Lives = kStartLives;
  Game.ScoreEligible = true;
  Game.Cheated = false;
  Game.Practice = false;
  LevelTimeNote = {};
  Game.LevelCount = CountLevels(Game.MapSetName);
  if (Game.LevelCount <= 0) {
    Host().Refuse("The map set " + Game.MapSetName + " has no levels to play");
    return;
  }
  Host().PlaySound(sndStartGame);
  StartNextLevel();
}

namespace {
void StartAtLevel(bool practice) {
  Game.Practice = practice;
  LevelTimeNote = {};
  Game.PendingScore = 0;
  Game.Score = 0;
  Game.LevelOffset = 0;
  Game.Lives = kStartLives;
  Game.ReplayLevel = true;
  Game.ScoreEligible = false;
  Game.LevelCount = CountLevels(Game.MapSetName);
  StartNextLevel();
  Host().PlaySound(sndStartGame);
}
}  // namespace

void PlayDesignerLevel() { StartAtLevel(false); }

void PractiseLevel() { StartAtLevel(true); }

void StartNextLevel() {
  if (Game.Level > 0 && Game.State != gsNone) {
    // A game screen is showing: close the iris over it first; the frame loop
    // reads the level once it has closed.
    Game.State = gsEnding;
    Game.IrisSize = kIrisOpen;
    return;
  }
  const std::int32_t level = Game.Level;
  const bool replay = Game.ReplayLevel;
  if (!Game.ReplayLevel) AddCapped(Game.Level, 1);
  Game.ReplayLevel = false;
  if (!ReadLevel(Game.MapSetName, Game.Level - Game.LevelOffset, CurrentLevel)) {
    // The game did not start: leave its numbering as it was.
    Game.Level = level;
    Game.ReplayLevel = replay;
    Host().ShowMessage("No more levels");
    return;
  }
  Rebuild();
  Game.IrisSize = kIrisClosed;
  Game.State = gsLoading;
}

void LevelSetUp() {
  FreeHoles();
  AddCapped(Game.Score, Game.PendingScore);
  Game.PendingScore = 0;
  Game.GuardCount = 0;
  Game.TreasureLeft = 0;
  Game.LevelFrames = 0;
  Game.Hero.Dir = dirNone;
  Game.BlinkTime = kBlinkTime;
  Game.HeroVisible = true;

  // Bottom-right first: guard 1 is the last guard tile in reading order and
  // the hero starts on the first hero tile in reading order.
  auto& tiles = CurrentLevel.Tiles;
  for (int r = kRows - 1; r >= 0; --r) {
    for (int c = kCols - 1; c >= 0; --c) {
      switch (tiles[r][c]) {
        case tlCavewright:
          PlaceHero(r, c);
          tiles[r][c] = tlEmpty;
          break;
        case tlGuard:
          if (Game.GuardCount < kMaxGuards) PlaceGuard(++Game.GuardCount, r, c);
          tiles[r][c] = tlEmpty;  // start tiles beyond the fifth guard are dropped
          break;
        case tlTreasure: ++Game.TreasureLeft; break;
        default: break;
      }
    }
  }
  if (Game.TreasureLeft == 0) ShowHiddenLadders();
  RecomputeCellFlags();
  Rebuild();
}

void ShowHiddenLadders() {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (CurrentLevel.Tiles[r][c] != tlHiddenLadder) continue;
      CurrentLevel.Tiles[r][c] = tlLadder;
      Host().DrawCell(r, c);
    }
  }
  RecomputeCellFlags();
}

void LevelComplete() {
  // The level is read again before its completion is counted, so what is
  // written back is the level as stored, never the one as played (with its
  // holes, trapped guards and taken chests). When it cannot be read, nothing
  // is written; the player still has the level's bonus and goes on. A demo
  // counts nothing.
  bool restored = false;
  if (!Game.Demo) {
    try {
      restored = ReadLevel(Game.MapSetName, Game.Level - Game.LevelOffset, CurrentLevel);
      if (!restored)
        Host().ShowMessage("Level " + std::to_string(Game.Level - Game.LevelOffset) + " of " + Game.MapSetName +
                           ".lms cannot be read: its completion is not recorded");
    } catch (const EInOutError& e) {
      Host().ShowMessage(e.what());
    }
  }
  if (restored) {
    // Counted on the record as it stands under the set's lock: another copy
    // of the game may be counting the same level, or the designer saving it.
    AddCapped(CurrentLevel.Status, 1);
    UpdateLevel(Game.MapSetName, Game.Level - Game.LevelOffset, [](TLevelMap& stored) { AddCapped(stored.Status, 1); });
  }
  RecordLevelTime();
  Rebuild();
  AddCapped(Game.PendingScore, kLevelPoints);
  AddCapped(Game.Lives, 1);
  Host().PlaySound(sndLevelComplete);
  Game.IrisSize = kIrisOpen;
  Game.State = gsEnding;
}

void FinishGame() {
  Game.GameOverPos = 0;
  Game.GameOverStep = 1;
  FreeHoles();
  Game.GuardCount = 0;
  Game.GameOverCycles = 4;
  Game.State = gsGameOver;
  Host().PlaySound(sndGameOver);
  // Points still counting up belong to the finished game.
  AddCapped(Game.Score, Game.PendingScore);
  Game.PendingScore = 0;
  if (Game.ScoreEligible && !Game.Demo && !Game.Practice) Host().OfferHighScore();
  else if (Game.Cheated && !Game.Demo && Game.Score > 0)
    Host().Refuse("A game changed by a cheat key cannot enter the high scores");
}

void SkipLevel() {
  Game.ScoreEligible = false;
  Game.Cheated = true;
  Host().PlaySound(sndLevelComplete);
  Game.IrisSize = kIrisOpen;
  Game.State = gsEnding;
}

void ExtraLife() {
  AddCapped(Game.Lives, 1);
  Game.ScoreEligible = false;
  Game.Cheated = true;
}
