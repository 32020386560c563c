// cavewright-sim: runs the real rules frame by frame without a window.
//
//   cavewright-sim --set FILE.lms [--level N] [--seed S] [--frames N]
//                  [--script FILE] [--trace] [--summary]
//
// The folder of FILE is the "Level Maps" folder and its name the map set;
// completions are written into it as the game writes them. Without --level
// the run is a new game; with it, the designer's test play of level N. The
// script holds "FRAME COMMAND" lines; a command is applied as a key press just
// before its frame runs. Each frame prints one JSON line with --trace; the
// last line is always the state after the last frame. --summary then adds one
// line per guard of the first level played, "guard N moved" when it left its
// start cell at some frame of that level, else "guard N stayed". Message
// boxes go to standard error. Exit status: 0 after a run, 2 on a usage or input error.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/FileRead.h"
#include "engine/Script.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/Random.h"
#include "engine/TextLevels.h"

namespace {

constexpr const char* kUsage =
    "usage: cavewright-sim --set FILE.lms [--level N] [--seed S] [--frames N] [--script FILE] [--trace]\n"
    "                     [--summary]\n";

// What the game would show or play: messages go to standard error.
class TSimHost : public TGameHost {
 public:
  void ShowMessage(const std::string& text) override { std::cerr << text << "\n"; }
  void RebuildBackground() override { RedrawBackground = true; }
};

struct TArgs {
  std::string SetFile;
  bool HasLevel = false;
  std::int64_t Level = 0;
  std::uint64_t Seed = 1;
  std::int64_t Frames = 1000;
  std::string ScriptFile;
  bool Trace = false;
  bool Summary = false;
};

// Input that cannot be used (a script, a set file): said without the usage text.
class TInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TArgs ParseArgs(int argc, char** argv) {
  TArgs a;
  bool hasSet = false;
  TCommandLine line(argc, argv);
  while (line.Next()) {
    if (line.Is("--trace")) {
      a.Trace = true;
    } else if (line.Is("--summary")) {
      a.Summary = true;
    } else if (line.Is("--set")) {
      a.SetFile = line.Value();
      hasSet = true;
    } else if (line.Is("--script")) {
      a.ScriptFile = line.Value();
    } else if (line.Is("--seed")) {
      a.Seed = line.Number<std::uint64_t>(0, UINT64_MAX);
    } else if (line.Is("--frames")) {
      a.Frames = line.Number<std::int64_t>(0, INT32_MAX);
    } else if (line.Is("--level")) {
      a.Level = line.Number<std::int64_t>(1, INT32_MAX);
      a.HasLevel = true;
    } else {
      line.Unknown();
    }
  }
  if (!hasSet) throw TUsageError("--set is required");
  return a;
}

// The script as the game reads a recording.
std::vector<TScriptLine> ScriptFromFile(const std::string& path) {
  std::string bytes;
  const TFileRead read = ReadFileBytes(path, bytes, kMaxScriptBytes, "script");
  if (!read) throw TInputError(read.Error);
  TScriptParse parsed = ParseScript(bytes);
  if (!parsed.Ok) throw TInputError(path + ": " + parsed.Error);
  return std::move(parsed.Lines);
}

void AppendActor(std::string& out, const TActor& a) {
  out += "\"x\":" + std::to_string(a.X) + ",\"y\":" + std::to_string(a.Y) + ",\"state\":\"" + ActorStateId(a.State) +
         "\",\"dir\":" + std::to_string(a.Dir) + ",\"step\":" + std::to_string(a.Step);
}

const char* Bool(bool b) { return b ? "true" : "false"; }

void AppendState(std::string& out, std::int64_t frame) {
  out += "{\"frame\":" + std::to_string(frame);
  out += ",\"state\":\"" + std::string(GameStateId(Game.State)) + "\"";
  out += ",\"level\":" + std::to_string(Game.Level);
  out += ",\"levelOffset\":" + std::to_string(Game.LevelOffset);
  out += ",\"levelCount\":" + std::to_string(Game.LevelCount);
  out += ",\"score\":" + std::to_string(Game.Score);
  out += ",\"pendingScore\":" + std::to_string(Game.PendingScore);
  out += ",\"lives\":" + std::to_string(Game.Lives);
  out += ",\"treasureLeft\":" + std::to_string(Game.TreasureLeft);
  out += ",\"guardCount\":" + std::to_string(Game.GuardCount);
  out += ",\"scoreEligible\":" + std::string(Bool(Game.ScoreEligible));
  out += ",\"irisSize\":" + std::to_string(Game.IrisSize);
  out += ",\"hero\":{";
  AppendActor(out, Game.Hero);
  out += "},\"guards\":[";
  for (int i = 1; i <= Game.GuardCount && i <= kMaxGuards; ++i) {
    const TActor& g = Game.Guards[i];
    if (i > 1) out += ",";
    out += "{";
    AppendActor(out, g);
    out += ",\"hasTreasure\":" + std::string(Bool(g.HasTreasure)) + ",\"holeTime\":" + std::to_string(g.HoleTime) +
           ",\"rebirthTime\":" + std::to_string(g.RebirthTime) + "}";
  }
  out += "],\"holes\":[";
  for (size_t k = 0; k < Game.Holes.size(); ++k) {
    const THole& h = Game.Holes[k];
    if (k > 0) out += ",";
    out += "{\"row\":" + std::to_string(h.Row) + ",\"col\":" + std::to_string(h.Col) +
           ",\"openTime\":" + std::to_string(h.OpenTime) + ",\"digging\":" + Bool(h.Digging) +
           ",\"closing\":" + Bool(h.Closing) + ",\"done\":" + Bool(h.Done) + ",\"phase\":" + std::to_string(h.Phase) +
           ",\"tick\":" + std::to_string(h.Tick) + "}";
  }
  out += "],\"tiles\":[";
  for (int r = 0; r < kRows; ++r) {
    if (r > 0) out += ",";
    out += "\"";
    for (int c = 0; c < kCols; ++c) out += TileChar(CurrentLevel.Tiles[r][c]);
    out += "\"";
  }
  out += "]}\n";
}

// Points the level files at the set's folder and names the set.
void OpenSet(const std::string& file) {
  const std::filesystem::path path(file);
  const std::string fileName = path.filename().string();
  const std::string ext = ".lms";
  if (fileName.size() <= ext.size() || fileName.compare(fileName.size() - ext.size(), ext.size(), ext) != 0)
    throw TInputError("the set file must be named NAME.lms: " + file);
  const std::string name = fileName.substr(0, fileName.size() - ext.size());
  if (!IsSafeMapSetName(name))
    throw TInputError("not a usable map set name (at most " + std::to_string(kMapSetNameMax) +
                      " characters, no separators, no \"..\"): " + name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw TInputError("no set file " + file);
  const std::string folder = path.parent_path().string();
  DataFolders.LevelMaps = folder.empty() ? std::string("./") : folder + "/";
  Game.MapSetName = name;
}

// Starts the run as the Play button or the designer's Play does.
void StartRun(const TArgs& args) {
  const int count = CountLevels(Game.MapSetName);
  if (count <= 0) throw TInputError("the set " + args.SetFile + " has no levels");
  if (args.HasLevel) {
    if (args.Level > count)
      throw TInputError("level " + std::to_string(args.Level) + " is not in the set (it has " + std::to_string(count) +
                        ")");
    Game.Level = static_cast<std::int32_t>(args.Level);
    Game.LevelCount = count;
    DesignerLevel = Game.Level;
    PlayDesignerLevel();
  } else {
    NewGame();
  }
  if (Game.State != gsLoading) throw TInputError("the level could not be read from " + args.SetFile);
}

int Run(const TArgs& args) {
  std::vector<TScriptLine> script;
  if (!args.ScriptFile.empty()) script = ScriptFromFile(args.ScriptFile);

  TSimHost host;
  SetHost(&host);
  ResetGameForPlayWindow();
  OpenSet(args.SetFile);
  try {
    StartRun(args);
  } catch (const EInOutError& e) {
    throw TInputError(e.what());
  }

  TRandom rng(args.Seed);
  std::string out;
  out.reserve(4096);
  size_t next = 0;
  // Which guards of the first level have left their start cells.
  const std::int32_t firstLevel = Game.Level;
  bool started = false, levelOver = false;
  std::array<TCell, kMaxGuards + 1> startCell{};
  std::array<bool, kMaxGuards + 1> moved{};
  int guards = 0;
  for (std::int64_t frame = 1; frame <= args.Frames; ++frame) {
    // Like the play window's event loop: a file failure that the rules do not
    // handle is shown, and play goes on from the state it left.
    try {
      for (; next < script.size() && script[next].Frame == frame; ++next) ApplyCommand(script[next].Command);
      RunFrame(rng);
    } catch (const EInOutError& e) {
      host.ShowMessage(e.what());
    }
    if (!started && Game.State == gsReady) {
      started = true;
      guards = Game.GuardCount;
      for (int i = 1; i <= guards; ++i) startCell[i] = PixelToCell(Game.Guards[i].X, Game.Guards[i].Y);
    } else if (started && !levelOver) {
      levelOver = Game.Level != firstLevel || Game.State == gsEnding || Game.State == gsLoading;
      for (int i = 1; i <= guards && !levelOver; ++i) {
        const TCell c = PixelToCell(Game.Guards[i].X, Game.Guards[i].Y);
        moved[i] = moved[i] || c.Row != startCell[i].Row || c.Col != startCell[i].Col;
      }
    }
    if (args.Trace) {
      out.clear();
      AppendState(out, frame);
      std::fwrite(out.data(), 1, out.size(), stdout);
    }
  }
  if (!args.Trace || args.Frames == 0) {
    out.clear();
    AppendState(out, args.Frames);
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  if (args.Summary)
    for (int i = 1; i <= guards; ++i) std::printf("guard %d %s\n", i, moved[i] ? "moved" : "stayed");
  std::fflush(stdout);
  SetHost(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(ParseArgs(argc, argv));
  } catch (const TUsageError& e) {
    return ReportUsageError("cavewright-sim", e, kUsage);
  } catch (const TInputError& e) {
    std::cerr << "cavewright-sim: " << e.what() << "\n";
    return 2;
  }
}
