// The X11 calls of the platform layer. libX11 is linked (SDL's X11 driver
// loads it anyway); the shape extension's libXext is looked up when first
// needed, since only the windows' outline uses it and SDL has it loaded on
// X11 already.
#include "platform/X11.h"

#include <SDL_loadso.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int ReportXError(Display* display, XErrorEvent* e) {
  char text[160] = {};
  XGetErrorText(display, e->error_code, text, sizeof text - 1);
  std::fprintf(stderr, "X error ignored: %s (request %d)\n", text, static_cast<int>(e->request_code));
  return 0;
}

// The X display and window of an SDL window, when it is an X11 one.
bool X11Handles(SDL_Window* window, Display*& display, ::Window& xwindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return true;
}

// XShapeCombineRectangles, from libXext. SDL's own shaper walks a mask pixel
// by pixel, its cost growing with the square of the scale; a few rectangles
// cost the same at any scale.
class TShapeExtension {
 public:
  using TCombine = void (*)(Display*, ::Window, int, int, int, XRectangle*, int, int, int);
  static TCombine Combine() {
    static TShapeExtension instance;
    return instance.combine_;
  }

 private:
  TShapeExtension() : lib_(SDL_LoadObject("libXext.so.6")) {
    if (lib_) combine_ = reinterpret_cast<TCombine>(SDL_LoadFunction(lib_.get(), "XShapeCombineRectangles"));
  }
  struct TUnload {
    void operator()(void* lib) const {
      if (lib) SDL_UnloadObject(lib);
    }
  };
  std::unique_ptr<void, TUnload> lib_;
  TCombine combine_ = nullptr;
};

}  // namespace

void InstallX11ErrorReport() { XSetErrorHandler(ReportXError); }

// When SDL opens an X display it opens X's input method, which reads the
// locale's whole compose table: several thousand lines, close to half of
// the instructions from the program's start to its first window. The text
// boxes take printable ASCII only, so the short table of the sequences that
// give ASCII (Assets/Compose) serves them exactly as the full one would; X
// reads XCOMPOSEFILE, or ~/.XCompose, first, so a table of the user's wins.
void UseProgramComposeTable(const std::string& programFolder) {
  if (std::getenv("XCOMPOSEFILE")) return;
  const char* home = std::getenv("HOME");
  if (home && *home && access((std::string(home) + "/.XCompose").c_str(), F_OK) == 0) return;
  const std::string table = programFolder + "Assets/Compose";
  if (access(table.c_str(), R_OK) != 0) return;
  setenv("XCOMPOSEFILE", table.c_str(), 0);
}

// SDL's global mouse state is not kept up to date on every server (it is
// stale under Xvfb with synthetic input), and window-relative event
// positions lag behind a window that moves on every mouse move: the server
// knows where the pointer is.
bool X11PointerPosition(SDL_Window* window, int& x, int& y) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Handles(window, display, xwindow)) return false;
  ::Window root = 0, child = 0;
  int wx = 0, wy = 0;
  unsigned int mask = 0;
  return XQueryPointer(display, xwindow, &root, &child, &x, &y, &wx, &wy, &mask) != 0;
}

bool X11WindowSize(SDL_Window* window, int& w, int& h) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!X11Handles(window, display, xwindow)) return false;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
  w = attributes.width;
  h = attributes.height;
  return true;
}

bool X11SetIcons(SDL_Window* window, const std::vector<unsigned long>& icons) {
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (icons.empty() || !X11Handles(window, display, xwindow)) return false;
  const Atom property = XInternAtom(display, "_NET_WM_ICON", False);
  const Atom cardinal = XInternAtom(display, "CARDINAL", False);
  XChangeProperty(display, xwindow, property, cardinal, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icons.data()), static_cast<int>(icons.size()));
  return true;
}

bool X11SetShape(SDL_Window* window, const std::vector<TRect>& rects) {
  const auto combine = TShapeExtension::Combine();
  Display* display = nullptr;
  ::Window xwindow = 0;
  if (!combine || !X11Handles(window, display, xwindow)) return false;
  std::vector<XRectangle> xr;
  xr.reserve(rects.size());
  for (const TRect& r : rects)
    xr.push_back({static_cast<short>(r.Left), static_cast<short>(r.Top), static_cast<unsigned short>(r.Width()),
                  static_cast<unsigned short>(r.Height())});
  constexpr int kShapeBounding = 0, kShapeSet = 0, kUnsorted = 0;
  combine(display, xwindow, kShapeBounding, 0, 0, xr.data(), static_cast<int>(xr.size()), kShapeSet, kUnsorted);
  return true;
}
