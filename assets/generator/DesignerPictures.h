// The level designer's pictures: its window with the button column, grid
// well and tool bar, the arrow tool, and the save-check report window.
#pragma once

#include <string>

#include "Art.h"

// Writes Designer.png, ToolArrow.png and SaveChanges.png into `folder`.
void WriteDesignerPictures(const TArtBook& art, const std::string& folder);
