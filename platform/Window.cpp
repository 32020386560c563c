// A real SDL window showing a bitmap through one streaming texture.
#include "platform/Window.h"

#include <SDL_loadso.h>
#include <SDL_shape.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/App.h"
#include "platform/Keys.h"

namespace {

struct TSurfaceDeleter {
  void operator()(SDL_Surface* s) const { if (s) SDL_FreeSurface(s); }
};

// Only X11 among the drivers we run on can cut a window's outline; a shaped
// window must be created as one.
bool DriverCanShape() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

// The pointer's screen position straight from the X server. SDL's own global
// mouse state is not kept up to date on every server (it is stale under
// Xvfb with synthetic input), and window-relative event positions lag behind
// a window that moves on every mouse move. libX11 is already loaded by SDL;
// we look the one function up rather than link against it.
class TX11Pointer {
 public:
  static bool Query(SDL_Window* window, int& x, int& y) {
    static TX11Pointer instance;
    if (!instance.query_) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    ::Window root = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!instance.query_(info.info.x11.display, info.info.x11.window, &root, &child, &x, &y, &wx, &wy, &mask))
      return false;
    return true;
  }

 private:
  using TQuery = int (*)(Display*, ::Window, ::Window*, ::Window*, int*, int*, int*, int*, unsigned int*);
  TX11Pointer() : lib_(SDL_LoadObject("libX11.so.6")) {
    if (lib_) query_ = reinterpret_cast<TQuery>(SDL_LoadFunction(lib_.get(), "XQueryPointer"));
  }
  struct TUnload {
    void operator()(void* lib) const { if (lib) SDL_UnloadObject(lib); }
  };
  std::unique_ptr<void, TUnload> lib_;
  TQuery query_ = nullptr;
};

}  // namespace

TWindow::TWindow(const std::string& caption, int width, int height)
    : Surface(width, height), caption_(caption), compose_(width, height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("A window needs a positive size");
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  if (DriverCanShape()) {
    window_.reset(SDL_CreateShapedWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         static_cast<unsigned>(width), static_cast<unsigned>(height), flags));
    shaped_ = window_ != nullptr;
  }
  if (!window_)
    window_.reset(SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags));
  if (!window_) throw std::runtime_error(std::string("Cannot create the window \"") + caption + "\": " + SDL_GetError());
  // Headless drivers draw in memory anyway: the software renderer spares
  // them a GL stack (and its start-up cost).
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  // A shaped window loses its shape when a GL renderer recreates it: shaped
  // windows draw in software, straight to the window's own pixels.
  if (shaped_) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!headless && !shaped_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
  if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!renderer_) throw std::runtime_error(std::string("Cannot draw in the window \"") + caption + "\": " + SDL_GetError());
  // The logical size keeps the picture's size in full screen, letterboxed,
  // and makes SDL report mouse positions in picture coordinates.
  SDL_RenderSetLogicalSize(renderer_.get(), width, height);
  if (!CreateTexture()) throw std::runtime_error(std::string("Cannot draw in the window \"") + caption + "\": " + SDL_GetError());
  // A shaped window starts off screen, and making a renderer may recreate
  // the window where it started: centre it by numbers once it is complete.
  SDL_GetWindowPosition(window_.get(), &left_, &top_);
  SetPosition(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  globalMouse_ = driver && std::strcmp(driver, "x11") == 0;
  if (auto* app = TApplication::Instance()) app->AddWindow(this);
}

TWindow::~TWindow() {
  if (buttonsDown_ > 0) SDL_CaptureMouse(SDL_FALSE);
  if (auto* app = TApplication::Instance()) app->RemoveWindow(this);
}

bool TWindow::CreateTexture() {
  texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   Surface.Width(), Surface.Height()));
  return texture_ != nullptr;
}

void TWindow::Show() {
  SDL_ShowWindow(window_.get());
  SDL_RaiseWindow(window_.get());
  visible_ = true;
  dirty_ = true;
  if (auto* app = TApplication::Instance()) app->lastShown_ = this;
}

void TWindow::Hide() {
  SDL_HideWindow(window_.get());
  visible_ = false;
  if (buttonsDown_ > 0) SDL_CaptureMouse(SDL_FALSE);
  buttonsDown_ = 0;
}

void TWindow::SetFullScreen(bool on) {
  if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = on;
  dirty_ = true;
}

// The window's position is the one we last gave it: the system confirms a
// move some time later, and a drag that moves the window on every mouse move
// must not read back a position that is behind its own moves.
int TWindow::Left() const { return left_; }
int TWindow::Top() const { return top_; }

void TWindow::SetPosition(int left, int top) {
  // SDL's "centred" and "undefined" positions are resolved here, so that
  // Left/Top always hold screen coordinates (and shaped windows, which
  // ignore "centred", are centred too).
  if (SDL_WINDOWPOS_ISCENTERED(left) || SDL_WINDOWPOS_ISCENTERED(top)) {
    SDL_Rect screen{};
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_.get()));
    if (SDL_GetDisplayBounds(display, &screen) == 0 || SDL_GetDisplayBounds(0, &screen) == 0) {
      if (SDL_WINDOWPOS_ISCENTERED(left)) left = screen.x + (screen.w - Width()) / 2;
      if (SDL_WINDOWPOS_ISCENTERED(top)) top = screen.y + (screen.h - Height()) / 2;
    }
  }
  if (SDL_WINDOWPOS_ISUNDEFINED(left) || SDL_WINDOWPOS_ISCENTERED(left)) left = left_;
  if (SDL_WINDOWPOS_ISUNDEFINED(top) || SDL_WINDOWPOS_ISCENTERED(top)) top = top_;
  left_ = left;
  top_ = top;
  SDL_SetWindowPosition(window_.get(), left, top);
}

std::uint32_t TWindow::Id() const { return SDL_GetWindowID(window_.get()); }

bool TWindow::SetShape(const std::vector<std::pair<int, int>>& points) {
  // SDL's X11 shaper keeps its mask at the size the window had when it was
  // created: a window of another size (full screen) cannot be shaped safely.
  // A window that goes full screen is therefore shaped only while windowed
  // and only if it stays so (the play window chooses before it is shown).
  if (!shaped_ || fullScreen_ || points.size() < 3) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w != Width() || h != Height()) return false;
  // The outline as a mask: inside opaque, outside fully transparent.
  TBitmap mask(w, h, clr::Black);
  mask.FillPolygon(points, clr::White);
  std::unique_ptr<SDL_Surface, TSurfaceDeleter> shape(
      SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!shape) return false;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(shape->pixels) + y * shape->pitch);
    for (int x = 0; x < w; ++x) row[x] = mask.GetPixel(x, y) == clr::White ? 0xFFFFFFFFu : 0x00000000u;
  }
  SDL_WindowShapeMode mode{};
  mode.mode = ShapeModeBinarizeAlpha;
  mode.parameters.binarizationCutoff = 128;
  return SDL_SetWindowShape(window_.get(), shape.get(), &mode) == 0;
}

bool TWindow::CanDraw() const { return renderer_ && texture_; }

bool TWindow::Present() {
  if (!CanDraw()) return false;
  const TBitmap* shown = &Shown();
  if (!overlays_.empty()) {
    // The dialogs are drawn over a copy, so that Surface keeps the window's
    // own picture for the next frame.
    compose_.Draw(0, 0, *shown);
    for (size_t i = 0; i < overlays_.size(); ++i) overlays_[i]->PaintOverlay(compose_);
    shown = &compose_;
  }
  if (SDL_UpdateTexture(texture_.get(), nullptr, shown->Pixels(), shown->Width() * 4) != 0) {
    // A lost device takes its textures with it: make a new one once.
    if (!CreateTexture() ||
        SDL_UpdateTexture(texture_.get(), nullptr, shown->Pixels(), shown->Width() * 4) != 0)
      return false;
  }
  SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
  SDL_RenderClear(renderer_.get());
  if (SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr) != 0) return false;
  SDL_RenderPresent(renderer_.get());
  return true;
}

void TWindow::ShowInstead(const TBitmap* picture) {
  instead_ = picture && picture->Width() == Surface.Width() && picture->Height() == Surface.Height() ? picture : nullptr;
}

void TWindow::PushOverlay(TOverlay* overlay) {
  if (!overlay) return;
  RemoveOverlay(overlay);
  overlays_.push_back(overlay);
  dirty_ = true;
}

void TWindow::RemoveOverlay(TOverlay* overlay) {
  std::erase(overlays_, overlay);
  dirty_ = true;
}

void TWindow::MapToSurface(int wx, int wy, int& sx, int& sy) const {
  // SDL's renderer already turns mouse positions into logical (surface)
  // coordinates, letterbox included, before the events are queued.
  sx = wx;
  sy = wy;
  // While a button is held in a window (a drag may be moving it), take the
  // pointer's screen position against the position we gave the window: an
  // event's own window coordinates may still refer to where the window was
  // before the last move reached the display.
  int gx = 0, gy = 0;
  if (Tracking() && TX11Pointer::Query(window_.get(), gx, gy)) {
    sx = gx - left_;
    sy = gy - top_;
  }
}

bool TWindow::Tracking() const { return globalMouse_ && !fullScreen_ && buttonsDown_ > 0; }

// A window dragged along with the pointer keeps the pointer at the same
// place inside it, and SDL drops a move that does not change that place: so
// while a button is held the pointer is followed on the screen, and a move
// is delivered whenever it changed there.
bool TWindow::PointerMoved(TMouseEvent& m) {
  int gx = 0, gy = 0;
  if (!Tracking() || !TX11Pointer::Query(window_.get(), gx, gy)) return false;
  if (gx == screenX_ && gy == screenY_) return false;
  screenX_ = gx;
  screenY_ = gy;
  m.X = gx - left_;
  m.Y = gy - top_;
  m.Button = 1;
  return true;
}

void TWindow::PollPointer() {
  TMouseEvent m;
  if (!PointerMoved(m)) return;
  if (TOverlay* o = TopOverlay()) o->OverlayMouseMove(m);
  else MouseMove(m);
}

void TWindow::HandleEvent(const SDL_Event& e) {
  // The handlers may close and destroy this window: nothing touches it
  // after a handler has been called.
  TMouseEvent m;
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        CloseRequested();
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        dirty_ = true;
      } else if (e.window.event == SDL_WINDOWEVENT_MOVED && buttonsDown_ == 0 && !fullScreen_) {
        // Moved by the system (placement on show); our own moves are known.
        left_ = e.window.data1;
        top_ = e.window.data2;
      }
      return;
    case SDL_MOUSEBUTTONDOWN:
      // Hold the mouse while a button is down, so that moves and the release
      // keep coming here wherever the pointer goes.
      if (buttonsDown_++ == 0) SDL_CaptureMouse(SDL_TRUE);
      MapToSurface(e.button.x, e.button.y, m.X, m.Y);
      screenX_ = m.X + left_;
      screenY_ = m.Y + top_;
      m.Button = e.button.button;
      m.Clicks = e.button.clicks;
      if (TOverlay* o = TopOverlay()) o->OverlayMouseDown(m);
      else MouseDown(m);
      return;
    case SDL_MOUSEBUTTONUP: {
      // A move the pointer made since the last one we saw comes first.
      TMouseEvent moved;
      if (PointerMoved(moved)) {
        if (TOverlay* o = TopOverlay()) o->OverlayMouseMove(moved);
        else MouseMove(moved);
      }
      MapToSurface(e.button.x, e.button.y, m.X, m.Y);
      if (buttonsDown_ > 0 && --buttonsDown_ == 0) SDL_CaptureMouse(SDL_FALSE);
      m.Button = e.button.button;
      m.Clicks = e.button.clicks;
      if (TOverlay* o = TopOverlay()) o->OverlayMouseUp(m);
      else MouseUp(m);
      return;
    }
    case SDL_MOUSEMOTION:
      if (Tracking()) {
        if (PointerMoved(m)) {
          if (TOverlay* o = TopOverlay()) o->OverlayMouseMove(m);
          else MouseMove(m);
        }
        return;
      }
      MapToSurface(e.motion.x, e.motion.y, m.X, m.Y);
      m.Button = (e.motion.state & SDL_BUTTON_LMASK) ? 1 : (e.motion.state & SDL_BUTTON_MMASK) ? 2
                 : (e.motion.state & SDL_BUTTON_RMASK)                     ? 3 : 0;
      if (TOverlay* o = TopOverlay()) o->OverlayMouseMove(m);
      else MouseMove(m);
      return;
    case SDL_MOUSEWHEEL: {
      const int dy = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (TOverlay* o = TopOverlay()) o->OverlayWheel(dy);
      else MouseWheel(dy);
      return;
    }
    case SDL_KEYDOWN: {
      TKeyEvent k;
      k.Key = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
      if (k.Key == 0) return;
      k.Shift = ShiftBitsFromSdl(e.key.keysym.mod);
      k.Repeat = e.key.repeat != 0;
      if (TOverlay* o = TopOverlay()) o->OverlayKeyDown(k);
      else KeyDown(k);
      return;
    }
    case SDL_KEYUP: {
      TKeyEvent k;
      k.Key = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
      if (k.Key == 0) return;
      k.Shift = ShiftBitsFromSdl(e.key.keysym.mod);
      if (TOverlay* o = TopOverlay()) o->OverlayKeyUp(k);
      else KeyUp(k);
      return;
    }
    case SDL_TEXTINPUT:
      if (TOverlay* o = TopOverlay()) o->OverlayTextInput(e.text.text);
      else TextInput(e.text.text);
      return;
    default:
      return;
  }
}
