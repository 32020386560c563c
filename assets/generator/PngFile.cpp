// Pictures are written as 8-bit RGB (they are opaque), each row filtered by
// None, Sub or Up only. The program decodes its pictures on every start and
// every Play; without the Paeth filter that libpng would otherwise choose for
// many rows, and without an alpha channel, that takes about a third of the
// instructions.
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

bool WriteRgbPng(const TBitmap& bmp, const std::string& path) {
  if (bmp.Empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(bmp.Width()) * 3);
  bool ok = false;
  if (png && info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(bmp.Width()), static_cast<png_uint_32>(bmp.Height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE | PNG_FILTER_SUB | PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < bmp.Height(); ++y) {
      for (int x = 0; x < bmp.Width(); ++x) {
        const TColor c = bmp.GetPixel(x, y);
        row[static_cast<size_t>(x) * 3] = c.R;
        row[static_cast<size_t>(x) * 3 + 1] = c.G;
        row[static_cast<size_t>(x) * 3 + 2] = c.B;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  return std::fclose(file) == 0 && ok;
}
