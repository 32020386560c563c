// The pictures of the level design tools: the map set dialog, the level
// picker, the organizer and the three level status icons. Drawn in the
// panel style of the other dialogs (see Pictures.cpp): panel brown with a
// raised bevel, an amber title with a drop shadow, round buttons with their
// captions below, sunken grooves around the panes.
#include "DesignPictures.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr TColor kPanel = clr::PanelBrown;
constexpr TColor kPanelLight{220, 120, 45};
constexpr TColor kPanelDark{112, 40, 4};
constexpr TColor kPanelDeep{62, 20, 0};
constexpr TColor kAmber = clr::PanelAmber;
constexpr TColor kShadow{70, 24, 0};
constexpr TColor kSilver{192, 192, 192};

TFont Font(int px, int style, TColor colour) {
  TFont f;
  f.HeightPx = px;
  f.Style = style;
  f.Color = colour;
  return f;
}

void Save(const TBitmap& bmp, const std::string& folder, const std::string& name) {
  const std::string path = folder + "/" + name;
  if (!bmp.SavePng(path)) throw std::runtime_error(path + ": cannot write the picture");
}

void Bevel(TBitmap& b, const TRect& r, int width) {
  for (int i = 0; i < width; ++i) {
    b.FillRect({r.Left + i, r.Top + i, r.Right - i, r.Top + i + 1}, kPanelLight);
    b.FillRect({r.Left + i, r.Top + i, r.Left + i + 1, r.Bottom - i}, kPanelLight);
    b.FillRect({r.Left + i, r.Bottom - i - 1, r.Right - i, r.Bottom - i}, kPanelDark);
    b.FillRect({r.Right - i - 1, r.Top + i, r.Right - i, r.Bottom - i}, kPanelDark);
  }
}

// A sunken pane: r filled with `ground`, a groove around it.
void Pane(TBitmap& b, const TRect& r, TColor ground) {
  b.FillRect(r, ground);
  b.FrameRect({r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1}, kPanelDeep);
  b.FrameRect({r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, kPanelDark);
  b.FrameRect({r.Left - 3, r.Top - 3, r.Right + 3, r.Bottom + 3}, kPanelLight);
}

void Shadowed(TBitmap& b, int x, int y, const std::string& text, const TFont& f, int depth) {
  TFont s = f;
  s.Color = kShadow;
  b.TextOut(x + depth, y + depth, text, s);
  b.TextOut(x, y, text, f);
}

void Rule(TBitmap& b, int left, int right, int y) {
  b.FillRect({left, y, right, y + 1}, kPanelDark);
  b.FillRect({left, y + 1, right, y + 2}, kPanelLight);
}

// A round button at (x, y) with its caption centred below it.
void Button(TBitmap& b, const TBitmap& unlit, int x, int y, const std::string& caption) {
  b.Draw(x, y, unlit);
  const TFont f = Font(11, fsBold, kAmber);
  const int w = TBitmap::TextExtent(caption, f).first;
  b.TextOut(x + unlit.Width() / 2 - w / 2, y + unlit.Height() + 1, caption, f);
}

TBitmap SelectMS(const TBitmap& unlit) {
  TBitmap b(200, 240, kPanel);
  Bevel(b, {0, 0, 200, 240}, 2);
  const TFont title = Font(17, fsBold | fsItalic, kAmber);
  Shadowed(b, (200 - TBitmap::TextExtent("Select Map Set", title).first) / 2, 5, "Select Map Set", title, 1);
  Rule(b, 10, 190, 27);
  Pane(b, {12, 36, 145, 60}, kAmber);
  Button(b, unlit, 154, 32, "New");
  b.TextOut(12, 66, "Map sets", Font(12, fsBold | fsItalic, kAmber));
  Pane(b, {10, 84, 185, 187}, kAmber);
  Button(b, unlit, 10, 190, "Select");
  Button(b, unlit, 60, 190, "Cancel");
  return b;
}

// The picker and the organizer share one layout: the page index on the
// left, the silver pane of twelve thumbnails on the right, the buttons
// along the bottom left and the two labels at the bottom right.
TBitmap BrowserWindow(const std::string& title, const std::string& hint, const TBitmap& unlit,
                      const std::vector<std::string>& buttons) {
  TBitmap b(640, 480, kPanel);
  Bevel(b, {0, 0, 640, 480}, 3);
  Shadowed(b, 20, 5, title, Font(27, fsBold | fsItalic, kAmber), 2);
  // How the thumbnails answer the mouse, at the right of the title band.
  const TFont small = Font(12, fsBold | fsItalic, TColor{255, 225, 150});
  b.TextOut(620 - TBitmap::TextExtent(hint, small).first, 17, hint, small);
  Rule(b, 12, 628, 38);
  Pane(b, {20, 44, 153, 425}, kPanelDeep);
  Pane(b, {168, 44, 616, 420}, kSilver);
  for (size_t i = 0; i < buttons.size(); ++i) Button(b, unlit, 20 + 50 * static_cast<int>(i), 430, buttons[i]);
  return b;
}

// The three 8 x 8 level status icons on silver: '#' in the icon's colour.
TBitmap Icon(const char* const (&rows)[8], TColor colour) {
  TBitmap b(8, 8, kSilver);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (rows[y][x] == '#') b.SetPixel(x, y, colour);
  return b;
}

constexpr const char* kCross[8] = {"##....##", "###..###", ".######.", "..####..",
                                   "..####..", ".######.", "###..###", "##....##"};
constexpr const char* kCircle[8] = {"..####..", ".######.", "########", "########",
                                    "########", "########", ".######.", "..####.."};
constexpr const char* kCheck[8] = {"........", ".......#", "......##", "#....##.",
                                   "##..##..", ".####...", "..##....", "........"};

}  // namespace

void WriteDesignPictures(const std::string& folder) {
  TBitmap unlit;
  if (!unlit.LoadPng(folder + "/BtnSmallInactive.png"))
    throw std::runtime_error(folder + "/BtnSmallInactive.png: the round button must be written first");
  Save(SelectMS(unlit), folder, "SelectMS.png");
  Save(BrowserWindow("Select Level Map", "Click a level to select it, double click to load it", unlit,
                     {"Select", "Cancel"}),
       folder, "SelectLevel.png");
  Save(BrowserWindow("Organize Levels", "Left click selects a level, right click moves it there", unlit,
                     {"Done", "Cancel", "Delete", "Reset", "Help"}),
       folder, "Organize.png");
  Save(Icon(kCross, TColor{220, 0, 0}), folder, "IconNotTested.png");
  Save(Icon(kCircle, TColor{0, 40, 220}), folder, "IconTested.png");
  Save(Icon(kCheck, TColor{0, 150, 0}), folder, "IconSolved.png");
}
