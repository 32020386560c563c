#include "DesignerPictures.h"

#include <vector>

#include "PictureKit.h"

namespace {

// The arrow tool: a white pointer with a dark outline on black, the same
// black as an empty cell.
TBitmap ArrowTool() {
  TBitmap b(20, 22, clr::Black);
  const std::vector<std::pair<int, int>> outline = {{5, 2}, {5, 18}, {9, 14}, {12, 20}, {15, 19}, {12, 13}, {17, 13}};
  b.FillPolygon(outline, TColor{16, 16, 16});
  const std::vector<std::pair<int, int>> inside = {{6, 4}, {6, 16}, {9, 13}, {12, 19}, {14, 18}, {11, 12}, {15, 12}};
  b.FillPolygon(inside, clr::White);
  for (size_t i = 0; i < outline.size(); ++i) {
    const auto [x0, y0] = outline[i];
    const auto [x1, y1] = outline[(i + 1) % outline.size()];
    b.Line(x0, y0, x1, y1, TColor{90, 90, 96});
  }
  return b;
}

TBitmap Designer(const TArtBook& art, const TBitmap& unlit) {
  TBitmap b(640, 480, kPanel);
  Bevel(b, {0, 0, 640, 480}, 3);

  // The title at the top right; the top left stays plain for the set, level
  // and status labels.
  const TFont title = Font(34, fsBold | fsItalic, kAmber);
  const int tw = TBitmap::TextExtent("Level Designer", title).first;
  Shadowed(b, 626 - tw, 10, "Level Designer", title, 3);
  b.FillRect({12, 58, 630, 59}, kPanelDark);
  b.FillRect({12, 59, 630, 60}, kPanelLight);

  // The grid well.
  b.FillRect({70, 68, 630, 420}, clr::Black);
  Groove(b, {70, 68, 630, 420});

  // The button column with captions under the buttons.
  const TFont caption = Font(11, fsBold, kAmber);
  const char* captions[7] = {"Map Set", "New", "Load/Edit", "Copy/Paste", "Save", "Play", "Done"};
  for (int k = 0; k < 7; ++k) {
    const int top = 60 + 60 * k;
    b.Draw(15, top, unlit);
    Centred(b, 15 + 17, top + 35, captions[k], k == 3 ? Font(10, fsBold, kAmber) : caption);
  }
  b.Draw(426, 426, unlit);
  Centred(b, 426 + 17, 461, "Clear", caption);
  b.Draw(485, 426, unlit);
  Centred(b, 485 + 17, 461, "Help", caption);

  // The tool bar: a sunken tray with the eleven tools, arrow first.
  const TRect tray{72, 432, 408, 470};
  b.FillRect(tray, kPanelDeep);
  Bevel(b, tray, 2, true);
  const char* tiles[10] = {"EmptyTile", "DiggableFloor", "Floor",    "Ladder",    "Rope",
                           "TrapDoor",  "HiddenLadder",  "Treasure", "GuardTile", "CavewrightTile"};
  b.Draw(80, 440, ArrowTool());
  for (int k = 1; k <= 10; ++k) {
    const TBitmap tile = art.Render(tiles[k - 1], 20, 22);
    b.Draw(80 + 30 * k, 440, tile);
    // The empty tile is black on black: a thin frame shows where it is.
    if (k == 1) b.FrameRect({80 + 30 * k, 440, 80 + 30 * k + 20, 462}, TColor{120, 70, 30});
  }
  // A reminder of the keys (the help page lists them all).
  const TFont keys = Font(10, fsBold, kAmber);
  Centred(b, 580, 430, "0 - 9, Esc: tools", keys);
  Centred(b, 580, 444, "Ctrl+Z / Y: undo, redo", keys);
  Centred(b, 580, 458, "Ctrl+S: save", keys);
  return b;
}

TBitmap SaveChanges(const TBitmap& unlit) {
  TBitmap b(400, 196, kPanel);
  Bevel(b, {0, 0, 400, 196}, 2);
  const TFont title = Font(20, fsBold | fsItalic, kAmber);
  Centred(b, 200 + 1, 7 + 1, "Save Changes", Font(20, fsBold | fsItalic, kShadow));
  Centred(b, 200, 7, "Save Changes", title);
  b.FillRect({7, 135, 392, 137}, kPanel);
  Groove(b, {7, 36, 392, 136});
  b.Draw(356, 144, unlit);
  b.TextOut(300, 152, "Done", Font(13, fsBold, kAmber));
  return b;
}

}  // namespace

void WriteDesignerPictures(const TArtBook& art, const std::string& folder) {
  const TBitmap unlit = RoundButton(35, 34, false);
  Save(ArrowTool(), folder, "ToolArrow.png");
  Save(Designer(art, unlit), folder, "Designer.png");
  Save(SaveChanges(unlit), folder, "SaveChanges.png");
}
