// The help windows: a picture strip with the title and a Done button, and
// below it the shipped help documents (Help/*.txt in the program folder) in
// word-wrapping scrolling views, on tab pages where there are several.
// TfrmHelp is the game's help; Help2.h, Help3.h and Help4.h hold the
// designer's, the define-keys dialog's and the organizer's. By keyboard:
// Left / Right (and Ctrl+Tab / Ctrl+Shift+Tab) turn the pages; Up, Down,
// Page Up, Page Down, Home and End scroll; Esc or Enter is Done.
#pragma once

#include <string>
#include <vector>

#include "platform/Form.h"
#include "platform/RichText.h"

struct THelpPage {
  std::string Caption;  // tab caption (unused for a single document)
  std::string File;     // in the Help folder
};

class THelpForm : public TForm {
 public:
  struct TLayout {
    std::string Caption;
    int Width = 480, Height = 360;
    std::string Strip;  // picture file of the top strip
    int DoneX = 432, DoneY = 8;
    TColor TextColor{175, 70, 7};
  };
  THelpForm(TWindow& host, const TLayout& layout, const std::vector<THelpPage>& pages);

  // Null for a single document.
  TPageControl* Pages() const { return pages_; }
  // The document on page `index` (0 for a single document).
  TRichView& Document(int index = 0) const { return *documents_.at(static_cast<size_t>(index)); }
  TClickArea* pbDone = nullptr;

 protected:
  // Shapes and centres the window and turns to the first page.
  void FormShow() override;

 private:
  TPageControl* pages_ = nullptr;
  std::vector<TRichView*> documents_;
};

// The text of a help document, or a short page saying which file is missing.
std::string LoadHelpDocument(const std::string& file);

class TfrmHelp : public THelpForm {
 public:
  explicit TfrmHelp(TWindow& host);
  static const std::vector<THelpPage>& PageList();
};
