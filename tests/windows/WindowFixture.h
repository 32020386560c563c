// What the window tests share: the built program folder, a program folder of
// the test's own, the platform brought up in the right order, a shown window
// that stands in for the play window or the real play window, simulated time,
// injected SDL events, and timers that act from inside a dialog's modal loop.
//
// A suite derives its fixture from TWindowFixture, calls StartPlatform() and
// then OpenHostWindow() or OpenPlayWindow() from its SetUp, and keeps only what
// is its own. TearDown puts back everything the fixture changed.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <system_error>

#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/Options.h"
#include "engine/TextLevels.h"
#include "platform/App.h"
#include "platform/Bitmap.h"
#include "platform/Form.h"
#include "platform/Timer.h"
#include "playwindow/Main.h"
#include "support/TempFolder.h"
#include "windows/TestApp.h"

namespace fs = std::filesystem;

// The built program folder, with a trailing slash.
inline const std::string kProgramDir = std::string(CW_PROGRAM_DIR) + "/";

// A mouse event on the window with this id, as SDL would deliver it: a
// motion carries the buttons `held`, a press or a release its button and
// its count of clicks.
inline void PushMouseEvent(Uint32 window, Uint32 type, int x, int y, int button = SDL_BUTTON_LEFT, int clicks = 1,
                           Uint32 held = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = window;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = held;
  } else {
    e.button.windowID = window;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = static_cast<Uint8>(clicks);
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

class TWindowFixture : public ::testing::Test {
 protected:
  // The font and text caches are function statics: they come to life before
  // the shared application object, so that they outlive it at exit (its
  // destructor closes the fonts). The dialogs read the built pictures.
  static void StartPlatform() {
    SetFontFolder(kProgramDir + "Fonts/");
    TBitmap(1, 1).TextOut(0, 0, "x", TFont{});
    TestApplication();
    SetFormsFolder(kProgramDir);
  }

  void TearDown() override {
    driver_.reset();
    butler_.reset();
    SetHost(nullptr);
    win_.reset();
    host_.reset();
    target_ = nullptr;
    Application().SetClockOverride(nullptr);
    Application().SetMessageHandler(nullptr);
    Application().SetPointerHidden(false);
    Application().SetActive(true);
    SetFormsFolder(kProgramDir);
    temp_.reset();
    folder_.clear();
  }

  // ---- folders ----------------------------------------------------------------------

  // An empty folder of this test's own under the temporary folder, named
  // after `prefix`, the process and the test; removed by TearDown.
  const std::filesystem::path& MakeFolder(const std::string& prefix) {
    temp_ = std::make_unique<TTempFolder>(prefix);
    folder_ = temp_->Path();
    return folder_;
  }
  // A program folder of this test's own: empty "Music", "Level Maps" and
  // "High Scores", and links to the built folders named in `shared`. The
  // options and the sets are read and written there.
  void MakeProgramFolder(const std::string& prefix,
                         std::initializer_list<const char*> shared = {"Assets", "Sounds", "Fonts"}) {
    MakeFolder(prefix);
    for (const char* sub : {"Music", "Level Maps", "High Scores"}) fs::create_directories(folder_ / sub);
    for (const char* sub : shared) fs::create_directory_symlink(kProgramDir + sub, folder_ / sub);
    DataFolders.Options = Folder();
    DataFolders.LevelMaps = Folder() + "Level Maps/";
  }
  std::string Folder() const { return folder_.string() + "/"; }

  // Writes set `name` into "Level Maps" from the text format.
  static void WriteTextSet(const std::string& name, const std::string& text) {
    const TTextParseResult set = ParseTextLevels(text);
    ASSERT_TRUE(set.Ok) << set.Error;
    ASSERT_TRUE(RewriteSet(name, set.Levels));
  }

  // ---- windows ----------------------------------------------------------------------

  // A shown 640 x 480 window standing in for the play window: the host the
  // dialogs are shown over.
  TWindow& OpenHostWindow() {
    host_ = std::make_unique<TWindow>("Cavewright", 640, 480);
    host_->Show();
    target_ = host_.get();
    return *host_;
  }
  // A fresh game record with the default keys, as the program starts.
  static void ResetGame() {
    Game = TGameRecord{};
    CurrentLevel = TLevelMap{};
    DefaultKeyBindings(Game.Options);
    ExtrasResumeState = gsNone;
  }
  // The real play window over the test's program folder, on set `setName`;
  // shown unless `show` is false.
  TfrmMain& OpenPlayWindow(const std::string& setName, bool show = true) {
    win_ = std::make_unique<TfrmMain>(Folder());
    Game.MapSetName = setName;
    if (show) win_->Show();
    target_ = win_.get();
    return *win_;
  }
  // The window that injected events go to and that simulated time keeps dirty.
  TWindow& Target() const { return *target_; }

  // ---- time -------------------------------------------------------------------------

  // Simulated time: every reading of the clock moves `step` ms on and keeps
  // the target window dirty, so the loop never sleeps on the real clock and
  // timers and notices run their course at once.
  void UseFastClock(std::uint64_t step = 5) {
    Application().SetClockOverride([this, step] {
      now_ += step;
      if (target_) target_->Invalidate();
      return now_;
    });
  }

  // ---- acting from inside modal loops ------------------------------------------------

  // Runs `action` once, on the first pass of the event loop after this call
  // (from inside whatever dialog is shown by then).
  std::unique_ptr<TTimer> Soon(std::function<void()> action) {
    auto timer = std::make_unique<TTimer>(1);
    TTimer* raw = timer.get();
    timer->OnTimer = [raw, action] {
      raw->Stop();
      action();
    };
    timer->Start();
    return timer;
  }
  // Runs `step` on every pass of the event loop while it returns true: the
  // test's hands inside the dialogs' modal loops. A step that opens a dialog
  // runs again from that dialog's loop, to drive it in turn.
  void Drive(std::function<bool()> step) {
    driver_ = std::make_unique<TTimer>(1);
    driver_->OnTimer = [this, step] {
      if (!step()) driver_->Stop();
    };
    driver_->Start();
  }
  // Runs `answer` on every pass of the event loop until TearDown: for a test
  // that answers whatever dialog opens (it looks at the top overlay).
  void AnswerDialogsWith(std::function<void()> answer) {
    butler_ = std::make_unique<TTimer>(1, std::move(answer));
    butler_->Start();
  }
  // The dialog on top of the target window, if it is a T.
  template <class T>
  T* Top() const {
    return dynamic_cast<T*>(target_->TopOverlay());
  }

  // Passes of the event loop until done(), at most `passes` of them.
  static bool RunUntil(const std::function<bool()>& done, int passes = 2000) {
    for (int i = 0; i < passes && !done(); ++i) Application().ProcessEvents(0);
    return done();
  }
  static void Pump() {
    for (int i = 0; i < 3; ++i) Application().ProcessEvents(0);
  }

  // ---- injected events ---------------------------------------------------------------

  // A mouse event on the target window. A motion carries the buttons `held`.
  void PushMouse(Uint32 type, int x, int y, int button = SDL_BUTTON_LEFT, int clicks = 1, Uint32 held = 0) {
    PushMouseEvent(target_->Id(), type, x, y, button, clicks, held);
  }
  void PushClick(int x, int y, int button = SDL_BUTTON_LEFT, int clicks = 1) {
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y, button, clicks);
    PushMouse(SDL_MOUSEBUTTONUP, x, y, button, clicks);
  }
  void PushDoubleClick(int x, int y) {
    PushClick(x, y, SDL_BUTTON_LEFT, 1);
    PushClick(x, y, SDL_BUTTON_LEFT, 2);
  }
  // A key going down (or, with SDL_KEYUP, up) on the target window.
  void PushKey(SDL_Keycode key, SDL_Scancode scan, Uint32 type = SDL_KEYDOWN, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = target_->Id();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void PushText(const std::string& text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = target_->Id();
    SDL_strlcpy(e.text.text, text.c_str(), sizeof e.text.text);
    SDL_PushEvent(&e);
  }

  // A key pressed and released on a dialog directly, as its loop would pass it.
  static void Press(TForm& f, std::uint16_t key, std::uint8_t shift = 0) {
    f.OverlayKeyDown(TKeyEvent{key, shift, false});
    f.OverlayKeyUp(TKeyEvent{key, shift, false});
  }

  std::unique_ptr<TWindow> host_;
  std::unique_ptr<TfrmMain> win_;
  std::filesystem::path folder_;
  std::unique_ptr<TTempFolder> temp_;
  std::uint64_t now_ = 1000000;

 private:
  TWindow* target_ = nullptr;
  std::unique_ptr<TTimer> driver_, butler_;
};
