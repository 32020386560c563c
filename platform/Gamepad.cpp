// Game controllers: opening and closing them as they come and go, and their
// buttons and left stick as pad buttons held or let go.
#include "platform/Gamepad.h"

#include <algorithm>
#include <cstdio>

#include "platform/Window.h"

namespace {

// SDL's buttons that we take, and what they are to us.
struct TButtonMap {
  SDL_GameControllerButton Sdl;
  TPadButton Pad;
};
// Handle looks up each SDL button event in this table; an SDL button not listed here leaves every
// pad's state unchanged, though Handle still takes the event.
constexpr TButtonMap kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, TPadButton::Up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, TPadButton::Down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, TPadButton::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, TPadButton::Right},
    {SDL_CONTROLLER_BUTTON_A, TPadButton::A},
    {SDL_CONTROLLER_BUTTON_B, TPadButton::B},
    {SDL_CONTROLLER_BUTTON_X, TPadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, TPadButton::Y},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, TPadButton::LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, TPadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_START, TPadButton::Start},
    {SDL_CONTROLLER_BUTTON_BACK, TPadButton::Back},
};

constexpr size_t Index(TPadButton b) { return static_cast<size_t>(b); }
// This relies on Up, Down, Left and Right being the first four enumerators, so reordering
// TPadButton would change which buttons repeat in Update.
constexpr bool IsDirection(TPadButton b) { return Index(b) <= Index(TPadButton::Right); }

}  // namespace

// The thresholds give hysteresis: a value of 12000 yields 1 when the axis was already 1 but 0 when
// it was 0, and -16000 yields -1 whatever came before.
int StickDirection(int previous, int value) {
  if (value >= kStickPush) return 1;
  if (value <= -kStickPush) return -1;
  // Between rest and push the stick keeps the side it had.
  if (previous > 0 && value >= kStickRest) return 1;
  if (previous < 0 && value <= -kStickRest) return -1;
  return 0;
}

// The buttons that give 0 here (X, Y, the shoulders, Start, Back) are dropped by DeliverPadEvent
// when a dialog is open.
std::uint16_t PadButtonKey(TPadButton b) {
  switch (b) {
    case TPadButton::Left: return 37;
    case TPadButton::Up: return 38;
    case TPadButton::Right: return 39;
    case TPadButton::Down: return 40;
    case TPadButton::A: return 13;
    case TPadButton::B: return 27;
    default: return 0;
  }
}

// With no overlay, repeats are withheld, so a window's PadButton sees only presses and let-goes;
// with one, a let-go becomes a key-up and the modifier bits are always 0.
void DeliverPadEvent(TWindow& window, const TPadEvent& e) {
  TOverlay* dialog = window.TopOverlay();
  if (!dialog) {
    if (!e.Repeat) window.PadButton(e);
    return;
  }
  const std::uint16_t key = PadButtonKey(e.Button);
  if (key == 0) return;
  const TKeyEvent k{key, 0, e.Repeat, true};
  if (e.Down) dialog->OverlayKeyDown(k);
  else dialog->OverlayKeyUp(k);
}

TGamepads::TGamepads() = default;

// tried_ makes every later call return at once, even after a failure; started_ is set only on
// success, so the destructor quits only a subsystem that was initialised.
void TGamepads::Start() {
  if (tried_) return;
  tried_ = true;
  // Whether the program is active is ours to decide (the event loop drops
  // presses while it is not); SDL would drop events whenever no window has
  // keyboard focus, which headless is always.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "Cavewright: game controllers are not available: %s\n", SDL_GetError());
    return;
  }
  started_ = true;
  // Controllers present now are announced as added by SDL's next events.
}

TGamepads::~TGamepads() {
  for (TPad& p : pads_) SDL_GameControllerClose(p.Controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TGamepads::TPad* TGamepads::Find(SDL_JoystickID id) {
  for (TPad& p : pads_)
    if (p.Id == id) return &p;
  return nullptr;
}

// An added event for a joystick that is not a game controller, one with no valid instance id, or
// one whose id is already open is ignored.
void TGamepads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || Find(id)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    std::fprintf(stderr, "Cavewright: cannot open the game controller: %s\n", SDL_GetError());
    return;
  }
  TPad pad;
  pad.Controller = c;
  pad.Id = id;
  pads_.push_back(pad);
}

void TGamepads::Close(SDL_JoystickID id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [id](const TPad& p) { return p.Id == id; });
  if (it == pads_.end()) return;
  SDL_GameControllerClose(it->Controller);
  pads_.erase(it);
}

// A removal runs Update so the gone pad's buttons turn into let-go events; an addition needs no
// Update because a new pad holds nothing yet. Events for unknown pads are still reported as taken.
bool TGamepads::Handle(const SDL_Event& e, std::uint64_t now, const TSink& sink) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: Open(e.cdevice.which); return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(e.cdevice.which);
      Update(now, sink);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (TPad* p = Find(e.cbutton.which)) {
        for (const TButtonMap& m : kButtons)
          if (m.Sdl == e.cbutton.button) p->Buttons[Index(m.Pad)] = e.cbutton.state == SDL_PRESSED;
        Update(now, sink);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (TPad* p = Find(e.caxis.which)) {
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) p->StickX = StickDirection(p->StickX, e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) p->StickY = StickDirection(p->StickY, e.caxis.value);
        Update(now, sink);
      }
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED: return true;
    default: return false;
  }
}

// Every pad's buttons and stick are combined with OR, a negative StickY counting as Up. held_ is
// set before the sink runs, so Held already shows the new state. The direction pressed last
// becomes the repeating one, and letting go of a different direction leaves it repeating. Example:
// a stick swept from -1 to +1 in one event gives Left up, then Right down, and Right repeats from
// now + 400.
void TGamepads::Update(std::uint64_t now, const TSink& sink) {
  std::array<bool, kPadButtonCount> held{};
  for (const TPad& p : pads_) {
    for (size_t i = 0; i < held.size(); ++i) held[i] = held[i] || p.Buttons[i];
    held[Index(TPadButton::Left)] = held[Index(TPadButton::Left)] || p.StickX < 0;
    held[Index(TPadButton::Right)] = held[Index(TPadButton::Right)] || p.StickX > 0;
    held[Index(TPadButton::Up)] = held[Index(TPadButton::Up)] || p.StickY < 0;
    held[Index(TPadButton::Down)] = held[Index(TPadButton::Down)] || p.StickY > 0;
  }
  // Let-go events first: a stick swept from left to right lets go of left
  // before it pushes right.
  std::vector<TPadEvent> changes;
  for (size_t i = 0; i < held.size(); ++i)
    if (held_[i] && !held[i]) changes.push_back({static_cast<TPadButton>(i), false});
  for (size_t i = 0; i < held.size(); ++i)
    if (!held_[i] && held[i]) changes.push_back({static_cast<TPadButton>(i), true});
  held_ = held;
  for (const TPadEvent& c : changes) {
    if (!IsDirection(c.Button)) continue;
    if (c.Down) {
      repeating_ = true;
      repeat_ = c.Button;
      repeatAt_ = now + kPadRepeatDelay;
    } else if (repeating_ && repeat_ == c.Button) {
      repeating_ = false;
    }
  }
  if (sink)
    for (const TPadEvent& c : changes) sink(c);
}

// Gives -1 when nothing repeats and 0 when the repeat is already overdue.
int TGamepads::DueIn(std::uint64_t now) const {
  if (!repeating_) return -1;
  return repeatAt_ > now ? static_cast<int>(repeatAt_ - now) : 0;
}

// The next repeat is timed from now, not from repeatAt_: pressed at 1000, the first repeat is due
// at 1400; a Tick at 1450 sends it and sets the next one to 1530.
void TGamepads::Tick(std::uint64_t now, const TSink& sink) {
  if (!repeating_ || now < repeatAt_) return;
  repeatAt_ = now + kPadRepeatEvery;
  if (sink) sink({repeat_, true, true});
}
