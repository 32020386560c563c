// Pixel art from text: a palette of characters mapped to colours and named
// character grids, plus a few operations that build grids from others
// (mirror, recolour, ghost, stack, compose). Grids become bitmaps at the end.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

// A failure in a source file; the text names the file and line.
class EArtError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TArtBook {
 public:
  // Reads one source file (see assets/art/README for the format). Throws
  // EArtError on any deviation.
  void LoadFile(const std::string& path);
  // Same from text already in memory; `origin` names it in messages.
  void LoadText(const std::string& text, const std::string& origin);

  bool Has(const std::string& name) const { return grids_.count(name) != 0; }
  // The picture of a grid; throws EArtError when the grid is missing or its
  // size is not the one asked for (width/height 0 accept any).
  TBitmap Render(const std::string& name, int width = 0, int height = 0) const;
  TColor Colour(char c) const;

 private:
  using TGrid = std::vector<std::string>;
  const TGrid& Find(const std::string& name, const std::string& where) const;
  void Define(const std::string& name, TGrid grid, const std::string& where);

  std::map<char, TColor> palette_;
  std::map<std::string, TGrid> grids_;
};
