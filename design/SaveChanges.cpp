/*
 * Paints the pre-save check report as lines of text and shows it in a small dialog. BuildReport
 * turns the four tile counts and the findings into lines; FormShow rebuilds the report on every
 * show, so the public fields must be set before the dialog is shown.
 */
#include "design/SaveChanges.h"

TReportBox::TReportBox(int left, int top, int width, int height) : TControl(left, top, width, height) {
  Font.HeightPx = 11;
  Font.Style = fsBold;
  Font.Color = clr::Maroon;
}

void TReportBox::Clear() {
  lines_.clear();
  Invalidate();
}

void TReportBox::Add(const std::string& line) {
  lines_.push_back(line);
  Invalidate();
}

void TReportBox::Paint(TBitmap& canvas) {
  canvas.FillRect(Bounds(), Color);
  // Line height comes from the extent of "Ag". Drawing stops at the first line that would cross
  // the bottom edge, and empty lines still take a line's height.
  const int lineHeight = TBitmap::TextExtent("Ag", Font).second;
  int y = Top + 3;
  for (const std::string& line : lines_) {
    if (y + lineHeight > Top + Height) break;
    if (!line.empty()) canvas.TextOut(Left + 4, y, line, Font);
    y += lineHeight;
  }
}

TfrmSaveChanges::TfrmSaveChanges(TWindow& host)
    : TForm(host, "Designer - Save Changes", 400, 196), memReport(Add<TReportBox>(7, 36, 385, 100)) {
  Background = LoadFormPicture("SaveChanges.png");
  pbDone = &AddButton(
      356, 144, LoadFormPicture("RoundLit.png"), [this] { pbDoneClick(); }, 1);
  pbDone->Name = "pbDone";
  OnKeyDown = [this](const TKeyEvent& e) {
    if (e.Key == 13 || e.Key == 27) pbDoneClick();
  };
}

void TfrmSaveChanges::BuildReport() {
  memReport.Clear();
  const TValidationCounts counts{CavewrightTiles, GuardTiles, TopLadderTiles, TreasureTiles};
  // The leading :: calls the free function, not this member.
  for (const std::string& line : ::BuildReport(counts, Findings)) memReport.Add(line);
}

void TfrmSaveChanges::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  BuildReport();
}
