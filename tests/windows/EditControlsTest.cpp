// The edit box, list box and scroll box on their own: the keys and the
// mouse as a dialog passes them on, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/EditControls.h"

namespace {
TKeyEvent Key(std::uint16_t vk) { return TKeyEvent{vk, 0, false}; }
}  // namespace

TEST(EditControls, EditBoxEditsAtTheCaretWithinItsLimit) {
  TEdit edit(0, 0, 100, 20, TFont{});
  edit.MaxLength = 6;
  int changes = 0;
  edit.OnChange = [&] { ++changes; };
  edit.TextInput("abcé\tdef");  // only printable ASCII is taken, up to six
  EXPECT_EQ(edit.Text(), "abcdef");
  edit.KeyDown(Key(36));  // Home
  edit.KeyDown(Key(46));  // Delete
  edit.KeyDown(Key(39));  // Right
  edit.TextInput("X");
  edit.KeyDown(Key(35));  // End
  edit.KeyDown(Key(8));   // Backspace
  EXPECT_EQ(edit.Text(), "bXcde");
  EXPECT_EQ(edit.CaretPos(), 5);
  EXPECT_FALSE(edit.KeyDown(Key(13))) << "Enter is left to the dialog";
  EXPECT_EQ(changes, 4);
  edit.SetText("far too long");
  EXPECT_EQ(edit.Text(), "far to");
}

TEST(EditControls, ListBoxSortsWithoutRegardToCaseAndMovesByKeys) {
  TListBox list(0, 0, 100, 48, TFont{});  // three lines of 16
  list.Sorted = true;
  for (const char* s : {"beta", "Delta", "alpha", "Charlie", "echo"}) list.Add(s);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"alpha", "beta", "Charlie", "Delta", "echo"}));
  int clicks = 0;
  list.OnClick = [&] { ++clicks; };
  list.KeyDown(Key(40));  // Down from nothing: the first entry
  EXPECT_EQ(list.ItemIndex(), 0);
  list.KeyDown(Key(35));  // End: the last entry scrolls into view
  EXPECT_EQ(list.ItemIndex(), 4);
  EXPECT_EQ(list.TopIndex(), 2);
  EXPECT_EQ(list.ItemAt(10, 40), 4);
  list.Wheel(5);  // up, as far as it goes
  EXPECT_EQ(list.TopIndex(), 0);
  list.MouseDown(10, 20);  // the second line
  EXPECT_EQ(list.ItemIndex(), 1);
  list.MouseDown(95, 40);  // the bar below its thumb: a page down
  EXPECT_EQ(list.TopIndex(), 2);
  EXPECT_EQ(list.ItemIndex(), 1) << "scrolling does not select";
  EXPECT_EQ(clicks, 3);
}

TEST(EditControls, ScrollBoxScrollsInWholeStepsAndClicksPictures) {
  TScrollBox box(10, 10, 133, 381);
  box.Step = 94;
  for (int i = 0; i < 6; ++i) box.AddItem(7, 8 + 94 * i, 94, 90, i);
  EXPECT_EQ(box.MaxScroll(), 188);
  int clicked = -1;
  box.OnItemClick = [&](int tag) { clicked = tag; };
  // Drag the thumb to the bottom: the last step, live.
  const TRect thumb = TVScrollBar::Thumb(box.Bounds(), 381 + 188, 381, 0);
  box.MouseDown(thumb.Left + 2, thumb.Top + 2);
  box.MouseMove(thumb.Left + 2, 10 + 381);
  EXPECT_EQ(box.ScrollPos(), 188);
  box.MouseUp(thumb.Left + 2, 10 + 381);
  EXPECT_EQ(clicked, -1) << "the bar is no picture";
  // Picture 5 is now at 8 + 470 - 188 in the box.
  box.MouseDown(60, 10 + 8 + 470 - 188 + 20);
  box.MouseUp(60, 10 + 8 + 470 - 188 + 20);
  EXPECT_EQ(clicked, 5);
  box.ScrollIntoView(0);
  EXPECT_EQ(box.ScrollPos(), 0);
  box.Items.pop_back();
  box.ScrollTo(box.ScrollPos());
  EXPECT_EQ(box.MaxScroll(), 94);
}
