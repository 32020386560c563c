// The rules: arbitrary level records and a stream of key presses and
// buttons, run through the frame's game steps as the play window runs them,
// with the game record checked after every frame (engine/Invariants.h).
// The levels are the game's own set file, written once per input into a
// folder in memory, since the rules read the next level (and read and write
// a completed one) from it during play. Input layout: fuzz/FuzzSupport.h.
#include <algorithm>
#include <cstring>

#include "engine/Global.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/Random.h"
#include "fuzz/FuzzSupport.h"

namespace {
fuzz::THost host;
long frame = 0;

// The play window's event loop shows a file failure the rules leave to it
// and goes on; so does this.
template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const EInOutError&) {
  }
}

void Press(std::uint8_t byte) {
  const int command = byte % fuzz::kRulesCommandRange;
  const bool noGame = Game.State == gsNone || Game.State == gsGameOver;
  if (command < kCommandCount) {
    Guarded([&] { ApplyCommand(static_cast<std::uint8_t>(command)); });
  } else if (command == fuzz::kRulesPlayButton) {
    if (noGame) Guarded([] { NewGame(); });
  } else if (command == fuzz::kRulesEndButton) {
    if (!noGame) FinishGame();
  }
  fuzz::CheckFrame(frame);
}

void Run(int frames, TRandom& rng) {
  for (int i = 0; i < frames; ++i) {
    Guarded([&] { RunFrame(rng); });
    fuzz::CheckFrame(++frame);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size <= static_cast<std::size_t>(fuzz::kRulesHeader)) return 0;
  const bool designerPlay = (data[0] & 1) != 0;
  const int levels = 1 + data[2] % 3;
  std::string set(static_cast<std::size_t>(levels) * kLevelRecordSize, '\0');
  std::size_t at = fuzz::kRulesHeader;
  const std::size_t take = std::min(size - at, set.size());
  std::memcpy(set.data(), data + at, take);
  at += take;

  DataFolders.LevelMaps = fuzz::ScratchFolder();
  fuzz::PutFile(DataFolders.LevelMaps + "Fuzz.lms", set.data(), set.size());
  Game = TGameRecord{};
  CurrentLevel = TLevelMap{};
  CellFlags = {};
  RedrawBackground = false;
  ResetGameForPlayWindow();
  Game.MapSetName = "Fuzz";
  SetHost(&host);
  TRandom rng(data[1]);
  frame = 0;

  if (designerPlay) {
    // As the designer's Play: the level, the set's count, then the start.
    Game.Level = levels;
    Game.LevelCount = CountLevels(Game.MapSetName);
    DesignerLevel = Game.Level;
    Guarded([] { PlayDesignerLevel(); });
  } else {
    Guarded([] { NewGame(); });
  }
  fuzz::CheckFrame(frame);
  for (; at + 1 < size; at += 2) {
    Press(data[at]);
    Run(data[at + 1], rng);
  }
  Run(fuzz::kRulesTailFrames, rng);
  SetHost(nullptr);
  return 0;
}
