// Game controllers through SDL's game-controller interface: opened as they
// are plugged in, closed as they go, and their buttons and left stick turned
// into a dozen pad buttons, each held while any controller holds it.
//
// The D-pad and the left stick are the same four directions; the stick
// counts as pushed past a dead zone, with hysteresis so a resting stick that
// hovers near the edge neither drifts nor flickers. A controller that is
// unplugged lets go of everything it held (a let-go event for each button
// that no other controller still holds).
//
// Windows take pad events through TWindow::PadButton; a dialog gets them as
// keys (DeliverPadEvent): the directions as arrows, A as Enter, B as Esc.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

enum class TPadButton : std::uint8_t {
  Up,
  Down,
  Left,
  Right,
  A,
  B,
  X,
  Y,
  LeftShoulder,
  RightShoulder,
  Start,
  Back,
};
constexpr int kPadButtonCount = 12;

struct TPadEvent {
  TPadButton Button = TPadButton::A;
  bool Down = true;     // false: let go
  bool Repeat = false;  // a direction held on: repeated as a held key is
};

// A direction held repeats after kPadRepeatDelay ms, every kPadRepeatEvery
// ms (dialogs only: a list scrolls, the light moves on).
constexpr int kPadRepeatDelay = 400;
constexpr int kPadRepeatEvery = 80;

// The stick past the dead zone: pushed at kStickPush of 32767, back at rest
// below kStickRest.
constexpr int kStickPush = 16000;
constexpr int kStickRest = 10000;
// One stick axis: -1, 0 or +1 from its last state and its new value.
int StickDirection(int previous, int value);

// The virtual key a pad button stands for in a dialog (37..40 arrows, 13
// Enter, 27 Esc), 0 for the buttons dialogs do not take.
std::uint16_t PadButtonKey(TPadButton b);

class TWindow;
// Gives a pad event to a window: to its top dialog as a key, else to the
// window's PadButton.
void DeliverPadEvent(TWindow& window, const TPadEvent& e);

class TGamepads {
 public:
  TGamepads();
  // Starts SDL's game-controller system (once; later calls do nothing).
  // When it does not start there are no pads (said once on stderr); the
  // game goes on with keys and mouse. Until then there are no pads either.
  void Start();
  ~TGamepads();
  TGamepads(const TGamepads&) = delete;
  TGamepads& operator=(const TGamepads&) = delete;

  // Whether the event is a game-controller event (taken here, whatever it
  // changed). sink receives every pad button that becomes held or let go;
  // now is the application's clock, for the repeats.
  using TSink = std::function<void(const TPadEvent&)>;
  bool Handle(const SDL_Event& e, std::uint64_t now, const TSink& sink);
  // The repeat of the direction held last: sent by Tick when due (a missed
  // repeat is not made up); DueIn gives the ms until then, or -1.
  void Tick(std::uint64_t now, const TSink& sink);
  int DueIn(std::uint64_t now) const;

  // Controllers open now.
  int Count() const { return static_cast<int>(pads_.size()); }
  bool Held(TPadButton b) const { return held_[static_cast<size_t>(b)]; }

 private:
  struct TPad {
    SDL_GameController* Controller = nullptr;
    SDL_JoystickID Id = -1;
    std::array<bool, kPadButtonCount> Buttons{};  // the buttons and the D-pad
    int StickX = 0, StickY = 0;                   // -1, 0, +1
  };
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  TPad* Find(SDL_JoystickID id);
  // Recomputes what is held over all pads and reports the changes.
  void Update(std::uint64_t now, const TSink& sink);

  bool tried_ = false;
  bool started_ = false;
  std::vector<TPad> pads_;
  std::array<bool, kPadButtonCount> held_{};
  bool repeating_ = false;
  TPadButton repeat_ = TPadButton::Up;
  std::uint64_t repeatAt_ = 0;
};
