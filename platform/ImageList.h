// A list of same-sized named pictures drawn by index at a point, opaque or
// with one transparent colour. Loaded from one PNG strip (images side by side).
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"

class TImageList {
 public:
  TImageList() = default;
  // Cuts `strip` into images of the given widths, all of the strip's height
  // unless heights are given per image.
  void Assign(const TBitmap& strip, const std::vector<int>& widths, const std::vector<int>& heights = {});
  void Add(TBitmap image) { images_.push_back(std::move(image)); }
  void SetTransparent(TColor c) {
    transparent_ = c;
    hasTransparent_ = true;
  }
  void SetOpaque() { hasTransparent_ = false; }
  // Per-image opaque override (the game-over animation's first and last frames).
  void SetOpaqueAt(int index) { opaqueAt_.push_back(index); }

  int Count() const { return static_cast<int>(images_.size()); }
  const TBitmap& Image(int index) const { return images_.at(static_cast<size_t>(index)); }
  // Draws image `index` onto target at (x, y); an index out of range draws nothing.
  void Draw(TBitmap& target, int x, int y, int index) const;

 private:
  std::vector<TBitmap> images_;
  std::vector<int> opaqueAt_;
  TColor transparent_{};
  bool hasTransparent_ = false;
};
