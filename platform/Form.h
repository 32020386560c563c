// Dialogs: a TForm is drawn over its host window's surface (a TOverlay), at
// Left/Top in the host's surface coordinates, with its cut corners left
// transparent so the window shows through. ShowModal pushes it on the host,
// runs a nested event loop (the host's frames keep running) until the form
// closes, removes it and returns the modal result.
//
// Also here: the cut-corner outline shared by every window, the centring
// rule, where dialogs find their pictures, and the in-window message box
// that shows failures no handler caught.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Controls.h"
#include "platform/Window.h"

enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// ---- outline and placement ----------------------------------------------------
// The 16 points of the cut-corner outline of a W x H window, in order.
std::vector<std::pair<int, int>> WindowOutline(int width, int height);
// Whether pixel (x, y) of a W x H window lies inside that outline: its centre
// tested by the even-odd rule.
bool InsideWindowOutline(int width, int height, int x, int y);
// Left/top that centre a width x height rectangle over the outer rectangle;
// halving rounds toward zero.
std::pair<int, int> CentredPosition(int outerLeft, int outerTop, int outerWidth, int outerHeight, int width,
                                    int height);

// ---- where dialogs find their files --------------------------------------------
// The program folder (with trailing separator) holding Assets/ and Help/;
// the application's program folder unless set (tests point it at the build).
void SetFormsFolder(const std::string& folder);
std::string FormsFolder();
// Loads "<forms folder>Assets/<name>"; throws std::runtime_error naming the
// file when it is missing or unreadable.
TBitmap LoadFormPicture(const std::string& name);
// The window dialogs open over: the newest visible window of the application
// (the play window while it is open, else the start screen); null when none.
TWindow* DialogHostWindow();

// ---- forms ---------------------------------------------------------------------------
class TForm : public TOverlay, public TControlContainer {
 public:
  TForm(TWindow& host, std::string caption, int width, int height);
  ~TForm() override;

  TWindow& HostWindow() const { return *host_; }
  const std::string& Caption() const { return caption_; }
  int Left = 0, Top = 0;  // in the host's surface coordinates

  // Shows the form over its host until it closes; returns the modal result.
  int ShowModal();
  // Ends the modal loop with this result.
  void Close(int result = mrCancel);
  bool Showing() const { return showing_; }
  bool Closing() const { return closing_; }
  int ModalResult() const { return modalResult_; }

  // A hidden form stays open (its modal loop goes on) but is not drawn, as
  // a menu that hands over to the dialog it opened.
  void SetHidden(bool hidden);
  bool Hidden() const { return hidden_; }

  // Cut-corner mask (no mask: the whole rectangle is drawn).
  void SetOutlineMask();
  void ClearMask() { spans_.clear(); }
  bool Masked(int x, int y) const;  // client pixel left transparent
  void SetClientSize(int width, int height) override;

  void Invalidate() override;
  // The form's picture as last painted (for tests and the overlay).
  const TBitmap& Picture();

  // TOverlay: input arrives in host surface coordinates.
  void PaintOverlay(TBitmap& target) override;
  TRect OverlayBounds() const override;
  void OverlayMouseDown(const TMouseEvent& e) override;
  void OverlayMouseMove(const TMouseEvent& e) override;
  void OverlayMouseUp(const TMouseEvent& e) override;
  void OverlayKeyDown(const TKeyEvent& e) override;
  void OverlayKeyUp(const TKeyEvent& e) override;
  void OverlayTextInput(const std::string& text) override;
  void OverlayWheel(int dy) override;

 protected:
  // Runs as the form is shown (after it is pushed on its host): the place
  // for ShapeWindow, CentreOnPlayWindow and resetting pages.
  virtual void FormShow() {}
  // Runs as it closes, before it is removed from the host.
  virtual void FormClose() {}

 private:
  TWindow* host_;
  std::string caption_;
  TBitmap canvas_;
  // With the cut corners: the part of each row that is drawn (the outline
  // is convex, so one run a row), indexed by row; empty without a mask.
  struct TSpan {
    int Left = 0, Right = 0;
  };
  std::vector<TSpan> spans_;
  bool showing_ = false;
  bool closing_ = false;
  bool pushed_ = false;
  bool hidden_ = false;
  int modalResult_ = mrNone;
};

// Gives a dialog its cut corners (transparent in the composited picture);
// gives an OS window its outline where the video driver can shape windows.
void ShapeWindow(TForm& form);
void ShapeWindow(TWindow& window);
// Centres a dialog over the play window it is drawn on (its host surface).
void CentreOnPlayWindow(TForm& form);

// The short line a dialog shows where the player is looking when it
// refuses an action ("That name is already used"), besides the buzz.
TFont ReasonFont();

// ---- message box -----------------------------------------------------------------
// A dialog with the text and an OK button (Enter and Esc also close it).
class TMessageBox : public TForm {
 public:
  TMessageBox(TWindow& host, const std::string& text);
  const TLabel& Text() const { return *text_; }

 protected:
  void FormShow() override;

 private:
  TLabel* text_;
};

// Shows text in a TMessageBox over DialogHostWindow(); with no window open it
// writes the text to stderr.
void ShowMessageBox(const std::string& text);
// Routes the application's general error report to ShowMessageBox, so a
// failure no handler caught is shown in the window and the program goes on.
void InstallMessageBox();
