// The level browser shared by the level picker and the organizer: on the
// left a scrolling page index with one small picture per page of twelve
// levels, on the right one page of twelve large thumbnails, each with its
// level number and a status icon (red cross NOT TESTED, blue circle TESTED OK,
// green check mark SOLVED), and the two labels under the pane. It builds its
// controls on the window that owns it; the window routes the clicks.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/BestTimes.h"
#include "engine/LevelList.h"
#include "platform/ScrollBox.h"
#include "platform/Form.h"

// One large thumbnail: a 140 x 80 picture of a level, tagged with the level
// it shows (0 = an empty slot).
class TThumbnail : public TControl {
 public:
  TThumbnail(int left, int top);
  TBitmap Picture;
  int Tag = 0;
  int Index = 0;  // slot number 1..12
  // Left button: a click (press and release on it), and the release of a
  // press that began on it, wherever the pointer is then.
  std::function<void(TThumbnail&)> OnClick;
  std::function<void(TThumbnail&)> OnMouseUp;

  void Paint(TBitmap& canvas) override { canvas.Draw(Left, Top, Picture); }
  void Click() override {
    if (OnClick) OnClick(*this);
  }
  void MouseUp(int, int) override {
    if (OnMouseUp) OnMouseUp(*this);
  }
};

// The 5 x 5 pictures the large thumbnails are drawn from, one per tile code
// 1..9 (index 0 unused): rows top to bottom, '#' the tile's colour, '.' black.
struct TThumbTile {
  TColor Colour;
  const char* Rows[5];
};
extern const std::array<TThumbTile, 10> ThumbTiles;
// The page picture's colour of a tile code; false for codes above 9, which
// leave the pixel as it was.
bool MiniMapColour(int tile, TColor& colour);

class TLevelBrowser : public TLevelList {
 public:
  static constexpr int kThumbWidth = 140, kThumbHeight = 80;
  static constexpr int kPageWidth = 94, kPageHeight = 90, kPageStep = 94;
  static constexpr TColor kSilver{192, 192, 192};
  static constexpr TColor kGrey{128, 128, 128};
  static constexpr TColor kOlive{128, 128, 0};
  // Slot k's thumbnail (k 1..12).
  static int ThumbLeft(int k) { return 176 + 146 * ((k - 1) % 3); }
  static int ThumbTop(int k) { return 50 + 92 * ((k - 1) / 3); }

  // Adds the page index, the twelve slots and the two labels to `form`.
  explicit TLevelBrowser(TForm& form);

  struct TSlot {
    TThumbnail* Thumb = nullptr;
    TLabel* Label = nullptr;
    TLabel* Best = nullptr;       // the player's best time and its speed
    TImage* Solved = nullptr;     // green check mark
    TImage* Tested = nullptr;     // blue circle
    TImage* NotTested = nullptr;  // red cross
  };
  std::array<TSlot, 13> Slots;  // 1..12
  TScrollBox& sbPageIndex;
  TLabel& lblLevelMapSet;
  TLabel& lblLevelNumber;

  int PagePictureCount() const { return static_cast<int>(sbPageIndex.Items.size()); }
  const TBitmap& PagePicture(int i) const { return sbPageIndex.Items.at(static_cast<size_t>(i)).Picture; }
  // The slot (1..12) whose visible thumbnail is at a point of the form; 0
  // for none.
  int SlotAt(int x, int y) const;

  void ClearSlots();
  void ShowPage(int first);
  void DrawSlot(int k, int n);
  void BuildPageIndex();
  void DrawPageThumb(int i);
  void DrawMiniMap(int n, TBitmap& canvas, int x, int y);
  void SelectPage(int i);
  void ToggleSelection(int t);
  void ShowSelectionLabel();
  void ShowMapSetLabel(const std::string& setName);

  // What both windows do on show: read the set, show page one, build the
  // index, write the labels. Throws EInOutError when the file cannot be
  // opened (the panes then stay empty).
  void Open(const std::string& setName);

  // The player's best times, read by Open; each slot shows its level's
  // ("0:37 at 3": the time and the speed it was played at).
  TBestTimes BestTimes;
  std::string SetName;

  // The organizer's edits with their redrawing. False when refused.
  bool MoveSelectionTo(int t);
  bool DeleteSelected();
  bool ResetAll();  // true when a status changed

  // The keyboard over the thumbnails: the level the key leads to from the
  // selection (Left / Right one level, Up / Down a row of three, across
  // pages; Home and End the set's first and last level), from the first
  // level shown when nothing is selected; 0 for another key or no levels.
  int KeyTarget(std::uint16_t key) const;
  // Shows level n's page and selects it (kept selected when it already is).
  void SelectLevel(int n);

  // The page index scrolls with the wheel and Page Up / Page Down.
  void ScrollPages(int pictures) { sbPageIndex.ScrollBy(pictures); }

 private:
  TForm& form_;
  TBitmap solvedIcon_, testedIcon_, notTestedIcon_;
  std::array<TBitmap, 10> thumbTiles_;  // by tile code 1..9
};
