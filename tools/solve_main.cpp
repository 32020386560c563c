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
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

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

bool ParseArgs(int argc, char** argv, TArgs& a, std::string& error) {
  const std::vector<std::string> known = {"--set", "-o", "--level", "--beam", "--seconds", "--max-frames",
                                          "--per-place", "--layered", "--seeds", "--max-nodes"};
  for (int i = 1; i < argc; ++i) {
    const std::string opt = argv[i];
    if (opt == "--stats") {
      a.Stats = true;
      continue;
    }
    if (opt == "--help" || opt == "-h") {
      a.Help = true;
      return true;
    }
    if (std::find(known.begin(), known.end(), opt) == known.end()) {
      error = "unknown option " + opt;
      return false;
    }
    if (i + 1 >= argc) {
      error = opt + " needs a value";
      return false;
    }
    const std::string v = argv[++i];
    char* end = nullptr;
    if (opt == "--set") {
      a.SetFile = v;
    } else if (opt == "-o") {
      a.Output = v;
    } else if (opt == "--level") {
      a.Level = static_cast<int>(std::strtol(v.c_str(), &end, 10));
    } else if (opt == "--beam") {
      a.Beam = static_cast<size_t>(std::strtoul(v.c_str(), &end, 10));
    } else if (opt == "--seconds") {
      a.Seconds = std::strtod(v.c_str(), &end);
    } else if (opt == "--per-place") {
      a.PerPlace = static_cast<int>(std::strtol(v.c_str(), &end, 10));
    } else if (opt == "--max-nodes") {
      a.MaxNodes = static_cast<size_t>(std::strtoul(v.c_str(), &end, 10));
    } else if (opt == "--layered") {
      a.Layered = v == "1";
    } else if (opt == "--max-frames") {
      a.MaxFrames = static_cast<int>(std::strtol(v.c_str(), &end, 10));
    } else if (opt == "--seeds") {
      a.Seeds.clear();
      std::stringstream list(v);
      std::string item;
      while (std::getline(list, item, ',')) {
        char* e = nullptr;
        a.Seeds.push_back(std::strtoull(item.c_str(), &e, 10));
        if (item.empty() || *e != '\0') {
          error = "--seeds needs numbers separated by commas";
          return false;
        }
      }
      end = const_cast<char*>(v.c_str() + v.size());
    } else {
      error = "unknown option " + opt;
      return false;
    }
    if (end && *end != '\0') {
      error = opt + " needs a number, not " + v;
      return false;
    }
  }
  if (a.SetFile.empty() || a.Level < 1 || a.Seeds.empty()) {
    error = "--set and --level are required";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TArgs args;
  std::string error;
  if (!ParseArgs(argc, argv, args, error)) {
    std::cerr << "cavewright-solve: " << error << "\n" << kUsage;
    return 2;
  }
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
      std::cerr << "beam " << p.Beam << ", step " << p.Step << ": best at frame " << p.Frame << " with "
                << p.ChestsLeft << " chests left, " << p.Games << " games, " << p.Seconds << " s\n";
    }
    return true;
  });
  if (result.Status == TSolverResult::Failed) {
    std::cerr << "cavewright-solve: " << result.Message << "\n";
    return 2;
  }
  if (result.Status != TSolverResult::Found) {
    std::cerr << "cavewright-solve: no solution found for level " << args.Level << " (" << result.Message
              << " after " << result.Games << " games)\n";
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
