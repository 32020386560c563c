/*
 * Builds a help window from a list of text pages, each read from the Help folder into a rich-text
 * view. With more than one page, the views go into a page control below the picture strip; with
 * one, the view fills that area directly; with none, only the Done button is added.
 * LoadHelpDocument always returns text: a missing, unreadable, oversized or empty file becomes a
 * "Page not found" page. TfrmHelp is the game's help, with its fixed list of eight pages.
 */
#include "dialogs/Help.h"

#include "engine/FileRead.h"

namespace {
constexpr TColor kHelpWindowColor{247, 179, 38};
constexpr int kInset = 4;
// A help page is the player's to edit and may grow long, but no page of
// text comes near this; a larger file is shown as a page that cannot be read.
constexpr std::uintmax_t kMaxHelpPageBytes = 16u << 20;
}  // namespace

std::string LoadHelpDocument(const std::string& file) {
  const std::string path = FormsFolder() + "Help/" + file;
  std::string text;
  const TFileRead read = ReadFileBytes(path, text, kMaxHelpPageBytes, "help page");
  // The reason is appended only for read failures other than a missing file; an empty or missing
  // file gets the plain sentence.
  if (!read || text.empty())
    return "# Page not found\n\nThis help page could not be read: **Help/" + file + "**" +
           (read || read.Outcome == TReadOutcome::Missing ? "" : " (" + read.Why + ")") +
           ". Reinstalling the game puts it back.";
  return text;
}

THelpForm::THelpForm(TWindow& host, const TLayout& layout, const std::vector<THelpPage>& pages)
    : TForm(host, layout.Caption, layout.Width, layout.Height) {
  Color = kHelpWindowColor;
  const TBitmap strip = LoadFormPicture(layout.Strip);
  // The ground is filled with the help colour and the strip is drawn at the top; stripHeight then
  // offsets all content below it.
  Background = TBitmap(layout.Width, layout.Height, kHelpWindowColor);
  Background.Draw(0, 0, strip);
  const int stripHeight = strip.Height();

  auto fill = [&](TRichView& view, const THelpPage& page) {
    view.Color = kHelpWindowColor;
    view.Font.Color = layout.TextColor;
    view.SetText(LoadHelpDocument(page.File));
    // documents_ keeps plain pointers; the views themselves are owned by the page control or by
    // the form.
    documents_.push_back(&view);
  };

  if (pages.size() > 1) {
    pages_ = &Add<TPageControl>(0, stripHeight, layout.Width, layout.Height - stripHeight);
    pages_->Name = "PageControl";
    const TRect area = pages_->PageArea();
    for (const THelpPage& page : pages) {
      auto view = std::make_unique<TRichView>(area.Left + kInset, area.Top + kInset, area.Width() - 2 * kInset,
                                              area.Height() - 2 * kInset + 1);
      fill(*view, page);
      pages_->AddPage(page.Caption, std::move(view));
    }
  } else if (!pages.empty()) {
    auto& view = Add<TRichView>(kInset, stripHeight + kInset, layout.Width - 2 * kInset,
                                layout.Height - stripHeight - 2 * kInset);
    fill(view, pages.front());
  }
  pbDone = &AddButton(
      layout.DoneX, layout.DoneY, LoadFormPicture("RoundLit.png"), [this] { Close(mrOk); }, 1);
  pbDone->Name = "pbDone";
  // Esc and Enter are Done; the arrows and the paging keys belong to the
  // pages (platform/Controls.h).
  OnKeyDown = [this](const TKeyEvent& e) {
    // Only unshifted, non-repeating presses close the window, so a held-down key repeating does
    // not close it.
    if ((e.Key == 27 || e.Key == 13) && e.Shift == 0 && !e.Repeat) Close(mrOk);
  };
}

void THelpForm::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  // Each show opens on the first page.
  if (pages_) pages_->SetActivePage(0);
}

const std::vector<THelpPage>& TfrmHelp::PageList() {
  // Built once, on the first call, and shared by every help window after that.
  static const std::vector<THelpPage> pages = {{"Introduction", "Game-Introduction.txt"},
                                               {"Playing", "Game-Playing.txt"},
                                               {"Controls", "Game-Controls.txt"},
                                               {"Special Keys", "Game-SpecialKeys.txt"},
                                               {"Scoring", "Game-Scoring.txt"},
                                               {"Buttons", "Game-Buttons.txt"},
                                               {"Extras", "Game-Extras.txt"},
                                               {"Hints", "Game-Hints.txt"}};
  return pages;
}

TfrmHelp::TfrmHelp(TWindow& host)
    : THelpForm(host, {"Cavewright - Help", 480, 360, "HelpStrip.png", 432, 8, {175, 70, 7}}, PageList()) {}
