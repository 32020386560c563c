// The controls that take typing and scrolling: a one-line edit box, a sorted
// list box and a scroll box of pictures. Each takes the keyboard focus when
// clicked; a dialog gives the first one the focus when it opens.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"

// A vertical scroll bar along the right edge of a control: a track with a
// thumb. Shared by the list box and the scroll box.
struct TVScrollBar {
  static constexpr int kWidth = 14;
  // The bar's rectangle for a control with these bounds.
  static TRect Bar(const TRect& bounds) { return {bounds.Right - kWidth, bounds.Top, bounds.Right, bounds.Bottom}; }
  // The thumb for content of `total` pixels seen through `visible` pixels at
  // `pos`; empty when everything fits.
  static TRect Thumb(const TRect& bounds, int total, int visible, int pos);
  static void Paint(TBitmap& canvas, const TRect& bounds, int total, int visible, int pos, TColor track, TColor thumb);
  // A press on the bar at y: -1 above the thumb, +1 below it, 0 on it.
  static int Hit(const TRect& bounds, int total, int visible, int pos, int y);
};

// One line of text: typing, Backspace, Delete, Left, Right, Home and End;
// a caret while it has the focus. Enter and Esc are left to the dialog.
class TEdit : public TControl {
 public:
  TEdit(int left, int top, int width, int height, TFont font);

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  int CaretPos() const { return caret_; }
  // Characters beyond this are not taken (0: no limit).
  int MaxLength = 0;
  TFont Font;
  TColor Color = clr::PanelAmber;
  std::function<void()> OnChange;

  void Paint(TBitmap& canvas) override;
  void MouseDown(int x, int y) override;
  bool KeyDown(const TKeyEvent& e) override;
  void TextInput(const std::string& text) override;
  bool WantsFocus() const override { return true; }

 private:
  std::string text_;
  int caret_ = 0;
};

// A list of texts, one a line, optionally sorted without regard to case.
// Up, Down, Home, End, Page Up and Page Down move the selection, the mouse
// wheel and the bar scroll it. OnClick runs when the player selects an entry
// (click or key).
class TListBox : public TControl {
 public:
  TListBox(int left, int top, int width, int height, TFont font);

  void Clear();
  // Adds an entry (in its sorted place when Sorted); returns its index.
  int Add(const std::string& item);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int i) const { return items_.at(static_cast<size_t>(i)); }
  const std::vector<std::string>& Items() const { return items_; }
  // -1 when nothing is selected.
  int ItemIndex() const { return index_; }
  void SetItemIndex(int i);
  int TopIndex() const { return top_; }
  void SetTopIndex(int i);
  // The entry at a point, -1 for none.
  int ItemAt(int x, int y) const;
  int VisibleItems() const { return Height / ItemHeight; }
  TRect ItemRect(int i) const;

  bool Sorted = false;
  int ItemHeight = 16;
  TFont Font;
  TColor Color = clr::PanelAmber;
  std::function<void()> OnClick;

  void Paint(TBitmap& canvas) override;
  void MouseDown(int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int x, int y) override;
  void Wheel(int dy) override;
  bool KeyDown(const TKeyEvent& e) override;
  bool WantsFocus() const override { return true; }

 private:
  bool NeedsBar() const { return Count() > VisibleItems(); }
  void Pick(int i);
  std::vector<std::string> items_;
  int index_ = -1;
  int top_ = 0;
  bool draggingThumb_ = false;
  int dragOffset_ = 0;
};

// A box of pictures that scrolls vertically in steps (a page index): each
// picture has its place in the box's content and a tag; a click on one
// calls OnItemClick with its tag. The bar shows when the pictures do not fit.
class TScrollBox : public TControl {
 public:
  TScrollBox(int left, int top, int width, int height);

  struct TItem {
    TBitmap Picture;
    int Left = 0, Top = 0;  // in content coordinates
    int Tag = 0;
  };
  // The pictures, in order; change them through these and Invalidate().
  std::vector<TItem> Items;
  void ClearItems();
  TItem& AddItem(int left, int top, int width, int height, int tag);

  int Step = 1;  // scroll positions are multiples of this
  int ScrollPos() const { return scroll_; }
  int MaxScroll() const;
  void ScrollTo(int pos);
  void ScrollBy(int steps) { ScrollTo(scroll_ + steps * Step); }
  // Scrolls as little as needed to show item i whole.
  void ScrollIntoView(int i);
  int ContentHeight() const;
  // The item at a point of the dialog, -1 for none.
  int ItemAt(int x, int y) const;
  TRect BarRect() const { return TVScrollBar::Bar(Bounds()); }

  TColor BarTrack{230, 150, 30};
  TColor BarThumb = clr::PanelBrown;
  std::function<void(int tag)> OnItemClick;

  void Paint(TBitmap& canvas) override;
  void MouseDown(int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int x, int y) override;
  void Wheel(int dy) override;

 private:
  int scroll_ = 0;
  int pressed_ = -1;
  bool draggingThumb_ = false;
  int dragOffset_ = 0;
};
