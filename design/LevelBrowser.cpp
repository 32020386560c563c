/*
 * Draws the level browser shared by the level picker and the organizer. The constructor builds the
 * twelve slots, the page index and the tile pictures once. Open then loads a set and draws the
 * page index and page one. After that, SelectPage, ToggleSelection and the organizer's edits
 * redraw only the slots and page pictures they touch. Selection, CurrentPage and FirstLevel are
 * the shared state: each redraw reads them to choose grey or black ground, the olive page and the
 * red frame. So they must be updated before the matching DrawSlot or DrawPageThumb call.
 */
#include "design/LevelBrowser.h"

#include <algorithm>
#include <cstdio>

// Only entries 1..9 are turned into bitmaps by the constructor; entry 0 stays unused.
const std::array<TThumbTile, 10> ThumbTiles = {{
    {clr::Black, {".....", ".....", ".....", ".....", "....."}},
    {TColor{0x24, 0xC9, 0xF8}, {".....", "###.#", ".....", "#.###", "....."}},  // diggable floor
    {TColor{0x24, 0xC9, 0xF8}, {".....", "#####", "#####", "#####", "....."}},  // floor
    {TColor{0xFF, 0xFF, 0x80}, {".#..#", ".#..#", ".####", ".#..#", ".#..#"}},  // ladder
    {TColor{0xF7, 0xB3, 0x26}, {".....", "#####", ".....", ".....", "....."}},  // rope
    {TColor{0xFE, 0xFE, 0xFE}, {".....", ".###.", "..#..", "..#..", "....."}},  // trap door
    {TColor{0xFF, 0xFF, 0x80}, {".#...", ".#...", ".####", "....#", "....#"}},  // hidden ladder
    {TColor{0xFF, 0xFF, 0x00}, {".....", ".....", ".###.", ".###.", ".###."}},  // treasure
    {TColor{0xF7, 0xB3, 0x26}, {".###.", ".###.", ".###.", ".###.", ".###."}},  // guard
    {TColor{0xFE, 0xFE, 0xFE}, {".###.", ".###.", ".###.", ".###.", ".###."}},  // Cavewright
}};

// Trap doors share the floor colour and hidden ladders the ladder colour, so the page picture does
// not tell them apart. Any code outside the listed cases returns false and leaves the pixel
// untouched.
bool MiniMapColour(int tile, TColor& colour) {
  switch (tile) {
    case tlDiggableFloor:
    case tlFloor:
    case tlTrapDoor: colour = clr::Aqua; return true;
    case tlLadder:
    case tlHiddenLadder: colour = TColor{255, 255, 0}; return true;
    case tlRope: colour = clr::Maroon; return true;
    case tlEmpty:
    case tlTreasure:
    case tlGuard:
    case tlCavewright: colour = clr::Black; return true;
    default: return false;
  }
}

namespace {
TFont SlotFont() {
  TFont f;
  f.HeightPx = 11;
  f.Style = fsBold;
  f.Color = clr::Maroon;
  return f;
}

TFont InfoFont() {
  TFont f;
  f.HeightPx = 13;
  f.Style = fsBold | fsItalic;
  f.Color = clr::PanelAmber;
  return f;
}

TFont CaptionFont() {
  TFont f;
  f.SizePt = 8;
  f.Style = fsBold;
  f.Color = clr::Maroon;
  return f;
}

// "%3.3d" pads to three digits, so level 7 shows as "007" and 123 as "123".
std::string Number(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%3.3d", n);
  return text;
}
}  // namespace

TThumbnail::TThumbnail(int left, int top)
    : TControl(left, top, TLevelBrowser::kThumbWidth, TLevelBrowser::kThumbHeight),
      Picture(TLevelBrowser::kThumbWidth, TLevelBrowser::kThumbHeight, TLevelBrowser::kSilver) {}

TLevelBrowser::TLevelBrowser(TForm& form)
    : sbPageIndex(form.Add<TScrollBox>(20, 44, 133, 381)),
      lblLevelMapSet(form.Add<TLabel>(432, 432, 200, 16, InfoFont())),
      lblLevelNumber(form.Add<TLabel>(432, 452, 200, 16, InfoFont())),
      form_(form),
      solvedIcon_(LoadFormPicture("IconSolved.png")),
      testedIcon_(LoadFormPicture("IconTested.png")),
      notTestedIcon_(LoadFormPicture("IconNotTested.png")) {
  // imgThumbDiggableFloor .. imgThumbCW: the nine 5 x 5 pictures.
  for (int tile = 1; tile <= 9; ++tile) {
    // Each '#' in a pattern row becomes one pixel of the tile's colour on a black 5 x 5 bitmap.
    const TThumbTile& t = ThumbTiles[static_cast<size_t>(tile)];
    TBitmap& b = thumbTiles_[static_cast<size_t>(tile)];
    b = TBitmap(5, 5, clr::Black);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 5; ++x)
        if (t.Rows[y][x] == '#') b.SetPixel(x, y, t.Colour);
  }
  sbPageIndex.Name = "sbPageIndex";
  sbPageIndex.Step = kPageStep;
  // The tag is the page index given to AddItem in BuildPageIndex, so a click on page picture i
  // shows page i.
  sbPageIndex.OnItemClick = [this](int tag) { SelectPage(tag); };
  lblLevelMapSet.Name = "lblLevelMapSet";
  lblLevelNumber.Name = "lblLevelNumber";
  for (int k = 1; k <= kLevelsPerPage; ++k) {
    TSlot& slot = Slots[static_cast<size_t>(k)];
    const int x = ThumbLeft(k), y = ThumbTop(k);
    slot.Thumb = &form.Add<TThumbnail>(x, y);
    slot.Thumb->Index = k;
    slot.Thumb->Name = "imgThumb" + std::to_string(k);
    // Slot 5, for example, sits at x = 176 + 146 = 322, y = 50 + 92 = 142, so its label starts at
    // (335, 220).
    slot.Label = &form.Add<TLabel>(x + 13, y + 78, 120, 14, SlotFont());
    slot.Label->Name = "lblThumb" + std::to_string(k);
    slot.Best = &form.Add<TLabel>(x + 70, y + 78, 70, 14, SlotFont());
    slot.Best->Alignment = taRightJustify;
    slot.Best->Name = "lblBest" + std::to_string(k);
    // All three status icons share one spot under the thumbnail; DrawSlot makes exactly one of
    // them visible.
    slot.Solved = &form.Add<TImage>(x, y + 81, solvedIcon_, false);
    slot.Tested = &form.Add<TImage>(x, y + 81, testedIcon_, false);
    slot.NotTested = &form.Add<TImage>(x, y + 81, notTestedIcon_, false);
  }
  // Starts with every slot hidden and empty until Open shows a page.
  ClearSlots();
  ShowSelectionLabel();
}

int TLevelBrowser::SlotAt(int x, int y) const {
  for (int k = 1; k <= kLevelsPerPage; ++k) {
    const TThumbnail* t = Slots[static_cast<size_t>(k)].Thumb;
    // Hidden thumbnails are skipped, so the empty slots at the end of the last page never catch a
    // click.
    if (t->Visible() && t->Contains(x, y)) return k;
  }
  return 0;
}

void TLevelBrowser::ClearSlots() {
  for (int k = 1; k <= kLevelsPerPage; ++k) {
    TSlot& slot = Slots[static_cast<size_t>(k)];
    slot.Thumb->SetVisible(false);
    slot.Thumb->Picture.FillRect({0, 0, kThumbWidth, kThumbHeight}, kSilver);
    // Tag 0 marks the slot as empty; the organizer ignores releases on such a slot.
    slot.Thumb->Tag = 0;
    slot.Label->SetCaption("");
    slot.Best->SetCaption("");
    slot.Solved->SetVisible(false);
    slot.Tested->SetVisible(false);
    slot.NotTested->SetVisible(false);
  }
  form_.Invalidate();
}

void TLevelBrowser::ShowPage(int first) {
  ClearSlots();
  FirstLevel = first;
  for (int k = 1; k <= kLevelsPerPage; ++k) {
    const int n = first + k - 1;
    // Slots past the last level are left cleared. A level that cannot be fetched ends the page
    // there, leaving the remaining slots empty.
    if (n > Count()) continue;
    if (!FetchLevel(n)) break;
    DrawSlot(k, n);
  }
}

void TLevelBrowser::DrawSlot(int k, int n) {
  // The k range check lets callers pass a slot number computed for a level on another page without
  // drawing anything.
  if (k < 1 || k > kLevelsPerPage || !FetchLevel(n)) return;
  TSlot& slot = Slots[static_cast<size_t>(k)];
  TBitmap& pic = slot.Thumb->Picture;
  slot.Thumb->Tag = n;
  slot.Thumb->SetVisible(true);
  // The selected level's thumbnail gets a grey ground instead of black, so selecting or
  // deselecting needs this slot redrawn.
  pic.FillRect({0, 0, kThumbWidth, kThumbHeight}, n == Selection ? kGrey : clr::Black);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const int tile = Scratch.Tiles[static_cast<size_t>(r)][static_cast<size_t>(c)];
      if (tile < 1 || tile > 9) continue;
      // Each tile takes a 5 x 5 block: the tile at row 2, column 3 is drawn at (15, 10). Codes
      // outside 1..9 leave the ground showing.
      pic.Draw(5 * c, 5 * r, thumbTiles_[static_cast<size_t>(tile)]);
    }
  slot.Label->SetCaption("Level " + Number(n));
  const TBestTime* best = BestTimes.Find(SetName, n);
  slot.Best->SetCaption(best ? FormatPlayTime(PlayMs(*best)) + " at " + std::to_string(best->Speed) : "");
  // Status 0 shows the red cross, 1 the blue circle, and any other value the green check mark.
  if (Scratch.Status == 0) slot.NotTested->SetVisible(true);
  else if (Scratch.Status == 1) slot.Tested->SetVisible(true);
  else slot.Solved->SetVisible(true);
  slot.Thumb->Invalidate();
}

void TLevelBrowser::BuildPageIndex() {
  sbPageIndex.ClearItems();
  const int pages = PageCount();
  // Page i's picture sits 94 pixels below page i - 1, starting at y = 8, and is tagged with i.
  for (int i = 0; i < pages; ++i) sbPageIndex.AddItem(7, 8 + kPageStep * i, kPageWidth, kPageHeight, i);
  for (int i = 0; i < pages; ++i) DrawPageThumb(i);
  // Re-applies the current scroll position to the rebuilt list of pictures.
  sbPageIndex.ScrollTo(sbPageIndex.ScrollPos());
}

void TLevelBrowser::DrawPageThumb(int i) {
  // Nothing to draw for a page whose picture is gone (the organizer drops
  // the last one when its levels are deleted).
  if (i < 0 || i >= PagePictureCount()) return;
  TBitmap& pic = sbPageIndex.Items[static_cast<size_t>(i)].Picture;
  // The current page's picture is drawn on olive, the others on white. SelectPage therefore
  // redraws both the old and the new page.
  const TColor ground = i == CurrentPage ? kOlive : clr::White;
  pic.FillRect({0, 0, kPageWidth, kPageHeight}, ground);
  pic.FrameRect({0, 0, kPageWidth, 76}, clr::Black);
  int first = 0, last = 0;
  PageRange(i, first, last);
  for (int n = first; n <= last; ++n) {
    // Three mini maps per row: the fifth level of a page (n - first = 4) gets j = 1, m = 1 and
    // lands at (33, 21).
    const int j = (n - first) % 3, m = (n - first) / 3;
    DrawMiniMap(n, pic, 3 + 30 * j, 3 + 18 * m);
  }
  pic.TextOut(1, 76, PageCaption(i), CaptionFont(), &ground);
  sbPageIndex.Invalidate();
}

void TLevelBrowser::DrawMiniMap(int n, TBitmap& canvas, int x, int y) {
  // The selected level gets a red frame two pixels wide right around its
  // 28 x 16 picture, inside the gaps between the pictures.
  if (n == Selection) {
    // The frame is drawn before FetchLevel, so the selected level is framed even when its tiles
    // cannot be read.
    canvas.FillRect({x - 2, y - 2, x + kCols + 2, y}, clr::Red);
    canvas.FillRect({x - 2, y + kRows, x + kCols + 2, y + kRows + 2}, clr::Red);
    canvas.FillRect({x - 2, y, x, y + kRows}, clr::Red);
    canvas.FillRect({x + kCols, y, x + kCols + 2, y + kRows}, clr::Red);
  }
  if (!FetchLevel(n)) return;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      TColor colour;
      if (MiniMapColour(Scratch.Tiles[static_cast<size_t>(r)][static_cast<size_t>(c)], colour))
        canvas.SetPixel(x + c, y + r, colour);
    }
}

void TLevelBrowser::SelectPage(int i) {
  // Page i starts at level kLevelsPerPage * i + 1, so page 0 starts at level 1.
  ShowPage(kLevelsPerPage * i + 1);
  const int old = CurrentPage;
  CurrentPage = i;
  DrawPageThumb(old);
  DrawPageThumb(i);
  sbPageIndex.ScrollIntoView(i);
}

void TLevelBrowser::ToggleSelection(int t) {
  const int old = Selection;
  // An old selection on another page has no slot showing, so only its page picture loses the red
  // frame.
  if (old > 0 && PageOf(old) != CurrentPage) {
    Selection = 0;
    DrawPageThumb(PageOf(old));
  } else if (old >= FirstLevel && old < FirstLevel + kLevelsPerPage) {
    Selection = 0;
    DrawPageThumb(PageOf(old));
    DrawSlot(old - FirstLevel + 1, old);
  }
  // Clicking the selected level again leaves nothing selected, because old == t skips reselecting;
  // out-of-range targets also leave nothing selected.
  if (old != t && t >= 1 && t <= Count()) {
    Selection = t;
    DrawPageThumb(PageOf(t));
    DrawSlot(t - FirstLevel + 1, t);
  }
  ShowSelectionLabel();
}

void TLevelBrowser::ShowSelectionLabel() { lblLevelNumber.SetCaption("Level Number : " + Number(Selection)); }

void TLevelBrowser::ShowMapSetLabel(const std::string& setName) {
  lblLevelMapSet.SetCaption("Level Map Set : " + setName);
}

void TLevelBrowser::Open(const std::string& setName) {
  SetName = setName;
  // Without the best times (a file that cannot be read) the levels still show.
  std::string unread;
  // On a read failure the times are emptied, so no best times from a previously opened set appear.
  if (!LoadBestTimes(BestTimes, unread)) BestTimes = {};
  ShowMapSetLabel(setName);
  Selection = 0;
  CurrentPage = 0;
  FirstLevel = 1;
  Levels.clear();
  ShowSelectionLabel();
  BuildPageIndex();
  ClearSlots();
  LoadLevels(setName);
  ShowPage(1);
  CurrentPage = 0;
  BuildPageIndex();
}

bool TLevelBrowser::MoveSelectionTo(int t) {
  const TPageSpan span = MoveSelection(t);
  if (span.Empty()) return false;
  // The target's page is shown first; then every page in the span returned by MoveSelection is
  // redrawn, because levels shifted across those pages.
  SelectPage(PageOf(t));
  for (int i = span.From; i <= span.To; ++i) DrawPageThumb(i);
  ShowSelectionLabel();
  return true;
}

bool TLevelBrowser::DeleteSelected() {
  int fromPage = 0;
  if (!DeleteSelection(fromPage)) return false;
  // When the deletion empties the last page, its picture is dropped before redrawing.
  // DrawPageThumb and the loop below then see the reduced count.
  if (PageCount() < PagePictureCount()) {
    sbPageIndex.Items.pop_back();
    sbPageIndex.ScrollTo(sbPageIndex.ScrollPos());
    sbPageIndex.Invalidate();
  }
  SelectPage(PageOf(Selection));
  // Every page from the one the deletion started on shifts by one level, so all of them are
  // redrawn.
  for (int i = fromPage; i < PagePictureCount(); ++i) DrawPageThumb(i);
  ShowSelectionLabel();
  return true;
}

bool TLevelBrowser::ResetAll() {
  const bool changed = ResetSolved();
  // Redrawing the current page refreshes the status icons after the reset.
  SelectPage(CurrentPage);
  return changed;
}

int TLevelBrowser::KeyTarget(std::uint16_t key) const {
  constexpr std::uint16_t vkEnd = 35, vkHome = 36, vkLeft = 37, vkUp = 38, vkRight = 39, vkDown = 40;
  if (Count() == 0) return 0;
  // With nothing selected, the start is the first level shown, kept within 1..Count().
  const int from = Selection > 0 ? Selection : std::clamp(static_cast<int>(FirstLevel), 1, Count());
  int to = 0;
  switch (key) {
    // Home and End jump even when nothing is selected.
    case vkHome: return 1;
    case vkEnd: return Count();
    case vkLeft: to = from - 1; break;
    case vkRight: to = from + 1; break;
    case vkUp: to = from - 3; break;
    case vkDown: to = from + 3; break;
    default: return 0;
  }
  // Nothing selected: the first key only picks the first level shown.
  if (Selection <= 0) return from;
  // Moves past either end stop at the first or last level. For example, Up from level 2 gives -1,
  // clamped to 1.
  return std::clamp(to, 1, Count());
}

void TLevelBrowser::SelectLevel(int n) {
  if (n < 1 || n > Count()) return;
  // The page is switched first so that ToggleSelection finds the level's slot on screen and draws
  // it grey.
  if (PageOf(n) != CurrentPage) SelectPage(PageOf(n));
  if (Selection != n) ToggleSelection(n);
}
