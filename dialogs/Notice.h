// The self-closing notice: one line shown for two seconds in place of a
// message box. The play window's illegal-action feedback uses it when sound
// effects are off.
#pragma once

#include <string>

// Sets NoticeText to `text` and shows it; returns when the notice has closed.
void ShowNotice(const std::string& text);
