/*
 * Implements a one-line text field and a list box; each paints into a picture of its own size and
 * draws that picture onto the canvas. TEdit holds printable ASCII text of up to MaxLength
 * characters, a caret index, and scroll_, the index of the first character shown, which Paint
 * moves to keep the caret in sight. TListBox holds strings, a selected index (-1 for none) and the
 * first row shown. It reports selection changes through OnChange and double clicks through
 * OnDblClick.
 */
#include "platform/TextControls.h"

#include <algorithm>

#include "platform/App.h"

namespace {
constexpr std::uint16_t kBackspace = 8, kPageUp = 33, kPageDown = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
                        kRight = 39, kDown = 40, kDelete = 46;
constexpr int kPad = 3;
constexpr std::uint64_t kDoubleClickMs = 500;
}  // namespace

// ---- TEdit --------------------------------------------------------------------------
TEdit::TEdit(int left, int top, int width, int height, TFont font)
    : TControl(left, top, width, height), Font(std::move(font)) {}

void TEdit::SetText(const std::string& text) {
  text_.clear();
  // Only bytes 0x20 to 0x7E are kept, up to MaxLength of them, and the caret goes to the end.
  for (char c : text)
    if (static_cast<int>(text_.size()) < MaxLength && c >= 0x20 && c < 0x7F) text_ += c;
  caret_ = static_cast<int>(text_.size());
  scroll_ = 0;
  Invalidate();
}

bool TEdit::HasFocus() const { return owner_ && owner_->Focused() == this; }

int TEdit::TextWidth(int from, int to) const {
  if (to <= from) return 0;
  return TBitmap::TextExtent(text_.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), Font).first;
}

void TEdit::Paint(TBitmap& canvas) {
  // Keep the caret in view: scroll left to it, or right until it fits.
  if (scroll_ > caret_) scroll_ = caret_;
  while (scroll_ < caret_ && TextWidth(scroll_, caret_) > Width - 2 * kPad - 1) ++scroll_;
  TBitmap box(Width, Height, Color);
  const int lineHeight = TBitmap::TextExtent("Ag", Font).second;
  const int y = (Height - lineHeight) / 2;
  if (!text_.empty()) box.TextOut(kPad - 0, y, text_.substr(static_cast<size_t>(scroll_)), Font);
  if (HasFocus()) {
    const int x = kPad + TextWidth(scroll_, caret_);
    box.FillRect({x, y, x + 1, y + lineHeight}, Font.Color);
  }
  canvas.Draw(Left, Top, box);
}

bool TEdit::KeyDown(const TKeyEvent& e) {
  const int n = static_cast<int>(text_.size());
  switch (e.Key) {
    case kBackspace:
      if (caret_ > 0) {
        text_.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
      }
      break;
    case kDelete:
      // Delete leaves the caret where it is.
      if (caret_ < n) text_.erase(static_cast<size_t>(caret_), 1);
      break;
    case kLeft: caret_ = std::max(0, caret_ - 1); break;
    case kRight: caret_ = std::min(n, caret_ + 1); break;
    case kHome: caret_ = 0; break;
    case kEnd: caret_ = n; break;
    // Other keys are left to the caller.
    default: return false;
  }
  Invalidate();
  return true;
}

void TEdit::TextInput(const std::string& text) {
  for (char c : text) {
    if (c < 0x20 || c >= 0x7F) continue;  // one byte a character in the records
    // Input stops once MaxLength is reached, and the rest of the text is dropped.
    if (static_cast<int>(text_.size()) >= MaxLength) break;
    text_.insert(static_cast<size_t>(caret_), 1, c);
    ++caret_;
  }
  Invalidate();
}

void TEdit::MouseDown(int x, int /*y*/) {
  // The caret goes to the gap nearest the click.
  const int n = static_cast<int>(text_.size());
  int best = scroll_;
  for (int i = scroll_; i <= n; ++i) {
    // Picks the last gap at most 2 pixels right of the click, measuring from the first shown
    // character.
    if (kPad + TextWidth(scroll_, i) <= x - Left + 2) best = i;
    else break;
  }
  caret_ = best;
  Invalidate();
}

// ---- TListBox -------------------------------------------------------------------------
TListBox::TListBox(int left, int top, int width, int height, TFont font)
    : TControl(left, top, width, height), Font(std::move(font)) {}

void TListBox::Clear() {
  items_.clear();
  // OnChange fires only when a selection was lost.
  const bool had = index_ >= 0;
  index_ = -1;
  top_ = 0;
  Invalidate();
  if (had && OnChange) OnChange();
}

void TListBox::AddItem(const std::string& text) {
  items_.push_back(text);
  Invalidate();
}

void TListBox::DeleteItem(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  const bool lost = index_ == index;
  if (lost) index_ = -1;
  else if (index_ > index) --index_;
  // Re-clamps the top row to the shorter list.
  ScrollTo(top_);
  Invalidate();
  if (lost && OnChange) OnChange();
}

// Counts the rows that fit between the 2-pixel borders, at least one.
int TListBox::VisibleRows() const { return std::max(1, (Height - 4) / ItemHeight); }

void TListBox::ScrollTo(int top) {
  // The top row is clamped so that no empty rows show below the last item while the list is longer
  // than the view.
  top_ = std::clamp(top, 0, std::max(0, Count() - VisibleRows()));
  Invalidate();
}

void TListBox::SetItemIndex(int index) {
  const int before = index_;
  index_ = (index >= 0 && index < Count()) ? index : -1;
  if (index_ >= 0) {
    // Scrolls as little as needed to bring the selection into view.
    if (index_ < top_) ScrollTo(index_);
    else if (index_ >= top_ + VisibleRows()) ScrollTo(index_ - VisibleRows() + 1);
  }
  Invalidate();
  if (index_ != before && OnChange) OnChange();
}

void TListBox::Paint(TBitmap& canvas) {
  TBitmap box(Width, Height, Color);
  const int lineHeight = TBitmap::TextExtent("Ag", Font).second;
  for (int row = 0; row < VisibleRows() && top_ + row < Count(); ++row) {
    const int i = top_ + row;
    const int y = 2 + row * ItemHeight;
    TFont f = Font;
    if (i == index_) {
      box.FillRect({2, y, Width - 2, y + ItemHeight}, SelectedColor);
      f.Color = SelectedTextColor;
    }
    box.TextOut(5, y + (ItemHeight - lineHeight) / 2, items_[static_cast<size_t>(i)], f);
  }
  if (Count() == 0 && !EmptyText.empty()) {
    const auto [w, h] = TBitmap::TextExtent(EmptyText, Font);
    box.TextOut(std::max(2, (Width - w) / 2), std::max(2, (Height - h) / 2), EmptyText, Font);
  }
  // A thin bar at the right shows where the view is in a longer list.
  if (Count() > VisibleRows()) {
    const int track = Height - 4;
    // The thumb takes the visible share of the list's track, at least 8 pixels.
    const int thumb = std::max(8, track * VisibleRows() / Count());
    const int at = 2 + (track - thumb) * top_ / std::max(1, Count() - VisibleRows());
    box.FillRect({Width - 5, at, Width - 2, at + thumb}, Font.Color);
  }
  canvas.Draw(Left, Top, box);
}

void TListBox::MouseDown(int /*x*/, int y) {
  const int row = (y - Top - 2) / ItemHeight;
  const int i = top_ + row;
  // Clicks on the top border, or below the last row or the last item, are ignored.
  if (y - Top < 2 || row >= VisibleRows() || i >= Count()) return;
  const std::uint64_t now = TApplication::Instance() ? Application().Now() : 0;
  // A double click is a second click on the item that is already selected, within 500 ms of the
  // first.
  const bool twice = i == lastClickIndex_ && i == index_ && now - lastClickAt_ <= kDoubleClickMs;
  SetItemIndex(i);
  lastClickIndex_ = i;
  lastClickAt_ = now;
  if (twice) {
    // The pair is forgotten, so a third click starts a new pair.
    lastClickIndex_ = -1;
    if (OnDblClick) OnDblClick();
  }
}

// Each wheel notch scrolls one row.
void TListBox::Wheel(int dy) { ScrollTo(top_ - dy); }

bool TListBox::KeyDown(const TKeyEvent& e) {
  // An empty list still reports the navigation keys as handled, so they are not passed on.
  if (Count() == 0) return e.Key == kUp || e.Key == kDown || e.Key == kHome || e.Key == kEnd;
  const int page = VisibleRows();
  switch (e.Key) {
    // With no selection, the moves count from the first item.
    case kUp: SetItemIndex(index_ < 0 ? 0 : std::max(0, index_ - 1)); return true;
    case kDown: SetItemIndex(index_ < 0 ? 0 : std::min(Count() - 1, index_ + 1)); return true;
    case kHome: SetItemIndex(0); return true;
    case kEnd: SetItemIndex(Count() - 1); return true;
    case kPageUp: SetItemIndex(std::max(0, (index_ < 0 ? 0 : index_) - page)); return true;
    case kPageDown: SetItemIndex(std::min(Count() - 1, (index_ < 0 ? 0 : index_) + page)); return true;
    default: return false;
  }
}
