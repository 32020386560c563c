// The drawing kit every picture file shares: the panel palette, fonts, bevels
// and grooves, shadowed and centred text, round buttons, and the dialog
// ground with its title and captioned buttons.
#pragma once

#include <string>

#include "platform/Bitmap.h"

// The panel palette: one brown ground with its bevel shades, amber text.
inline constexpr TColor kPanel = clr::PanelBrown;
inline constexpr TColor kPanelLight{220, 120, 45};
inline constexpr TColor kPanelDark{112, 40, 4};
inline constexpr TColor kPanelDeep{62, 20, 0};
inline constexpr TColor kAmber = clr::PanelAmber;
inline constexpr TColor kAmberLit{255, 240, 160};
inline constexpr TColor kShadow{70, 24, 0};
inline constexpr TColor kOutline{16, 16, 16};
inline constexpr TColor kFuchsia = clr::Fuchsia;

TFont Font(int px, int style, TColor colour);
// Writes folder/name as PNG; throws std::runtime_error when it cannot.
void Save(const TBitmap& bmp, const std::string& folder, const std::string& name);
TColor Mix(TColor a, TColor b, double t);
// A raised (or, with sunken, pressed-in) bevel of `width` pixels along the
// inside of r.
void Bevel(TBitmap& b, const TRect& r, int width, bool sunken = false);
// A groove around r.
void Groove(TBitmap& b, const TRect& r);
int TextWidth(const std::string& text, const TFont& f);
void Shadowed(TBitmap& b, int x, int y, const std::string& text, TFont f, int depth = 2);
void Centred(TBitmap& b, int cx, int y, const std::string& text, const TFont& f, bool shadow = false);
// A round button in a w x h box on panel brown, lit or unlit.
TBitmap RoundButton(int w, int h, bool lit);
// A w x h dialog ground: bevelled, the title centred at the top over a rule.
TBitmap DialogBase(int w, int h, const std::string& title, int titlePx);
// A round button at (x, y) with its caption centred below it, one word a line.
void ButtonWithCaption(TBitmap& b, const TBitmap& unlit, int x, int y, const std::string& caption, int px = 11);
