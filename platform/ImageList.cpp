// Image lists cut from one picture strip.
#include "platform/ImageList.h"

#include <algorithm>

void TImageList::Assign(const TBitmap& strip, const std::vector<int>& widths, const std::vector<int>& heights) {
  images_.clear();
  opaqueAt_.clear();
  int x = 0;
  for (size_t i = 0; i < widths.size(); ++i) {
    const int w = std::max(0, widths[i]);
    const int h = i < heights.size() ? std::max(0, heights[i]) : strip.Height();
    // A strip shorter than the widths ask for leaves the missing part black.
    TBitmap image(w, h);
    image.CopyRect(0, 0, strip, TRect{x, 0, x + w, h});
    images_.push_back(std::move(image));
    x += w;
  }
}

void TImageList::Draw(TBitmap& target, int x, int y, int index) const {
  if (index < 0 || index >= Count()) return;
  const TBitmap& image = images_[static_cast<size_t>(index)];
  const bool opaque = !hasTransparent_ || std::find(opaqueAt_.begin(), opaqueAt_.end(), index) != opaqueAt_.end();
  if (opaque) target.Draw(x, y, image);
  else target.DrawTransparent(x, y, image, transparent_);
}
