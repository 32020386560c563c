// A real OS window that shows a picture: SDL window, renderer and one
// streaming texture. The client area is a TBitmap `Surface` of the window's
// logical size; Present() shows it, with any open dialogs (overlays)
// composited on top. Full screen keeps the logical size and letterboxes.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

struct TSdlWindowDeleter { void operator()(SDL_Window* w) const { if (w) SDL_DestroyWindow(w); } };
struct TSdlRendererDeleter { void operator()(SDL_Renderer* r) const { if (r) SDL_DestroyRenderer(r); } };
struct TSdlTextureDeleter { void operator()(SDL_Texture* t) const { if (t) SDL_DestroyTexture(t); } };

// Mouse and key events as the windows see them: surface coordinates (also in
// full screen, and outside the window while a button is held, which
// captures the mouse), Button 1 left, 2 middle, 3 right, Clicks 2 for the
// second press of a double click, Windows virtual-key codes and the modifier
// bits 1 Shift, 2 Alt, 4 Ctrl.
struct TMouseEvent { int X = 0, Y = 0; int Button = 1; int Clicks = 1; };
struct TKeyEvent {
  std::uint16_t Key = 0;
  std::uint8_t Shift = 0;
  bool Repeat = false;
  bool Pad = false;  // made by a game controller's button (platform/Gamepad.h)
};
struct TPadEvent;  // platform/Gamepad.h

// Something drawn over a window's surface and given its input while open:
// the dialogs. The topmost overlay takes all mouse and key input (modal).
class TOverlay {
 public:
  virtual ~TOverlay() = default;
  virtual void PaintOverlay(TBitmap& target) = 0;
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
  // Creates a hidden borderless window of the given client size, centred.
  TWindow(const std::string& caption, int width, int height);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  void Show();
  void Hide();
  bool Visible() const { return visible_; }
  void SetFullScreen(bool on);  // letterboxed, logical size kept
  bool FullScreen() const { return fullScreen_; }
  int Left() const;
  int Top() const;
  // Screen coordinates; SDL_WINDOWPOS_CENTERED centres on the screen.
  void SetPosition(int left, int top);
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

  // Shows Surface and the overlays; false when the surface could not be drawn.
  bool Present();
  // While set, Present shows this picture (of the window's size) in place of
  // Surface: a window whose Surface is half drawn, by a frame that opened a
  // dialog, shows a whole picture meanwhile. nullptr goes back to Surface.
  void ShowInstead(const TBitmap* picture);
  // The picture Present shows under the overlays.
  const TBitmap& Shown() const { return instead_ ? *instead_ : Surface; }
  // True when the renderer can be drawn on (created and not lost).
  bool CanDraw() const;
  // A window without a frame loop repaints itself when invalidated; the
  // application calls Paint() and Present() for it between events.
  void Invalidate() { dirty_ = true; }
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
  void MapToSurface(int wx, int wy, int& sx, int& sy) const;
  bool CreateTexture();
  bool PointerMoved(TMouseEvent& m);
  std::string caption_;
  std::unique_ptr<SDL_Window, TSdlWindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, TSdlRendererDeleter> renderer_;
  std::unique_ptr<SDL_Texture, TSdlTextureDeleter> texture_;
  TBitmap compose_;
  const TBitmap* instead_ = nullptr;
  std::vector<TOverlay*> overlays_;
  bool visible_ = false;
  bool fullScreen_ = false;
  bool dirty_ = true;
  bool shaped_ = false;   // created as a shaped window (the driver can shape)
  bool globalMouse_ = false;  // the driver reports the pointer's screen position
  int left_ = 0, top_ = 0;    // where we last put the window (or the system moved it)
  int screenX_ = 0, screenY_ = 0;  // the pointer on the screen when last seen during a press
  int buttonsDown_ = 0;   // mouse buttons held: the mouse is captured meanwhile
};
