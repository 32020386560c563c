// The program's icon for the desktop: the Cavewright and a treasure chest on
// a course of brick, drawn from the game's own sprites with sharp pixels.
#pragma once

#include <string>

#include "Art.h"

// The icon sizes a desktop looks for, in pixels (square).
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Writes folder/cavewright-N.png for every size N, with a transparent ground;
// creates the folder. Throws std::runtime_error when a file cannot be written.
void WriteIcons(const TArtBook& art, const std::string& folder);
