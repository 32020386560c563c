// The play window's drawing: the playfield and the status panel, the
// overlays, the frame that interleaves the game steps with them, and the
// damage that keeps each present to what changed.
#include "playwindow/Main.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "engine/Global.h"
#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Frame.h"
#include "engine/Guards.h"
#include "engine/Hero.h"
#include "engine/Holes.h"
#include "engine/Options.h"
#include "engine/Progress.h"
#include "engine/LevelNames.h"
#include "engine/Levels.h"
#include "engine/SavedGames.h"
#include "records/HighScores.h"
#include "extras/Extras.h"
#include "playwindow/Watch.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Trace.h"
#include "dialogs/Help.h"
#include "dialogs/Notice.h"

namespace {

constexpr int kDigitsY = 444;
constexpr int kScoreX = 182;
constexpr int kLivesX = 380;
constexpr int kLevelX = 562;
constexpr int kDigitWidth = 18;
constexpr int kGameOverX = 254;
constexpr int kGameOverY = 226;

TFont PanelFont() { return TFont{"Arial", 10, 0, fsBold, clr::PanelAmber}; }
TFont OverlayFont() { return TFont{"Arial", 8, 0, fsRegular, clr::White}; }

}  // namespace

// ---- drawing -------------------------------------------------------------------

const TBitmap* TfrmMain::TilePicture(std::uint8_t tile) const {
  const bool designing = Game.State == gsDesigning;
  switch (tile) {
    case tlEmpty: return &imgEmptyTile_;
    case tlDiggableFloor: return &imgDiggableFloor_;
    case tlFloor: return &imgFloor_;
    case tlLadder: return &imgLadder_;
    case tlRope: return &imgRope_;
    // In play a trap door cannot be told from brick, and a hidden ladder is
    // not there until the last chest is taken.
    case tlTrapDoor: return designing ? &imgTrapDoor_ : &imgDiggableFloor_;
    case tlHiddenLadder: return designing ? &imgHiddenLadder_ : nullptr;
    case tlTreasure: return &imgTreasure_;
    case tlGuard: return &imgGuard_;
    case tlCavewright: return &imgCavewright_;
    default: return nullptr;
  }
}

void TfrmMain::DrawCellInto(int row, int col, TBitmap& target) const {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  const TBitmap* pic = TilePicture(CurrentLevel.Tiles[row][col]);
  if (!pic) return;
  const TPoint p = CellToPixel(row, col);
  target.Draw(p.X, p.Y, *pic);
}

void TfrmMain::DrawFrameAndTexts(bool request) {
  Background.Draw(0, 0, imgOriginal_);
  const TColor brown = clr::PanelBrown;
  Background.TextOut(410, 32, "Level Map Set : " + Game.MapSetName, PanelFont(), &brown);
  if (Game.State != gsNone) {
    TFont f = PanelFont();
    const char* text;
    if (CurrentLevel.Status == 0) {
      text = "NOT TESTED";
      f.Color = clr::Red;
    } else if (CurrentLevel.Status == 1) {
      text = "TESTED OK";
      f.Color = clr::Aqua;
    } else {
      text = "SOLVED";
      f.Color = clr::Lime;
    }
    Background.TextOut(410, 48, text, f, &brown);
    if (Game.Practice) DrawPracticeMark(Background);
  }
  RedrawBackground = request;
}

void TfrmMain::RebuildBackground() {
  DrawFrameAndTexts(false);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (CurrentLevel.Tiles[r][c] != tlEmpty) DrawCellInto(r, c, Background);
  RedrawBackground = true;
}

void TfrmMain::DrawIris() {
  const int r = Game.IrisSize / 2;
  IrisMask.FillRect({0, 0, kIrisWidth, kIrisHeight}, clr::Black);
  const int cx = kIrisWidth / 2, cy = kIrisHeight / 2;
  IrisMask.FillEllipse({cx - r, cy - r, cx + r, cy + r}, clr::White);
  BackBuffer.CopyRectAnd(kFieldX, kFieldY, IrisMask, {0, 0, kIrisWidth, kIrisHeight});
}

void TfrmMain::DrawHoles(bool closing) {
  for (const THole& h : Game.Holes) {
    if (h.Closing != closing) continue;
    const TPoint p = CellToPixel(h.Row, h.Col);
    DXImgLstHole.Draw(Surface, p.X, (h.Digging && !closing) ? p.Y - kCellH : p.Y, HoleImage(h));
  }
}

void TfrmMain::DrawDigits(int value, int width, int x) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%0*d", width, value);
  for (int i = 0; i < n && i < static_cast<int>(sizeof text) - 1; ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') DXImgLstDigits.Draw(Surface, x + kDigitWidth * i, kDigitsY, ch - '0');
  }
}

void TfrmMain::DrawOverlays() {
  const TFont f = OverlayFont();
  if (Game.ShowDebug) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "State: %s", GameStateName(Game.State));
    Surface.TextOut(475, 5, buf, f);
    std::snprintf(buf, sizeof buf, "FPS: %d", DXTimer.FrameRate());
    Surface.TextOut(Width() - 60, 5, buf, f);
  }
  if (Game.ShowDebug || Game.EditProtected) Surface.TextOut(410, 5, Game.EditProtected ? "WRITABLE" : "READ ONLY", f);
}

namespace {
// The length of the longest start of `text`, cut between characters (never
// inside a UTF-8 sequence), that is at most `room` pixels wide with `suffix`
// after it; at least one character.
size_t FittingPrefix(const std::string& text, const std::string& suffix, const TFont& font, int room) {
  size_t best = 0;
  for (size_t end = 1; end <= text.size(); ++end) {
    if (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) continue;
    if (best > 0 && TBitmap::TextExtent(text.substr(0, end) + suffix, font).first > room) break;
    best = end;
  }
  return best;
}
}  // namespace

void TfrmMain::LayOutLevelName(int room, TFont nameFont, const TFont& hintFont) {
  bandName_ = levelText_.Name;
  while (nameFont.SizePt > hintFont.SizePt && TBitmap::TextExtent(bandName_, nameFont).first > room) --nameFont.SizePt;
  if (TBitmap::TextExtent(bandName_, nameFont).first > room)
    bandName_ = bandName_.substr(0, FittingPrefix(bandName_, "...", nameFont, room)) + "...";
  bandNameSizePt_ = nameFont.SizePt;
  bandHint_.clear();
  // The hint names the player's keys as they are bound now.
  bandBindings_ = Game.Options.KeyBindings;
  const std::string text = WithKeyNames(levelText_.Hint, Game.Options);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.size();
    while (TBitmap::TextExtent(text.substr(at, end - at), hintFont).first > room) {
      const size_t space = text.rfind(' ', end - 1);
      if (space == std::string::npos || space <= at) {
        end = at + FittingPrefix(text.substr(at, end - at), "", hintFont, room);
        break;
      }
      end = space;
    }
    bandHint_.push_back(text.substr(at, end - at));
    at = end < text.size() && text[end] == ' ' ? end + 1 : end;
  }
}

// A band across the playfield with the level's name and hint, in the
// status panel's colours, for the first seconds of the level's wait for the
// player's first move or dig (Tab shows it again); it sits in the half of
// the field the hero is not in. Nothing is written past the band's frame: a
// long name is drawn smaller, down to the hint's size, and cut with "..."
// past that; the hint is wrapped at spaces, and a word longer than a line is
// broken.
void TfrmMain::DrawLevelName(bool step) {
  const bool waiting = (Game.State == gsReady || Game.State == gsPlaying) && Game.Hero.State == asWaiting;
  if (!waiting) {
    nameTimed_ = false;
    return;
  }
  TFont nameFont{"Arial", 14, 0, fsBold, clr::PanelAmber};
  const TFont hintFont{"Arial", 9, 0, fsRegular, clr::White};
  const int width = kCols * kCellW;
  if (nameSet_ != Game.MapSetName || nameLevel_ != Game.Level) {
    nameSet_ = Game.MapSetName;
    nameLevel_ = Game.Level;
    levelText_ = ReadLevelText(Game.MapSetName, Game.Level);
    LayOutLevelName(width - 16, nameFont, hintFont);  // inside the frame, with a margin
    nameTimed_ = false;
  } else if (bandBindings_ != Game.Options.KeyBindings) {
    LayOutLevelName(width - 16, nameFont, hintFont);  // keys rebound meanwhile: the hint names them anew
  }
  // Each wait for a first move shows the band afresh for a few seconds; only
  // a step of the game starts the count (a redraw under a dialog does not).
  if (!nameTimed_ && step) {
    nameTimed_ = true;
    nameShown_ = true;
    tmrLevelName.Start();
  }
  if (levelText_.Empty() || !nameShown_) return;
  nameFont.SizePt = bandNameSizePt_;
  const std::string& name = bandName_;
  const std::vector<std::string>& hint = bandHint_;
  const int nameHeight = name.empty() ? 0 : TBitmap::TextExtent(name, nameFont).second + 2;
  const int hintHeight = TBitmap::TextExtent("Ag", hintFont).second + 2;
  const int height = 12 + nameHeight + static_cast<int>(hint.size()) * hintHeight;
  const int heroRow = PixelToCell(Game.Hero.X, Game.Hero.Y).Row;
  const int top = kFieldY + (heroRow < kRows / 2 ? kRows * kCellH - height - kCellH : kCellH);
  const TRect band{kFieldX, top, kFieldX + width, top + height};
  Surface.FillRect(band, clr::Black);
  Surface.FrameRect(band, clr::PanelBrown);
  Surface.FrameRect({band.Left + 1, band.Top + 1, band.Right - 1, band.Bottom - 1}, clr::PanelAmber);
  int y = top + 6;
  const auto centred = [&](const std::string& line, const TFont& font, int lineHeight) {
    const int w = TBitmap::TextExtent(line, font).first;
    Surface.TextOut(kFieldX + std::max(8, (width - w) / 2), y, line, font);
    y += lineHeight;
  };
  if (!name.empty()) centred(name, nameFont, nameHeight);
  for (const std::string& line : hint) centred(line, hintFont, hintHeight);
}

void TfrmMain::DrawPaused() {
  if (Game.State != gsPaused) return;
  const TFont font{"Arial", 28, 0, fsBold, clr::PanelAmber};
  const std::string text = "PAUSED";
  const auto [w, h] = TBitmap::TextExtent(text, font);
  const int x = kFieldX + (kIrisWidth - w) / 2, y = kFieldY + (kIrisHeight - h) / 2;
  const TRect box{x - 18, y - 8, x + w + 18, y + h + 8};
  Surface.FillRect(box, clr::Black);
  Surface.FrameRect(box, clr::PanelBrown);
  Surface.FrameRect({box.Left + 1, box.Top + 1, box.Right - 1, box.Bottom - 1}, clr::PanelAmber);
  Surface.TextOut(x, y, text, font);
}

void TfrmMain::DrawSpeed() {
  if (speedShown_ <= 0) return;
  char text[32];
  std::snprintf(text, sizeof text, "Speed %d of 5", speedShown_);
  Surface.TextOut(530, 48, text, PanelFont());
}

void TfrmMain::Frame() {
  const bool drawn = StepFrame();
  // The frame has ended: Surface is whole again.
  stillShown_ = false;
  ShowInstead(nullptr);
  if (!drawn) return;
  Present();
  TracePicture(Caption());
  SleepIfStill();
}

void TfrmMain::SleepIfStill() {
  // Not while anything hangs on every frame: a recorded game's commands,
  // the demo, the frame rate on show.
  if (lastFrameChanged_ || BeforeFrame || OnDrawOver || OnAnyInput || Game.ShowDebug) return;
  const int frames = StillFrames();
  if (frames > 0) DXTimer.Sleep(frames >= kStillForever ? TFrameTimer::kForever : frames);
}

namespace {
// Areas larger than this are taken as changed without looking (a new
// background, the iris): comparing them would cost what sending them does.
constexpr std::int64_t kCompareLimit = 256 * 256;

std::int64_t Area(const TRect& r) { return std::int64_t(r.Width()) * r.Height(); }

bool Inside(const TRect& a, const TRect& b) {
  return a.Left >= b.Left && a.Top >= b.Top && a.Right <= b.Right && a.Bottom <= b.Bottom;
}
}  // namespace

void TfrmMain::RestoreSurface() {
  BackBuffer.TakeDamage(restore_);
  // Anything drawn on Surface since (a frame that failed half way) goes too.
  std::vector<TRect> stray = Surface.Damage();
  stray.insert(stray.end(), drawn_.begin(), drawn_.end());
  for (const TRect& r : stray) {
    bool known = false;
    for (const TRect& k : restore_) known = known || Inside(r, k);
    if (!known) restore_.push_back(r);
  }
  // The pixels about to be put back, to tell afterwards whether the frame
  // changed them.
  before_.clear();
  const int w = Surface.Width();
  for (const TRect& r : restore_) {
    if (Area(r) > kCompareLimit) continue;
    for (int y = r.Top; y < r.Bottom; ++y) {
      const std::uint32_t* row = Surface.Pixels() + std::ptrdiff_t(y) * w;
      before_.insert(before_.end(), row + r.Left, row + r.Right);
    }
  }
  for (const TRect& r : restore_) Surface.CopyRect(r.Left, r.Top, BackBuffer, r);
  Surface.ClearDamage();
}

void TfrmMain::SettleDamage() {
  Surface.TakeDamage(drawn_);
  // What changed: the areas put back whose pixels differ now, and what was
  // drawn where the last frame had left BackBuffer's own pixels.
  const int w = Surface.Width();
  size_t at = 0;
  for (const TRect& r : restore_) {
    if (Area(r) > kCompareLimit) {
      Surface.AddDamage(r);
      continue;
    }
    bool same = true;
    for (int y = r.Top; y < r.Bottom; ++y, at += size_t(r.Width())) {
      const std::uint32_t* row = Surface.Pixels() + std::ptrdiff_t(y) * w + r.Left;
      if (same && !std::equal(row, row + r.Width(), before_.begin() + std::ptrdiff_t(at))) same = false;
    }
    if (!same) Surface.AddDamage(r);
  }
  for (const TRect& d : drawn_) {
    bool known = false;
    for (const TRect& r : restore_) known = known || Inside(d, r);
    if (!known) Surface.AddDamage(d);
  }
  lastFrameChanged_ = !Surface.Damage().empty();
}

bool TfrmMain::StepFrame() { return DrawFrame(TPass::Step); }

void TfrmMain::AnimateFrame() {
  DrawStill(TPass::Animate);
  Present();
}

void TfrmMain::Paint() {
  if (DXTimer.InFrame() && !stillShown_) DrawStill(TPass::Redraw);
}

TBitmap TfrmMain::DrawWhole() {
  TBitmap whole(Width(), Height());
  std::swap(Surface, whole);
  try {
    DrawFrame(TPass::Redraw);
  } catch (...) {
    std::swap(Surface, whole);
    throw;
  }
  std::swap(Surface, whole);
  return whole;
}

void TfrmMain::DrawStill(TPass pass) {
  if (still_.Width() != Width() || still_.Height() != Height()) still_ = TBitmap(Width(), Height());
  // Drawn in Surface's place, so that the interrupted frame finds its own
  // half-drawn picture as it left it.
  std::swap(Surface, still_);
  struct TSwapBack {
    TfrmMain& w;
    ~TSwapBack() { std::swap(w.Surface, w.still_); }
  } swapBack{*this};
  stillShown_ = DrawFrame(pass);
  ShowInstead(stillShown_ ? &still_ : nullptr);
}

bool TfrmMain::DrawFrame(TPass pass) {
  // Every game step below runs only in a Step pass; the other passes draw
  // the game as it stands.
  const bool step = pass == TPass::Step;
  // 1. Nothing at all while the surface cannot be drawn on.
  if (!CanDraw()) return false;
  if (step && BeforeFrame) BeforeFrame();
  // 2-4. Background over the working picture, then the iris.
  if (step) {
    if (FrameNeedsBackgroundCopy()) BackBuffer.Draw(0, 0, Background);
    if (Game.State == gsLoading || Game.State == gsEnding) DrawIris();
    FrameAdvanceIris();
  }
  // 5. The working picture onto the surface: where it changed and where the
  // last frame drew over it (a picture of its own is drawn whole).
  if (step) RestoreSurface();
  else Surface.Draw(0, 0, BackBuffer);
  // 6. Ground bar under the playfield.
  if (Game.State != gsNone) {
    const TRect bar{kFieldX, 420, 630, 430};
    Surface.FillRect(bar, clr::GroundBlue);
    Surface.FrameRect(bar, clr::GroundBlue);
  }
  // 7. Button highlight and the music and sound indicators.
  DrawButtonOverlays();
  // 8-9. Holes, and those being dug or open.
  if (step) FrameUpdateHoles(random_);
  if (FrameShowsHoles()) DrawHoles(false);
  // 10-12. Hero, guards, guard touch.
  if (step) FrameUpdateMovers(random_);
  // 13. Guards, hero, closing holes.
  if (FrameShowsActors()) {
    for (int i = 1; i <= Game.GuardCount && i <= kMaxGuards; ++i)
      DXImgLstGuard.Draw(Surface, Game.Guards[i].X, Game.Guards[i].Y, GuardImage(i));
    if (step) FrameBlinkHero();
    if (Game.HeroVisible) DXImgLstCavewright.Draw(Surface, Game.Hero.X, Game.Hero.Y, HeroImage());
  }
  if (FrameShowsHoles()) DrawHoles(true);
  // 14. Score count-up, score, lives, level.
  if (step && Game.State != gsNone) FrameCountUpScore();
  DrawDigits(Game.Score, 7, kScoreX);
  DrawDigits(Game.Lives, 3, kLivesX);
  DrawDigits(Game.Level, 3, kLevelX);
  // 15. Game-over animation: it goes on under the dialogs of a game's end.
  const int over = pass == TPass::Redraw ? GameOverImage() : FrameGameOverImage();
  if (over >= 0) DXImgLstGameOver.Draw(Surface, kGameOverX, kGameOverY, over);
  // 16. Overlays, the level's name while it waits, and the music caption.
  DrawOverlays();
  DrawLevelName(step);
  DrawPaused();
  DrawSpeed();
  DrawLevelTimeNote(Surface);
  DrawMusicCaption();
  if (OnDrawOver) OnDrawOver(Surface);
  if (step) SettleDamage();
  return true;
}

void TfrmMain::DrawButtonOverlays() {
  const int k = Game.HoverButton & 0x7F;
  if (k >= 1 && k <= kButtonCount) DXImgLstMiscellaneous.Draw(Surface, kButtonLeft, ButtonTop(k), 0);
  if (Game.Options.MusicOn != 0) DXImgLstMiscellaneous.Draw(Surface, 13, 276, 4);
  if (Game.Options.SoundOn != 0) DXImgLstMiscellaneous.Draw(Surface, 11, 337, 5);
}

void TfrmMain::DrawMusicCaption() {
  if (Game.Options.MusicOn == 0 || tuneList_.empty()) return;
  if (MusicIndex < 0 || MusicIndex >= static_cast<std::int32_t>(tuneList_.size())) return;
  captionBuffer_ = "Music: ";
  captionBuffer_ += tuneList_[static_cast<size_t>(MusicIndex)];
  Surface.TextOut(410, 16, captionBuffer_, PanelFont());
}
