// The font of names typed or listed in the record dialogs: bold amber, 13 px.
#pragma once

#include "platform/Bitmap.h"

inline TFont RecordEntryFont() {
  TFont f;
  f.HeightPx = 13;
  f.Style = fsBold;
  f.Color = TColor{246, 178, 38};
  return f;
}
