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
  static constexpr std::pair<int, int> kAreas[17] = {
      {0, 0},    {36, 57},  {54, 65},  {72, 49},  {90, 69},  {109, 53}, {127, 57}, {145, 89}, {163, 93},
      {181, 97}, {199, 69}, {217, 57}, {235, 85}, {254, 81}, {272, 117}, {290, 93}, {308, 49}};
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
  pbDone = &AddButton(44, 336, lit, [this] { Close(mrOk); }, 1);
  pbDone->Name = "pbDone";
  pbHelp = &AddButton(106, 336, lit, [this] {
    TfrmHelp3 help(HostWindow());
    help.ShowModal();
    pressed_.clear();  // keys that closed the help are not bindings
  }, 2);
  pbHelp->Name = "pbHelp";
  pbReset = &AddButton(168, 336, lit, [this] {
    DefaultKeyBindings(Game.Options);
    ShowKeyTexts();
    WriteOptions();
  }, 3);
  pbReset->Name = "pbReset";
  // Every key is a binding here, Tab too.
  TabMovesFocus = false;
  OnKeyDown = [this](const TKeyEvent& e) {
    // A game controller defines no keys: its up and down choose the row,
    // B (Esc) is Done.
    if (e.Pad) {
      if (e.Key == 38) SelectRow(selectedRow_ == 1 ? kBindingCount : selectedRow_ - 1);
      else if (e.Key == 40) SelectRow(selectedRow_ % kBindingCount + 1);
      else if (e.Key == 27) Close(mrOk);
      return;
    }
    pressed_.insert(e.Key);
  };
  OnKeyUp = [this](const TKeyEvent& e) {
    if (e.Pad) return;
    // Only a key pressed here counts: the release of a key that closed
    // another window is no binding.
    if (pressed_.erase(e.Key) == 0) return;
    KeyReleased(e.Key, e.Shift);
  };
}

void TfrmDefineKeys::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  ShowKeyTexts();
  SelectRow(1);
  pressed_.clear();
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
