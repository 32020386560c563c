// A scroll box of pictures (the level browser's page index) and the
// vertical scroll bar it draws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"

// A vertical scroll bar along the right edge of a control: a track with a
// thumb.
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
