// Writes the generator's pictures as PNG files that decode quickly.
#pragma once

#include <string>

#include "platform/Bitmap.h"

// False when the file cannot be written.
bool WriteRgbPng(const TBitmap& bmp, const std::string& path);
