// The scroll box of pictures on its own: the mouse as a dialog passes it
// on, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ScrollBox.h"

TEST(ScrollBox, ScrollsInWholeStepsAndClicksPictures) {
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
