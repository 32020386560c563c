#include "dialogs/Notice.h"

#include "engine/Global.h"
#include "dialogs/Confirm.h"

// The notice window over the play window; with no window open the line goes
// to the error stream, so the feedback is never lost.
void ShowNotice(const std::string& text) {
  NoticeText = text;
  ShowNoticeWindow();
}
