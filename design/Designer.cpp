#include "design/Designer.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>

#include "design/SaveChanges.h"
#include "design/SelectLevel.h"
#include "design/SelectMS.h"
#include "engine/Errors.h"
#include "engine/Host.h"
#include "engine/LevelCheck.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/MapSets.h"
#include "engine/Validation.h"
#include "dialogs/Help2.h"
#include "dialogs/YesNo.h"
#include "platform/App.h"
#include "dialogs/Notice.h"

namespace {

constexpr TColor kLabelColour{0xF7, 0xB3, 0x26};

TFont LabelFont() {
  TFont f;
  f.HeightPx = 13;
  f.Style = fsBold | fsItalic;
  f.Color = kLabelColour;
  return f;
}

constexpr const char* kToolFiles[11] = {"ToolArrow.png", "EmptyTile.png", "DiggableFloor.png", "Floor.png",
                                        "Ladder.png",    "Rope.png",      "TrapDoor.png",      "HiddenLadder.png",
                                        "Treasure.png",  "GuardTile.png", "CavewrightTile.png"};
constexpr const char* kToolNames[11] = {"imgArrow",         "imgEmptyTile", "imgDiggableFloor", "imgNonDiggableFloor",
                                        "imgLadder",        "imgRope",      "imgTrapDoor",      "imgHiddenLadder",
                                        "imgTreasureChest", "imgGuard",     "imgCavewright"};
constexpr const char* kButtonNames[TfrmDesigner::kButtonCount + 1] = {
    "", "pbSelectMapSet", "pbNew", "pbLoadEdit", "pbCopy", "pbSave", "pbPlay", "pbDone", "pbClear", "pbHelp"};

// Virtual-key codes and modifier bits of the designer's keys.
constexpr std::uint16_t kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
                        kDelete = 46, kF1 = 112, kKeyA = 'A', kKeyS = 'S', kKeyY = 'Y', kKeyZ = 'Z', kKeyP = 'P';

int ToolIndex(std::uint8_t tool) { return tool == ToolArrow ? 0 : tool + 1; }

const char* kSaveQuestion = "Do you want to save the changes you have made to this level map?";
const char* kClearQuestion = "Do you really want to clear this level map?";

}  // namespace

// ---- small controls of the window ----------------------------------------------------------

// The frame around the tool in hand.
class TfrmDesigner::TToolMarker : public TControl {
 public:
  TToolMarker() : TControl(0, 0, 26, 28) { HitTest = false; }
  void Place(int k) {
    Left = ToolLeft(k) - 3;
    Top = kToolTop - 3;
    Invalidate();
  }
  void Paint(TBitmap& canvas) override {
    canvas.FrameRect(Bounds(), TColor{255, 240, 160});
    canvas.FrameRect({Left + 1, Top + 1, Left + Width - 1, Top + Height - 1}, clr::PanelAmber);
  }
};

// The tile cursor `imgCursor`: the tool's picture centred on the pointer.
class TfrmDesigner::TTileCursor : public TControl {
 public:
  TTileCursor() : TControl(0, 0, kCellW, kCellH) {
    HitTest = false;
    visible_ = false;
  }
  void Paint(TBitmap& canvas) override { canvas.Draw(Left, Top, Picture); }
  TBitmap Picture;
};

// The keyboard's cell cursor: a double frame round one cell of the grid,
// light outside and dark inside, to show on every tile.
class TfrmDesigner::TCellCursor : public TControl {
 public:
  TCellCursor() : TControl(kGridLeft, kGridTop, kCellW, kCellH) {
    HitTest = false;
    visible_ = false;
  }
  void Place(int row, int col) {
    Left = kGridLeft + kCellW * col;
    Top = kGridTop + kCellH * row;
    Invalidate();
  }
  void Paint(TBitmap& canvas) override {
    canvas.FrameRect(Bounds(), TColor{255, 240, 160});
    canvas.FrameRect({Left + 1, Top + 1, Left + Width - 1, Top + Height - 1}, clr::Maroon);
  }
};

// ---- the name field ----------------------------------------------------------------------------

void TNameEdit::Paint(TBitmap& canvas) {
  TEdit::Paint(canvas);
  // A frame while typing goes here; none on a read-only name.
  if (HasFocus()) canvas.FrameRect(Bounds(), kLabelColour);
}

// ---- the grid ----------------------------------------------------------------------------------

TDesignGrid::TDesignGrid(TfrmDesigner& designer)
    : TControl(TfrmDesigner::kGridLeft, TfrmDesigner::kGridTop, TfrmDesigner::kGridWidth, TfrmDesigner::kGridHeight),
      designer_(designer) {}

void TDesignGrid::Paint(TBitmap& canvas) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const std::uint8_t code = designer_.Map.Tiles[r][c];
      canvas.Draw(Left + kCellW * c, Top + kCellH * r,
                  designer_.ToolPicture(code >= 1 && code <= 9 ? code : std::uint8_t{tlEmpty}));
    }
}

void TDesignGrid::MouseDown(int x, int y) {
  // With the arrow no tile cursor lies under the pointer: nothing paints.
  if (designer_.Parms.Tool == ToolArrow) return;
  designer_.imgCursorMouseDown(designer_.lastButton_, x, y);
}

void TDesignGrid::MouseMove(int x, int y) {
  if (designer_.Parms.MouseDown || designer_.cursorVisible_) designer_.imgCursorMouseMove(x, y);
  else designer_.pbLevelMapMouseMove(x, y);
}

void TDesignGrid::MouseUp(int x, int y) {
  if (designer_.Parms.MouseDown) designer_.imgCursorMouseUp(x, y);
}

// ---- creation ----------------------------------------------------------------------------------

TfrmDesigner::TfrmDesigner(TWindow& host, TForm* opener)
    : TForm(host, "Level Designer", 640, 480),
      lblLevelMapSet(Add<TLabel>(12, 4, 360, 16, LabelFont())),
      lblLevelNumber(Add<TLabel>(12, 22, 160, 16, LabelFont())),
      lblSolveCount(Add<TLabel>(12, 40, 200, 16, LabelFont())),
      lblCell(Add<TLabel>(180, 22, 80, 16, LabelFont())),
      lblHint(Add<TLabel>(0, 0, 10, 10, TFont{})),
      lblStatus(Add<TLabel>(kGridLeft, kGridTop + kGridHeight - 18, kGridWidth, 18, TFont{})),
      lblName(Add<TLabel>(172, 40, 44, 16, LabelFont())),
      edtLevelName(Add<TNameEdit>(218, 38, 156, 19, LabelFont())),
      tmrHint(kHintDelayMs),
      tmrStatus(kStatusMs),
      opener_(opener) {
  Background = LoadFormPicture("Designer.png");
  for (int k = 0; k <= 10; ++k) toolPictures_[static_cast<size_t>(k)] = LoadFormPicture(kToolFiles[k]);

  pbLevelMap = &Add<TDesignGrid>(*this);
  pbLevelMap->Name = "pbLevelMap";
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  for (int n = 1; n <= kButtonCount; ++n) {
    const auto [x, y] = ButtonPlace(n);
    Buttons[n] = &AddButton(
        x, y, lit, [this, n] { ButtonClick(n); }, n);
    Buttons[n]->Name = kButtonNames[n];
  }
  for (int k = 0; k <= 10; ++k) {
    TClickArea& tool = Add<TClickArea>(ToolLeft(k), kToolTop, kCellW, kCellH);
    tool.Hand = false;
    tool.Name = kToolNames[k];
    const std::uint8_t code = k == 0 ? ToolArrow : static_cast<std::uint8_t>(k - 1);
    tool.OnClick = [this, code] { ChooseTool(code); };
    Tools[k] = &tool;
  }
  lblName.SetCaption("Name :");
  edtLevelName.Name = "edtLevelName";
  edtLevelName.MaxLength = static_cast<int>(kLevelNameMax);
  edtLevelName.Font.Style = fsBold;
  edtLevelName.Font.HeightPx = 12;
  marker_ = &Add<TToolMarker>();
  marker_->Place(0);
  cursor_ = &Add<TTileCursor>();
  cellCursor_ = &Add<TCellCursor>();

  // The hint: a small box over the tool bar, shown after the pointer has
  // rested on a tool; on top of everything else.
  TFont hintFont;
  hintFont.HeightPx = 12;
  hintFont.Style = fsBold;
  hintFont.Color = clr::Maroon;
  lblHint.Font = hintFont;
  lblHint.AutoSize = true;
  lblHint.Transparent = false;
  lblHint.Color = TColor{255, 240, 160};
  lblHint.HitTest = false;
  lblHint.SetVisible(false);
  // The hint sits just above the tool bar, below the grid, where nothing
  // else is drawn.
  tmrHint.OnTimer = [this] {
    tmrHint.Stop();
    if (hintTool_ < 0) return;
    lblHint.SetCaption(ToolHint(hintTool_));
    lblHint.Left = std::min(ToolLeft(hintTool_), 632 - lblHint.Width);
    lblHint.Top = kToolTop - 18;
    lblHint.SetVisible(true);
  };

  TFont statusFont = hintFont;
  lblStatus.Name = "lblStatus";
  lblStatus.Font = statusFont;
  lblStatus.Alignment = taCenter;
  lblStatus.Transparent = false;
  lblStatus.Color = TColor{255, 240, 160};
  lblStatus.HitTest = false;
  lblStatus.SetVisible(false);
  tmrStatus.OnTimer = [this] {
    tmrStatus.Stop();
    lblStatus.SetVisible(false);
  };

  // Opening: the set of the game, a fresh level or the level of the last
  // test play.
  Clipboard = TTileGrid{};
  Parms.MapSetName = Game.MapSetName;
  ShowMapSetLabel();
  Parms.Tool = ToolArrow;
  Parms.Changed = false;
  Parms.MouseDown = false;
  try {
    Parms.LevelCount = CountLevels(Parms.MapSetName);
    OpenInitialLevel();
  } catch (const EInOutError& e) {
    // The set cannot be opened: the designer still opens, empty, at level
    // 0; Select Map Set recovers.
    Parms.Level = 0;
    Parms.LevelCount = 0;
    Application().ShowMessage(e.what());
  }
  ResetHistory();
  // Tab goes round the buttons, the grid and the name (KeyPressed); the
  // arrows light the buttons only while the keyboard is on them.
  TabMovesFocus = false;
  OnKeyDown = [this](const TKeyEvent& e) { KeyPressed(e); };
  OnKeyUp = [this](const TKeyEvent& e) { KeyReleased(e); };
}

TfrmDesigner::~TfrmDesigner() {
  if (TApplication* app = TApplication::Instance()) app->SetPointerHidden(false);
}

std::pair<int, int> TfrmDesigner::ButtonPlace(int n) {
  if (n == btnClear) return {426, 426};
  if (n == btnHelp) return {485, 426};
  return {kButtonLeft, ButtonTop(n - 1)};
}

const char* TfrmDesigner::ToolHint(int k) {
  static constexpr const char* kHints[11] = {
      "Arrow cursor",       "Empty tile", "Diggable floor", "Non-diggable floor", "Ladder",
      "Hand-over-hand bar", "Trap door",  "Hidden ladder",  "Treasure chest",     "Guard",
      "Cavewright"};
  return k >= 0 && k <= 10 ? kHints[k] : "";
}

const TBitmap& TfrmDesigner::ToolPicture(std::uint8_t tool) const {
  return toolPictures_[static_cast<size_t>(ToolIndex(tool <= 9 || tool == ToolArrow ? tool : std::uint8_t{tlEmpty}))];
}

void TfrmDesigner::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  if (opener_) {
    opener_->SetHidden(true);
    opener_->Close(mrOk);
  }
  // Done, the default, is lit from the start.
  FocusButton(Buttons[btnDone]);
}

void TfrmDesigner::FormClose() {
  Proof.Cancel();
  tmrHint.Stop();
  tmrStatus.Stop();
  Application().SetPointerHidden(false);
}

// ---- the level in the grid ------------------------------------------------------------

bool TfrmDesigner::CanEdit() const { return IsMapSetWritable(Parms.MapSetName); }

void TfrmDesigner::Refuse() {
  Host().PlaySound(sndIllegalAction);
  if (!CanEdit()) ShowStatus(ProtectedSetReason(Parms.MapSetName));
}

void TfrmDesigner::ShowStatus(const std::string& text) {
  lblStatus.SetCaption(text);
  lblStatus.SetVisible(!text.empty());
  if (text.empty()) tmrStatus.Stop();
  else tmrStatus.Start();
}

bool TfrmDesigner::ReadIntoGrid() {
  CancelProof("Proof cancelled: another level");
  // The record and its names line as read: a save checks that the set
  // still holds them at this number.
  if (!ReadLevelToEdit(Parms.MapSetName, Parms.Level, loaded_)) {
    Host().ShowMessage("Level does not exist");
    return false;
  }
  Map = loaded_.Record;
  ShowLevelLabel();
  ShowLevelName();
  DrawGrid();
  Parms.Changed = false;
  Parms.Blank = false;
  ResetHistory();
  return true;
}

void TfrmDesigner::OpenInitialLevel() {
  if (CanEdit()) {
    if (DesignerLevel <= 0) {
      NewBlankMap();
      DrawGrid();
      Parms.Changed = false;
      Parms.Tool = ToolArrow;
      marker_->Place(0);
      Parms.Level = Parms.LevelCount + 1;
      loaded_ = {};
      ShowLevelLabel();
      ShowLevelName();
      ResetHistory();
      return;
    }
    Parms.Level = DesignerLevel;
    DesignerLevel = 0;
  } else {
    Parms.Level = DesignerLevel > 0 ? DesignerLevel : 1;
    DesignerLevel = 0;
  }
  ReadIntoGrid();
}

void TfrmDesigner::ShowMapSetLabel() {
  lblLevelMapSet.SetCaption("Level Map Set : " + Parms.MapSetName + (!CanEdit() ? " (read-only)" : ""));
  // A set that cannot be changed says so before the first click.
  if (!CanEdit()) ShowStatus(ProtectedSetReason(Parms.MapSetName));
  else ShowStatus("");
  // Another set: no level's name is shown until one is opened.
  LeaveNameField();
  edtLevelName.ReadOnly = !CanEdit();
  edtLevelName.SetText("");
  shownName_.clear();
}

void TfrmDesigner::ShowLevelLabel() {
  char number[16];
  std::snprintf(number, sizeof number, "%3.3d", Parms.Level);
  lblLevelNumber.SetCaption(std::string("Level Number : ") + number);
}

void TfrmDesigner::DrawGrid() {
  pbLevelMap->Invalidate();
  if (Map.Status == 0) {
    lblSolveCount.Font.Color = clr::Red;
    lblSolveCount.SetCaption("NOT TESTED");
  } else if (Map.Status == 1) {
    lblSolveCount.Font.Color = clr::Aqua;
    lblSolveCount.SetCaption("TESTED OK");
  } else {
    lblSolveCount.Font.Color = clr::Lime;
    lblSolveCount.SetCaption("SOLVED");
  }
}

void TfrmDesigner::NewBlankMap() {
  CancelProof("Proof cancelled: another level");
  for (auto& row : Map.Tiles) row.fill(tlEmpty);
  Parms.Blank = true;
  Map.Status = 0;
}

void TfrmDesigner::MarkChanged() {
  CancelProof("Proof cancelled: the level changed");
  Parms.Changed = true;
  Map.Status = 0;
}

void TfrmDesigner::StartNewLevel() {
  if (!CanEdit()) {
    Refuse();
    return;
  }
  Host().PlaySound(sndButtonClick);
  NewBlankMap();
  DrawGrid();
  Parms.Changed = false;
  Parms.Tool = ToolArrow;
  marker_->Place(0);
  HideTileCursor();
  Parms.Level = Parms.LevelCount + 1;
  loaded_ = {};
  ShowLevelLabel();
  ShowLevelName();
  ResetHistory();
}

// ---- the level's name ------------------------------------------------------------------------

std::string TfrmDesigner::EditedName() const {
  const std::string& text = edtLevelName.Text();
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool TfrmDesigner::NameEdited() const { return CanEdit() && EditedName() != shownName_; }

void TfrmDesigner::ShowLevelName() {
  // A new level has no name yet: a line left in the file beyond the last
  // level belongs to none.
  const TLevelText text = loaded_.Number > 0 ? ParseNameLine(loaded_.NameLine) : TLevelText{};
  LeaveNameField();
  edtLevelName.ReadOnly = !CanEdit();
  // The field shows what it can of the name (it takes plain ASCII); what it
  // showed is the yardstick for "edited", so an untouched name is kept as
  // it is stored.
  edtLevelName.SetText(text.Name);
  shownName_ = EditedName();
}

bool TfrmDesigner::NameFieldFocused() const { return Focused() == &edtLevelName; }

void TfrmDesigner::EnterNameField() {
  if (edtLevelName.ReadOnly) {
    Refuse();
    return;
  }
  HideTileCursor();
  CellPaintUp();
  gridFocus_ = false;
  cellCursor_->SetVisible(false);
  // Enter ends the typing: no button lit by the pointer or the arrows is
  // pressed by it meanwhile.
  PutOutLights();
  ArrowsChooseButtons = false;
  SetFocus(&edtLevelName);
  edtLevelName.Invalidate();
}

void TfrmDesigner::LeaveNameField() {
  if (!NameFieldFocused()) return;
  SetFocus(nullptr);
  ArrowsChooseButtons = true;
  edtLevelName.Invalidate();
}

// ---- undo and redo -------------------------------------------------------------------------

TDesignState TfrmDesigner::CurrentState() const { return {Map.Tiles, Map.Status, Parms.Blank}; }

void TfrmDesigner::ApplyState(const TDesignState& state) {
  CancelProof("Proof cancelled: the level changed");
  Map.Tiles = state.Tiles;
  Map.Status = state.Status;
  Parms.Blank = state.Blank;
  Parms.Changed = !history_.AtSaved();
  DrawGrid();
}

void TfrmDesigner::ResetHistory() { history_.Reset(CurrentState(), !Parms.Changed); }

void TfrmDesigner::RecordStep() { history_.Record(CurrentState()); }

void TfrmDesigner::Undo() {
  if (Parms.MouseDown || spaceHeld_) return;  // a drag is one step: it ends first
  if (auto state = history_.Undo()) ApplyState(*state);
  else Refuse();
}

void TfrmDesigner::Redo() {
  if (Parms.MouseDown || spaceHeld_) return;
  if (auto state = history_.Redo()) ApplyState(*state);
  else Refuse();
}

// ---- tools and painting --------------------------------------------------------------------

void TfrmDesigner::ChooseTool(std::uint8_t tool) {
  if (tool == ToolArrow) {
    Parms.Tool = ToolArrow;
    marker_->Place(0);
  } else {
    if (!CanEdit()) {
      Refuse();
      return;
    }
    cursor_->Picture = ToolPicture(tool);
    cursor_->Invalidate();
    Parms.Tool = tool;
    marker_->Place(ToolIndex(tool));
  }
  // A tool chosen by key while the pointer rests on the grid shows at once.
  if (pbLevelMap->Contains(lastMouseX_, lastMouseY_)) {
    if (Parms.Tool == ToolArrow) pbLevelMapMouseMove(lastMouseX_, lastMouseY_);
    else imgCursorMouseMove(lastMouseX_, lastMouseY_);
  }
}

bool TfrmDesigner::PointToCell(int px, int py, int& row, int& col) {
  col = px / kCellW;  // truncates toward zero: up to 19 px left of the grid is column 0
  row = py / kCellH;
  return row >= 0 && row < kRows && col >= 0 && col < kCols;
}

void TfrmDesigner::PaintCell(int x, int y) {
  int row = 0, col = 0;
  if (!PointToCell(x - kGridLeft, y - kGridTop, row, col)) return;
  Map.Tiles[row][col] = Parms.EraseMode ? std::uint8_t{tlEmpty} : Parms.Tool;
  MarkChanged();
  Parms.Blank = false;
  dragPainted_ = true;
  DrawGrid();
}

void TfrmDesigner::HideTileCursor() {
  if (cursorVisible_) {
    cursorVisible_ = false;
    cursor_->SetVisible(false);
  }
  if (!lblCell.Caption().empty()) lblCell.SetCaption("");
  Application().SetPointerHidden(false);
}

void TfrmDesigner::ShowTileCursorAt(int x, int y) {
  cursorLeft_ = x - kCellW / 2;
  cursorTop_ = y - kCellH / 2;
  cursor_->Left = cursorLeft_;
  cursor_->Top = cursorTop_;
  cursorVisible_ = true;
  cursor_->SetVisible(true);
  cursor_->Invalidate();
  Application().SetPointerHidden(true);
  ShowCellReadout(x, y);
}

void TfrmDesigner::ShowCellReadout(int x, int y) {
  int row = 0, col = 0;
  if (Parms.Tool != ToolArrow && PointToCell(x - kGridLeft, y - kGridTop, row, col))
    lblCell.SetCaption(std::to_string(row + 1) + ", " + std::to_string(col + 1));
  else if (!lblCell.Caption().empty()) lblCell.SetCaption("");
}

void TfrmDesigner::pbLevelMapMouseMove(int x, int y) {
  PutOutLights();
  if (Parms.Tool == ToolArrow) {
    HideTileCursor();
    return;
  }
  ShowTileCursorAt(x, y);
}

void TfrmDesigner::imgCursorMouseDown(int button, int x, int y) {
  Parms.MouseDown = true;
  if (button == 1) Parms.EraseMode = false;
  else if (button == 3) Parms.EraseMode = true;
  dragPainted_ = false;
  // The cell under the press is painted at once, so a drag that leaves it
  // before the first move still starts where the button went down.
  PaintCell(x, y);
  strokeX_ = x;
  strokeY_ = y;
}

void TfrmDesigner::PaintStroke(int x, int y) {
  // The pointer jumps when moved fast: the cells between two positions of a
  // drag are painted too, so a quick stroke leaves no gaps.
  const int dx = x - strokeX_, dy = y - strokeY_;
  const int steps = std::max(std::abs(dx), std::abs(dy)) / 4;
  for (int i = 1; i < steps; ++i) PaintCell(strokeX_ + dx * i / steps, strokeY_ + dy * i / steps);
  PaintCell(x, y);
  strokeX_ = x;
  strokeY_ = y;
}

void TfrmDesigner::imgCursorMouseMove(int x, int y) {
  if (Parms.MouseDown) PaintStroke(x, y);
  // The box's edges count as inside.
  if (x < kGridLeft || x > kGridLeft + kGridWidth || y < kGridTop || y > kGridTop + kGridHeight) HideTileCursor();
  else if (Parms.Tool != ToolArrow) ShowTileCursorAt(x, y);
  else HideTileCursor();
}

void TfrmDesigner::imgCursorMouseUp(int x, int y) {
  Parms.MouseDown = false;
  PaintStroke(x, y);
  if (dragPainted_) RecordStep();
  dragPainted_ = false;
}

// ---- input ---------------------------------------------------------------------------------

void TfrmDesigner::OverlayMouseDown(const TMouseEvent& e) {
  lastButton_ = e.Button;
  CellPaintUp();  // a click ends a Space stroke
  // A click anywhere else ends typing in the name field.
  if (!edtLevelName.Contains(e.X - Left, e.Y - Top)) LeaveNameField();
  lblHint.SetVisible(false);
  tmrHint.Stop();
  TForm::OverlayMouseDown(e);
}

void TfrmDesigner::OverlayMouseMove(const TMouseEvent& e) {
  TForm::OverlayMouseMove(e);
  const int x = e.X - Left, y = e.Y - Top;
  // Over the buttons, the tool bar or the background the tile cursor goes
  // out (a drag keeps it until the pointer leaves the grid's box).
  if (!Parms.MouseDown && !pbLevelMap->Contains(x, y)) HideTileCursor();
  ToolHover(x, y);
}

void TfrmDesigner::ToolHover(int x, int y) {
  int over = -1;
  for (int k = 0; k <= 10; ++k)
    if (Tools[k]->Contains(x, y)) over = k;
  if (over == hintTool_) return;
  hintTool_ = over;
  lblHint.SetVisible(false);
  if (over >= 0) tmrHint.Start();
  else tmrHint.Stop();
}

void TfrmDesigner::KeyPressed(const TKeyEvent& e) {
  const std::uint8_t mods = e.Shift & (kShiftBit | kAltBit | kCtrlBit);
  // A Space stroke goes on only with the arrows: any other key ends it (its
  // release may never come here, if the key opens a dialog).
  if (spaceHeld_ && !(mods == 0 && (e.Key == kSpace || (e.Key >= kLeft && e.Key <= kDown)))) CellPaintUp();
  if (mods == 0 && e.Key == kF1) {
    if (!e.Repeat) pbHelpClick();
    return;
  }
  const bool tab = e.Key == kTab && (mods & ~kShiftBit) == 0;
  if (NameFieldFocused()) {
    // Typing belongs to the name: only leaving the field and saving act.
    if (tab) TabStep((mods & kShiftBit) != 0 ? -1 : 1);
    else if (mods == 0 && (e.Key == kEnter || e.Key == kEsc)) FocusGrid();
    else if (mods == kCtrlBit && e.Key == kKeyS) pbSaveClick();
    return;
  }
  if (tab) {
    TabStep((mods & kShiftBit) != 0 ? -1 : 1);
    return;
  }
  const bool arrow = e.Key >= kLeft && e.Key <= kDown;
  if (mods == 0 && arrow) {
    // On the grid the arrows move the cell cursor; elsewhere the first one
    // takes the button the mouse lit, or else lights the default one (a
    // button the keyboard is on takes them itself).
    if (!gridFocus_) {
      FocusButton(LitButton() ? LitButton() : Buttons[btnDone]);
      return;
    }
    MoveCellCursor(e.Key == kUp ? -1 : e.Key == kDown ? 1 : 0, e.Key == kLeft ? -1 : e.Key == kRight ? 1 : 0);
    return;
  }
  if (gridFocus_ && mods == 0 && e.Key == kSpace) {
    if (!e.Repeat) CellPaintDown();
    return;
  }
  if (gridFocus_ && mods == 0 && e.Key == kDelete) {
    if (!e.Repeat) ClearCellAtCursor();
    return;
  }
  if (mods == kCtrlBit && e.Key == kKeyS) {
    pbSaveClick();
  } else if (mods == kCtrlBit && e.Key == kKeyP) {
    ProveLevel();
  } else if (mods == 0 && e.Key == kEsc && Proof.Running()) {
    CancelProof("Proof cancelled");
  } else if (mods == kCtrlBit && e.Key == kKeyZ) {
    Undo();
  } else if ((mods == kCtrlBit && e.Key == kKeyY) || (mods == (kCtrlBit | kShiftBit) && e.Key == kKeyZ)) {
    Redo();
  } else if (mods == 0 && (e.Key == kEsc || e.Key == kKeyA)) {
    ChooseTool(ToolArrow);
  } else if (mods == 0 && e.Key >= '0' && e.Key <= '9') {
    ChooseTool(static_cast<std::uint8_t>(e.Key - '0'));
  } else if (mods == 0 && e.Key >= 96 && e.Key <= 105) {  // the keypad's digits
    ChooseTool(static_cast<std::uint8_t>(e.Key - 96));
  }
}

void TfrmDesigner::KeyReleased(const TKeyEvent& e) {
  if (e.Key == kSpace) CellPaintUp();
}

// ---- the keyboard's cell cursor ----------------------------------------------------------------

TfrmDesigner::TKeyPlace TfrmDesigner::KeyPlace() const {
  if (NameFieldFocused()) return kpName;
  return gridFocus_ ? kpGrid : kpButtons;
}

bool TfrmDesigner::CellCursorVisible() const { return cellCursor_->Visible(); }

void TfrmDesigner::TabStep(int direction) {
  // Round the places in this order: buttons, grid, name (a name that
  // cannot be edited is passed by).
  int at = static_cast<int>(KeyPlace());
  do {
    at = ((at + direction) % 3 + 3) % 3;
  } while (at == kpName && edtLevelName.ReadOnly);
  switch (at) {
    case kpGrid: FocusGrid(); break;
    case kpName: EnterNameField(); break;
    default:
      LeaveNameField();
      CellPaintUp();
      gridFocus_ = false;
      cellCursor_->SetVisible(false);
      if (!lblCell.Caption().empty()) lblCell.SetCaption("");
      FocusButton(Buttons[btnDone]);
      break;
  }
}

void TfrmDesigner::FocusGrid() {
  LeaveNameField();
  PutOutLights();
  SetFocus(nullptr);  // no button, no field: the keys come to the grid
  gridFocus_ = true;
  cellCursor_->Place(cellRow_, cellCol_);
  cellCursor_->SetVisible(true);
  ShowCellCursorReadout();
}

void TfrmDesigner::ShowCellCursorReadout() {
  lblCell.SetCaption(std::to_string(cellRow_ + 1) + ", " + std::to_string(cellCol_ + 1));
}

void TfrmDesigner::MoveCellCursor(int dRow, int dCol) {
  cellRow_ = std::clamp(cellRow_ + dRow, 0, kRows - 1);
  cellCol_ = std::clamp(cellCol_ + dCol, 0, kCols - 1);
  cellCursor_->Place(cellRow_, cellCol_);
  ShowCellCursorReadout();
  if (spaceHeld_) PaintAtCellCursor();
}

void TfrmDesigner::PaintAtCellCursor() {
  // Through the mouse's own painting, at the cell's centre (the mouse's
  // erase mode is left as its last press set it).
  const bool erase = Parms.EraseMode;
  Parms.EraseMode = false;
  PaintCell(kGridLeft + kCellW * cellCol_ + kCellW / 2, kGridTop + kCellH * cellRow_ + kCellH / 2);
  Parms.EraseMode = erase;
}

void TfrmDesigner::CellPaintDown() {
  if (Parms.MouseDown || spaceHeld_) return;
  // With the arrow there is no tile to put down, as with the mouse.
  if (Parms.Tool == ToolArrow) {
    Host().PlaySound(sndIllegalAction);
    ShowStatus("Choose a tile first: keys 0 to 9 or the tool bar");
    return;
  }
  spaceHeld_ = true;
  dragPainted_ = false;
  PaintAtCellCursor();
}

void TfrmDesigner::CellPaintUp() {
  if (!spaceHeld_) return;
  spaceHeld_ = false;
  // A stroke of Space, however long, is one step to undo.
  if (dragPainted_) RecordStep();
  dragPainted_ = false;
}

void TfrmDesigner::ClearCellAtCursor() {
  if (Parms.MouseDown || spaceHeld_) return;
  if (!CanEdit()) {
    Refuse();
    return;
  }
  const bool erase = Parms.EraseMode;
  Parms.EraseMode = true;
  dragPainted_ = false;
  PaintCell(kGridLeft + kCellW * cellCol_ + kCellW / 2, kGridTop + kCellH * cellRow_ + kCellH / 2);
  Parms.EraseMode = erase;
  if (dragPainted_) RecordStep();
  dragPainted_ = false;
}

// ---- saving ----------------------------------------------------------------------------------

bool TfrmDesigner::ValidateLevel(std::vector<std::string>& untold) {
  const TValidationCounts counts = CountForValidation(Map.Tiles);
  const bool valid = LevelIsValid(counts);
  // Chests the hero cannot reach, no way up, penned guards, props out of
  // reach, sealed areas: told, never a reason to refuse (the lesser ones
  // only for a level that can be finished). The report opens only when the
  // counts call for it, and then lists them too; otherwise they are said
  // once the level is stored.
  std::vector<std::string> findings = ReachabilityFindings(Map.Tiles);
  if (findings.empty()) findings = PlayabilityWarnings(Map.Tiles);
  untold.clear();
  if (!LevelNeedsReport(counts)) {
    untold = std::move(findings);
    return true;
  }
  TfrmSaveChanges report(HostWindow());
  report.Findings = std::move(findings);
  report.CavewrightTiles = counts.CavewrightTiles;
  report.GuardTiles = counts.GuardTiles;
  report.TopLadderTiles = counts.TopLadderTiles;
  report.TreasureTiles = counts.TreasureTiles;
  report.ShowModal();
  return valid;
}

bool TfrmDesigner::SaveLevel(bool confirm) {
  if (!Unsaved()) return true;
  std::vector<std::string> untold;
  if (!CanEdit()) return false;
  // A level not yet in the file is stored with its name; a name alone goes
  // only to the names file, so the level keeps its status.
  const bool writeRecord = Parms.Changed || loaded_.Number == 0;
  if (writeRecord && !ValidateLevel(untold)) return false;
  TLevelMap stored = Map;
  stored.Status = 0;
  const std::string name = EditedName();
  // A new level goes after the set's last level as the file stands now
  // (another copy of the game may have added one since), and takes that
  // number; a level of the set is written in its place only while the set
  // still holds it there.
  const TStoreResult result =
      StoreLevel(Parms.MapSetName, loaded_, writeRecord ? &stored : nullptr, NameEdited() ? &name : nullptr);
  if (result.Gone) {
    KeepAsNewLevel(result.Error);
    return false;
  }
  // A failed write has been said. The level is not stored: it stays
  // changed, so Done, New, Load and Play ask again instead of dropping it.
  if (result.Level == 0) return false;
  if (writeRecord) {
    Map.Status = 0;
    Parms.Changed = false;
    history_.MarkSaved();
    Parms.LevelCount = CountLevels(Parms.MapSetName);
  }
  if (result.Level != Parms.Level) {
    Parms.Level = result.Level;
    ShowLevelLabel();
  }
  DrawGrid();
  // A failed name write has been said; the name stays edited, so the
  // questions come again.
  if (!result.NameStored) return false;
  shownName_ = EditedName();
  // The checker's findings, in a notice (no window to answer) after saving.
  std::string said;
  if (confirm) said = untold.empty() ? "Changes have been saved" : "Changes have been saved.";
  for (const std::string& finding : untold) {
    if (!said.empty()) said += ' ';
    said += FindingLine(finding);
  }
  if (!said.empty()) ShowNotice(said);
  return true;
}

void TfrmDesigner::KeepAsNewLevel(const std::string& why) {
  // The grid and the name stay; numbered after the set's last level, the
  // next save adds them there.
  loaded_ = {};
  try {
    Parms.LevelCount = CountLevels(Parms.MapSetName);
  } catch (const EInOutError&) {
    // The set cannot be counted now: the number shown is a guess, the save
    // goes after the last level all the same.
  }
  Parms.Level = Parms.LevelCount + 1;
  MarkChanged();
  history_.ForgetSaved();
  shownName_.clear();
  ShowLevelLabel();
  DrawGrid();
  Host().ShowMessage(why + " It is kept here as a new level, number " + std::to_string(Parms.Level) +
                     ": save it to add it at the end of the set.");
}

bool TfrmDesigner::AskSaveChanges(bool& saveFailed) {
  saveFailed = false;
  if (!Unsaved()) return true;
  const int answer = AskQuestion(kSaveQuestion, true);
  if (answer == mrNo) return true;    // No: the changes are dropped
  if (answer != mrYes) return false;  // Esc: back to the level as it was
  if (SaveLevel()) return true;
  saveFailed = true;
  return false;
}

// ---- buttons ---------------------------------------------------------------------------------

void TfrmDesigner::ButtonClick(int n) {
  HideTileCursor();
  switch (n) {
    case btnSelectMapSet: pbSelectMapSetClick(); break;
    case btnNew: pbNewClick(); break;
    case btnLoadEdit: pbLoadEditClick(); break;
    case btnCopy: pbCopyClick(); break;
    case btnSave: pbSaveClick(); break;
    case btnPlay: pbPlayClick(); break;
    case btnDone: pbDoneClick(); break;
    case btnClear: pbClearClick(); break;
    case btnHelp: pbHelpClick(); break;
    default: break;
  }
}

void TfrmDesigner::pbSelectMapSetClick() {
  TfrmSelectMS dialog(HostWindow());
  if (dialog.ShowModal() != mrOk) return;
  // Counted first: a set that cannot be opened is reported and changes
  // nothing.
  const int count = CountLevels(SelectedMapSet);
  Parms.MapSetName = SelectedMapSet;
  Parms.Level = 0;
  Parms.LevelCount = count;
  loaded_ = {};
  ShowMapSetLabel();
  // The grid's unsaved changes are dropped with the old set.
  Parms.Changed = false;
  OpenInitialLevel();
  ResetHistory();
}

void TfrmDesigner::pbNewClick() {
  bool saveFailed = false;
  if (!AskSaveChanges(saveFailed)) {
    if (saveFailed) Refuse();
    return;
  }
  StartNewLevel();
}

void TfrmDesigner::pbLoadEditClick() {
  bool saveFailed = false;
  if (!AskSaveChanges(saveFailed)) {
    if (saveFailed) Refuse();
    return;
  }
  TfrmSelectLevel picker(HostWindow());
  picker.MapSetName = Parms.MapSetName;
  if (picker.ShowModal() != mrOk || SelectedLevel <= 0) return;
  Parms.Level = SelectedLevel;
  ReadIntoGrid();
}

void TfrmDesigner::pbCopyClick() {
  Host().PlaySound(sndButtonClick);
  if (Parms.Blank) {
    Map.Tiles = Clipboard;
    MarkChanged();
    DrawGrid();
    RecordStep();
  } else {
    Clipboard = Map.Tiles;
    ShowNotice("Level copied");
  }
}

void TfrmDesigner::pbSaveClick() {
  const bool changed = Unsaved();
  if (!SaveLevel(true)) {
    Refuse();
    return;
  }
  Host().PlaySound(sndButtonClick);
  if (changed) return;  // SaveLevel has said so
  if (CanEdit()) ShowNotice("Changes have been saved");
  else Refuse();
}

void TfrmDesigner::pbPlayClick() {
  // The set's name becomes a file name in the game: it must pass the same
  // rule as every other set name (at most 20 characters, no separators), so
  // the game never addresses another set under a shortened name.
  const std::string fault = MapSetPlayFault(Parms.MapSetName);
  if (!fault.empty()) {
    Refuse();
    ShowNotice(fault);
    return;
  }
  if (!SaveLevel() || Parms.Level <= 0 || Parms.Level > Parms.LevelCount) {
    Refuse();
    return;
  }
  Host().PlaySound(sndButtonClick);
  Game.MapSetName = CutMapSetName(Parms.MapSetName);
  Game.Level = Parms.Level;
  Game.LevelCount = CountLevels(Parms.MapSetName);
  Host().StartPlayLevelTimer();
  DesignerLevel = Parms.Level;
  Close(mrOk);
}

void TfrmDesigner::pbDoneClick() {
  if (!Unsaved()) {
    Close(mrOk);
    return;
  }
  const int answer = AskQuestion(kSaveQuestion, true);
  if (answer == mrNo) {
    Close(mrOk);
    return;
  }
  if (answer != mrYes) return;  // Esc: the designer stays, with the level as it was
  if (!SaveLevel()) {
    Refuse();
    return;
  }
  Host().PlaySound(sndButtonClick);
  Close(mrOk);
}

void TfrmDesigner::pbHelpClick() {
  Host().PlaySound(sndButtonClick);
  TfrmHelp2 help(HostWindow());
  help.ShowModal();
}

void TfrmDesigner::pbClearClick() {
  if (!AskYesNo(kClearQuestion)) return;
  if (!CanEdit()) {
    Refuse();
    return;
  }
  for (auto& row : Map.Tiles) row.fill(tlEmpty);
  MarkChanged();
  Parms.Blank = true;
  DrawGrid();
  RecordStep();
}

void ShowDesigner(TForm& extrasMenu) {
  TfrmDesigner designer(extrasMenu.HostWindow(), &extrasMenu);
  designer.ShowModal();
}
