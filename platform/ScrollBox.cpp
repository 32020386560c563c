/*
 * Draws a vertical scroll bar from plain numbers and runs a box of pictures that scrolls in whole
 * steps. TVScrollBar's static functions take the bounds, content height, visible height and
 * position on every call, so the thumb, the painting and the hit tests agree. TScrollBox keeps its
 * pictures at content positions and keeps scroll_ a multiple of Step, clamped to MaxScroll. It
 * paints each picture clipped to the box left of the bar, and a press and release on the same
 * picture call OnItemClick.
 */
#include "platform/ScrollBox.h"

#include <algorithm>
#include <cstdlib>

// ---- TVScrollBar ------------------------------------------------------------------
TRect TVScrollBar::Thumb(const TRect& bounds, int total, int visible, int pos) {
  // When the content fits there is no thumb; this check also keeps max above zero for the division
  // below.
  if (total <= visible || visible <= 0) return {};
  const int track = bounds.Height();
  const int thumb = std::max(16, track * visible / total);
  const int max = total - visible;
  // pos is clamped, so a position beyond the range still puts the thumb inside the track.
  const int top = bounds.Top + (track - thumb) * std::clamp(pos, 0, max) / max;
  return {bounds.Right - kWidth + 2, top, bounds.Right - 2, top + thumb};
}

void TVScrollBar::Paint(TBitmap& canvas, const TRect& bounds, int total, int visible, int pos, TColor track,
                        TColor thumb) {
  const TRect bar = Bar(bounds);
  canvas.FillRect(bar, track);
  canvas.FrameRect(bar, thumb);
  const TRect t = Thumb(bounds, total, visible, pos);
  if (t.Height() > 0) canvas.FillRect(t, thumb);
}

int TVScrollBar::Hit(const TRect& bounds, int total, int visible, int pos, int y) {
  const TRect t = Thumb(bounds, total, visible, pos);
  if (y < t.Top) return -1;
  if (y >= t.Bottom) return 1;
  return 0;
}

// ---- TScrollBox ---------------------------------------------------------------------
TScrollBox::TScrollBox(int left, int top, int width, int height) : TControl(left, top, width, height) {}

void TScrollBox::ClearItems() {
  Items.clear();
  pressed_ = -1;
  // Re-clamps the position to the content, which is now empty.
  ScrollTo(scroll_);
  Invalidate();
}

TScrollBox::TItem& TScrollBox::AddItem(int left, int top, int width, int height, int tag) {
  Items.push_back({TBitmap(width, height, clr::White), left, top, tag});
  Invalidate();
  return Items.back();
}

int TScrollBox::ContentHeight() const {
  int bottom = 0;
  for (const TItem& item : Items) bottom = std::max(bottom, item.Top + item.Picture.Height());
  return bottom;
}

int TScrollBox::MaxScroll() const {
  const int excess = std::max(0, ContentHeight() - Height);
  const int step = std::max(1, Step);
  // The range is rounded up to a whole step: an excess of 25 pixels with Step 10 allows scrolling
  // to 30.
  return (excess + step - 1) / step * step;
}

void TScrollBox::ScrollTo(int pos) {
  const int step = std::max(1, Step);
  // The position is rounded down to a step before clamping: 37 with Step 10 becomes 30.
  const int clamped = std::clamp(pos / step * step, 0, MaxScroll());
  if (clamped == scroll_) return;
  scroll_ = clamped;
  Invalidate();
}

void TScrollBox::ScrollIntoView(int i) {
  if (i < 0 || i >= static_cast<int>(Items.size())) return;
  const TItem& item = Items[static_cast<size_t>(i)];
  const int step = std::max(1, Step);
  // Scrolls up to the step at or above the item's top, or down to the first step that shows its
  // bottom.
  if (item.Top < scroll_) ScrollTo(item.Top / step * step);
  else if (item.Top + item.Picture.Height() > scroll_ + Height)
    ScrollTo((item.Top + item.Picture.Height() - Height + step - 1) / step * step);
}

int TScrollBox::ItemAt(int x, int y) const {
  if (!Contains(x, y)) return -1;
  if (MaxScroll() > 0 && x >= Left + Width - TVScrollBar::kWidth) return -1;
  // The search starts from the last item, which is painted last and so lies on top.
  for (int i = static_cast<int>(Items.size()) - 1; i >= 0; --i) {
    const TItem& item = Items[static_cast<size_t>(i)];
    const int l = Left + item.Left, t = Top + item.Top - scroll_;
    if (x >= l && x < l + item.Picture.Width() && y >= t && y < t + item.Picture.Height()) return i;
  }
  return -1;
}

void TScrollBox::Paint(TBitmap& canvas) {
  const bool bar = MaxScroll() > 0;
  // Pictures are clipped at the bar's left edge while the bar shows.
  const int right = Left + Width - (bar ? TVScrollBar::kWidth : 0);
  for (const TItem& item : Items) {
    // The part of the picture inside the box.
    const int l = Left + item.Left, t = Top + item.Top - scroll_;
    const int x0 = std::max(l, Left), y0 = std::max(t, Top);
    const int x1 = std::min(l + item.Picture.Width(), right), y1 = std::min(t + item.Picture.Height(), Top + Height);
    if (x1 <= x0 || y1 <= y0) continue;
    canvas.CopyRect(x0, y0, item.Picture, {x0 - l, y0 - t, x1 - l, y1 - t});
  }
  if (bar) TVScrollBar::Paint(canvas, Bounds(), ContentHeight(), Height, scroll_, BarTrack, BarThumb);
}

void TScrollBox::MouseDown(int x, int y) {
  pressed_ = -1;
  if (MaxScroll() > 0 && x >= Left + Width - TVScrollBar::kWidth) {
    const int total = Height + MaxScroll();
    const int hit = TVScrollBar::Hit(Bounds(), total, Height, scroll_, y);
    if (hit == 0) {
      draggingThumb_ = true;
      dragOffset_ = y - TVScrollBar::Thumb(Bounds(), total, Height, scroll_).Top;
    } else {
      // Paging moves by the view height rounded down to whole steps, and by at least one step:
      // Height 250 with Step 60 pages by 240.
      ScrollTo(scroll_ + hit * std::max(Step, Height / std::max(1, Step) * Step));
    }
    return;
  }
  pressed_ = ItemAt(x, y);
}

void TScrollBox::MouseMove(int /*x*/, int y) {
  if (!draggingThumb_) return;
  const int total = Height + MaxScroll();
  const TRect thumb = TVScrollBar::Thumb(Bounds(), total, Height, scroll_);
  const int travel = Height - thumb.Height();
  const int step = std::max(1, Step);
  // The dragged position is rounded to the nearest step.
  if (travel > 0) ScrollTo(((y - dragOffset_ - Top) * MaxScroll() / travel + step / 2) / step * step);
}

void TScrollBox::MouseUp(int x, int y) {
  draggingThumb_ = false;
  const int pressed = pressed_;
  pressed_ = -1;
  // A click: pressed and released on the same picture.
  if (pressed >= 0 && pressed == ItemAt(x, y) && OnItemClick) OnItemClick(Items[static_cast<size_t>(pressed)].Tag);
}

// One wheel notch scrolls one step; a positive dy scrolls up.
void TScrollBox::Wheel(int dy) { ScrollBy(-dy); }
