/*
 * Implements the dialog controls and the container that owns, paints and drives them. A change to
 * a control calls Invalidate, which climbs parent_ links to the first control with an owner_ and
 * marks that container dirty; PaintControls repaints everything and clears the mark. Mouse input
 * is routed by ControlAt from the newest control down: the pressed control is captured, receives
 * the later moves and the release, and is clicked only if the release stays inside it. Keys go
 * first to Tab stepping, then to a keyboard-lit button, then to the focused field, then to arrow
 * navigation and finally to OnKeyDown. A page control owns its pages' contents outside the
 * container's list and forwards input to the active one.
 */
#include "platform/Controls.h"

#include <algorithm>
#include <cstdlib>

// ---- TControl -----------------------------------------------------------------
void TControl::SetVisible(bool on) {
  // Returning on no change keeps repeated hides, such as PutOutLights on every mouse move, from
  // marking the container dirty.
  if (visible_ == on) return;
  visible_ = on;
  Invalidate();
}

void TControl::Invalidate() {
  // A tab page's content has only parent_ set (by AddPage), so the walk reaches the page control's
  // container; a control not yet added finds no owner and nothing is marked.
  for (TControl* c = this; c; c = c->parent_) {
    if (c->owner_) {
      c->owner_->Invalidate();
      return;
    }
  }
}

// ---- TImage -------------------------------------------------------------------
TImage::TImage(int left, int top, TBitmap picture, bool light)
    : TControl(left, top, picture.Width(), picture.Height()), picture_(std::move(picture)), light_(light) {
  // A light starts hidden and is skipped by ControlAt, so the click area under it is found even
  // though the image was added later and lies on top.
  if (light_) {
    visible_ = false;
    HitTest = false;
  }
}

void TImage::Paint(TBitmap& canvas) { canvas.Draw(Left, Top, picture_); }

// ---- TLabel -------------------------------------------------------------------
TLabel::TLabel(int left, int top, int width, int height, TFont font)
    : TControl(left, top, width, height), Font(std::move(font)) {}

void TLabel::SetCaption(const std::string& text) {
  caption_ = text;
  if (AutoSize) {
    // An empty caption is measured as one space so the height still comes from the font, while its
    // width is set to 0.
    auto [w, h] = TBitmap::TextExtent(caption_.empty() ? " " : caption_, Font);
    Width = caption_.empty() ? 0 : w;
    Height = h;
  }
  Invalidate();
}

namespace {
// Splits a word that is wider than `width` into pieces that fit, at whole
// UTF-8 characters, after the last path separator or hyphen that fits when
// there is one, so a long path shows whole ("/Assets/" then "Hero.png").
std::vector<std::string> BreakWord(const std::string& word, int width, const TFont& font) {
  std::vector<std::string> pieces;
  std::string rest = word;
  // Each pass cuts one piece off the front; the remainder left once it fits becomes the last
  // piece.
  while (!rest.empty() && TBitmap::TextExtent(rest, font).first > width) {
    // Character boundaries of the rest; the longest prefix that fits.
    std::vector<size_t> ends;
    // An index ends a UTF-8 character when the byte there is not a continuation byte (top bits 10)
    // or is the string end; "aé" (3 bytes) gives ends {1, 3}.
    for (size_t i = 1; i <= rest.size(); ++i)
      if (i == rest.size() || (static_cast<unsigned char>(rest[i]) & 0xC0) != 0x80) ends.push_back(i);
    size_t lo = 0, hi = ends.size();  // ends[lo - 1] fits (lo 0: nothing fits)
    while (lo < hi) {
      // lo counts characters; mid rounds up so that lo = mid always makes progress and the search
      // ends.
      const size_t mid = (lo + hi + 1) / 2;
      if (TBitmap::TextExtent(rest.substr(0, ends[mid - 1]), font).first <= width) lo = mid;
      else hi = mid - 1;
    }
    // When not even one character fits, the first is taken anyway, so rest always shrinks and the
    // loop ends.
    size_t cut = lo == 0 ? ends.front() : ends[lo - 1];  // at least one character
    const size_t soft = rest.find_last_of("/\\-", cut - 1);
    // Moves the cut just past the separator only when that leaves text after it and the separator
    // is not the first byte; with "/Assets/He" fitting, the cut moves from 10 to 8.
    if (soft != std::string::npos && soft + 1 < cut && soft > 0) cut = soft + 1;
    pieces.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
  }
  if (!rest.empty()) pieces.push_back(rest);
  return pieces;
}
}  // namespace

std::vector<std::string> TLabel::Lines() const {
  std::vector<std::string> lines;
  // AutoSize labels grow to their text and are never wrapped; without WordWrap the whole caption
  // is one line.
  if (!WordWrap || AutoSize) {
    lines.push_back(caption_);
    return lines;
  }
  // Each line break of the caption starts a new line (a blank line for
  // two in a row). Within a paragraph, greedy: words joined by single
  // spaces while the line fits; a word wider than the label is broken
  // across lines.
  std::string line;
  size_t i = 0;
  while (i < caption_.size()) {
    while (i < caption_.size() && caption_[i] == ' ') ++i;
    // A line break ends the current line even when it is empty, so two in a row give a blank line.
    if (i < caption_.size() && caption_[i] == '\n') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    size_t end = caption_.find_first_of(" \n", i);
    if (end == std::string::npos) end = caption_.size();
    // Reached only at trailing spaces, where nothing is left to place.
    if (end == i) break;
    const std::string word = caption_.substr(i, end - i);
    i = end;
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (TBitmap::TextExtent(candidate, Font).first <= Width) {
      line = candidate;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    std::vector<std::string> pieces = BreakWord(word, Width, Font);
    // All pieces but the last become lines; the last stays open so the next words may join it.
    for (size_t p = 0; p + 1 < pieces.size(); ++p) lines.push_back(pieces[p]);
    line = pieces.back();
  }
  // An empty caption still yields one empty line; a trailing line break adds no blank line at the
  // end.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

void TLabel::Paint(TBitmap& canvas) {
  if (!Transparent) canvas.FillRect(Bounds(), Color);
  if (caption_.empty()) return;
  // Every line is spaced by the height TextExtent gives for "Ag", whatever its own characters.
  const int lineHeight = TBitmap::TextExtent("Ag", Font).second;
  int y = Top;
  for (std::string line : Lines()) {
    // The first line is always drawn, even when Height is zero; later lines stop once they would
    // start below the label.
    if (y >= Top + Height && y != Top) break;
    // Whole characters only: a UTF-8 sequence goes as one.
    while (Clip && !line.empty() && TBitmap::TextExtent(line, Font).first > Width) {
      while (line.size() > 1 && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
      // Continuation bytes are dropped first, then the lead byte, so each pass removes one whole
      // character.
      line.pop_back();
    }
    int x = Left;
    if (Alignment != taLeftJustify) {
      const int w = TBitmap::TextExtent(line, Font).first;
      // With Width 100 and text 40 wide, centred text starts at Left + 30 and right-aligned at
      // Left + 60.
      x = Alignment == taCenter ? Left + (Width - w) / 2 : Left + Width - w;
    }
    if (!line.empty()) canvas.TextOut(x, y, line, Font);
    y += lineHeight;
  }
}

// ---- TControlContainer ------------------------------------------------------------
TControlContainer::TControlContainer(int width, int height) : width_(width), height_(height) {}

void TControlContainer::SetClientSize(int width, int height) {
  width_ = width;
  height_ = height;
  Invalidate();
}

void TControlContainer::AddControl(std::unique_ptr<TControl> control) {
  // owner_ is what lets the control's Invalidate reach this container.
  control->owner_ = this;
  controls_.push_back(std::move(control));
  Invalidate();
}

TClickArea& TControlContainer::AddButton(int x, int y, const TBitmap& litPicture, std::function<void()> onClick,
                                         int number) {
  // The area is added before its light, so the light paints over it while ControlAt, which skips
  // lights, still returns the area.
  auto& area = Add<TClickArea>(x, y, litPicture.Width(), litPicture.Height());
  auto& lit = Add<TImage>(x, y, litPicture, true);
  area.Lit = &lit;
  area.OnClick = std::move(onClick);
  area.ButtonNumber = number;
  return area;
}

void TControlContainer::PaintControls(TBitmap& canvas) {
  // The fill covers the client area even when Background is empty or smaller; controls then paint
  // in the order added, later ones on top.
  canvas.FillRect({0, 0, width_, height_}, Color);
  if (!Background.Empty()) canvas.Draw(0, 0, Background);
  for (auto& c : controls_)
    if (c->Visible()) c->Paint(canvas);
  // Where the keyboard is: a lit button shows itself; a field gets a frame
  // just outside it, when Tab could take the focus elsewhere.
  if (focused_ && focused_->Visible() && focused_->WantsFocus() && !ButtonFocused() && TabStops().size() > 1) {
    const TRect r = focused_->Bounds();
    canvas.FrameRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, FocusColor);
    canvas.FrameRect({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1}, FocusColor);
  }
  dirty_ = false;
}

std::vector<TControl*> TControlContainer::TabStops() const {
  std::vector<TControl*> stops;
  for (auto& c : controls_) {
    if (!c->Visible()) continue;
    auto* area = dynamic_cast<TClickArea*>(c.get());
    if (c->WantsFocus() || (area && area->Lit)) stops.push_back(c.get());
  }
  return stops;
}

void TControlContainer::FocusButton(TClickArea* area) {
  // A click area without a lit image cannot show the keyboard's choice and is ignored.
  if (!area || !area->Lit) return;
  PutOutLights();
  area->Lit->SetVisible(true);
  buttonFocus_ = true;
  Invalidate();
}

bool TControlContainer::TabStep(int direction) {
  const std::vector<TControl*> stops = TabStops();
  if (stops.empty()) return false;
  // FocusButton leaves focused_ alone, so the field is remembered while a button is lit; when
  // neither is a stop, i stays -1 and Tab goes to the first stop, the backward step to the last.
  TControl* at = ButtonFocused() ? static_cast<TControl*>(LitButton()) : focused_;
  const int n = static_cast<int>(stops.size());
  int i = -1;
  for (int k = 0; k < n; ++k)
    if (stops[static_cast<size_t>(k)] == at) i = k;
  // With 3 stops at index 0 stepping back: ((0 - 1) % 3 + 3) % 3 = 2, wrapping to the last.
  const int next = i < 0 ? (direction > 0 ? 0 : n - 1) : ((i + direction) % n + n) % n;
  TControl* stop = stops[static_cast<size_t>(next)];
  if (auto* area = dynamic_cast<TClickArea*>(stop); area && !stop->WantsFocus()) {
    FocusButton(area);
  } else {
    PutOutLights();
    focused_ = stop;
    buttonFocus_ = false;
    Invalidate();
  }
  return true;
}

TControl* TControlContainer::ControlAt(int x, int y) const {
  // Newest first, so the topmost control wins; hidden ones and those with HitTest off are passed
  // over.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = it->get();
    if (c->Visible() && c->HitTest && c->Contains(x, y)) return c;
  }
  return nullptr;
}

void TControlContainer::PutOutLights() {
  for (auto& c : controls_) {
    auto* image = dynamic_cast<TImage*>(c.get());
    if (image && image->Light()) image->SetVisible(false);
  }
}

void TControlContainer::ContainerMouseDown(int x, int y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
  // The pressed control keeps receiving moves and the release even once the mouse leaves it.
  captured_ = ControlAt(x, y);
  if (!captured_) return;
  if (captured_->WantsFocus()) {
    focused_ = captured_;
    buttonFocus_ = false;
    Invalidate();
  }
  captured_->MouseDown(x, y);
}

bool TControlContainer::ContainerMouseMove(int x, int y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
  if (captured_) captured_->MouseMove(x, y);
  TControl* over = ControlAt(x, y);
  auto* area = dynamic_cast<TClickArea*>(over);
  // Lighting only when the light is off keeps moves within one button from repainting.
  if (area && area->Lit) {
    if (!area->Lit->Visible()) {
      PutOutLights();
      area->Lit->SetVisible(true);
    }
  } else if (!over || over->PutsOutLights()) {
    PutOutLights();
    // The keyboard goes back to the field it was on.
    buttonFocus_ = false;
  }
  // The captured control already had this move.
  if (over && over != captured_) over->MouseMove(x, y);
  return over && over->HandCursor();
}

void TControlContainer::ContainerMouseUp(int x, int y) {
  lastMouseX_ = x;
  lastMouseY_ = y;
  TControl* pressed = captured_;
  // Capture is released before the control sees the release, since the click may end this dialog.
  captured_ = nullptr;
  if (!pressed) return;
  pressed->MouseUp(x, y);
  // The click comes last: it may close the dialog or open another one.
  if (pressed->Visible() && pressed->Contains(x, y)) pressed->Click();
}

void TControlContainer::ContainerWheel(int dy) {
  // The wheel carries no position, so the last mouse point is used; before any mouse event it is
  // (-1, -1) and the focused control gets it.
  TControl* target = ControlAt(lastMouseX_, lastMouseY_);
  if (!target) target = focused_;
  if (target) target->Wheel(dy);
}

void TControlContainer::ContainerKeyDown(const TKeyEvent& e) {
  // Tab is taken only with no modifier but bit 1, which picks the backward step; other
  // combinations such as the page control's Ctrl+Tab, or Tab with no stops, go on like other keys.
  if (TabMovesFocus && e.Key == 9 && (e.Shift & ~1) == 0 && TabStep((e.Shift & 1) != 0 ? -1 : 1)) return;
  if (ButtonFocused()) {
    if (e.Key == 13 || e.Key == 32) {
      // A held key clicks once, not on every auto-repeat.
      if (e.Repeat) return;
      LitButton()->Click();  // may close the dialog: nothing of it is touched after
      return;
    }
    if (e.Key >= 37 && e.Key <= 40 && ChooseButton(e)) return;
    if (OnKeyDown) OnKeyDown(e);
    return;
  }
  // The flag can still be set with no light showing; clearing it stops a light the mouse turns on
  // later from counting as keyboard focus.
  buttonFocus_ = false;
  if (focused_ && focused_->Visible() && focused_->KeyDown(e)) return;
  if (!focused_) {
    // Scrolling keys go to the first control that takes them.
    for (auto& c : controls_)
      if (c->Visible() && c->WantsFocus() && c->KeyDown(e)) return;
    // Page controls do not ask for focus, so they get the keys that no focus-taking control used.
    for (auto& c : controls_)
      if (c->Visible() && dynamic_cast<TPageControl*>(c.get()) && c->KeyDown(e)) return;
  }
  if (ArrowsChooseButtons && ChooseButton(e)) return;
  if (OnKeyDown) OnKeyDown(e);
}

TClickArea* TControlContainer::LitButton() const {
  for (auto& c : controls_) {
    auto* area = dynamic_cast<TClickArea*>(c.get());
    if (area && area->Visible() && area->Lit && area->Lit->Visible()) return area;
  }
  return nullptr;
}

// The arrows move the light to the nearest button whose centre lies that
// way, a button off to the side counting twice its sideways distance.
bool TControlContainer::ChooseButton(const TKeyEvent& e) {
  // Any modifier leaves the key to OnKeyDown.
  if (e.Shift != 0) return false;
  TClickArea* lit = LitButton();
  // With nothing lit, Enter returns false and reaches OnKeyDown.
  if (e.Key == 13) {
    if (!lit) return false;
    lit->Click();  // may close the dialog: nothing of it is touched after
    return true;
  }
  int dx = 0, dy = 0;
  switch (e.Key) {
    case 37: dx = -1; break;
    case 38: dy = -1; break;
    case 39: dx = 1; break;
    case 40: dy = 1; break;
    default: return false;
  }
  TClickArea* next = nullptr;
  long best = 0;
  for (auto& c : controls_) {
    auto* area = dynamic_cast<TClickArea*>(c.get());
    if (!area || !area->Visible() || !area->Lit || area == lit) continue;
    // With nothing lit, any arrow lights the first button in the order added.
    if (!lit) {
      next = area;  // the first button
      break;
    }
    const long x = (area->Left + area->Width / 2) - (lit->Left + lit->Width / 2);
    const long y = (area->Top + area->Height / 2) - (lit->Top + lit->Height / 2);
    const long ahead = x * dx + y * dy, aside = dx != 0 ? std::labs(y) : std::labs(x);
    if (ahead <= 0) continue;
    // Moving right, a button 50 ahead and 10 down scores 70 and beats one 30 ahead and 30 down
    // (90); buttons level with or behind the light are skipped.
    const long score = ahead + 2 * aside;
    if (!next || score < best) {
      next = area;
      best = score;
    }
  }
  if (next) FocusButton(next);
  // The arrow is used even when no button lies that way, so it never reaches OnKeyDown.
  return true;
}

void TControlContainer::ContainerKeyUp(const TKeyEvent& e) {
  if (OnKeyUp) OnKeyUp(e);
}

void TControlContainer::ContainerTextInput(const std::string& text) {
  // Typed text goes only to the focused field and is dropped when none is focused.
  if (focused_ && focused_->Visible()) focused_->TextInput(text);
}

// ---- TPageControl -------------------------------------------------------------------
TPageControl::TPageControl(int left, int top, int width, int height) : TControl(left, top, width, height) {
  TabFont.HeightPx = 11;
  TabFont.Style = fsBold;
  TabFont.Color = clr::PanelAmber;
}

TRect TPageControl::PageArea() const { return {Left, Top + kTabHeight, Left + Width, Top + Height}; }

void TPageControl::AddPage(const std::string& caption, std::unique_ptr<TControl> content) {
  // Only parent_ is set: the content is not in the container's list, so the page control alone
  // paints it and passes it input.
  content->parent_ = this;
  pages_.push_back({caption, std::move(content)});
  // Layout is cached by tab count alone; clearing it makes the next LayoutTabs recompute.
  tabs_.clear();
  Invalidate();
}

void TPageControl::SetActivePage(int index) {
  // An out-of-range index is ignored and the same index causes no repaint; active_ thus always
  // names an existing page once any exists.
  if (index < 0 || index >= PageCount() || index == active_) return;
  active_ = index;
  Invalidate();
}

void TPageControl::LayoutTabs() const {
  if (tabs_.size() == pages_.size()) return;
  tabs_.clear();
  std::vector<int> widths;
  int total = 0;
  for (const TPage& p : pages_) {
    widths.push_back(TBitmap::TextExtent(p.Caption, TabFont).first);
    total += widths.back();
  }
  // Padding shrinks so that every tab fits on one row.
  const int n = std::max<int>(1, static_cast<int>(pages_.size()));
  // Width 300 and captions of 200 over 4 tabs give (300 - 4 - 200) / 4 = 24, clamped to 16;
  // captions of 280 give 4, the least it goes.
  const int padding = std::clamp((Width - 4 - total) / n, 4, 16);
  int x = Left + 2;
  for (int w : widths) {
    tabs_.push_back({x, Top, x + w + padding, Top + kTabHeight});
    x += w + padding;
  }
}

TRect TPageControl::TabRect(int index) const {
  LayoutTabs();
  return tabs_.at(static_cast<size_t>(index));
}

void TPageControl::Paint(TBitmap& canvas) {
  LayoutTabs();
  canvas.FillRect({Left, Top, Left + Width, Top + kTabHeight}, TabColor);
  for (int i = 0; i < PageCount(); ++i) {
    const TRect r = tabs_[static_cast<size_t>(i)];
    const bool active = i == active_;
    // Inactive tabs start 3 pixels lower so the active one stands taller; Right - 1 leaves a pixel
    // between neighbours.
    const TRect face{r.Left, r.Top + (active ? 0 : 3), r.Right - 1, r.Bottom};
    canvas.FillRect(face, active ? ActiveTabColor : TabColor);
    canvas.FrameRect(face, TabFont.Color);
    const auto [w, h] = TBitmap::TextExtent(pages_[static_cast<size_t>(i)].Caption, TabFont);
    canvas.TextOut(r.Left + (r.Width() - 1 - w) / 2, face.Top + (face.Bottom - face.Top - h) / 2,
                   pages_[static_cast<size_t>(i)].Caption, TabFont);
  }
  if (!pages_.empty()) {
    TControl& page = *pages_[static_cast<size_t>(active_)].Content;
    if (page.Visible()) page.Paint(canvas);
  }
}

void TPageControl::MouseDown(int x, int y) {
  // A press on the tab row picks a tab by x alone and never reaches the page content; right of the
  // last tab it does nothing.
  if (y < Top + kTabHeight) {
    LayoutTabs();
    for (int i = 0; i < PageCount(); ++i)
      if (x >= tabs_[static_cast<size_t>(i)].Left && x < tabs_[static_cast<size_t>(i)].Right) SetActivePage(i);
    return;
  }
  if (!pages_.empty()) pages_[static_cast<size_t>(active_)].Content->MouseDown(x, y);
}

void TPageControl::MouseMove(int x, int y) {
  if (!pages_.empty()) pages_[static_cast<size_t>(active_)].Content->MouseMove(x, y);
}

void TPageControl::MouseUp(int x, int y) {
  if (!pages_.empty()) pages_[static_cast<size_t>(active_)].Content->MouseUp(x, y);
}

void TPageControl::Wheel(int dy) {
  if (!pages_.empty()) pages_[static_cast<size_t>(active_)].Content->Wheel(dy);
}

bool TPageControl::KeyDown(const TKeyEvent& e) {
  // Ctrl+Tab / Ctrl+Shift+Tab turn the pages, as in most tabbed dialogs.
  constexpr std::uint16_t kTab = 9;
  if (e.Key == kTab && (e.Shift & 4) && PageCount() > 0) {
    // Going back adds PageCount() - 1 so the modulo stays non-negative: at page 0 of 3, (0 + 2) %
    // 3 = 2, wrapping round.
    const int step = (e.Shift & 1) ? PageCount() - 1 : 1;
    SetActivePage((active_ + step) % PageCount());
    return true;
  }
  // Left and Right turn to the neighbouring page (no further than the ends).
  constexpr std::uint16_t kLeft = 37, kRight = 39;
  if ((e.Key == kLeft || e.Key == kRight) && e.Shift == 0 && PageCount() > 0) {
    // The arrows stop at the ends: Left on page 0 stays there and the key still counts as used.
    SetActivePage(std::clamp(active_ + (e.Key == kRight ? 1 : -1), 0, PageCount() - 1));
    return true;
  }
  return !pages_.empty() && pages_[static_cast<size_t>(active_)].Content->KeyDown(e);
}
