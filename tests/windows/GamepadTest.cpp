// Game controllers, driven through SDL's virtual joystick under the offscreen
// video and dummy audio drivers: the pad moves the hero (dead zone and
// hysteresis of the stick), digs, pauses, starts a game, opens the Extras
// menu and drives dialogs; controllers come and go while the game runs.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/TextLevels.h"
#include "extras/Extras.h"
#include "app/Intro.h"
#include "dialogs/YesNo.h"
#include "platform/App.h"
#include "platform/Form.h"
#include "platform/Gamepad.h"
#include "platform/Timer.h"
#include "windows/WindowFixture.h"
#include "playwindow/Main.h"
#include "records/DefineKeys.h"

namespace fs = std::filesystem;

namespace {

// The hero on brick, a chest far to his right.
const char* const kPadSet = R"(level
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
............................
..........C..........$......
############################
)";

// A game controller plugged in through SDL's virtual joystick, which SDL
// 2.26 maps as a game controller by itself (buttons and axes in SDL's own
// order, from the masks below).
class TVirtualPad {
 public:
  TVirtualPad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    d.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    d.name = "Virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&d);
    EXPECT_GE(index, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index);
    EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    id_ = SDL_JoystickInstanceID(joystick_);
  }
  ~TVirtualPad() { Unplug(); }

  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }
  void Stick(int x, int y) {
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
  }
  void Unplug() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

class GamepadTest : public TWindowFixture {
 protected:
  void SetUp() override {
    StartPlatform();
    MakeProgramFolder("cw-gamepad");
    WriteTextSet("Pad", kPadSet);
    ResetGame();

    // A clock that moves a millisecond each time it is read: the steps of
    // RunInDialogs follow each other however slowly the machine runs, and a
    // tap never lasts long enough to repeat.
    Application().SetClockOverride([this] { return ++clock_; });
    OpenPlayWindow("Pad", false);
    // Frames are stepped by the test; the pads reach the shown window.
    win_->DXTimer.SetEnabled(false);
    win_->Show();
    Pump();
  }

  void TearDown() override {
    steps_.reset();
    win_.reset();
    Pump();  // let go of what the pads of the test held
    TWindowFixture::TearDown();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(win_->StepFrame());
  }
  // Frames until the game reaches state; false after limit frames.
  bool RunUntil(std::uint8_t state, int limit = 200) {
    for (int i = 0; i < limit && Game.State != state; ++i)
      if (!win_->StepFrame()) return false;
    return Game.State == state;
  }
  // Runs the steps one a timer tick from inside whatever modal loop runs
  // then (a dialog the pad opened); the pad's events arrive between ticks.
  // A dialog the steps leave open fails the test and is closed with Esc.
  void RunInDialogs(std::vector<std::function<void()>> steps) {
    script_ = std::move(steps);
    next_ = 0;
    steps_ = std::make_unique<TTimer>(5, [this] {
      if (next_ < script_.size()) {
        script_[next_++]();
      } else if (!win_->TopOverlay()) {
        steps_->Stop();
      } else if (++next_ > script_.size() + 100) {
        ADD_FAILURE() << "the dialog \"" << TopDialog() << "\" stayed open";
        win_->TopOverlay()->OverlayKeyDown(TKeyEvent{27, 0, false});
      }
    });
    steps_->Start();
  }
  std::string TopDialog() const {
    auto* form = dynamic_cast<TForm*>(win_->TopOverlay());
    return form ? form->Caption() : "";
  }

  std::unique_ptr<TTimer> steps_;
  std::vector<std::function<void()>> script_;
  size_t next_ = 0;
  std::uint64_t clock_ = 1000;
};

TEST_F(GamepadTest, StickAndDpadMoveTheHeroWhileHeldWithADeadZoneThatDoesNotDrift) {
  TVirtualPad pad;
  Pump();
  EXPECT_EQ(Application().Gamepads().Count(), 1);
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);  // no game yet: Start plays
  Pump();
  pad.Button(SDL_CONTROLLER_BUTTON_START, false);
  Pump();
  ASSERT_EQ(Game.State, gsLoading);
  ASSERT_TRUE(RunUntil(gsReady));
  const int startX = Game.Hero.X;

  pad.Stick(12000, 0);  // inside the dead zone from rest
  Pump();
  Frames(12);
  EXPECT_EQ(Game.State, gsReady);
  EXPECT_EQ(Game.Hero.X, startX);

  pad.Stick(20000, 3000);  // pushed right
  Pump();
  EXPECT_EQ(Game.State, gsPlaying);
  Frames(12);
  EXPECT_GT(Game.Hero.X, startX + kCellW);
  pad.Stick(12000, -9000);  // eased back, but not to rest: he keeps going
  Pump();
  const int eased = Game.Hero.X;
  Frames(12);
  EXPECT_GT(Game.Hero.X, eased + kCellW);
  pad.Stick(4000, 0);  // at rest: he stops on the next cell
  Pump();
  EXPECT_EQ(Game.Hero.Dir, reqStop);
  Frames(8);
  const int stopped = Game.Hero.X;
  Frames(12);
  EXPECT_EQ(Game.Hero.X, stopped);
  EXPECT_EQ((stopped - 71) % kCellW, 0);

  // The D-pad, and the stick under it: the newest direction counts, and
  // letting go of it returns to the one still held.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Pump();
  EXPECT_EQ(Game.Hero.Dir, dirLeft);
  pad.Stick(30000, 0);
  Pump();
  EXPECT_EQ(Game.Hero.Dir, dirRight);
  pad.Stick(0, 0);
  Pump();
  EXPECT_EQ(Game.Hero.Dir, dirLeft);
  Frames(12);
  EXPECT_LT(Game.Hero.X, stopped - kCellW);
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  Pump();
  EXPECT_EQ(Game.Hero.Dir, reqStop);
}

TEST_F(GamepadTest, ShouldersAndXBDigAndStartPausesAndResumes) {
  TVirtualPad pad;
  Pump();
  win_->ButtonClick(btnPlay);
  ASSERT_TRUE(RunUntil(gsReady));
  const TCell at = PixelToCell(Game.Hero.X, Game.Hero.Y);
  struct TCase {
    SDL_GameControllerButton button;
    int side;
  };
  // X and B ask for the same digs as the shoulders, which dig here (a
  // brick is dug once).
  for (const TCase c : {TCase{SDL_CONTROLLER_BUTTON_X, -1}, TCase{SDL_CONTROLLER_BUTTON_B, 1}}) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    pad.Button(c.button, true);
    Pump();
    pad.Button(c.button, false);
    Pump();
    EXPECT_EQ(Game.Hero.Dir, c.side < 0 ? reqDigLeft : reqDigRight);
  }
  Game.State = gsReady;
  Game.Hero.Dir = 0;
  for (const TCase c : {TCase{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1}, TCase{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1}}) {
    SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
    Game.Holes.clear();
    pad.Button(c.button, true);
    Pump();
    EXPECT_EQ(Game.State, gsPlaying);  // the first dig starts the level
    pad.Button(c.button, false);
    Pump();
    for (int i = 0; i < 4 && Game.Holes.empty(); ++i) Frames(1);
    ASSERT_EQ(Game.Holes.size(), 1u);
    EXPECT_EQ(Game.Holes.front().Row, at.Row + 1);
    EXPECT_EQ(Game.Holes.front().Col, at.Col + c.side);
    Frames(40);  // the dig ends (the hole stays open)
    ASSERT_EQ(Game.State, gsPlaying);
  }

  // Start pauses and resumes; paused, the hero does not move.
  pad.Stick(30000, 0);
  Pump();
  Frames(3);
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  Pump();
  EXPECT_EQ(Game.State, gsPaused);
  pad.Button(SDL_CONTROLLER_BUTTON_START, false);
  Pump();
  const int x = Game.Hero.X;
  Frames(12);
  EXPECT_EQ(Game.Hero.X, x);
  pad.Button(SDL_CONTROLLER_BUTTON_START, true);
  Pump();
  EXPECT_EQ(Game.State, gsPlaying);
  Frames(12);
  EXPECT_GT(Game.Hero.X, x);
}

TEST_F(GamepadTest, BackOpensExtrasWhichTheDpadAndADriveAndBCloses) {
  TVirtualPad pad;
  Pump();
  win_->ButtonClick(btnPlay);
  ASSERT_TRUE(RunUntil(gsReady));
  auto tap = [&pad](SDL_GameControllerButton b) {
    return std::vector<std::function<void()>>{[&pad, b] { pad.Button(b, true); }, [&pad, b] { pad.Button(b, false); }};
  };
  std::vector<std::string> seen;
  std::vector<std::function<void()>> steps;
  auto add = [&steps](std::vector<std::function<void()>> more) { steps.insert(steps.end(), more.begin(), more.end()); };
  auto look = [&] { seen.push_back(TopDialog()); };
  add({look});
  add({[&pad] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); }});  // let go under the menu
  // The menu opens with Close lit; Up goes to Resume Game above it, Right
  // to Save Game and Down to High Scores below it, which A opens.
  add(tap(SDL_CONTROLLER_BUTTON_DPAD_UP));
  add(tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
  add(tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN));
  add({[&] {
    auto* menu = dynamic_cast<TfrmExtras*>(win_->TopOverlay());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->LitButton(), menu->Buttons[TfrmExtras::btnHighScores]);
    EXPECT_EQ(Game.State, gsPaused);
  }});
  add(tap(SDL_CONTROLLER_BUTTON_A));
  add({look});
  add(tap(SDL_CONTROLLER_BUTTON_B));  // closes the table
  add({look});
  add(tap(SDL_CONTROLLER_BUTTON_B));                   // closes the menu
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // running when Back is pressed
  Pump();
  RunInDialogs(std::move(steps));
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, true);
  Pump();  // returns when the menu has closed
  pad.Button(SDL_CONTROLLER_BUTTON_BACK, false);
  Pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"Cavewright Extras", "Cavewright High Scores", "Cavewright Extras"}));
  EXPECT_EQ(win_->TopOverlay(), nullptr);
  EXPECT_EQ(Game.State, gsPlaying);  // the pause around the menu is over

  // Right was let go under the menu: letting go of up stops the hero.
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  Pump();
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  Pump();
  EXPECT_EQ(Game.Hero.Dir, reqStop);
}

TEST_F(GamepadTest, UnpluggingMidMoveStopsTheHeroAndChangesNothingElseAndAnotherPadTakesOver) {
  auto first = std::make_unique<TVirtualPad>();
  Pump();
  win_->ButtonClick(btnPlay);
  ASSERT_TRUE(RunUntil(gsReady));
  Game.Score = 1234;  // a game under way
  first->Stick(32767, 0);
  Pump();
  Frames(8);
  ASSERT_EQ(Game.Hero.Dir, dirRight);
  const TGameRecord before = Game;

  first.reset();  // unplugged mid-move
  Pump();
  EXPECT_EQ(Application().Gamepads().Count(), 0);
  EXPECT_EQ(Game.Hero.Dir, reqStop);
  Frames(8);
  const int stopped = Game.Hero.X;
  Frames(12);
  EXPECT_EQ(Game.Hero.X, stopped);
  EXPECT_EQ(Game.State, gsPlaying);
  EXPECT_EQ(Game.Score, before.Score);
  EXPECT_EQ(Game.PendingScore, before.PendingScore);
  EXPECT_EQ(Game.Lives, before.Lives);
  EXPECT_EQ(Game.Level, before.Level);
  EXPECT_EQ(win_->TopOverlay(), nullptr);

  // Two pads at once: each holds its own, and one going leaves the other's.
  TVirtualPad second, third;
  Pump();
  EXPECT_EQ(Application().Gamepads().Count(), 2);
  second.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  third.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  Pump();
  EXPECT_EQ(Game.Hero.Dir, dirLeft);
  third.Unplug();
  Pump();
  EXPECT_EQ(Game.Hero.Dir, dirLeft);
  Frames(12);
  EXPECT_LT(Game.Hero.X, stopped - kCellW);
}

TEST_F(GamepadTest, DialogsTakeTheDpadAsArrowsAndAAsEnter) {
  TVirtualPad pad;
  Pump();
  // A message box closes with A; the question's arrows choose No, A answers.
  bool answered = false, answer = true;
  RunInDialogs({[&] { EXPECT_EQ(TopDialog(), "Cavewright"); }, [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }});
  ShowMessageBox("A message");
  EXPECT_EQ(win_->TopOverlay(), nullptr);
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  Pump();
  RunInDialogs({[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true); },  // lights Yes
                [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false); },
                [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true); },  // then No
                [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false); },
                [&] { pad.Button(SDL_CONTROLLER_BUTTON_A, true); }});
  answer = AskYesNo("Really?");
  answered = true;
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);
  Pump();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(answer);

  // Define Keys takes no binding from the pad: its up and down choose the
  // row, B is Done.
  const TOptions options = Game.Options;
  TfrmDefineKeys keys(*win_);
  int row = 0;
  RunInDialogs({[&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true); },
                [&] { pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false); }, [&] { row = keys.SelectedRow(); },
                [&] { pad.Button(SDL_CONTROLLER_BUTTON_B, true); }});
  EXPECT_EQ(keys.ShowModal(), mrOk);
  pad.Button(SDL_CONTROLLER_BUTTON_B, false);
  Pump();
  EXPECT_EQ(row, kBindingCount);
  EXPECT_EQ(EncodeOptions(Game.Options), EncodeOptions(options));
}

TEST_F(GamepadTest, AHeldDirectionRepeatsInDialogsAsAHeldKeyDoes) {
  TVirtualPad pad;
  Pump();
  std::uint64_t now = 1000;
  Application().SetClockOverride([&now] { return now; });
  TfrmExtras menu(*win_);
  win_->PushOverlay(&menu);
  auto lit = [&menu] {
    for (int n = 1; n <= TfrmExtras::kButtonCount; ++n)
      if (menu.LitButton() == menu.Buttons[n]) return n;
    return 0;
  };
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
  Pump();
  EXPECT_EQ(lit(), 1);
  now += kPadRepeatDelay - 1;
  Pump();
  EXPECT_EQ(lit(), 1);
  now += 1;
  Pump();
  EXPECT_EQ(lit(), 2);
  now += kPadRepeatEvery;
  Pump();
  EXPECT_EQ(lit(), 3);
  now += 10 * kPadRepeatEvery;  // late: one repeat, none made up
  Pump();
  EXPECT_EQ(lit(), 4);
  pad.Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  Pump();
  now += 10 * kPadRepeatEvery;
  Pump();
  EXPECT_EQ(lit(), 4);
  win_->RemoveOverlay(&menu);
}

TEST_F(GamepadTest, OnTheStartScreenAPlays) {
  TVirtualPad pad;
  Pump();
  win_->Hide();
  TfrmIntro intro;
  intro.Start();
  pad.Button(SDL_CONTROLLER_BUTTON_A, true);
  Pump();
  ASSERT_NE(intro.PlayWindowOpen(), nullptr);
  EXPECT_FALSE(intro.Visible());
  pad.Button(SDL_CONTROLLER_BUTTON_A, false);  // reaches the play window, which ignores it
  Pump();
  EXPECT_EQ(Game.State, gsNone);
}

}  // namespace
