#include "design/SelectMS.h"

#include "engine/Errors.h"
#include "engine/Global.h"
#include "engine/Host.h"
#include "engine/Levels.h"
#include "engine/MapSets.h"
#include "dialogs/Notice.h"

namespace {
constexpr std::uint16_t vkReturn = 13, vkEscape = 27, vkPrior = 33, vkNext = 34, vkUp = 38, vkDown = 40;

TFont ListFont() {
  TFont f;
  f.HeightPx = 13;
  f.Style = fsBold;
  f.Color = clr::Maroon;
  return f;
}
}  // namespace

TfrmSelectMS::TfrmSelectMS(TWindow& host)
    : TForm(host, "Select Map Set", 200, 240),
      edtNewMapSetName(Add<TEdit>(12, 36, 133, 24, ListFont())),
      lstMapSetNames(Add<TListBox>(10, 84, 175, 103, ListFont())),
      lblReason(Add<TLabel>(8, 63, 184, 16, ReasonFont())) {
  // Over the list's caption, on the dialog's colour, while it shows.
  lblReason.Name = "lblReason";
  lblReason.Alignment = taRightJustify;
  lblReason.Transparent = false;
  lblReason.Color = clr::PanelBrown;
  lblReason.SetVisible(false);
  Background = LoadFormPicture("SelectMS.png");
  edtNewMapSetName.Name = "edtNewMapSetName";
  edtNewMapSetName.MaxLength = kNewMapSetNameMax;
  edtNewMapSetName.Color = clr::PanelAmber;
  lstMapSetNames.Name = "lstMapSetNames";
  lstMapSetNames.ItemHeight = 16;
  lstMapSetNames.Color = clr::PanelAmber;
  lstMapSetNames.SelectedColor = clr::Maroon;
  lstMapSetNames.SelectedTextColor = clr::PanelAmber;
  lstMapSetNames.OnChange = [this] { lstMapSetNamesClick(); };
  lstMapSetNames.OnDblClick = [this] { pbSelectClick(); };
  const TBitmap lit = LoadFormPicture("RoundLit.png");
  pbNewMapSet = &AddButton(
      154, 32, lit, [this] { pbNewMapSetClick(); }, 1);
  pbNewMapSet->Name = "pbNewMapSet";
  pbSelect = &AddButton(
      10, 190, lit, [this] { pbSelectClick(); }, 2);
  pbSelect->Name = "pbSelect";
  pbCancel = &AddButton(
      60, 190, lit, [this] { pbCancelClick(); }, 3);
  pbCancel->Name = "pbCancel";
  OnKeyDown = [this](const TKeyEvent& e) {
    const bool inList = Focused() == &lstMapSetNames;
    switch (e.Key) {
      case vkEscape: pbCancelClick(); break;
      case vkReturn:
        if (inList) pbSelectClick();
        else pbNewMapSetClick();
        break;
      case vkUp:
      case vkDown:
      case vkPrior:
      case vkNext:
        // The arrows lead from the edit box into the list (framed then),
        // and only that: the selection stays where it was.
        if (!inList) {
          SetFocus(&lstMapSetNames);
          Invalidate();
        }
        break;
      default: break;
    }
  };
}

void TfrmSelectMS::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
  SetFocus(&edtNewMapSetName);
  edtNewMapSetName.SetText("");
  lblReason.SetVisible(false);
  FillList();
  edtNewMapSetName.SetText("");
}

bool TfrmSelectMS::FillList() {
  lstMapSetNames.Clear();
  std::string error;
  // A folder that cannot be listed is reported; the sets of the other
  // folder (the player's or the shipped one) are listed all the same.
  const bool listed = ListGameMapSets(names_, error);
  if (!listed) Host().ShowMessage(error);
  for (const std::string& name : names_) lstMapSetNames.AddItem(name);
  return listed;
}

void TfrmSelectMS::lstMapSetNamesClick() {
  if (lstMapSetNames.ItemIndex() >= 0) edtNewMapSetName.SetText(lstMapSetNames.Item(lstMapSetNames.ItemIndex()));
}

void TfrmSelectMS::pbSelectClick() {
  if (lstMapSetNames.ItemIndex() < 0) {
    Host().PlaySound(sndIllegalAction);
    return;
  }
  Host().PlaySound(sndButtonClick);
  SelectedMapSet = lstMapSetNames.Item(lstMapSetNames.ItemIndex());
  Close(mrOk);
}

void TfrmSelectMS::pbNewMapSetClick() {
  // "trail " makes the set "trail", never a file "trail .lms" listed as
  // "trail".
  const std::string name = NewMapSetName(edtNewMapSetName.Text());
  if (name != edtNewMapSetName.Text()) edtNewMapSetName.SetText(name);
  const TNewMapSetFault fault = CheckNewMapSetName(name, names_);
  if (fault != nmOk) {
    Host().PlaySound(sndIllegalAction);
    static constexpr const char* kReasons[] = {"", "Type a name for the new set", "That name is too long",
                                               "That name cannot be a file name", "That name is already used"};
    lblReason.SetCaption(kReasons[fault]);
    lblReason.SetVisible(true);
    return;
  }
  lblReason.SetVisible(false);
  Host().PlaySound(sndButtonClick);
  try {
    // The folder as it is now: another copy of the game may have made a
    // set of that name (in any case) since the list was filled.
    std::vector<std::string> now;
    std::string listError;
    if (ListGameMapSets(now, listError) && CheckNewMapSetName(name, now) != nmOk) {
      FillList();
      throw EInOutError("Cannot create level map set \"" + name + ".lms\": a set of that name exists already");
    }
    CreateSet(name);
  } catch (const EInOutError& e) {
    // The set could not be made: say why and leave the list as it was.
    Host().ShowMessage(e.what());
    return;
  }
  FillList();
  for (int i = 0; i < lstMapSetNames.Count(); ++i)
    if (SameMapSetName(lstMapSetNames.Item(i), name)) {
      lstMapSetNames.SetItemIndex(i);
      break;
    }
}

void TfrmSelectMS::pbCancelClick() { Close(mrCancel); }

void TfrmSelectMS::OverlayMouseDown(const TMouseEvent& e) {
  TForm::OverlayMouseDown(e);
  // Every click on an entry copies it, also one on the entry already
  // selected after the edit box was changed.
  if (e.Button == 1 && !Closing() && lstMapSetNames.Contains(e.X - Left, e.Y - Top)) lstMapSetNamesClick();
}

bool MakeGameMapSet(const std::string& name) {
  const std::string fault = MapSetPlayFault(name);
  if (!fault.empty()) {
    Host().Refuse(fault);
    return false;
  }
  // Counted first, so a set whose file cannot be read changes nothing.
  const int count = CountLevels(name);
  // The play window shows the new set's first level (an empty cave for an
  // empty set, or a first record that cannot be read), never one of the
  // set it leaves under the new set's name.
  TLevelMap first{};
  if (count > 0) ReadLevel(name, 1, first);
  DesignerLevel = 0;
  Game.MapSetName = name;
  Game.Level = 0;
  Game.LevelCount = count;
  CurrentLevel = first;
  Host().RebuildBackground();
  return true;
}

void ChooseGameMapSet(TForm& menu) {
  Host().PlaySound(sndButtonClick);
  menu.SetHidden(true);
  TfrmSelectMS dialog(menu.HostWindow());
  if (dialog.ShowModal() == mrOk) MakeGameMapSet(SelectedMapSet);
}
