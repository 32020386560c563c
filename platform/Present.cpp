// Scale, placement, mouse mapping and change detection of the present.
#include "platform/Present.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Division rounding toward minus infinity: a point one pixel left of the
// picture is in the picture's column -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// More rectangles than this in one present become one around them all.
constexpr size_t kMaxBands = 24;

}  // namespace

int AutoScale(int desktopW, int desktopH, int pictureW, int pictureH) {
  if (desktopW <= 0 || desktopH <= 0 || pictureW <= 0 || pictureH <= 0) return 1;
  const std::int64_t desktopArea = std::int64_t(desktopW) * desktopH;
  for (int s = kMaxScale; s > 1; --s) {
    const std::int64_t w = std::int64_t(pictureW) * s, h = std::int64_t(pictureH) * s;
    if (w <= desktopW && h <= desktopH && w * h * 100 <= desktopArea * 85) return s;
  }
  return 1;
}

int FittingScale(int asked, int desktopW, int desktopH, int pictureW, int pictureH) {
  if (desktopW <= 0 || desktopH <= 0 || pictureW <= 0 || pictureH <= 0) return asked;
  int s = asked;
  while (s > 1 && (std::int64_t(pictureW) * s > desktopW || std::int64_t(pictureH) * s > desktopH)) --s;
  return s;
}

TRect FitPicture(int outputW, int outputH, int pictureW, int pictureH) {
  if (outputW <= 0 || outputH <= 0 || pictureW <= 0 || pictureH <= 0) return {};
  int w = 0, h = 0;
  if (outputW >= pictureW && outputH >= pictureH) {
    const int s = std::min(outputW / pictureW, outputH / pictureH);
    w = pictureW * s;
    h = pictureH * s;
  } else if (std::int64_t(outputW) * pictureH <= std::int64_t(outputH) * pictureW) {
    w = outputW;
    h = std::max<int>(1, static_cast<int>(std::int64_t(pictureH) * outputW / pictureW));
  } else {
    h = outputH;
    w = std::max<int>(1, static_cast<int>(std::int64_t(pictureW) * outputH / pictureH));
  }
  const int left = (outputW - w) / 2, top = (outputH - h) / 2;
  return {left, top, left + w, top + h};
}

int PlacementScale(const TRect& placement, int pictureW) {
  if (pictureW <= 0 || placement.Width() < pictureW || placement.Width() % pictureW != 0) return 0;
  return placement.Width() / pictureW;
}

void OutputToPicture(const TRect& placement, int pictureW, int pictureH, int x, int y, int& px, int& py) {
  if (placement.Width() <= 0 || placement.Height() <= 0) {
    px = x;
    py = y;
    return;
  }
  // By the output pixel's centre: for a whole scale the same as dividing,
  // and a shrunk picture's last pixel is under its last output pixel.
  px = static_cast<int>(
      FloorDiv((2 * std::int64_t(x - placement.Left) + 1) * pictureW, 2 * std::int64_t(placement.Width())));
  py = static_cast<int>(
      FloorDiv((2 * std::int64_t(y - placement.Top) + 1) * pictureH, 2 * std::int64_t(placement.Height())));
}

void ScaleCopy(const std::uint32_t* src, int srcPitch, const TRect& r, std::uint32_t* dst, int dstPitch, int originX,
               int originY, int scale) {
  const int w = r.Width();
  if (w <= 0 || r.Height() <= 0 || scale < 1) return;
  const size_t rowBytes = size_t(w) * size_t(scale) * sizeof(std::uint32_t);
  for (int y = r.Top; y < r.Bottom; ++y) {
    const std::uint32_t* s = src + std::ptrdiff_t(y) * srcPitch + r.Left;
    std::uint32_t* d = dst + (std::ptrdiff_t(originY) + std::ptrdiff_t(y) * scale) * dstPitch + originX +
                       std::ptrdiff_t(r.Left) * scale;
    if (scale == 1) {
      std::memcpy(d, s, rowBytes);
      continue;
    }
    std::uint32_t* p = d;
    if (scale == 2) {
      for (int x = 0; x < w; ++x, p += 2) p[0] = p[1] = s[x];
    } else {
      for (int x = 0; x < w; ++x) p = std::fill_n(p, scale, s[x]);
    }
    // The block's other rows are the same as its first.
    for (int k = 1; k < scale; ++k) std::memcpy(d + std::ptrdiff_t(k) * dstPitch, d, rowBytes);
  }
}

void MergeRects(std::vector<TRect>& rects, int width, int height) {
  auto area = [](const TRect& r) { return std::int64_t(r.Width()) * r.Height(); };
  std::vector<TRect> kept;
  kept.reserve(rects.size());
  for (TRect r : rects) {
    r = {std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, width), std::min(r.Bottom, height)};
    if (r.Right > r.Left && r.Bottom > r.Top) kept.push_back(r);
  }
  // Two join when the rectangle around both is not much more than the two:
  // each rectangle sent costs about as much as this many pixels.
  constexpr std::int64_t kSlack = 256;
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < kept.size() && !joined; ++i)
      for (size_t j = i + 1; j < kept.size(); ++j) {
        const TRect& a = kept[i];
        const TRect& b = kept[j];
        const TRect u{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                      std::max(a.Bottom, b.Bottom)};
        if (area(u) > area(a) + area(b) + kSlack) continue;
        kept[i] = u;
        kept.erase(kept.begin() + std::ptrdiff_t(j));
        joined = true;
        break;
      }
  }
  if (kept.size() > kMaxBands) {
    TRect all = kept.front();
    for (const TRect& r : kept)
      all = {std::min(all.Left, r.Left), std::min(all.Top, r.Top), std::max(all.Right, r.Right),
             std::max(all.Bottom, r.Bottom)};
    kept.assign(1, all);
  }
  rects.swap(kept);
}

std::vector<TRect> PolygonRects(const std::vector<std::pair<int, int>>& points, int width, int height, int scale) {
  std::vector<TRect> rects;
  const size_t n = points.size();
  if (n < 3 || scale < 1) return rects;
  std::vector<double> xs;
  std::vector<std::pair<int, int>> runs, previous;
  size_t firstOfPrevious = 0;
  for (int y = 0; y < height; ++y) {
    // Crossings of the line through the pixel centres, each edge half-open in y.
    const double sy = y + 0.5;
    PolygonCrossings(points, sy, xs);
    runs.clear();
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      const int l = std::max(0, static_cast<int>(std::ceil(xs[i] - 0.5)));
      const int r = std::min(width, static_cast<int>(std::ceil(xs[i + 1] - 0.5)));
      if (r > l) runs.emplace_back(l, r);
    }
    if (y > 0 && runs == previous) {
      // The same runs as the row above: its rectangles grow a row.
      for (size_t i = firstOfPrevious; i < rects.size(); ++i) rects[i].Bottom += scale;
      continue;
    }
    firstOfPrevious = rects.size();
    for (const auto& [l, r] : runs) rects.push_back({l * scale, y * scale, r * scale, (y + 1) * scale});
    previous = runs;
  }
  return rects;
}
