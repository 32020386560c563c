// The report of the checks made before the designer saves a level: the
// errors that block the save and the warnings that do not, one a line, and
// a Done button. Enter and Esc close it too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Validation.h"
#include "platform/Form.h"

// A read-only box of text lines (the report): amber ground, maroon text.
class TReportBox : public TControl {
 public:
  TReportBox(int left, int top, int width, int height);
  void Clear();
  void Add(const std::string& line);
  const std::vector<std::string>& Lines() const { return lines_; }
  void Paint(TBitmap& canvas) override;
  TFont Font;
  TColor Color = clr::PanelAmber;

 private:
  std::vector<std::string> lines_;
};

class TfrmSaveChanges : public TForm {
 public:
  explicit TfrmSaveChanges(TWindow& host);

  // Set before the window is shown.
  std::int32_t CavewrightTiles = 0;
  std::int32_t GuardTiles = 0;
  std::int32_t TopLadderTiles = 0;
  std::int32_t TreasureTiles = 0;
  // What the reachability check found (guards ignored): warnings only.
  std::vector<std::string> Findings;

  TReportBox& memReport;
  TClickArea* pbDone = nullptr;

  // Fills memReport from the four counts.
  void BuildReport();
  void pbDoneClick() { Close(mrOk); }

 protected:
  void FormShow() override;
};
