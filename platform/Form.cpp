/*
 * Gives dialogs their cut-corner outline, centres them over the play window, runs them modally and
 * builds the standard message box. A TForm paints its controls into its own canvas only when
 * dirty, and its host window draws it as an overlay, copying just the pixels inside a per-row span
 * mask. Mouse events arrive in host coordinates and are shifted by Left and Top before reaching
 * the controls. ShowModal pushes the form onto its host, runs the application's modal loop until
 * Close sets closing_, and always removes it again. Form pictures load from the forms folder,
 * which falls back to the program folder.
 */
#include "platform/Form.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/App.h"

// ---- outline and placement ---------------------------------------------------------
std::vector<std::pair<int, int>> WindowOutline(int w, int h) {
  // The outline has sixteen points: each corner is cut across 9 pixels through two intermediate
  // points, and the same cut is mirrored at all four corners.
  return {{0, 9},     {2, 5},         {5, 2},         {9, 0},     {w - 9, 0}, {w - 5, 2}, {w - 2, 5}, {w, 9},
          {w, h - 9}, {w - 2, h - 5}, {w - 5, h - 2}, {w - 9, h}, {9, h},     {5, h - 2}, {2, h - 5}, {0, h - 9}};
}

bool InsideWindowOutline(int width, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const auto points = WindowOutline(width, height);
  // Even-odd test of the pixel's centre, in doubled coordinates to stay exact.
  const long px = 2L * x + 1, py = 2L * y + 1;
  bool inside = false;
  for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
    const long xi = 2L * points[i].first, yi = 2L * points[i].second;
    const long xj = 2L * points[j].first, yj = 2L * points[j].second;
    // A centre lying on the outline itself is kept, so all four corners
    // are cut alike.
    if ((px - xi) * (yj - yi) == (py - yi) * (xj - xi) && px >= std::min(xi, xj) && px <= std::max(xi, xj) &&
        py >= std::min(yi, yj) && py <= std::max(yi, yj))
      return true;
    // An edge wholly above or below the centre's row cannot cross it, and this half-open test
    // counts a vertex shared by two edges only once.
    if ((yi > py) == (yj > py)) continue;
    // The edge crosses the horizontal line through the centre; is the
    // crossing to the right of it? (compare without dividing)
    const long lhs = (px - xi) * (yj - yi);
    const long rhs = (xj - xi) * (py - yi);
    // Multiplying through by (yj-yi) avoids the division, and the sign of (yj-yi) decides which
    // way the comparison points.
    if ((yj > yi) ? lhs < rhs : lhs > rhs) inside = !inside;
  }
  return inside;
}

// For example an outer width of 640 and a width of 200 give outerLeft + 220, while a width of 701
// gives outerLeft - 30.
std::pair<int, int> CentredPosition(int outerLeft, int outerTop, int outerWidth, int outerHeight, int width,
                                    int height) {
  // C++ integer division truncates toward zero, as the rule asks, also when
  // the window is larger than the one it is centred on.
  return {outerLeft + (outerWidth - width) / 2, outerTop + (outerHeight - height) / 2};
}

// ---- files -------------------------------------------------------------------------------
namespace {
std::string& FormsFolderRef() {
  // A function-local static, initialised on first use; empty means no folder has been set.
  static std::string folder;
  return folder;
}
}  // namespace

void SetFormsFolder(const std::string& folder) { FormsFolderRef() = folder; }

std::string FormsFolder() {
  if (!FormsFolderRef().empty()) return FormsFolderRef();
  return TApplication::ProgramFolder();
}

TBitmap LoadFormPicture(const std::string& name) {
  const std::string path = FormsFolder() + "Assets/" + name;
  TBitmap picture;
  // A missing or unreadable picture throws, naming the full path.
  if (!picture.LoadPng(path)) throw std::runtime_error("Cannot load the picture " + path);
  return picture;
}

TWindow* DialogHostWindow() {
  const auto& windows = Application().Windows();
  // The last visible window in the application's list hosts dialogs; the result is nullptr when no
  // window is visible.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it && (*it)->Visible()) return *it;
  return nullptr;
}

// ---- TForm -------------------------------------------------------------------------------
TForm::TForm(TWindow& host, std::string caption, int width, int height)
    : TControlContainer(width, height), host_(&host), caption_(std::move(caption)), canvas_(width, height) {}

TForm::~TForm() {
  // A form destroyed while still pushed removes itself, so the host keeps no overlay pointing at
  // it.
  if (pushed_) host_->RemoveOverlay(this);
}

void TForm::SetClientSize(int width, int height) {
  // A new size needs a new canvas, and a form that was shaped gets a mask rebuilt for its new
  // outline, while an unshaped form stays unshaped.
  const bool hadMask = !spans_.empty();
  TControlContainer::SetClientSize(width, height);
  canvas_ = TBitmap(width, height);
  spans_.clear();
  if (hadMask) SetOutlineMask();
}

void TForm::SetOutlineMask() {
  // The outline is convex: each row is inside from its first inside pixel
  // to its last, found from either end (only the corners are walked).
  const int w = ClientWidth(), h = ClientHeight();
  // Each row is walked in from both ends until an inside pixel is met; a row with no inside pixel
  // gets the empty span {w, w}.
  spans_.assign(static_cast<size_t>(std::max(0, h)), TSpan{});
  for (int y = 0; y < h; ++y) {
    int l = 0, r = w;
    while (l < w && !InsideWindowOutline(w, h, l, y)) ++l;
    while (r > l && !InsideWindowOutline(w, h, r - 1, y)) --r;
    spans_[static_cast<size_t>(y)] = {l, r};
  }
  Invalidate();
}

bool TForm::Masked(int x, int y) const {
  if (spans_.empty()) return false;
  // Once a mask exists, everything outside the form counts as masked; without one nothing does.
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return true;
  const TSpan& s = spans_[static_cast<size_t>(y)];
  return x < s.Left || x >= s.Right;
}

TRect TForm::OverlayBounds() const {
  // A hidden form covers nothing on its host.
  if (hidden_) return {};
  return {Left, Top, Left + ClientWidth(), Top + ClientHeight()};
}

void TForm::Invalidate() {
  TControlContainer::Invalidate();
  // The host is repainted as well, because the form's picture is composed into it.
  host_->Invalidate();
}

const TBitmap& TForm::Picture() {
  // The controls are repainted into the canvas only when something has invalidated them.
  if (Dirty()) PaintControls(canvas_);
  return canvas_;
}

int TForm::ShowModal() {
  // A form that is already showing is not entered again and returns mrNone.
  if (showing_) return mrNone;
  modalResult_ = mrNone;
  closing_ = false;
  host_->PushOverlay(this);
  pushed_ = true;
  showing_ = true;
  // Whatever happens inside, the form leaves its host when this returns.
  struct TLeave {
    TForm* form;
    ~TLeave() {
      form->showing_ = false;
      if (form->pushed_) form->host_->RemoveOverlay(form);
      form->pushed_ = false;
      form->host_->Invalidate();
      Application().SetHandCursor(false);
    }
  } leave{this};
  Application().SetHandCursor(false);
  FormShow();
  Invalidate();
  // A Close made during FormShow skips the loop; otherwise RunModal runs until Close sets
  // closing_.
  if (!closing_) Application().RunModal([this] { return closing_; });
  FormClose();
  return modalResult_;
}

void TForm::Close(int result) {
  modalResult_ = result;
  // Close only records the result; the loop in ShowModal sees closing_ and returns it.
  closing_ = true;
  host_->Invalidate();
}

void TForm::SetHidden(bool hidden) {
  hidden_ = hidden;
  host_->Invalidate();
}

void TForm::PaintOverlay(TBitmap& target) {
  if (hidden_) return;
  const TBitmap& picture = Picture();
  const int w = picture.Width(), h = picture.Height();
  const int tw = target.Width(), th = target.Height();
  const std::uint32_t* src = picture.Pixels();
  std::uint32_t* dst = target.Pixels();
  // Row by row, the part of the row inside the outline, clipped to the target.
  for (int y = std::max(0, -Top); y < h && Top + y < th; ++y) {
    // Columns are clipped to the target and then narrowed to the row's span in the mask.
    int l = std::max(0, -Left), r = std::min(w, tw - Left);
    if (!spans_.empty()) {
      l = std::max(l, spans_[static_cast<size_t>(y)].Left);
      r = std::min(r, spans_[static_cast<size_t>(y)].Right);
    }
    if (r <= l) continue;
    std::copy_n(src + static_cast<std::ptrdiff_t>(y) * w + l, r - l,
                dst + static_cast<std::ptrdiff_t>(Top + y) * tw + Left + l);
  }
  // The damage reported covers the whole form rectangle, including its masked corners.
  target.AddDamage({Left, Top, Left + w, Top + h});
}

// Events arrive in host coordinates, and subtracting Left and Top turns them into form
// coordinates.
void TForm::OverlayMouseDown(const TMouseEvent& e) { ContainerMouseDown(e.X - Left, e.Y - Top); }

void TForm::OverlayMouseMove(const TMouseEvent& e) {
  const bool hand = ContainerMouseMove(e.X - Left, e.Y - Top);
  // The cursor is set only when it changes.
  if (hand != Application().HandCursor()) Application().SetHandCursor(hand);
}

void TForm::OverlayMouseUp(const TMouseEvent& e) { ContainerMouseUp(e.X - Left, e.Y - Top); }

void TForm::OverlayKeyDown(const TKeyEvent& e) { ContainerKeyDown(e); }

void TForm::OverlayKeyUp(const TKeyEvent& e) { ContainerKeyUp(e); }

void TForm::OverlayTextInput(const std::string& text) { ContainerTextInput(text); }

void TForm::OverlayWheel(int dy) { ContainerWheel(dy); }

void ShapeWindow(TForm& form) { form.SetOutlineMask(); }

void ShapeWindow(TWindow& window) { window.SetShape(WindowOutline(window.Width(), window.Height())); }

void CentreOnPlayWindow(TForm& form) {
  // The form is centred on the host window's own size from (0,0), because form positions are
  // relative to the host.
  const auto [left, top] = CentredPosition(0, 0, form.HostWindow().Width(), form.HostWindow().Height(),
                                           form.ClientWidth(), form.ClientHeight());
  form.Left = left;
  form.Top = top;
  form.Invalidate();
}

TFont ReasonFont() {
  TFont f;
  f.HeightPx = 11;
  f.Style = fsBold;
  f.Color = TColor{255, 240, 160};
  return f;
}

// ---- message box ---------------------------------------------------------------------
namespace {
constexpr int kBoxMargin = 16;
constexpr int kOkWidth = 64, kOkHeight = 26;

TFont BoxFont() {
  TFont f;
  f.HeightPx = 13;
  f.Style = fsBold;
  f.Color = clr::PanelAmber;
  return f;
}

TBitmap OkPicture(bool lit) {
  TBitmap b(kOkWidth, kOkHeight, clr::PanelBrown);
  const TColor face = lit ? TColor{255, 214, 90} : TColor{205, 95, 20};
  b.FillRect({2, 2, kOkWidth - 2, kOkHeight - 2}, face);
  b.FrameRect({1, 1, kOkWidth - 1, kOkHeight - 1}, clr::PanelAmber);
  TFont f = BoxFont();
  f.Color = lit ? clr::PanelBrown : clr::PanelAmber;
  const auto [w, h] = TBitmap::TextExtent("OK", f);
  b.TextOut((kOkWidth - w) / 2, (kOkHeight - h) / 2, "OK", f);
  return b;
}
}  // namespace

// The box starts at 200 by 100; its real size is set below once the text has been measured.
TMessageBox::TMessageBox(TWindow& host, const std::string& text) : TForm(host, "Cavewright", 200, 100), text_(nullptr) {
  const TFont font = BoxFont();
  // As wide as the text needs, within the window it is shown over.
  const int maxText = std::max(120, host.Width() - 2 * kBoxMargin - 16);
  // The widest of its lines (a line break in the text starts a new one).
  int widest = 0;
  // Because from may equal size, a trailing empty line is measured too, and the loop ends once
  // from passes the end.
  for (size_t from = 0; from <= text.size();) {
    size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    widest = std::max(widest, TBitmap::TextExtent(text.substr(from, to - from), font).first);
    from = to + 1;
  }
  // For example a widest line of 90 gives 160, and one of 900 on a host 640 wide gives 592.
  const int textWidth = std::clamp(widest, 160, maxText);
  auto& label = Add<TLabel>(kBoxMargin, kBoxMargin + 18, textWidth, 10, font);
  label.WordWrap = true;
  label.SetCaption(text);
  const int lineHeight = TBitmap::TextExtent("Ag", font).second;
  const int lines = static_cast<int>(label.Lines().size());
  const int maxLines = std::max(1, (host.Height() - 100) / std::max(1, lineHeight));
  // The label's height holds at most the lines that fit within the host's height less 100 pixels.
  label.Height = std::min(lines, maxLines) * lineHeight;
  text_ = &label;

  const int w = textWidth + 2 * kBoxMargin;
  // Below the text come 12 pixels, the button and another 12 pixels.
  const int h = label.Top + label.Height + 12 + kOkHeight + 12;
  SetClientSize(w, h);
  Background = TBitmap(w, h, clr::PanelBrown);
  Background.FrameRect({3, 3, w - 3, h - 3}, clr::PanelAmber);
  TFont title = font;
  title.HeightPx = 14;
  Background.TextOut(kBoxMargin, 8, "Cavewright", title);
  const int okX = (w - kOkWidth) / 2, okY = h - 12 - kOkHeight;
  // The unlit OK picture is painted into the background, and the button control is given the lit
  // one.
  Background.Draw(okX, okY, OkPicture(false));
  auto& ok = AddButton(okX, okY, OkPicture(true), [this] { Close(mrOk); });
  ok.Name = "pbOK";
  OnKeyDown = [this](const TKeyEvent& e) {
    // Any of these three keys closes the box with mrOk.
    if (e.Key == 13 || e.Key == 27 || e.Key == 32) Close(mrOk);
  };
}

void TMessageBox::FormShow() {
  ShapeWindow(*this);
  CentreOnPlayWindow(*this);
}

void ShowMessageBox(const std::string& text) {
  TWindow* host = DialogHostWindow();
  if (host) {
    try {
      TMessageBox box(*host, text);
      box.ShowModal();
      return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Cavewright: cannot show a message box: %s\n", e.what());
    }
  }
  // Without a visible window, or after a failure, the text goes to stderr.
  std::fprintf(stderr, "Cavewright: %s\n", text.c_str());
}

void InstallMessageBox() {
  // Routes the application's messages through the modal message box.
  Application().SetMessageHandler([](const std::string& text) { ShowMessageBox(text); });
}
