// Software drawing on 32-bit bitmaps, text through SDL2_ttf, PNG through
// SDL2_image. Everything clips to the target bitmap.
#include "platform/Bitmap.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "engine/FileRead.h"

namespace {

// Index of pixel (x, row) in a picture of that width, computed wide: a
// picture may hold more pixels than an int counts.
inline size_t PixelIndex(int row, int width, int x) {
  return static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(x);
}

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

struct TSurfaceDeleter {
  void operator()(SDL_Surface* s) const {
    if (s) SDL_FreeSurface(s);
  }
};
using TSurfacePtr = std::unique_ptr<SDL_Surface, TSurfaceDeleter>;

struct TFontDeleter {
  void operator()(TTF_Font* f) const {
    // A font closed after TTF_Quit would touch freed FreeType state; at that
    // point the library has let go of everything anyway.
    if (f && TTF_WasInit()) TTF_CloseFont(f);
  }
};
using TFontPtr = std::unique_ptr<TTF_Font, TFontDeleter>;

// A face file for one style of the text font, and the style SDL_ttf must add
// when the file lacks it (a bold made from the regular face).
struct TFace {
  std::string Path;
  int Index = 0;
  int Synthesize = TTF_STYLE_NORMAL;
  std::string Family;  // as the font names itself
  bool Wanted = true;  // Liberation Sans, not a stand-in
};

constexpr const char* kFamily = "Liberation Sans";

// Asks fontconfig, as every desktop program does, for Liberation Sans in a
// style: wherever the system keeps it (Debian, Fedora, Arch, a Flatpak's
// runtime). When the system has no Liberation Sans, fontconfig's nearest face
// stands in (Wanted false); nullopt when it knows no face at all.
std::optional<TFace> FontconfigFace(int style) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFamily));
  FcPatternAddInteger(pattern, FC_WEIGHT, (style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  std::optional<TFace> face;
  if (FcConfigSubstitute(nullptr, pattern, FcMatchPattern)) {
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* file = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file && *file) {
        TFace f;
        f.Path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &f.Index);
        f.Wanted = false;
        FcChar8* family = nullptr;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
          if (i == 0) f.Family = reinterpret_cast<const char*>(family);
          if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(kFamily)) == 0) {
            f.Family = kFamily;
            f.Wanted = true;
          }
        }
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        if ((style & fsBold) && weight < FC_WEIGHT_DEMIBOLD) f.Synthesize |= TTF_STYLE_BOLD;
        if ((style & fsItalic) && slant == FC_SLANT_ROMAN) f.Synthesize |= TTF_STYLE_ITALIC;
        face = std::move(f);
      }
      FcPatternDestroy(match);
    }
  }
  FcPatternDestroy(pattern);
  return face;
}

bool Readable(const std::string& path) {
  SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb");
  if (!f) return false;
  SDL_RWclose(f);
  return true;
}

// The open fonts, by style and pixel size, kept for the life of the program
// (or until CloseFonts). Opened on first use.
class TFontCache {
 public:
  ~TFontCache() { Clear(); }

  void SetFolder(const std::string& folder) {
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\') folder_ += '/';
    Clear();
  }

  void Clear() {
    fonts_.clear();
    for (auto& face : faces_) face.reset();
    looked_ = {};
    reported_ = false;
    if (ownsTtf_ && TTF_WasInit()) TTF_Quit();
    ownsTtf_ = false;
  }

  // Where the face of a style comes from: the font folder's own file, else
  // the file where the big distributions install Liberation Sans, else
  // fontconfig's. (Asking fontconfig makes it read its whole configuration
  // and font caches first, some 28 M instructions, close to half the start:
  // the usual places are looked at before.) Looked up once; nullopt when
  // there is none.
  const std::optional<TFace>& Face(int style) {
    std::optional<TFace>& face = faces_[static_cast<size_t>(style)];
    if (face || looked_[static_cast<size_t>(style)]) return face;
    looked_[static_cast<size_t>(style)] = true;
    static constexpr std::array<const char*, 4> kFiles = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                                          "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
    // Debian and Ubuntu (2.x, then 1.x), Fedora, Arch, openSUSE.
    static constexpr std::array<const char*, 5> kUsual = {
        "/usr/share/fonts/truetype/liberation2/", "/usr/share/fonts/truetype/liberation/",
        "/usr/share/fonts/liberation-sans/", "/usr/share/fonts/liberation/", "/usr/share/fonts/truetype/"};
    const std::string file = kFiles[static_cast<size_t>(style)];
    if (const std::string own = Folder() + file; Readable(own)) {
      face = TFace{own, 0, TTF_STYLE_NORMAL, kFamily, true};
      return face;
    }
    for (const char* dir : kUsual) {
      if (const std::string usual = dir + file; Readable(usual)) {
        face = TFace{usual, 0, TTF_STYLE_NORMAL, kFamily, true};
        return face;
      }
    }
    face = FontconfigFace(style);
    return face;
  }

  // The font for face/style at an em height of `px` pixels, or nullptr when
  // no font file can be opened (reported once on stderr).
  TTF_Font* Get(const TFont& font) {
    const int px = PixelSize(font);
    const int style = font.Style & (fsBold | fsItalic);
    const int key = px * 4 + style;
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    if (!TTF_WasInit()) {
      if (TTF_Init() != 0) return Report("Cannot start the font library: ", TTF_GetError());
      ownsTtf_ = true;
    }
    const std::optional<TFace>& face = Face(style);
    if (!face) return Report("No font found for the texts: ", kFamily);
    TFontPtr opened(TTF_OpenFontIndex(face->Path.c_str(), px, face->Index));
    if (!opened) return Report("Cannot open the font file ", face->Path.c_str());
    if (face->Synthesize != TTF_STYLE_NORMAL) TTF_SetFontStyle(opened.get(), face->Synthesize);
    TTF_Font* result = opened.get();
    fonts_.emplace(key, std::move(opened));
    return result;
  }

  static int PixelSize(const TFont& font) {
    if (font.HeightPx > 0) return font.HeightPx;
    // Points at 96 dpi, rounded as Windows does (10 pt -> 13 px).
    const int pt = std::max(1, font.SizePt);
    return std::max(1, (pt * 96 + 36) / 72);
  }

 private:
  std::string Folder() const {
    if (!folder_.empty()) return folder_;
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
      dir = std::string(base) + "Fonts/";
      SDL_free(base);
    }
    return dir;
  }

  TTF_Font* Report(const char* what, const char* detail) {
    if (!reported_) std::fprintf(stderr, "Cavewright: %s%s\n", what, detail);
    reported_ = true;
    return nullptr;
  }

  std::string folder_;
  std::array<std::optional<TFace>, 4> faces_;
  std::array<bool, 4> looked_{};
  std::map<int, TFontPtr> fonts_;
  bool ownsTtf_ = false;
  bool reported_ = false;
};

TFontCache& Fonts() {
  static TFontCache cache;
  return cache;
}

// Rendered texts as coverage masks, so that the few texts a window writes
// every frame are rendered once. A small cache with least-recently-used
// replacement; an evicted entry's buffers are reused.
struct TTextEntry {
  std::string Text;
  int Px = 0, Style = 0;
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Alpha;
  std::uint64_t LastUse = 0;
  bool Used = false;
};

class TTextCache {
 public:
  const TTextEntry* Get(const std::string& text, const TFont& font) {
    const int px = TFontCache::PixelSize(font);
    const int style = font.Style & (fsBold | fsItalic);
    ++clock_;
    TTextEntry* victim = &entries_[0];
    for (TTextEntry& e : entries_) {
      if (e.Used && e.Px == px && e.Style == style && e.Text == text) {
        e.LastUse = clock_;
        return &e;
      }
      if (!e.Used || (victim->Used && e.LastUse < victim->LastUse)) victim = &e;
    }
    TTF_Font* ttf = Fonts().Get(font);
    if (!ttf) return nullptr;
    TSurfacePtr rendered(TTF_RenderUTF8_Blended(ttf, text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!rendered) return nullptr;
    TSurfacePtr argb(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return nullptr;
    TTextEntry& e = *victim;
    e.Text.assign(text);
    e.Px = px;
    e.Style = style;
    e.Width = argb->w;
    e.Height = argb->h;
    e.Alpha.resize(static_cast<size_t>(e.Width) * static_cast<size_t>(e.Height));
    if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
    for (int y = 0; y < e.Height; ++y) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < e.Width; ++x) e.Alpha[PixelIndex(y, e.Width, x)] = std::uint8_t(row[x] >> 24);
    }
    if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
    e.Used = true;
    e.LastUse = clock_;
    return &e;
  }

  void Clear() {
    for (TTextEntry& e : entries_) e = TTextEntry{};
  }

 private:
  std::array<TTextEntry, 48> entries_{};
  std::uint64_t clock_ = 0;
};

TTextCache& Texts() {
  static TTextCache cache;
  return cache;
}

inline std::uint8_t Blend(std::uint8_t dst, std::uint8_t src, std::uint32_t a) {
  return std::uint8_t((src * a + dst * (255 - a) + 127) / 255);
}

}  // namespace

void SetFontFolder(const std::string& folder) {
  Texts().Clear();
  Fonts().SetFolder(folder);
}

TFontCheck CheckFonts() {
  TFontCheck check;
  std::string standIn;
  for (int style : {int(fsRegular), int(fsBold)}) {
    const std::optional<TFace>& face = Fonts().Face(style);
    if (!face) {
      check.CanDraw = false;
      check.Message = std::string("No font was found, so the game's texts cannot be shown. Install ") + kFamily +
                      " (on Debian the package fonts-liberation2).";
      return check;
    }
    if (!face->Wanted && standIn.empty()) standIn = face->Family;
  }
  if (!standIn.empty())
    check.Message = std::string(kFamily) + " was not found, so the texts are drawn in " + standIn +
                    " and may not fit their places. Install " + kFamily + " (on Debian the package fonts-liberation2).";
  return check;
}

void CloseFonts() {
  Texts().Clear();
  Fonts().Clear();
}

TBitmap::TBitmap(int width, int height, TColor fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), fill.Pixel()) {}

TColor TBitmap::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clr::Black;
  return TColor::FromPixel(pixels_[PixelIndex(y, width_, x)]);
}

void TBitmap::SetPixel(int x, int y, TColor c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[PixelIndex(y, width_, x)] = c.Pixel();
  Touched(x, y, x + 1, y + 1);
}

void TBitmap::AddDamage(const TRect& r) {
  if (!tracking_) return;
  const TRect c{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width_), std::min(r.Bottom, height_)};
  if (c.Right <= c.Left || c.Bottom <= c.Top) return;
  // Drawing the same place again (a sprite standing still) adds nothing.
  for (const TRect& d : damage_)
    if (d.Left <= c.Left && d.Top <= c.Top && d.Right >= c.Right && d.Bottom >= c.Bottom) return;
  damage_.push_back(c);
}

void TBitmap::TakeDamage(std::vector<TRect>& into) {
  into.swap(damage_);
  damage_.clear();
}

namespace {

// Clips a copy of srcRect (within src) to (x, y) in dst; false when nothing is left.
bool ClipCopy(int& x, int& y, TRect& s, int srcW, int srcH, int dstW, int dstH) {
  if (s.Left < 0) {
    x -= s.Left;
    s.Left = 0;
  }
  if (s.Top < 0) {
    y -= s.Top;
    s.Top = 0;
  }
  s.Right = std::min(s.Right, srcW);
  s.Bottom = std::min(s.Bottom, srcH);
  if (x < 0) {
    s.Left -= x;
    x = 0;
  }
  if (y < 0) {
    s.Top -= y;
    y = 0;
  }
  s.Right = std::min(s.Right, s.Left + (dstW - x));
  s.Bottom = std::min(s.Bottom, s.Top + (dstH - y));
  return s.Right > s.Left && s.Bottom > s.Top;
}

}  // namespace

void TBitmap::Draw(int x, int y, const TBitmap& src) { CopyRect(x, y, src, TRect{0, 0, src.Width(), src.Height()}); }

void TBitmap::DrawTransparent(int x, int y, const TBitmap& src, TColor transparent) {
  TRect s{0, 0, src.Width(), src.Height()};
  if (!ClipCopy(x, y, s, src.width_, src.height_, width_, height_)) return;
  Touched(x, y, x + s.Width(), y + s.Height());
  const std::uint32_t key = transparent.Pixel() & kRgbMask;
  for (int row = 0; row < s.Height(); ++row) {
    const std::uint32_t* from = &src.pixels_[PixelIndex(s.Top + row, src.width_, s.Left)];
    std::uint32_t* to = &pixels_[PixelIndex(y + row, width_, x)];
    for (int i = 0; i < s.Width(); ++i)
      if ((from[i] & kRgbMask) != key) to[i] = from[i];
  }
}

void TBitmap::CopyRect(int x, int y, const TBitmap& src, const TRect& srcRect) {
  TRect s = srcRect;
  if (!ClipCopy(x, y, s, src.width_, src.height_, width_, height_)) return;
  Touched(x, y, x + s.Width(), y + s.Height());
  // A bitmap may copy onto itself: walk the rows away from the overlap and
  // move each row as memmove does.
  const bool upward = &src == this && y > s.Top;
  for (int i = 0; i < s.Height(); ++i) {
    const int row = upward ? s.Height() - 1 - i : i;
    const std::uint32_t* from = &src.pixels_[PixelIndex(s.Top + row, src.width_, s.Left)];
    std::uint32_t* to = &pixels_[PixelIndex(y + row, width_, x)];
    std::memmove(to, from, static_cast<size_t>(s.Width()) * sizeof(std::uint32_t));
  }
}

void TBitmap::CopyRectAnd(int x, int y, const TBitmap& src, const TRect& srcRect) {
  TRect s = srcRect;
  if (!ClipCopy(x, y, s, src.width_, src.height_, width_, height_)) return;
  Touched(x, y, x + s.Width(), y + s.Height());
  for (int row = 0; row < s.Height(); ++row) {
    const std::uint32_t* from = &src.pixels_[PixelIndex(s.Top + row, src.width_, s.Left)];
    std::uint32_t* to = &pixels_[PixelIndex(y + row, width_, x)];
    for (int i = 0; i < s.Width(); ++i) to[i] = 0xFF000000u | (to[i] & from[i] & kRgbMask);
  }
}

void TBitmap::FillRect(const TRect& r, TColor c) {
  const int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
  const int rr = std::min(r.Right, width_), b = std::min(r.Bottom, height_);
  if (rr <= l || b <= t) return;
  Touched(l, t, rr, b);
  const std::uint32_t p = c.Pixel();
  for (int y = t; y < b; ++y) std::fill_n(&pixels_[PixelIndex(y, width_, l)], rr - l, p);
}

void TBitmap::FrameRect(const TRect& r, TColor c) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  FillRect({r.Left, r.Top, r.Right, r.Top + 1}, c);
  FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, c);
  FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, c);
  FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, c);
}

void TBitmap::FillEllipse(const TRect& box, TColor c) {
  // The ellipse inscribed in the box's pixels: a pixel is filled when its
  // centre lies inside. Symmetric in both axes.
  const double w = box.Width(), h = box.Height();
  if (w <= 0 || h <= 0) return;
  const double cx = box.Left + w / 2.0, cy = box.Top + h / 2.0;
  const double a = w / 2.0, b = h / 2.0;
  const std::uint32_t p = c.Pixel();
  const int y0 = std::max(box.Top, 0), y1 = std::min(box.Bottom, height_);
  Touched(box.Left, y0, box.Right, y1);
  for (int y = y0; y < y1; ++y) {
    const double dy = (y + 0.5 - cy) / b;
    const double q = 1.0 - dy * dy;
    if (q < 0) continue;
    const double half = a * std::sqrt(q);
    // Pixel x is inside when |x + 0.5 - cx| <= half.
    int l = static_cast<int>(std::ceil(cx - half - 0.5));
    int r = static_cast<int>(std::floor(cx + half - 0.5));
    l = std::max({l, box.Left, 0});
    r = std::min({r, box.Right - 1, width_ - 1});
    if (r >= l) std::fill_n(&pixels_[PixelIndex(y, width_, l)], r - l + 1, p);
  }
}

void PolygonCrossings(const std::vector<std::pair<int, int>>& points, double sy, std::vector<double>& xs) {
  xs.clear();
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const auto [x0, y0] = points[i];
    const auto [x1, y1] = points[(i + 1) % n];
    if ((y0 <= sy) == (y1 <= sy)) continue;
    xs.push_back(x0 + (sy - y0) * double(x1 - x0) / double(y1 - y0));
  }
  std::sort(xs.begin(), xs.end());
}

void TBitmap::FillPolygon(const std::vector<std::pair<int, int>>& points, TColor c) {
  const size_t n = points.size();
  if (n < 3) return;
  int top = points[0].second, bottom = top;
  for (const auto& pt : points) {
    top = std::min(top, pt.second);
    bottom = std::max(bottom, pt.second);
  }
  top = std::max(top, 0);
  bottom = std::min(bottom, height_);
  int left = points[0].first, right = left;
  for (const auto& pt : points) {
    left = std::min(left, pt.first);
    right = std::max(right, pt.first);
  }
  Touched(left, top, right + 1, bottom);
  const std::uint32_t p = c.Pixel();
  std::vector<double> xs;
  xs.reserve(n);
  for (int y = top; y < bottom; ++y) {
    // Crossings of the scan line through the pixel centres; each edge is
    // half-open in y so that shared vertices count once.
    const double sy = y + 0.5;
    PolygonCrossings(points, sy, xs);
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // Pixels whose centre lies in [xs[i], xs[i+1]).
      int l = static_cast<int>(std::ceil(xs[i] - 0.5));
      int r = static_cast<int>(std::ceil(xs[i + 1] - 0.5)) - 1;
      l = std::max(l, 0);
      r = std::min(r, width_ - 1);
      if (r >= l) std::fill_n(&pixels_[PixelIndex(y, width_, l)], r - l + 1, p);
    }
  }
}

void TBitmap::Line(int x0, int y0, int x1, int y1, TColor c) {
  // Bresenham, both end points drawn.
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    SetPixel(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

int TBitmap::TextOut(int x, int y, const std::string& text, const TFont& font, const TColor* background) {
  if (text.empty()) return 0;
  const TTextEntry* e = Texts().Get(text, font);
  if (!e) return 0;
  if (background) FillRect({x, y, x + e->Width, y + e->Height}, *background);
  const int l = std::max(x, 0), t = std::max(y, 0);
  const int r = std::min(x + e->Width, width_), b = std::min(y + e->Height, height_);
  Touched(l, t, r, b);
  const TColor fg = font.Color;
  for (int py = t; py < b; ++py) {
    const std::uint8_t* cover = &e->Alpha[PixelIndex(py - y, e->Width, l - x)];
    std::uint32_t* to = &pixels_[PixelIndex(py, width_, l)];
    for (int i = 0; i < r - l; ++i) {
      const std::uint32_t a = cover[i];
      if (a == 0) continue;
      if (a == 255) {
        to[i] = fg.Pixel();
        continue;
      }
      const TColor d = TColor::FromPixel(to[i]);
      to[i] = TColor{Blend(d.R, fg.R, a), Blend(d.G, fg.G, a), Blend(d.B, fg.B, a)}.Pixel();
    }
  }
  return e->Width;
}

std::pair<int, int> TBitmap::TextExtent(const std::string& text, const TFont& font) {
  TTF_Font* ttf = Fonts().Get(font);
  if (!ttf) return {0, 0};
  int w = 0, h = 0;
  if (text.empty() || TTF_SizeUTF8(ttf, text.c_str(), &w, &h) != 0) return {0, TTF_FontHeight(ttf)};
  return {w, h};
}

SDL_Surface* LoadPictureFile(const std::string& path) {
  // Ten times the largest picture shipped, a full-screen one uncompressed.
  constexpr std::uintmax_t kMaxPictureBytes = 16u << 20;
  std::string bytes;
  if (!ReadFileBytes(path, bytes, kMaxPictureBytes, "picture")) return nullptr;
  return IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
}

bool TBitmap::LoadPng(const std::string& path) {
  TSurfacePtr loaded(LoadPictureFile(path));
  if (!loaded) return false;
  TSurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  if (!argb) return false;
  TBitmap result(argb->w, argb->h);
  if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
  for (int y = 0; y < argb->h; ++y) {
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
    // Our pictures are opaque; the colour alone decides transparency.
    for (int x = 0; x < argb->w; ++x) result.pixels_[PixelIndex(y, argb->w, x)] = row[x] | 0xFF000000u;
  }
  if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());
  const bool tracking = tracking_;
  *this = std::move(result);
  tracking_ = tracking;
  if (tracking_) AddDamage({0, 0, width_, height_});
  return true;
}

bool TBitmap::SavePng(const std::string& path) const {
  if (Empty()) return false;
  TSurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels_.data()), width_, height_,
                                                         32, width_ * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!surface) return false;
  return IMG_SavePNG(surface.get(), path.c_str()) == 0;
}
