// SDL keys to the Windows virtual-key codes the bindings are stored in, and
// SDL modifier state to the bits 1 Shift, 2 Alt, 4 Ctrl.
#pragma once

#include <SDL.h>

#include <cstdint>

// 0 for keys without a code of their own; such a key is still a key press
// (an unbound key, which stops the hero).
std::uint16_t VirtualKeyFromSdl(SDL_Keycode key, SDL_Scancode scan);
std::uint8_t ShiftBitsFromSdl(Uint16 mod);
