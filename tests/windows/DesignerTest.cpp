// The level designer and its report window under SDL's offscreen video: the
// grid's cell arithmetic at its edges, a drag through injected mouse events
// that leaves the window, the grid states by button, a protected set, undo
// and redo, the keys, a save whose write fails, the check report, and Play
// handing the level to the play window. Each test has its own "Level Maps"
// folder of small text fixtures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "design/Designer.h"
#include "design/SaveChanges.h"
#include "design/SelectLevel.h"
#include "design/SelectMS.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/TextLevels.h"
#include "dialogs/Confirm.h"
#include "dialogs/Help2.h"
#include "extras/Extras.h"
#include "dialogs/YesNo.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "support/RecordingHost.h"
#include "windows/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// A playable level: hero, guard, chest, a ladder to the top.
const std::vector<std::string> kGoodRows = {"....H.......................", "....H.......................",
                                            "....H.......................", "....H..C....$..G............",
                                            "############################"};

std::string TextLevel(const std::vector<std::string>& given, int status = 0) {
  std::vector<std::string> rows = given;
  rows.resize(kRows);
  std::string text = "level " + std::to_string(status) + "\n";
  for (std::string& r : rows) {
    r.resize(kCols, '.');
    text += r + "\n";
  }
  return text;
}

class DesignerTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    OpenHostWindow();
    SetHost(&rec_);
    Game = TGameRecord{};
    Game.MapSetName = "Mine";
    DesignerLevel = 0;
    dir_ = MakeFolder("cw-designer");
    DataFolders.LevelMaps = dir_.string() + "/";
    // Simulated time, so notices close at once.
    UseFastClock(50);
    Application().SetMessageHandler([this](const std::string& text) { appMessages_.push_back(text); });
    AnswerDialogsWith([this] { AnswerDialogs(); });
  }

  // Writes set `name` from text levels.
  void WriteSet(const std::string& name, const std::vector<std::string>& levels) {
    std::string text;
    for (const std::string& l : levels) text += l;
    const TTextParseResult parsed = ParseTextLevels(text);
    ASSERT_TRUE(parsed.Ok) << parsed.Error;
    // Written anew: a test may write the same set again (creating a set
    // refuses one that exists).
    ASSERT_TRUE(RewriteSet(name, parsed.Levels));
  }
  std::vector<TLevelMap> ReadSet(const std::string& name) {
    std::vector<TLevelMap> levels;
    TLevelMap l;
    for (int n = 1; ReadLevel(name, n, l); ++n) levels.push_back(l);
    return levels;
  }

  // Answers whatever dialog opens over the designer: the question with
  // `answer`, the report and notices by closing them (keeping their text).
  void AnswerDialogs() {
    TOverlay* top = host_->TopOverlay();
    if (auto* question = dynamic_cast<TfrmYesNo*>(top)) {
      if (question->Closing()) return;
      questions_.push_back(question->lblQuestion.Caption());
      if (answer_ == mrCancel) question->OverlayKeyDown(TKeyEvent{27, 0, false});  // Esc
      else question->Close(answer_);
    } else if (auto* report = dynamic_cast<TfrmSaveChanges*>(top)) {
      if (report->Closing()) return;
      reports_.push_back(report->memReport.Lines());
      report->pbDoneClick();
    } else if (auto* picker = dynamic_cast<TfrmSelectLevel*>(top)) {
      if (picker->Closing() || pickLevel_ < 0) return;
      if (pickLevel_ == 0) {
        picker->pbCancelClick();
        return;
      }
      picker->ThumbnailClick(pickLevel_);
      picker->pbSelectClick();
    } else if (auto* sets = dynamic_cast<TfrmSelectMS*>(top)) {
      if (sets->Closing()) return;
      for (int i = 0; i < sets->lstMapSetNames.Count(); ++i)
        if (sets->lstMapSetNames.Item(i) == pickSet_) sets->lstMapSetNames.SetItemIndex(i);
      sets->pbSelectClick();
    } else if (auto* notice = dynamic_cast<TfrmConfirm*>(top)) {
      if (notice->Closing()) return;
      notices_.push_back(notice->lblNotice.Caption());
      notice->Close(mrOk);
    }
  }

  // Sets a tool without the check (as when it was chosen in another set)
  // and paints cell (row, col) with a click.
  void PaintAt(TfrmDesigner& d, int row, int col, std::uint8_t tool, int button = 1) {
    d.Parms.Tool = tool;
    const int x = TfrmDesigner::kGridLeft + col * kCellW + 5, y = TfrmDesigner::kGridTop + row * kCellH + 5;
    d.imgCursorMouseDown(button, x, y);
    d.imgCursorMouseUp(x, y);
  }

  // The mouse moves here with the left button held.
  void PushHeld(Uint32 type, int x, int y) { PushMouse(type, x, y, SDL_BUTTON_LEFT, 1, SDL_BUTTON_LMASK); }

  TRecordingHost rec_;
  fs::path dir_;
  int answer_ = mrYes;
  int pickLevel_ = 0;    // the level the picker chooses (0: Cancel)
  std::string pickSet_;  // the set the map set dialog chooses
  std::vector<std::string> questions_, notices_, appMessages_;
  std::vector<std::vector<std::string>> reports_;
};

// ---- the grid's arithmetic -------------------------------------------------------------

TEST_F(DesignerTest, PaintCellTruncatesTowardZeroAtTheGridsEdges) {
  WriteSet("Mine", {});
  struct TCase {
    int X, Y;      // window coordinates
    int Row, Col;  // -1: nothing painted
  };
  constexpr int L = TfrmDesigner::kGridLeft, T = TfrmDesigner::kGridTop;
  const TCase cases[] = {
      {L, T, 0, 0},
      {L - 19, T, 0, 0},  // 19 px left of the grid: -19 / 20 is 0
      {L, T - 21, 0, 0},  // 21 px above: -21 / 22 is 0
      {L - 19, T - 21, 0, 0},
      {L - 20, T, -1, -1},  // one more and it is column -1
      {L, T - 22, -1, -1},
      {L + 559, T + 351, 15, 27},
      {L + 560, T + 100, -1, -1},  // past the right edge
      {L + 100, T + 352, -1, -1},  // past the bottom edge
      {L + 20, T + 22, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
    TfrmDesigner d(*host_);
    d.Parms.Tool = tlLadder;
    d.Parms.EraseMode = false;
    d.PaintCell(c.X, c.Y);
    TTileGrid expected{};
    if (c.Row >= 0) expected[c.Row][c.Col] = tlLadder;
    EXPECT_EQ(d.Map.Tiles, expected);
    EXPECT_EQ(d.Parms.Changed, c.Row >= 0);
  }
}

TEST_F(DesignerTest, ADragThatLeavesTheWindowPaintsOnlyInsideAndEndsWithTheRelease) {
  WriteSet("Mine", {});
  TfrmDesigner d(*host_);
  d.ChooseTool(tlFloor);
  constexpr int L = TfrmDesigner::kGridLeft, T = TfrmDesigner::kGridTop;
  const int y = T + 3 * kCellH + 10;
  bool pushed = false, checked = false;
  int passes = 0;
  TTimer act(5, [&] {
    act.Stop();
    pushed = true;
    // Press in column 1, drag left out of the window, back in to column 3,
    // down and out of the window's bottom, release there.
    PushHeld(SDL_MOUSEMOTION, L + 30, y);
    PushHeld(SDL_MOUSEBUTTONDOWN, L + 30, y);
    PushHeld(SDL_MOUSEMOTION, L - 200, y);
    PushHeld(SDL_MOUSEMOTION, L + 70, y);
    PushHeld(SDL_MOUSEMOTION, L + 70, 700);
    PushHeld(SDL_MOUSEBUTTONUP, L + 70, 700);
  });
  act.Start();
  // Closes the designer a few loop passes after the events were pushed
  // (each pass handles every pending event first).
  TTimer done(1, [&] {
    if (!pushed || ++passes < 20) return;
    done.Stop();
    checked = true;
    d.Close(mrOk);
  });
  done.Start();
  d.ShowModal();
  ASSERT_TRUE(checked);
  // The stroke is followed cell by cell: out to the left edge (up to 19 px
  // outside still counts as column 0), back in to column 3, then down
  // column 3 to the bottom row; nothing beyond the grid.
  TTileGrid expected{};
  for (int c = 0; c <= 3; ++c) expected[3][c] = tlFloor;
  for (int r = 3; r < kRows; ++r) expected[r][3] = tlFloor;
  EXPECT_EQ(d.Map.Tiles, expected);
  EXPECT_FALSE(d.Parms.MouseDown);
  EXPECT_FALSE(d.TileCursorVisible());
  EXPECT_EQ(d.History().Steps(), 1u);  // the drag is one step
}

TEST_F(DesignerTest, GridIsDrawnWithTheToolPicturesAndTheCursorFollowsThePointer) {
  WriteSet("Mine", {TextLevel({"T.h.$"}, 2)});
  DesignerLevel = 1;
  TfrmDesigner d(*host_);
  EXPECT_EQ(d.lblSolveCount.Caption(), "SOLVED");
  const TBitmap& picture = d.Picture();
  for (std::uint8_t code : {tlTrapDoor, tlEmpty, tlHiddenLadder, tlEmpty, tlTreasure}) {
    const int col = code == tlTrapDoor ? 0 : code == tlHiddenLadder ? 2 : code == tlTreasure ? 4 : 1;
    const TBitmap& tool = d.ToolPicture(code);
    for (int y = 0; y < kCellH; y += 3)
      for (int x = 0; x < kCellW; x += 3)
        ASSERT_EQ(picture.GetPixel(TfrmDesigner::kGridLeft + col * kCellW + x, TfrmDesigner::kGridTop + y),
                  tool.GetPixel(x, y))
            << "tile " << int(code) << " at " << x << ", " << y;
  }
  // The trap door and the hidden ladder are told apart from brick and space.
  EXPECT_NE(d.ToolPicture(tlTrapDoor).GetPixel(0, 0), d.ToolPicture(tlDiggableFloor).GetPixel(0, 0));

  // With a tile tool over the grid: the tile cursor centred on the pointer,
  // the cell shown as row, column (counted from 1), the system pointer hidden.
  d.ChooseTool(tlLadder);
  d.imgCursorMouseMove(TfrmDesigner::kGridLeft + 45, TfrmDesigner::kGridTop + 30);
  EXPECT_TRUE(d.TileCursorVisible());
  EXPECT_EQ(d.TileCursorPos(), (TPoint{TfrmDesigner::kGridLeft + 35, TfrmDesigner::kGridTop + 19}));
  EXPECT_EQ(d.lblCell.Caption(), "2, 3");
  EXPECT_TRUE(Application().PointerHidden());
  d.imgCursorMouseMove(TfrmDesigner::kGridLeft - 1, TfrmDesigner::kGridTop + 30);
  EXPECT_FALSE(d.TileCursorVisible());
  EXPECT_EQ(d.lblCell.Caption(), "");
  EXPECT_FALSE(Application().PointerHidden());
  // With the arrow neither cursor nor readout.
  d.ChooseTool(ToolArrow);
  d.pbLevelMapMouseMove(TfrmDesigner::kGridLeft + 45, TfrmDesigner::kGridTop + 30);
  EXPECT_FALSE(d.TileCursorVisible());
  EXPECT_EQ(d.lblCell.Caption(), "");
}

TEST_F(DesignerTest, HintShowsAfterThePointerRestsOnATool) {
  WriteSet("Mine", {});
  TfrmDesigner d(*host_);
  const int x = TfrmDesigner::ToolLeft(4) + 10, y = TfrmDesigner::kToolTop + 10;
  std::string seen;
  bool hiddenFirst = false;
  TTimer act(1, [&] {
    act.Stop();
    d.OverlayMouseMove({d.Left + x, d.Top + y, 1});
    hiddenFirst = !d.lblHint.Visible();
  });
  act.Start();
  TTimer watch(1, [&] {
    if (!d.lblHint.Visible()) return;
    watch.Stop();
    seen = d.lblHint.Caption();
    d.OverlayMouseMove({d.Left + 300, d.Top + 30, 1});  // away: the hint goes
    d.Close(mrOk);
  });
  watch.Start();
  d.ShowModal();
  EXPECT_TRUE(hiddenFirst);  // not at once: only once the pointer has rested
  EXPECT_EQ(seen, "Ladder");
  EXPECT_FALSE(d.lblHint.Visible());
  for (int k = 0; k <= 10; ++k) EXPECT_STRNE(TfrmDesigner::ToolHint(k), "");
  EXPECT_STREQ(TfrmDesigner::ToolHint(5), "Hand-over-hand bar");
}

TEST_F(DesignerTest, DesignLevelsOpensTheDesignerInItsOwnStateAndClosesTheMenu) {
  WriteSet("Mine", {});
  Game.State = gsGameOver;
  TfrmExtras menu(*host_);
  std::uint8_t stateInside = 255;
  bool menuHidden = false;
  TTimer press(1, [&] {
    press.Stop();
    menu.ButtonClick(TfrmExtras::btnDesignLevels);
  });
  press.Start();
  TTimer inside(1, [&] {
    auto* designer = dynamic_cast<TfrmDesigner*>(host_->TopOverlay());
    if (!designer || designer->Closing()) return;
    inside.Stop();
    stateInside = Game.State;
    menuHidden = menu.Hidden() && menu.Closing();
    designer->pbDoneClick();
  });
  inside.Start();
  menu.ShowModal();
  EXPECT_EQ(stateInside, gsDesigning);
  EXPECT_TRUE(menuHidden);
  EXPECT_EQ(Game.State, gsGameOver);
  EXPECT_EQ(rec_.Sounds, (std::vector<int>{2}));
}

// ---- grid states by button -----------------------------------------------------------------

TEST_F(DesignerTest, GridStatesByButton) {
  enum TStart { stBlank, stLoaded, stEdited };
  enum TPress { prCopy, prCopyTwice, prClear, prNew, prSave };
  struct TCase {
    TStart Start;
    TPress Press;
    bool Blank, Changed;
    int Level;       // after
    int FileLevels;  // after
    std::vector<int> Sounds;
    std::vector<std::string> Notices;
  };
  // The set holds two levels; the blank new level is number 3.
  const std::vector<TCase> cases = {
      {stBlank, prCopy, true, true, 3, 2, {2}, {}},  // pastes the (empty) clipboard
      {stBlank, prNew, true, false, 3, 2, {2}, {}},
      {stBlank, prSave, true, false, 3, 2, {2}, {"Changes have been saved"}},  // nothing to write
      {stLoaded, prCopy, false, false, 2, 2, {2}, {"Level copied"}},
      {stLoaded, prCopyTwice, false, false, 2, 2, {2, 2}, {"Level copied", "Level copied"}},
      {stLoaded, prClear, true, true, 2, 2, {}, {}},
      {stLoaded, prNew, true, false, 3, 2, {2}, {}},
      {stEdited, prCopy, false, true, 2, 2, {2}, {"Level copied"}},
      {stEdited, prClear, true, true, 2, 2, {}, {}},
      {stEdited, prNew, true, false, 3, 2, {2}, {}},  // Yes: saved, then the new level
      {stEdited, prSave, false, false, 2, 2, {2}, {"Changes have been saved"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE("start " + std::to_string(c.Start) + " press " + std::to_string(c.Press));
    WriteSet("Mine", {TextLevel(kGoodRows, 1), TextLevel(kGoodRows, 2)});
    DesignerLevel = c.Start == stBlank ? 0 : 2;
    TfrmDesigner d(*host_);
    if (c.Start == stEdited) PaintAt(d, 10, 10, tlRope);
    rec_.Sounds.clear();
    notices_.clear();
    switch (c.Press) {
      case prCopy: d.ButtonClick(TfrmDesigner::btnCopy); break;
      case prCopyTwice:
        d.ButtonClick(TfrmDesigner::btnCopy);
        d.ButtonClick(TfrmDesigner::btnCopy);
        break;
      case prClear: d.ButtonClick(TfrmDesigner::btnClear); break;
      case prNew: d.ButtonClick(TfrmDesigner::btnNew); break;
      case prSave: d.ButtonClick(TfrmDesigner::btnSave); break;
    }
    EXPECT_EQ(d.Parms.Blank, c.Blank);
    EXPECT_EQ(d.Parms.Changed, c.Changed);
    EXPECT_EQ(d.Parms.Level, c.Level);
    EXPECT_EQ(CountLevels("Mine"), c.FileLevels);
    EXPECT_EQ(rec_.Sounds, c.Sounds);
    EXPECT_EQ(notices_, c.Notices);
    if (c.Start == stEdited && (c.Press == prNew || c.Press == prSave)) {
      // The edit reached the file, stored as NOT TESTED.
      const TLevelMap stored = ReadSet("Mine").at(1);
      EXPECT_EQ(stored.Tiles[10][10], tlRope);
      EXPECT_EQ(stored.Status, 0);
    }
  }
}

TEST_F(DesignerTest, CopyThenNewThenCopyPastesAndSaveAppendsTheLevel) {
  WriteSet("Mine", {TextLevel(kGoodRows, 2)});
  DesignerLevel = 1;
  TfrmDesigner d(*host_);
  const TTileGrid original = d.Map.Tiles;
  d.ButtonClick(TfrmDesigner::btnCopy);
  d.ButtonClick(TfrmDesigner::btnNew);
  EXPECT_EQ(d.Parms.Level, 2);
  EXPECT_EQ(d.lblLevelNumber.Caption(), "Level Number : 002");
  d.ButtonClick(TfrmDesigner::btnCopy);
  EXPECT_EQ(d.Map.Tiles, original);
  EXPECT_TRUE(d.Parms.Blank);  // pressing again would paste again
  d.ButtonClick(TfrmDesigner::btnSave);
  const auto levels = ReadSet("Mine");
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[1].Tiles, original);
  EXPECT_EQ(levels[1].Status, 0);
  EXPECT_EQ(d.Parms.LevelCount, 2);
  EXPECT_EQ(d.lblSolveCount.Caption(), "NOT TESTED");
}

TEST_F(DesignerTest, LoadEditAsksFirstAndSelectMapSetDropsChangesWithoutAsking) {
  WriteSet("Mine", {TextLevel(kGoodRows, 0), TextLevel({"H", "H", "H.C....$"}, 1)});
  WriteSet("Cavewright", {TextLevel({"=$=", "H", "H.C"}, 2)});
  TfrmDesigner d(*host_);
  d.ChooseTool(tlGuard);
  PaintAt(d, 9, 9, tlGuard);
  // Load / Edit: the question, No drops the edit, the picker gives level 2.
  answer_ = mrNo;
  pickLevel_ = 2;
  d.ButtonClick(TfrmDesigner::btnLoadEdit);
  EXPECT_EQ(questions_, (std::vector<std::string>{"Do you want to save the changes you have made to this level map?"}));
  EXPECT_EQ(d.Parms.Level, 2);
  EXPECT_EQ(d.Map.Tiles[2][2], tlCavewright);
  EXPECT_EQ(d.lblLevelNumber.Caption(), "Level Number : 002");
  EXPECT_EQ(d.lblSolveCount.Caption(), "TESTED OK");
  EXPECT_FALSE(d.Parms.Changed);
  EXPECT_EQ(CountLevels("Mine"), 2);  // the blank new level was never written
  // The picker cancelled: nothing changes.
  pickLevel_ = 0;
  d.ButtonClick(TfrmDesigner::btnLoadEdit);
  EXPECT_EQ(d.Parms.Level, 2);

  // Select Map Set with an unsaved change: no question, the change is gone,
  // the protected set opens on level 001 and the guard tool is kept.
  PaintAt(d, 0, 5, tlGuard);
  questions_.clear();
  pickSet_ = "Cavewright";
  d.ButtonClick(TfrmDesigner::btnSelectMapSet);
  EXPECT_TRUE(questions_.empty());
  EXPECT_EQ(d.Parms.MapSetName, "Cavewright");
  EXPECT_EQ(d.lblLevelMapSet.Caption(), "Level Map Set : Cavewright (read-only)");
  EXPECT_EQ(d.Parms.Level, 1);
  EXPECT_EQ(d.Map.Tiles[0][1], tlTreasure);
  EXPECT_FALSE(d.Parms.Changed);
  EXPECT_EQ(d.Parms.Tool, tlGuard);
  EXPECT_EQ(ReadSet("Mine").at(1).Tiles[0][5], tlEmpty);  // nothing was written
  // Back to the writable set: a fresh level after its last one, arrow tool.
  pickSet_ = "Mine";
  d.ButtonClick(TfrmDesigner::btnSelectMapSet);
  EXPECT_EQ(d.Parms.Level, 3);
  EXPECT_EQ(d.Parms.Tool, ToolArrow);
  EXPECT_TRUE(d.Parms.Blank);
}

// ---- a protected set ------------------------------------------------------------------------------

TEST_F(DesignerTest, ProtectedSetRefusesChangesAndAllowsLookingCopyingAndPlaying) {
  Game.MapSetName = "Cavewright";
  WriteSet("Cavewright", {TextLevel(kGoodRows, 1), TextLevel(kGoodRows, 2)});
  const std::string before = TextLevel(kGoodRows, 1);
  TfrmDesigner d(*host_);
  EXPECT_FALSE(d.CanEdit());
  EXPECT_EQ(d.Parms.Level, 1);  // a protected set opens on its first level
  EXPECT_EQ(d.lblSolveCount.Caption(), "TESTED OK");

  struct TCase {
    const char* What;
    std::function<void()> Act;
    std::vector<int> Sounds;
  };
  const std::vector<TCase> refused = {
      {"a tile tool", [&] { d.ChooseTool(tlLadder); }, {4}},
      {"the digit key of a tool",
       [&] {
         d.OverlayKeyDown({'3', 0, false});
       },
       {4}},
      {"New", [&] { d.ButtonClick(TfrmDesigner::btnNew); }, {4}},
      {"Clear answered Yes", [&] { d.ButtonClick(TfrmDesigner::btnClear); }, {4}},
  };
  for (const TCase& c : refused) {
    SCOPED_TRACE(c.What);
    rec_.Sounds.clear();
    c.Act();
    EXPECT_EQ(rec_.Sounds, c.Sounds);
    EXPECT_EQ(d.Parms.Tool, ToolArrow);
    EXPECT_FALSE(d.Parms.Changed);
    EXPECT_EQ(d.Parms.Level, 1);
  }

  // Copy works; Play of the unchanged level hands it to the play window.
  rec_.Sounds.clear();
  d.ButtonClick(TfrmDesigner::btnCopy);
  EXPECT_EQ(notices_, (std::vector<std::string>{"Level copied"}));
  // Save with nothing changed: the click, then the refusal, and no notice.
  d.ButtonClick(TfrmDesigner::btnSave);
  EXPECT_EQ(rec_.Sounds, (std::vector<int>{2, 2, 4}));
  EXPECT_EQ(notices_.size(), 1u);

  // A tool kept from a writable set paints on screen, but Save, Play, New
  // and Done answered Yes are refused and the file never changes.
  PaintAt(d, 5, 5, tlTreasure);
  ASSERT_TRUE(d.Parms.Changed);
  for (int button : {TfrmDesigner::btnSave, TfrmDesigner::btnPlay, TfrmDesigner::btnNew, TfrmDesigner::btnDone}) {
    SCOPED_TRACE(button);
    rec_.Sounds.clear();
    d.ButtonClick(button);
    EXPECT_EQ(rec_.Sounds, (std::vector<int>{4}));
    EXPECT_TRUE(d.Parms.Changed);
    EXPECT_FALSE(d.Closing());
  }
  EXPECT_TRUE(reports_.empty());  // no check report for a protected set
  EXPECT_EQ(rec_.PlayTimerStarts, 0);
  EXPECT_EQ(ReadSet("Cavewright").at(0).Tiles, ParseTextLevels(before).Levels.at(0).Tiles);

  // Undo back to the level as loaded: unchanged again. Load / Edit looks
  // at another level, and Play of it goes ahead.
  d.Undo();
  EXPECT_FALSE(d.Parms.Changed);
  EXPECT_EQ(d.lblSolveCount.Caption(), "TESTED OK");
  pickLevel_ = 2;
  d.ButtonClick(TfrmDesigner::btnLoadEdit);
  EXPECT_EQ(d.Parms.Level, 2);
  EXPECT_EQ(d.lblSolveCount.Caption(), "SOLVED");
  rec_.Sounds.clear();
  d.ButtonClick(TfrmDesigner::btnPlay);
  EXPECT_EQ(rec_.Sounds, (std::vector<int>{2}));
  EXPECT_EQ(rec_.PlayTimerStarts, 1);
  EXPECT_TRUE(d.Closing());
  EXPECT_EQ(Game.MapSetName, "Cavewright");
  EXPECT_EQ(Game.Level, 2);
  EXPECT_EQ(Game.LevelCount, 2);
  EXPECT_EQ(DesignerLevel, 2);
}

// ---- Play and coming back ----------------------------------------------------------------------------

TEST_F(DesignerTest, PlaySavesHandsTheLevelOverAndTheDesignerComesBackToIt) {
  WriteSet("Mine", {TextLevel(kGoodRows, 1), TextLevel(kGoodRows, 1)});
  {
    TfrmDesigner d(*host_);
    EXPECT_EQ(d.Parms.Level, 3);
    // A new level never saved cannot be played.
    d.ButtonClick(TfrmDesigner::btnPlay);
    EXPECT_EQ(rec_.Sounds, (std::vector<int>{4}));
    EXPECT_EQ(rec_.PlayTimerStarts, 0);
    // Drawn and played: saved first (appended as level 3), then handed over.
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < kCols; ++c) {
        const char ch = kGoodRows[r][c];
        if (ch != '.') PaintAt(d, r, c, static_cast<std::uint8_t>(TileFromChar(ch)));
      }
    rec_.Sounds.clear();
    d.ButtonClick(TfrmDesigner::btnPlay);
    EXPECT_EQ(rec_.Sounds, (std::vector<int>{2}));
    EXPECT_EQ(rec_.PlayTimerStarts, 1);
    EXPECT_TRUE(d.Closing());
    EXPECT_EQ(CountLevels("Mine"), 3);
    EXPECT_EQ(Game.MapSetName, "Mine");
    EXPECT_EQ(Game.Level, 3);
    EXPECT_EQ(Game.LevelCount, 3);
    EXPECT_EQ(DesignerLevel, 3);
  }
  TfrmDesigner again(*host_);
  EXPECT_EQ(again.Parms.Level, 3);
  EXPECT_EQ(again.lblLevelNumber.Caption(), "Level Number : 003");
  EXPECT_FALSE(again.Parms.Blank);
  EXPECT_EQ(DesignerLevel, 0);

  // A set name the game cannot use as a file name (longer than the 20
  // characters it keeps) is refused with the reason, never cut short into
  // the name of another set.
  again.Parms.MapSetName = "Mine-and-some-more-xyz";
  rec_.Sounds.clear();
  again.ButtonClick(TfrmDesigner::btnPlay);
  EXPECT_EQ(rec_.Sounds, (std::vector<int>{4}));
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_NE(notices_[0].find("longer than 20"), std::string::npos) << notices_[0];
  EXPECT_EQ(rec_.PlayTimerStarts, 1);
  EXPECT_EQ(Game.MapSetName, "Mine");
  EXPECT_FALSE(again.Closing());
}

// ---- undo and redo ----------------------------------------------------------------------------------

TEST_F(DesignerTest, UndoAndRedoCoverADragClearAndPaste) {
  WriteSet("Mine", {TextLevel(kGoodRows, 1)});
  DesignerLevel = 1;
  TfrmDesigner d(*host_);
  const TTileGrid loaded = d.Map.Tiles;
  d.ButtonClick(TfrmDesigner::btnCopy);  // clipboard: the loaded level

  // One drag across three cells is one step.
  d.ChooseTool(tlRope);
  constexpr int L = TfrmDesigner::kGridLeft, T = TfrmDesigner::kGridTop;
  d.imgCursorMouseDown(1, L + 5, T + 8 * kCellH + 5);
  d.imgCursorMouseMove(L + 25, T + 8 * kCellH + 5);
  d.imgCursorMouseUp(L + 45, T + 8 * kCellH + 5);
  const TTileGrid dragged = d.Map.Tiles;
  EXPECT_EQ(dragged[8][2], tlRope);
  d.ButtonClick(TfrmDesigner::btnClear);  // Yes
  EXPECT_TRUE(d.Parms.Blank);
  d.ButtonClick(TfrmDesigner::btnCopy);  // pastes into the cleared grid
  EXPECT_EQ(d.Map.Tiles, loaded);
  EXPECT_EQ(d.History().Steps(), 3u);

  // Ctrl+Z three times: paste, Clear and the drag undone in turn.
  const TKeyEvent ctrlZ{'Z', 4, false}, ctrlY{'Y', 4, false}, ctrlShiftZ{'Z', 5, false};
  d.OverlayKeyDown(ctrlZ);
  EXPECT_EQ(d.Map.Tiles, TTileGrid{});
  EXPECT_TRUE(d.Parms.Blank);
  d.OverlayKeyDown(ctrlZ);
  EXPECT_EQ(d.Map.Tiles, dragged);
  EXPECT_FALSE(d.Parms.Blank);
  EXPECT_TRUE(d.Parms.Changed);
  d.OverlayKeyDown(ctrlZ);
  EXPECT_EQ(d.Map.Tiles, loaded);
  EXPECT_FALSE(d.Parms.Changed);  // back to the loaded state
  EXPECT_EQ(d.lblSolveCount.Caption(), "TESTED OK");
  rec_.Sounds.clear();
  d.OverlayKeyDown(ctrlZ);  // nothing left to undo
  EXPECT_EQ(rec_.Sounds, (std::vector<int>{4}));

  // Redo with Ctrl+Y and Ctrl+Shift+Z.
  d.OverlayKeyDown(ctrlY);
  EXPECT_EQ(d.Map.Tiles, dragged);
  EXPECT_TRUE(d.Parms.Changed);
  d.OverlayKeyDown(ctrlShiftZ);
  EXPECT_EQ(d.Map.Tiles, TTileGrid{});
  d.OverlayKeyDown(ctrlShiftZ);
  EXPECT_EQ(d.Map.Tiles, loaded);
  EXPECT_TRUE(d.Parms.Changed);  // pasted over a cleared grid: still a change

  // Loading or New starts a fresh history.
  answer_ = mrNo;
  d.ButtonClick(TfrmDesigner::btnNew);
  EXPECT_EQ(d.History().Steps(), 0u);
  EXPECT_FALSE(d.Parms.Changed);
}

TEST_F(DesignerTest, KeysChooseToolsAndCtrlSSaves) {
  WriteSet("Mine", {});
  TfrmDesigner d(*host_);
  struct TCase {
    TKeyEvent Key;
    std::uint8_t Tool;
  };
  const TCase cases[] = {
      {{'0', 0, false}, tlEmpty},        {{'1', 0, false}, tlDiggableFloor},
      {{'2', 0, false}, tlFloor},        {{'3', 0, false}, tlLadder},
      {{'4', 0, false}, tlRope},         {{'5', 0, false}, tlTrapDoor},
      {{'6', 0, false}, tlHiddenLadder}, {{'7', 0, false}, tlTreasure},
      {{'8', 0, false}, tlGuard},        {{'9', 0, false}, tlCavewright},
      {{27, 0, false}, ToolArrow},       {{105, 0, false}, tlCavewright},
      {{'A', 0, false}, ToolArrow},      {{96 + 3, 0, false}, tlLadder},
      {{'5', 4, false}, tlLadder},  // Ctrl+5 is no tool key
  };
  for (const TCase& c : cases) {
    d.OverlayKeyDown(c.Key);
    EXPECT_EQ(d.Parms.Tool, c.Tool) << "key " << c.Key.Key << " shift " << int(c.Key.Shift);
  }
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < kCols; ++c)
      if (kGoodRows[r][c] != '.') PaintAt(d, r, c, static_cast<std::uint8_t>(TileFromChar(kGoodRows[r][c])));
  d.OverlayKeyDown({'S', 4, false});
  EXPECT_EQ(CountLevels("Mine"), 1);
  EXPECT_FALSE(d.Parms.Changed);
  EXPECT_EQ(notices_, (std::vector<std::string>{"Changes have been saved"}));
}

// ---- the keyboard: Tab's places and the cell cursor ------------------------------------

TEST_F(DesignerTest, TheKeyboardPaintsWithTheCellCursorAndTabGoesRoundTheButtonsGridAndName) {
  WriteSet("Mine", {});
  TfrmDesigner d(*host_);
  const auto down = [&](std::uint16_t key) { d.OverlayKeyDown(TKeyEvent{key, 0, false}); };
  const auto up = [&](std::uint16_t key) { d.OverlayKeyUp(TKeyEvent{key, 0, false}); };
  const auto press = [&](std::uint16_t key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      down(key);
      up(key);
    }
  };
  constexpr std::uint16_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kSpace = 32, kDelete = 46, kTab = 9;
  const TColor frame{255, 240, 160};
  std::string litAtOpen, litAfterUp;
  bool gridFramed = false, helpSeen = false;
  TTileGrid afterStroke{}, afterDelete{};
  size_t stepsAfterStroke = 0;
  auto act = Soon([&] {
    litAtOpen = d.LitButton() ? d.LitButton()->Name : "";
    press(kUp);  // on the buttons the arrows move the light
    litAfterUp = d.LitButton() ? d.LitButton()->Name : "";
    press(kTab);  // the grid: the cell cursor shows at the top-left cell
    EXPECT_EQ(d.KeyPlace(), TfrmDesigner::kpGrid);
    EXPECT_EQ(d.LitButton(), nullptr);
    EXPECT_TRUE(d.CellCursorVisible());
    EXPECT_EQ(d.lblCell.Caption(), "1, 1");
    gridFramed = d.Picture().GetPixel(TfrmDesigner::kGridLeft, TfrmDesigner::kGridTop) == frame;
    press('3');  // the ladder
    press(kRight, 2);
    // Space held while the cursor goes down two rows paints the way.
    down(kSpace);
    d.OverlayKeyDown(TKeyEvent{kSpace, 0, true});  // the key's repeat paints nothing more
    press(kDown, 2);
    up(kSpace);
    afterStroke = d.Map.Tiles;
    stepsAfterStroke = d.History().Steps();
    press(kRight);  // Space up: the cursor moves without painting
    // Any other key ends a stroke (its release may go to a dialog it opens).
    down(kSpace);
    press('4');  // the bar, picked up mid-stroke
    press(kRight);
    EXPECT_EQ(d.Map.Tiles[2][4], tlEmpty) << "the stroke ended with the tool key";
    EXPECT_EQ(d.Map.Tiles[2][3], tlLadder);
    up(kSpace);
    press('3');
    press(kLeft, 2);
    press(kDelete);  // empties the cell under the cursor
    afterDelete = d.Map.Tiles;
    EXPECT_EQ(d.lblCell.Caption(), "3, 3");
    // The cursor stays inside the grid.
    press(kUp, 5);
    press(kLeft, 5);
    EXPECT_EQ(std::make_pair(d.CellCursorRow(), d.CellCursorCol()), std::make_pair(0, 0));
    press(kRight, 40);
    press(kDown, 20);
    EXPECT_EQ(std::make_pair(d.CellCursorRow(), d.CellCursorCol()), std::make_pair(kRows - 1, kCols - 1));
    // With the arrow tool Space puts nothing down and says why.
    press('A');
    rec_.Sounds.clear();
    press(kSpace);
    EXPECT_EQ(d.Map.Tiles[kRows - 1][kCols - 1], tlEmpty);
    EXPECT_EQ(rec_.Sounds, std::vector<int>{sndIllegalAction});
    EXPECT_TRUE(d.lblStatus.Visible());
    // F1: the designer's help, wherever the keyboard is.
    auto closeHelp = Soon([&] {
      if (auto* help = Top<TfrmHelp2>()) {
        helpSeen = true;
        help->Close(mrOk);
      }
    });
    press(112);
    // Tab: the name; Tab again: back to the buttons with Done lit.
    press(kTab);
    EXPECT_TRUE(d.NameFieldFocused());
    EXPECT_FALSE(d.CellCursorVisible());
    press(kTab);
    EXPECT_EQ(d.KeyPlace(), TfrmDesigner::kpButtons);
    EXPECT_NE(d.Picture().GetPixel(TfrmDesigner::kGridLeft, TfrmDesigner::kGridTop), frame);
    EXPECT_EQ(d.LitButton(), d.Buttons[TfrmDesigner::btnDone]);
    // Shift+Tab twice goes the other way round: the name, then the grid.
    d.OverlayKeyDown(TKeyEvent{kTab, kShiftBit, false});
    EXPECT_TRUE(d.NameFieldFocused());
    d.OverlayKeyDown(TKeyEvent{kTab, kShiftBit, false});
    EXPECT_EQ(d.KeyPlace(), TfrmDesigner::kpGrid);
    press(kTab, 2);
    answer_ = mrNo;
    press(13);  // Enter on Done: asks about the changes, No closes
  });
  EXPECT_EQ(d.ShowModal(), mrOk);
  EXPECT_EQ(litAtOpen, "pbDone");
  EXPECT_EQ(litAfterUp, "pbPlay");
  EXPECT_TRUE(gridFramed) << "the cell cursor is drawn round its cell";
  TTileGrid want{};
  for (int r = 0; r <= 2; ++r) want[r][2] = tlLadder;
  EXPECT_EQ(afterStroke, want);
  EXPECT_EQ(stepsAfterStroke, 1u) << "a stroke of Space is one step to undo";
  want[2][2] = tlEmpty;
  want[2][3] = tlLadder;
  EXPECT_EQ(afterDelete, want);
  EXPECT_TRUE(helpSeen);
  EXPECT_EQ(questions_.size(), 1u);
}

TEST_F(DesignerTest, DeleteOnAProtectedSetIsRefusedWithItsReason) {
  WriteSet("Cavewright", {TextLevel(kGoodRows, 1)});
  Game.MapSetName = "Cavewright";
  TfrmDesigner d(*host_);
  const TTileGrid before = d.Map.Tiles;
  d.FocusGrid();
  rec_.Sounds.clear();
  d.OverlayKeyDown(TKeyEvent{46, 0, false});
  EXPECT_EQ(d.Map.Tiles, before);
  EXPECT_FALSE(d.Parms.Changed);
  EXPECT_EQ(rec_.Sounds, std::vector<int>{sndIllegalAction});
  EXPECT_TRUE(d.lblStatus.Visible());
}

// ---- the level's name ------------------------------------------------------------------

namespace {
// Each character as the window sends it: the key, then the text.
void TypeInto(TfrmDesigner& d, const std::string& text) {
  for (char c : text) {
    d.OverlayKeyDown({static_cast<std::uint16_t>(c >= 'a' && c <= 'z' ? c - 32 : c), 0, false});
    d.OverlayTextInput(std::string(1, c));
  }
}
void ClickName(TfrmDesigner& d) {
  const int x = d.Left + d.edtLevelName.Left + 5, y = d.Top + d.edtLevelName.Top + 5;
  d.OverlayMouseDown({x, y, 1});
  d.OverlayMouseUp({x, y, 1});
}
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

TEST_F(DesignerTest, TypingGoesToTheNameOnlyWhileItHasTheFocusAndSaveStoresIt) {
  WriteSet("Mine", {TextLevel(kGoodRows, 2), TextLevel(kGoodRows, 1)});
  const fs::path names = dir_ / "Mine.names";
  WriteFile(names, "First\tHint one\n");
  const std::string setBytes = ReadFile(dir_ / "Mine.lms");
  DesignerLevel = 2;
  TfrmDesigner d(*host_);
  EXPECT_EQ(d.edtLevelName.Text(), "");
  d.OverlayKeyDown({'3', 0, false});
  EXPECT_EQ(d.Parms.Tool, tlLadder);
  d.OverlayTextInput("x");  // no focus: nothing typed
  d.OverlayKeyDown({8, 0, false});
  EXPECT_EQ(d.edtLevelName.Text(), "");

  // The pointer lights Load / Edit; typing the name and Enter do not press it.
  const auto [loadX, loadY] = TfrmDesigner::ButtonPlace(TfrmDesigner::btnLoadEdit);
  d.OverlayMouseMove({d.Left + loadX + 10, d.Top + loadY + 10, 0});
  d.OverlayKeyDown({9, kShiftBit, false});  // Shift+Tab: from the buttons back to the name
  EXPECT_TRUE(d.NameFieldFocused());
  TypeInto(d, " A Deep Well 9 ");
  d.OverlayMouseMove({d.Left + loadX + 12, d.Top + loadY + 10, 0});
  d.OverlayKeyDown({13, 0, false});
  EXPECT_FALSE(d.NameFieldFocused()) << "Enter leaves the field";
  EXPECT_TRUE(questions_.empty()) << "and presses no button";
  d.OverlayKeyDown({9, 0, false});
  EXPECT_EQ(d.Parms.Tool, tlLadder) << "A, digits and Esc-free typing choose no tool";
  EXPECT_EQ(d.edtLevelName.Text(), " A Deep Well 9 ");
  EXPECT_TRUE(d.Unsaved());
  EXPECT_FALSE(d.Parms.Changed) << "the grid is untouched";
  d.OverlayKeyDown({27, 0, false});  // Esc leaves the field for the grid ...
  EXPECT_FALSE(d.NameFieldFocused());
  EXPECT_EQ(d.KeyPlace(), TfrmDesigner::kpGrid);
  EXPECT_EQ(d.Parms.Tool, tlLadder) << "... and only that";
  d.OverlayKeyDown({27, 0, false});
  EXPECT_EQ(d.Parms.Tool, ToolArrow);

  // Ctrl+S stores the name alone: the set file and the level's status stay.
  d.OverlayKeyDown({'S', 4, false});
  EXPECT_EQ(ReadFile(names), "First\tHint one\nA Deep Well 9\n");
  EXPECT_EQ(ReadFile(dir_ / "Mine.lms"), setBytes);
  EXPECT_FALSE(d.Unsaved());
  EXPECT_EQ(notices_, (std::vector<std::string>{"Changes have been saved"}));

  // Level 1 by the picker: its name shows; a click puts the caret in it,
  // a click on the grid ends the typing, and the hint stays with the name.
  pickLevel_ = 1;
  d.ButtonClick(TfrmDesigner::btnLoadEdit);
  EXPECT_EQ(d.edtLevelName.Text(), "First");
  ClickName(d);
  EXPECT_TRUE(d.NameFieldFocused());
  d.OverlayKeyDown({35, 0, false});  // End
  TypeInto(d, " Steps");
  d.OverlayMouseDown({d.Left + TfrmDesigner::kGridLeft + 5, d.Top + TfrmDesigner::kGridTop + 5, 1});
  EXPECT_FALSE(d.NameFieldFocused());
  questions_.clear();
  d.ButtonClick(TfrmDesigner::btnDone);  // asks, Yes saves
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_EQ(ReadFile(names), "First Steps\tHint one\nA Deep Well 9\n");
  EXPECT_TRUE(rec_.Messages.empty());
}

TEST_F(DesignerTest, ANewLevelGetsItsNameAtItsNumberAndAProtectedNameIsReadOnly) {
  WriteSet("Mine", {TextLevel(kGoodRows, 1)});
  const fs::path names = dir_ / "Mine.names";
  WriteFile(names, "One\nLeft from a deleted level\n");
  TfrmDesigner d(*host_);
  ASSERT_EQ(d.Parms.Level, 2);
  EXPECT_EQ(d.edtLevelName.Text(), "") << "a name past the last level belongs to no level";
  const auto paintGood = [&] {
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < kCols; ++c)
        if (kGoodRows[r][c] != '.') PaintAt(d, r, c, static_cast<std::uint8_t>(TileFromChar(kGoodRows[r][c])));
  };
  paintGood();
  d.ButtonClick(TfrmDesigner::btnSave);
  EXPECT_EQ(CountLevels("Mine"), 2);
  EXPECT_EQ(ReadFile(names), "One\n") << "the new level does not inherit the stale name";

  d.ButtonClick(TfrmDesigner::btnNew);
  d.OverlayKeyDown({9, kShiftBit, false});
  TypeInto(d, "Third");
  d.OverlayKeyDown({13, 0, false});  // Enter leaves the field
  EXPECT_FALSE(d.NameFieldFocused());
  d.ButtonClick(TfrmDesigner::btnSave);  // an empty grid: refused, nothing stored
  EXPECT_EQ(ReadFile(names), "One\n");
  EXPECT_TRUE(d.Unsaved());
  paintGood();
  d.ButtonClick(TfrmDesigner::btnSave);
  EXPECT_EQ(CountLevels("Mine"), 3);
  EXPECT_EQ(ReadFile(names), "One\n\nThird\n");

  // A set without names keeps none when a level is added without one.
  WriteSet("Plain", {});
  pickSet_ = "Plain";
  d.ButtonClick(TfrmDesigner::btnSelectMapSet);
  paintGood();
  d.ButtonClick(TfrmDesigner::btnSave);
  EXPECT_EQ(CountLevels("Plain"), 1);
  EXPECT_FALSE(fs::exists(dir_ / "Plain.names"));

  // A protected set shows its name but takes no typing.
  WriteSet("Cavewright", {TextLevel(kGoodRows, 1)});
  WriteFile(dir_ / "Cavewright.names", "Shipped\tA hint\n");
  pickSet_ = "Cavewright";
  d.ButtonClick(TfrmDesigner::btnSelectMapSet);
  EXPECT_EQ(d.edtLevelName.Text(), "Shipped");
  rec_.Sounds.clear();
  d.OverlayKeyDown({9, 0, false});  // Tab passes a read-only name by: the buttons
  EXPECT_EQ(d.KeyPlace(), TfrmDesigner::kpButtons);
  ClickName(d);
  EXPECT_FALSE(d.NameFieldFocused());
  TypeInto(d, "x");
  EXPECT_EQ(d.edtLevelName.Text(), "Shipped");
  EXPECT_FALSE(d.Unsaved());
  EXPECT_TRUE(rec_.Sounds.empty()) << "a read-only name is passed by, not refused";
  EXPECT_EQ(ReadFile(dir_ / "Cavewright.names"), "Shipped\tA hint\n");
}

TEST_F(DesignerTest, ALevelAnotherCopyMovedAwayIsNotWrittenOverAndIsKeptAsANewLevel) {
  // Three levels told apart by a stone in column n of row 8.
  const auto level = [](int n) {
    std::vector<std::string> rows = kGoodRows;
    rows.resize(9, std::string(kCols, '.'));
    rows[8][static_cast<size_t>(n)] = '=';
    return TextLevel(rows);
  };
  WriteSet("Mine", {level(1), level(2), level(3)});
  const fs::path names = dir_ / "Mine.names";
  WriteFile(names, "One\nTwo\nThree\n");
  DesignerLevel = 2;
  TfrmDesigner d(*host_);
  ASSERT_EQ(d.Parms.Level, 2);
  EXPECT_EQ(d.edtLevelName.Text(), "Two");
  PaintAt(d, 10, 10, tlFloor);
  // Meanwhile the other copy's organizer moves level 3 to the front.
  WriteSet("Mine", {level(3), level(1), level(2)});
  WriteFile(names, "Three\nOne\nTwo\n");
  const std::string moved = ReadFile(dir_ / "Mine.lms");

  d.OverlayKeyDown({'S', 4, false});
  ASSERT_EQ(rec_.Messages.size(), 1u);
  EXPECT_NE(rec_.Messages[0].find((dir_ / "Mine.lms").string() + " no longer holds it as level 2"), std::string::npos)
      << rec_.Messages[0];
  EXPECT_EQ(ReadFile(dir_ / "Mine.lms"), moved) << "L1 is not written over";
  EXPECT_EQ(ReadFile(names), "Three\nOne\nTwo\n");
  EXPECT_EQ(d.Parms.Level, 4) << "kept as a new level";
  EXPECT_EQ(d.lblLevelNumber.Caption(), "Level Number : 004");
  EXPECT_TRUE(d.Unsaved());
  d.OverlayKeyDown({'Z', 4, false});  // undoing the brick leaves it a level to add
  EXPECT_TRUE(d.Unsaved());
  d.OverlayKeyDown({'Y', 4, false});

  // Saved again, it is added at the end with its name; the rest is as the
  // other copy left it.
  d.OverlayKeyDown({'S', 4, false});
  EXPECT_EQ(rec_.Messages.size(), 1u);
  ASSERT_EQ(CountLevels("Mine"), 4);
  EXPECT_EQ(ReadFile(dir_ / "Mine.lms").substr(0, moved.size()), moved);
  EXPECT_EQ(ReadFile(names), "Three\nOne\nTwo\nTwo\n");
  EXPECT_FALSE(d.Unsaved());
  TLevelMap fourth;
  ASSERT_TRUE(ReadLevel("Mine", 4, fourth));
  EXPECT_EQ(fourth.Tiles, d.Map.Tiles);
  EXPECT_EQ(fourth.Tiles[10][10], tlFloor);
}

// ---- saving: the report and a failed write ---------------------------------------------------------------

TEST_F(DesignerTest, TwoCavewrightsAreRefusedWithTheReportAndTheFileKeepsItsLevel) {
  WriteSet("Mine", {TextLevel(kGoodRows, 1)});
  const std::string fileBefore = [&] {
    std::ifstream in(dir_ / "Mine.lms", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  DesignerLevel = 1;
  TfrmDesigner d(*host_);
  PaintAt(d, 3, 20, tlCavewright);
  const std::vector<std::string> report = {"ERROR: There must be ONE and ONLY ONE Cavewright.", " ",
                                           "ERRORS PREVENT THE LEVEL MAP FROM BEING SAVED!"};
  // Save, Play and Done answered Yes: each shows the report and is refused.
  for (int button : {TfrmDesigner::btnSave, TfrmDesigner::btnPlay, TfrmDesigner::btnDone}) {
    SCOPED_TRACE(button);
    reports_.clear();
    rec_.Sounds.clear();
    d.ButtonClick(button);
    EXPECT_EQ(reports_, (std::vector<std::vector<std::string>>{report}));
    EXPECT_EQ(rec_.Sounds, (std::vector<int>{4}));
    EXPECT_TRUE(d.Parms.Changed);
    EXPECT_FALSE(d.Closing());
  }
  std::ifstream in(dir_ / "Mine.lms", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), fileBefore);
}

TEST_F(DesignerTest, LevelWithoutChestIsSavedAfterTheWarnings) {
  WriteSet("Mine", {});
  TfrmDesigner d(*host_);
  PaintAt(d, 0, 0, tlHiddenLadder);
  PaintAt(d, 3, 3, tlCavewright);
  d.ButtonClick(TfrmDesigner::btnSave);
  EXPECT_EQ(reports_, (std::vector<std::vector<std::string>>{{"Warning: You haven't placed any guards.",
                                                              "Warning: There should be at least one treasure chest.",
                                                              "Warning: No way to the top row."}}));
  EXPECT_EQ(CountLevels("Mine"), 1);
  EXPECT_FALSE(d.Parms.Changed);
}

TEST_F(DesignerTest, ASealedChestIsAWarningThatDoesNotBlockTheSaveNorOpensTheReport) {
  WriteSet("Mine", {TextLevel(kGoodRows, 1)});
  DesignerLevel = 1;
  TfrmDesigner d(*host_);
  // A chest walled in by solid floor on the ground row: no way to it.
  PaintAt(d, 3, 20, tlFloor);
  PaintAt(d, 3, 21, tlTreasure);
  PaintAt(d, 3, 22, tlFloor);
  PaintAt(d, 2, 21, tlFloor);
  PaintAt(d, 4, 21, tlFloor);
  // The counts call for no report: the finding is told in the notice that
  // says the level was saved, and no window waits for Done.
  d.ButtonClick(TfrmDesigner::btnSave);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(
      notices_,
      (std::vector<std::string>{"Changes have been saved. Warning: The chest at row 4 column 22 cannot be reached."}));
  EXPECT_FALSE(d.Parms.Changed);
  TLevelMap stored;
  ASSERT_TRUE(ReadLevel("Mine", 1, stored));
  EXPECT_EQ(stored.Tiles[3][21], tlTreasure);
}

// Esc on "save the changes?" loses nothing: Done, New and Load are not
// carried out, the designer stays with the level as it was, unsaved.
TEST_F(DesignerTest, EscOnTheSaveQuestionGoesBackToTheLevelAsItWas) {
  WriteSet("Mine", {TextLevel(kGoodRows, 1)});
  DesignerLevel = 1;
  TfrmDesigner d(*host_);
  PaintAt(d, 12, 12, tlFloor);
  const TTileGrid edited = d.Map.Tiles;
  answer_ = mrCancel;
  pickLevel_ = 1;  // Load would pick level 1 again, were it carried out
  for (int button : {TfrmDesigner::btnDone, TfrmDesigner::btnNew, TfrmDesigner::btnLoadEdit}) {
    SCOPED_TRACE(button);
    questions_.clear();
    d.ButtonClick(button);
    EXPECT_EQ(questions_.size(), 1u);
    EXPECT_FALSE(d.Closing());
    EXPECT_TRUE(d.Parms.Changed);
    EXPECT_EQ(d.Parms.Level, 1);
    EXPECT_EQ(d.Map.Tiles, edited);
  }
  TLevelMap stored;
  ASSERT_TRUE(ReadLevel("Mine", 1, stored));
  EXPECT_NE(stored.Tiles, edited);
}

TEST_F(DesignerTest, AFailedWriteKeepsTheLevelChangedAndDoneAsksAgain) {
  WriteSet("Mine", {TextLevel(kGoodRows, 2)});
  DesignerLevel = 1;
  TfrmDesigner d(*host_);
  PaintAt(d, 12, 12, tlFloor);
  // The set file goes away behind the designer's back: the write fails.
  fs::remove(dir_ / "Mine.lms");
  rec_.Sounds.clear();
  d.ButtonClick(TfrmDesigner::btnSave);
  ASSERT_EQ(rec_.Messages.size(), 1u);
  EXPECT_NE(rec_.Messages[0].find("Mine.lms"), std::string::npos) << rec_.Messages[0];
  EXPECT_EQ(rec_.Sounds, (std::vector<int>{4}));
  EXPECT_TRUE(d.Parms.Changed);
  EXPECT_TRUE(notices_.empty());
  EXPECT_FALSE(fs::exists(dir_ / "Mine.lms"));
  // Done asks, Yes tries the save again, fails again, and the designer stays.
  questions_.clear();
  d.ButtonClick(TfrmDesigner::btnDone);
  EXPECT_EQ(questions_.size(), 1u);
  EXPECT_FALSE(d.Closing());
  EXPECT_TRUE(d.Parms.Changed);
  // Play does not drop it either.
  d.ButtonClick(TfrmDesigner::btnPlay);
  EXPECT_FALSE(d.Closing());
  EXPECT_EQ(rec_.PlayTimerStarts, 0);
}

TEST_F(DesignerTest, SetThatCannotBeOpenedGivesAnEmptyDesignerAtLevelZero) {
  Game.MapSetName = "Missing";
  TfrmDesigner d(*host_);
  ASSERT_EQ(appMessages_.size(), 1u);
  EXPECT_NE(appMessages_[0].find("Missing"), std::string::npos);
  EXPECT_EQ(d.Parms.Level, 0);
  EXPECT_EQ(d.Parms.LevelCount, 0);
  EXPECT_EQ(d.Map.Tiles, TTileGrid{});
}

TEST_F(DesignerTest, ProtectedSetWithoutLevelsSaysLevelDoesNotExist) {
  Game.MapSetName = "Cavewright";
  WriteSet("Cavewright", {});
  TfrmDesigner d(*host_);
  EXPECT_EQ(rec_.Messages, (std::vector<std::string>{"Level does not exist"}));
  EXPECT_EQ(d.Map.Tiles, TTileGrid{});
}

}  // namespace
