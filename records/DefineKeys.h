// TfrmDefineKeys, "Define Keys": the sixteen commands with their keys. The
// next key released, with the modifiers held at that moment, becomes the
// selected row's binding (saved at once) and the selection moves on; a
// combination bound to another row is refused. Every key is a binding here,
// so the dialog is left with Done only.
#pragma once

#include <array>
#include <set>

#include "platform/Form.h"

class TfrmDefineKeys : public TForm {
 public:
  explicit TfrmDefineKeys(TWindow& host);

  void SelectRow(int k);
  int SelectedRow() const { return selectedRow_; }
  // Sets the sixteen key texts from the bindings.
  void ShowKeyTexts();
  // What a key release does (also called by tests).
  void KeyReleased(std::uint16_t key, std::uint8_t shift);

  std::array<TLabel*, 17> lblKey{};         // 1-based
  std::array<TImage*, 17> imgArrow{};       // 1-based
  std::array<TClickArea*, 17> pbCaption{};  // 1-based
  TClickArea* pbDone = nullptr;
  TClickArea* pbHelp = nullptr;
  TClickArea* pbReset = nullptr;

  // Key text top y and caption click area (top y, width) of row k.
  static int KeyTextTop(int k) { return 37 + 18 * (k - 1); }
  static std::pair<int, int> CaptionArea(int k);

 protected:
  void FormShow() override;

 private:
  int selectedRow_ = 1;
  std::set<std::uint16_t> pressed_;  // keys pressed while the dialog had the keyboard
};
