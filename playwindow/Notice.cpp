#include "playwindow/Notice.h"

#include <cstdio>

#include "engine/Global.h"

// Until the notice window exists the line goes to the error stream, so the
// feedback is never lost.
void ShowNotice(const std::string& text) {
  NoticeText = text;
  std::fprintf(stderr, "%s\n", text.c_str());
}
