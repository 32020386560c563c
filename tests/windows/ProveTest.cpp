// The designer's proof (Ctrl+P) with the real solver in a child process: a
// small solvable level is reported "Solvable" and its solution kept for it;
// a level the checker passes but no one can complete is reported as not
// found within a short budget; the designer takes keys meanwhile; Esc and an
// edit cancel a proof under way. Each waits on the child's end.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "design/Designer.h"
#include "design/Prove.h"
#include "engine/Global.h"
#include "engine/LevelCheck.h"
#include "engine/Levels.h"
#include "engine/Solutions.h"
#include "engine/TextLevels.h"
#include "platform/App.h"
#include "windows/WindowFixture.h"

namespace {

std::string Level(std::vector<std::string> rows) {
  std::string text = "level\n";
  for (int r = 0; r < kRows; ++r) {
    std::string row = r < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(r)] : std::string(kCols, '=');
    row.resize(kCols, '=');
    text += row + "\n";
  }
  return text;
}

// One step right takes the chest on the top row: solved at once.
const std::string kSolvable = Level({"C$..........................", "===========================H"});
// Two chests, each at the foot of a pit of solid floor that the hero falls
// into down a hidden ladder, one to either side of him; only the last chest
// taken shows the ladders, so whichever pit he falls into first holds him.
const std::string kTrapped = Level({"....C.......................", "==h===h====================H",
                                    "==h===h=====================", "==h$==h$===================="});

class ProveTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    OpenHostWindow();
    Game = TGameRecord{};
    Game.MapSetName = "Proofs";
    MakeFolder("cw-prove");
    DataFolders.LevelMaps = Folder();
    const TTextParseResult set = ParseTextLevels(kSolvable + kTrapped);
    ASSERT_TRUE(set.Ok) << set.Error;
    ASSERT_TRUE(RewriteSet("Proofs", set.Levels));
    // The solver built beside the tests.
    TLevelProof::SolverPath = std::string(CW_PROGRAM_DIR) + "/cavewright-solve";
    TLevelProof::Seconds = 2;
  }
  void TearDown() override {
    TLevelProof::SolverPath.clear();
    TLevelProof::Seconds = 30;
    TWindowFixture::TearDown();
  }

  // Opens the designer on level n, runs `inside` on each pass of its loop
  // until it returns false, then closes it.
  void WithDesigner(int n, const std::function<bool(TfrmDesigner&)>& inside) {
    DesignerLevel = n;
    TfrmDesigner d(*host_);
    Drive([&] {
      if (inside(d)) return true;
      d.Close(mrOk);
      return false;
    });
    d.ShowModal();
  }
  // The child's end, however long the machine takes (the budget bounds
  // it); a minute at most, so that a hung child fails instead of hanging.
  static bool Ended(const TfrmDesigner& d, std::chrono::steady_clock::time_point since) {
    if (std::chrono::steady_clock::now() - since > std::chrono::minutes(1)) {
      ADD_FAILURE() << "the solver did not end";
      return true;
    }
    return !d.Proof.Running();
  }
};

TEST_F(ProveTest, ASolvableLevelIsReportedAndItsSolutionKept) {
  std::string said;
  bool started = false;
  const auto since = std::chrono::steady_clock::now();
  WithDesigner(1, [&](TfrmDesigner& d) {
    if (!started) {
      started = true;
      Press(d, 'P', kCtrlBit);
      EXPECT_TRUE(d.Proof.Running());
      return true;
    }
    if (!Ended(d, since)) return true;
    said = d.lblStatus.Caption();
    return false;
  });
  EXPECT_EQ(said.rfind("Solvable: solved in 0:0", 0), 0u) << said;
  EXPECT_NE(said.find(" of play"), std::string::npos) << said;
  TLevelMap level;
  ASSERT_TRUE(ReadLevel("Proofs", 1, level));
  const std::string kept = FindSolution(Folder(), "Proofs", 1, level.Tiles);
  EXPECT_EQ(kept, PlayerSolutionPath("Proofs", 1)) << "the solution is kept for the level";
  // Kept for these tiles only: the level changed, it is not offered.
  level.Tiles[5][5] = tlLadder;
  EXPECT_EQ(FindSolution(Folder(), "Proofs", 1, level.Tiles), "");
}

TEST_F(ProveTest, ALevelNoOneCanCompleteIsNotFoundAndTheDesignerGoesOnMeanwhile) {
  TLevelMap trapped;
  ASSERT_TRUE(ReadLevel("Proofs", 2, trapped));
  ASSERT_TRUE(CheckLevel(trapped.Tiles).Ok()) << "the checker passes it";

  std::string said, meanwhile;
  bool started = false, toolChosen = false;
  const auto since = std::chrono::steady_clock::now();
  WithDesigner(2, [&](TfrmDesigner& d) {
    if (!started) {
      started = true;
      Press(d, 'P', kCtrlBit);
      // A key while the solver works: the ladder tool. (The child's end is
      // only taken by the poll timer, so it runs still.)
      EXPECT_TRUE(d.Proof.Running());
      Press(d, '3');
      toolChosen = d.Parms.Tool == tlLadder;
      meanwhile = d.lblStatus.Caption();
      return true;
    }
    if (!Ended(d, since)) return true;
    said = d.lblStatus.Caption();
    return false;
  });
  EXPECT_NE(meanwhile.find("Proving the level"), std::string::npos) << meanwhile;
  EXPECT_TRUE(toolChosen) << "the designer took a key while the proof ran";
  EXPECT_EQ(said, "No solution found in 2 s; the level may still be solvable");
  EXPECT_EQ(FindSolution(Folder(), "Proofs", 2, trapped.Tiles), "");
}

TEST_F(ProveTest, EscOrAnEditCancelsTheProof) {
  TLevelProof::Seconds = 60;
  std::string afterEsc, afterEdit;
  WithDesigner(2, [&](TfrmDesigner& d) {
    Press(d, 'P', kCtrlBit);
    EXPECT_TRUE(d.Proof.Running());
    Press(d, 27);
    EXPECT_FALSE(d.Proof.Running());
    afterEsc = d.lblStatus.Caption();
    Press(d, 'P', kCtrlBit);
    EXPECT_TRUE(d.Proof.Running());
    d.Parms.Tool = tlLadder;
    d.Parms.EraseMode = false;
    d.PaintCell(70 + 20 * 10 + 5, 68 + 22 * 8 + 5);
    EXPECT_FALSE(d.Proof.Running());
    afterEdit = d.lblStatus.Caption();
    return false;
  });
  EXPECT_EQ(afterEsc, "Proof cancelled");
  EXPECT_EQ(afterEdit, "Proof cancelled: the level changed");
}

}  // namespace
