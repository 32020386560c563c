// SDL set-up, the event loop with nested modal loops, timers and frames,
// the active state and the general error report.
#include "platform/App.h"

#include <new>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/Audio.h"
#include "platform/Bitmap.h"
#include "platform/DataFolder.h"
#include "platform/Gamepad.h"
#include "platform/Present.h"
#include "platform/Timer.h"
#include "platform/Trace.h"
#include "platform/Window.h"
#include "platform/X11.h"

#include "engine/FileLock.h"

namespace {

TApplication* gApplication = nullptr;

bool HeadlessVideo() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

}  // namespace

void TApplication::TCursorDeleter::operator()(SDL_Cursor* c) const {
  if (c) SDL_FreeCursor(c);
}

TApplication* TApplication::Instance() { return gApplication; }

TApplication& Application() {
  if (!gApplication) throw std::logic_error("The application object does not exist");
  return *gApplication;
}

TApplication::TApplication() {
  if (gApplication) throw std::logic_error("Only one application object may exist");
  // Closing the last window must not end the program behind the windows'
  // back: each window decides in CloseRequested.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Our name on the windows and the sound, set before the video system
  // starts: the id as the windows' class (X11, read from the environment on
  // SDL 2.26) and app id (Wayland); "Cavewright" for the sound stream. A
  // value the player set in the environment stays.
  setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 0);
  SDL_SetHint(SDL_HINT_APP_NAME, "Cavewright");
  // Installed before the video system starts as well as after: SDL keeps the
  // handler it finds and puts it back when it shuts down, and an error
  // reply still in flight when the display is closed (a window destroyed a
  // moment before Exit) would otherwise meet Xlib's default, which ends the
  // program with status 1.
  InstallX11ErrorReport();
  UseProgramComposeTable(ProgramFolder());
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(std::string("Cannot start the video system: ") + SDL_GetError());
  if (TTF_Init() != 0) {
    std::string err = std::string("Cannot start the font library: ") + TTF_GetError();
    SDL_Quit();
    throw std::runtime_error(err);
  }
  IMG_Init(IMG_INIT_PNG);  // PNG support is built in when this reports nothing
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0)
    InstallX11ErrorReport();
  // Headless, a window's pixels stay in memory: no GL stack behind them.
  if (HeadlessVideo()) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  pads_ = std::make_unique<TGamepads>();
  gApplication = this;
  SetFileLockWait([this](int ms) { return KeepAlive(ms); });
}

TApplication::~TApplication() {
  SetFileLockWait({});
  handCursor_.reset();
  arrowCursor_.reset();
  pads_.reset();
  CloseFonts();
  IMG_Quit();
  TTF_Quit();
  SDL_Quit();
  gApplication = nullptr;
}

namespace {
std::string ExecutableFolder() {
  std::string folder;
  if (char* base = SDL_GetBasePath()) {
    folder = base;
    SDL_free(base);
  }
  return folder;
}
}  // namespace

std::string TApplication::ProgramFolder() {
  // The executable's own folder when it holds the game (a portable program
  // folder), else the installed data folder found from it.
  return FindGameFolder(ExecutableFolder(), InstalledDataPath());
}

bool TApplication::IsInstalled() { return IsInstalledGameFolder(ExecutableFolder(), InstalledDataPath()); }

std::uint64_t TApplication::Now() const { return clock_ ? clock_() : SDL_GetTicks64(); }

void TApplication::Run() {
  while (!terminated_) ProcessEvents(1000);
}

void TApplication::RunModal(const std::function<bool()>& done) {
  while (!terminated_ && !done()) ProcessEvents(1000);
}

void TApplication::ShowMessage(const std::string& text) {
  if (messageHandler_) {
    try {
      messageHandler_(text);
      return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Cavewright: the message box failed: %s\n", e.what());
    }
  }
  std::fprintf(stderr, "Cavewright: %s\n", text.c_str());
  if (!HeadlessVideo()) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Cavewright", text.c_str(), nullptr);
}

// Every event handler, timer and frame runs through here: a failure ends
// that handler, is reported, and the loop goes on.
std::string OutOfMemoryText(const std::string& doing) {
  return "Cavewright ran out of memory while " + doing +
         ", and stopped doing it. Nothing stored on disk was changed. Close other programs, then try again.";
}

// The report itself may find no memory for a message box: then stderr.
static void ReportOutOfMemory(TApplication& app, const char* doing) {
  const std::string text = OutOfMemoryText(doing);
  try {
    app.ShowMessage(text);
  } catch (...) {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

template <typename F>
static void GuardCall(TApplication& app, F&& handler, const char* doing = "running one of its timers") {
  try {
    handler();
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(app, doing);
  } catch (const std::exception& e) {
    app.ShowMessage(e.what());
  } catch (...) {
    app.ShowMessage("An unknown error occurred.");
  }
}

void TApplication::Guard(const std::function<void()>& handler) {
  GuardCall(*this, [&] {
    if (handler) handler();
  });
}

void TApplication::SetHandCursor(bool hand) {
  hand_ = hand;
  auto& slot = hand ? handCursor_ : arrowCursor_;
  if (!slot) slot.reset(SDL_CreateSystemCursor(hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW));
  if (slot) SDL_SetCursor(slot.get());
}

int TApplication::Scale() const {
  if (scale_ >= 1) return std::min(scale_, kMaxScale);
  if (autoScale_ == 0) {
    // The desktop of the first screen, whatever panels take of it.
    SDL_Rect desktop{};
    autoScale_ = SDL_GetDisplayBounds(0, &desktop) == 0 ? AutoScale(desktop.w, desktop.h) : 1;
  }
  return autoScale_;
}

void TApplication::SetPointerHidden(bool hidden) {
  if (hidden == pointerHidden_) return;
  pointerHidden_ = hidden;
  SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
}

// Registrations. A loop may be walking these lists (a dialog and its timers
// are destroyed inside a handler), so removal leaves a hole that is closed
// when the outermost loop pass ends.
void TApplication::AddWindow(TWindow* w) { windows_.push_back(w); }
void TApplication::AddTimer(TTimer* t) { timers_.push_back(t); }
void TApplication::AddFrameTimer(TFrameTimer* t) { frameTimers_.push_back(t); }

template <typename T>
static void Forget(std::vector<T*>& list, T* item) {
  std::replace(list.begin(), list.end(), item, static_cast<T*>(nullptr));
}

void TApplication::RemoveWindow(TWindow* w) {
  Forget(windows_, w);
  std::erase(closePending_, w);
  if (lastShown_ == w) lastShown_ = nullptr;
  removed_ = true;
  if (depth_ == 0) Compact();
}
void TApplication::RemoveTimer(TTimer* t) {
  Forget(timers_, t);
  removed_ = true;
  if (depth_ == 0) Compact();
}
void TApplication::RemoveFrameTimer(TFrameTimer* t) {
  Forget(frameTimers_, t);
  removed_ = true;
  if (depth_ == 0) Compact();
}

void TApplication::Compact() {
  if (!removed_) return;
  std::erase(windows_, nullptr);
  std::erase(timers_, nullptr);
  std::erase(frameTimers_, nullptr);
  removed_ = false;
}

bool TApplication::ClosePending(const TWindow* w) const {
  return std::find(closePending_.begin(), closePending_.end(), w) != closePending_.end();
}

// Close requests held back while dialogs were open, carried out once the
// outermost loop pass has ended: no dialog, modal loop or frame is then in
// progress, so the window may go (its handler may destroy it).
void TApplication::DeliverPendingCloses() {
  while (!closePending_.empty() && !terminated_) {
    TWindow* w = closePending_.front();
    if (w->HasOverlays()) return;
    closePending_.erase(closePending_.begin());
    GuardCall(
        *this, [w] { w->CloseRequested(); }, "closing a window");
  }
}

TWindow* TApplication::FindWindow(std::uint32_t id) const {
  for (TWindow* w : windows_)
    if (w && w->Id() == id) return w;
  return nullptr;
}

// Keyboard events that name no window of ours (no window has focus, as under
// the offscreen driver) go to the window shown last that is still visible.
TWindow* TApplication::KeyboardWindow() const {
  if (lastShown_ && lastShown_->Visible()) return lastShown_;
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
    if (*it && (*it)->Visible()) return *it;
  return nullptr;
}

void TApplication::Dispatch(const void* sdlEvent) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  TWindow* target = nullptr;
  switch (e.type) {
    case SDL_QUIT: Terminate(); return;
    case SDL_WINDOWEVENT:
      target = FindWindow(e.window.windowID);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE && target && (depth_ > 1 || target->HasOverlays())) {
        // The window manager's close button (Alt+F4) while a dialog or a
        // modal loop runs over the window: the dialogs draw on it and the
        // code that opened them goes on with it when they end, so closing
        // it now would free it under them. The close waits until they have
        // ended (DeliverPendingCloses).
        if (!ClosePending(target)) closePending_.push_back(target);
        return;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && target) {
        active_ = true;
        focusLostPending_ = false;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && target && target->Visible()) {
        // A window we hid gives up focus on our own doing; only a visible
        // one losing it, with none of ours taking it, makes us inactive.
        focusLostPending_ = true;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      target = FindWindow(e.type == SDL_MOUSEMOTION  ? e.motion.windowID
                          : e.type == SDL_MOUSEWHEEL ? e.wheel.windowID
                                                     : e.button.windowID);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      target = FindWindow(e.key.windowID);
      if (!target) target = KeyboardWindow();
      break;
    case SDL_TEXTINPUT:
      target = FindWindow(e.text.windowID);
      if (!target) target = KeyboardWindow();
      break;
    default: DispatchPad(&e); return;
  }
  if (target)
    GuardCall(
        *this, [target, &e] { target->HandleEvent(e); }, "answering the keyboard or the mouse");
}

// Game controllers have no window: their buttons go where the keys go. A
// press while the program is inactive is dropped (its let-go is harmless).
void TApplication::DispatchPad(const void* sdlEvent) {
  pads_->Handle(*static_cast<const SDL_Event*>(sdlEvent), Now(), [this](const TPadEvent& p) { DeliverPad(&p); });
}

void TApplication::DeliverPad(const void* padEvent) {
  const TPadEvent& p = *static_cast<const TPadEvent*>(padEvent);
  if (p.Down && !active_) return;
  TWindow* target = nullptr;
  if (SDL_Window* focus = SDL_GetKeyboardFocus()) target = FindWindow(SDL_GetWindowID(focus));
  if (!target) target = KeyboardWindow();
  if (target)
    GuardCall(
        *this, [target, &p] { DeliverPadEvent(*target, p); }, "answering the gamepad");
}

void TApplication::StartGamepads() {
  padsStarted_ = true;
  pads_->Start();
}

void TApplication::WakeFrames() {
  const std::uint64_t now = Now();
  for (size_t i = 0; i < frameTimers_.size(); ++i)
    if (TFrameTimer* f = frameTimers_[i]) f->Wake(now);
}

void TApplication::PaintDirtyWindows() {
  for (size_t i = 0; i < windows_.size(); ++i) {
    TWindow* w = windows_[i];
    if (w && w->Visible() && w->Dirty())
      GuardCall(
          *this,
          [w] {
            w->ClearDirty();
            w->Paint();
            w->Present();
            TracePicture(w->Caption());
          },
          "drawing a window");
  }
}

int TApplication::KeepAlive(int ms) {
  const std::uint64_t start = Now();
  for (;;) {
    // Reading the window system's messages answers its pings, so the
    // window is not taken for hung; of the events, only the window's own
    // are taken out of the queue now.
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1) {
      TWindow* target = FindWindow(e.window.windowID);
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        // Carried out once the handler that waits has ended.
        if (target && !ClosePending(target)) closePending_.push_back(target);
      } else {
        Dispatch(&e);  // uncovered, resized, moved, focus: no game step
      }
    }
    PaintDirtyWindows();
    const std::uint64_t passed = Now() - start;
    if (passed >= static_cast<std::uint64_t>(ms)) return static_cast<int>(passed);
    // On simulated time the clock moves by itself.
    if (!clock_) SDL_Delay(static_cast<Uint32>(std::min<std::uint64_t>(10, ms - passed)));
  }
}

void TApplication::ProcessEvents(int timeoutMs) {
  struct TDepth {
    int& d;
    explicit TDepth(int& depth) : d(depth) { ++d; }
    ~TDepth() { --d; }
  };
  {
    TDepth depth(depth_);

    // Wait for an event, but no longer than until the next timer or frame
    // is due or a window needs painting.
    std::uint64_t now = Now();
    int wait = std::max(0, timeoutMs);
    for (TTimer* t : timers_)
      if (t && t->Enabled()) wait = std::min<std::int64_t>(wait, t->DueAt() > now ? std::int64_t(t->DueAt() - now) : 0);
    for (TFrameTimer* f : frameTimers_)
      if (f) wait = std::min(wait, f->DueIn(now, active_));
    for (TWindow* w : windows_) {
      if (w && w->Visible() && w->Dirty()) wait = 0;
      if (w && w->Tracking()) wait = std::min(wait, 10);  // follow a drag closely
    }
    if (TMidiPlayer::FinishedPending()) wait = 0;
    if (const int pad = pads_->DueIn(now); pad >= 0) wait = std::min(wait, pad);
    if (const int audio = TAudioDevice::SilenceCheckDueIn(now); audio >= 0) wait = std::min(wait, audio);

    SDL_Event e;
    const bool got = wait > 0 ? SDL_WaitEventTimeout(&e, wait) != 0 : SDL_PollEvent(&e) != 0;
    // Anything that is about to happen may change a picture: a sleeping
    // frame timer runs again from its next frame on (its left-out frames
    // are accounted for before the event is handled).
    now = Now();
    bool timerDue = false;
    for (TTimer* t : timers_)
      if (t && t->Enabled() && t->DueAt() <= now) timerDue = true;
    if (got || timerDue || TMidiPlayer::FinishedPending() || pads_->DueIn(now) == 0) WakeFrames();
    if (got) {
      Dispatch(&e);
      while (!terminated_ && SDL_PollEvent(&e)) Dispatch(&e);
    }
    for (size_t i = 0; i < windows_.size(); ++i) {
      TWindow* w = windows_[i];
      if (w && w->Tracking())
        GuardCall(
            *this, [w] { w->PollPointer(); }, "following the mouse");
    }
    if (focusLostPending_) {
      active_ = false;
      focusLostPending_ = false;
    }

    GuardCall(
        *this, [] { TMidiPlayer::DeliverFinished(); }, "starting the next tune");
    pads_->Tick(Now(), [this](const TPadEvent& p) { DeliverPad(&p); });
    // No frame wakes for this: closing a silent device changes no picture.
    TAudioDevice::CheckSilence(Now());

    now = Now();
    for (size_t i = 0; i < timers_.size(); ++i) {
      TTimer* t = timers_[i];
      if (t && t->Enabled() && t->DueAt() <= now) GuardCall(*this, [t, now] { t->Fire(now); });
    }
    for (size_t i = 0; i < frameTimers_.size(); ++i) {
      TFrameTimer* f = frameTimers_[i];
      if (f)
        GuardCall(
            *this, [this, f, now] { f->Poll(now, active_); }, "playing a frame of the game");
    }
    PaintDirtyWindows();
    // The game controllers are set up, and the sound library starts loading,
    // once the first window shows its picture, not before: both cost the
    // first picture time.
    if (!padsStarted_)
      for (TWindow* w : windows_)
        if (w && w->Visible() && !w->Dirty()) {
          StartGamepads();
          TAudioDevice::Preload();
          break;
        }
  }
  if (depth_ == 0) {
    Compact();
    DeliverPendingCloses();
  }
}
