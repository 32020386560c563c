// cavewright-solve: finds a cavewright-sim script that completes one level,
// with the guards as they behave, by a beam search over the real rules
// (engine/Solver.h says how it searches).
//
//   cavewright-solve --set FILE.lms --level N [--seeds 1,2,3] [--beam W]
//                    [--seconds S] [--max-frames F] [--per-place K]
//                    [--layered 0|1] [--max-nodes N] [--stats] [-o SCRIPT]
//
// The level is played as cavewright-sim --level N plays it (the designer's
// test play), on a private copy of the set file. The script's first line
// names the frame that completes the level and every seed of 1 to 3 (and
// those given) it holds for. The budget: at most --max-nodes games searched
// (the same answer on any machine) and --seconds of time. --stats prints one
// line for the level's difficulty table: "stats solved=0|1 nodes=N" and, when
// solved, the script's frames, commands, digs, trapped guards and the closest
// a free guard came to the hero (in cells) under the first seed.
// Exit status: 0 found (and checked), 1 not found, 2 usage or input error.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/Solver.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: cavewright-solve --set FILE.lms --level N [--seeds 1,2,3] [--beam W] [--seconds S]\n"
    "                        [--max-frames F] [--per-place K] [--layered 0|1] [--max-nodes N]\n"
    "                        [--stats] [-o SCRIPT]\n";

constexpr const char* kHelp =
    "Finds a recording (a cavewright-sim script) that completes level N of the set, played as the\n"
    "designer's test play plays it, for every seed given at once, and checks it by replaying it.\n"
    "It searches the real rules with a beam. Without --beam it runs rounds of growing beams, 200, 600,\n"
    "1800, 5400 and 12800 games, each first with K games per place (--per-place) and then with 4K; a\n"
    "round ends when its beam runs dry or its best game makes no headway for 150 steps, and the next\n"
    "starts. The budget (--seconds, --max-nodes) covers every round; the first recording found is\n"
    "written.\n"
    "\n"
    "  --set FILE.lms   the level map set (read only; the solver plays a private copy)\n"
    "  --level N        the level to solve\n"
    "  --seeds LIST     the seeds the recording must hold for, with commas (default 1,2,3)\n"
    "  --beam W         one search with a beam of W games instead of the widening ones\n"
    "  --seconds S      the budget in time: give up after S seconds (default 60; 0 no limit)\n"
    "  --max-nodes N    the budget in games searched, over every beam (default 20000000);\n"
    "                   unlike --seconds it gives the same answer on any machine\n"
    "  --max-frames F   give up a game not completed by frame F (default 6000, 4 minutes)\n"
    "  --per-place K    keep at most K games per hero position and chest count (default 6)\n"
    "  --layered 0|1    give each count of chests left its own share of the beam (default 0)\n"
    "  --stats          print \"stats solved=0|1 nodes=N ...\" for the difficulty table\n"
    "  -o SCRIPT        write the recording there (default: standard output)\n"
    "\n"
    "With the defaults, one core finds a recording for one seed of a shipped level within 10 s\n"
    "nearly always (docs/performance.md). Exit status: 0 found and checked, 1 not found, 2 usage or\n"
    "input error.\n";

struct TArgs {
  std::string SetFile;
  int Level = 0;
  std::vector<std::uint64_t> Seeds{1, 2, 3};
  size_t Beam = 0;  // 0: widening beams
  double Seconds = 60;
  int MaxFrames = 6000;
  int PerPlace = 6;
  bool Layered = false;
  size_t MaxNodes = 20000000;
  bool Stats = false;
  bool Help = false;
  std::string Output;
};

TArgs ParseArgs(int argc, char** argv) {
  TArgs a;
  TCommandLine line(argc, argv);
  while (line.Next()) {
    if (line.Is("--stats")) a.Stats = true;
    else if (line.Is("--help") || line.Is("-h")) {
      a.Help = true;
      return a;
    } else if (line.Is("--set")) a.SetFile = line.Value();
    else if (line.Is("-o")) a.Output = line.Value();
    else if (line.Is("--level")) a.Level = line.Number<int>(1, INT32_MAX);
    else if (line.Is("--beam")) a.Beam = line.Number<size_t>(1, INT32_MAX);
    else if (line.Is("--seconds")) a.Seconds = static_cast<double>(line.Number<int>(0, INT32_MAX));
    else if (line.Is("--per-place")) a.PerPlace = line.Number<int>(1, INT32_MAX);
    else if (line.Is("--max-nodes")) a.MaxNodes = line.Number<size_t>(1, INT32_MAX);
    else if (line.Is("--layered")) a.Layered = line.Number<int>(0, 1) == 1;
    else if (line.Is("--max-frames")) a.MaxFrames = line.Number<int>(1, INT32_MAX);
    else if (line.Is("--seeds")) a.Seeds = line.WholeNumbers(0, UINT64_MAX);
    else line.Unknown();
  }
  if (a.SetFile.empty() || a.Level < 1) throw TUsageError("--set and --level are required");
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  TArgs args;
  try {
    args = ParseArgs(argc, argv);
  } catch (const TUsageError& e) {
    return ReportUsageError("cavewright-solve", e, kUsage);
  }
  std::string error;
  if (args.Help) {
    std::cout << kUsage << "\n" << kHelp;
    return 0;
  }
  TLevelSolver solver;
  if (!solver.Open(args.SetFile, args.Level, error)) {
    std::cerr << "cavewright-solve: " << error << "\n";
    return 2;
  }
  TSolverSettings settings;
  settings.Seeds = args.Seeds;
  settings.Beam = args.Beam;
  settings.Seconds = args.Seconds;
  settings.MaxFrames = args.MaxFrames;
  settings.PerPlace = args.PerPlace;
  settings.Layered = args.Layered;
  settings.MaxGames = args.MaxNodes;
  int round = 0;
  size_t shown = 0;
  const TSolverResult result = solver.Solve(settings, [&](const TSolverProgress& p) {
    if (p.Round != round || p.Games >= shown + 1000000) {
      round = p.Round;
      shown = p.Games;
      std::cerr << "beam " << p.Beam << ", step " << p.Step << ": best at frame " << p.Frame << " with " << p.ChestsLeft
                << " chests left, " << p.Games << " games, " << p.Seconds << " s\n";
    }
    return true;
  });
  if (result.Status == TSolverResult::Failed) {
    std::cerr << "cavewright-solve: " << result.Message << "\n";
    return 2;
  }
  if (result.Status != TSolverResult::Found) {
    std::cerr << "cavewright-solve: no solution found for level " << args.Level << " (" << result.Message << " after "
              << result.Games << " games)\n";
    if (args.Stats) std::printf("stats solved=0 nodes=%zu\n", result.Games);
    return 1;
  }
  if (args.Stats) {
    const TSolutionStats st = solver.Measure(result.Script, args.Seeds.front());
    std::printf("stats solved=1 nodes=%zu frames=%d commands=%zu digs=%d traps=%d closest=%.1f\n", result.Games,
                result.EndFrame, result.Script.size(), st.Digs, st.Traps, st.Closest);
    std::fflush(stdout);
  }
  const std::string text = SolutionText(result, fs::path(args.SetFile).stem().string(), args.Level);
  if (args.Output.empty()) {
    if (!args.Stats) std::cout << text << std::flush;
    if (!std::cout) {
      std::cerr << "cavewright-solve: cannot write the solution to standard output\n";
      return 2;
    }
  } else {
    // Every write checked, the close included: a full disk shows only when
    // the buffer goes out.
    std::ofstream out(args.Output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (out.fail()) {
      std::cerr << "cavewright-solve: cannot write " << args.Output << "\n";
      return 2;
    }
  }
  std::fprintf(stderr, "level %03d: solved, %zu commands, frame %d, beam %zu, %zu games, %.1f s\n", args.Level,
               result.Script.size(), result.EndFrame, result.Beam, result.Games, result.Seconds);
  return 0;
}
