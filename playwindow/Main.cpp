/*
 * Creates and tears down the play window and answers the rules' host calls. The constructor
 * connects the frame timer to Frame and AnimateFrame and sets up one-shot timers that put off
 * level starts, practice, resuming and saving until no frame is running. It then loads every
 * picture and sound, sizes the drawing surfaces, resets the game's play-window fields and, last of
 * all, registers itself as host. The destructor unregisters first, then clears the shared hole
 * list and hover state. PlaySound and Refuse send effects and notices through the sound switch.
 */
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

// Shared with the music code: OpenNextTune reads it and advances it, wrapping to 0 past the list's
// end, and the constructor and LoadTuneList reset it to 0.
std::int32_t MusicIndex = 0;

namespace {

// Wave names in PlaySound order.
constexpr const char* kSoundNames[] = {"StartGame",     "GameOver",      "ButtonClick", "CollectTreasure",
                                       "IllegalAction", "LevelComplete", "KillCW",      "DigHole"};

// XORs wall-clock and monotonic ticks so that each run starts random_ from a different seed.
std::uint64_t ClockSeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Demands an exact pixel size as well as a readable PNG. Each failure throws EInOutError naming
// the path, so a bad asset stops construction before the window becomes host.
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
                     // Stopped before the work runs, so that one Start gives exactly one
                     // PlayDesignerLevel; StartPlayLevelTimer is what starts it.
                     tmrPlayLevel.Stop();
                     PlayDesignerLevel();
                   }),
      tmrPractise(300,
                  [this] {
                    if (DXTimer.InFrame()) return;
                    tmrPractise.Stop();
                    PractiseLevel();
                    // The frames may have gone to sleep over no game.
                    Application().WakeFrames();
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
                      // Setting speedShown_ back to 0 takes the speed text out of the status area
                      // at the next drawing.
                      speedShown_ = 0;
                    }),
      tmrLevelName(4000,
                   [this] {
                     tmrLevelName.Stop();
                     nameShown_ = false;
                   }),
      programFolder_(programFolder),
      random_(ClockSeed()) {
  // Ticks that come while a frame is interrupted go to AnimateFrame rather than Frame; skipped
  // still frames are passed on only as a count.
  DXTimer.OnAnimate = [this] { AnimateFrame(); };
  DXTimer.OnSkipped = [](int frames) { SkipStillFrames(frames); };
  // Where the window system may drag the window (Wayland): wherever our own
  // drag starts, but on the buttons, whose press must stay a click, and not
  // while a demo plays (a press ends it).
  DragArea = [this](int x, int y) { return !OnAnyInput && ButtonAt(x, y) == btnNone; };
  // Any missing or wrongly sized file throws from here, before the surfaces are made.
  LoadAssets();
  Background = TBitmap(kPlayWidth, kPlayHeight);
  BackBuffer = TBitmap(kPlayWidth, kPlayHeight);
  // With damage tracked, a frame copies back onto the surface only the parts of BackBuffer that
  // changed.
  BackBuffer.TrackDamage(true);
  // The iris mask covers only the 560 x 352 playfield, not the whole 640 x 480 window.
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
  // Unregisters before anything else, so that no rule calls into a window that is being destroyed.
  SetHost(nullptr);
  // Drops the callback that captures this, so a late end-of-tune notice cannot reach the freed
  // window.
  midi_.OnFinished = nullptr;
  // Holes lives in the shared Game state, which outlives the window; clearing it and then
  // shrinking it releases its storage.
  Game.Holes.clear();
  Game.Holes.shrink_to_fit();
  Game.HoverButton = 0;
  // The cursor is reset only when an application instance still exists.
  if (TApplication* app = TApplication::Instance()) app->SetHandCursor(false);
}

void TfrmMain::LoadAssets() {
  // programFolder_ must end in a separator, because file names are appended to it directly.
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

  // The strip is cut into ten frames of 18 pixels each: 10 x 18 = 180, the strip's checked width.
  DXImgLstDigits.Assign(LoadPicture(a + "Digits.png", 180, 16), std::vector<int>(10, 18));
  DXImgLstDigits.SetOpaque();

  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnSmallActive.png", 35, 34));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnSmallInactive.png", 35, 34));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnLargeActive.png", 47, 45));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "BtnLargeInactive.png", 47, 45));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "MusicOn.png", 40, 14));
  DXImgLstMiscellaneous.Add(LoadPicture(a + "SoundOn.png", 44, 13));
  DXImgLstMiscellaneous.SetOpaque();

  // Sixteen hero frames of 20 pixels make up the 320-pixel strip; black pixels are drawn
  // see-through.
  DXImgLstCavewright.Assign(LoadPicture(a + "Hero.png", 320, 22), std::vector<int>(16, 20));
  DXImgLstCavewright.SetTransparent(clr::Black);
  DXImgLstGuard.Assign(LoadPicture(a + "GuardSprites.png", 340, 22), std::vector<int>(17, 20));
  DXImgLstGuard.SetTransparent(clr::Black);

  // Nine 20-pixel frames with different heights: the first five use all 44 rows and the last four
  // only 22.
  DXImgLstHole.Assign(LoadPicture(a + "Holes.png", 180, 44), std::vector<int>(9, 20),
                      {44, 44, 44, 44, 44, 22, 22, 22, 22});
  DXImgLstHole.SetOpaque();

  // Fourteen frames of 180 pixels (2520 wide). Fuchsia is transparent except in the first and last
  // frames, which are drawn opaque.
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
  // voiceLoaded_ stays false when there is no audio device or the load fails; PlaySound still
  // counts effects then but plays nothing.
  voiceLoaded_ = audio_.Ok() && voice_.Load(waves);
}

void TfrmMain::FormShow() {
  if (!FullScreen()) ShapeWindow(*this);
  Show();
  LoadTuneList();
  // LoadTuneList runs first so that StartMusic has a list to open a tune from.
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
    // With sound on, any index outside the eight names is silently ignored.
    if (n < 0 || n >= static_cast<int>(std::size(kSoundNames))) return;
    // Counted even when no voice is loaded, so the count shows effects that were requested and not
    // only those heard.
    ++effectsPlayed_;
    lastEffect_ = n;
    if (voiceLoaded_) voice_.Play(n);
  } else if (n == sndIllegalAction) {
    ShowNotice("Illegal action");
  }
}

void TfrmMain::Refuse(const std::string& reason) {
  // An empty reason gives only what PlaySound does: the buzz with sound on, or the bare notice
  // with sound off.
  if (reason.empty()) {
    PlaySound(sndIllegalAction);
    return;
  }
  // The guard stops PlaySound from adding its own "Illegal action" notice when sound is off, so
  // only the reason is shown.
  if (Game.Options.SoundOn != 0) PlaySound(sndIllegalAction);
  ShowNotice(reason);
}

void TfrmMain::DrawCell(int row, int col) { DrawCellInto(row, col, BackBuffer); }

void TfrmMain::ShowMessage(const std::string& text) { Application().ShowMessage(text); }

void TfrmMain::OfferHighScore() { OfferHighScoreToTable(*this); }
