// TfrmDefineKeys, "Define Keys": the sixteen commands with their keys. The
// next key released, with the modifiers held at that moment, becomes the
// selected row's binding (saved at once) and the selection moves on; a
// combination bound to another row is refused. A modifier let go just before
// the key (both released together) still counts as held.
//
// Every key is a binding for the rows but Tab: Tab and Shift+Tab move the
// light from the rows to Done, Help and Reset and back to the rows; on a lit
// button Enter or Space presses it, the arrows move the light and Esc is
// Done.
#pragma once

#include <array>
#include <map>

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
  // A modifier let go at most this long before the key still belongs to it.
  static constexpr std::uint32_t kChordSlackMs = 150;
  // Tab's step: from the rows to Done, Help, Reset and back (-1 backwards).
  void MoveLight(int direction);
  // Whether the light is on the rows (no button lit by the keyboard).
  bool LightOnRows() const { return !ButtonFocused(); }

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
  void KeyDown(const TKeyEvent& e);
  void KeyUp(const TKeyEvent& e);
  int selectedRow_ = 1;
  // Keys pressed while the dialog had the keyboard, with the modifiers held
  // at their press.
  std::map<std::uint16_t, std::uint8_t> pressed_;
  // When each modifier (Shift, Alt, Ctrl: bits 1, 2, 4) was last let go.
  std::array<std::uint32_t, 3> modifierUp_{};
  std::array<bool, 3> modifierSeenUp_{};
};
