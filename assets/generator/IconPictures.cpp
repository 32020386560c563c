// The desktop icon. The small sizes are scenes from the game's own sprites
// at their native pixel size, enlarged by whole numbers only, so they keep
// sharp pixels; from 64 pixels up the scene is drawn afresh at each size,
// from shapes, with outlines one or two pixels wide whatever the size:
//
//   16        the chest alone on a brick course        (16 x 16, x 1)
//   24, 48    the chest and its sparkle on brick       (24 x 24, x 1 and x 2)
//   32        the Cavewright beside a chest, on brick  (32 x 32, x 1)
//   64 .. 256 the same, drawn at the size: the miner with his lamp lit, the
//             chest with its bands, lock and sparkle, the bricks in courses
//
// Pure black is the sprites' transparent ground; it stays transparent here.
#include "IconPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "PictureKit.h"

namespace {

constexpr std::uint32_t kClear = 0x00000000u;
// From this size up the icon is drawn at its size.
constexpr int kLargeIcon = 64;

// A picture whose every pixel is transparent.
TBitmap ClearBitmap(int w, int h) {
  TBitmap b(w, h);
  std::uint32_t* p = b.Pixels();
  for (int i = 0; i < w * h; ++i) p[i] = kClear;
  return b;
}

// The smallest rectangle holding every pixel of the sprite from row `top`
// down that is not its black ground.
TRect Bounds(const TBitmap& sprite, int top = 0) {
  TRect r{sprite.Width(), sprite.Height(), 0, 0};
  for (int y = top; y < sprite.Height(); ++y)
    for (int x = 0; x < sprite.Width(); ++x)
      if (sprite.GetPixel(x, y) != clr::Black) {
        r.Left = std::min(r.Left, x);
        r.Top = std::min(r.Top, y);
        r.Right = std::max(r.Right, x + 1);
        r.Bottom = std::max(r.Bottom, y + 1);
      }
  if (r.Right <= r.Left) return {};
  return r;
}

// Copies the sprite's figure (its bounds from row `top`) with its
// bottom-left corner at (x, bottom), leaving the black ground out.
void PutFigure(TBitmap& target, const TBitmap& sprite, int x, int bottom, int top = 0) {
  const TRect r = Bounds(sprite, top);
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int sx = r.Left; sx < r.Right; ++sx) {
      const TColor c = sprite.GetPixel(sx, y);
      if (c != clr::Black) target.SetPixel(x + sx - r.Left, bottom - (r.Bottom - y), c);
    }
}

// A course of brick `rows` high across the whole width, from the top rows of
// the diggable-floor tile repeated sideways.
void PutBrick(TBitmap& target, const TBitmap& tile, int rows) {
  const int top = target.Height() - rows;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < target.Width(); ++x) target.SetPixel(x, top + y, tile.GetPixel(x % tile.Width(), y));
}

TBitmap Enlarged(const TBitmap& src, int k) {
  TBitmap b(src.Width() * k, src.Height() * k);
  const std::uint32_t* from = src.Pixels();
  std::uint32_t* to = b.Pixels();
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) to[y * b.Width() + x] = from[(y / k) * src.Width() + x / k];
  return b;
}

TBitmap Scene(const TArtBook& art, int side) {
  const TBitmap brick = art.Render("DiggableFloor", 20, 22);
  const TBitmap hero = art.Render("HeroStand", 20, 22);
  const TBitmap chest = art.Render("Treasure", 20, 22);
  TBitmap b = ClearBitmap(side, side);
  if (side < 32) {
    // The smallest leaves the sparkle above the chest out.
    const int top = side == 16 ? Bounds(chest, Bounds(chest).Top + 4).Top : 0;
    const TRect c = Bounds(chest, top);
    const int rows = side - c.Height();
    PutBrick(b, brick, rows);
    PutFigure(b, chest, (side - c.Width()) / 2, side - rows, top);
  } else {
    const TRect h = Bounds(hero), c = Bounds(chest);
    const int rows = side - h.Height();
    PutBrick(b, brick, rows);
    const int gap = (side - h.Width() - c.Width()) / 3;
    PutFigure(b, hero, gap, side - rows);
    PutFigure(b, chest, side - gap - c.Width(), side - rows);
  }
  // What no figure or brick covered is the sprites' ground: transparent.
  std::uint32_t* p = b.Pixels();
  for (int i = 0; i < side * side; ++i)
    if (p[i] == clr::Black.Pixel()) p[i] = kClear;
  return b;
}

// ---- the large icon, drawn at its size ------------------------------------------

// Shapes placed in fractions of the side, each with a dark outline `line`
// pixels wide drawn first, around it.
class TIconCanvas {
 public:
  TIconCanvas(TBitmap& b, const TArtBook& art) : b_(b), art_(art), side_(b.Width()) { line_ = std::max(1, side_ / 96); }
  int At(double f) const { return static_cast<int>(f * side_ + 0.5); }
  int Line() const { return line_; }
  TColor Ink(char c) const { return art_.Colour(c); }
  TRect Box(double l, double t, double r, double bt) const { return TRect{At(l), At(t), At(r), At(bt)}; }
  static TRect Grown(const TRect& r, int by) { return TRect{r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

  void Rect(const TRect& r, char c, bool outline = true) {
    if (outline) b_.FillRect(Grown(r, line_), Ink('k'));
    b_.FillRect(r, Ink(c));
  }
  void Oval(const TRect& r, char c, bool outline = true) {
    if (outline) b_.FillEllipse(Grown(r, line_), Ink('k'));
    b_.FillEllipse(r, Ink(c));
  }
  // The upper half of the ellipse in r, its flat side on r's middle.
  void Dome(const TRect& r, char c) {
    b_.FillPolygon(HalfOval(Grown(r, line_), line_), Ink('k'));
    b_.FillPolygon(HalfOval(r, 0), Ink(c));
  }
  // A four-pointed star of white light centred at (x, y), `arm` long.
  void Sparkle(double x, double y, double arm) {
    const int cx = At(x), cy = At(y), a = std::max(2, At(arm)), w = std::max(1, a / 4);
    b_.FillPolygon({{cx - a, cy}, {cx, cy - w}, {cx + a, cy}, {cx, cy + w}}, Ink('Z'));
    b_.FillPolygon({{cx, cy - a}, {cx + w, cy}, {cx, cy + a}, {cx - w, cy}}, Ink('Z'));
  }
  TBitmap& Bitmap() { return b_; }

 private:
  static std::vector<std::pair<int, int>> HalfOval(const TRect& r, int below) {
    const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    const double rx = (r.Right - r.Left) / 2.0, ry = (r.Bottom - r.Top) / 2.0;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= 48; ++i) {
      const double a = 3.14159265358979 * i / 48;
      points.emplace_back(static_cast<int>(cx - rx * std::cos(a) + 0.5), static_cast<int>(cy - ry * std::sin(a) + 0.5));
    }
    points.emplace_back(r.Right, static_cast<int>(cy) + below);
    points.emplace_back(r.Left, static_cast<int>(cy) + below);
    return points;
  }
  TBitmap& b_;
  const TArtBook& art_;
  int side_;
  int line_ = 1;
};

// Courses of brick from `top` to the bottom: staggered bricks twice as wide
// as high, each lit along its top and shaded along its bottom, in mortar.
void BrickCourses(TIconCanvas& c, int top) {
  TBitmap& b = c.Bitmap();
  const int side = b.Width(), high = std::max(4, c.At(0.12)), wide = high * 2, mortar = c.Line();
  b.FillRect({0, top, side, side}, c.Ink('5'));
  for (int row = 0, y = top + mortar; y < side; ++row, y += high) {
    for (int x = row % 2 == 0 ? 0 : -wide / 2; x < side; x += wide) {
      const TRect brick{std::max(0, x), y, std::min(side, x + wide - mortar), std::min(side, y + high - mortar)};
      if (brick.Right <= brick.Left || brick.Bottom <= brick.Top) continue;
      b.FillRect(brick, c.Ink('1'));
      b.FillRect({brick.Left, brick.Top, brick.Right, brick.Top + mortar}, c.Ink('3'));
      b.FillRect({brick.Left, brick.Bottom - mortar, brick.Right, brick.Bottom}, c.Ink('2'));
    }
  }
}

// The chest on the course, at the right: a domed lid, planks, gold bands and
// a lock, a sparkle above.
void LargeChest(TIconCanvas& c) {
  c.Dome(c.Box(0.55, 0.38, 0.95, 0.62), 'K');
  c.Rect(c.Box(0.55, 0.50, 0.95, 0.76), 'K');
  TBitmap& b = c.Bitmap();
  // Planks, then the bands over them.
  for (double y : {0.585, 0.665}) b.FillRect(c.Box(0.55, y, 0.95, y + 0.015), c.Ink('n'));
  b.FillRect(c.Box(0.55, 0.50, 0.95, 0.535), c.Ink('J'));
  b.FillRect(c.Box(0.55, 0.535, 0.95, 0.545), c.Ink('j'));
  for (double x : {0.60, 0.86}) {
    b.FillRect(c.Box(x, 0.40, x + 0.045, 0.76), c.Ink('J'));
    b.FillRect(c.Box(x + 0.035, 0.40, x + 0.045, 0.76), c.Ink('j'));
  }
  // The lid's sheen.
  b.FillRect(c.Box(0.66, 0.425, 0.84, 0.44), c.Ink('D'));
  // The lock plate with its keyhole.
  c.Rect(c.Box(0.715, 0.49, 0.785, 0.60), 'J');
  b.FillEllipse(c.Box(0.735, 0.515, 0.765, 0.545), c.Ink('k'));
  b.FillRect(c.Box(0.745, 0.53, 0.755, 0.58), c.Ink('k'));
  c.Sparkle(0.86, 0.22, 0.09);
  c.Sparkle(0.67, 0.30, 0.045);
}

// The Cavewright at the left, facing the chest: boots, blue overalls over a
// red shirt, hands, face, the yellow helmet with its lamp lit.
void LargeHero(TIconCanvas& c) {
  TBitmap& b = c.Bitmap();
  c.Oval(c.Box(0.11, 0.70, 0.27, 0.77), 'W');  // boots
  c.Oval(c.Box(0.29, 0.70, 0.45, 0.77), 'W');
  c.Rect(c.Box(0.15, 0.58, 0.26, 0.72), 'B');  // legs
  c.Rect(c.Box(0.30, 0.58, 0.41, 0.72), 'B');
  c.Oval(c.Box(0.06, 0.42, 0.15, 0.62), 'R');  // arms
  c.Oval(c.Box(0.41, 0.42, 0.50, 0.62), 'R');
  c.Oval(c.Box(0.055, 0.58, 0.135, 0.66), 'S');  // hands
  c.Oval(c.Box(0.425, 0.58, 0.505, 0.66), 'S');
  c.Rect(c.Box(0.13, 0.38, 0.43, 0.62), 'R');  // shirt
  b.FillRect(c.Box(0.13, 0.38, 0.43, 0.40), c.Ink('r'));
  c.Rect(c.Box(0.18, 0.47, 0.38, 0.62), 'B');  // the overalls' bib and straps
  b.FillRect(c.Box(0.18, 0.40, 0.21, 0.47), c.Ink('B'));
  b.FillRect(c.Box(0.35, 0.40, 0.38, 0.47), c.Ink('B'));
  b.FillRect(c.Box(0.18, 0.60, 0.38, 0.62), c.Ink('b'));
  b.FillEllipse(c.Box(0.195, 0.475, 0.225, 0.505), c.Ink('Y'));  // buttons
  b.FillEllipse(c.Box(0.335, 0.475, 0.365, 0.505), c.Ink('Y'));
  c.Oval(c.Box(0.16, 0.17, 0.40, 0.40), 'S');                  // face
  b.FillEllipse(c.Box(0.31, 0.255, 0.345, 0.30), c.Ink('E'));  // eyes, looking right
  b.FillEllipse(c.Box(0.225, 0.255, 0.26, 0.30), c.Ink('E'));
  b.FillRect(c.Box(0.25, 0.34, 0.33, 0.35), c.Ink('s'));  // a smile
  c.Dome(c.Box(0.13, 0.05, 0.43, 0.37), 'Y');             // helmet
  c.Rect(c.Box(0.10, 0.20, 0.46, 0.235), 'y');            // its brim
  b.FillRect(c.Box(0.20, 0.09, 0.25, 0.18), c.Ink('l'));  // sheen
  c.Oval(c.Box(0.245, 0.09, 0.315, 0.16), 'L');           // the lamp, lit
  b.FillEllipse(c.Box(0.265, 0.105, 0.295, 0.135), c.Ink('Z'));
}

TBitmap LargeScene(const TArtBook& art, int side) {
  TBitmap b = ClearBitmap(side, side);
  TIconCanvas c(b, art);
  BrickCourses(c, c.At(0.76));
  LargeChest(c);
  LargeHero(c);
  return b;
}

}  // namespace

void WriteIcons(const TArtBook& art, const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (int size : kIconSizes) {
    const int side = size >= kLargeIcon ? size : size % 32 == 0 ? 32 : size % 24 == 0 ? 24 : 16;
    if (size % side != 0) throw std::logic_error("icon size " + std::to_string(size) + " has no whole scale");
    const TBitmap icon = size >= kLargeIcon ? LargeScene(art, size) : Enlarged(Scene(art, side), size / side);
    // Icons keep their alpha channel (the game's own pictures are opaque RGB).
    const std::string path = folder + "/cavewright-" + std::to_string(size) + ".png";
    if (!icon.SavePng(path)) throw std::runtime_error(path + ": cannot write the picture");
  }
}
