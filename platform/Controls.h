// The controls a dialog is built from, and the container that lays them out,
// paints them into one picture and routes the mouse and keys to them.
//
// The picture-button idiom: a click area (`pb...`) with a lit image
// (`img...`, hidden at start) at the same place. Moving the mouse over a
// click area puts out every lit image of the container and lights that
// area's; moving it over the background or a label puts them all out.
//
// Coordinates are the container's client coordinates throughout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Window.h"

class TControlContainer;

class TControl {
 public:
  TControl(int left, int top, int width, int height) : Left(left), Top(top), Width(width), Height(height) {}
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  int Left, Top, Width, Height;
  std::string Name;

  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  bool Contains(int x, int y) const { return x >= Left && x < Left + Width && y >= Top && y < Top + Height; }
  TRect Bounds() const { return {Left, Top, Left + Width, Top + Height}; }

  // Whether the mouse finds this control (lit images let it through to the
  // click area under them).
  bool HitTest = true;

  virtual void Paint(TBitmap& canvas) = 0;
  virtual void MouseDown(int /*x*/, int /*y*/) {}
  virtual void MouseMove(int /*x*/, int /*y*/) {}
  virtual void MouseUp(int /*x*/, int /*y*/) {}
  // A press and release inside the control.
  virtual void Click() {}
  virtual void Wheel(int /*dy*/) {}
  // Returns true when the key was used.
  virtual bool KeyDown(const TKeyEvent&) { return false; }
  virtual void TextInput(const std::string&) {}
  virtual bool WantsFocus() const { return false; }
  // The hand-point cursor while the mouse is over it.
  virtual bool HandCursor() const { return false; }
  // Moving the mouse over it puts out the lit buttons (background, labels).
  virtual bool PutsOutLights() const { return true; }

  void Invalidate();

 protected:
  friend class TControlContainer;
  friend class TPageControl;
  TControlContainer* owner_ = nullptr;
  TControl* parent_ = nullptr;  // the control holding this one (a tab page's content)
  bool visible_ = true;
};

// A picture: a lit button image (`Light`: hidden at start, put out by the
// idiom) or an indicator that the dialog shows and hides itself.
class TImage : public TControl {
 public:
  TImage(int left, int top, TBitmap picture, bool light);
  void Paint(TBitmap& canvas) override;
  bool Light() const { return light_; }
  const TBitmap& Picture() const { return picture_; }

 private:
  TBitmap picture_;
  bool light_;
};

// A click area over a button of the background picture. `Lit` is its lit
// image (or none, as for the start screen's indicators).
class TClickArea : public TControl {
 public:
  TClickArea(int left, int top, int width, int height) : TControl(left, top, width, height) {}
  void Paint(TBitmap&) override {}
  void Click() override {
    if (OnClick) OnClick();
  }
  bool HandCursor() const override { return Hand; }
  bool PutsOutLights() const override { return Lit == nullptr; }
  TImage* Lit = nullptr;
  bool Hand = true;
  int ButtonNumber = 0;
  std::function<void()> OnClick;
};

enum TAlignment : int { taLeftJustify, taCenter, taRightJustify };

// Text on the dialog; AutoSize makes it as large as its text.
class TLabel : public TControl {
 public:
  TLabel(int left, int top, int width, int height, TFont font);
  void SetCaption(const std::string& text);
  const std::string& Caption() const { return caption_; }
  void Paint(TBitmap& canvas) override;

  TFont Font;
  TAlignment Alignment = taLeftJustify;
  bool WordWrap = false;
  bool Transparent = true;
  bool AutoSize = false;
  // Cuts a line wider than the label at its right edge, so that it never
  // runs into what stands beside it (a column of a table).
  bool Clip = false;
  TColor Color = clr::PanelBrown;  // background when not transparent

  // The lines the caption breaks into at the label's width (one line
  // unless WordWrap).
  std::vector<std::string> Lines() const;

 private:
  std::string caption_;
};

// Owns the controls of one dialog or window, paints them over the background
// picture (or the plain window colour) and routes input. The newest control
// is on top.
class TControlContainer {
 public:
  TControlContainer(int width, int height);
  virtual ~TControlContainer() = default;
  TControlContainer(const TControlContainer&) = delete;
  TControlContainer& operator=(const TControlContainer&) = delete;

  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto control = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *control;
    AddControl(std::move(control));
    return ref;
  }
  // A round picture button: a click area of the lit picture's size at (x, y)
  // with that picture as its lit image, hidden until the mouse is over it.
  TClickArea& AddButton(int x, int y, const TBitmap& litPicture, std::function<void()> onClick, int number = 0);

  int ClientWidth() const { return width_; }
  int ClientHeight() const { return height_; }
  virtual void SetClientSize(int width, int height);

  TBitmap Background;  // drawn at (0, 0) when not empty
  TColor Color = clr::PanelBrown;

  // Paints the background and every visible control into canvas (the
  // container's size).
  void PaintControls(TBitmap& canvas);

  // Input in client coordinates. MouseMove returns whether the hand cursor
  // belongs at that point.
  void ContainerMouseDown(int x, int y);
  bool ContainerMouseMove(int x, int y);
  void ContainerMouseUp(int x, int y);
  void ContainerWheel(int dy);
  void ContainerKeyDown(const TKeyEvent& e);
  void ContainerKeyUp(const TKeyEvent& e);
  void ContainerTextInput(const std::string& text);

  TControl* ControlAt(int x, int y) const;
  void PutOutLights();
  TControl* Focused() const { return focused_; }
  void SetFocus(TControl* control) {
    focused_ = control;
    buttonFocus_ = false;
    Invalidate();
  }
  // Lights a button as the keyboard's choice (a question's default): Enter
  // or Space then clicks it, the arrows and Tab move on from it.
  void FocusButton(TClickArea* area);
  // Whether the keyboard is on a lit button rather than on a field.
  bool ButtonFocused() const { return buttonFocus_ && LitButton() != nullptr; }

  // Something changed: the picture is painted again before it is next shown.
  virtual void Invalidate() { dirty_ = true; }
  bool Dirty() const { return dirty_; }

  // Menus of picture buttons: the arrow keys light the next button that
  // way (the first one when none is lit) and Enter clicks the lit button;
  // with none lit Enter goes to OnKeyDown as before.
  //
  // In every container Tab and Shift+Tab step through the fields (edit
  // boxes, lists that take the focus) and the lit buttons in the order they
  // were added; on a button Enter and Space click it and the arrows move to
  // the next button that way. A field with the focus is framed when there
  // is more than one place to be.
  bool ArrowsChooseButtons = false;
  // Off for a dialog that takes every key as data (Define Keys): Tab then
  // reaches OnKeyDown like any other key.
  bool TabMovesFocus = true;
  // The colour of the focus frame around a field.
  TColor FocusColor{255, 240, 160};
  // The places Tab visits, in order.
  std::vector<TControl*> TabStops() const;
  // The click area whose lit image shows, if any.
  TClickArea* LitButton() const;

  // Keys no control used (Enter, Esc ...).
  std::function<void(const TKeyEvent&)> OnKeyDown;
  // Every key release, for dialogs that act on releases.
  std::function<void(const TKeyEvent&)> OnKeyUp;

 protected:
  bool dirty_ = true;
  int lastMouseX_ = -1, lastMouseY_ = -1;

 private:
  void AddControl(std::unique_ptr<TControl> control);
  bool ChooseButton(const TKeyEvent& e);
  bool TabStep(int direction);
  std::vector<std::unique_ptr<TControl>> controls_;
  TControl* captured_ = nullptr;
  TControl* focused_ = nullptr;
  bool buttonFocus_ = false;
  int width_, height_;
};

// Tab pages: a row of tabs along the top; each page holds one control that
// fills the page below the tabs. Left / Right and Ctrl+Tab / Ctrl+Shift+Tab
// turn the pages; other keys go to the page shown.
class TPageControl : public TControl {
 public:
  TPageControl(int left, int top, int width, int height);
  // Adds a page; its control should fill PageArea().
  void AddPage(const std::string& caption, std::unique_ptr<TControl> content);
  TRect PageArea() const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  int ActivePage() const { return active_; }
  const std::string& ActiveCaption() const { return pages_.at(static_cast<size_t>(active_)).Caption; }
  void SetActivePage(int index);
  // The tab's rectangle in client coordinates.
  TRect TabRect(int index) const;
  TControl& Page(int index) { return *pages_.at(static_cast<size_t>(index)).Content; }

  TFont TabFont;
  TColor TabColor = clr::PanelBrown;
  TColor ActiveTabColor{205, 95, 20};
  static constexpr int kTabHeight = 22;

  void Paint(TBitmap& canvas) override;
  void MouseDown(int x, int y) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int x, int y) override;
  void Wheel(int dy) override;
  bool KeyDown(const TKeyEvent& e) override;
  bool PutsOutLights() const override { return true; }

 private:
  void LayoutTabs() const;
  struct TPage {
    std::string Caption;
    std::unique_ptr<TControl> Content;
  };
  std::vector<TPage> pages_;
  mutable std::vector<TRect> tabs_;
  int active_ = 0;
};
