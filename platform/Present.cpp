// Scale, placement, mouse mapping and change detection of the present.
#include "platform/Present.h"

#include <algorithm>
#include <cstring>

namespace {

// Division rounding toward minus infinity: a point one pixel left of the
// picture is in the picture's column -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

// Changed rows closer than this are sent as one band; more bands than
// kMaxBands become one rectangle around them all.
constexpr int kBandGap = 8;
constexpr size_t kMaxBands = 16;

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
  px = static_cast<int>(FloorDiv((2 * std::int64_t(x - placement.Left) + 1) * pictureW, 2 * std::int64_t(placement.Width())));
  py = static_cast<int>(FloorDiv((2 * std::int64_t(y - placement.Top) + 1) * pictureH, 2 * std::int64_t(placement.Height())));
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

bool TakeChanges(const TBitmap& now, TBitmap& last, std::vector<TRect>& changed) {
  changed.clear();
  const int w = now.Width(), h = now.Height();
  if (w != last.Width() || h != last.Height() || w == 0 || h == 0) return false;
  const size_t rowBytes = size_t(w) * sizeof(std::uint32_t);
  TRect band{};
  int lastRow = -1;
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* a = now.Pixels() + std::ptrdiff_t(y) * w;
    std::uint32_t* b = last.Pixels() + std::ptrdiff_t(y) * w;
    if (std::memcmp(a, b, rowBytes) == 0) continue;
    int left = 0, right = w;
    while (a[left] == b[left]) ++left;
    while (a[right - 1] == b[right - 1]) --right;
    std::memcpy(b + left, a + left, size_t(right - left) * sizeof(std::uint32_t));
    if (lastRow >= 0 && y - lastRow <= kBandGap) {
      band.Left = std::min(band.Left, left);
      band.Right = std::max(band.Right, right);
      band.Bottom = y + 1;
    } else {
      if (lastRow >= 0) changed.push_back(band);
      band = {left, y, right, y + 1};
    }
    lastRow = y;
  }
  if (lastRow < 0) return false;
  changed.push_back(band);
  if (changed.size() > kMaxBands) {
    TRect all = changed.front();
    for (const TRect& r : changed) {
      all.Left = std::min(all.Left, r.Left);
      all.Right = std::max(all.Right, r.Right);
      all.Bottom = std::max(all.Bottom, r.Bottom);
    }
    changed.assign(1, all);
  }
  return true;
}
