// The self-closing notice: one line in amber on the panel brown, sized to
// its text (several centred lines when one would not fit the play window),
// centred over the play window; it closes itself after 2000 ms and cannot be
// dismissed before.
#pragma once

#include "platform/Form.h"
#include "platform/Timer.h"

class TfrmConfirm : public TForm {
 public:
  static constexpr int kShowMs = 2000;
  // The widest line of text: the notice with its margins fits the 640-pixel
  // play window with room to spare.
  static constexpr int kMaxTextWidth = 560;
  explicit TfrmConfirm(TWindow& host);

  TLabel& lblNotice;
  TTimer tmrClose;

 protected:
  // Takes NoticeText, sizes the window to it, shapes and centres it and
  // starts the timer.
  void FormShow() override;
};

// The notice for NoticeText over the dialog host window; returns when it has
// closed. With no window open the text goes to stderr.
void ShowNoticeWindow();
