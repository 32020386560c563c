// The play window under SDL's offscreen video and dummy audio: what it draws
// (read back from its surface), its keys and buttons by game state, the
// shared pause, and its music.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Commands.h"
#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/Hero.h"
#include "engine/Holes.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/TextLevels.h"
#include "extras/Extras.h"
#include "dialogs/Help.h"
#include "platform/App.h"
#include "platform/Bitmap.h"
#include "playwindow/Main.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "windows/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// One level: the hero on the floor, a chest to his right, a trap door in the
// floor and a hidden ladder above it. Two copies so a level can follow.
const char* const kTestSet = R"(level
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
..h.........................
..........C..........$......
##T#########################
level
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
..h.........................
..........C..........$......
##T#########################
)";

// A Standard MIDI File of one short note (about 50 ms at 120 beats a minute).
std::vector<unsigned char> TinyMidi(unsigned char note) {
  return {'M',  'T',  'h',  'd',  0, 0, 0, 6,  0,    0,    0,    1,    0, 96,  // format 0, one track, 96 ticks a beat
          'M',  'T',  'r',  'k',  0, 0, 0, 12, 0x00, 0x90, note, 0x60,         // note on
          0x0A, 0x80, note, 0x00,                                              // note off 10 ticks later
          0x00, 0xFF, 0x2F, 0x00};                                             // end of track
}

TBitmap LoadAsset(const std::string& name) {
  TBitmap b;
  EXPECT_TRUE(b.LoadPng(kProgramDir + "Assets/" + name)) << name;
  return b;
}

// The w x h block of `a` at (ax, ay) equals that of `b` at (bx, by).
::testing::AssertionResult SameBlock(const TBitmap& a, int ax, int ay, const TBitmap& b, int bx, int by, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!(a.GetPixel(ax + x, ay + y) == b.GetPixel(bx + x, by + y)))
        return ::testing::AssertionFailure() << "pixel (" << ax + x << ", " << ay + y << ") differs";
  return ::testing::AssertionSuccess();
}

bool BlockChanged(const TBitmap& a, const TBitmap& b, const TRect& r) {
  return !SameBlock(a, r.Left, r.Top, b, r.Left, r.Top, r.Width(), r.Height());
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

class PlayWindowTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    MakeProgramFolder("cw-playwindow");
    WriteTextSet("Test", kTestSet);
    ResetGame();
  }

  // The play window on the test set, not yet shown.
  TfrmMain& Open() {
    OpenPlayWindow("Test", false);
    win_->OnQuit = [this] { ++quits_; };
    return *win_;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(win_->StepFrame());
  }
  // Runs frames until the game reaches `state`; false after `limit` frames.
  bool RunUntil(std::uint8_t state, int limit = 200) {
    for (int i = 0; i < limit && Game.State != state; ++i)
      if (!win_->StepFrame()) return false;
    return Game.State == state;
  }
  // A new game on the test set, up to the level waiting for its first move.
  void StartGame() {
    win_->HandleMouseUp(30, 70);  // Play
    ASSERT_EQ(Game.State, gsLoading);
    ASSERT_TRUE(RunUntil(gsReady));
  }
  // Esc to the dialog the next modal loop shows, counting the dialogs seen.
  void CloseNextDialog() {
    closer_ = Soon([this] {
      if (TOverlay* o = win_->TopOverlay()) {
        ++dialogsSeen_;
        o->OverlayKeyDown(TKeyEvent{27, 0, false});
      }
    });
  }
  void PressButton(int k) {
    win_->HandleMouseDown(30, ButtonTop(k) + 10);
    win_->HandleMouseUp(30, ButtonTop(k) + 10);
  }

  std::unique_ptr<TTimer> closer_;
  int dialogsSeen_ = 0;
  int quits_ = 0;
};

TEST_F(PlayWindowTest, LevelNameShowsWhileTheLevelWaitsAndGoesWithTheFirstMove) {
  // Amber pixels (the name's colour and the band's inner frame) in the band
  // across the top of the field, which the hero's row leaves free.
  const auto amberInBand = [this] {
    int n = 0;
    for (int y = kFieldY + kCellH; y < kFieldY + 4 * kCellH; ++y)
      for (int x = kFieldX; x < kFieldX + kCols * kCellW; ++x) n += win_->Surface.GetPixel(x, y) == clr::PanelAmber;
    return n;
  };
  // The level without a name: nothing new is drawn.
  Open();
  StartGame();
  Frames(2);
  EXPECT_EQ(amberInBand(), 0);
  win_.reset();

  std::ofstream(Folder() + "Level Maps/Test.names") << "The Long Walk\tRun right for the chest.\n";
  Open();
  StartGame();
  Frames(2);
  const int shown = amberInBand();
  EXPECT_GT(shown, 2 * kCols * kCellW);  // more than the frame: the name is written in it
  EXPECT_EQ(win_->Surface.GetPixel(kFieldX + 1, kFieldY + kCellH + 1), clr::PanelAmber);
  // A first move that is refused (up, no ladder) keeps it; a real move ends it.
  win_->HandleKeyDown(38, 0);
  Frames(2);
  EXPECT_EQ(amberInBand(), shown);
  win_->HandleKeyDown(39, 0);
  Frames(2);
  EXPECT_NE(Game.Hero.State, asWaiting);
  EXPECT_EQ(amberInBand(), 0);
}

// A hint writes keys as placeholders, and the band shows the player's own
// binding: drawn the same as a hint that spells the bound key out.
TEST_F(PlayWindowTest, HintNamesThePlayersOwnKeys) {
  const auto field = [this](const std::string& hint) {
    std::ofstream(Folder() + "Level Maps/Test.names") << "The Long Walk\t" << hint << "\n";
    Open();
    StartGame();
    Game.Options.KeyBindings[5] = {kCtrlBit, 81};  // dig left: Ctrl+Q
    Frames(2);
    EXPECT_TRUE(win_->LevelNameShown());
    TBitmap shot = win_->Surface;
    win_.reset();
    return shot;
  };
  const TBitmap placeholder = field("Dig with {dig left} here.");
  const TBitmap spelt = field("Dig with Ctrl+Q here.");
  const TBitmap literal = field("Dig with {dig left!} here.");
  EXPECT_TRUE(SameBlock(placeholder, kFieldX, kFieldY, spelt, kFieldX, kFieldY, kIrisWidth, kIrisHeight));
  EXPECT_FALSE(SameBlock(placeholder, kFieldX, kFieldY, literal, kFieldX, kFieldY, kIrisWidth, kIrisHeight));
}

// The band gives way after four seconds so that the whole cave can be
// surveyed before the first move; Tab shows it again while the level waits.
TEST_F(PlayWindowTest, LevelNameGivesWayToTheCaveAndTabBringsItBack) {
  std::uint64_t now = 1000;
  Application().SetClockOverride([&now] { return now; });
  std::ofstream(Folder() + "Level Maps/Test.names") << "The Long Walk\tRun right for the chest.\n";
  TfrmMain& w = Open();
  StartGame();
  Frames(2);
  const TBitmap withBand = w.Surface;
  EXPECT_TRUE(w.LevelNameShown());
  now += 3900;
  Application().ProcessEvents(0);
  Frames(1);
  EXPECT_TRUE(w.LevelNameShown()) << "still there before four seconds";
  now += 200;
  Application().ProcessEvents(0);
  Frames(1);
  EXPECT_FALSE(w.LevelNameShown());
  EXPECT_EQ(Game.Hero.State, asWaiting) << "the level still waits for its first move";
  EXPECT_TRUE(SameBlock(w.Surface, 0, 0, w.DrawWhole(), 0, 0, kPlayWidth, kPlayHeight));
  int differ = 0;
  for (int y = kFieldY; y < kFieldY + kIrisHeight; ++y)
    for (int x = kFieldX; x < kFieldX + kIrisWidth; ++x)
      differ += !(w.Surface.GetPixel(x, y) == withBand.GetPixel(x, y));
  EXPECT_GT(differ, 1000) << "the cave under the band is shown";
  w.HandleKeyDown(TfrmMain::kLevelNameKey, 0);
  Frames(1);
  EXPECT_TRUE(w.LevelNameShown());
  EXPECT_TRUE(SameBlock(w.Surface, kFieldX, kFieldY, withBand, kFieldX, kFieldY, kIrisWidth, kIrisHeight));
  EXPECT_EQ(Game.Hero.State, asWaiting) << "Tab is no move";
  Application().SetClockOverride(nullptr);
}

// A paused game says so over the playfield, and costs no frames meanwhile; a
// speed key shows the new speed in the status area for two seconds.
TEST_F(PlayWindowTest, PauseAndSpeedChangesAreShown) {
  std::uint64_t now = 1000;
  Application().SetClockOverride([&now] { return now; });
  const auto amberIn = [this](const TRect& r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) n += win_->Surface.GetPixel(x, y) == clr::PanelAmber;
    return n;
  };
  const TRect middle{kFieldX + kIrisWidth / 2 - 100, kFieldY + kIrisHeight / 2 - 30, kFieldX + kIrisWidth / 2 + 100,
                     kFieldY + kIrisHeight / 2 + 30};
  const TRect status{520, 44, 640, 64};
  TfrmMain& w = Open();
  StartGame();
  w.HandleKeyDown(39, 0);  // the first move: the level's band goes
  Frames(3);
  EXPECT_EQ(amberIn(middle), 0);
  w.HandleKeyDown(27, 0);  // Esc pauses
  ASSERT_EQ(Game.State, gsPaused);
  Frames(1);
  EXPECT_GT(amberIn(middle), 100) << "PAUSED over the playfield";
  w.Frame();  // with its present, so that the next frame knows what is on show
  w.Frame();
  EXPECT_FALSE(w.LastFrameChanged()) << "drawn once: a paused game changes nothing per frame";
  w.HandleKeyDown(27, 0);
  Frames(1);
  EXPECT_EQ(amberIn(middle), 0);

  Game.Options.Speed = 5;
  EXPECT_EQ(amberIn(status), 0);
  w.HandleKeyDown(109, 0);  // keypad -
  EXPECT_EQ(w.SpeedShown(), 4);
  Frames(1);
  const int shown = amberIn(status);
  EXPECT_GT(shown, 20) << "Speed 4 of 5";
  now += 1900;
  Application().ProcessEvents(0);
  Frames(1);
  EXPECT_EQ(amberIn(status), shown);
  now += 200;
  Application().ProcessEvents(0);
  Frames(1);
  EXPECT_EQ(w.SpeedShown(), 0);
  EXPECT_EQ(amberIn(status), 0);
  Application().SetClockOverride(nullptr);
}

// High Scores opened before any game draw no hero at the corner and no ground
// bar: with no game there is nothing to pause under the table.
TEST_F(PlayWindowTest, HighScoresBeforeAnyGameLeaveThePictureAsItWas) {
  TfrmMain& w = Open();
  ASSERT_EQ(Game.State, gsNone);
  Frames(1);
  const TBitmap before = w.DrawWhole();
  std::uint8_t under = 255;
  TBitmap picture;
  closer_ = Soon([&] {
    under = Game.State;
    picture = w.DrawWhole();
    if (TOverlay* o = w.TopOverlay()) o->OverlayKeyDown(TKeyEvent{27, 0, false});
  });
  w.HandleKeyDown(13, 0);  // Enter: the high scores
  EXPECT_EQ(under, gsNone);
  ASSERT_EQ(picture.Width(), kPlayWidth);
  EXPECT_TRUE(SameBlock(picture, 0, 0, before, 0, 0, kPlayWidth, kPlayHeight));
  EXPECT_EQ(Game.State, gsNone);
}

TEST_F(PlayWindowTest, TheLongestNameAndAHintWithoutSpacesStayInsideTheBand) {
  Open();
  StartGame();
  Frames(2);
  const TBitmap plain = win_->Surface;
  win_.reset();
  // The longest name there is (40 of the widest letter) and a hint of one
  // 200-letter word.
  std::ofstream(Folder() + "Level Maps/Test.names") << std::string(40, 'W') << "\t" << std::string(200, 'M') << "\n";
  Open();
  StartGame();
  Frames(2);
  const TBitmap& shown = win_->Surface;
  // The band: the rows where its brown frame runs down the field's left edge.
  int top = -1, bottom = -1;
  for (int y = kFieldY; y < kFieldY + kRows * kCellH; ++y)
    if (shown.GetPixel(kFieldX, y) == clr::PanelBrown && plain.GetPixel(kFieldX, y) != clr::PanelBrown) {
      if (top < 0) top = y;
      bottom = y;
    }
  ASSERT_GE(top, 0) << "no band";
  EXPECT_LT(bottom, kFieldY + kRows * kCellH) << "the band leaves the field";
  const int left = kFieldX, right = kFieldX + kCols * kCellW - 1;
  int written = 0, outside = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = 0; x < kPlayWidth; ++x) {
      const TColor c = shown.GetPixel(x, y);
      if (x < left || x > right) {
        outside += c != plain.GetPixel(x, y);  // past the band, as without it
      } else if (y > top + 1 && y < bottom - 1 &&
                 (x == left + 2 || x == right - 2 || x == left + 1 || x == right - 1)) {
        // The frame's inner line and the black beside it are whole.
        outside += c != (x == left + 1 || x == right - 1 ? clr::PanelAmber : clr::Black);
      } else if (x > left + 2 && x < right - 2) {
        written += c != clr::Black;
      }
    }
  EXPECT_EQ(outside, 0) << "text runs over the band's frame or past it";
  EXPECT_GT(written, 2000) << "the name and the hint are written";
}

// ---- drawing --------------------------------------------------------------------

TEST_F(PlayWindowTest, TrapDoorLooksLikeBrickAndHiddenLadderIsInvisibleInPlayButNotInDesigner) {
  TfrmMain& w = Open();
  StartGame();
  Frames(1);
  const TBitmap brick = LoadAsset("DiggableFloor.png");
  const TBitmap original = LoadAsset("Original.png");
  const TPoint trap = CellToPixel(15, 2), hidden = CellToPixel(13, 2);
  EXPECT_TRUE(SameBlock(w.Surface, trap.X, trap.Y, brick, 0, 0, kCellW, kCellH));
  EXPECT_TRUE(SameBlock(w.Surface, hidden.X, hidden.Y, original, hidden.X, hidden.Y, kCellW, kCellH));

  // The designer shows both with their own pictures.
  Game.State = gsDesigning;
  w.RebuildBackground();
  EXPECT_TRUE(SameBlock(w.Background, trap.X, trap.Y, LoadAsset("TrapDoor.png"), 0, 0, kCellW, kCellH));
  EXPECT_TRUE(SameBlock(w.Background, hidden.X, hidden.Y, LoadAsset("HiddenLadder.png"), 0, 0, kCellW, kCellH));
}

TEST_F(PlayWindowTest, ScoreLivesAndLevelAreDrawnAsZeroPaddedDigits) {
  TfrmMain& w = Open();
  Game.Score = 250;
  Game.Lives = 3;
  Game.Level = 7;
  Frames(1);
  const TBitmap digits = LoadAsset("Digits.png");
  auto expectDigits = [&](const std::string& text, int x) {
    for (size_t i = 0; i < text.size(); ++i)
      EXPECT_TRUE(SameBlock(w.Surface, x + 18 * static_cast<int>(i), 444, digits, 18 * (text[i] - '0'), 0, 18, 16))
          << text << " digit " << i;
  };
  expectDigits("0000250", 182);
  expectDigits("003", 380);
  expectDigits("007", 562);
}

TEST_F(PlayWindowTest, IrisKeepsTheDiscBlacksTheRestOfThePlayfieldAndLeavesTheFrame) {
  struct Case {
    std::uint8_t state;
    int sizeAfter;
  };
  for (const Case c : {Case{gsLoading, 310}, Case{gsEnding, 290}}) {
    TfrmMain& w = Open();
    w.Background.FillRect({0, 0, kPlayWidth, kPlayHeight}, clr::Red);
    RedrawBackground = true;
    Game.State = c.state;
    Game.IrisSize = 300;  // radius 150 around the playfield's middle (351, 244)
    Frames(1);
    SCOPED_TRACE(GameStateName(c.state));
    EXPECT_EQ(w.Surface.GetPixel(351, 244), clr::Red);        // centre
    EXPECT_EQ(w.Surface.GetPixel(351 + 145, 244), clr::Red);  // just inside the rim
    EXPECT_EQ(w.Surface.GetPixel(351 + 155, 244), clr::Black);
    EXPECT_EQ(w.Surface.GetPixel(75, 72), clr::Black);  // playfield corner
    EXPECT_EQ(w.Surface.GetPixel(70, 244), clr::Red);   // left of the playfield
    EXPECT_EQ(w.Surface.GetPixel(631, 244), clr::Red);  // right of it
    EXPECT_EQ(w.Surface.GetPixel(351, 67), clr::Red);   // above it
    EXPECT_EQ(Game.IrisSize, c.sizeAfter);
  }
}

TEST_F(PlayWindowTest, OverlaysFollowTheDiagnosticAndMaintenanceSwitches) {
  struct Case {
    bool debug, editProtected, writability, stateAndFps;
  };
  TfrmMain& w = Open();
  Frames(1);
  const TBitmap plain = w.Surface;
  const TRect writability{410, 3, 470, 16}, stateText{475, 3, 560, 16}, fps{580, 3, 640, 16};
  for (const Case c : {Case{false, false, false, false}, Case{false, true, true, false}, Case{true, false, true, true},
                       Case{true, true, true, true}}) {
    Game.ShowDebug = c.debug;
    Game.EditProtected = c.editProtected;
    Frames(1);
    SCOPED_TRACE(std::to_string(c.debug) + "/" + std::to_string(c.editProtected));
    EXPECT_EQ(BlockChanged(w.Surface, plain, writability), c.writability);
    EXPECT_EQ(BlockChanged(w.Surface, plain, stateText), c.stateAndFps);
    EXPECT_EQ(BlockChanged(w.Surface, plain, fps), c.stateAndFps);
  }
}

TEST_F(PlayWindowTest, HeroIsDrawnWhereTheEngineMovedHim) {
  TfrmMain& w = Open();
  StartGame();
  const TPoint start{Game.Hero.X, Game.Hero.Y};
  EXPECT_EQ(start, CellToPixel(14, 10));
  w.HandleKeyDown(39, 0);  // Right arrow
  EXPECT_EQ(Game.State, gsPlaying);
  Frames(13);  // two cells at six frames a cell, and one more step
  ASSERT_GT(Game.Hero.X, start.X + kCellW);
  EXPECT_EQ(Game.Hero.Y, start.Y);

  TBitmap sprite(kCellW, kCellH);
  TBitmap heroStrip = LoadAsset("Hero.png");
  sprite.CopyRect(0, 0, heroStrip, {20 * HeroImage(), 0, 20 * HeroImage() + 20, 22});
  int checked = 0;
  for (int y = 0; y < kCellH; ++y)
    for (int x = 0; x < kCellW; ++x) {
      const TColor p = sprite.GetPixel(x, y);
      if (p == clr::Black) continue;  // transparent
      EXPECT_EQ(w.Surface.GetPixel(Game.Hero.X + x, Game.Hero.Y + y), p) << x << ", " << y;
      ++checked;
    }
  EXPECT_GT(checked, 20);
  // He has left his start cell: it shows the background again.
  EXPECT_TRUE(SameBlock(w.Surface, start.X, start.Y, w.Background, start.X, start.Y, kCellW, kCellH));
}

TEST_F(PlayWindowTest, DugHoleCoversTheCellAboveWhileDiggingAndIsDrawnInPlaceWhileClosing) {
  TfrmMain& w = Open();
  StartGame();
  w.HandleKeyDown(88, 0);  // X: dig right, the brick at (15, 11)
  for (int i = 0; i < 4 && Game.Holes.empty(); ++i) Frames(1);
  ASSERT_EQ(Game.Holes.size(), 1u);
  Frames(1);
  const TBitmap holes = LoadAsset("Holes.png");
  const THole* h = &Game.Holes.front();
  ASSERT_TRUE(h->Digging);
  const TPoint cell = CellToPixel(15, 11);
  EXPECT_TRUE(SameBlock(w.Surface, cell.X, cell.Y - kCellH, holes, 20 * HoleImage(*h), 0, 20, 44));

  for (int i = 0; i < 400 && !Game.Holes.empty() && !Game.Holes.front().Closing; ++i) Frames(1);
  ASSERT_FALSE(Game.Holes.empty());
  h = &Game.Holes.front();
  ASSERT_TRUE(h->Closing);
  EXPECT_TRUE(SameBlock(w.Surface, cell.X, cell.Y, holes, 20 * HoleImage(*h), 0, 20, 22));
}

TEST_F(PlayWindowTest, GameOverFrameIsDrawnAtItsPlace) {
  TfrmMain& w = Open();
  Game.State = gsGameOver;
  Game.GameOverCycles = 0;  // the animation has ended on its first frame
  Frames(1);
  EXPECT_TRUE(SameBlock(w.Surface, 254, 226, LoadAsset("GameOver.png"), 0, 0, 180, 35));
}

TEST_F(PlayWindowTest, MissingAssetFileIsAStartupErrorNamingIt) {
  fs::remove(folder_ / "Assets");
  fs::create_directory(folder_ / "Assets");
  for (const auto& e : fs::directory_iterator(kProgramDir + "Assets"))
    if (e.path().filename() != "Ladder.png") fs::copy(e.path(), folder_ / "Assets" / e.path().filename());
  try {
    Open();
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find("Ladder.png"), std::string::npos) << e.what();
  }
  EXPECT_EQ(&Host(), &Host());  // the rules still have a host to call
  Host().PlaySound(2);          // the do-nothing one, not a destroyed window
}

// ---- dialogs opened inside a frame ------------------------------------------------

// Drops the effective user to "nobody" for a scope when the tests run as
// root, so that a file without write permission cannot be written.
class TUnprivileged {
 public:
  TUnprivileged() : root_(::geteuid() == 0) {
    if (root_ && ::seteuid(65534) != 0) root_ = false;
  }
  ~TUnprivileged() {
    if (root_) {
      EXPECT_EQ(::seteuid(0), 0);
    }
  }

 private:
  bool root_;
};

// Two levels whose hero starts on the top row beside the only chest: one
// step right takes it and the next completes the level.
const char* const kTopRowSet = R"(level
C$..........................
============================
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
============================
level
.C$.........................
============================
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
............................
============================
)";

TEST_F(PlayWindowTest, AMessageShownInsideAFrameRunsNoGameStepUnderItAndTheLevelEndsOnce) {
  // The set file cannot be written: completing level 1 reports it from
  // inside the frame. Frames keep ticking under the message box on the
  // simulated clock; they must only draw.
  const TTextParseResult set = ParseTextLevels(kTopRowSet);
  ASSERT_TRUE(set.Ok) << set.Error;
  ASSERT_TRUE(RewriteSet("Top", set.Levels));
  const std::string setFile = Folder() + "Level Maps/Top.lms";
  fs::permissions(setFile, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::vector<std::uint8_t> stored = ReadFile(setFile);

  TfrmMain& w = Open();
  Game.MapSetName = "Top";
  w.Show();
  std::uint64_t now = 1000000;
  Application().SetClockOverride([&now] { return now += 20; });  // every reading moves time on
  std::vector<std::string> shown;
  int ticksUnderBox = 0;
  std::int32_t pendingUnderBox = -1, livesUnderBox = -1;
  std::uint8_t stateUnderBox = gsNone;
  TBitmap pictureUnderBox;
  Application().SetMessageHandler([&](const std::string& text) {
    shown.push_back(text);
    const std::int32_t pending = Game.PendingScore, lives = Game.Lives;
    TTimer closer(40);
    closer.OnTimer = [&] {
      // The game stands still under the box while its picture is shown whole.
      ++ticksUnderBox;
      pendingUnderBox = Game.PendingScore - pending;
      livesUnderBox = Game.Lives - lives;
      stateUnderBox = Game.State;
      if (ticksUnderBox < 25) return;
      closer.Stop();
      pictureUnderBox = w.Shown();
      if (TOverlay* box = w.TopOverlay()) box->OverlayKeyDown(TKeyEvent{13, 0, false});
    };
    closer.Start();
    ShowMessageBox(text);
  });

  {
    TUnprivileged nobody;
    PressButton(btnPlay);
    for (int i = 0; i < 200 && Game.State != gsReady; ++i) Application().ProcessEvents(0);
    ASSERT_EQ(Game.State, gsReady);
    w.HandleKeyDown(39, 0);  // right: takes the chest, then leaves by the top row
    for (int i = 0; i < 2000 && !(Game.Level == 2 && Game.State == gsReady); ++i) Application().ProcessEvents(0);
  }
  InstallMessageBox();

  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(setFile), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find(std::strerror(EACCES)), std::string::npos) << shown[0];
  EXPECT_GE(ticksUnderBox, 25);
  EXPECT_EQ(pendingUnderBox, 0);
  EXPECT_EQ(livesUnderBox, 0);
  EXPECT_EQ(stateUnderBox, gsPlaying);
  // Under the box: the whole picture of the game, lives "005" included, not
  // the frame's half-drawn surface.
  const TBitmap digits = LoadAsset("Digits.png");
  EXPECT_TRUE(SameBlock(pictureUnderBox, 380 + 36, 444, digits, 18 * 5, 0, 18, 16));

  EXPECT_EQ(Game.Level, 2);
  EXPECT_EQ(Game.State, gsReady);
  EXPECT_EQ(Game.Lives, 6);
  EXPECT_EQ(Game.Score + Game.PendingScore, 250 + 1500);
  EXPECT_EQ(ReadFile(setFile), stored);
}

// ---- keys and buttons ---------------------------------------------------------------

TEST_F(PlayWindowTest, KeysActByState) {
  struct Case {
    const char* what;
    std::uint8_t state, resume;
    std::uint16_t key;
    std::uint8_t shift;
    std::uint8_t wantState, wantDir;
  };
  const Case cases[] = {
      {"first move starts the level and is obeyed", gsReady, 0, 37, 0, gsPlaying, dirLeft},
      {"first dig too", gsReady, 0, 88, 0, gsPlaying, reqDigRight},
      {"kill does nothing while ready", gsReady, 0, 65, 4, gsReady, dirNone},
      {"Ctrl alone stops the hero", gsPlaying, 0, 17, 4, gsPlaying, reqStop},
      {"bindings match modifiers exactly", gsPlaying, 0, 37, 1, gsPlaying, reqStop},
      {"a move while digging is kept for later", gsDigLeft, 0, 38, 0, gsDigLeft, dirUp},
      {"Esc pauses a running game", gsPlaying, 0, 27, 0, gsPaused, dirNone},
      {"Esc does not pause an opening level", gsLoading, 0, 27, 0, gsLoading, dirNone},
      {"Esc resumes the state before the pause", gsPaused, gsDigRight, 27, 0, gsDigRight, dirNone},
      {"moves do nothing while paused", gsPaused, gsPlaying, 37, 0, gsPaused, dirNone},
      {"the high-score table pauses and resumes", gsPlaying, 0, 13, 0, gsPlaying, dirNone},
      {"the high-score table leaves a pause alone", gsPaused, gsDigLeft, 13, 0, gsPaused, dirNone},
      {"end game ends a ready level", gsReady, 0, 82, 4, gsGameOver, dirNone},
      {"end game is ignored when over", gsGameOver, 0, 82, 4, gsGameOver, dirNone},
      {"skip level closes the iris", gsPlaying, 0, 54, 4, gsEnding, dirNone},
      {"skip level is ignored while paused", gsPaused, gsPlaying, 54, 4, gsPaused, dirNone},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game.State = c.state;
    Game.ResumeState = c.resume;
    Game.Hero.Dir = dirNone;
    Game.ScoreEligible = true;
    if (c.key == 13) CloseNextDialog();  // the table opens modally
    win_->HandleKeyDown(c.key, c.shift);
    EXPECT_EQ(Game.State, c.wantState);
    EXPECT_EQ(Game.Hero.Dir, c.wantDir);
  }
  // The cheats cost the game its eligibility.
  Game.State = gsPlaying;
  Game.Lives = 2;
  Game.ScoreEligible = true;
  win_->HandleKeyDown(50, 4);  // Ctrl+2
  EXPECT_EQ(Game.Lives, 3);
  EXPECT_FALSE(Game.ScoreEligible);
}

TEST_F(PlayWindowTest, KeysWithoutABindingStopTheHeroWhateverTheirCode) {
  // The Menu key, a Super key, the key left of Z, a media key and a key with
  // no code at all, as SDL delivers them to the window.
  struct TCase {
    SDL_Keycode sym;
    SDL_Scancode scan;
  };
  TfrmMain& w = Open();
  for (const TCase c : {TCase{SDLK_APPLICATION, SDL_SCANCODE_APPLICATION}, TCase{SDLK_LGUI, SDL_SCANCODE_LGUI},
                        TCase{SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH}, TCase{SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP},
                        TCase{SDLK_UNKNOWN, SDL_SCANCODE_INTERNATIONAL5}}) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scan));
    Game.State = gsPlaying;
    Game.Hero.Dir = dirLeft;
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = w.Id();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = c.sym;
    e.key.keysym.scancode = c.scan;
    w.HandleEvent(e);
    EXPECT_EQ(Game.Hero.Dir, reqStop);
  }
}

TEST_F(PlayWindowTest, HiddenChordsToggleTheSwitchesAndGiveNoCommand) {
  TfrmMain& w = Open();
  Game.Options.KeyBindings[1] = {7, 68};  // Move left on the diagnostics chord itself
  Game.State = gsPlaying;
  w.HandleKeyDown(68, 7);
  EXPECT_TRUE(Game.ShowDebug);
  EXPECT_EQ(Game.Hero.Dir, reqStop);  // no move left: the chord is no command
  w.HandleKeyDown(68, 7);
  EXPECT_FALSE(Game.ShowDebug);
  w.HandleKeyDown(87, 7);
  EXPECT_TRUE(Game.EditProtected);
  EXPECT_FALSE(Game.ShowDebug);
  w.HandleKeyDown(68, 6);  // Ctrl+Alt only: not the chord
  w.HandleKeyDown(87, 5);
  EXPECT_FALSE(Game.ShowDebug);
  EXPECT_TRUE(Game.EditProtected);
}

TEST_F(PlayWindowTest, SpeedKeysSetTheFrameIntervalAndWriteOnlyAChange) {
  struct Case {
    std::uint8_t state;
    std::int32_t speed;
    std::uint16_t key;
    std::int32_t wantSpeed;
    int wantInterval;
    bool written;
  };
  TfrmMain& w = Open();
  for (const Case c :
       {Case{gsPlaying, 3, 107, 4, 28, true}, Case{gsNone, 3, 109, 2, 66, true}, Case{gsPaused, 5, 107, 5, 20, false},
        Case{gsGameOver, 1, 109, 1, 100, false}, Case{gsLoading, 2, 109, 1, 100, true}}) {
    SCOPED_TRACE(std::to_string(c.speed) + " key " + std::to_string(c.key));
    fs::remove(OptionsFilePath());
    Game.State = c.state;
    Game.Options.Speed = c.speed;
    w.DXTimer.SetInterval(1);
    w.HandleKeyDown(c.key, 0);
    EXPECT_EQ(Game.Options.Speed, c.wantSpeed);
    EXPECT_EQ(w.DXTimer.Interval(), c.wantInterval);
    ASSERT_EQ(fs::exists(OptionsFilePath()), c.written);
    if (c.written) {
      EXPECT_EQ(ReadFile(OptionsFilePath()).at(4), c.wantSpeed);
    }
  }
}

TEST_F(PlayWindowTest, SoundAndMusicSwitchesClickOnceAndAreSaved) {
  TfrmMain& w = Open();
  Game.Options.SoundOn = 1;
  int before = w.EffectsPlayed();
  w.HandleKeyDown(83, 4);  // Ctrl+S: off, the click before the switch
  EXPECT_EQ(Game.Options.SoundOn, 0);
  EXPECT_EQ(w.EffectsPlayed() - before, 1);
  EXPECT_EQ(ReadFile(OptionsFilePath()).at(1), 0);
  before = w.EffectsPlayed();
  PressButton(btnSound);  // on again: the click after the switch
  EXPECT_EQ(Game.Options.SoundOn, 1);
  EXPECT_EQ(w.EffectsPlayed() - before, 1);
  EXPECT_EQ(w.LastEffect(), sndButtonClick);
  EXPECT_EQ(ReadFile(OptionsFilePath()).at(1), 1);

  PressButton(btnMusic);
  EXPECT_EQ(Game.Options.MusicOn, 1);
  EXPECT_EQ(ReadFile(OptionsFilePath()).at(0), 1);
  w.HandleKeyDown(77, 4);  // Ctrl+M
  EXPECT_EQ(Game.Options.MusicOn, 0);
  EXPECT_EQ(ReadFile(OptionsFilePath()).at(0), 0);
}

TEST_F(PlayWindowTest, IllegalActionWithEffectsOffShowsTheNotice) {
  TfrmMain& w = Open();
  Game.Options.SoundOn = 0;
  NoticeText.clear();
  w.PlaySound(sndButtonClick);
  EXPECT_EQ(NoticeText, "");
  EXPECT_EQ(w.EffectsPlayed(), 0);
  w.PlaySound(sndIllegalAction);  // a refusal that has no reason to give
  EXPECT_EQ(NoticeText, "Illegal action");
  EXPECT_EQ(w.EffectsPlayed(), 0);
}

// A refusal that has a reason says it in the notice, with the buzz when
// effects are on and in place of the bare "Illegal action" when they are off.
TEST_F(PlayWindowTest, RefusalsSayWhy) {
  struct Case {
    const char* what;
    std::uint8_t state;
    bool cheated;
    std::function<void(TfrmMain&)> act;
    const char* reason;
  };
  const Case cases[] = {
      {"Play during a game", gsPlaying, false, [](TfrmMain& w) { w.ButtonClick(btnPlay); },
       "A game is being played: end it before starting another"},
      {"Quit during a game", gsPlaying, false, [](TfrmMain& w) { w.ButtonClick(btnQuit); },
       "End the game before you quit"},
      {"End with no game", gsNone, false, [](TfrmMain& w) { w.ButtonClick(btnEnd); }, "There is no game to end"},
      {"Pause with no game", gsGameOver, false, [](TfrmMain& w) { w.ButtonClick(btnPause); },
       "There is no game to pause"},
      {"Save after a cheat key", gsPaused, true,
       [](TfrmMain& w) { TfrmExtras(w).ButtonClick(TfrmExtras::btnSaveGame); },
       "A game changed by a cheat key cannot be saved"},
      {"a map set during a game", gsPaused, false,
       [](TfrmMain& w) { TfrmExtras(w).ButtonClick(TfrmExtras::btnLevelMapSet); },
       "The map set can be changed only when no game is being played"},
  };
  TfrmMain& w = Open();
  int quits = 0;
  w.OnQuit = [&] { ++quits; };
  for (const int sound : {1, 0}) {
    for (const Case& c : cases) {
      Game.Options.SoundOn = sound;
      Game.State = c.state;
      Game.ScoreEligible = !c.cheated;
      Game.Cheated = c.cheated;
      NoticeText.clear();
      const int before = w.EffectsPlayed();
      c.act(w);
      EXPECT_EQ(NoticeText, c.reason) << c.what << ", sound " << sound;
      EXPECT_EQ(w.EffectsPlayed() - before, sound) << c.what << ": the buzz only with effects on";
      if (sound) {
        EXPECT_EQ(w.LastEffect(), sndIllegalAction) << c.what;
      }
    }
  }
  EXPECT_EQ(quits, 0);
}

TEST_F(PlayWindowTest, ButtonsActByState) {
  struct Case {
    const char* what;
    std::uint8_t state;
    int button;
    std::uint8_t wantState;
    int wantSound;
    int wantQuits;
    int wantDialogs = 0;
  };
  const Case cases[] = {
      {"Play starts a new game", gsNone, btnPlay, gsLoading, sndStartGame, 0},
      {"Play after game over too", gsGameOver, btnPlay, gsLoading, sndStartGame, 0},
      {"Play is refused during a game", gsPlaying, btnPlay, gsPlaying, sndIllegalAction, 0},
      {"End ends a paused game", gsPaused, btnEnd, gsGameOver, sndGameOver, 0},
      {"End ends an opening level", gsLoading, btnEnd, gsGameOver, sndGameOver, 0},
      {"End is refused without a game", gsNone, btnEnd, gsNone, sndIllegalAction, 0},
      {"Pause is refused without a game", gsGameOver, btnPause, gsGameOver, sndIllegalAction, 0},
      {"Pause freezes an opening iris", gsLoading, btnPause, gsPaused, sndButtonClick, 0},
      {"Extras pauses around the menu", gsPlaying, btnExtras, gsPlaying, sndButtonClick, 0, 1},
      {"Extras leaves a pause alone", gsPaused, btnExtras, gsPaused, sndButtonClick, 0, 1},
      {"Quit is refused during a game", gsReady, btnQuit, gsReady, sndIllegalAction, 0},
      {"Quit leaves when no game runs", gsGameOver, btnQuit, gsGameOver, sndButtonClick, 1},
  };
  TfrmMain& w = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game.State = c.state;
    Game.ResumeState = gsReady;
    ExtrasResumeState = gsReady;
    Game.Level = 0;
    quits_ = 0;
    dialogsSeen_ = 0;
    std::uint8_t stateInMenu = gsNone;
    if (c.wantDialogs) {
      CloseNextDialog();
      const auto close = std::move(closer_->OnTimer);
      closer_->OnTimer = [&stateInMenu, close] {
        stateInMenu = Game.State;
        close();
      };
    }
    PressButton(c.button);
    EXPECT_EQ(Game.State, c.wantState);
    EXPECT_EQ(w.LastEffect(), c.wantSound);
    EXPECT_EQ(quits_, c.wantQuits);
    EXPECT_EQ(dialogsSeen_, c.wantDialogs);
    if (c.wantDialogs) {
      EXPECT_EQ(stateInMenu, gsPaused);
    }
  }
}

TEST_F(PlayWindowTest, ButtonHitBoxesIncludeBothEdges) {
  struct Case {
    int x, y, want;
  };
  for (const Case c : {Case{15, 60, 1}, Case{50, 94, 1}, Case{14, 60, 0}, Case{51, 60, 0}, Case{30, 95, 0},
                       Case{30, 119, 0}, Case{30, 120, 2}, Case{30, 454, 7}, Case{30, 455, 0}, Case{30, 59, 0}}) {
    EXPECT_EQ(TfrmMain::ButtonAt(c.x, c.y), c.want) << c.x << ", " << c.y;
  }
}

TEST_F(PlayWindowTest, PauseBegunByOneControlIsEndedByTheOther) {
  struct Case {
    const char* what;
    std::uint8_t state;
    bool escFirst;
  };
  TfrmMain& w = Open();
  for (const Case c : {Case{"Esc, then the button", gsPlaying, true}, Case{"Esc while digging", gsDigRight, true},
                       Case{"the button, then Esc", gsDigLeft, false},
                       Case{"the button during the iris, then Esc", gsLoading, false}}) {
    SCOPED_TRACE(c.what);
    Game.State = c.state;
    Game.ResumeState = gsGameOver;  // stale values of an earlier pause
    ExtrasResumeState = gsNone;
    if (c.escFirst) w.HandleKeyDown(27, 0);
    else PressButton(btnPause);
    ASSERT_EQ(Game.State, gsPaused);
    if (c.escFirst) PressButton(btnPause);
    else w.HandleKeyDown(27, 0);
    EXPECT_EQ(Game.State, c.state);
  }
}

TEST_F(PlayWindowTest, HoverLightsTheButtonAndDragMovesOnlyAWindowedWindow) {
  TfrmMain& w = Open();
  w.HandleMouseMove(30, 130);
  EXPECT_EQ(Game.HoverButton, btnPause);
  EXPECT_TRUE(Application().HandCursor());
  Frames(1);
  EXPECT_TRUE(SameBlock(w.Surface, 15, 120, LoadAsset("BtnSmallActive.png"), 0, 0, 35, 34));
  w.HandleMouseMove(300, 300);
  EXPECT_EQ(Game.HoverButton, 0);
  EXPECT_FALSE(Application().HandCursor());

  // Windowed: press, drag and release over Play moves the window and plays.
  w.SetPosition(100, 100);
  const int left = w.Left(), top = w.Top();
  w.HandleMouseDown(30, 70);
  w.HandleMouseMove(40, 75);
  EXPECT_EQ(w.Left(), left + 10);
  EXPECT_EQ(w.Top(), top + 5);
  w.HandleMouseUp(30, 70);
  EXPECT_FALSE(w.Dragging);
  EXPECT_EQ(Game.State, gsLoading);

  // Full screen: never moved.
  w.SetFullScreen(true);
  if (!w.FullScreen()) GTEST_SKIP() << "the video driver has no full screen";
  const int fl = w.Left(), ft = w.Top();
  w.HandleMouseDown(30, 70);
  w.HandleMouseMove(60, 90);
  EXPECT_FALSE(w.Dragging);
  EXPECT_EQ(w.Left(), fl);
  EXPECT_EQ(w.Top(), ft);
}

// Where the window system drags the window itself (Wayland): where our own
// drag starts, but not on a button (a click), under a dialog, during a demo
// (a press ends it) or in full screen.
TEST_F(PlayWindowTest, TheWindowSystemDragsThePictureButNotAButtonADialogADemoOrFullScreen) {
  struct TQuietOverlay : TOverlay {
    void PaintOverlay(TBitmap&) override {}
  } dialog;
  TfrmMain& w = Open();
  ASSERT_EQ(w.Scale(), 1);
  EXPECT_TRUE(w.SystemDragAt(300, 20));
  EXPECT_TRUE(w.SystemDragAt(300, 300));  // the playfield
  EXPECT_FALSE(w.SystemDragAt(30, 70));   // Play
  EXPECT_FALSE(w.SystemDragAt(30, 130));  // Pause
  w.PushOverlay(&dialog);
  EXPECT_FALSE(w.SystemDragAt(300, 20));
  w.RemoveOverlay(&dialog);
  w.OnAnyInput = [] {};
  EXPECT_FALSE(w.SystemDragAt(300, 20));
  w.OnAnyInput = nullptr;
  EXPECT_TRUE(w.SystemDragAt(300, 20));
  w.SetFullScreen(true);
  if (!w.FullScreen()) GTEST_SKIP() << "the video driver has no full screen";
  EXPECT_FALSE(w.SystemDragAt(300, 20));
}

// ---- music ----------------------------------------------------------------------------

class PlayWindowMusicTest : public PlayWindowTest {
 protected:
  void AddTunes(const std::vector<std::string>& names) {
    unsigned char note = 60;
    for (const std::string& n : names) {
      const auto bytes = TinyMidi(note++);
      std::ofstream(folder_ / "Music" / n, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
  }
  static std::string Name(const std::string& path) { return fs::path(path).filename().string(); }
  // Lets the event loop run until the tune has ended and the pause begun.
  // The tune plays in real time, as slowly as the machine plays it; the
  // bound only ends a hang.
  bool WaitForPause(TfrmMain& w) {
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!w.tmrMidiPause.Enabled() && std::chrono::steady_clock::now() < hang) Application().ProcessEvents(10);
    return w.tmrMidiPause.Enabled();
  }
};

TEST_F(PlayWindowMusicTest, ShufflesOnlyFromThreeTunesAndReproducesForASeed) {
  AddTunes({"c.mid", "a.mid", "B.MID", "d.mid", "e.mid", "notes.txt"});
  TfrmMain& w = Open();
  w.Random().Seed(42);
  w.LoadTuneList();
  const std::vector<std::string> first = w.TuneList();
  EXPECT_EQ(MusicIndex, 1);  // the first name is open
  w.Random().Seed(42);
  w.LoadTuneList();
  EXPECT_EQ(w.TuneList(), first);
  std::vector<std::string> sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<std::string>{"B.MID", "a.mid", "c.mid", "d.mid", "e.mid"}));
  EXPECT_NE(first, sorted);

  // The caption names the next tune while music is on.
  const TRect caption{410, 16, 520, 30};
  Frames(1);
  const TBitmap silent = w.Surface;
  Game.Options.MusicOn = 1;
  Frames(1);
  EXPECT_TRUE(BlockChanged(w.Surface, silent, caption));

  for (const char* gone : {"c.mid", "d.mid", "e.mid"}) fs::remove(folder_ / "Music" / gone);
  w.LoadTuneList();
  EXPECT_EQ(w.TuneList(), (std::vector<std::string>{"B.MID", "a.mid"}));  // two: by name, no shuffle
}

TEST_F(PlayWindowMusicTest, TwoTunesAlternateWithAPauseOf1500Ms) {
  AddTunes({"b.mid", "a.mid"});
  Game.Options.MusicOn = 1;
  TfrmMain& w = Open();
  w.FormShow();
  if (!w.AudioOk()) GTEST_SKIP() << "no audio device";
  // Showing opened the first name and starting the music the second.
  EXPECT_EQ(Name(w.MidiPlayer().FileName()), "b.mid");
  EXPECT_EQ(MusicIndex, 0);  // the caption names a.mid, the next tune
  if (!w.MidiPlayer().Playing()) GTEST_SKIP() << "MIDI playback unavailable";

  ASSERT_TRUE(WaitForPause(w));
  EXPECT_FALSE(w.MidiPlayer().Playing());
  EXPECT_EQ(w.tmrMidiPause.Interval(), 1500);
  const std::uint64_t due = w.tmrMidiPause.DueAt();
  Application().SetClockOverride([&due] { return due - 1; });
  Application().ProcessEvents(0);
  EXPECT_EQ(Name(w.MidiPlayer().FileName()), "b.mid");
  Application().SetClockOverride([&due] { return due; });
  Application().ProcessEvents(0);
  Application().SetClockOverride(nullptr);
  EXPECT_FALSE(w.tmrMidiPause.Enabled());
  EXPECT_EQ(Name(w.MidiPlayer().FileName()), "a.mid");
  EXPECT_TRUE(w.MidiPlayer().Playing());

  // Switched off during the pause after a tune: nothing follows. On again:
  // exactly one tune, the next one.
  ASSERT_TRUE(WaitForPause(w));
  w.ToggleMusic();
  EXPECT_FALSE(w.tmrMidiPause.Enabled());
  EXPECT_FALSE(w.MidiPlayer().Playing());
  w.ToggleMusic();
  EXPECT_EQ(Name(w.MidiPlayer().FileName()), "b.mid");
  EXPECT_TRUE(w.MidiPlayer().Playing());
  EXPECT_FALSE(w.tmrMidiPause.Enabled());
}

TEST_F(PlayWindowMusicTest, NoMusicFolderMeansSilenceAndTheSwitchStillWorks) {
  fs::remove_all(folder_ / "Music");
  Game.Options.MusicOn = 1;
  TfrmMain& w = Open();
  w.FormShow();
  EXPECT_TRUE(w.TuneList().empty());
  EXPECT_EQ(w.MidiPlayer().FileName(), "");
  EXPECT_FALSE(w.MidiPlayer().Playing());
  Frames(1);  // no caption, no failure
  w.ToggleMusic();
  EXPECT_EQ(Game.Options.MusicOn, 0);
}

TEST_F(PlayWindowMusicTest, ThePlayersOwnTunesArePlayedBesideTheShippedOnes) {
  // The player's files kept apart (an installed game): tunes in the
  // player's own "Music" join the shipped ones; one of a shipped tune's name
  // is played in its place.
  AddTunes({"a.mid", "b.mid"});
  const fs::path own = folder_ / "player";
  fs::create_directories(own / "Music");
  const auto bytes = TinyMidi(70);
  for (const char* n : {"b.mid", "mine.mid"})
    std::ofstream(own / "Music" / n, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::string before = DataFolders.Options;
  DataFolders.Options = own.string() + "/";
  TfrmMain& w = Open();
  w.LoadTuneList();
  std::vector<std::string> names = w.TuneList();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.mid", "b.mid", "mine.mid"}));
  for (size_t i = 0; i < names.size(); ++i) {
    w.OpenNextTune();
    const std::string path = w.MidiPlayer().FileName();
    const bool players = Name(path) != "a.mid";
    EXPECT_EQ(fs::path(path).parent_path(), (players ? own : folder_) / "Music") << path;
  }
  DataFolders.Options = before;
}

TEST_F(PlayWindowMusicTest, MusicOffNeverLoadsTheSynthesizerAndSwitchingItOnDoes) {
  AddTunes({"b.mid", "a.mid"});
  Game.Options.MusicOn = 0;
  const int loaded = TMidiPlayer::TunesLoaded();
  TfrmMain& w = Open();
  w.FormShow();
  Frames(3);
  EXPECT_FALSE(w.MidiPlayer().FileName().empty());  // the first tune is chosen all the same
  EXPECT_FALSE(TMidiPlayer::SynthesizerReady());
  EXPECT_EQ(TMidiPlayer::TunesLoaded(), loaded);
  if (!w.AudioOk()) GTEST_SKIP() << "no audio device";
  w.ToggleMusic();
  EXPECT_TRUE(TMidiPlayer::SynthesizerReady());
  EXPECT_EQ(TMidiPlayer::TunesLoaded(), loaded + 1);
  EXPECT_TRUE(w.MidiPlayer().Playing());
}

// ---- the real sound output ----------------------------------------------------------

// Counts bursts of sound in 16-bit stereo output, apart by 100 ms of silence.
int CountBursts(const std::vector<std::uint8_t>& raw, int rate) {
  const size_t frames = raw.size() / 4;
  int bursts = 0;
  size_t quiet = static_cast<size_t>(rate);  // silence before the start
  for (size_t i = 0; i < frames; ++i) {
    const auto left = static_cast<std::int16_t>(raw[4 * i] | (raw[4 * i + 1] << 8));
    const auto right = static_cast<std::int16_t>(raw[4 * i + 2] | (raw[4 * i + 3] << 8));
    if (std::abs(left) > 64 || std::abs(right) > 64) {
      if (quiet >= static_cast<size_t>(rate / 10)) ++bursts;
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return bursts;
}

TEST_F(PlayWindowTest, ToggleSoundIsHeardExactlyOnceEachWay) {
  // SDL's disk driver writes the mixed output to a file.
  const std::string out = Folder() + "sound.raw";
  const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = oldDriver ? oldDriver : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  TfrmMain& w = Open();
  int freq = 0, channels = 0;
  Uint16 format = 0;
  const bool ok =
      w.AudioOk() && Mix_QuerySpec(&freq, &format, &channels) != 0 && format == AUDIO_S16LSB && channels == 2;
  // Waits until the voice has played out and a further 150 ms of silence
  // has reached the file, however slowly the driver writes it (the bound
  // only ends a hang).
  auto settle = [&] {
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto size = [&] {
      std::error_code e;
      const auto n = fs::file_size(out, e);
      return e ? std::uintmax_t{0} : n;
    };
    while (Mix_Playing(0) != 0 && std::chrono::steady_clock::now() < hang)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::uintmax_t enough = size() + static_cast<std::uintmax_t>(freq) * 4 * 150 / 1000;
    while (size() < enough && std::chrono::steady_clock::now() < hang)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  if (ok) {
    settle();
    w.ToggleSound();  // on -> off
    settle();
    w.ToggleSound();  // off -> on
    settle();
  }
  win_.reset();  // closes the device, flushing the file
  if (oldDriver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  if (!ok) GTEST_SKIP() << "the disk audio driver did not open as 16-bit stereo";
  EXPECT_EQ(CountBursts(ReadFile(out), freq), 2);
}

}  // namespace

// ---- F10 and F1 -----------------------------------------------------------------

TEST_F(PlayWindowTest, F10OpensExtrasAndF1HelpOverThePausedGameUnlessBound) {
  TfrmMain& w = Open();
  w.Show();
  StartGame();
  struct TCase {
    std::uint16_t Key;
    bool Extras;  // else the help
  };
  for (const TCase c : {TCase{121, true}, TCase{112, false}}) {
    bool seen = false;
    std::uint8_t stateUnder = gsNone;
    closer_ = Soon([&] {
      TOverlay* top = win_->TopOverlay();
      seen = c.Extras ? dynamic_cast<TfrmExtras*>(top) != nullptr : dynamic_cast<TfrmHelp*>(top) != nullptr;
      stateUnder = Game.State;
      if (top) top->OverlayKeyDown(TKeyEvent{27, 0, false});
    });
    w.HandleKeyDown(c.Key, 0);
    EXPECT_TRUE(seen) << c.Key;
    EXPECT_EQ(stateUnder, gsPaused) << c.Key;
    EXPECT_EQ(Game.State, gsReady) << c.Key << ": the game goes on as it was";
    EXPECT_FALSE(w.HasOverlays());
  }
  // Bound to a command, the key is that command and opens nothing.
  Game.Options.KeyBindings[cmdSoundToggle] = TKeyBinding{0, 121};
  const auto soundWas = Game.Options.SoundOn;
  w.HandleKeyDown(121, 0);
  EXPECT_NE(Game.Options.SoundOn, soundWas);
  EXPECT_EQ(Game.State, gsReady);
  EXPECT_FALSE(w.HasOverlays());
}

// ---- F2 and Ctrl+Q ---------------------------------------------------------------

TEST_F(PlayWindowTest, F2AndCtrlQAreThePlayAndQuitButtonsUnlessBound) {
  struct TCase {
    const char* what;
    std::uint8_t state;
    std::uint16_t key;
    std::uint8_t shift;
    std::uint8_t wantState;
    int wantSound, wantQuits;
    const char* wantNotice;
  };
  const TCase cases[] = {
      {"F2 starts a game", gsNone, 113, 0, gsLoading, sndStartGame, 0, ""},
      {"F2 after game over too", gsGameOver, 113, 0, gsLoading, sndStartGame, 0, ""},
      {"F2 is refused during a game", gsPlaying, 113, 0, gsPlaying, sndIllegalAction, 0,
       "A game is being played: end it before starting another"},
      {"Shift+F2 is no Play", gsNone, 113, kShiftBit, gsNone, -1, 0, ""},
      {"Ctrl+Q quits outside a game", gsGameOver, 81, kCtrlBit, gsGameOver, sndButtonClick, 1, ""},
      {"Ctrl+Q is refused with its reason during a game", gsReady, 81, kCtrlBit, gsReady, sndIllegalAction, 0,
       TfrmMain::kQuitRefusal},
      {"Q alone is no Quit", gsNone, 81, 0, gsNone, -1, 0, ""},
  };
  TfrmMain& w = Open();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    Game.State = c.state;
    Game.Level = 0;
    quits_ = 0;
    NoticeText.clear();
    const int effects = w.EffectsPlayed();
    w.HandleKeyDown(c.key, c.shift);
    EXPECT_EQ(Game.State, c.wantState);
    if (c.wantSound < 0) EXPECT_EQ(w.EffectsPlayed(), effects);
    else EXPECT_EQ(w.LastEffect(), c.wantSound);
    EXPECT_EQ(quits_, c.wantQuits);
    EXPECT_EQ(NoticeText, c.wantNotice);
  }
  // With effects off the reason alone is shown, in place of "Illegal action".
  Game.Options.SoundOn = 0;
  Game.State = gsPlaying;
  NoticeText.clear();
  w.HandleKeyDown(81, kCtrlBit);
  EXPECT_EQ(NoticeText, TfrmMain::kQuitRefusal);
  Game.Options.SoundOn = 1;

  // Bound to commands, the keys are those commands.
  Game.Options.KeyBindings[cmdSoundToggle] = TKeyBinding{0, 113};
  Game.Options.KeyBindings[cmdMusicToggle] = TKeyBinding{kCtrlBit, 81};
  Game.State = gsNone;
  quits_ = 0;
  const auto sound = Game.Options.SoundOn, music = Game.Options.MusicOn;
  w.HandleKeyDown(113, 0);
  w.HandleKeyDown(81, kCtrlBit);
  EXPECT_NE(Game.Options.SoundOn, sound);
  EXPECT_NE(Game.Options.MusicOn, music);
  EXPECT_EQ(Game.State, gsNone);
  EXPECT_EQ(quits_, 0);
}
