// The level designer's help: five tab pages.
#pragma once

#include "dialogs/Help.h"

class TfrmHelp2 : public THelpForm {
 public:
  explicit TfrmHelp2(TWindow& host);
  static const std::vector<THelpPage>& PageList();
};
