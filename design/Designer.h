// The level designer: a 640 x 480 window in which the levels of one map set
// are drawn on a 28 x 16 grid with eleven tools, loaded by thumbnail, copied
// and pasted, checked and saved, and handed to the play window for a test
// play. Levels of a protected set can be looked at, copied and played, not
// changed. Beyond the buttons: undo and redo, keys for the tools and Save,
// and the cell under the tile cursor shown beside the level number. The
// level's name sits in a small field above the grid: editable in the
// player's own sets (click it or Tab to it) and stored in the set's names
// file when the level is saved.
//
// By keyboard the designer has three places, which Tab (and Shift+Tab the
// other way) visits in turn: the buttons (it opens with Done lit; the
// arrows move the light, Enter or Space presses the lit button), the grid
// (the arrows move a cell cursor, Space paints the tool at it and, held,
// along the way the arrows take it; Delete empties the cell) and the name
// field (Enter or Esc go back to the grid). F1 opens the designer's help
// wherever the keyboard is.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "design/Prove.h"
#include "engine/DesignHistory.h"
#include "engine/Global.h"
#include "engine/SetChanges.h"
#include "platform/Form.h"
#include "platform/TextControls.h"
#include "platform/Timer.h"

// The tool with no tile attached to the pointer.
constexpr std::uint8_t ToolArrow = 12;

struct TDesignerParms {
  std::string MapSetName;
  bool MouseDown = false;
  bool EraseMode = false;
  std::int32_t Level = 0;
  std::int32_t LevelCount = 0;
  bool Changed = false;
  bool Blank = false;
  std::uint8_t Tool = ToolArrow;
};

class TfrmDesigner;

// The name field `edtLevelName`: an edit box that takes keys only while it
// has the focus (the designer's tool keys go on working without), and none
// at all when read-only.
class TNameEdit : public TEdit {
 public:
  using TEdit::TEdit;
  bool ReadOnly = false;
  void Paint(TBitmap& canvas) override;
  bool KeyDown(const TKeyEvent& e) override { return !ReadOnly && HasFocus() && TEdit::KeyDown(e); }
  void TextInput(const std::string& text) override {
    if (!ReadOnly && HasFocus()) TEdit::TextInput(text);
  }
  void MouseDown(int x, int y) override {
    if (!ReadOnly) TEdit::MouseDown(x, y);
  }
  bool WantsFocus() const override { return !ReadOnly; }
};

// The design grid `pbLevelMap`: draws Map.Tiles with the tool pictures and
// passes the mouse to the designer's painting.
class TDesignGrid : public TControl {
 public:
  explicit TDesignGrid(TfrmDesigner& designer);
  void Paint(TBitmap& canvas) override;
  void MouseDown(int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int x, int y) override;

 private:
  TfrmDesigner& designer_;
};

class TfrmDesigner : public TForm {
 public:
  // Grid, tool bar and buttons (window coordinates).
  static constexpr int kGridLeft = 70, kGridTop = 68;
  static constexpr int kGridWidth = kCols * kCellW, kGridHeight = kRows * kCellH;  // 560 x 352
  static constexpr int kToolTop = 440;
  static constexpr int ToolLeft(int k) { return 80 + 30 * k; }  // k 0 (arrow) .. 10
  static constexpr int kButtonLeft = 15;
  static constexpr int ButtonTop(int k) { return 60 + 60 * k; }  // k 0..6
  static constexpr int kHintDelayMs = 600;

  enum TButton : int {
    btnSelectMapSet = 1,
    btnNew,
    btnLoadEdit,
    btnCopy,
    btnSave,
    btnPlay,
    btnDone,
    btnClear,
    btnHelp
  };
  static constexpr int kButtonCount = 9;

  // `opener` is the Extras menu, which the designer closes as it opens.
  explicit TfrmDesigner(TWindow& host, TForm* opener = nullptr);
  ~TfrmDesigner() override;

  TDesignerParms Parms;
  TLevelMap Map;
  TTileGrid Clipboard{};

  // ---- operations of the window --------------------------------------------------
  bool CanEdit() const;
  void OpenInitialLevel();
  void ShowMapSetLabel();
  void ShowLevelLabel();
  void DrawGrid();
  void NewBlankMap();
  void MarkChanged();
  void StartNewLevel();
  // Column and row of a point given relative to the grid's top-left corner,
  // with division truncating toward zero; false outside the grid.
  static bool PointToCell(int px, int py, int& row, int& col);
  // Paints the cell under window point (x, y) with the tool, or empties it
  // in erase mode; nothing outside the grid.
  void PaintCell(int x, int y);
  // PaintCell along the way from the drag's last position to (x, y).
  void PaintStroke(int x, int y);
  // Stores the level when changed (after the checks); `confirm` says so in
  // a notice, which also carries what the checker found.
  bool SaveLevel(bool confirm = false);
  // The checks, with the report when the counts call for it; the findings
  // not shown in a report are left in `untold`.
  bool ValidateLevel(std::vector<std::string>& untold);
  // The unsaved-changes question before New, Load / Edit and Done: true
  // when the operation may go on.
  bool AskSaveChanges(bool& saveFailed);
  // Unsaved work: the grid changed, or the name was edited.
  bool Unsaved() const { return Parms.Changed || NameEdited(); }
  // The name in the field differs from the stored one.
  bool NameEdited() const;
  // The name as it would be stored: the field's text without outer spaces.
  std::string EditedName() const;
  // Shows the stored name of the level in hand (none for a new level).
  void ShowLevelName();
  // Typing goes to the name field until Enter, Esc, Tab or a click elsewhere.
  void EnterNameField();
  void LeaveNameField();
  bool NameFieldFocused() const;
  void ChooseTool(std::uint8_t tool);
  void Undo();
  void Redo();

  // ---- the keyboard's cell cursor -----------------------------------------------------
  // Where the keyboard is: the buttons, the grid (with the cell cursor) or
  // the name field.
  enum TKeyPlace : int { kpButtons, kpGrid, kpName };
  TKeyPlace KeyPlace() const;
  // Tab's step through the three places (-1: Shift+Tab).
  void TabStep(int direction);
  // The grid takes the keyboard: the cell cursor shows.
  void FocusGrid();
  bool CellCursorVisible() const;
  int CellCursorRow() const { return cellRow_; }
  int CellCursorCol() const { return cellCol_; }
  // Moves the cell cursor (kept inside the grid); with Space held it paints
  // the cells it reaches.
  void MoveCellCursor(int dRow, int dCol);
  // Space went down / up at the cell cursor; Delete empties its cell.
  void CellPaintDown();
  void CellPaintUp();
  void ClearCellAtCursor();

  // ---- buttons ---------------------------------------------------------------------
  void pbSelectMapSetClick();
  void pbNewClick();
  void pbLoadEditClick();
  void pbCopyClick();
  void pbSaveClick();
  void pbPlayClick();
  void pbDoneClick();
  void pbHelpClick();
  void pbClearClick();
  void ButtonClick(int n);
  static std::pair<int, int> ButtonPlace(int n);

  // ---- painting with the mouse (window coordinates) -----------------------------
  void imgCursorMouseDown(int button, int x, int y);
  void imgCursorMouseMove(int x, int y);
  void imgCursorMouseUp(int x, int y);
  void pbLevelMapMouseMove(int x, int y);
  void HideTileCursor();

  // ---- what the tests look at --------------------------------------------------------
  TLabel& lblLevelMapSet;
  TLabel& lblLevelNumber;
  TLabel& lblSolveCount;
  TLabel& lblCell;  // "row, column" of the cell under the tile cursor
  TLabel& lblHint;  // the tool hint
  // The status line along the foot of the grid: why an edit was refused (a
  // protected set says so as the designer opens on it); it goes after a
  // few seconds.
  TLabel& lblStatus;
  static constexpr int kStatusMs = 6000;
  void ShowStatus(const std::string& text);
  TLabel& lblName;
  TNameEdit& edtLevelName;

  // ---- proving the level (Ctrl+P; design/DesignerProof.cpp) ----------------------------
  // Runs the solver on the level as drawn; the status line shows the
  // seconds gone, then "Solvable: solved in 0:41 of play" or "No solution
  // found in 30 s; the level may still be solvable". A solution found is
  // kept for the level. Esc, Ctrl+P again, an edit, another level or
  // closing the designer cancel it.
  void ProveLevel();
  void CancelProof(const std::string& reason);
  TLevelProof Proof;
  TDesignGrid* pbLevelMap = nullptr;
  TClickArea* Buttons[kButtonCount + 1] = {};
  TClickArea* Tools[11] = {};  // 0 arrow, 1..10 the tile tools (tile code k - 1)
  bool TileCursorVisible() const { return cursorVisible_; }
  TPoint TileCursorPos() const { return {cursorLeft_, cursorTop_}; }
  const TBitmap& ToolPicture(std::uint8_t tool) const;  // ToolArrow or a tile code
  const TDesignHistory& History() const { return history_; }
  static const char* ToolHint(int k);  // k 0 (arrow) .. 10
  TTimer tmrHint;
  TTimer tmrStatus;

  // TOverlay input: the button that went down is needed for erasing, and
  // moves over the rest of the window put out the tile cursor.
  void OverlayMouseDown(const TMouseEvent& e) override;
  void OverlayMouseMove(const TMouseEvent& e) override;

 protected:
  void FormShow() override;
  void FormClose() override;

 private:
  friend class TDesignGrid;
  class TToolMarker;
  class TTileCursor;
  class TCellCursor;
  void KeyPressed(const TKeyEvent& e);
  void KeyReleased(const TKeyEvent& e);
  void PaintAtCellCursor();
  void ShowCellCursorReadout();
  // The buzz; on a protected set also the reason in the status line.
  void Refuse();
  void ShowTileCursorAt(int x, int y);
  void ShowCellReadout(int x, int y);
  void ToolHover(int x, int y);
  TDesignState CurrentState() const;
  void ApplyState(const TDesignState& state);
  void ResetHistory();
  void RecordStep();
  bool ReadIntoGrid();
  // The set no longer holds the level in hand at its number: it becomes a
  // new level, to be added at the end of the set.
  void KeepAsNewLevel(const std::string& why);

  TForm* opener_;
  std::array<TBitmap, 11> toolPictures_;  // 0 arrow, 1..10 tile codes 0..9
  TToolMarker* marker_ = nullptr;
  TTileCursor* cursor_ = nullptr;
  TCellCursor* cellCursor_ = nullptr;
  bool gridFocus_ = false;
  int cellRow_ = 0, cellCol_ = 0;
  bool spaceHeld_ = false;
  bool cursorVisible_ = false;
  int cursorLeft_ = 0, cursorTop_ = 0;
  int lastButton_ = 1;
  bool dragPainted_ = false;
  int strokeX_ = 0, strokeY_ = 0;  // the drag's last position
  int hintTool_ = -1;
  TDesignHistory history_;
  std::string shownName_;  // the field's text as the stored name showed
  TLoadedLevel loaded_;    // the level in hand as read from its set (Number 0: a new level)
};

// Opens the designer over the play window from the Extras menu.
void ShowDesigner(TForm& extrasMenu);
