// The desktop icon. Three small scenes are drawn at their native pixel size
// and enlarged by whole numbers only, so every size keeps sharp pixels:
//
//   16        the chest alone on a brick course        (16 x 16, x 1)
//   24, 48    the chest and its sparkle on brick       (24 x 24, x 1 and x 2)
//   32 .. 256 the Cavewright beside a chest, on brick  (32 x 32, x 1, 2, 4, 8)
//
// Pure black is the sprites' transparent ground; it stays transparent here.
#include "IconPictures.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>

#include "PictureKit.h"

namespace {

constexpr std::uint32_t kClear = 0x00000000u;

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

}  // namespace

void WriteIcons(const TArtBook& art, const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (int size : kIconSizes) {
    const int side = size % 32 == 0 ? 32 : size % 24 == 0 ? 24 : 16;
    if (size % side != 0) throw std::logic_error("icon size " + std::to_string(size) + " has no whole scale");
    // Icons keep their alpha channel (the game's own pictures are opaque RGB).
    const std::string path = folder + "/cavewright-" + std::to_string(size) + ".png";
    if (!Enlarged(Scene(art, side), size / side).SavePng(path))
      throw std::runtime_error(path + ": cannot write the picture");
  }
}
