// The pictures of the level design tools' windows.
#pragma once

#include <string>

#include "platform/Bitmap.h"

// Writes SelectMS.png, SelectLevel.png, Organize.png and the three level
// status icons into `folder`; throws std::runtime_error when one cannot be
// written.
void WriteDesignPictures(const std::string& folder);
