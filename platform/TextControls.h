// The two controls that take typing and browsing: a one-line edit box with a
// caret, and a list box with a selection. Both take the keyboard focus.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Controls.h"

// One line of text: typing inserts at the caret; Backspace, Delete, Left,
// Right, Home and End edit and move. Only printable ASCII is taken (the
// records keep one byte per character), at most MaxLength characters.
// Enter and Esc are left to the dialog.
class TEdit : public TControl {
 public:
  TEdit(int left, int top, int width, int height, TFont font);

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);
  int CaretPos() const { return caret_; }
  bool HasFocus() const;

  int MaxLength = 20;
  TFont Font;
  TColor Color = clr::Black;

  void Paint(TBitmap& canvas) override;
  bool KeyDown(const TKeyEvent& e) override;
  void TextInput(const std::string& text) override;
  void MouseDown(int x, int y) override;
  bool WantsFocus() const override { return true; }

 private:
  int TextWidth(int from, int to) const;
  std::string text_;
  int caret_ = 0;
  int scroll_ = 0;  // first character shown
};

// A list of lines with one selected (or none, ItemIndex -1). Click selects;
// a second click on the same line soon after is a double click; Up, Down,
// Home, End, Page Up and Page Down move the selection; the wheel scrolls.
class TListBox : public TControl {
 public:
  TListBox(int left, int top, int width, int height, TFont font);

  void Clear();
  void AddItem(const std::string& text);
  void DeleteItem(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Item(int index) const { return items_.at(static_cast<size_t>(index)); }
  int ItemIndex() const { return index_; }
  void SetItemIndex(int index);  // -1 for none; scrolls it into view
  int TopIndex() const { return top_; }
  int VisibleRows() const;

  TFont Font;
  TColor Color = clr::Black;
  TColor SelectedColor{205, 95, 20};
  TColor SelectedTextColor{255, 240, 160};
  int ItemHeight = 16;
  bool Focusable = true;
  // Shown, centred, while the list has no entries ("No saved games").
  std::string EmptyText;
  std::function<void()> OnDblClick;
  // The selection changed.
  std::function<void()> OnChange;

  void Paint(TBitmap& canvas) override;
  void MouseDown(int x, int y) override;
  void Wheel(int dy) override;
  bool KeyDown(const TKeyEvent& e) override;
  bool WantsFocus() const override { return Focusable; }

 private:
  void ScrollTo(int top);
  std::vector<std::string> items_;
  int index_ = -1;
  int top_ = 0;
  int lastClickIndex_ = -1;
  std::uint64_t lastClickAt_ = 0;
};
