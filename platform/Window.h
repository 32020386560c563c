// A real OS window that shows a picture. The client area is a TBitmap
// `Surface` of the window's logical size; Present() shows it, with any open
// dialogs (overlays) composited on top, and only when the picture changed.
// Windowed, the window is the picture times a whole-number scale (sharp
// pixels) and the picture is copied straight into the window's own pixels;
// full screen, a renderer (the graphics card's where there is one) shows it
// at the largest whole scale that fits, letterboxed. Mouse positions reach
// the handlers in surface coordinates whatever the scale: nothing above
// this layer knows it.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

struct TSdlWindowDeleter {
  void operator()(SDL_Window* w) const {
    if (w) SDL_DestroyWindow(w);
  }
};
struct TSdlRendererDeleter {
  void operator()(SDL_Renderer* r) const {
    if (r) SDL_DestroyRenderer(r);
  }
};
struct TSdlTextureDeleter {
  void operator()(SDL_Texture* t) const {
    if (t) SDL_DestroyTexture(t);
  }
};
struct TSdlSurfaceDeleter {
  void operator()(SDL_Surface* s) const {
    if (s) SDL_FreeSurface(s);
  }
};

// Mouse and key events as the windows see them: surface coordinates (also in
// full screen, and outside the window while a button is held, which
// captures the mouse), Button 1 left, 2 middle, 3 right, Clicks 2 for the
// second press of a double click, Windows virtual-key codes and the modifier
// bits 1 Shift, 2 Alt, 4 Ctrl.
struct TMouseEvent {
  int X = 0, Y = 0;
  int Button = 1;
  int Clicks = 1;
};
struct TKeyEvent {
  std::uint16_t Key = 0;
  std::uint8_t Shift = 0;
  bool Repeat = false;
  bool Pad = false;        // made by a game controller's button (platform/Gamepad.h)
  std::uint32_t Time = 0;  // when the key went down or up (ms, the event's own time)
};
struct TPadEvent;  // platform/Gamepad.h

// Something drawn over a window's surface and given its input while open:
// the dialogs. The topmost overlay takes all mouse and key input (modal).
class TOverlay {
 public:
  virtual ~TOverlay() = default;
  // Paints the overlay whole (painting it twice over itself gives the same
  // picture: copies, no blending with what it painted before).
  virtual void PaintOverlay(TBitmap& target) = 0;
  // The part of the window it may paint, in surface coordinates.
  virtual TRect OverlayBounds() const { return {0, 0, 1 << 20, 1 << 20}; }
  virtual void OverlayMouseDown(const TMouseEvent&) {}
  virtual void OverlayMouseMove(const TMouseEvent&) {}
  virtual void OverlayMouseUp(const TMouseEvent&) {}
  virtual void OverlayKeyDown(const TKeyEvent&) {}
  virtual void OverlayKeyUp(const TKeyEvent&) {}
  virtual void OverlayTextInput(const std::string&) {}
  virtual void OverlayWheel(int /*dy*/) {}
};

class TWindow {
 public:
  // Creates a hidden borderless window of the given client size, centred,
  // at the application's scale (TApplication::Scale).
  TWindow(const std::string& caption, int width, int height);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  void Show();
  void Hide();
  bool Visible() const { return visible_; }
  // Full screen at the desktop's own mode (never a mode change): the
  // picture at the largest whole scale that fits, letterboxed; the logical
  // size is kept. May make a new OS window (and so a new Id).
  void SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }
  // The window's top-left in screen pixels; SDL_WINDOWPOS_CENTERED centres
  // it on the screen.
  int Left() const;
  int Top() const;
  void SetPosition(int left, int top);
  // Moves the window by a distance in surface pixels (a drag: the distance
  // the pointer went in the picture), which is Scale() times as many on the
  // screen.
  void MoveBy(int dx, int dy);
  // Where a press may start a drag of the window (surface coordinates),
  // for window systems that move windows themselves and ignore SetPosition
  // (Wayland): a press there, windowed and with no dialog open, hands the
  // drag to the window system and does not reach the handlers. Elsewhere
  // (X11) the window's own drag moves it, and this is not asked.
  std::function<bool(int x, int y)> DragArea;
  // Whether a press at this point of the window (window pixels) is handed
  // to the window system as a drag: in the drag area, windowed, with no
  // dialog open.
  bool SystemDragAt(int windowX, int windowY) const;
  // The whole-number scale of the windowed window (screen pixels per
  // surface pixel), fixed when the window is made.
  int Scale() const { return scale_; }
  // Where the picture is shown in the window, in window pixels: all of a
  // windowed window, letterboxed in full screen.
  TRect Placement() const;
  int Width() const { return Surface.Width(); }
  int Height() const { return Surface.Height(); }
  const std::string& Caption() const { return caption_; }
  std::uint32_t Id() const;
  SDL_Window* Handle() const { return window_.get(); }

  // Gives the window the polygon outline (even-odd) where the video driver
  // can shape windows; returns false where it cannot, and in full screen.
  // A shaped window must not go full screen afterwards (the outline would
  // stay at the window's size): choose full screen before shaping.
  bool SetShape(const std::vector<std::pair<int, int>>& points);

  // Shows Surface and the overlays; false when the surface could not be
  // drawn. Only what was drawn on Surface since the last present (its
  // damage: Surface records every drawing operation) and the overlays that
  // changed (Invalidate) are sent; with nothing of either, nothing is drawn.
  // After an expose, a show, a change of mode or of ShowInstead, all is.
  bool Present();
  // Makes the next present send the whole picture.
  void DamageAll() { presentAll_ = true; }
  // Presents that drew something on the screen.
  int Presents() const { return presents_; }
  // While set, Present shows this picture (of the window's size) in place of
  // Surface: a window whose Surface is half drawn, by a frame that opened a
  // dialog, shows a whole picture meanwhile. nullptr goes back to Surface.
  void ShowInstead(const TBitmap* picture);
  // The picture Present shows under the overlays.
  const TBitmap& Shown() const { return instead_ ? *instead_ : Surface; }
  // True when the window can show its picture.
  bool CanDraw() const;
  // A window without a frame loop repaints itself when invalidated; the
  // application calls Paint() and Present() for it between events.
  void Invalidate() {
    dirty_ = true;
    overlaysChanged_ = true;
  }
  bool Dirty() const { return dirty_; }
  void ClearDirty() { dirty_ = false; }
  virtual void Paint() {}

  // Dialogs over this window, bottom first.
  void PushOverlay(TOverlay* overlay);
  void RemoveOverlay(TOverlay* overlay);
  bool HasOverlays() const { return !overlays_.empty(); }
  TOverlay* TopOverlay() const { return overlays_.empty() ? nullptr : overlays_.back(); }

  // The window's own input handlers (called when no overlay is open).
  virtual void MouseDown(const TMouseEvent&) {}
  virtual void MouseMove(const TMouseEvent&) {}
  virtual void MouseUp(const TMouseEvent&) {}
  virtual void KeyDown(const TKeyEvent&) {}
  virtual void KeyUp(const TKeyEvent&) {}
  virtual void TextInput(const std::string&) {}
  virtual void MouseWheel(int /*dy*/) {}
  // A game controller's button held or let go, when no dialog is open (a
  // dialog takes them as keys: platform/Gamepad.h).
  virtual void PadButton(const TPadEvent&) {}
  virtual void CloseRequested() {}

  // Routes an SDL event that belongs to this window.
  void HandleEvent(const SDL_Event& e);
  // While a mouse button is held (windowed, where the driver tells the
  // pointer's screen position): delivers a move when the pointer moved on
  // the screen without an event saying so. Called by the event loop.
  void PollPointer();
  bool Tracking() const;

  TBitmap Surface;

 private:
  // What the display really shows of the window, and the picture's place in
  // an output of w x h pixels cut to it.
  void MeasureOutput();
  TRect OutputPlace(int w, int h) const;
  // How the picture reaches the screen: copied by us into the window's own
  // pixels (windowed, and wherever no graphics card draws), or through a
  // renderer that scales a texture (full screen with a graphics card, and
  // drivers without window pixels of their own).
  enum class TBackend { Nothing, WindowPixels, Renderer };
  void MakeOsWindow(bool shaped, bool fullScreen);
  bool ChooseBackend();
  bool UseRenderer(Uint32 flags, bool graphicsCardOnly);
  void DropBackend();
  bool CreateTexture();
  bool DrawToWindowPixels(bool all, const TBitmap& shown);
  bool DrawWithRenderer(bool all, const TBitmap& shown);
  TRect OverlayArea() const;
  void WindowPoint(int wx, int wy, int& x, int& y) const;
  void MapToSurface(int wx, int wy, int& sx, int& sy) const;
  bool PointerMoved(TMouseEvent& m);
  static SDL_HitTestResult HitTest(SDL_Window* window, const SDL_Point* area, void* data);
  std::string caption_;
  int scale_ = 1;
  std::unique_ptr<SDL_Window, TSdlWindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, TSdlRendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TSdlTextureDeleter> texture_;
  TBackend backend_ = TBackend::Nothing;
  // The size of what the display shows of the window (MeasureOutput).
  int outputW_ = 0, outputH_ = 0;
  SDL_Surface* windowPixels_ = nullptr;  // owned by SDL; the one we drew on last
  TBitmap compose_;                      // Shown() with the dialogs over it, while there are any
  TRect overlayArea_{};                  // where the dialogs were painted last
  bool overlaysChanged_ = false;         // a dialog came, went or was invalidated
  std::vector<TRect> changes_;           // what the present at hand changes
  std::vector<std::uint32_t> scratch_;   // scaled rows for a window of another pixel format
  std::vector<SDL_Rect> updates_;        // window areas the present at hand sends
  bool presentAll_ = true;               // the next present draws everything
  int presents_ = 0;
  const TBitmap* instead_ = nullptr;
  std::vector<TOverlay*> overlays_;
  bool visible_ = false;
  bool fullScreen_ = false;
  bool dirty_ = true;
  bool shaped_ = false;            // created as a shaped window (the driver can shape)
  bool globalMouse_ = false;       // the driver reports the pointer's screen position
  int left_ = 0, top_ = 0;         // where we last put the window (or the system moved it)
  int screenX_ = 0, screenY_ = 0;  // the pointer on the screen when last seen during a press
  int buttonsDown_ = 0;            // mouse buttons held: the mouse is captured meanwhile
};
