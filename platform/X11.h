// Everything the platform asks of X11 directly, beside what SDL does for us:
// the error report, the short compose table, the pointer's screen position,
// the window's icons at several sizes and the shape extension's outline. Each call does nothing (or returns
// false) on any other video driver.
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"

struct SDL_Window;

// Keeps an X error reply (BadWindow for a window destroyed a moment before)
// from ending the program: it is reported on stderr and the request is lost.
void InstallX11ErrorReport();

// Points X's input method at the program's short compose table
// (Assets/Compose) unless the user has a table of their own. Call before SDL
// opens the display.
void UseProgramComposeTable(const std::string& programFolder);

// The size the X server gave the window. SDL takes a full-screen request as
// granted, but with no window manager to carry it out the window keeps its
// old size.
bool X11WindowSize(SDL_Window* window, int& w, int& h);

// The pointer's position on the screen, asked of the X server.
bool X11PointerPosition(SDL_Window* window, int& x, int& y);

// Sets the window's icons (_NET_WM_ICON): for each size its width, height
// and ARGB pixels, one to a long, as the property holds them.
bool X11SetIcons(SDL_Window* window, const std::vector<unsigned long>& icons);

// Cuts the window's outline to these rectangles (window pixels) with the X
// shape extension. False where the extension is not there.
bool X11SetShape(SDL_Window* window, const std::vector<TRect>& rects);
