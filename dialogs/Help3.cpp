/*
 * One page, so no tab control, and the Done button sits at 204 to fit the 250-pixel width.
 */
#include "dialogs/Help3.h"

TfrmHelp3::TfrmHelp3(TWindow& host)
    : THelpForm(host, {"Define Keys Help", 250, 390, "Help3Strip.png", 204, 8, {128, 0, 0}},
                {{"Define Keys", "DefineKeys.txt"}}) {}
