// Off-screen pictures with a canvas: the bitmaps the windows draw into, the
// image lists' pictures and the drawing surface's back buffer. Pixels are
// 32-bit 0xAARRGGBB in memory; every operation clips to the bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;

// A picture file as SDL decodes it, read whole through the engine's bounded
// reader (no pipe or device, nothing larger than any picture of the game's
// can be); nullptr when it cannot be read or decoded.
SDL_Surface* LoadPictureFile(const std::string& path);

struct TColor {
  std::uint8_t R = 0, G = 0, B = 0;
  constexpr bool operator==(const TColor&) const = default;
  constexpr std::uint32_t Pixel() const { return 0xFF000000u | (std::uint32_t(R) << 16) | (std::uint32_t(G) << 8) | B; }
  static constexpr TColor FromPixel(std::uint32_t p) {
    return {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)};
  }
};

namespace clr {
constexpr TColor Black{0, 0, 0};
constexpr TColor White{255, 255, 255};
constexpr TColor Red{255, 0, 0};
constexpr TColor Aqua{0, 255, 255};
constexpr TColor Lime{0, 255, 0};
constexpr TColor Fuchsia{255, 0, 255};
constexpr TColor Maroon{128, 0, 0};
constexpr TColor PanelBrown{175, 70, 7};
constexpr TColor PanelAmber{247, 179, 38};
constexpr TColor GroundBlue{36, 201, 248};
}  // namespace clr

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;  // Right/Bottom exclusive
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

enum TFontStyle : int { fsRegular = 0, fsBold = 1, fsItalic = 2 };

// A font by face, size and style. Size is in points (at 96 dpi, as the
// original layouts assume) unless HeightPx is set, which asks for a
// character height in pixels instead. Only "Arial" is known; it is drawn with
// Liberation Sans from the program folder's Fonts.
struct TFont {
  std::string Name = "Arial";
  int SizePt = 10;
  int HeightPx = 0;
  int Style = fsRegular;
  TColor Color = clr::Black;
};

// Where the horizontal line at height sy crosses the polygon's edges, in
// order (each edge half-open in y, so a shared vertex counts once): the
// scan-line fill and the outline's rectangles share it.
void PolygonCrossings(const std::vector<std::pair<int, int>>& points, double sy, std::vector<double>& xs);

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TColor fill = clr::Black);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::uint32_t* Pixels() { return pixels_.data(); }
  const std::uint32_t* Pixels() const { return pixels_.data(); }

  TColor GetPixel(int x, int y) const;  // black outside
  void SetPixel(int x, int y, TColor c);

  // Copies all of src with its top-left at (x, y).
  void Draw(int x, int y, const TBitmap& src);
  // Copies all of src at (x, y), leaving pixels of colour `transparent` out.
  void DrawTransparent(int x, int y, const TBitmap& src, TColor transparent);
  // Copies srcRect of src to (x, y).
  void CopyRect(int x, int y, const TBitmap& src, const TRect& srcRect);
  // Bitwise AND of srcRect of src into this bitmap at (x, y).
  void CopyRectAnd(int x, int y, const TBitmap& src, const TRect& srcRect);

  void FillRect(const TRect& r, TColor c);
  void FrameRect(const TRect& r, TColor c);  // 1-pixel outline
  // Filled ellipse inside the box (Right/Bottom exclusive, as a Windows Ellipse).
  void FillEllipse(const TRect& box, TColor c);
  // Filled polygon, even-odd rule.
  void FillPolygon(const std::vector<std::pair<int, int>>& points, TColor c);
  void Line(int x0, int y0, int x1, int y1, TColor c);

  // Writes text with its top-left at (x, y); an opaque background when
  // `background` is given, else transparent. Returns the text's width.
  int TextOut(int x, int y, const std::string& text, const TFont& font, const TColor* background = nullptr);
  // Width and height the text takes in that font.
  static std::pair<int, int> TextExtent(const std::string& text, const TFont& font);

  bool LoadPng(const std::string& path);        // false when missing or unreadable
  bool SavePng(const std::string& path) const;  // false on failure

  // Damage: while tracked, every drawing operation above (and LoadPng) adds
  // the rectangle it touched, clipped to the bitmap, to Damage(). Writes
  // through Pixels() are not seen: their writer adds them with AddDamage
  // (which, like the rest, records nothing while not tracked).
  void TrackDamage(bool on) { tracking_ = on; }
  bool TracksDamage() const { return tracking_; }
  const std::vector<TRect>& Damage() const { return damage_; }
  void AddDamage(const TRect& r);
  // Hands the damage over and starts a new list.
  void TakeDamage(std::vector<TRect>& into);
  void ClearDamage() { damage_.clear(); }

 private:
  void Touched(int l, int t, int r, int b) { AddDamage({l, t, r, b}); }
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
  bool tracking_ = false;
  std::vector<TRect> damage_;
};

// The folder that holds the font files; set once at start (the program
// folder's "Fonts/"). Fonts are opened on first use and kept.
void SetFontFolder(const std::string& folder);
// The text font is the folder's Liberation Sans, else the system's as
// fontconfig finds it, else fontconfig's nearest face. Looks the regular and
// bold faces up and says what the player should be told: nothing when
// Liberation Sans was found; that another face stands in; or that no face
// was found at all and the texts cannot be drawn (CanDraw false).
struct TFontCheck {
  std::string Message;
  bool CanDraw = true;
};
TFontCheck CheckFonts();
// Closes every open font and forgets rendered texts (before TTF_Quit).
void CloseFonts();
