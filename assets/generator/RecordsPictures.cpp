/*
 * Draws the record and settings dialogs (high-score table, new high score, save and resume game,
 * define keys) plus the row arrow for the keys list. Each dialog starts from DialogBase, adds
 * sunken wells through Well, and places captioned round buttons that all reuse one unlit button
 * bitmap. WriteRecordsPictures renders each picture and saves it as PNG into the folder; Save
 * throws on the first failed write, so the pictures after it are not written.
 */
#include "RecordsPictures.h"

#include "PictureKit.h"

namespace {

// A sunken well for text or a list, in a colour of its own.
void Well(TBitmap& b, const TRect& r, TColor fill) {
  // The fill covers r exactly; the bevel is drawn on r grown by two pixels, so its two-pixel ring
  // lies just outside r and leaves the fill untouched.
  b.FillRect(r, fill);
  Bevel(b, {r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2}, 2, true);
}

TBitmap HighScores(const TBitmap& unlit) {
  TBitmap b = DialogBase(430, 410, "Cavewright High Scores", 22);
  const TFont head = Font(13, fsBold, kAmber);
  b.TextOut(46, 74, "Name", head);
  b.TextOut(225 - TextWidth("Score", head), 74, "Score", head);
  // The Level column starts at x 252 and is 45 wide, so its heading is centred at 274.
  Centred(b, 252 + 45 / 2, 74, "Level", head);
  b.TextOut(310, 74, "Date", head);
  // The ten rows lie on a warm amber panel, every other one a shade darker.
  const TRect panel{22, 92, 408, 342};
  Well(b, panel, kAmber);
  constexpr int rows[10] = {96, 121, 145, 170, 195, 219, 244, 269, 293, 318};
  for (int k = 0; k < 10; ++k) {
    // Each stripe runs from two pixels above its row to two pixels above the next row; the last
    // stripe ends at the panel's bottom. Example: k = 1 gives 119 to 143.
    const int top = rows[k] - 2, bottom = k < 9 ? rows[k + 1] - 2 : panel.Bottom;
    if (k % 2 == 1) b.FillRect({panel.Left, top, panel.Right, bottom}, TColor{232, 160, 30});
    const TFont place = Font(9, fsBold, kPanelDark);
    const std::string n = std::to_string(k + 1);
    // Right-aligned in a column of their own inside the panel, clear of the names.
    b.TextOut(40 - TextWidth(n, place), rows[k] + 5, n, place);
  }
  ButtonWithCaption(b, unlit, 18, 356, "Done");
  ButtonWithCaption(b, unlit, 78, 356, "Reset");
  Shadowed(b, 150, 362, "The ten best games of this map set", Font(12, fsItalic, kAmberLit), 1);
  return b;
}

TBitmap NewHighScore(const TBitmap& unlit) {
  TBitmap b = DialogBase(277, 211, "New High Score", 22);
  const TFont f = Font(13, fsBold, kAmber);
  Centred(b, 138, 48, "Well done!", Font(16, fsBold | fsItalic, kAmberLit), true);
  Centred(b, 138, 72, "Your game has earned a place", f);
  Centred(b, 138, 88, "in the high-score table.", f);
  b.TextOut(18, 130, "Name:", f);
  Well(b, {82, 128, 187, 149}, clr::Black);
  b.Draw(120, 156, unlit);
  // The button spans x 120 to 155, so the label starts just to its right.
  b.TextOut(160, 165, "OK", Font(13, fsBold, kAmber));
  Centred(b, 138, 193, "Type your name, then press Enter", Font(11, fsItalic, kAmberLit));
  return b;
}

TBitmap SaveGame(const TBitmap& unlit) {
  TBitmap b = DialogBase(277, 300, "Save Current Game", 22);
  const TFont f = Font(13, fsBold, kAmber);
  b.TextOut(20, 38, "Saved games", f);
  Well(b, {20, 56, 257, 206}, clr::Black);
  b.TextOut(20, 218, "Name:", f);
  Well(b, {70, 216, 257, 237}, clr::Black);
  ButtonWithCaption(b, unlit, 80, 248, "Save");
  ButtonWithCaption(b, unlit, 162, 248, "Cancel");
  return b;
}

TBitmap ResumeGame(const TBitmap& unlit) {
  TBitmap b = DialogBase(277, 300, "Resume Saved Game", 22);
  b.TextOut(20, 38, "Saved games", Font(13, fsBold, kAmber));
  Well(b, {20, 56, 257, 206}, clr::Black);
  ButtonWithCaption(b, unlit, 50, 248, "Resume");
  ButtonWithCaption(b, unlit, 121, 248, "Delete");
  ButtonWithCaption(b, unlit, 192, 248, "Cancel");
  return b;
}

TBitmap DefineKeys(const TBitmap& unlit) {
  TBitmap b = DialogBase(250, 390, "Define Keys", 18);
  static constexpr const char* captions[16] = {
      "Move LEFT",       "Move RIGHT",          "Move UP",          "Move DOWN",  "Dig LEFT", "Dig RIGHT",
      "Kill Cavewright", "Speed INCREASE",      "Speed DECREASE",   "Pause game", "End game", "Sound ON / OFF",
      "Music ON / OFF",  "Display HIGH SCORES", "GO TO next level", "Extra life"};
  const TFont f = Font(11, fsBold, kAmber);
  // The key texts stand in a dark strip left of the captions.
  Well(b, {6, 36, 107, 324}, kPanelDeep);
  // Sixteen lines at an 18-pixel pitch put the last one at y 306, inside the strip that ends at
  // 324.
  for (int k = 0; k < 16; ++k) b.TextOut(124, 36 + 18 * k, captions[k], f);
  ButtonWithCaption(b, unlit, 44, 336, "Done");
  ButtonWithCaption(b, unlit, 106, 336, "Help");
  ButtonWithCaption(b, unlit, 168, 336, "Reset");
  return b;
}

// The row pointer: a small lit triangle pointing at the caption.
TBitmap Arrow() {
  TBitmap b(7, 11, kPanel);
  for (int x = 0; x < 7; ++x) {
    // The height shrinks from the full 11 rows at x 0 to a single pixel at x 6; x 3 gives half 3,
    // which is rows 2 to 8.
    const int half = 5 - (x * 5) / 6;
    b.FillRect({x, 5 - half, x + 1, 6 + half}, x < 2 ? kAmberLit : Mix(kAmberLit, kAmber, x / 6.0));
  }
  return b;
}

}  // namespace

void WriteRecordsPictures(const std::string& folder) {
  // All five dialogs get the same 35 x 34 unlit button.
  const TBitmap unlit = RoundButton(35, 34, false);
  Save(HighScores(unlit), folder, "HighScores.png");
  Save(NewHighScore(unlit), folder, "NewHS.png");
  Save(SaveGame(unlit), folder, "SaveGame.png");
  Save(ResumeGame(unlit), folder, "ResumeGame.png");
  Save(DefineKeys(unlit), folder, "DefineKeys.png");
  Save(Arrow(), folder, "DefineKeysArrow.png");
}
