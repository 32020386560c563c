// Every picture of the play window and the dialogs: sprite and tile strips
// from the pixel art, and the frame, buttons, digits, game-over animation and
// dialog backgrounds drawn on the canvas.
#pragma once

#include <string>

#include "Art.h"

// Writes the PNG files listed in docs/assets.md into `folder`; throws
// std::runtime_error when one cannot be written.
void WritePictures(const TArtBook& art, const std::string& folder, const std::string& version);
