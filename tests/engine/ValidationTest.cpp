// The designer's checks before a save, as a table of text levels and the
// exact report lines each one gives; the undo history of the designer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/DesignHistory.h"
#include "engine/TextLevels.h"
#include "engine/Validation.h"

namespace {

// 16 rows of 28 tiles from text rows; rows not given, and the ends of short
// rows, are empty.
TTileGrid Grid(std::vector<std::string> rows) {
  // The rows are padded to kRows and each row to kCols with '.', so a short list or an empty one
  // still makes a full grid. They are parsed as text so that tile letters mean what they mean in
  // the text form.
  rows.resize(kRows);
  for (std::string& r : rows) r.resize(kCols, '.');
  std::string text = "level\n";
  for (const std::string& r : rows) text += r + "\n";
  const TTextParseResult parsed = ParseTextLevels(text);
  EXPECT_TRUE(parsed.Ok) << parsed.Error;
  // If the parse fails, the case is already marked failed and an empty grid is returned so the
  // remaining checks still run.
  return parsed.Ok ? parsed.Levels.at(0).Tiles : TTileGrid{};
}

const std::string kBlank(kCols, '.');
// The report must give these exact lines, in order.
constexpr const char* kNoGuards = "Warning: You haven't placed any guards.";
constexpr const char* kNoTreasure = "Warning: There should be at least one treasure chest.";
constexpr const char* kOneCavewright = "ERROR: There must be ONE and ONLY ONE Cavewright.";
constexpr const char* kFiveGuards = "ERROR: There must be no more than FIVE guards.";
constexpr const char* kLadder = "ERROR: There must be at least ONE ladder leading to the top row.";
constexpr const char* kPrevent = "ERRORS PREVENT THE LEVEL MAP FROM BEING SAVED!";

// Ladders sit at two places in row 0 and one each in rows 1 and 2. Counting the first 0, 1, 2 or
// all 16 rows therefore gives 0, 2, 3 and 4, and the 26 empty tiles come from 28 minus two ladders
// in row 0.
TEST(Validation, CountTilesLooksOnlyAtTheRowsAskedFor) {
  const TTileGrid g =
      Grid({"H..........................H", "..H.........................", "...H........................"});
  EXPECT_EQ(CountTiles(g, tlLadder, 0), 0);
  EXPECT_EQ(CountTiles(g, tlLadder, 1), 2);
  EXPECT_EQ(CountTiles(g, tlLadder, 2), 3);
  EXPECT_EQ(CountTiles(g, tlLadder, 16), 4);
  EXPECT_EQ(CountTiles(g, tlEmpty, 1), kCols - 2);
}

// Lines is compared only when Report is true, since no report text is checked for levels saved
// silently.
struct TCase {
  const char* Name;
  std::vector<std::string> Rows;
  bool Valid;
  bool Report;  // the report window is shown
  std::vector<std::string> Lines;
};

TEST(Validation, LevelsAndTheirReports) {
  const std::string ladderRow1 = "....H.......................";
  const std::string hiddenRow0 = "h...........................";
  const std::string floor = "############################";
  // Errors come first, then warnings, and " " plus kPrevent follow only when there is an error.
  // The second and third cases show that a missing guard alone shows no report, while next to a
  // missing chest it is listed. A hidden ladder 'h' in row 0 counts as reaching the top row.
  const std::vector<TCase> cases = {
      {"one hero, three guards, ladder in row 1, a chest: saved silently",
       {kBlank, ladderRow1, "C...G.G.G..$................", floor},
       true,
       false,
       {}},
      {"the same without guards: still saved silently",
       {kBlank, ladderRow1, "C..........$................", floor},
       true,
       false,
       {}},
      {"no guards, hidden ladder in row 0, no chest: two warnings, saved after Done",
       {hiddenRow0, kBlank, "C...........................", floor},
       true,
       true,
       {kNoGuards, kNoTreasure}},
      {"no hero, six guards, ladders from row 2 down: three errors",
       {kBlank, kBlank, "GGGGGGH.....................", "......H.....................", floor},
       false,
       true,
       {kOneCavewright, kFiveGuards, kLadder, kNoTreasure, " ", kPrevent}},
      {"two Cavewrights give the same first line as none",
       {ladderRow1, kBlank, "C.C.G......$................", floor},
       false,
       true,
       {kOneCavewright, " ", kPrevent}},
      {"a ladder in row 2 under an empty row 1 is no way out",
       {kBlank, kBlank, "....H.......................", "C...H..G...$................", floor},
       false,
       true,
       {kLadder, " ", kPrevent}},
      {"five guards are allowed", {ladderRow1, kBlank, "C.GGGGG....$................", floor}, true, false, {}},
      {"an empty grid: one error for the hero, one for the ladder, both warnings",
       {},
       false,
       true,
       {kOneCavewright, kLadder, kNoGuards, kNoTreasure, " ", kPrevent}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TValidationCounts counts = CountForValidation(Grid(c.Rows));
    EXPECT_EQ(LevelIsValid(counts), c.Valid);
    EXPECT_EQ(LevelNeedsReport(counts), c.Report);
    if (c.Report) {
      EXPECT_EQ(BuildReport(counts), c.Lines);
    }
  }
}

// The expected 1, 2, 3, 3 are one hero, two guards, three ladders in rows 0 and 1 and three
// chests. The ladders are H, h and h, while the H in row 3 is not counted, since 4 would appear
// otherwise.
TEST(Validation, CountsFeedTheReportInTheirOrder) {
  const TTileGrid g = Grid(
      {"H.h.........................", "h...........................", "C..GG..$$$", "H..........................."});
  const TValidationCounts counts = CountForValidation(g);
  EXPECT_EQ(counts, (TValidationCounts{1, 2, 3, 3}));
}

// ---- undo history ---------------------------------------------------------------------

TDesignState State(int marker, bool blank = false, int status = 0) {
  TDesignState s;
  s.Tiles[0][0] = static_cast<std::uint8_t>(marker);
  s.Blank = blank;
  s.Status = status;
  return s;
}

// Reset makes the given state both the current and the saved one, so nothing can be undone before
// a Record. At either end Undo and Redo give false.
TEST(DesignHistory, UndoAndRedoWalkTheStepsAndKnowTheSavedState) {
  TDesignHistory h;
  h.Reset(State(0, false, 2));
  EXPECT_TRUE(h.AtSaved());
  EXPECT_FALSE(h.Undo());
  h.Record(State(1));
  h.Record(State(2));
  EXPECT_FALSE(h.AtSaved());
  EXPECT_EQ(h.Undo(), State(1));
  EXPECT_EQ(h.Undo(), State(0, false, 2));  // back to the loaded state, its status too
  EXPECT_TRUE(h.AtSaved());
  EXPECT_FALSE(h.Undo());
  EXPECT_EQ(h.Redo(), State(1));
  EXPECT_EQ(h.Redo(), State(2));
  EXPECT_FALSE(h.Redo());

  // A save makes the current state the one that matches the file.
  h.MarkSaved();
  EXPECT_TRUE(h.AtSaved());
  EXPECT_EQ(h.Undo(), State(1));
  EXPECT_FALSE(h.AtSaved());
  // A new step after an undo drops what could be redone.
  h.Record(State(7));
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.Undo(), State(1));
  EXPECT_EQ(h.Redo(), State(7));
  EXPECT_FALSE(h.AtSaved());  // the saved state was dropped with the redo branch
}

// Recording a state equal to the current one adds no step.
TEST(DesignHistory, KeepsTheNewestStepsAndIgnoresNoChange) {
  TDesignHistory h;
  h.Reset(State(0));
  h.Record(State(0));
  EXPECT_EQ(h.Steps(), 0u);
  // i % 250 + 1 stays within 1 to 250, so it fits a byte and never repeats the last marker. Every
  // record is therefore a new step, and only the newest kMaxSteps are kept.
  for (int i = 1; i <= TDesignHistory::kMaxSteps + 50; ++i) h.Record(State(i % 250 + 1));
  EXPECT_EQ(h.Steps(), static_cast<size_t>(TDesignHistory::kMaxSteps));
  int undone = 0;
  while (h.Undo()) ++undone;
  EXPECT_EQ(undone, TDesignHistory::kMaxSteps);
  EXPECT_FALSE(h.AtSaved());  // the loaded state fell off the end
}

// The two Cavewrights give the only error. Each finding becomes "Warning: " with its first letter
// raised and a full stop added. Only three are named, and the other two become "... and 2 more."
// before the closing lines.
TEST(Validation, FindingsAreWarningsBeforeTheClosingLinesAndFewAreNamed) {
  const std::vector<std::string> five = {"the chest at row 1 column 1 cannot be reached", "b", "c", "d", "e"};
  TValidationCounts counts{2, 1, 1, 5};
  EXPECT_EQ(
      BuildReport(counts, five),
      (std::vector<std::string>{"ERROR: There must be ONE and ONLY ONE Cavewright.",
                                "Warning: The chest at row 1 column 1 cannot be reached.", "Warning: B.", "Warning: C.",
                                "Warning: ... and 2 more.", " ", "ERRORS PREVENT THE LEVEL MAP FROM BEING SAVED!"}));
  // With one Cavewright the counts are valid, so a single finding gives a report of just its
  // warning line, with no closing lines.
  counts.CavewrightTiles = 1;
  EXPECT_TRUE(LevelIsValid(counts));
  EXPECT_EQ(BuildReport(counts, {"no way to the top row"}),
            (std::vector<std::string>{"Warning: No way to the top row."}));
}

}  // namespace
