#include "records/DefineKeys.h"

#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Options.h"
#include "dialogs/Help3.h"
#include "dialogs/Notice.h"

namespace {
TFont KeyFont() {
  TFont f;
  f.SizePt = 8;
  f.Style = fsBold;
  f.Color = TColor{255, 255, 0};
  return f;
}
}  // namespace

std::pair<int, int> TfrmDefineKeys::CaptionArea(int k) {
  static constexpr std::pair<int, int> kAreas[17] = {{0, 0},    {36, 57},  {54, 65},   {72, 49},  {90, 69},  {109, 53},
                                                     {127, 57}, {145, 89}, {163, 93},  {181, 97}, {199, 69}, {217, 57},
                                                     {235, 85}, {254, 81}, {272, 117}, {290, 93}, {308, 49}};
  return kAreas[k];
}

TfrmDefineKeys::TfrmDefineKeys(TWindow& host) : TForm(host, "Define Keys", 250, 390) {
  Background = LoadFormPicture("DefineKeys.png");
  const TBitmap arrow = LoadFormPicture("DefineKeysArrow.png");
  for (int k = 1; k <= kBindingCount; ++k) {
    // Right-aligned at x = 106, growing leftwards with its text.
    TLabel& key = Add<TLabel>(2, KeyTextTop(k), 104, 14, KeyFont());
    key.Alignment = taRightJustify;
    lblKey[static_cast<size_t>(k)] = &key;
    TImage& img = Add<TImage>(110, KeyTextTop(k) + 2, arrow, false);
    img.SetVisible(false);
    imgArrow[static_cast<size_t>(k)] = &img;
    const auto [top, width] = CaptionArea(k);
    TClickArea& area = Add<TClickArea>(124, top, width, 13);
    area.Hand = false;
    area.ButtonNumber = k;
    area.OnClick = [this, k] { SelectRow(k); };
    pbCaption[static_cast<size_t>(k)] = &area;
  }
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbDone = &AddButton(
      44, 336, lit, [this] { Close(mrOk); }, 1);
  pbDone->Name = "pbDone";
  pbHelp = &AddButton(
      106, 336, lit,
      [this] {
        TfrmHelp3 help(HostWindow());
        help.ShowModal();
        pressed_.clear();  // keys that closed the help are not bindings
      },
      2);
  pbHelp->Name = "pbHelp";
  pbReset = &AddButton(
      168, 336, lit,
      [this] {
        DefaultKeyBindings(Game.Options);
        ShowKeyTexts();
        WriteOptions();
      },
      3);
  pbReset->Name = "pbReset";
  // Tab is the dialog's own: it moves the light (below); every other key is
  // a binding for the rows.
  TabMovesFocus = false;
  OnKeyDown = [this](const TKeyEvent& e) { KeyDown(e); };
  OnKeyUp = [this](const TKeyEvent& e) { KeyUp(e); };
}

namespace {
constexpr std::uint16_t vkTab = 9, vkShift = 16, vkControl = 17, vkMenu = 18, vkEscape = 27;
// 0..2 for Shift, Alt, Ctrl; -1 for any other key.
int ModifierIndex(std::uint16_t key) { return key == vkShift ? 0 : key == vkMenu ? 1 : key == vkControl ? 2 : -1; }
}  // namespace

void TfrmDefineKeys::KeyDown(const TKeyEvent& e) {
  // A game controller defines no keys: its up and down choose the row,
  // B (Esc) is Done.
  if (e.Pad) {
    if (e.Key == 38) SelectRow(selectedRow_ == 1 ? kBindingCount : selectedRow_ - 1);
    else if (e.Key == 40) SelectRow(selectedRow_ % kBindingCount + 1);
    else if (e.Key == 27) Close(mrOk);
    return;
  }
  if (e.Key == vkTab) {
    if ((e.Shift & ~kShiftBit) == 0) MoveLight((e.Shift & kShiftBit) != 0 ? -1 : 1);
    return;
  }
  // On a lit button (Enter, Space and the arrows are the buttons' own) no
  // key defines a row.
  if (!LightOnRows()) {
    if (e.Key == vkEscape && e.Shift == 0) Close(mrOk);
    return;
  }
  if (!e.Repeat || pressed_.count(e.Key) == 0) pressed_[e.Key] = e.Shift;
}

void TfrmDefineKeys::KeyUp(const TKeyEvent& e) {
  if (e.Pad) return;
  if (const int m = ModifierIndex(e.Key); m >= 0) {
    modifierUp_[static_cast<size_t>(m)] = e.Time;
    modifierSeenUp_[static_cast<size_t>(m)] = true;
  }
  // Only a key pressed here counts: the release of a key that closed
  // another window is no binding.
  const auto it = pressed_.find(e.Key);
  if (it == pressed_.end()) return;
  const std::uint8_t atPress = it->second;
  pressed_.erase(it);
  // The modifiers held now, and those held at the press that were let go
  // only a moment ago: a key and its modifier released together (the
  // modifier a hair first) is the combination the player meant.
  std::uint8_t shift = e.Shift;
  static constexpr std::uint8_t kBits[3] = {kShiftBit, kAltBit, kCtrlBit};
  for (size_t m = 0; m < 3; ++m)
    if ((atPress & kBits[m]) && !(shift & kBits[m]) && modifierSeenUp_[m] && e.Time >= modifierUp_[m] &&
        e.Time - modifierUp_[m] <= kChordSlackMs)
      shift |= kBits[m];
  KeyReleased(e.Key, shift);
}

void TfrmDefineKeys::MoveLight(int direction) {
  // The places of the light in order: the rows, Done, Help, Reset.
  TClickArea* const stops[4] = {nullptr, pbDone, pbHelp, pbReset};
  int at = 0;
  if (!LightOnRows())
    for (int i = 1; i < 4; ++i)
      if (LitButton() == stops[i]) at = i;
  const int next = ((at + direction) % 4 + 4) % 4;
  pressed_.clear();
  if (next == 0) {
    PutOutLights();
    SetFocus(nullptr);
  } else {
    FocusButton(stops[next]);
  }
  Invalidate();
}

void TfrmDefineKeys::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  ShowKeyTexts();
  SelectRow(1);
  pressed_.clear();
  modifierSeenUp_ = {};
}

void TfrmDefineKeys::SelectRow(int k) {
  if (k < 1 || k > kBindingCount) return;
  for (int j = 1; j <= kBindingCount; ++j) imgArrow[static_cast<size_t>(j)]->SetVisible(j == k);
  selectedRow_ = k;
}

void TfrmDefineKeys::ShowKeyTexts() {
  for (int k = 1; k <= kBindingCount; ++k)
    lblKey[static_cast<size_t>(k)]->SetCaption(KeyComboText(Game.Options.KeyBindings[static_cast<size_t>(k)]));
}

void TfrmDefineKeys::KeyReleased(std::uint16_t key, std::uint8_t shift) {
  if (KeyName(key).empty()) return;  // modifiers alone and unnamed keys
  if (key == vkTab) return;          // Tab moves the light
  const TKeyBinding binding{static_cast<std::uint8_t>(shift & (kShiftBit | kAltBit | kCtrlBit)), key};
  if (IsDuplicateBinding(binding, selectedRow_)) {
    Host().PlaySound(sndIllegalAction);
    ShowNotice("Duplicate key combination");
    return;
  }
  Game.Options.KeyBindings[static_cast<size_t>(selectedRow_)] = binding;
  ShowKeyTexts();
  SelectRow(selectedRow_ % kBindingCount + 1);
  WriteOptions();
}
