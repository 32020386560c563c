// The level solver on small levels: a recording it finds replays under the
// seeds it names, a level no one can finish and a spent budget are told
// apart, a cancel stops it, and the game it borrowed is given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "Fixture.h"
#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Solver.h"
#include "engine/TextLevels.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A ladder up, a chest on the floor and one guard, then the same with the
// chest sealed in solid floor.
constexpr const char* kLevels =
    "level\n"
    "...H........................\n"
    "...H........................\n"
    ".C.H..$..............G......\n"
    "============================\n"
    "............................\n............................\n............................\n"
    "............................\n............................\n............................\n"
    "............................\n............................\n............................\n"
    "............................\n............................\n"
    "============================\n"
    "level\n"
    "...H........................\n"
    "...H.....===................\n"
    ".C.H.....=$=.........G......\n"
    "============================\n"
    "............................\n............................\n............................\n"
    "............................\n............................\n............................\n"
    "............................\n............................\n............................\n"
    "............................\n............................\n"
    "============================\n";

TLevelMap Level(int n) {
  const TTextParseResult parsed = ParseTextLevels(kLevels);
  EXPECT_TRUE(parsed.Ok) << parsed.Error;
  return parsed.Levels.at(static_cast<size_t>(n - 1));
}

// Budgets in games only: the answer is the same on any machine.
TSolverSettings Budget(std::size_t games) {
  TSolverSettings s;
  s.Seeds = {1, 2};
  s.Seconds = 0;
  s.MaxGames = games;
  return s;
}

TEST(Solver, FindsARecordingThatReplaysAndGivesTheGameBack) {
  TRecordingHost host;
  ResetGame(host);
  DataFolders.LevelMaps = "/nowhere/";
  Game.MapSetName = "Mine";
  Game.Level = 7;
  CurrentLevel = Level(2);
  int calls = 0;
  {
    TLevelSolver solver;
    std::string error;
    ASSERT_TRUE(solver.Open(Level(1), error)) << error;
    const TSolverResult r = solver.Solve(Budget(200000), [&](const TSolverProgress& p) {
      EXPECT_GE(p.Round, 1);
      ++calls;
      return true;
    });
    ASSERT_EQ(r.Status, TSolverResult::Found) << r.Message;
    EXPECT_EQ(r.Holds, (std::vector<std::uint64_t>{1, 2, 3}));
    ASSERT_FALSE(r.Script.empty());
    EXPECT_LE(r.Script.back().first, r.EndFrame);
    EXPECT_GT(r.Games, 0u);
    for (const std::uint64_t seed : {1, 2, 3}) EXPECT_TRUE(solver.Replay(r.Script, seed)) << seed;
    // Standing still does not complete it: the replay plays the level.
    EXPECT_FALSE(solver.Replay({}, 1));
    const std::string text = SolutionText(r, "Mine", 1);
    EXPECT_EQ(text.rfind("# Level 001 of Mine: found by cavewright-solve; completes at frame " +
                             std::to_string(r.EndFrame) + " with seeds 1 2 3.\n",
                         0),
              0u)
        << text;
  }
  EXPECT_GT(calls, 0);
  // Everything the search played is gone: the game, the folder, the host.
  EXPECT_EQ(DataFolders.LevelMaps, "/nowhere/");
  EXPECT_EQ(Game.MapSetName, "Mine");
  EXPECT_EQ(Game.Level, 7);
  EXPECT_EQ(CurrentLevel, Level(2));
  EXPECT_TRUE(host.Sounds.empty());
  EXPECT_TRUE(host.Messages.empty());
  Host().PlaySound(3);
  EXPECT_EQ(host.Sounds.size(), 1u);
}

TEST(Solver, TellsAnImpossibleLevelFromASpentBudgetAndACancel) {
  TRecordingHost host;
  ResetGame(host);
  struct TCase {
    int Level;
    std::size_t Games;
    bool Cancel;
    TSolverResult::TStatus Status;
    const char* Message;
  };
  const TCase cases[] = {
      {2, 2000000, false, TSolverResult::NotFound, "no game left to search"},
      {1, 20, false, TSolverResult::NotFound, "out of games"},
      {1, 2000000, true, TSolverResult::Cancelled, "cancelled"},
  };
  for (const TCase& c : cases) {
    TLevelSolver solver;
    std::string error;
    ASSERT_TRUE(solver.Open(Level(c.Level), error)) << error;
    const TSolverResult r = solver.Solve(Budget(c.Games), [&](const TSolverProgress&) { return !c.Cancel; });
    EXPECT_EQ(r.Status, c.Status) << c.Message;
    EXPECT_EQ(r.Message, c.Message);
    EXPECT_TRUE(r.Script.empty()) << c.Message;
    // The budget is kept to within one step's games.
    EXPECT_LT(r.Games, c.Games + 8 * 200) << c.Message;
  }
}

// A guard beside the chest comes for the hero at once: a narrow beam walks
// into him, a wider one digs him into a hole first.
TEST(Solver, WidensTheBeamUntilALevelIsSolved) {
  std::string text =
      "level\n...........................H\n...........................H\n.C......$G.................H\n"
      "############################\n";
  for (int i = 0; i < 11; ++i) text += "............................\n";
  text += "============================\n";
  const TTextParseResult parsed = ParseTextLevels(text);
  ASSERT_TRUE(parsed.Ok) << parsed.Error;
  TRecordingHost host;
  ResetGame(host);
  TSolverSettings narrow = Budget(2000000);
  narrow.Beam = 1;
  TSolverSettings widening = Budget(2000000);
  widening.FirstBeam = 1;
  widening.MaxBeam = 27;
  std::vector<std::size_t> beams;
  {
    TLevelSolver solver;
    std::string error;
    ASSERT_TRUE(solver.Open(parsed.Levels[0], error)) << error;
    const TSolverResult one = solver.Solve(narrow);
    EXPECT_EQ(one.Status, TSolverResult::NotFound);
    EXPECT_EQ(one.Rounds, 1);
    const TSolverResult wide = solver.Solve(widening, [&](const TSolverProgress& p) {
      if (beams.empty() || beams.back() != p.Beam) beams.push_back(p.Beam);
      return true;
    });
    ASSERT_EQ(wide.Status, TSolverResult::Found) << wide.Message;
    EXPECT_TRUE(wide.Message.empty()) << wide.Message;
    EXPECT_GT(wide.Rounds, 2);
    EXPECT_GT(wide.Beam, 1u);
    EXPECT_GT(wide.Games, one.Games);
    for (const std::uint64_t seed : {1, 2}) EXPECT_TRUE(solver.Replay(wide.Script, seed));
  }
  // The rounds go from the first beam to wider ones, never back.
  ASSERT_GE(beams.size(), 2u);
  EXPECT_EQ(beams.front(), 1u);
  EXPECT_TRUE(std::is_sorted(beams.begin(), beams.end()));
}

TEST(Solver, RefusesASetItCannotUse) {
  TRecordingHost host;
  ResetGame(host);
  const TTempFolder dir("cw-solver");
  WriteBytes(dir / "Two.lms", std::string(2 * kLevelRecordSize, '\0'));
  WriteBytes(dir / "bad name.txt", "");
  struct TCase {
    fs::path File;
    int Level;
    const char* Error;
  } const cases[] = {
      {dir / "Two.lms", 3, "level 3 is not in the set"},
      {dir / "Two.lms", 0, "level 0 is not in the set"},
      {dir / "bad name.txt", 1, "the set file must be named NAME.lms"},
      {dir / "Missing.lms", 1, "cannot copy"},
  };
  for (const TCase& c : cases) {
    TLevelSolver solver;
    std::string error;
    EXPECT_FALSE(solver.Open(c.File.string(), c.Level, error));
    EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
    EXPECT_EQ(solver.Solve(Budget(100)).Status, TSolverResult::Failed);
  }
}

}  // namespace
