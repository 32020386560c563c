// The start screen's demo under SDL's offscreen video and dummy audio: the
// recordings of a small program folder play one after another in the play
// window (won, lost and stalled levels each hand over to the next, unusable
// ones are passed over), nothing in the folder changes, a key, a click or a
// gamepad button brings the start screen back, and 30 s without input over
// the start screen (on a simulated clock) starts it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/TextLevels.h"
#include "app/Intro.h"
#include "platform/App.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"
#include "platform/Gamepad.h"
#include "platform/Timer.h"
#include "playwindow/Demo.h"
#include "playwindow/Main.h"
#include "windows/WindowFixture.h"

namespace fs = std::filesystem;

namespace {

// Level n: the hero on the top row beside a chest, solid floor below.
std::string QuickSet(int levels) {
  std::string text;
  for (int n = 0; n < levels; ++n) {
    text += "level 1\nC$..........................\n";
    for (int r = 1; r < kRows; ++r) text += std::string(kCols, '=') + "\n";
  }
  return text;
}

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Every plain file under the folder (links to the shared assets left out),
// with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink() || !it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    files[fs::relative(it->path(), folder).string()] = {std::istreambuf_iterator<char>(in),
                                                        std::istreambuf_iterator<char>()};
  }
  return files;
}

class DemoTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    MakeProgramFolder("cw-demo");
    SetFormsFolder(Folder());
    Game = TGameRecord{};
    ReadOptions();  // a player's options file, as the start screen writes it first
    WriteTextSet("Test", QuickSet(3));
  }
  void TearDown() override {
    Game.Demo = false;
    TWindowFixture::TearDown();
  }

  // Level 1 is won, on level 2 the hero gives up his life, on level 3 he
  // walks into the wall and the level never ends; the set has no level 4 and
  // there is no set "Gone".
  void ShipDemos() {
    WriteText(folder_ / "Demos/Test/001.txt", "# Level 001 of Test: with seeds 7 1.\n65 cmdMoveRight\n");
    WriteText(folder_ / "Demos/Test/002.txt", "65 cmdMoveLeft\n70 cmdKillCavewright\n");
    WriteText(folder_ / "Demos/Test/003.txt", "65 cmdMoveLeft\n");
    WriteText(folder_ / "Demos/Test/004.txt", "65 cmdMoveRight\n");
    WriteText(folder_ / "Demos/Test/notes.txt", "not a recording\n");
    WriteText(folder_ / "Demos/Gone/001.txt", "65 cmdMoveRight\n");
  }

  // Ends when the play window has gone (it is destroyed from the loop).
  static void UntilPlayWindowGone(TfrmIntro& intro) {
    for (int i = 0; i < 50 && intro.PlayWindowOpen(); ++i) Application().ProcessEvents(10);
  }

  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  static SDL_Event KeyEvent(std::uint32_t window, SDL_Keycode key, SDL_Scancode scan) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scan;
    return e;
  }
  static SDL_Event MouseEvent(std::uint32_t window, std::uint32_t type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = window;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = window;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
};

// Pixels of the play window's status bar gap, where the demo's mark goes,
// in the amber of the lettering.
int AmberInMarkGap(const TBitmap& b) {
  int n = 0;
  for (int y = 436; y < 470; ++y)
    for (int x = 440; x < 516; ++x)
      if (b.GetPixel(x, y) == clr::PanelAmber) ++n;
  return n;
}

TEST_F(DemoTest, RecordingsPlayInTurnWhateverTheirEndAndTheProgramFolderStaysAsItWas) {
  ShipDemos();
  const auto before = FolderFiles(folder_);
  TfrmIntro intro;
  intro.Start();
  ASSERT_TRUE(intro.StartDemo());
  TfrmMain* play = intro.PlayWindowOpen();
  ASSERT_NE(play, nullptr);
  EXPECT_FALSE(intro.Visible());
  EXPECT_FALSE(intro.IdleCounting());
  ASSERT_NE(intro.Demo(), nullptr);
  const TDemoProgress& progress = *intro.Demo();
  EXPECT_TRUE(Game.Demo);
  EXPECT_EQ(Game.MapSetName, "Test");

  // "Gone" and level 4 cannot be played: passed over, round and round.
  std::vector<int> levels{Game.Level};
  for (int frame = 0; frame < 3000 && progress.Started < 4; ++frame) {
    const int started = progress.Started;
    ASSERT_TRUE(play->StepFrame());
    if (progress.Started != started) levels.push_back(Game.Level);
    if (frame == 100) {
      EXPECT_GT(AmberInMarkGap(play->Surface), 50) << "DEMO is shown";
    }
  }
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 1}));
  EXPECT_EQ(progress.Completed, 1);
  EXPECT_EQ(progress.Failed, 2);
  EXPECT_EQ(Game.Lives, 5) << "each recording starts a fresh game";
  EXPECT_GT(play->EffectsPlayed(), 0) << "effects on in the options: heard";
  EXPECT_EQ(FolderFiles(folder_), before);

  // The frame picture has no amber there: the mark is the demo's.
  TBitmap frame;
  ASSERT_TRUE(frame.LoadPng(kProgramDir + "Assets/Original.png"));
  EXPECT_EQ(AmberInMarkGap(frame), 0);
}

TEST_F(DemoTest, AKeyOrAClickEndsTheDemoAndTheStartScreenComesBack) {
  ShipDemos();
  const auto before = FolderFiles(folder_);
  TfrmIntro intro;
  intro.Start();
  struct TCase {
    const char* what;
    std::function<void(TfrmMain& window)> input;
  };
  const TCase cases[] = {
      {"a key", [](TfrmMain& w) { Push(KeyEvent(w.Id(), SDLK_SPACE, SDL_SCANCODE_SPACE)); }},
      {"a game key", [](TfrmMain& w) { Push(KeyEvent(w.Id(), SDLK_LEFT, SDL_SCANCODE_LEFT)); }},
      {"a click on Play",
       [](TfrmMain& w) {
         Push(MouseEvent(w.Id(), SDL_MOUSEBUTTONDOWN, 30, 70));
         Push(MouseEvent(w.Id(), SDL_MOUSEBUTTONUP, 30, 70));
       }},
      // As the game controllers deliver their buttons.
      {"a gamepad's A",
       [](TfrmMain& w) {
         w.PadButton(TPadEvent{TPadButton::A, true, false});
       }},
      {"a gamepad's direction",
       [](TfrmMain& w) {
         w.PadButton(TPadEvent{TPadButton::Left, true, false});
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(intro.StartDemo());
    TfrmMain* play = intro.PlayWindowOpen();
    ASSERT_NE(play, nullptr);
    for (int i = 0; i < 80; ++i) ASSERT_TRUE(play->StepFrame());
    // A move of the pointer over it changes nothing.
    Push(MouseEvent(play->Id(), SDL_MOUSEMOTION, 30, 70));
    Application().ProcessEvents(0);
    ASSERT_EQ(intro.PlayWindowOpen(), play);
    EXPECT_EQ(Game.HoverButton, 0);
    c.input(*play);
    Application().ProcessEvents(0);
    EXPECT_TRUE(intro.Visible());
    EXPECT_FALSE(Game.Demo);
    EXPECT_TRUE(intro.IdleCounting());
    UntilPlayWindowGone(intro);
    EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
  }
  EXPECT_TRUE(intro.WindowedLit());
  EXPECT_EQ(FolderFiles(folder_), before);
}

TEST_F(DemoTest, ThirtySecondsWithoutInputStartTheDemoAndInputCountsAgain) {
  ShipDemos();
  // Simulated time, which runs on by itself only while a dialog is open.
  std::uint64_t now = 1000000;
  bool running = false;
  Application().SetClockOverride([&] { return running ? ++now : now; });
  TfrmIntro intro;
  intro.Start();
  auto wait = [&](int ms) {
    now += static_cast<std::uint64_t>(ms);
    Application().ProcessEvents(0);
  };
  const std::uint32_t id = intro.Id();
  struct TCase {
    const char* what;
    std::function<void()> input;
  };
  const TCase inputs[] = {
      {"pointer move", [id] { Push(MouseEvent(id, SDL_MOUSEMOTION, 200, 20)); }},
      {"key", [id] { Push(KeyEvent(id, SDLK_a, SDL_SCANCODE_A)); }},
      {"gamepad",
       [&intro] {
         intro.PadButton(TPadEvent{TPadButton::Down, true, false});
       }},
      {"click",
       [id] {
         Push(MouseEvent(id, SDL_MOUSEBUTTONDOWN, 200, 20));
         Push(MouseEvent(id, SDL_MOUSEBUTTONUP, 200, 20));
       }},
  };
  wait(kIntroIdleDemoMs - 1);
  EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
  for (const TCase& c : inputs) {
    SCOPED_TRACE(c.what);
    c.input();
    Application().ProcessEvents(0);
    wait(kIntroIdleDemoMs - 1);
    EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
  }

  // A message box over the start screen when the time is up, or the
  // program in the background: the start screen stays and counts again.
  bool shown = true;
  TTimer closer(50);
  closer.OnTimer = [&] {
    closer.Stop();
    shown = intro.PlayWindowOpen() != nullptr;
    if (TOverlay* box = intro.TopOverlay()) box->OverlayKeyDown(TKeyEvent{13, 0, false});
  };
  closer.Start();
  running = true;
  ShowMessageBox("Cannot write the options file");
  running = false;
  EXPECT_FALSE(shown) << "under a dialog";
  wait(kIntroIdleDemoMs - 100);
  EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
  Application().SetActive(false);
  wait(100);
  EXPECT_EQ(intro.PlayWindowOpen(), nullptr) << "in the background";
  Application().SetActive(true);

  wait(kIntroIdleDemoMs - 1);
  EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
  wait(1);
  ASSERT_NE(intro.PlayWindowOpen(), nullptr);
  EXPECT_TRUE(Game.Demo);
  EXPECT_FALSE(intro.Visible());
  EXPECT_FALSE(intro.IdleCounting()) << "no count while the play window is open";
}

TEST_F(DemoTest, WithoutARecordingThatCanBePlayedTheStartScreenStays) {
  struct TCase {
    const char* what;
    std::function<void()> ship;
  };
  const TCase cases[] = {
      {"no Demos folder", [] {}},
      {"Demos is a file", [this] { WriteText(folder_ / "Demos", "x"); }},
      {"nothing usable",
       [this] {
         WriteText(folder_ / "Demos/Test/001.txt", "65 cmdFly\n");         // garbled
         WriteText(folder_ / "Demos/Test/009.txt", "65 cmdMoveRight\n");   // no level 9
         WriteText(folder_ / "Demos/Gone/001.txt", "65 cmdMoveRight\n");   // no such set
         WriteText(folder_ / "Demos/.Test/001.txt", "65 cmdMoveRight\n");  // no set name
         fs::create_directories(folder_ / "Demos/Test/002.txt");           // a folder
         WriteText(folder_ / "Demos/Test/003.txt", "# Level 003 of Test: with seeds 7 1.\n65 cmdMoveLeft\n");
         fs::resize_file(folder_ / "Demos/Test/003.txt", std::uintmax_t{32} << 20);  // past any recording
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder_ / "Demos");
    c.ship();
    const auto before = FolderFiles(folder_);
    TfrmIntro intro;
    intro.Start();
    EXPECT_FALSE(intro.StartDemo());
    EXPECT_EQ(intro.PlayWindowOpen(), nullptr);
    EXPECT_TRUE(intro.Visible());
    EXPECT_TRUE(intro.IdleCounting());
    EXPECT_FALSE(Game.Demo);
    EXPECT_EQ(FolderFiles(folder_), before);
  }
}

TEST(DemoReel, ShowsTheFirstLevelsOfEachSetInTurnAndReadsTheSeedOfTheFirstLine) {
  const TTempFolder temp("cw-demo-reel");
  const fs::path& dir = temp.Path();
  for (int n : {1, 2, 3, 4, 5, 6, 7}) WriteText(dir / "b" / (std::string("00") + char('0' + n) + ".txt"), "");
  for (const char* name : {"002.txt", "010.txt", "1.txt", "0001.txt", "000.txt", "abc.txt", "002.TXT"})
    WriteText(dir / "A" / name, "");
  WriteText(dir / "c" / "003.txt", "");
  WriteText(dir / ".hidden" / "001.txt", "");
  WriteText(dir / "loose.txt", "");
  std::vector<std::string> shown;
  for (const TDemoEntry& e : ListDemos(dir.string() + "/"))
    shown.push_back(e.MapSet + " " + std::to_string(e.Level) + " " + fs::path(e.ScriptFile).filename().string());
  EXPECT_EQ(shown, (std::vector<std::string>{"A 2 002.txt", "b 1 001.txt", "c 3 003.txt", "A 10 010.txt", "b 2 002.txt",
                                             "b 3 003.txt", "b 4 004.txt", "b 5 005.txt"}));
  EXPECT_TRUE(ListDemos((dir / "none").string() + "/").empty());

  const std::pair<const char*, std::uint64_t> seeds[] = {
      {"# Level 001 of X: found by cavewright-solve; completes at frame 772 with seeds 3 1 2.\n65 cmdMoveRight\n", 3},
      {"# recorded in the play window with seeds 18446744073709551615.\n", 18446744073709551615ull},
      {"# with seeds 18446744073709551616.\n", 1},
      {"# no seeds named\n# with seeds 5\n", 1},
      {"# with seeds x\n", 1},
      {"", 1},
  };
  for (const auto& [text, seed] : seeds) EXPECT_EQ(RecordingSeed(text), seed) << text;
}

}  // namespace
