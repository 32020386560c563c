// cavewright-soak: plays random key presses on every level of the given map
// sets for a while, checking the game record after every frame.
//
//   cavewright-soak --sets FOLDER [--solutions FOLDER] [--seconds N] [--seed S]
//                   [--worker K --workers N] [--keep FOLDER]
//
// Every "*.lms" of FOLDER is copied to a scratch folder (completions are
// written into the copies) and its levels are played in turn, round after
// round, until the time is up: each game is the designer's test play of one
// level (every eighth a new game from the set's first level), with its own
// seed, and a stream of random commands held for random times; when a
// recorded solution of the level is at hand (FOLDER/<set>/NNN.txt), every
// third game plays it first and goes on at random from a random point of it,
// so that completions and the levels after them are soaked too. Worker K of
// N takes every Nth level from the Kth. After every frame the record must
// pass GameInvariantFault (engine/Invariants.h); when it does not, the game's
// commands are written as a script to the --keep folder (default: the
// current one), with the cavewright-sim command that replays them, and the
// exit status is 1. Exit status 0 after the time with no fault, 2 on a usage
// or input error.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "engine/CommandLine.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/FileRead.h"
#include "engine/Frame.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Invariants.h"
#include "engine/Levels.h"
#include "engine/Progress.h"
#include "engine/Random.h"
#include "engine/Script.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: cavewright-soak --sets FOLDER [--solutions FOLDER] [--seconds N] [--seed S]\n"
    "                       [--worker K --workers N] [--keep FOLDER]\n";
constexpr int kGameFrames = 6000;  // at most, per game

struct TArgs {
  std::string Sets, Solutions, Keep = ".";
  double Seconds = 60;
  std::uint64_t Seed = 1;
  int Worker = 0, Workers = 1;
};

struct TLevelRef {
  std::string Set;
  int Level = 0;
  std::vector<TScriptLine> Solution;
};

// The rules' own report of an impossible state is a fault; other messages
// (a set file that went away, "No more levels") are the game's to show.
class TSoakHost : public TGameHost {
 public:
  void RebuildBackground() override { RedrawBackground = true; }
  void ShowMessage(const std::string& text) override {
    if (text.rfind("ERROR", 0) == 0 && Fault.empty()) Fault = "the rules reported: " + text;
  }
  std::string Fault;
};

TArgs ParseArgs(int argc, char** argv) {
  TArgs a;
  TCommandLine line(argc, argv);
  while (line.Next()) {
    if (line.Is("--sets")) a.Sets = line.Value();
    else if (line.Is("--solutions")) a.Solutions = line.Value();
    else if (line.Is("--keep")) a.Keep = line.Value();
    else if (line.Is("--seconds")) a.Seconds = static_cast<double>(line.Number<std::int32_t>(0, INT32_MAX));
    else if (line.Is("--seed")) a.Seed = line.Number<std::uint64_t>(0, UINT64_MAX);
    else if (line.Is("--worker")) a.Worker = line.Number<int>(0, INT32_MAX - 1);
    else if (line.Is("--workers")) a.Workers = line.Number<int>(1, INT32_MAX);
    else line.Unknown();
  }
  if (a.Sets.empty()) throw TUsageError("--sets is required");
  if (a.Worker >= a.Workers) throw TUsageError("--worker must be below --workers");
  return a;
}

std::string ReadFile(const fs::path& p, std::uintmax_t maxBytes) {
  std::string bytes;
  const TFileRead read = ReadFileBytes(p.string(), bytes, maxBytes);
  if (!read) throw std::runtime_error(read.Error);
  return bytes;
}

// Copies the sets to the scratch folder and lists this worker's levels.
std::vector<TLevelRef> Prepare(const TArgs& args, const fs::path& scratch) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(args.Sets))
    if (e.path().extension() == ".lms" && e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) throw std::runtime_error("no .lms file in " + args.Sets);
  std::vector<TLevelRef> all;
  for (const fs::path& f : files) {
    const std::string set = f.stem().string();
    if (!IsSafeMapSetName(set)) throw std::runtime_error("not a usable set name: " + set);
    fs::copy_file(f, scratch / f.filename(), fs::copy_options::overwrite_existing);
    const int count = CountLevels(set);
    for (int n = 1; n <= count; ++n) {
      TLevelRef ref{set, n, {}};
      if (!args.Solutions.empty()) {
        char name[16];
        std::snprintf(name, sizeof name, "%03d.txt", n);
        const fs::path script = fs::path(args.Solutions) / set / name;
        std::error_code ec;
        if (fs::is_regular_file(script, ec)) {
          const TScriptParse parsed = ParseScript(ReadFile(script, kMaxScriptBytes));
          if (!parsed.Ok) throw std::runtime_error(script.string() + ": " + parsed.Error);
          ref.Solution = parsed.Lines;
        }
      }
      all.push_back(std::move(ref));
    }
  }
  std::vector<TLevelRef> mine;
  for (std::size_t i = static_cast<std::size_t>(args.Worker); i < all.size();
       i += static_cast<std::size_t>(args.Workers))
    mine.push_back(all[i]);
  return mine;
}

// A random key press, weighted as a player presses them: mostly moves and
// digs, now and then a stop, a pause, and rarely a death, a skipped level,
// an extra life or the end of the game.
std::uint8_t RandomCommand(TRandom& r) {
  const int k = r.Next(1000);
  if (k < 600) return static_cast<std::uint8_t>(cmdMoveLeft + r.Next(4));
  if (k < 820) return r.Next(2) ? cmdDigLeft : cmdDigRight;
  if (k < 950) return cmdNone;
  if (k < 980) return cmdPause;
  if (k < 990) return cmdKillCavewright;
  if (k < 995) return cmdExtraLife;
  if (k < 998) return cmdNextLevel;
  return cmdEndGame;
}

struct TGameResult {
  std::int64_t Frames = 0;
  std::string Fault;
  std::vector<TScriptLine> Commands;
};

TGameResult PlayGame(const TLevelRef& ref, bool newGame, bool solutionFirst, std::uint64_t seed, TSoakHost& host) {
  TGameResult result;
  Game = TGameRecord{};
  CurrentLevel = TLevelMap{};
  CellFlags = {};
  RedrawBackground = false;
  ResetGameForPlayWindow();
  Game.MapSetName = ref.Set;
  host.Fault.clear();
  try {
    if (newGame) {
      NewGame();
    } else {
      Game.Level = ref.Level;
      Game.LevelCount = CountLevels(ref.Set);
      DesignerLevel = Game.Level;
      PlayDesignerLevel();
    }
  } catch (const EInOutError& e) {
    result.Fault = std::string("the level could not be started: ") + e.what();
    return result;
  }
  TRandom rules(seed);
  TRandom keys(seed ^ 0x5EEDBA5Eu);
  std::size_t next = 0;
  const std::size_t solutionLines = solutionFirst && !ref.Solution.empty()
                                        ? 1 + static_cast<std::size_t>(keys.Next(static_cast<int>(ref.Solution.size())))
                                        : 0;
  std::int32_t randomFrom = 0, nextRandom = 0;
  for (std::int32_t frame = 1; frame <= kGameFrames; ++frame) {
    std::vector<std::uint8_t> presses;
    if (next < solutionLines) {
      for (; next < solutionLines && ref.Solution[next].Frame <= frame; ++next)
        presses.push_back(ref.Solution[next].Command);
      if (next == solutionLines) randomFrom = frame + keys.Next(60);
    } else if (frame >= randomFrom && frame >= nextRandom) {
      presses.push_back(RandomCommand(keys));
      nextRandom = frame + 1 + keys.Next(40);
    }
    try {
      for (const std::uint8_t c : presses) {
        result.Commands.push_back({frame, c});
        ApplyCommand(c);
      }
      RunFrame(rules);
    } catch (const EInOutError&) {
      // as the play window: shown, and play goes on
    }
    result.Frames = frame;
    result.Fault = host.Fault.empty() ? GameInvariantFault() : host.Fault;
    if (!result.Fault.empty()) {
      result.Fault = "after frame " + std::to_string(frame) + ": " + result.Fault;
      return result;
    }
    if (Game.State == gsGameOver || Game.State == gsNone) break;
  }
  return result;
}

// The failing game as a script for cavewright-sim; gives the file written.
std::string Keep(const TArgs& args, const TLevelRef& ref, bool newGame, std::uint64_t seed, const TGameResult& r) {
  char name[96];
  std::snprintf(name, sizeof name, "soak-%s-%03d-seed%llu.txt", ref.Set.c_str(), ref.Level,
                static_cast<unsigned long long>(seed));
  const fs::path file = fs::path(args.Keep) / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << "# " << (newGame ? "a new game of " : "the designer's play of level " + std::to_string(ref.Level) + " of ")
      << ref.Set << ", seed " << seed << ": " << r.Fault << "\n";
  for (const TScriptLine& l : r.Commands) out << l.Frame << " " << CommandId(l.Command) << "\n";
  out.close();
  if (out.fail()) std::cerr << "cavewright-soak: cannot write " << file.string() << "\n";
  return file.string();
}

int Run(const TArgs& args) {
  const fs::path scratch = fs::temp_directory_path() / ("cavewright-soak-" + std::to_string(getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  struct TCleanup {
    fs::path Dir;
    ~TCleanup() {
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  } cleanup{scratch};
  DataFolders.LevelMaps = scratch.string() + "/";
  const std::vector<TLevelRef> levels = Prepare(args, scratch);
  if (levels.empty()) {
    std::cout << "soak: worker " << args.Worker << " has no level\n";
    return 0;
  }
  TSoakHost host;
  SetHost(&host);
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  std::int64_t games = 0, frames = 0, completions = 0;
  for (std::uint64_t round = 0; elapsed() < args.Seconds; ++round) {
    for (std::size_t i = 0; i < levels.size() && elapsed() < args.Seconds; ++i) {
      const TLevelRef& ref = levels[i];
      const std::uint64_t seed = args.Seed + round * 1000003u + i * 7919u + static_cast<std::uint64_t>(args.Worker);
      const bool newGame = games % 8 == 7;
      const bool solutionFirst = !newGame && games % 3 == 0;
      const TGameResult r = PlayGame(ref, newGame, solutionFirst, seed, host);
      ++games;
      frames += r.Frames;
      if (Game.Level > ref.Level && !newGame) ++completions;
      if (!r.Fault.empty()) {
        std::cerr << "soak: FAULT in " << (newGame ? "a new game of " : "level " + std::to_string(ref.Level) + " of ")
                  << ref.Set << " (seed " << seed << "): " << r.Fault << "\n";
        const std::string kept = Keep(args, ref, newGame, seed, r);
        std::cerr << "soak: its commands are in " << kept << "; replay them with\n  cavewright-sim --set \"<copy of "
                  << ref.Set << ".lms>\"" << (newGame ? "" : " --level " + std::to_string(ref.Level)) << " --seed "
                  << seed << " --script \"" << kept << "\" --trace\n";
        SetHost(nullptr);
        return 1;
      }
    }
  }
  SetHost(nullptr);
  std::cout << "soak: worker " << args.Worker << ": " << games << " games, " << frames << " frames on " << levels.size()
            << " levels in " << static_cast<int>(elapsed()) << " s (" << completions
            << " went past their level); no fault\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(ParseArgs(argc, argv));
  } catch (const TUsageError& e) {
    return ReportUsageError("cavewright-soak", e, kUsage);
  } catch (const std::exception& e) {
    std::cerr << "cavewright-soak: " << e.what() << "\n";
    return 2;
  }
}
