// The help pages: a light markup (see assets/help/README), its parser, a
// word-wrapping layout, and the scrolling view with a vertical scroll bar.
//
//   # Heading            a large heading
//   ## Subheading        a smaller heading
//   - item  or  * item   a bulleted list item
//   1. item              a numbered list item (the number is kept)
//   blank line           ends a paragraph or item; other lines join it
//   **strong**  *italic* emphasis inside any block; \* is a plain star
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Controls.h"

enum TRichStyle : int { rsPlain = 0, rsStrong = 1, rsItalic = 2 };

struct TRichSpan {
  std::string Text;
  int Style = rsPlain;
  bool operator==(const TRichSpan&) const = default;
};

enum TBlockKind : int { bkParagraph, bkHeading1, bkHeading2, bkBullet, bkNumbered };

struct TRichBlock {
  TBlockKind Kind = bkParagraph;
  std::string Number;  // "3." for a numbered item
  std::vector<TRichSpan> Spans;
};

std::vector<TRichBlock> ParseRichText(const std::string& text);

// One piece of text placed in the document.
struct TLaidRun {
  int X = 0, Y = 0;
  std::string Text;
  TFont Font;
};

// The tallest document a view scrolls through, in pixels; the rest of a
// longer one is left out.
constexpr int kMaxDocumentHeight = 1 << 28;

struct TRichLayout {
  std::vector<TLaidRun> Runs;  // in order of Y
  int Width = 0;
  int Height = 0;  // of the whole document
};

// Lays the blocks out in lines no wider than width; base is the body font
// (headings are larger, strong text darker, italic slanted). The work per
// line is bounded, also for a word longer than a line.
TRichLayout LayoutRichText(const std::vector<TRichBlock>& blocks, int width, const TFont& base);

// A borderless view of one document with a vertical scroll bar: the mouse
// wheel, a click on the bar (page up / down, or drag the thumb) and the
// arrow, page and Home/End keys scroll it.
class TRichView : public TControl {
 public:
  TRichView(int left, int top, int width, int height);
  void SetText(const std::string& markup);
  void SetBlocks(std::vector<TRichBlock> blocks);

  TFont Font;                      // body font (set before SetText)
  TColor Color = clr::PanelAmber;  // window colour
  static constexpr int kBarWidth = 14;
  static constexpr int kMargin = 6;
  static constexpr int kWheelStep = 42;

  int ScrollPos() const { return scroll_; }
  // Bytes of the pictures the view holds: bounded by its own size, not by
  // the document's.
  size_t PictureBytes() const { return static_cast<size_t>(view_.Width()) * static_cast<size_t>(view_.Height()) * 4; }
  int MaxScroll() const;
  void ScrollTo(int pos);
  int DocumentHeight() const;
  // Thumb rectangle in client coordinates (empty when everything fits).
  TRect ThumbRect() const;
  TRect BarRect() const { return {Left + Width - kBarWidth, Top, Left + Width, Top + Height}; }

  void Paint(TBitmap& canvas) override;
  void MouseDown(int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int x, int y) override;
  void Wheel(int dy) override;
  bool KeyDown(const TKeyEvent& e) override;
  bool WantsFocus() const override { return true; }

 private:
  void EnsureLaidOut() const;
  std::vector<TRichBlock> blocks_;
  mutable TRichLayout layout_;
  TBitmap view_;  // the lines in sight, drawn at each paint
  mutable bool laidOut_ = false;
  int scroll_ = 0;
  bool draggingThumb_ = false;
  int dragOffset_ = 0;
};
