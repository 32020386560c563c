// The key table: SDL keys to Windows virtual-key codes. Keys whose meaning
// is their position (keypad, digit row, punctuation) go by scancode; the
// rest by keycode, with letters falling back to their US position on
// layouts whose keys produce no Latin letter.
#include "platform/Keys.h"

namespace {

// Each entry pairs a physical key position with its code; VirtualKeyFromSdl checks this table
// before any keycode.
struct TScanKey {
  SDL_Scancode Scan;
  std::uint16_t Key;
};

// By position, whatever the layout or Num Lock says.
constexpr TScanKey kByScancode[] = {
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},
    {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_ENTER, 13},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_1, 49},
    {SDL_SCANCODE_2, 50},
    {SDL_SCANCODE_3, 51},
    {SDL_SCANCODE_4, 52},
    {SDL_SCANCODE_5, 53},
    {SDL_SCANCODE_6, 54},
    {SDL_SCANCODE_7, 55},
    {SDL_SCANCODE_8, 56},
    {SDL_SCANCODE_9, 57},
    {SDL_SCANCODE_0, 48},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},  // the extra key left of Z
};

struct TCodeKey {
  SDL_Keycode Code;
  std::uint16_t Key;
};

// Left and right variants share one code (both Shifts give 16, both Ctrls 17), so the result
// cannot tell the sides apart.
constexpr TCodeKey kByKeycode[] = {
    {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},
    {SDLK_RETURN, 13},        {SDLK_RETURN2, 13},
    {SDLK_LSHIFT, 16},        {SDLK_RSHIFT, 16},
    {SDLK_LCTRL, 17},         {SDLK_RCTRL, 17},
    {SDLK_LALT, 18},          {SDLK_RALT, 18},
    {SDLK_PAUSE, 19},         {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, 27},        {SDLK_SPACE, 32},
    {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},
    {SDLK_END, 35},           {SDLK_HOME, 36},
    {SDLK_LEFT, 37},          {SDLK_UP, 38},
    {SDLK_RIGHT, 39},         {SDLK_DOWN, 40},
    {SDLK_PRINTSCREEN, 44},   {SDLK_INSERT, 45},
    {SDLK_DELETE, 46},        {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},   {SDLK_CLEAR, 12},
    {SDLK_KP_CLEAR, 12},      {SDLK_SELECT, 41},
    {SDLK_EXECUTE, 43},       {SDLK_HELP, 47},
    {SDLK_LGUI, 91},          {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93},   {SDLK_MENU, 93},
    {SDLK_SLEEP, 95},         {SDLK_AC_BACK, 166},
    {SDLK_AC_FORWARD, 167},   {SDLK_AC_REFRESH, 168},
    {SDLK_AC_STOP, 169},      {SDLK_AC_SEARCH, 170},
    {SDLK_AC_BOOKMARKS, 171}, {SDLK_AC_HOME, 172},
    {SDLK_AUDIOMUTE, 173},    {SDLK_VOLUMEDOWN, 174},
    {SDLK_VOLUMEUP, 175},     {SDLK_AUDIONEXT, 176},
    {SDLK_AUDIOPREV, 177},    {SDLK_AUDIOSTOP, 178},
    {SDLK_AUDIOPLAY, 179},    {SDLK_MAIL, 180},
    {SDLK_MEDIASELECT, 181},  {SDLK_COMPUTER, 182},
    {SDLK_CALCULATOR, 183},   {SDLK_MODE, 18},  // AltGr on layouts that report it as a mode switch
};

}  // namespace

// The order matters. The scancode table goes first, so the keypad and the digit row give the same
// code on every layout, for example keypad 7 gives 103. Then letter keycodes become 'A'..'Z', F1
// gives 112 and F12 123, F13 starts again at 124, and the keycode table follows. Only when all of
// these fail does a key in the A..Z scancode range give the letter of its position. Anything else
// gives 0.
std::uint16_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scan) {
  for (const TScanKey& k : kByScancode)
    if (k.Scan == scan) return k.Key;
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<std::uint16_t>('A' + (key - SDLK_a));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<std::uint16_t>(112 + (key - SDLK_F1));
  if (key >= SDLK_F13 && key <= SDLK_F24) return static_cast<std::uint16_t>(124 + (key - SDLK_F13));
  for (const TCodeKey& k : kByKeycode)
    if (k.Code == key) return k.Key;
  if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z)
    return static_cast<std::uint16_t>('A' + (scan - SDL_SCANCODE_A));
  return 0;
}

// Either side's modifier sets its bit, and the bits combine: Ctrl with Shift gives 5.
std::uint8_t ShiftBitsFromSdl(Uint16 mod) {
  std::uint8_t bits = 0;
  if (mod & KMOD_SHIFT) bits |= 1;
  if (mod & KMOD_ALT) bits |= 2;
  if (mod & KMOD_CTRL) bits |= 4;
  return bits;
}
