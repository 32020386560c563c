// The guards' rules alone: the dearest chase decision, and every guard
// update of a busy level, without drawing.
#include <benchmark/benchmark.h>

#include "engine/Global.h"
#include "engine/Guards.h"
#include "engine/Random.h"
#include "engine/TextLevels.h"

#include "BusyLevel.h"

namespace {

// Guards in row 1 over a ladder in every column, none reaching the hero's
// depth: the ladder chase and the descent planner walk the whole row both
// ways and measure every column.
const char* const kLadderField = R"(level
............................
G.G.G.G.G...................
HHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHH
HHHHHHHHHHHHHHHHHHHHHHHHHHHH
============================
............................
............................
............................
............................
.............C..............
============================
)";

// Loads a text level and places its guards and hero as the level set-up does
// (guards numbered from the bottom-right corner), all released.
void LoadLevel(const char* text) {
  Game = TGameRecord{};
  CurrentLevel = ParseTextLevels(text).Levels.at(0);
  for (int r = kRows - 1; r >= 0; --r) {
    for (int c = kCols - 1; c >= 0; --c) {
      auto& t = CurrentLevel.Tiles[r][c];
      const TPoint p = CellToPixel(r, c);
      if (t == tlGuard && Game.GuardCount < kMaxGuards) {
        TActor& g = Game.Guards[++Game.GuardCount];
        g.X = p.X;
        g.Y = p.Y;
        g.State = asRunRight;
        g.Divider = 1;
      } else if (t == tlCavewright) {
        Game.Hero.X = p.X;
        Game.Hero.Y = p.Y;
        Game.Hero.State = asStand;
      }
      if (t == tlGuard || t == tlCavewright) t = tlEmpty;
    }
  }
  RecomputeCellFlags();
  Game.State = gsPlaying;
}

void BM_ChaseDecision(benchmark::State& state) {
  LoadLevel(kLadderField);
  for (auto _ : state) {
    for (int i = 1; i <= Game.GuardCount; ++i) benchmark::DoNotOptimize(ChooseGuardDirection(i));
  }
  state.SetItemsProcessed(state.iterations() * Game.GuardCount);
}
BENCHMARK(BM_ChaseDecision);

// 300 frames of guard updates on the busy level, restarted each time; the
// hero stays put, so the guards keep chasing and deciding.
void BM_GuardFrames(benchmark::State& state) {
  LoadLevel(kBusyLevel);
  CurrentLevel.Tiles[12][9] = tlHole;  // a dug hole in the brick under row 11
  RecomputeCellFlags();
  const TGameRecord startGame = Game;
  const TLevelMap startLevel = CurrentLevel;
  TRandom rng(7);
  for (auto _ : state) {
    state.PauseTiming();
    Game = startGame;
    CurrentLevel = startLevel;
    RecomputeCellFlags();
    state.ResumeTiming();
    for (int frame = 0; frame < 300; ++frame) UpdateGuards(rng);
  }
  state.SetItemsProcessed(state.iterations() * 300);
}
BENCHMARK(BM_GuardFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
