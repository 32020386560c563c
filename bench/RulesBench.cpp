// The rules alone: five guards chasing a running, digging hero, one RunFrame
// per iteration. Reported as frames per second.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Commands.h"
#include "engine/Frame.h"
#include "engine/Global.h"
#include "engine/Progress.h"
#include "engine/Random.h"
#include "engine/TextLevels.h"

namespace {

const std::vector<std::string> kChaseLevel = {
    "............................", "..G....H.........H.....G....", "#######H#########H##########",
    ".......H.........H..........", ".......H....$....H..........", "###H######H######H#####H####",
    "...H......H............H....", "...H..G...H.....$..G...H....", "##########H#######H#########",
    "..........H.......H.........", "----------H-------H---------", "..........H.......H.........",
    "..........H.......H.........", "....C.....H...G...H.........", "############################",
    "============================",
};

TLevelMap ChaseLevel() {
  TLevelMap level;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      level.Tiles[r][c] = static_cast<std::uint8_t>(TileFromChar(kChaseLevel[r][static_cast<size_t>(c)]));
  return level;
}

// Sets the level up afresh and starts the chase, as after the first key.
void StartChase(const TLevelMap& level) {
  CurrentLevel = level;
  Game.Lives = 5;
  Game.Level = 1;
  LevelSetUp();
  Game.State = gsReady;
  ApplyCommand(cmdMoveRight);
}

void BM_RulesFrame(benchmark::State& state) {
  const TLevelMap level = ChaseLevel();
  ResetGameForPlayWindow();
  StartChase(level);
  TRandom rng(1);
  // The player's keys: run one way, dig, run back, climb.
  const std::uint8_t keys[] = {cmdMoveRight, cmdDigLeft,  cmdMoveLeft, cmdMoveUp,
                               cmdMoveRight, cmdDigRight, cmdMoveDown, cmdMoveLeft};
  std::int64_t frame = 0;
  std::int64_t restarts = 0;
  for (auto _ : state) {
    if (frame % 24 == 0) ApplyCommand(keys[(frame / 24) % 8]);
    RunFrame(rng);
    ++frame;
    const std::uint8_t s = Game.State;
    if (s != gsPlaying && s != gsDigLeft && s != gsDigRight) {
      StartChase(level);  // caught, or the level was left: chase again
      ++restarts;
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["restarts"] = static_cast<double>(restarts);
}
BENCHMARK(BM_RulesFrame);

}  // namespace
