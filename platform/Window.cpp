// A real SDL window showing a bitmap: copied into the window's own pixels,
// or scaled by a renderer from one streaming texture.
#include "platform/Window.h"

#include <SDL_image.h>
#include <SDL_shape.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/App.h"
#include "platform/Keys.h"
#include "platform/Present.h"
#include "platform/X11.h"

namespace {

// Only X11 among the drivers we run on can cut a window's outline; a shaped
// window must be created as one.
bool DriverCanShape() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

bool Headless() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Only a machine with a graphics device can have a graphics card's
// renderer. Looking costs nothing; loading a GL stack only to find that it
// draws with the processor (Xvfb, a container) costs tens of megabytes.
bool GraphicsDevicePresent() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
  }
  return std::filesystem::exists("/dev/nvidia0", ec);
}

// A GL that draws with the processor (Mesa's llvmpipe, as under Xvfb) is no
// graphics card: our own copy into the window's pixels costs less.
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE)) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using TGetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<TGetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  const std::string text(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (text.find(soft) != std::string::npos) return true;
  return false;
}

// The game's icon, the picture the menu entry shows (the program folder's
// Icons/cavewright-64.png), loaded once; nullptr when it cannot be read,
// and the windows then carry none.
SDL_Surface* GameIcon() {
  static const std::unique_ptr<SDL_Surface, TSdlSurfaceDeleter> icon(
      LoadPictureFile(TApplication::ProgramFolder() + "Icons/cavewright-64.png"));
  return icon.get();
}

// The icon at the sizes a desktop picks from (task bar, switcher, title),
// as X11's _NET_WM_ICON holds them: for each, width, height and the ARGB
// pixels, one to a long. Loaded once; the sizes that cannot be read are
// left out, and with none the property stays SDL's single picture.
const std::vector<unsigned long>& GameIconSizes() {
  static const std::vector<unsigned long> data = [] {
    std::vector<unsigned long> d;
    for (int size : {16, 32, 48, 64, 128}) {
      const std::string path = TApplication::ProgramFolder() + "Icons/cavewright-" + std::to_string(size) + ".png";
      std::unique_ptr<SDL_Surface, TSdlSurfaceDeleter> loaded(IMG_Load(path.c_str()));
      if (!loaded) continue;
      std::unique_ptr<SDL_Surface, TSdlSurfaceDeleter> argb(
          SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
      if (!argb) continue;
      d.push_back(static_cast<unsigned long>(argb->w));
      d.push_back(static_cast<unsigned long>(argb->h));
      for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) d.push_back(row[x]);
      }
    }
    return d;
  }();
  return data;
}

void SetIconSizes(SDL_Window* window) {
  const std::vector<unsigned long>& data = GameIconSizes();
  if (!data.empty()) X11SetIcons(window, data);
}

// Only Wayland ignores a program's own moves of its windows: there the
// window system moves a borderless window when told where a drag may start.
bool DriverMovesWindows() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "wayland") == 0;
}

}  // namespace

TWindow::TWindow(const std::string& caption, int width, int height) : Surface(width, height), caption_(caption) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("A window needs a positive size");
  Surface.TrackDamage(true);
  if (auto* app = TApplication::Instance()) scale_ = std::clamp(app->Scale(), 1, kMaxScale);
  MakeOsWindow(DriverCanShape(), false);
  if (!ChooseBackend())
    throw std::runtime_error(std::string("Cannot draw in the window \"") + caption + "\": " + SDL_GetError());
  // A shaped window starts off screen: centre it by numbers once it is complete.
  SDL_GetWindowPosition(window_.get(), &left_, &top_);
  SetPosition(SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  globalMouse_ = DriverCanShape();
  if (auto* app = TApplication::Instance()) app->AddWindow(this);
}

TWindow::~TWindow() {
  if (buttonsDown_ > 0) SDL_CaptureMouse(SDL_FALSE);
  DropBackend();
  if (auto* app = TApplication::Instance()) app->RemoveWindow(this);
}

// Makes the OS window anew (the old one, if any, goes): shaped where asked
// and the driver can, full screen at the desktop's mode where asked.
void TWindow::MakeOsWindow(bool shaped, bool fullScreen) {
  DropBackend();
  const int w = Width() * scale_, h = Height() * scale_;
  const bool first = window_ == nullptr;
  const int x = first ? SDL_WINDOWPOS_CENTERED : left_, y = first ? SDL_WINDOWPOS_CENTERED : top_;
  std::unique_ptr<SDL_Window, TSdlWindowDeleter> made;
  bool madeShaped = false;
  if (shaped && !fullScreen && DriverCanShape()) {
    made.reset(SDL_CreateShapedWindow(caption_.c_str(), static_cast<unsigned>(x), static_cast<unsigned>(y),
                                      static_cast<unsigned>(w), static_cast<unsigned>(h),
                                      SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS));
    madeShaped = made != nullptr;
  }
  if (!made) {
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    made.reset(SDL_CreateWindow(caption_.c_str(), x, y, w, h, flags));
  }
  if (!made) throw std::runtime_error(std::string("Cannot create the window \"") + caption_ + "\": " + SDL_GetError());
  if (buttonsDown_ > 0) SDL_CaptureMouse(SDL_FALSE);
  buttonsDown_ = 0;
  window_ = std::move(made);
  shaped_ = madeShaped;
  presentAll_ = true;
  if (SDL_Surface* icon = GameIcon()) {
    SDL_SetWindowIcon(window_.get(), icon);
    SetIconSizes(window_.get());
  }
  if (DriverMovesWindows()) SDL_SetWindowHitTest(window_.get(), &TWindow::HitTest, this);
  if (visible_) {
    SDL_ShowWindow(window_.get());
    SDL_RaiseWindow(window_.get());
  }
}

void TWindow::DropBackend() {
  texture_.reset();
  renderer_.reset();
  windowPixels_ = nullptr;
  backend_ = TBackend::Nothing;
}

// A shaped window keeps its own pixels: a GL renderer would make the window
// anew, without its outline. Full screen, or on a driver that cannot shape,
// a graphics card draws the scaled picture; without one, so do we.
bool TWindow::ChooseBackend() {
  DropBackend();
  presentAll_ = true;
  // A renderer the user named (SDL_RENDER_DRIVER) is taken as it is, except
  // by a shaped window.
  const bool named = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (!shaped_ && named && UseRenderer(0, false)) return true;
  if (!shaped_ && !named && !Headless() && GraphicsDevicePresent() && UseRenderer(SDL_RENDERER_ACCELERATED, true))
    return true;
  // The window's pixels in memory, never behind a GL context.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_GetWindowSurface(window_.get())) {
    backend_ = TBackend::WindowPixels;
    return true;
  }
  // A driver without window pixels of its own (Wayland): any renderer.
  return (!shaped_ && UseRenderer(SDL_RENDERER_ACCELERATED, false)) || UseRenderer(SDL_RENDERER_SOFTWARE, false);
}

bool TWindow::UseRenderer(Uint32 flags, bool graphicsCardOnly) {
  renderer_.reset(SDL_CreateRenderer(window_.get(), -1, flags));
  if (renderer_ && graphicsCardOnly && DrawsInSoftware(renderer_.get())) renderer_.reset();
  if (!renderer_ || !CreateTexture()) {
    DropBackend();
    return false;
  }
  backend_ = TBackend::Renderer;
  return true;
}

bool TWindow::CreateTexture() {
  // In the window's own pixel format, so that nothing is converted on the
  // way; our pixels are 0xAARRGGBB, which both of these take as they are.
  // Without alpha (and without blending) a copy is a plain copy.
  Uint32 format = SDL_GetWindowPixelFormat(window_.get());
  if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) format = SDL_PIXELFORMAT_RGB888;
  texture_.reset(
      SDL_CreateTexture(renderer_.get(), format, SDL_TEXTUREACCESS_STREAMING, Surface.Width(), Surface.Height()));
  if (!texture_) return false;
  SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
  presentAll_ = true;
  return true;
}

void TWindow::Show() {
  SDL_ShowWindow(window_.get());
  SDL_RaiseWindow(window_.get());
  visible_ = true;
  dirty_ = true;
  presentAll_ = true;
  if (auto* app = TApplication::Instance()) app->lastShown_ = this;
}

void TWindow::Hide() {
  SDL_HideWindow(window_.get());
  visible_ = false;
  if (buttonsDown_ > 0) SDL_CaptureMouse(SDL_FALSE);
  buttonsDown_ = 0;
}

void TWindow::SetFullScreen(bool on) {
  dirty_ = true;
  if (on == fullScreen_ && backend_ != TBackend::Nothing) return;
  // A shaped window cannot go full screen (its outline stays at the
  // window's size, and a graphics card would make it anew anyway): full
  // screen is a plain window, and windowed again a shaped one.
  if (on && shaped_) MakeOsWindow(false, true);
  else if (!on && fullScreen_ && DriverCanShape() && !shaped_) MakeOsWindow(true, false);
  if (SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullScreen_ = on;
  ChooseBackend();
  MeasureOutput();
}

// The window's size as the display has it. SDL's own size is the one asked
// for: without a window manager a full-screen window stays as it was, and
// the picture must be placed in what is really shown. Asked again when the
// window reports a new size (a window manager carrying the request out).
void TWindow::MeasureOutput() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  int xw = 0, xh = 0;
  if (fullScreen_ && X11WindowSize(window_.get(), xw, xh) && xw > 0 && xh > 0) {
    w = std::min(w, xw);
    h = std::min(h, xh);
  }
  outputW_ = w;
  outputH_ = h;
}

TRect TWindow::OutputPlace(int w, int h) const {
  if (outputW_ > 0 && outputH_ > 0) {
    w = std::min(w, outputW_);
    h = std::min(h, outputH_);
  }
  return FitPicture(w, h, Width(), Height());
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
      if (SDL_WINDOWPOS_ISCENTERED(left)) left = screen.x + (screen.w - Width() * scale_) / 2;
      if (SDL_WINDOWPOS_ISCENTERED(top)) top = screen.y + (screen.h - Height() * scale_) / 2;
    }
  }
  if (SDL_WINDOWPOS_ISUNDEFINED(left) || SDL_WINDOWPOS_ISCENTERED(left)) left = left_;
  if (SDL_WINDOWPOS_ISUNDEFINED(top) || SDL_WINDOWPOS_ISCENTERED(top)) top = top_;
  left_ = left;
  top_ = top;
  SDL_SetWindowPosition(window_.get(), left, top);
}

bool TWindow::SystemDragAt(int wx, int wy) const {
  if (!DragArea || fullScreen_ || !overlays_.empty()) return false;
  int x = 0, y = 0;
  OutputToPicture(Placement(), Width(), Height(), wx, wy, x, y);
  return DragArea(x, y);
}

SDL_HitTestResult TWindow::HitTest(SDL_Window*, const SDL_Point* area, void* data) {
  return static_cast<const TWindow*>(data)->SystemDragAt(area->x, area->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

void TWindow::MoveBy(int dx, int dy) { SetPosition(left_ + dx * scale_, top_ + dy * scale_); }

TRect TWindow::Placement() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  return OutputPlace(w, h);
}

std::uint32_t TWindow::Id() const { return SDL_GetWindowID(window_.get()); }

bool TWindow::SetShape(const std::vector<std::pair<int, int>>& points) {
  // SDL's X11 shaper keeps its mask at the size the window had when it was
  // created: a window of another size cannot be shaped safely.
  if (!shaped_ || fullScreen_ || points.size() < 3) return false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_.get(), &w, &h);
  if (w != Width() * scale_ || h != Height() * scale_) return false;
  if (X11SetShape(window_.get(), PolygonRects(points, Width(), Height(), scale_))) return true;
  // Without the shape extension's library: SDL's shaper, from a mask.
  // The outline drawn at the picture's size, then every pixel of it made a
  // scale x scale block, so that the cut corners are the picture's own
  // pixels enlarged. Black is outside (the colour key), white inside.
  TBitmap mask(Width(), Height(), clr::Black);
  mask.FillPolygon(points, clr::White);
  std::vector<std::uint32_t> scaled;
  std::uint32_t* pixels = mask.Pixels();
  if (scale_ > 1) {
    scaled.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    ScaleCopy(mask.Pixels(), Width(), {0, 0, Width(), Height()}, scaled.data(), w, 0, 0, scale_);
    pixels = scaled.data();
  }
  std::unique_ptr<SDL_Surface, TSdlSurfaceDeleter> shape(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!shape) return false;
  SDL_WindowShapeMode mode{};
  mode.mode = ShapeModeColorKey;
  mode.parameters.colorKey = SDL_Color{0, 0, 0, 255};
  return SDL_SetWindowShape(window_.get(), shape.get(), &mode) == 0;
}

bool TWindow::CanDraw() const { return backend_ != TBackend::Nothing; }

TRect TWindow::OverlayArea() const {
  TRect area{};
  bool any = false;
  for (const TOverlay* o : overlays_) {
    TRect b = o->OverlayBounds();
    b = {std::max(b.Left, 0), std::max(b.Top, 0), std::min(b.Right, Width()), std::min(b.Bottom, Height())};
    if (b.Right <= b.Left || b.Bottom <= b.Top) continue;
    area = any ? TRect{std::min(area.Left, b.Left), std::min(area.Top, b.Top), std::max(area.Right, b.Right),
                       std::max(area.Bottom, b.Bottom)}
               : b;
    any = true;
  }
  return area;
}

bool TWindow::Present() {
  if (backend_ == TBackend::Nothing && !ChooseBackend()) return false;
  const TBitmap* shown = &Shown();
  // What was drawn since the last present; a picture shown instead of
  // Surface (rare: under a dialog a frame opened) is sent whole.
  Surface.TakeDamage(changes_);
  bool all = presentAll_ || instead_ != nullptr;
  if (overlaysChanged_) {
    // Where the dialogs were and where they are now.
    const TRect now = OverlayArea();
    for (const TRect& r : {overlayArea_, now})
      if (r.Right > r.Left && r.Bottom > r.Top) changes_.push_back(r);
    overlayArea_ = now;
    overlaysChanged_ = false;
  }
  if (!overlays_.empty()) {
    // The dialogs are drawn over a copy, so that Surface keeps the window's
    // own picture for the next frame. The copy lives while they do.
    if (compose_.Width() != Width() || compose_.Height() != Height()) {
      compose_ = TBitmap(Width(), Height());
      all = true;
    }
    if (all) compose_.Draw(0, 0, *shown);
    else
      for (const TRect& r : changes_) compose_.CopyRect(r.Left, r.Top, *shown, r);
    if (all || !changes_.empty())
      for (size_t i = 0; i < overlays_.size(); ++i) overlays_[i]->PaintOverlay(compose_);
    shown = &compose_;
  } else if (!compose_.Empty()) {
    compose_ = TBitmap();
  }
  if (!all && changes_.empty()) return true;
  if (!all) MergeRects(changes_, Width(), Height());
  const bool drawn = backend_ == TBackend::Renderer ? DrawWithRenderer(all, *shown) : DrawToWindowPixels(all, *shown);
  presentAll_ = !drawn;
  if (drawn) ++presents_;
  return drawn;
}

// Software: our own copy of the changed parts, each picture pixel a block of
// scale x scale window pixels, straight into the pixels the window shows,
// and only those parts sent to the display.
bool TWindow::DrawToWindowPixels(bool all, const TBitmap& shown) {
  SDL_Surface* target = SDL_GetWindowSurface(window_.get());
  if (!target) return false;
  // A new surface (the window changed size) holds nothing of the picture.
  if (target != windowPixels_) all = true;
  windowPixels_ = target;
  const int w = Width(), h = Height();
  const TRect place = OutputPlace(target->w, target->h);
  const int scale = PlacementScale(place, w);
  if (scale == 0) all = true;
  if (all) {
    changes_.assign(1, TRect{0, 0, w, h});
    if (place.Left > 0 || place.Top > 0 || place.Right < target->w || place.Bottom < target->h)
      SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  }
  if (scale == 0) {
    // A screen smaller than the picture: SDL's nearest-neighbour stretch.
    std::unique_ptr<SDL_Surface, TSdlSurfaceDeleter> source(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(shown.Pixels()), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888));
    SDL_Rect to{place.Left, place.Top, place.Width(), place.Height()};
    if (!source || SDL_BlitScaled(source.get(), nullptr, target, &to) != 0) return false;
    return SDL_UpdateWindowSurface(window_.get()) == 0;
  }
  const SDL_PixelFormat* f = target->format;
  const bool sameLayout = f->BytesPerPixel == 4 && f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u &&
                          f->Bmask == 0x000000FFu && target->pitch % 4 == 0;
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  auto* pixels = static_cast<std::uint8_t*>(target->pixels);
  updates_.clear();
  for (const TRect& r : changes_) {
    const SDL_Rect to{place.Left + r.Left * scale, place.Top + r.Top * scale, r.Width() * scale, r.Height() * scale};
    if (sameLayout) {
      ScaleCopy(shown.Pixels(), w, r, reinterpret_cast<std::uint32_t*>(pixels), target->pitch / 4, place.Left,
                place.Top, scale);
    } else {
      // Another pixel format: scaled here, converted by SDL.
      scratch_.resize(static_cast<size_t>(to.w) * static_cast<size_t>(to.h));
      ScaleCopy(shown.Pixels(), w, r, scratch_.data(), to.w, -r.Left * scale, -r.Top * scale, scale);
      SDL_ConvertPixels(to.w, to.h, SDL_PIXELFORMAT_ARGB8888, scratch_.data(), to.w * 4, f->format,
                        pixels + std::ptrdiff_t(to.y) * target->pitch + std::ptrdiff_t(to.x) * f->BytesPerPixel,
                        target->pitch);
    }
    updates_.push_back(to);
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  if (all) return SDL_UpdateWindowSurface(window_.get()) == 0;
  return SDL_UpdateWindowSurfaceRects(window_.get(), updates_.data(), static_cast<int>(updates_.size())) == 0;
}

// A renderer: the changed parts into the texture, which the renderer scales
// (nearest neighbour) into the picture's place; in full screen the bars
// around it are filled, never the whole window.
bool TWindow::DrawWithRenderer(bool all, const TBitmap& shown) {
  const int w = Width(), h = Height();
  auto upload = [this, w, &shown](const TRect& r) {
    const SDL_Rect area{r.Left, r.Top, r.Width(), r.Height()};
    return SDL_UpdateTexture(texture_.get(), &area, shown.Pixels() + std::ptrdiff_t(r.Top) * w + r.Left, w * 4) == 0;
  };
  const TRect whole{0, 0, w, h};
  bool uploaded = true;
  if (all) uploaded = upload(whole);
  else
    for (const TRect& r : changes_) uploaded = uploaded && upload(r);
  // A lost device takes its textures with it: make a new one once.
  if (!uploaded && (!CreateTexture() || !upload(whole))) return false;
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &ow, &oh) != 0) return false;
  const TRect place = OutputPlace(ow, oh);
  updates_.clear();
  if (place.Top > 0) updates_.push_back({0, 0, ow, place.Top});
  if (place.Bottom < oh) updates_.push_back({0, place.Bottom, ow, oh - place.Bottom});
  if (place.Left > 0) updates_.push_back({0, place.Top, place.Left, place.Height()});
  if (place.Right < ow) updates_.push_back({place.Right, place.Top, ow - place.Right, place.Height()});
  if (!updates_.empty()) {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderFillRects(renderer_.get(), updates_.data(), static_cast<int>(updates_.size()));
  }
  const SDL_Rect to{place.Left, place.Top, place.Width(), place.Height()};
  if (SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &to) != 0) return false;
  SDL_RenderPresent(renderer_.get());
  return true;
}

void TWindow::ShowInstead(const TBitmap* picture) {
  const TBitmap* was = instead_;
  instead_ =
      picture && picture->Width() == Surface.Width() && picture->Height() == Surface.Height() ? picture : nullptr;
  if (instead_ != was) presentAll_ = true;
}

void TWindow::PushOverlay(TOverlay* overlay) {
  if (!overlay) return;
  RemoveOverlay(overlay);
  overlays_.push_back(overlay);
  Invalidate();
}

void TWindow::RemoveOverlay(TOverlay* overlay) {
  std::erase(overlays_, overlay);
  Invalidate();
}

// The point of the window under window point (wx, wy) of an event, in
// window pixels. While a button is held in a window (a drag may be moving
// it), the pointer's screen position against the position we gave the
// window: an event's own window coordinates may still refer to where the
// window was before the last move reached the display.
void TWindow::WindowPoint(int wx, int wy, int& x, int& y) const {
  x = wx;
  y = wy;
  int gx = 0, gy = 0;
  if (Tracking() && X11PointerPosition(window_.get(), gx, gy)) {
    x = gx - left_;
    y = gy - top_;
  }
}

void TWindow::MapToSurface(int wx, int wy, int& sx, int& sy) const {
  int x = 0, y = 0;
  WindowPoint(wx, wy, x, y);
  OutputToPicture(Placement(), Width(), Height(), x, y, sx, sy);
}

bool TWindow::Tracking() const { return globalMouse_ && !fullScreen_ && buttonsDown_ > 0; }

// A window dragged along with the pointer keeps the pointer at the same
// place inside it, and SDL drops a move that does not change that place: so
// while a button is held the pointer is followed on the screen, and a move
// is delivered whenever it changed there.
bool TWindow::PointerMoved(TMouseEvent& m) {
  int gx = 0, gy = 0;
  if (!Tracking() || !X11PointerPosition(window_.get(), gx, gy)) return false;
  if (gx == screenX_ && gy == screenY_) return false;
  screenX_ = gx;
  screenY_ = gy;
  OutputToPicture(Placement(), Width(), Height(), gx - left_, gy - top_, m.X, m.Y);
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
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // What the window showed is gone (or in another place): all again.
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) MeasureOutput();
        dirty_ = true;
        presentAll_ = true;
      } else if (e.window.event == SDL_WINDOWEVENT_MOVED && buttonsDown_ == 0 && !fullScreen_) {
        // Moved by the system (placement on show); our own moves are known.
        left_ = e.window.data1;
        top_ = e.window.data2;
      }
      return;
    case SDL_MOUSEBUTTONDOWN:
      // Hold the mouse while a button is down, so that moves and the release
      // keep coming here wherever the pointer goes.
      // The press's own place, not the pointer's now: on a fast drag the
      // pointer may have made its first step before the press is handled,
      // and that step must still move the window.
      if (buttonsDown_++ == 0) SDL_CaptureMouse(SDL_TRUE);
      screenX_ = e.button.x;
      screenY_ = e.button.y;
      OutputToPicture(Placement(), Width(), Height(), screenX_, screenY_, m.X, m.Y);
      screenX_ += left_;
      screenY_ += top_;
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
      m.Button = (e.motion.state & SDL_BUTTON_LMASK)   ? 1
                 : (e.motion.state & SDL_BUTTON_MMASK) ? 2
                 : (e.motion.state & SDL_BUTTON_RMASK) ? 3
                                                       : 0;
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
      // A key without a code of its own still arrives (as 0): it is a key
      // press all the same, and unbound keys stop the hero.
      k.Key = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
      k.Shift = ShiftBitsFromSdl(e.key.keysym.mod);
      k.Repeat = e.key.repeat != 0;
      k.Time = e.key.timestamp;
      if (TOverlay* o = TopOverlay()) o->OverlayKeyDown(k);
      else KeyDown(k);
      return;
    }
    case SDL_KEYUP: {
      TKeyEvent k;
      k.Key = VirtualKeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);  // 0 as for KeyDown
      k.Shift = ShiftBitsFromSdl(e.key.keysym.mod);
      k.Time = e.key.timestamp;
      if (TOverlay* o = TopOverlay()) o->OverlayKeyUp(k);
      else KeyUp(k);
      return;
    }
    case SDL_TEXTINPUT:
      if (TOverlay* o = TopOverlay()) o->OverlayTextInput(e.text.text);
      else TextInput(e.text.text);
      return;
    default: return;
  }
}
