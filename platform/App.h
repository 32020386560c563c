// The application: SDL set-up and tear-down, the program folder, the event
// loop (with nested modal loops), timers, the active state, the mouse
// cursor, and the general error report for failures no handler caught.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SDL_Cursor;
class TGamepads;
class TWindow;
class TTimer;
class TFrameTimer;

// The game's id: its menu entry's name, and so the class (X11) or app id
// (Wayland) its windows carry, by which a desktop matches them to the entry.
constexpr const char* kAppId = "io.github.cavewright.Cavewright";

// The message for running out of memory while `doing` something ("playing a
// frame of the game"), in words a player understands.
std::string OutOfMemoryText(const std::string& doing);

class TApplication {
 public:
  TApplication();  // SDL video, timers, TTF, image; throws on failure
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // The game's folder, with trailing separator: the folder of the
  // executable when it holds the game's files (a portable program folder),
  // else the installed data folder found from it (platform/DataFolder.h).
  static std::string ProgramFolder();
  // Whether ProgramFolder is the installed data folder: the player's files
  // then never go there, whoever runs the game.
  static bool IsInstalled();
  // The application object, or nullptr outside its lifetime.
  static TApplication* Instance();

  // Runs until Terminate().
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  // Runs a nested loop until done() is true (modal dialogs); frames go on.
  void RunModal(const std::function<bool()>& done);
  // One pass: waits up to timeoutMs for an event, handles all pending
  // events, due timers and due frames, repaints invalidated windows.
  void ProcessEvents(int timeoutMs);
  // Lets about `ms` pass (by Now()) while the program waits inside a handler
  // (for another copy's file lock): the window system is answered and the
  // windows it uncovers are painted again, but no input is handled (it
  // waits in the queue), no timer fires, no frame runs and no window closes
  // (a close request waits, as under a dialog). Returns the ms that passed.
  // The engine's lock wait (SetFileLockWait) runs on it while the
  // application lives.
  int KeepAlive(int ms);

  // Active while one of our windows has input focus; starts active (under the
  // offscreen driver no window ever gets focus).
  bool Active() const { return active_; }
  void SetActive(bool on) { active_ = on; }
  void SetHandCursor(bool hand);
  bool HandCursor() const { return hand_; }
  // The whole-number scale windowed windows are made at (each takes it
  // when it is made): 0, the default, chooses it from the desktop's size
  // (AutoScale); 1 to kMaxScale ask for that scale.
  void SetScale(int scale) { scale_ = scale; }
  int Scale() const;
  // Hides the mouse pointer (a window drawing its own, as the designer's
  // tile cursor) or shows it again.
  void SetPointerHidden(bool hidden);
  bool PointerHidden() const { return pointerHidden_; }

  // The general error report: a message box with the text. Dialog code
  // installs the form-based box; the default writes to stderr and uses the
  // system message box where there is a display.
  void ShowMessage(const std::string& text);
  void SetMessageHandler(std::function<void(const std::string&)> handler) { messageHandler_ = std::move(handler); }
  // Runs a handler; an exception it throws is reported with ShowMessage.
  void Guard(const std::function<void()>& handler);

  // Registration (done by the windows and timers themselves).
  void AddWindow(TWindow* w);
  void RemoveWindow(TWindow* w);
  void AddTimer(TTimer* t);
  void RemoveTimer(TTimer* t);
  void AddFrameTimer(TFrameTimer* t);
  void RemoveFrameTimer(TFrameTimer* t);
  const std::vector<TWindow*>& Windows() const { return windows_; }
  // Wakes every sleeping frame timer (TFrameTimer::Sleep): the loop does it
  // before it handles anything that could change a picture.
  void WakeFrames();
  // Event-loop passes in progress: 1 in the main loop, more inside modal
  // loops (dialogs, and frames that opened one).
  int LoopDepth() const { return depth_; }
  // A close request from the window manager that waits for the dialogs and
  // modal loops over its window to end (see Dispatch).
  bool ClosePending(const TWindow* w) const;

  // The game controllers plugged in (see platform/Gamepad.h).
  const TGamepads& Gamepads() const { return *pads_; }
  // Sets up the game controllers; the event loop does it after the first
  // window's first picture.
  void StartGamepads();

  // Simulated time for tests: when set, timers use it instead of the clock.
  void SetClockOverride(std::function<std::uint64_t()> clock) { clock_ = std::move(clock); }
  std::uint64_t Now() const;

 private:
  void Dispatch(const void* sdlEvent);
  void PaintDirtyWindows();
  TWindow* FindWindow(std::uint32_t id) const;
  TWindow* KeyboardWindow() const;
  void DispatchPad(const void* sdlEvent);
  void DeliverPad(const void* padEvent);
  void Compact();
  void DeliverPendingCloses();
  struct TCursorDeleter {
    void operator()(SDL_Cursor* c) const;
  };
  std::unique_ptr<SDL_Cursor, TCursorDeleter> handCursor_, arrowCursor_;
  std::unique_ptr<TGamepads> pads_;
  bool padsStarted_ = false;
  std::vector<TWindow*> windows_;
  std::vector<TTimer*> timers_;
  std::vector<TFrameTimer*> frameTimers_;
  std::vector<TWindow*> closePending_;
  std::function<void(const std::string&)> messageHandler_;
  std::function<std::uint64_t()> clock_;
  bool terminated_ = false;
  bool active_ = true;
  bool hand_ = false;
  bool pointerHidden_ = false;
  bool focusLostPending_ = false;
  int depth_ = 0;  // ProcessEvents calls in progress (nested loops)
  int scale_ = 0;  // asked for; 0 = from the desktop
  mutable int autoScale_ = 0;
  bool removed_ = false;  // registrations to compact when the loops unwind
  TWindow* lastShown_ = nullptr;

  friend class TWindow;
};

// The one application object, valid between its construction and
// destruction; throws std::logic_error outside it.
TApplication& Application();
