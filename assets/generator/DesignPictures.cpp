// The pictures of the level design tools: the map set dialog, the level
// picker, the organizer and the three level status icons, drawn with the
// shared kit in the panel style of the other dialogs.
#include "DesignPictures.h"

#include "PictureKit.h"

#include <string>
#include <vector>

namespace {

constexpr TColor kSilver{192, 192, 192};

// A sunken pane: r filled with `ground`, a groove around it.
void Pane(TBitmap& b, const TRect& r, TColor ground) {
  b.FillRect(r, ground);
  Groove(b, r);
}

void Rule(TBitmap& b, int left, int right, int y) {
  b.FillRect({left, y, right, y + 1}, kPanelDark);
  b.FillRect({left, y + 1, right, y + 2}, kPanelLight);
}

TBitmap SelectMS(const TBitmap& unlit) {
  TBitmap b = DialogBase(200, 240, "Select Map Set", 16);
  Pane(b, {12, 36, 145, 60}, kAmber);
  ButtonWithCaption(b, unlit, 154, 32, "New");
  b.TextOut(12, 66, "Map sets", Font(12, fsBold | fsItalic, kAmber));
  Pane(b, {10, 84, 185, 187}, kAmber);
  ButtonWithCaption(b, unlit, 10, 190, "Select");
  ButtonWithCaption(b, unlit, 60, 190, "Cancel");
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
  const TFont small = Font(12, fsBold | fsItalic, kAmberLit);
  b.TextOut(620 - TextWidth(hint, small), 17, hint, small);
  Rule(b, 12, 628, 38);
  Pane(b, {20, 44, 153, 425}, kPanelDeep);
  Pane(b, {168, 44, 616, 420}, kSilver);
  for (size_t i = 0; i < buttons.size(); ++i)
    ButtonWithCaption(b, unlit, 20 + 50 * static_cast<int>(i), 430, buttons[i]);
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
  const TBitmap unlit = RoundButton(35, 34, false);
  Save(SelectMS(unlit), folder, "SelectMS.png");
  Save(BrowserWindow("Select Level Map", "Click a level to select it, double click to load it", unlit,
                     {"Select", "Cancel"}),
       folder, "SelectLevel.png");
  Save(BrowserWindow("Practise a Level", "Choose a level to practise, or to watch it solved", unlit,
                     {"Play", "Watch", "Cancel"}),
       folder, "PractiseLevel.png");
  Save(BrowserWindow("Organize Levels", "Left click selects a level, right click moves it there", unlit,
                     {"Done", "Cancel", "Delete", "Reset", "Help"}),
       folder, "Organize.png");
  Save(Icon(kCross, TColor{220, 0, 0}), folder, "IconNotTested.png");
  Save(Icon(kCircle, TColor{0, 40, 220}), folder, "IconTested.png");
  Save(Icon(kCheck, TColor{0, 150, 0}), folder, "IconSolved.png");
}
