// On X11, an error reply (say BadWindow for a request about a window that
// was destroyed a moment before, as happens while windows are torn down) would
// end the program through Xlib's default handler. Report it on stderr and go
// on instead: the request is simply lost.
#include <X11/Xlib.h>

#include <cstdio>

namespace {

int ReportXError(Display* display, XErrorEvent* e) {
  char text[160] = {};
  XGetErrorText(display, e->error_code, text, sizeof text - 1);
  std::fprintf(stderr, "X error ignored: %s (request %d)\n", text, static_cast<int>(e->request_code));
  return 0;
}

}  // namespace

void InstallX11ErrorReport() { XSetErrorHandler(ReportXError); }
