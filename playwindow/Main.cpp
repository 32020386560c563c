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
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Trace.h"
#include "dialogs/Help.h"
#include "dialogs/Notice.h"

std::int32_t MusicIndex = 0;

namespace {

// Wave names in PlaySound order.
constexpr const char* kSoundNames[] = {"StartGame",       "GameOver",      "ButtonClick", "CollectTreasure",
                                       "IllegalAction",   "LevelComplete", "KillCW",      "DigHole"};

constexpr int kDigitsY = 444;
constexpr int kScoreX = 182;
constexpr int kLivesX = 380;
constexpr int kLevelX = 562;
constexpr int kDigitWidth = 18;
constexpr int kGameOverX = 254;
constexpr int kGameOverY = 226;

TFont PanelFont() { return TFont{"Arial", 10, 0, fsBold, clr::PanelAmber}; }
TFont OverlayFont() { return TFont{"Arial", 8, 0, fsRegular, clr::White}; }

std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

TBitmap LoadPicture(const std::string& path, int width, int height) {
  TBitmap b;
  if (!std::filesystem::exists(path)) throw EInOutError("Missing asset file: " + path);
  if (!b.LoadPng(path)) throw EInOutError("Cannot read asset file: " + path);
  if (b.Width() != width || b.Height() != height)
    throw EInOutError("Asset file has the wrong size (" + std::to_string(b.Width()) + " x " +
                      std::to_string(b.Height()) + ", expected " + std::to_string(width) + " x " +
                      std::to_string(height) + "): " + path);
  return b;
}

bool HasMidiExtension(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".mid";
}

}  // namespace

// ---- creation and destruction ----------------------------------------------

TfrmMain::TfrmMain(const std::string& programFolder)
    : TWindow("Cavewright", kPlayWidth, kPlayHeight),
      DXTimer(SpeedIntervalMs(Game.Options.Speed), [this] { Frame(); }),
      // The game-changing timers wait while a frame is interrupted by a
      // dialog (they fire again an interval later): the frame's remaining
      // steps must find the game as they left it.
      tmrPlayLevel(1000,
                   [this] {
                     if (DXTimer.InFrame()) return;
                     tmrPlayLevel.Stop();
                     PlayDesignerLevel();
                   }),
      tmrResumeGame(500,
                    [this] {
                      if (DXTimer.InFrame()) return;
                      tmrResumeGame.Stop();
                      if (OnResumeGame) OnResumeGame();
                      else ResumeSavedGame();
                    }),
      tmrSaveGame(500,
                  [this] {
                    if (DXTimer.InFrame()) return;
                    tmrSaveGame.Stop();
                    FinishGame();
                  }),
      tmrMidiPause(1500, [this] { MidiPauseElapsed(); }),
      tmrSpeedShown(2000,
                    [this] {
                      tmrSpeedShown.Stop();
                      speedShown_ = 0;
                    }),
      tmrLevelName(4000,
                   [this] {
                     tmrLevelName.Stop();
                     nameShown_ = false;
                   }),
      programFolder_(programFolder),
      random_(ClockSeed()) {
  DXTimer.OnAnimate = [this] { AnimateFrame(); };
  DXTimer.OnSkipped = [](int frames) { SkipStillFrames(frames); };
  // Where the window system may drag the window (Wayland): wherever our own
  // drag starts, but on the buttons, whose press must stay a click, and not
  // while a demo plays (a press ends it).
  DragArea = [this](int x, int y) { return !OnAnyInput && ButtonAt(x, y) == btnNone; };
  LoadAssets();
  Background = TBitmap(kPlayWidth, kPlayHeight);
  BackBuffer = TBitmap(kPlayWidth, kPlayHeight);
  BackBuffer.TrackDamage(true);
  IrisMask = TBitmap(kIrisWidth, kIrisHeight);
  ResetGameForPlayWindow();
  MusicIndex = 0;
  captionBuffer_.reserve(128);
  OnQuit = [] { Application().Terminate(); };
  midi_.OnFinished = [this] { MusicFinished(); };
  // Become the host last: a constructor that throws leaves no dangling host.
  SetHost(this);
}

TfrmMain::~TfrmMain() {
  SetHost(nullptr);
  midi_.OnFinished = nullptr;
  Game.Holes.clear();
  Game.Holes.shrink_to_fit();
  Game.HoverButton = 0;
  if (TApplication* app = TApplication::Instance()) app->SetHandCursor(false);
}

void TfrmMain::LoadAssets() {
  const std::string a = programFolder_ + "Assets/";
  imgOriginal_ = LoadPicture(a + "Original.png", kPlayWidth, kPlayHeight);
  imgEmptyTile_ = LoadPicture(a + "EmptyTile.png", kCellW, kCellH);
  imgDiggableFloor_ = LoadPicture(a + "DiggableFloor.png", kCellW, kCellH);
  imgFloor_ = LoadPicture(a + "Floor.png", kCellW, kCellH);
  imgLadder_ = LoadPicture(a + "Ladder.png", kCellW, kCellH);
  imgRope_ = LoadPicture(a + "Rope.png", kCellW, kCellH);
  imgTrapDoor_ = LoadPicture(a + "TrapDoor.png", kCellW, kCellH);
  imgHiddenLadder_ = LoadPicture(a + "HiddenLadder.png", kCellW, kCellH);
  imgTreasure_ = LoadPicture(a + "Treasure.png", kCellW, kCellH);
  imgGuard_ = LoadPicture(a + "GuardTile.png", kCellW, kCellH);
  imgCavewright_ = LoadPicture(a + "CavewrightTile.png", kCellW, kCellH);

  DXImgLstDigits.Assign(LoadPicture(a + "Digits.png", 180, 16), std::vector<int>(10, 18));
  DXImgLstDigits.SetOpaque();

  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnSmallActive.png", 35, 34));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnSmallInactive.png", 35, 34));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnLargeActive.png", 47, 45));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnLargeInactive.png", 47, 45));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "MusicOn.png", 40, 14));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "SoundOn.png", 44, 13));
  DXImgLstMiscellaneous.SetOpaque();

  DXImgLstCavewright.Assign(LoadPicture(a + "Hero.png", 320, 22), std::vector<int>(16, 20));
  DXImgLstCavewright.SetTransparent(clr::Black);
  DXImgLstGuard.Assign(LoadPicture(a + "GuardSprites.png", 340, 22), std::vector<int>(17, 20));
  DXImgLstGuard.SetTransparent(clr::Black);

  DXImgLstHole.Assign(LoadPicture(a + "Holes.png", 180, 44), std::vector<int>(9, 20),
                      {44, 44, 44, 44, 44, 22, 22, 22, 22});
  DXImgLstHole.SetOpaque();

  DXImgLstGameOver.Assign(LoadPicture(a + "GameOver.png", 2520, 35), std::vector<int>(14, 180));
  DXImgLstGameOver.SetTransparent(clr::Fuchsia);
  DXImgLstGameOver.SetOpaqueAt(0);
  DXImgLstGameOver.SetOpaqueAt(13);

  // The samples are part of the program: a missing one is an error even
  // when there is no device to play them on.
  std::vector<std::string> waves;
  for (const char* name : kSoundNames) {
    const std::string path = programFolder_ + "Sounds/" + name + ".wav";
    if (!std::filesystem::exists(path)) throw EInOutError("Missing asset file: " + path);
    waves.push_back(path);
  }
  voiceLoaded_ = audio_.Ok() && voice_.Load(waves);
}

void TfrmMain::FormShow() {
  if (!FullScreen()) ShapeWindow(*this);
  Show();
  LoadTuneList();
  if (Game.Options.MusicOn != 0) StartMusic();
  else StopMusic();
  DrawFrameAndTexts(true);
}

void TfrmMain::CloseRequested() {
  if (OnQuit) OnQuit();
}

// ---- host of the rules -------------------------------------------------------

void TfrmMain::PlaySound(int n) {
  if (Game.Options.SoundOn != 0) {
    if (n < 0 || n >= static_cast<int>(std::size(kSoundNames))) return;
    ++effectsPlayed_;
    lastEffect_ = n;
    if (voiceLoaded_) voice_.Play(n);
  } else if (n == sndIllegalAction) {
    ShowNotice("Illegal action");
  }
}

void TfrmMain::Refuse(const std::string& reason) {
  if (reason.empty()) {
    PlaySound(sndIllegalAction);
    return;
  }
  if (Game.Options.SoundOn != 0) PlaySound(sndIllegalAction);
  ShowNotice(reason);
}

void TfrmMain::DrawCell(int row, int col) { DrawCellInto(row, col, BackBuffer); }

void TfrmMain::ShowMessage(const std::string& text) { Application().ShowMessage(text); }

void TfrmMain::OfferHighScore() { OfferHighScoreToTable(*this); }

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
  if (Game.ShowDebug || Game.EditProtected)
    Surface.TextOut(410, 5, Game.EditProtected ? "WRITABLE" : "READ ONLY", f);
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
  const std::string& text = levelText_.Hint;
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
  DrawMusicCaption();
  if (OnDrawOver) OnDrawOver(Surface);
  if (step) SettleDamage();
  return true;
}

// ---- commands and buttons --------------------------------------------------------

std::uint8_t TfrmMain::CommandForKey(std::uint8_t shift, std::uint16_t key) {
  if (KeyName(key).empty()) return cmdNone;
  constexpr std::uint8_t kAll = kShiftBit | kAltBit | kCtrlBit;
  if (shift == kAll && key == kDiagnosticsKey) {
    Game.ShowDebug = !Game.ShowDebug;
    return cmdNone;
  }
  if (shift == kAll && key == kMaintenanceKey) {
    Game.EditProtected = !Game.EditProtected;
    return cmdNone;
  }
  for (int k = 1; k <= kBindingCount; ++k) {
    const TKeyBinding& b = Game.Options.KeyBindings[k];
    if (b.Shift == shift && b.Key == key) return static_cast<std::uint8_t>(k);
  }
  return cmdNone;
}

void TfrmMain::HandleKeyDown(std::uint16_t key, std::uint8_t shift) {
  if (OnAnyInput) {
    OnAnyInput();
    return;
  }
  const std::uint8_t c = CommandForKey(shift, key);
  // F10 and F1 open the Extras menu and the help, as the Extras button and
  // its Help would, unless the player has bound the key to a command.
  if (c == cmdNone && shift == 0 && key == kExtrasKey) {
    ButtonClick(btnExtras);
    return;
  }
  if (c == cmdNone && shift == 0 && key == kHelpKey) {
    OpenHelp();
    return;
  }
  // F2 and Ctrl+Q are the Play and Quit buttons' keys, on the same terms.
  if (c == cmdNone && shift == 0 && key == kPlayKey) {
    ButtonClick(btnPlay);
    return;
  }
  if (c == cmdNone && shift == kCtrlBit && key == kQuitKey) {
    ButtonClick(btnQuit);
    return;
  }
  if (c == cmdNone && shift == 0 && key == kLevelNameKey) {
    if (Game.State == gsReady && Game.Hero.State == asWaiting && !levelText_.Empty()) {
      nameShown_ = true;
      tmrLevelName.Start();
    }
    return;
  }
  switch (c) {
    case cmdSpeedUp: ChangeSpeed(+1); return;
    case cmdSpeedDown: ChangeSpeed(-1); return;
    case cmdSoundToggle: ToggleSound(); return;
    case cmdMusicToggle: ToggleMusic(); return;
    case cmdHighScores:
      // Without a game there is nothing to pause: a paused state would draw
      // the ground bar and a hero at the corner under the table.
      if (Game.State == gsPaused || Game.State == gsNone || Game.State == gsGameOver) {
        OpenHighScores();
      } else {
        Game.ResumeState = Game.State;
        Game.State = gsPaused;
        OpenHighScores();
        Game.State = Game.ResumeState;
      }
      return;
    default: break;
  }
  GameCommand(c);
}

void TfrmMain::GameCommand(std::uint8_t c) {
  if (GameKeysLocked) return;
  if (OnGameCommand) OnGameCommand(c);
  const std::uint8_t before = Game.State;
  ApplyCommand(c);
  // A pause made from the keyboard may be ended by the Pause button, which
  // returns to ExtrasResumeState: both remember the state before the pause.
  if (c == cmdPause && before != gsPaused && Game.State == gsPaused) ExtrasResumeState = Game.ResumeState;
}

void TfrmMain::ChangeSpeed(int delta) {
  std::int32_t& speed = Game.Options.Speed;
  bool changed = false;
  if (delta == -1 && speed > 1) {
    --speed;
    changed = true;
  } else if (delta == +1 && speed < 5) {
    ++speed;
    changed = true;
  }
  DXTimer.SetInterval(SpeedIntervalMs(speed));
  // The new speed is shown for two seconds, also when it could go no
  // further, so that the key is seen to be taken.
  speedShown_ = speed;
  tmrSpeedShown.Start();
  if (changed) WriteOptions();
}

void TfrmMain::TogglePause(bool withSound) {
  const std::uint8_t s = Game.State;
  if (s == gsPaused) {
    if (withSound) PlaySound(sndButtonClick);
    Game.State = ExtrasResumeState;
  } else if (s == gsNone || s == gsGameOver || s == gsDesigning) {
    if (withSound) Refuse(s == gsDesigning ? "" : "There is no game to pause");
  } else {
    if (withSound) PlaySound(sndButtonClick);
    // Esc may end this pause: it returns to ResumeState, so keep both.
    ExtrasResumeState = s;
    Game.ResumeState = s;
    Game.State = gsPaused;
  }
}

std::uint8_t TfrmMain::ButtonAt(int x, int y) {
  for (int k = 1; k <= kButtonCount; ++k) {
    const int top = ButtonTop(k);
    if (x >= kButtonLeft && x <= kButtonLeft + kButtonWidth && y >= top && y <= top + kButtonHeight)
      return static_cast<std::uint8_t>(k);
  }
  return btnNone;
}

void TfrmMain::HandleMouseDown(int x, int y) {
  if (OnAnyInput) return;  // the click acts when it ends
  Dragging = !FullScreen();
  DragOriginX = x;
  DragOriginY = y;
}

void TfrmMain::HandleMouseMove(int x, int y) {
  if (OnAnyInput) return;
  if (Dragging) MoveBy(x - DragOriginX, y - DragOriginY);
  Game.HoverButton = ButtonAt(x, y);
  Application().SetHandCursor(Game.HoverButton != 0);
}

void TfrmMain::HandleMouseUp(int x, int y) {
  if (OnAnyInput) {
    OnAnyInput();
    return;
  }
  Dragging = false;
  ButtonClick(ButtonAt(x, y));
}

void TfrmMain::ButtonClick(std::uint8_t button) {
  const std::uint8_t s = Game.State;
  const bool noGame = s == gsNone || s == gsGameOver;
  switch (button) {
    case btnPlay:
      if (noGame) {
        PlaySound(sndButtonClick);
        NewGame();
      } else {
        Refuse("A game is being played: end it before starting another");
      }
      break;
    case btnPause: TogglePause(true); break;
    case btnEnd:
      if (!noGame) {
        PlaySound(sndButtonClick);
        FinishGame();
      } else {
        Refuse("There is no game to end");
      }
      break;
    case btnMusic: ToggleMusic(); break;
    case btnSound: ToggleSound(); break;
    case btnExtras:
      PlaySound(sndButtonClick);
      if (s == gsPaused) {
        OpenExtrasMenu();
      } else {
        TogglePause(false);
        OpenExtrasMenu();
        TogglePause(false);
      }
      break;
    case btnQuit:
      if (noGame) {
        PlaySound(sndButtonClick);
        if (OnQuit) OnQuit();
      } else {
        Refuse(kQuitRefusal);
      }
      break;
    default: break;
  }
}

void TfrmMain::DrawButtonOverlays() {
  const int k = Game.HoverButton & 0x7F;
  if (k >= 1 && k <= kButtonCount) DXImgLstMiscellaneous.Draw(Surface, kButtonLeft, ButtonTop(k), 0);
  if (Game.Options.MusicOn != 0) DXImgLstMiscellaneous.Draw(Surface, 13, 276, 4);
  if (Game.Options.SoundOn != 0) DXImgLstMiscellaneous.Draw(Surface, 11, 337, 5);
}

void TfrmMain::OpenExtrasMenu() {
  TfrmExtras menu(*this);
  menu.OnGameSaved = [this] { tmrSaveGame.Start(); };
  menu.OnResumeChosen = [this] { tmrResumeGame.Start(); };
  menu.ShowModal();
}

void TfrmMain::OpenHighScores() { ShowHighScores(*this); }

void TfrmMain::OpenHelp() {
  // The game waits under the help as it does under the Extras menu.
  PlaySound(sndButtonClick);
  const bool pause = Game.State != gsPaused;
  if (pause) TogglePause(false);
  {
    TfrmHelp help(*this);
    help.ShowModal();
  }
  if (pause) TogglePause(false);
}

void TfrmMain::ResumeSavedGame() {
  // The set name becomes part of a path: a name that could leave the level
  // folder is refused before anything is shown or changed.
  if (!IsSafeMapSetName(ResumeSlot.MapSetName)) {
    Refuse("The saved game names a map set that cannot be a file name");
    return;
  }
  ShowNotice("Resuming game...");
  StartSavedGame([this] { DrawFrameAndTexts(false); });
}

// ---- sound and music -----------------------------------------------------------------

void TfrmMain::ToggleSound() {
  PlaySound(sndButtonClick);
  Game.Options.SoundOn = Game.Options.SoundOn != 0 ? 0 : 1;
  PlaySound(sndButtonClick);
  WriteOptions();
}

void TfrmMain::ToggleMusic() {
  PlaySound(sndButtonClick);
  Game.Options.MusicOn = Game.Options.MusicOn != 0 ? 0 : 1;
  // Start or stop before writing, so a failed write leaves the music as the
  // switch in memory says.
  if (Game.Options.MusicOn != 0) StartMusic();
  else StopMusic();
  WriteOptions();
}

std::vector<std::string> TfrmMain::TuneFolders() const {
  // The player's folder first: its tunes win over shipped ones of that name.
  std::vector<std::string> folders;
  if (!DataFolders.Options.empty() && DataFolders.Options != programFolder_) folders.push_back(DataFolders.Options + "Music/");
  folders.push_back(programFolder_ + "Music/");
  return folders;
}

void TfrmMain::LoadTuneList() {
  tuneList_.clear();
  // The shipped tunes and the player's own, from the player's folder when
  // the game keeps one apart from the program folder (a tune of the same
  // name there is played instead of the shipped one).
  for (const std::string& folder : TuneFolders()) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code fe;
      if (it->is_regular_file(fe) && HasMidiExtension(it->path())) tuneList_.push_back(it->path().filename().string());
    }
  }
  std::sort(tuneList_.begin(), tuneList_.end());
  tuneList_.erase(std::unique(tuneList_.begin(), tuneList_.end()), tuneList_.end());
  const int n = static_cast<int>(tuneList_.size());
  if (n >= 3) {
    for (int i = 0; i < n * 100; ++i) {
      const int a = random_.Next(n);
      const int b = random_.Next(n);
      std::swap(tuneList_[static_cast<size_t>(a)], tuneList_[static_cast<size_t>(b)]);
    }
  }
  MusicIndex = 0;
  OpenNextTune();
}

void TfrmMain::OpenNextTune() {
  if (tuneList_.empty()) {
    midi_.SetFileName("");
    return;
  }
  if (MusicIndex < 0 || MusicIndex >= static_cast<std::int32_t>(tuneList_.size())) MusicIndex = 0;
  const std::string& name = tuneList_[static_cast<size_t>(MusicIndex)];
  std::string path;
  for (const std::string& folder : TuneFolders()) {
    std::error_code ec;
    path = folder + name;
    if (std::filesystem::is_regular_file(path, ec)) break;
  }
  ++MusicIndex;
  if (MusicIndex >= static_cast<std::int32_t>(tuneList_.size())) MusicIndex = 0;
  // A tune that cannot be opened leaves the player silent; the game goes on.
  if (!midi_.Open(path)) midi_.SetFileName(path);
}

void TfrmMain::StartMusic() {
  if (midi_.Playing()) return;
  OpenNextTune();
  if (!midi_.FileName().empty()) midi_.Play();
}

void TfrmMain::StopMusic() {
  tmrMidiPause.Stop();
  if (midi_.Playing()) midi_.Stop();
}

void TfrmMain::MusicFinished() {
  // Only a tune that ran to its end starts the pause; music switched off
  // meanwhile stays off.
  if (Game.Options.MusicOn != 0 && !midi_.Playing()) tmrMidiPause.Start();
}

void TfrmMain::MidiPauseElapsed() {
  tmrMidiPause.Stop();
  OpenNextTune();
  if (!midi_.FileName().empty()) midi_.Play();
}

void TfrmMain::DrawMusicCaption() {
  if (Game.Options.MusicOn == 0 || tuneList_.empty()) return;
  if (MusicIndex < 0 || MusicIndex >= static_cast<std::int32_t>(tuneList_.size())) return;
  captionBuffer_ = "Music: ";
  captionBuffer_ += tuneList_[static_cast<size_t>(MusicIndex)];
  Surface.TextOut(410, 16, captionBuffer_, PanelFont());
}
