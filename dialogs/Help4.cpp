/*
 * The organizer's help uses the designer's size and colour, but one document, so no tabs.
 */
#include "dialogs/Help4.h"

TfrmHelp4::TfrmHelp4(TWindow& host)
    : THelpForm(host, {"Level Organizer - Help", 480, 360, "Help4Strip.png", 432, 8, {175, 70, 7}},
                {{"Organizer", "Organizer.txt"}}) {}
