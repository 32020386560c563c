/*
 * Draws and drives three controls over a shared vertical scroll bar: a one-line text box, a list
 * of texts and a box of pictures. TVScrollBar keeps no state; the list and the picture box pass it
 * their content total, visible size and position on every paint, press and drag, so the thumb is
 * always recomputed from their current state. Input handlers change a control's state, call
 * Invalidate so the next Paint shows it, and fire OnChange, OnClick or OnItemClick after the state
 * is updated. The list box scrolls by whole entries, the picture box by pixels rounded to
 * multiples of Step.
 */
#include "platform/EditControls.h"

#include <algorithm>
#include <cstdlib>

namespace {
// These are the key codes, as TKeyEvent::Key carries them, for the keys that the edit box and the
// list box handle.
constexpr std::uint16_t vkBack = 8, vkPrior = 33, vkNext = 34, vkEnd = 35, vkHome = 36, vkLeft = 37, vkUp = 38,
                        vkRight = 39, vkDown = 40, vkDelete = 46;

// Writes text into the part `clip` of canvas only, on a ground of `ground`.
void TextClipped(TBitmap& canvas, const TRect& clip, int x, int y, const std::string& text, const TFont& font,
                 TColor ground) {
  // An empty or inverted clip draws nothing and never makes a bitmap of zero or negative size.
  if (clip.Width() <= 0 || clip.Height() <= 0) return;
  // The text is drawn into a bitmap the size of the clip, offset by the clip's corner, and then
  // copied, so anything spilling past the clip never reaches the canvas.
  TBitmap piece(clip.Width(), clip.Height(), ground);
  piece.TextOut(x - clip.Left, y - clip.Top, text, font);
  canvas.Draw(clip.Left, clip.Top, piece);
}
}  // namespace

// ---- TVScrollBar ------------------------------------------------------------------
TRect TVScrollBar::Thumb(const TRect& bounds, int total, int visible, int pos) {
  // There is no thumb when all the content fits or the view has no size, and this also keeps max
  // above zero for the division below.
  if (total <= visible || visible <= 0) return {};
  const int track = bounds.Height();
  // The thumb is the visible share of the track but never under 16 pixels; for example track 200,
  // visible 50 and total 1000 give 10, which is raised to 16.
  const int thumb = std::max(16, track * visible / total);
  const int max = total - visible;
  // pos is clamped to 0..max and mapped linearly onto the free track; for example track 200, thumb
  // 40, max 80 and pos 40 give Top + 160*40/80 = Top + 80.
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
  // Only y is compared; the caller has already checked that x lies on the bar.
  if (y < t.Top) return -1;
  if (y >= t.Bottom) return 1;
  return 0;
}

// ---- TEdit --------------------------------------------------------------------------
TEdit::TEdit(int left, int top, int width, int height, TFont font) : TControl(left, top, width, height), Font(std::move(font)) {}

void TEdit::SetText(const std::string& text) {
  // Text longer than MaxLength keeps its first MaxLength bytes. The caret goes to the end, and
  // OnChange fires even when the text did not change.
  text_ = MaxLength > 0 && static_cast<int>(text.size()) > MaxLength ? text.substr(0, static_cast<size_t>(MaxLength)) : text;
  caret_ = static_cast<int>(text_.size());
  Invalidate();
  if (OnChange) OnChange();
}

void TEdit::Paint(TBitmap& canvas) {
  canvas.FillRect(Bounds(), Color);
  canvas.FrameRect(Bounds(), Font.Color);
  const TRect inner{Left + 2, Top + 1, Left + Width - 2, Top + Height - 1};
  // The height of "Ag" covers ascenders and descenders and serves as the line height for centring
  // the text vertically.
  const int textHeight = TBitmap::TextExtent("Ag", Font).second;
  const int y = Top + (Height - textHeight) / 2;
  // Text wider than the box slides left so that the caret stays in view.
  const int caretX = TBitmap::TextExtent(text_.substr(0, static_cast<size_t>(caret_)), Font).first;
  const int room = inner.Width() - 3;
  // The room keeps 3 pixels for the caret, and once the caret passes it all the text slides left
  // by the excess; for example inner width 100 and caretX 120 give room 97 and shift 23.
  const int shift = std::max(0, caretX - room);
  TextClipped(canvas, inner, inner.Left + 1 - shift, y, text_, Font, Color);
  // The caret shows only while the owning container has given this control the focus.
  const bool focused = owner_ && owner_->Focused() == this;
  if (focused) {
    const int x = inner.Left + 1 + caretX - shift;
    canvas.FillRect({x, y, x + 1, y + textHeight}, Font.Color);
  }
}

void TEdit::MouseDown(int x, int /*y*/) {
  // The caret goes to the character boundary nearest the click.
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i <= static_cast<int>(text_.size()); ++i) {
    // Left + 3 is where Paint starts the text (inner.Left + 1) while the text is not slid left.
    const int cx = Left + 3 + TBitmap::TextExtent(text_.substr(0, static_cast<size_t>(i)), Font).first;
    // The comparison is strict, so of two boundaries at the same distance the earlier one is kept.
    if (std::abs(cx - x) < bestDistance) {
      bestDistance = std::abs(cx - x);
      best = i;
    }
  }
  caret_ = best;
  Invalidate();
}

bool TEdit::KeyDown(const TKeyEvent& e) {
  const int length = static_cast<int>(text_.size());
  switch (e.Key) {
    case vkBack:
      if (caret_ > 0) {
        // Backspace removes the byte before the caret and moves the caret back onto the gap.
        text_.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
        if (OnChange) OnChange();
      }
      break;
    case vkDelete:
      if (caret_ < length) {
        // Delete removes the byte at the caret and leaves the caret where it is.
        text_.erase(static_cast<size_t>(caret_), 1);
        if (OnChange) OnChange();
      }
      break;
    case vkLeft: caret_ = std::max(0, caret_ - 1); break;
    case vkRight: caret_ = std::min(length, caret_ + 1); break;
    case vkHome: caret_ = 0; break;
    case vkEnd: caret_ = length; break;
    // Keys not handled here report false and cause no repaint, so the container can act on them.
    default: return false;
  }
  Invalidate();
  return true;
}

void TEdit::TextInput(const std::string& text) {
  // Printable ASCII only: what is typed here becomes a file name, and one
  // character is one byte of it.
  bool changed = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) continue;
    // Reaching MaxLength stops the loop, so the rest of the input is dropped and not just this
    // character.
    if (MaxLength > 0 && static_cast<int>(text_.size()) >= MaxLength) break;
    text_.insert(static_cast<size_t>(caret_), 1, ch);
    ++caret_;
    changed = true;
  }
  // When nothing printable was inserted there is no repaint and OnChange does not fire.
  if (!changed) return;
  Invalidate();
  if (OnChange) OnChange();
}

// ---- TListBox -----------------------------------------------------------------------
namespace {
// Upper-cases only ASCII letters to give the sort key; all other bytes stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
}  // namespace

TListBox::TListBox(int left, int top, int width, int height, TFont font)
    : TControl(left, top, width, height), Font(std::move(font)) {}

void TListBox::Clear() {
  items_.clear();
  index_ = -1;
  top_ = 0;
  Invalidate();
}

int TListBox::Add(const std::string& item) {
  auto at = items_.end();
  if (Sorted) {
    const std::string key = Upper(item);
    // upper_bound places a new entry after every entry with an equal key, so entries that differ
    // only in case keep the order they were added in. Upper(other) is recomputed at each
    // comparison.
    at = std::upper_bound(items_.begin(), items_.end(), key,
                          [](const std::string& k, const std::string& other) { return k < Upper(other); });
  }
  const int i = static_cast<int>(at - items_.begin());
  items_.insert(at, item);
  // An entry inserted at or above the selection shifts the selected entry down one, so index_
  // still names the same text; an index_ of -1 is never shifted.
  if (index_ >= i) ++index_;
  Invalidate();
  return i;
}

void TListBox::SetItemIndex(int i) {
  // Any out-of-range index clears the selection.
  index_ = (i >= 0 && i < Count()) ? i : -1;
  if (index_ >= 0) {
    // Scrolls as little as needed, making the selection the top or the bottom line; for example 10
    // visible, top 0 and index 14 give top 5.
    if (index_ < top_) SetTopIndex(index_);
    else if (index_ >= top_ + VisibleItems()) SetTopIndex(index_ - VisibleItems() + 1);
  }
  Invalidate();
}

void TListBox::SetTopIndex(int i) {
  // Top stays within 0..Count-VisibleItems, so the last page is full when the entries do not fit,
  // and top stays 0 when they do.
  top_ = std::clamp(i, 0, std::max(0, Count() - VisibleItems()));
  Invalidate();
}

TRect TListBox::ItemRect(int i) const {
  const int y = Top + (i - top_) * ItemHeight;
  // Entries stop short of the bar while it is shown.
  const int right = Left + Width - (NeedsBar() ? TVScrollBar::kWidth : 0);
  return {Left, y, right, y + ItemHeight};
}

int TListBox::ItemAt(int x, int y) const {
  // A press on the bar is not on any entry.
  if (!Contains(x, y) || (NeedsBar() && x >= Left + Width - TVScrollBar::kWidth)) return -1;
  const int i = top_ + (y - Top) / ItemHeight;
  // Rows below the last entry give -1.
  return i < Count() ? i : -1;
}

void TListBox::Paint(TBitmap& canvas) {
  canvas.FillRect(Bounds(), Color);
  const int textHeight = TBitmap::TextExtent("Ag", Font).second;
  for (int i = top_; i < Count() && i < top_ + VisibleItems(); ++i) {
    const TRect r = ItemRect(i);
    const bool selected = i == index_;
    TFont f = Font;
    TColor ground = Color;
    // The selected entry swaps its colours: text in the background colour on a ground of the font
    // colour.
    if (selected) {
      ground = Font.Color;
      f.Color = Color;
    }
    TextClipped(canvas, r, r.Left + 3, r.Top + (ItemHeight - textHeight) / 2, items_[static_cast<size_t>(i)], f, ground);
  }
  // The list scrolls by entries, so the total, the visible size and the position are counted in
  // entries, not pixels.
  if (NeedsBar()) TVScrollBar::Paint(canvas, Bounds(), Count(), VisibleItems(), top_, Color, Font.Color);
}

void TListBox::Pick(int i) {
  // An out-of-range pick, such as a click below the last entry, is ignored and fires no OnClick.
  if (i < 0 || i >= Count()) return;
  SetItemIndex(i);
  if (OnClick) OnClick();
}

void TListBox::MouseDown(int x, int y) {
  if (NeedsBar() && x >= Left + Width - TVScrollBar::kWidth) {
    const int hit = TVScrollBar::Hit(Bounds(), Count(), VisibleItems(), top_, y);
    if (hit == 0) {
      draggingThumb_ = true;
      // Remembers where inside the thumb the press landed, so that point stays under the pointer
      // while dragging.
      dragOffset_ = y - TVScrollBar::Thumb(Bounds(), Count(), VisibleItems(), top_).Top;
    } else {
      // A press above or below the thumb pages by one screenful of entries, and SetTopIndex clamps
      // the result.
      SetTopIndex(top_ + hit * VisibleItems());
    }
    return;
  }
  Pick(ItemAt(x, y));
}

void TListBox::MouseMove(int /*x*/, int y) {
  if (!draggingThumb_) return;
  const TRect thumb = TVScrollBar::Thumb(Bounds(), Count(), VisibleItems(), top_);
  const int travel = Height - thumb.Height();
  // Maps the thumb's top back to a top index, rounding to nearest; for example travel 100, 40
  // entries, 10 visible and the thumb top 50 below Top give (50*30+50)/100 = 15.
  if (travel > 0) SetTopIndex(((y - dragOffset_ - Top) * (Count() - VisibleItems()) + travel / 2) / travel);
}

// Any release ends a drag.
void TListBox::MouseUp(int, int) { draggingThumb_ = false; }

// A positive dy scrolls toward the top by one entry per unit.
void TListBox::Wheel(int dy) { SetTopIndex(top_ - dy); }

bool TListBox::KeyDown(const TKeyEvent& e) {
  if (Count() == 0) return false;
  // A page moves one entry fewer than are visible, and at least one, so the last line seen stays
  // in view.
  const int page = std::max(1, VisibleItems() - 1);
  switch (e.Key) {
    // With no selection, Up and Down both select the first entry.
    case vkUp: Pick(index_ < 0 ? 0 : std::max(0, index_ - 1)); return true;
    case vkDown: Pick(index_ < 0 ? 0 : std::min(Count() - 1, index_ + 1)); return true;
    case vkHome: Pick(0); return true;
    case vkEnd: Pick(Count() - 1); return true;
    case vkPrior: Pick(std::max(0, (index_ < 0 ? 0 : index_) - page)); return true;
    case vkNext: Pick(std::min(Count() - 1, (index_ < 0 ? 0 : index_) + page)); return true;
    default: return false;
  }
}

// ---- TScrollBox ---------------------------------------------------------------------
TScrollBox::TScrollBox(int left, int top, int width, int height) : TControl(left, top, width, height) {}

void TScrollBox::ClearItems() {
  Items.clear();
  pressed_ = -1;
  // Re-clamps the position against the now empty content, which brings it back to 0.
  ScrollTo(scroll_);
  Invalidate();
}

TScrollBox::TItem& TScrollBox::AddItem(int left, int top, int width, int height, int tag) {
  // A new picture starts white; the caller draws into it through the returned reference, which a
  // later AddItem can invalidate when the vector grows.
  Items.push_back({TBitmap(width, height, clr::White), left, top, tag});
  Invalidate();
  return Items.back();
}

int TScrollBox::ContentHeight() const {
  int bottom = 0;
  // Only the bottoms count, so content is measured from 0, and an empty box has height 0.
  for (const TItem& item : Items) bottom = std::max(bottom, item.Top + item.Picture.Height());
  return bottom;
}

int TScrollBox::MaxScroll() const {
  const int excess = std::max(0, ContentHeight() - Height);
  const int step = std::max(1, Step);
  // The excess is rounded up to whole steps so that the last step shows the bottom; for example
  // excess 50 and Step 16 give 64.
  return (excess + step - 1) / step * step;
}

void TScrollBox::ScrollTo(int pos) {
  const int step = std::max(1, Step);
  // The position is rounded down to a step (toward zero) and then clamped; for example Step 16 and
  // pos 40 give 32.
  const int clamped = std::clamp(pos / step * step, 0, MaxScroll());
  // An unchanged position causes no repaint.
  if (clamped == scroll_) return;
  scroll_ = clamped;
  Invalidate();
}

void TScrollBox::ScrollIntoView(int i) {
  if (i < 0 || i >= static_cast<int>(Items.size())) return;
  const TItem& item = Items[static_cast<size_t>(i)];
  const int step = std::max(1, Step);
  // An item above the view is shown from the step boundary at or above its top.
  if (item.Top < scroll_) ScrollTo(item.Top / step * step);
  else if (item.Top + item.Picture.Height() > scroll_ + Height)
    ScrollTo((item.Top + item.Picture.Height() - Height + step - 1) / step * step);
}

int TScrollBox::ItemAt(int x, int y) const {
  if (!Contains(x, y)) return -1;
  // A press on the bar is not on any item.
  if (MaxScroll() > 0 && x >= Left + Width - TVScrollBar::kWidth) return -1;
  // The search starts from the last picture added, so where pictures overlap the one painted on
  // top is the one hit.
  for (int i = static_cast<int>(Items.size()) - 1; i >= 0; --i) {
    const TItem& item = Items[static_cast<size_t>(i)];
    const int l = Left + item.Left, t = Top + item.Top - scroll_;
    if (x >= l && x < l + item.Picture.Width() && y >= t && y < t + item.Picture.Height()) return i;
  }
  return -1;
}

void TScrollBox::Paint(TBitmap& canvas) {
  const bool bar = MaxScroll() > 0;
  const int right = Left + Width - (bar ? TVScrollBar::kWidth : 0);
  for (const TItem& item : Items) {
    // The part of the picture inside the box.
    const int l = Left + item.Left, t = Top + item.Top - scroll_;
    // Each picture is clipped to the box, and to the left of the bar while it shows, and only the
    // matching source rectangle is copied.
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
    // For presses and drags the total is Height + MaxScroll, so the thumb's range ends exactly at
    // MaxScroll.
    const int total = Height + MaxScroll();
    const int hit = TVScrollBar::Hit(Bounds(), total, Height, scroll_, y);
    if (hit == 0) {
      draggingThumb_ = true;
      dragOffset_ = y - TVScrollBar::Thumb(Bounds(), total, Height, scroll_).Top;
    } else {
      // A press off the thumb pages by the largest whole number of steps that fits in the box, and
      // at least one step; for example Height 100 and Step 16 give 96.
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
  // Maps the thumb's top to a scroll position and rounds it to the nearest step.
  if (travel > 0) ScrollTo(((y - dragOffset_ - Top) * MaxScroll() / travel + step / 2) / step * step);
}

void TScrollBox::MouseUp(int x, int y) {
  draggingThumb_ = false;
  const int pressed = pressed_;
  pressed_ = -1;
  // A click: pressed and released on the same picture.
  if (pressed >= 0 && pressed == ItemAt(x, y) && OnItemClick) OnItemClick(Items[static_cast<size_t>(pressed)].Tag);
}

// A positive dy scrolls up by dy steps.
void TScrollBox::Wheel(int dy) { ScrollBy(-dy); }
