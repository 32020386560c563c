/*
 * A timed notice showing NoticeText. FormShow lays out the label and sizes the window around it
 * with 20 pixels each side and 15 above and below. It then starts a timer whose single tick closes
 * the notice with OK. ShowNoticeWindow runs it modally, or writes the text to stderr when there is
 * no host window.
 */
#include "dialogs/Confirm.h"

#include <cstdio>

#include "engine/Global.h"

namespace {
TFont NoticeFont() {
  TFont f;
  f.HeightPx = 21;
  f.Style = fsBold;
  f.Color = TColor{247, 179, 38};
  return f;
}
}  // namespace

TfrmConfirm::TfrmConfirm(TWindow& host)
    : TForm(host, "Confirm", 200, 60), lblNotice(Add<TLabel>(20, 15, 0, 0, NoticeFont())), tmrClose(kShowMs, [this] {
        // The timer is stopped first, so it fires only once.
        tmrClose.Stop();
        Close(mrOk);
      }) {
  Color = TColor{175, 70, 7};
  lblNotice.AutoSize = true;
  lblNotice.SetCaption("Level saved");
}

void TfrmConfirm::FormShow() {
  // The layout is reset on every show, because a long earlier text leaves the label wrapped at a
  // fixed width.
  lblNotice.AutoSize = true;
  lblNotice.WordWrap = false;
  lblNotice.Alignment = taLeftJustify;
  lblNotice.SetCaption(NoticeText);
  lblNotice.Left = 20;
  lblNotice.Top = 15;
  // A notice never leaves the play window: a text wider than it is broken
  // into centred lines at the widest the window allows.
  if (lblNotice.Width > kMaxTextWidth) {
    lblNotice.AutoSize = false;
    lblNotice.WordWrap = true;
    lblNotice.Alignment = taCenter;
    lblNotice.Width = kMaxTextWidth;
    const int lineHeight = TBitmap::TextExtent("Ag", lblNotice.Font).second;
    // Height is the line height times the number of wrapped lines: 3 lines of 25 pixels give 75.
    lblNotice.Height = lineHeight * static_cast<int>(lblNotice.Lines().size());
  }
  // A label of 200 by 25 gives a client area of 240 by 55.
  SetClientSize(lblNotice.Width + 40, lblNotice.Height + 30);
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  tmrClose.Start();
}

void ShowNoticeWindow() {
  TWindow* host = DialogHostWindow();
  if (!host) {
    std::fprintf(stderr, "%s\n", NoticeText.c_str());
    return;
  }
  TfrmConfirm notice(*host);
  notice.ShowModal();
}
