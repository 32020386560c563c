/*
 * Turns the light markup into blocks of styled spans, lays the blocks out as placed runs of words,
 * and shows them in a scrolling view. ParseRichText splits the text into blocks by line and hands
 * each block's joined text to ParseInline, which handles the emphasis marks. LayoutRichText breaks
 * each block's spans into words, picks a font for each block kind and style, and wraps the words
 * at the given width. TRichView keeps the blocks and lays them out lazily, at first need after
 * SetBlocks. It paints only the runs near the scroll position, into a picture of its own size, and
 * its scroll range, thumb and document height all come from that one layout.
 */
#include "platform/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <utility>

namespace {

// Strips leading and trailing whitespace; a string of only whitespace gives an empty one.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Splits a block's text at the emphasis marks. Marks that are never closed
// still switch the style to the end of the block.
std::vector<TRichSpan> ParseInline(const std::string& text) {
  std::vector<TRichSpan> spans;
  std::string current;
  int style = rsPlain;
  // Pending text joins the last span when the style has not changed, so an empty emphasis such as
  // "****" leaves one plain span, not two.
  auto flush = [&] {
    if (current.empty()) return;
    if (!spans.empty() && spans.back().Style == style) spans.back().Text += current;
    else spans.push_back({current, style});
    current.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A backslash escapes only a star or another backslash; before any other character it stays as
    // written.
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '*' || text[i + 1] == '\\')) {
      current += text[++i];
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      flush();
      style ^= rsStrong;
      ++i;
    } else if (c == '*') {
      flush();
      style ^= rsItalic;
    } else {
      current += c;
    }
  }
  flush();
  return spans;
}

// "12. rest" gives 3 (the length of "12."), anything else 0.
size_t NumberPrefix(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  // A number alone ("12.") or one with no space after its dot gives 0, so such a line is read as
  // ordinary text.
  if (i == 0 || i + 1 >= line.size() || line[i] != '.' || line[i + 1] != ' ') return 0;
  return i + 1;
}

}  // namespace

std::vector<TRichBlock> ParseRichText(const std::string& text) {
  std::vector<TRichBlock> blocks;
  // open tells whether block holds a started block; flush only emits an open block, so several
  // blank lines in a row add nothing.
  bool open = false;
  TRichBlock block;
  std::string raw;
  auto flush = [&] {
    if (open) {
      block.Spans = ParseInline(raw);
      blocks.push_back(std::move(block));
    }
    block = TRichBlock{};
    raw.clear();
    open = false;
  };
  auto start = [&](TBlockKind kind, const std::string& rest) {
    flush();
    block.Kind = kind;
    raw = Trim(rest);
    open = true;
  };

  size_t pos = 0;
  // Each line is read once, including a last line with no newline after it; an empty text gives
  // one empty line and no blocks.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string t = Trim(line);
    if (t.empty()) {
      flush();
    } else if (t.rfind("## ", 0) == 0) {
      start(bkHeading2, t.substr(3));
      flush();
    } else if (t.rfind("# ", 0) == 0) {
      start(bkHeading1, t.substr(2));
      flush();
    } else if (t.rfind("- ", 0) == 0 || t.rfind("* ", 0) == 0) {
      start(bkBullet, t.substr(2));
    } else if (size_t n = NumberPrefix(t)) {
      // For "12. rest" n is 3: the text starts after the space, and Number keeps "12.".
      start(bkNumbered, t.substr(n + 1));
      block.Number = t.substr(0, n);
    } else if (open) {
      raw += ' ';
      raw += t;
    } else {
      start(bkParagraph, t);
    }
    if (end == text.size()) break;
  }
  flush();
  return blocks;
}

// ---- layout --------------------------------------------------------------------------
namespace {

// Headings grow from the body size, which is taken as 13 when the base has none: a 13 px body
// gives 21 px for level one and 17 px for level two.
TFont FontFor(const TFont& base, TBlockKind kind, int style) {
  TFont f = base;
  const int basePx = base.HeightPx > 0 ? base.HeightPx : 13;
  if (kind == bkHeading1) {
    f.HeightPx = basePx + basePx / 2 + 2;
    f.Style |= fsBold;
  } else if (kind == bkHeading2) {
    f.HeightPx = basePx + basePx / 4 + 1;
    f.Style |= fsBold;
  }
  if (style & rsItalic) f.Style |= fsItalic;
  if (style & rsStrong) {
    // The body is already bold: strong text stands out by a darker ink.
    f.Style |= fsBold;
    f.Color = TColor{std::uint8_t(f.Color.R / 2), std::uint8_t(f.Color.G / 2), std::uint8_t(f.Color.B / 2)};
  }
  return f;
}

// One word (with the spaces that follow it) in one style.
struct TPiece {
  std::string Text;
  TFont Font;
  bool SpaceAfter = false;
};

// A space marks the piece before it, so a run of spaces counts once and spaces before a block's
// first word are dropped.
std::vector<TPiece> Pieces(const TRichBlock& block, const TFont& base) {
  std::vector<TPiece> pieces;
  for (const TRichSpan& span : block.Spans) {
    const TFont font = FontFor(base, block.Kind, span.Style);
    size_t i = 0;
    while (i < span.Text.size()) {
      if (span.Text[i] == ' ') {
        if (!pieces.empty()) pieces.back().SpaceAfter = true;
        ++i;
        continue;
      }
      size_t end = span.Text.find(' ', i);
      if (end == std::string::npos) end = span.Text.size();
      // A word split by a style change is glued to the previous piece.
      pieces.push_back({span.Text.substr(i, end - i), font, false});
      i = end;
    }
  }
  return pieces;
}

}  // namespace

TRichLayout LayoutRichText(const std::vector<TRichBlock>& blocks, int width, const TFont& base) {
  TRichLayout layout;
  layout.Width = width;
  // The body line height, and from it the gap after each block: half a line, never below 3 pixels.
  const int bodyHeight = TBitmap::TextExtent("Ag", base).second;
  const int paragraphGap = std::max(3, bodyHeight / 2);
  // A long page repeats its words: each width is measured once per font.
  std::map<std::pair<std::string, int>, int> widths;
  auto widthOf = [&widths](const std::string& text, const TFont& font) {
    // The key pairs the text with the font's size and style bits. Only texts of at most 64 bytes
    // are stored, so long words never fill the cache.
    const auto key = std::make_pair(text, font.HeightPx * 16 + font.Style);
    const auto found = widths.find(key);
    if (found != widths.end()) return found->second;
    const int w = TBitmap::TextExtent(text, font).first;
    if (text.size() <= 64) widths.emplace(key, w);
    return w;
  };
  // y is 64-bit so that adding lines cannot overflow before the kMaxDocumentHeight check at the
  // end of each block.
  std::int64_t y = 0;
  for (size_t b = 0; b < blocks.size(); ++b) {
    const TRichBlock& block = blocks[b];
    int indent = 0;
    // A list item gets a marker run at x = 4, and its text is indented by at least 16 pixels.
    if (block.Kind == bkBullet || block.Kind == bkNumbered) {
      const std::string marker = block.Kind == bkBullet ? "\xE2\x80\xA2" : block.Number;
      indent = std::max(16, TBitmap::TextExtent(block.Number + " ", base).first + 4);
      layout.Runs.push_back({4, static_cast<int>(y), marker, base});
    }
    if (block.Kind == bkHeading1 && b > 0) y += paragraphGap;
    const std::vector<TPiece> pieces = Pieces(block, base);
    // Every line of a block is as tall as the font of its first piece, and never shorter than a
    // body line.
    const int lineHeight =
        pieces.empty() ? bodyHeight : std::max(bodyHeight, TBitmap::TextExtent("Ag", pieces.front().Font).second);
    if (block.Kind == bkBullet || block.Kind == bkNumbered) layout.Runs.back().Y = static_cast<int>(y);
    const int room = std::max(1, width - indent);
    int x = indent;
    bool lineEmpty = true;
    for (const TPiece& piece : pieces) {
      const int space = piece.SpaceAfter ? widthOf(" ", piece.Font) : 0;
      // No line holds more characters than it has pixels: a longer word is
      // measured a line's worth at a time, so a huge one costs no more per
      // line than a short one.
      const bool huge = piece.Text.size() > static_cast<size_t>(room);
      // A huge word's width is set to room + 1 without measuring it, which sends it straight to
      // the cutting below.
      const int w = huge ? room + 1 : widthOf(piece.Text, piece.Font);
      // A line wraps only when it already holds something, so a first word never leaves an empty
      // line behind it.
      if (!lineEmpty && x + w > width) {
        y += lineHeight;
        x = indent;
        lineEmpty = true;
      }
      if (lineEmpty && w > room) {
        // A word wider than a whole line is cut where it stops fitting, at
        // whole UTF-8 characters.
        size_t at = 0;
        int lastWidth = 0;
        while (at < piece.Text.size()) {
          // The window is at most room bytes long. ends lists where a character may end, skipping
          // UTF-8 continuation bytes (10xxxxxx).
          const size_t most = std::min(piece.Text.size() - at, static_cast<size_t>(room));
          std::vector<size_t> ends;  // character boundaries within the window
          for (size_t i = 1; i <= most; ++i)
            if (at + i == piece.Text.size() || (static_cast<unsigned char>(piece.Text[at + i]) & 0xC0) != 0x80)
              ends.push_back(i);
          // A window of continuation bytes only is cut at its end, so the loop still moves
          // forward.
          if (ends.empty()) ends.push_back(most);
          size_t lo = 1, hi = ends.size();  // ends[lo - 1] fits, or is the one character
          // Binary search for the longest prefix of the window that fits in room. lo starts at 1,
          // so each line gets at least one character, even one that is too wide alone, and the
          // loop always advances.
          while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (TBitmap::TextExtent(piece.Text.substr(at, ends[mid - 1]), piece.Font).first <= room) lo = mid;
            else hi = mid - 1;
          }
          const std::string line = piece.Text.substr(at, ends[lo - 1]);
          lastWidth = TBitmap::TextExtent(line, piece.Font).first;
          layout.Runs.push_back({x, static_cast<int>(y), line, piece.Font});
          at += line.size();
          // Every chunk but the last takes a line of its own; the pieces that come next follow the
          // last chunk.
          if (at < piece.Text.size()) y += lineHeight;
        }
        x = indent + lastWidth + space;
        lineEmpty = false;
        continue;
      }
      layout.Runs.push_back({x, static_cast<int>(y), piece.Text, piece.Font});
      x += w + space;
      lineEmpty = false;
    }
    y += lineHeight;
    // Headings are followed by half the gap that other blocks get.
    y += block.Kind == bkHeading1 || block.Kind == bkHeading2 ? paragraphGap / 2 : paragraphGap;
    // A document taller than a view can scroll through ends there.
    if (y > kMaxDocumentHeight) break;
  }
  // The height never exceeds kMaxDocumentHeight, so it fits in an int.
  layout.Height = static_cast<int>(std::min<std::int64_t>(y, kMaxDocumentHeight));
  return layout;
}

// ---- TRichView -------------------------------------------------------------------------
TRichView::TRichView(int left, int top, int width, int height) : TControl(left, top, width, height) {
  Font.HeightPx = 11;
  Font.Style = fsBold;
  Font.Color = clr::PanelBrown;
}

void TRichView::SetText(const std::string& markup) { SetBlocks(ParseRichText(markup)); }

// New content drops the old layout and goes back to the top; the layout is redone when it is next
// needed.
void TRichView::SetBlocks(std::vector<TRichBlock> blocks) {
  blocks_ = std::move(blocks);
  laidOut_ = false;
  scroll_ = 0;
  Invalidate();
}

void TRichView::EnsureLaidOut() const {
  if (laidOut_) return;
  // The text gets the width left after the bar and a margin on each side, at least 1 pixel.
  const int textWidth = std::max(1, Width - kBarWidth - 2 * kMargin);
  layout_ = LayoutRichText(blocks_, textWidth, Font);
  laidOut_ = true;
}

int TRichView::DocumentHeight() const {
  EnsureLaidOut();
  // Adds a margin above and below the laid-out text.
  return layout_.Height + 2 * kMargin;
}

int TRichView::MaxScroll() const { return std::max(0, DocumentHeight() - Height); }

void TRichView::ScrollTo(int pos) {
  const int clamped = std::clamp(pos, 0, MaxScroll());
  if (clamped == scroll_) return;
  scroll_ = clamped;
  Invalidate();
}

TRect TRichView::ThumbRect() const {
  const int doc = DocumentHeight();
  if (doc <= Height) return {};
  const int track = Height;
  // The thumb takes the view's share of the track, at least 16 pixels. A 200-pixel view of an
  // 800-pixel document gets a 50-pixel thumb, and at scroll 300 of 600 its top sits 150 * 300 /
  // 600 = 75 pixels down.
  const int thumb = std::max(16, track * Height / doc);
  const int max = MaxScroll();
  const int top = Top + (track - thumb) * scroll_ / std::max(1, max);
  return {Left + Width - kBarWidth + 2, top, Left + Width - 2, top + thumb};
}

void TRichView::Paint(TBitmap& canvas) {
  EnsureLaidOut();
  // Only the lines in sight are drawn, into a picture of the view's size:
  // what a page costs to show does not grow with the page.
  const int textWidth = std::max(1, Width - kBarWidth - 2 * kMargin);
  // The picture is rebuilt only when its size changes; otherwise each paint reuses it.
  if (view_.Width() != textWidth || view_.Height() != std::max(1, Height))
    view_ = TBitmap(textWidth, std::max(1, Height));
  view_.FillRect({0, 0, view_.Width(), view_.Height()}, Color);
  const int top = scroll_ - kMargin;  // document row at the view's first row
  // Runs starting up to four body lines above the view are drawn too, so that the lower part of a
  // line that starts above still shows. lower_bound relies on Runs being in order of Y.
  const int tallest = 4 * std::max(1, TBitmap::TextExtent("Ag", Font).second);
  const auto first = std::lower_bound(layout_.Runs.begin(), layout_.Runs.end(), top - tallest,
                                      [](const TLaidRun& run, int y) { return run.Y < y; });
  for (auto run = first; run != layout_.Runs.end() && run->Y < top + view_.Height(); ++run)
    view_.TextOut(run->X, run->Y - top, run->Text, run->Font);
  canvas.FillRect(Bounds(), Color);
  // The picture is copied kMargin to the right of the view's edge; at scroll 0, top is -kMargin,
  // so the first line also starts kMargin down.
  canvas.CopyRect(Left + kMargin, Top, view_, {0, 0, view_.Width(), view_.Height()});
  // The bar: a track with a thumb.
  const TRect bar = BarRect();
  canvas.FillRect(bar, TColor{230, 150, 30});
  canvas.FrameRect(bar, Font.Color);
  const TRect thumb = ThumbRect();
  if (thumb.Width() > 0) canvas.FillRect(thumb, Font.Color);
}

void TRichView::MouseDown(int x, int y) {
  const TRect bar = BarRect();
  // Presses left of the bar do nothing, and the bar does nothing when there is no thumb because
  // the document fits.
  if (x < bar.Left) return;
  const TRect thumb = ThumbRect();
  if (thumb.Height() == 0) return;
  if (y >= thumb.Top && y < thumb.Bottom) {
    draggingThumb_ = true;
    dragOffset_ = y - thumb.Top;
  } else if (y < thumb.Top) {
    // A press above or below the thumb scrolls by one view height.
    ScrollTo(scroll_ - Height);
  } else {
    ScrollTo(scroll_ + Height);
  }
}

void TRichView::MouseMove(int /*x*/, int y) {
  if (!draggingThumb_) return;
  const TRect thumb = ThumbRect();
  const int travel = Height - thumb.Height();
  if (travel <= 0) return;
  // The thumb top's place in its travel maps linearly onto the scroll range; ScrollTo clamps drags
  // past either end.
  ScrollTo((y - dragOffset_ - Top) * MaxScroll() / travel);
}

void TRichView::MouseUp(int, int) { draggingThumb_ = false; }

// Each wheel notch moves kWheelStep pixels; a positive dy scrolls up.
void TRichView::Wheel(int dy) { ScrollTo(scroll_ - dy * kWheelStep); }

bool TRichView::KeyDown(const TKeyEvent& e) {
  // The arrow keys move a third of a wheel step, 14 pixels.
  const int line = kWheelStep / 3;
  switch (e.Key) {
    case 38: ScrollTo(scroll_ - line); return true;    // Up
    case 40: ScrollTo(scroll_ + line); return true;    // Down
    case 33: ScrollTo(scroll_ - Height); return true;  // Page Up
    case 34: ScrollTo(scroll_ + Height); return true;  // Page Down
    case 36: ScrollTo(0); return true;                 // Home
    case 35: ScrollTo(MaxScroll()); return true;       // End
    default: return false;
  }
}
