// The main window in Win32: the controls at the places of the form
// description, scaled to the screen's pixels per inch, the two panels and
// the logo drawn by the window itself, and the port selector's user changes
// passed on to the window's logic.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "app/FormWindow.h"
#include "app/Unit1.h"
#include "app/platform/ExceptionBox.h"
#include "app/platform/ScreenCursor.h"
#include "app/win32/HealthWindow.h"
#include "app/win32/LogoPicture.h"
#include "app/win32/MainWindowHandle.h"
#include "app/win32/WindowDpi.h"
#include "app/win32/resource.h"

namespace win32 {

namespace {

constexpr int kComboBox1Id = 101;
constexpr int kBitBtn3Id = 102;
constexpr int kHealthButtonId = 103;
// The selector changed; the change event follows once the text is final.
constexpr UINT kSelectorChangedMessage = WM_APP + 2;

struct TPlace {
  int left, top, width, height;
};
// At 96 pixels per inch, in the window's client area (the combo box's place
// is the group box's plus its own).
constexpr TPlace kWindowSize{0, 0, 272, 279 + 33};
constexpr TPlace kLabel4{152, 8, 83, 13};
constexpr TPlace kLabel5{160, 24, 71, 13};
constexpr TPlace kGroupBox1{16, 8, 121, 57};
constexpr TPlace kComboBox1{16 + 16, 8 + 20, 89, 21};
constexpr TPlace kBitBtn3{152, 40, 97, 33};
constexpr TPlace kPanel2{16, 160, 233, 73};
constexpr TPlace kImage2{16 + 8, 160 + 16, 217, 49};
constexpr TPlace kPanel1{16, 88, 225, 57};
// The one control added below the form's own: the health window's button.
constexpr TPlace kHealthButton{16, 241, 233, 25};
// Room for the selector's drop-down list.
constexpr int kComboListHeight = 200;

class TForm1Window final : public TFormWindow {
public:
  explicit TForm1Window(TForm1& form);
  ~TForm1Window() override;

  void ShowCentred() override;
  void AddPortEntry(const std::string& name) override;
  void SelectEntry(int index) override;
  std::string SelectorText() const override;

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SelectorEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  bool Complete(char typed);
  void SelectorChanged();
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void Layout(UINT dpi);
  void Paint();
  RECT Scaled(const TPlace& place) const;

  TForm1& form_;
  HWND window_ = nullptr;
  HWND label4_ = nullptr, label5_ = nullptr, groupBox1_ = nullptr, comboBox1_ = nullptr, bitBtn3_ = nullptr;
  HWND healthButton_ = nullptr;
  HFONT font_ = nullptr, boldFont_ = nullptr;
  HBITMAP logo_ = nullptr;
  UINT dpi_ = 96;
  bool changePending_ = false;
  // The selector's edit field and its own procedure; the entry that the
  // selector's text was last completed to or picked, -1 for none; set while
  // the program itself changes the text, which is no user's change.
  HWND selectorEdit_ = nullptr;
  WNDPROC editProc_ = nullptr;
  int selectedEntry_ = -1;
  bool settingText_ = false;
};

TForm1Window::TForm1Window(TForm1& form) : form_(form) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_PROGRAM));
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = "TForm1";
  RegisterClassExA(&windowClass);
  window_ = CreateWindowExA(0, windowClass.lpszClassName, "Tarnel Doze-Dodur",
                            WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            kWindowSize.width, kWindowSize.height, nullptr, nullptr, instance, this);
  if (window_ == nullptr) throw std::runtime_error("cannot create the main window");
  SetMainWindowHandle(window_);
  CreateControls();
  Layout(WindowDpi(window_));
  try {
    logo_ = DecodeJpegResource(IDR_LOGO);
  } catch (...) {
    platform::ShowException(this, std::current_exception());
  }
}

TForm1Window::~TForm1Window() {
  if (IsWindow(window_)) DestroyWindow(window_);
  SetMainWindowHandle(nullptr);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(boldFont_), static_cast<HGDIOBJ>(logo_)})
    if (object != nullptr) DeleteObject(object);
}

void TForm1Window::CreateControls() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  auto child = [&](const char* windowClass, const char* text, DWORD style, int id) {
    return CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  label4_ = child("STATIC", "Tarnel Marine", SS_LEFT, -1);
  label5_ = child("STATIC", "\xA9 2026 Tarnel", SS_LEFT, -1);
  groupBox1_ = child("BUTTON", "COM-Port (Computer)", BS_GROUPBOX, -1);
  comboBox1_ = child("COMBOBOX", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, kComboBox1Id);
  SetWindowTextA(comboBox1_, "COM1");
  selectorEdit_ = FindWindowExA(comboBox1_, nullptr, "Edit", nullptr);
  if (selectorEdit_ != nullptr) {
    SetWindowLongPtrA(selectorEdit_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    editProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(selectorEdit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SelectorEditProc)));
  }
  bitBtn3_ = child("BUTTON", "Exit", BS_PUSHBUTTON | WS_TABSTOP, kBitBtn3Id);
  // The close glyph beside the caption: the system's own, which it keeps.
  const auto glyph = LoadImageA(nullptr, IDI_HAND, IMAGE_ICON, 16, 16, LR_SHARED);
  if (glyph != nullptr) SendMessageA(bitBtn3_, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(glyph));
  healthButton_ = CreateWindowExW(0, L"BUTTON", L"Receiver health\u2026", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP,
                                  0, 0, 0, 0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHealthButtonId)),
                                  instance, nullptr);
}

RECT TForm1Window::Scaled(const TPlace& p) const {
  auto s = [this](int v) { return MulDiv(v, static_cast<int>(dpi_), 96); };
  return RECT{s(p.left), s(p.top), s(p.left + p.width), s(p.top + p.height)};
}

void TForm1Window::Layout(UINT dpi) {
  dpi_ = dpi == 0 ? 96 : dpi;
  for (HFONT* font : {&font_, &boldFont_})
    if (*font != nullptr) DeleteObject(*font);
  // "MS Sans Serif", 11 and 12 pixels high at 96 pixels per inch.
  font_ = CreateFontA(-MulDiv(11, static_cast<int>(dpi_), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                      DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "MS Sans Serif");
  boldFont_ = CreateFontA(-MulDiv(12, static_cast<int>(dpi_), 96), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                          DEFAULT_CHARSET, 0, 0, DEFAULT_QUALITY, 0, "MS Sans Serif");
  auto place = [this](HWND control, const TPlace& p, int extraHeight = 0) {
    const RECT r = Scaled(p);
    MoveWindow(control, r.left, r.top, r.right - r.left, r.bottom - r.top + extraHeight, FALSE);
    SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  };
  // The labels are as wide as their texts.
  auto fitted = [this](HWND label, TPlace p) {
    char text[64] = "";
    GetWindowTextA(label, text, sizeof text);
    const HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font_);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    p.width = MulDiv(size.cx, 96, static_cast<int>(dpi_)) + 1;
    return p;
  };
  place(label4_, fitted(label4_, kLabel4));
  place(label5_, fitted(label5_, kLabel5));
  place(groupBox1_, kGroupBox1);
  place(comboBox1_, kComboBox1, MulDiv(kComboListHeight, static_cast<int>(dpi_), 96));
  place(bitBtn3_, kBitBtn3);
  place(healthButton_, kHealthButton);
  InvalidateRect(window_, nullptr, TRUE);
}

void TForm1Window::Paint() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window_, &paint);
  // Panel2: white, one raised bevel, the logo stretched into Image2's place.
  RECT panel2 = Scaled(kPanel2);
  FillRect(dc, &panel2, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawEdge(dc, &panel2, BDR_RAISEDOUTER, BF_RECT);
  if (logo_ != nullptr) {
    const HDC source = CreateCompatibleDC(dc);
    const HGDIOBJ old = SelectObject(source, logo_);
    BITMAP size{};
    GetObjectA(logo_, sizeof size, &size);
    const RECT image = Scaled(kImage2);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, image.left, image.top, image.right - image.left, image.bottom - image.top, source, 0, 0,
               size.bmWidth, size.bmHeight, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
  }
  // Panel1: one raised bevel, its instruction on one line in the middle.
  RECT panel1 = Scaled(kPanel1);
  DrawEdge(dc, &panel1, BDR_RAISEDOUTER, BF_RECT);
  const HGDIOBJ oldFont = SelectObject(dc, boldFont_);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  DrawTextA(dc, "Please turn the power off and on.", -1, &panel1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, oldFont);
  EndPaint(window_, &paint);
}

LRESULT CALLBACK TForm1Window::SelectorEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TForm1Window*>(GetWindowLongPtrA(edit, GWLP_USERDATA));
  const bool printable = wParam >= 0x20 && wParam < 0x7F;
  if (message == WM_CHAR && printable && self->Complete(static_cast<char>(wParam))) return 0;
  return CallWindowProcA(self->editProc_, edit, message, wParam, lParam);
}

// Auto-completion: the typed character joined to the text before the
// selection; when that begins an entry (letter case ignored, the first such
// entry), the text becomes what was typed followed by the rest of the entry,
// with the added part selected, and the change event comes only when the
// entry differs from the one selected before. Otherwise the character is
// entered as usual (false).
bool TForm1Window::Complete(char typed) {
  DWORD start = 0;
  SendMessageA(selectorEdit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
  char current[256] = "";
  GetWindowTextA(selectorEdit_, current, sizeof current);
  const std::string prefix = std::string(current).substr(0, start) + typed;
  const auto count = static_cast<int>(SendMessageA(comboBox1_, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char entry[256] = "";
    SendMessageA(comboBox1_, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(entry));
    const std::string name = entry;
    if (name.size() < prefix.size() || CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name.c_str(),
                                                      static_cast<int>(prefix.size()), prefix.c_str(),
                                                      static_cast<int>(prefix.size())) != CSTR_EQUAL)
      continue;
    settingText_ = true;
    SetWindowTextA(selectorEdit_, (prefix + name.substr(prefix.size())).c_str());
    settingText_ = false;
    SendMessageA(selectorEdit_, EM_SETSEL, prefix.size(), -1);
    if (i != selectedEntry_) {
      selectedEntry_ = i;
      SelectorChanged();
    }
    return true;
  }
  return false;
}

// A pick changes the edit field only after its notice: the change event
// comes once, with the text as it then stands.
void TForm1Window::SelectorChanged() {
  if (changePending_) return;
  changePending_ = true;
  PostMessageA(window_, kSelectorChangedMessage, 0, 0);
}

LRESULT CALLBACK TForm1Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TForm1Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm1Window*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT TForm1Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kBitBtn3Id && HIWORD(wParam) == BN_CLICKED) {
        PostMessageA(window_, WM_CLOSE, 0, 0);
        return 0;
      }
      if (LOWORD(wParam) == kHealthButtonId && HIWORD(wParam) == BN_CLICKED) {
        // The main window's port, lent while the health window wants it.
        platform::RunGuarded(this, [this] { OpenHealthWindow(form_.ChosenPort(), form_.PortLender(), nullptr); });
        return 0;
      }
      if (LOWORD(wParam) == kComboBox1Id && HIWORD(wParam) == CBN_SELCHANGE) {
        selectedEntry_ = static_cast<int>(SendMessageA(comboBox1_, CB_GETCURSEL, 0, 0));
        SelectorChanged();
        return 0;
      }
      if (LOWORD(wParam) == kComboBox1Id && HIWORD(wParam) == CBN_EDITCHANGE && !settingText_) {
        SelectorChanged();
        return 0;
      }
      return 0;  // Enter and Esc (IDOK, IDCANCEL) do nothing here
    case kSelectorChangedMessage:
      changePending_ = false;
      platform::RunGuarded(this, [this] { form_.ComboBox1Change(this); });
      return 0;
    case WM_SETCURSOR:
      if (platform::ScreenCursor() == platform::crHourGlass) {
        SetCursor(LoadCursorA(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(HIWORD(wParam));
      return 0;
    }
    case WM_DESTROY:
      SetMainWindowHandle(nullptr);
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

void TForm1Window::ShowCentred() {
  const RECT outer = Scaled(kWindowSize);
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  const int left = std::max(area.left, area.left + (area.right - area.left - width) / 2);
  const int top = std::max(area.top, area.top + (area.bottom - area.top - height) / 2);
  SetWindowPos(window_, HWND_TOP, left, top, width, height, SWP_SHOWWINDOW);
  SetForegroundWindow(window_);
  SetFocus(comboBox1_);
  UpdateWindow(window_);
}

void TForm1Window::AddPortEntry(const std::string& name) {
  SendMessageA(comboBox1_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
}

// Selecting from the program sends no change notice.
void TForm1Window::SelectEntry(int index) {
  SendMessageA(comboBox1_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  selectedEntry_ = index;
}

std::string TForm1Window::SelectorText() const {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(comboBox1_)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(comboBox1_, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

}  // namespace win32

std::unique_ptr<TFormWindow> NewFormWindow(TForm1& form) { return std::make_unique<win32::TForm1Window>(form); }
