/*
 * Supplies the level designer's help window with its five pages and with the layout THelpForm
 * builds it from; each page pairs a tab caption with a document file in the Help folder.
 */
#include "dialogs/Help2.h"

// A function-local static is built on the first call and lives for the whole run, so the returned
// reference stays valid and every caller shares the one list.
const std::vector<THelpPage>& TfrmHelp2::PageList() {
  static const std::vector<THelpPage> pages = {{"Introduction", "Designer-Introduction.txt"},
                                               {"Designer", "Designer-Designer.txt"},
                                               {"Buttons", "Designer-Buttons.txt"},
                                               {"Map Elements", "Designer-MapElements.txt"},
                                               {"Hints", "Designer-Hints.txt"}};
  return pages;
}

TfrmHelp2::TfrmHelp2(TWindow& host)
    : THelpForm(host, {"Level Designer Help", 480, 360, "Help2Strip.png", 432, 8, {175, 70, 7}}, PageList()) {}
