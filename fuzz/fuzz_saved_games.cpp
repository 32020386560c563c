// The saved-games file (SavedGames.gam) as the game reads it: every whole
// 60-byte record, listed in order of name, a damaged tail noticed. Each
// record comes back the same through its encoding but for name lengths
// above 20; then the first few are resumed as the Resume dialog does, on a
// set of two levels ("Cavewright"), an empty set ("Empty") or a missing one,
// with no game before or over the game-over screen of one,
// and played for a while (a first move, a death, a skipped level, the end)
// with the game record checked after every frame.
#include <cstring>

#include "engine/Global.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/Random.h"
#include "engine/SavedGames.h"
#include "engine/TextLevels.h"
#include "fuzz/FuzzSupport.h"

namespace {
fuzz::THost host;
long frame = 0;

constexpr const char* kLevels =
    "level 1\n"
    "...........H................\n"
    "...........H................\n"
    "...$.......H..........G.....\n"
    "=====H=====H=======H========\n"
    ".....H.............H........\n"
    ".....H.....$.......H........\n"
    "#####H######.......H########\n"
    ".....H.............H........\n"
    ".....H----------...H........\n"
    ".....H.............H..$.....\n"
    "=====H====#####====H========\n"
    ".....H.............H........\n"
    ".....H.............H........\n"
    ".C...H....G........H....$...\n"
    "############################\n"
    "============================\n"
    "level 1\n"
    "..........h.................\n"
    "..........h.................\n"
    "..........h.............$...\n"
    "##########H#########H#######\n"
    "..........H.........H.......\n"
    "..........H.........H.......\n"
    "..C.......H.........H..G....\n"
    "#####T####H#########H#######\n"
    "....................H.......\n"
    "....................H.......\n"
    ".$..................H.......\n"
    "#####################.######\n"
    "............................\n"
    "............................\n"
    "...........G.......$........\n"
    "============================\n";

void MakeSets() {
  DataFolders.LevelMaps = fuzz::ScratchFolder();
  const TTextParseResult parsed = ParseTextLevels(kLevels);
  if (!parsed.Ok) fuzz::Fail(parsed.Error.c_str());
  std::string bytes(parsed.Levels.size() * kLevelRecordSize, '\0');
  for (std::size_t i = 0; i < parsed.Levels.size(); ++i)
    EncodeLevel(parsed.Levels[i], reinterpret_cast<std::uint8_t*>(bytes.data()) + i * kLevelRecordSize);
  fuzz::PutFile(DataFolders.LevelMaps + "Cavewright.lms", bytes.data(), bytes.size());
  fuzz::PutFile(DataFolders.LevelMaps + "Empty.lms", "", 0);
}

template <typename F>
void Guarded(F&& f) {
  try {
    f();
  } catch (const EInOutError&) {
  }
}

void Run(int frames, TRandom& rng) {
  for (int i = 0; i < frames; ++i) {
    Guarded([&] { RunFrame(rng); });
    fuzz::CheckFrame(++frame);
  }
}

void Press(std::uint8_t command, TRandom& rng, int frames) {
  Guarded([&] { ApplyCommand(command); });
  fuzz::CheckFrame(frame);
  Run(frames, rng);
}

// As the Resume dialog and the play window resume a saved game, then a
// little play.
void Resume(const TSavedGame& slot, bool overAnEndedGame) {
  Game = TGameRecord{};
  CurrentLevel = TLevelMap{};
  CellFlags = {};
  ResetGameForPlayWindow();
  if (overAnEndedGame) {
    // Resumed over the game-over screen of a game that reached level 7.
    Game.MapSetName = "Cavewright";
    Game.Level = 7;
    Game.LevelOffset = 6;
    Game.LevelCount = 2;
    Game.State = gsGameOver;
  }
  ResumeSlot = slot;
  frame = 0;
  bool started = false;
  Guarded([&] { started = StartSavedGame(nullptr); });
  fuzz::CheckFrame(frame);
  if (!started) return;
  TRandom rng(1);
  Run(70, rng);
  Press(cmdMoveRight, rng, 20);
  Press(cmdKillCavewright, rng, 140);
  Press(cmdNextLevel, rng, 140);
  Press(cmdEndGame, rng, 2);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeSets();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<TSavedGame> list;
  const bool whole = DecodeSavedGames(data, size, list);
  if (whole != (size % kSavedGameSize == 0))
    fuzz::Fail("a damaged tail went unnoticed, or a whole file was called damaged");
  if (list.size() != size / kSavedGameSize) fuzz::Fail("a whole record was not listed");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TSavedGame& g = list[i];
    if (g.Name.size() > static_cast<std::size_t>(kSavedNameMax) ||
        g.MapSetName.size() > static_cast<std::size_t>(kSavedNameMax))
      fuzz::Fail("a name longer than 20");
    std::uint8_t bytes[kSavedGameSize];
    EncodeSavedGame(g, bytes);
    if (!(DecodeSavedGame(bytes) == g)) fuzz::Fail("a record does not come back the same");
    if (i > 0) {
      std::vector<TSavedGame> two{list[i - 1]};
      InsertSavedGame(two, g);
      if (!(two.back() == g)) fuzz::Fail("the list is not in order of name");
    }
  }

  SetHost(&host);
  for (std::size_t i = 0; i < list.size() && i < 3; ++i) Resume(list[i], i % 2 == 1);
  SetHost(nullptr);
  return 0;
}
