// Recorded games ("FRAME COMMAND" lines, engine/Script.h), as the play
// window's --replay and the tests read them. A script that is taken has
// frames from 1 that never go back and only commands that need no window;
// it is then played into a small level, with the game record checked after
// every frame. A script that is refused names its line.
#include "engine/Global.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/Random.h"
#include "engine/Script.h"
#include "engine/TextLevels.h"
#include "engine/Commands.h"
#include "fuzz/FuzzSupport.h"

namespace {
fuzz::THost host;
constexpr int kMaxFrames = 3000;

constexpr const char* kLevel =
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
    "####T#######################\n"
    "============================\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TScriptParse parsed = ParseScript(std::string(reinterpret_cast<const char*>(data), size));
  if (!parsed.Ok) {
    if (parsed.Error.rfind("line ", 0) != 0 || !parsed.Lines.empty()) fuzz::Fail("a refusal that names no line");
    return 0;
  }
  std::int32_t last = 1;
  for (const TScriptLine& line : parsed.Lines) {
    if (line.Frame < last) fuzz::Fail("frames go back, or start before 1");
    if (line.Command >= kCommandCount || CommandNeedsWindow(line.Command)) fuzz::Fail("a command that needs a window");
    last = line.Frame;
  }

  static const TLevelMap level = ParseTextLevels(kLevel).Levels.at(0);
  SetHost(&host);
  Game = TGameRecord{};
  ResetGameForPlayWindow();
  // No set file stands behind the level: when it ends, the game ends.
  DataFolders.LevelMaps = fuzz::ScratchFolder();
  Game.MapSetName = "Missing";
  CurrentLevel = level;
  Game.Level = 1;
  Game.LevelCount = 1;
  Game.Lives = 5;
  LevelSetUp();
  Game.State = gsReady;
  TRandom rng(1);
  TScriptPlayer player(parsed.Lines);
  for (long frame = 1; frame <= kMaxFrames && !player.Done(); ++frame) {
    player.BeforeFrame();
    try {
      RunFrame(rng);
    } catch (const EInOutError&) {
      // no set file behind this level: the end of the level ends the game
    }
    fuzz::CheckFrame(frame);
    if (Game.State == gsGameOver || Game.State == gsNone) break;
  }
  SetHost(nullptr);
  return 0;
}
