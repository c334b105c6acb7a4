/*
 * Runs a listening session in a window of its own and shows its state, report and pictures, at
 * most one such window being held at a time. Opening it starts a session at once; the session's
 * change notice calls Refresh, which reads everything anew from the session into the controls and
 * has the pictures repainted. Start replaces the session, while Stop keeps it, so that its report
 * can still be copied or saved. Closing goes through DestroyWindow: WM_DESTROY ends the session,
 * and WM_NCDESTROY then deletes the object and tells whoever waits.
 */
#include "app/win32/HealthWindow.h"

#include <commdlg.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/pictures/HealthPictures.h"
#include "app/win32/DisplayListPainter.h"
#include "app/win32/HealthFields.h"
#include "app/win32/HealthWindowIds.h"
#include "app/win32/WideText.h"
#include "app/win32/WindowDpi.h"
#include "app/win32/resource.h"

namespace win32 {

namespace {

namespace ids = health_ids;

// As far as COM numbers go on Windows.
constexpr std::uint16_t kLastComNumber = 256;
constexpr wchar_t kPicturesClass[] = L"DozeDodurHealthPictures";

// Twenty tries with 25 ms between them: the window waits about half a second at most, and does not
// answer meanwhile.
constexpr int kClipboardAttempts = 20;
constexpr DWORD kClipboardPauseMs = 25;

// At 96 pixels per inch, in the client area.
constexpr int kMargin = 8;
constexpr int kRow = 23;
constexpr int kGap = 6;
constexpr int kFieldWidth = 56;
constexpr int kButtonWidth = 88;
constexpr int kCandidatesHeight = 84;
constexpr SIZE kInitialSize{1040, 680};

// A multi-line edit control breaks lines at CR LF only. The text is expected with bare line feeds:
// "a\nb" grows from three characters to four.
std::wstring WithCrLf(const std::string& text) {
  std::wstring lines;
  for (const wchar_t c : Wide(text)) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

// One character more than the length, as GetWindowTextW also writes a terminator; the result is
// then cut to the count really copied, since the length asked for beforehand may be too large.
std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Setting a text repaints the control even when it is the same, which would flicker at each
// Refresh.
void SetTextIfChanged(HWND control, const std::wstring& text) {
  if (TextOf(control) != text) SetWindowTextW(control, text.c_str());
}

// The system's words for an error code.
std::string SystemText(DWORD code) {
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address here,
  // to be released with LocalFree. For a code it has no words for, the result is just the number
  // in brackets.
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 ? std::wstring(text, length) : L"";
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' || words.back() == L' ')) words.pop_back();
  return Utf8(words) + " (error " + std::to_string(code) + ")";
}

// The window's user data holds this object's address, so the object can be neither copied nor
// moved, and it lives until WM_NCDESTROY.
class THealthWindow {
public:
  THealthWindow(std::optional<listening::TCheckPort> port, healthview::TPortLender lender,
                std::function<void()> onClosed);
  THealthWindow(const THealthWindow&) = delete;
  THealthWindow& operator=(const THealthWindow&) = delete;

  HWND Handle() const { return window_; }
  // Moves the callback out, so that it can be called after this object is deleted.
  std::function<void()> TakeOnClosed() { return std::move(onClosed_); }

private:
  static void RegisterClasses(HINSTANCE instance);
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PicturesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ReportProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void Command(int id, int notice);

  void CreateControls();
  void Layout();
  int TextWidth(HWND label) const;
  // Units at 96 pixels per inch to pixels of the window's present resolution, rounded: at 144, 8
  // becomes 12.
  int Px(int dips) const { return MulDiv(dips, static_cast<int>(dpi_), 96); }
  void PaintPictures(HWND pictures);

  void StartSession();
  void Refresh();
  void ShowReport(const std::wstring& text);
  void ListenOnChosen();
  void CopyReport();
  void Save();
  void ShowError(const std::string& text);

  // The main window's port, or none: every port there is at each Start.
  std::optional<listening::TCheckPort> port_;
  healthview::TPortLender lender_;
  std::function<void()> onClosed_;
  // The loop outlives its session.
  std::unique_ptr<listening::TListenLoop> loop_;
  std::unique_ptr<healthview::THealthSession> session_;
  // Whether the candidate list is on show. Refresh compares it with the session's phase to notice
  // the change, and Layout reserves the list's room by it.
  bool choosing_ = false;

  HWND window_ = nullptr;
  HWND state_ = nullptr, timeLabel_ = nullptr, time_ = nullptr, heightLabel_ = nullptr, height_ = nullptr;
  HWND start_ = nullptr, stop_ = nullptr, candidates_ = nullptr, listen_ = nullptr, report_ = nullptr;
  HWND pictures_ = nullptr, copy_ = nullptr, save_ = nullptr, close_ = nullptr;
  // The edit control's own procedure, to which ReportProc passes every message.
  WNDPROC reportProc_ = nullptr;
  HFONT font_ = nullptr, fixedFont_ = nullptr;
  UINT dpi_ = 96;
};

// The owner of the one window, empty while none is open. Being static inside the function, it is
// made at the first call.
std::unique_ptr<THealthWindow>& Open() {
  static std::unique_ptr<THealthWindow> open;
  return open;
}

// Window classes stay registered for the whole process, so a window opened later must not register
// them again.
void THealthWindow::RegisterClasses(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpfnWndProc = THealthWindow::WindowProc;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_PROGRAM));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = ids::kClass;
  if (RegisterClassExW(&windowClass) == 0) throw std::runtime_error("the health window's class: " + SystemText(GetLastError()));
  windowClass.lpfnWndProc = THealthWindow::PicturesProc;
  windowClass.hIcon = nullptr;
  windowClass.hbrBackground = nullptr;  // painted whole, through a buffer
  windowClass.lpszClassName = kPicturesClass;
  if (RegisterClassExW(&windowClass) == 0) throw std::runtime_error("the health pictures' class: " + SystemText(GetLastError()));
  registered = true;
}

THealthWindow::THealthWindow(std::optional<listening::TCheckPort> port, healthview::TPortLender lender,
                             std::function<void()> onClosed)
    : port_(std::move(port)), lender_(std::move(lender)), onClosed_(std::move(onClosed)),
      loop_(healthview::NewWindowListenLoop()) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterClasses(instance);
  // The size given here is provisional, as the resolution is known only once the window exists.
  // Passing this lets WindowProc connect the object during creation.
  window_ = CreateWindowExW(WS_EX_CONTROLPARENT, ids::kClass, ids::kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, kInitialSize.cx, kInitialSize.cy, nullptr, nullptr, instance, this);
  if (window_ == nullptr) throw std::runtime_error("cannot create the health window: " + SystemText(GetLastError()));
  dpi_ = WindowDpi(window_);
  CreateControls();
  // kInitialSize is meant for the client area, so it is scaled first and the frame added after: at
  // 144 pixels per inch, 1040 by 680 becomes 1560 by 1020 plus frame and caption.
  RECT outer{0, 0, Px(kInitialSize.cx), Px(kInitialSize.cy)};
  AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  ShowWindow(window_, SW_SHOWNORMAL);
  SetForegroundWindow(window_);
  // A session starts right away, so Stop will be the enabled button. Should the start fail,
  // Refresh moves the focus on to Start.
  SetFocus(stop_);
  StartSession();
}

void THealthWindow::CreateControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Controls are made without place or size; Layout gives them both, together with the font.
  auto child = [&](const wchar_t* windowClass, const wchar_t* text, DWORD style, int id, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  };
  // In the order Tab takes them; each field's label just before it, where
  // a screen reader looks for its name.
  state_ = child(L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, ids::kState);
  timeLabel_ = child(L"STATIC", L"Listening time (min):", SS_LEFT, -1);
  const auto defaultMinutes = std::chrono::duration_cast<std::chrono::minutes>(healthview::kDefaultListening);
  time_ = child(L"EDIT", std::to_wstring(defaultMinutes.count()).c_str(), ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, ids::kListeningTime, WS_EX_CLIENTEDGE);
  heightLabel_ = child(L"STATIC", L"Antenna height (m):", SS_LEFT, -1);
  height_ = child(L"EDIT", L"", ES_AUTOHSCROLL | WS_TABSTOP, ids::kAntennaHeight, WS_EX_CLIENTEDGE);
  start_ = child(L"BUTTON", L"Start", BS_PUSHBUTTON | WS_TABSTOP, ids::kStart);
  stop_ = child(L"BUTTON", L"Stop", BS_PUSHBUTTON | WS_TABSTOP, ids::kStop);
  candidates_ = child(L"LISTBOX", L"Ports with a receiver", LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, ids::kCandidates,
                      WS_EX_CLIENTEDGE);
  listen_ = child(L"BUTTON", L"Listen", BS_PUSHBUTTON | WS_TABSTOP, ids::kListen);
  report_ = child(L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL |
                                    WS_HSCROLL | WS_TABSTOP,
                  ids::kReport, WS_EX_CLIENTEDGE);
  pictures_ = child(kPicturesClass, L"Reach and traffic pictures", 0, ids::kPictures);
  copy_ = child(L"BUTTON", L"Copy report", BS_PUSHBUTTON | WS_TABSTOP, ids::kCopyReport);
  save_ = child(L"BUTTON", L"Save\u2026", BS_PUSHBUTTON | WS_TABSTOP, ids::kSave);
  close_ = child(L"BUTTON", L"Close", BS_PUSHBUTTON | WS_TABSTOP, ids::kClose);
  // Both addresses must be stored before the report's procedure is exchanged below: ReportProc
  // uses its pointer unchecked from the first message on.
  SetWindowLongPtrW(pictures_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(report_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  reportProc_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(report_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReportProc)));
  // A report of 24 hours is longer than an edit control's default limit.
  SendMessageW(report_, EM_SETLIMITTEXT, 0, 0);
  // Hidden to agree with choosing_, which starts as false; Refresh shows the two when it changes.
  ShowWindow(candidates_, SW_HIDE);
  ShowWindow(listen_, SW_HIDE);
}

// A label as wide as its text in the window's font.
int THealthWindow::TextWidth(HWND label) const {
  const std::wstring text = TextOf(label);
  const HDC dc = GetDC(window_);
  // Measured in font_, so Layout must have created the font before it asks for a width. The old
  // font goes back in before the device context is released.
  const HGDIOBJ old = SelectObject(dc, font_);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window_, dc);
  return size.cx;
}

// Places everything from the client area's present size, dpi_ and choosing_. The fonts are made
// anew each time, and place hands the new handle to each control it moves. The candidate list and
// its button are passed over while hidden; they get theirs from the Layout that Refresh runs on
// showing them.
void THealthWindow::Layout() {
  for (HFONT* font : {&font_, &fixedFont_})
    if (*font != nullptr) DeleteObject(*font);
  font_ = CreateFontW(-Px(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
  fixedFont_ = CreateFontW(-Px(13), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, L"Consolas");
  RECT client{};
  GetClientRect(window_, &client);
  const int width = client.right;
  const int height = client.bottom;
  auto place = [this](HWND control, int left, int top, int w, int h, HFONT font) {
    // In a very small or minimized window the differences below can turn negative; such a control
    // gets size 0.
    MoveWindow(control, left, top, std::max(0, w), std::max(0, h), FALSE);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  };
  const int margin = Px(kMargin);
  const int row = Px(kRow);
  const int gap = Px(kGap);
  int top = margin;
  place(state_, margin, top + Px(3), width - 2 * margin, row, font_);
  top += row + gap;
  int left = margin;
  for (const auto& [label, field] : {std::pair{timeLabel_, time_}, std::pair{heightLabel_, height_}}) {
    const int labelWidth = TextWidth(label) + gap;
    place(label, left, top + Px(4), labelWidth, row, font_);
    left += labelWidth;
    place(field, left, top, Px(kFieldWidth), row, font_);
    left += Px(kFieldWidth) + 2 * gap;
  }
  for (HWND button : {start_, stop_}) {
    place(button, left, top, Px(kButtonWidth), row, font_);
    left += Px(kButtonWidth) + gap;
  }
  top += row + gap;
  // The list takes a row of its own only while a port is to be chosen, and pushes the report and
  // pictures down by its height and a gap.
  if (choosing_) {
    place(candidates_, margin, top, Px(320), Px(kCandidatesHeight), font_);
    place(listen_, margin + Px(320) + gap, top, Px(kButtonWidth), row, font_);
    top += Px(kCandidatesHeight) + gap;
  }
  const int bottom = height - margin - row;
  left = width - margin;
  // Placed from the right edge leftwards, hence the reversed order: on screen they read Copy
  // report, Save, Close, as Tab takes them.
  for (HWND button : {close_, save_, copy_}) {
    left -= Px(kButtonWidth);
    place(button, left, bottom, Px(kButtonWidth), row, font_);
    left -= gap;
  }
  // The report scrolls sideways; the pictures need the room for their
  // legends.
  const int contentHeight = bottom - gap - top;
  // Two fifths of the room for the report, up to 560 units. In a client area 1040 wide at 96
  // pixels per inch, 1018 are left after margins and gap: 407 for the report and 611 for the
  // pictures.
  const int reportWidth = std::min(Px(560), (width - 2 * margin - gap) * 2 / 5);
  place(report_, margin, top, reportWidth, contentHeight, fixedFont_);
  place(pictures_, margin + reportWidth + gap, top, width - 2 * margin - gap - reportWidth, contentHeight, font_);
  // The controls were moved without repainting, so the whole window is drawn once here.
  InvalidateRect(window_, nullptr, TRUE);
}

LRESULT CALLBACK THealthWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<THealthWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Stored already here, since messages handled before CreateWindowExW returns use window_ too.
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<THealthWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages, WM_GETMINMAXINFO among them, come before WM_NCCREATE and so before there is a
  // pointer to find.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The last message: the window and its session go, then who waits is told.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    const std::function<void()> closed = self->TakeOnClosed();
    // This deletes the object that self points to: from here on only local variables may be used.
    // The callback runs with Open() already empty, so HealthWindowHandle() gives null inside it.
    Open().reset();
    if (closed) closed();
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

// Tab, Enter and Esc go to the window, not into the report: the dialog
// keys move the focus and close as everywhere else in the window.
LRESULT CALLBACK THealthWindow::ReportProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<THealthWindow*>(GetWindowLongPtrW(edit, GWLP_USERDATA));
  // The edit control answers first and only the three wishes are taken out of its answer, so the
  // arrow keys still scroll and move within the report.
  const LRESULT result = CallWindowProcW(self->reportProc_, edit, message, wParam, lParam);
  if (message == WM_GETDLGCODE) return result & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
  return result;
}

LRESULT CALLBACK THealthWindow::PicturesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the control is being created, as CreateControls stores the pointer afterwards; such
  // messages get the default handling.
  auto* self = reinterpret_cast<THealthWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self != nullptr && message == WM_PAINT) {
    self->PaintPictures(window);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;  // the picture paints every pixel
  return DefWindowProcW(window, message, wParam, lParam);
}

void THealthWindow::PaintPictures(HWND pictures) {
  PAINTSTRUCT paint;
  // BeginPaint and EndPaint are needed even with nothing to show: they mark the area as drawn,
  // without which WM_PAINT would come again and again.
  const HDC dc = BeginPaint(pictures, &paint);
  RECT area{};
  GetClientRect(pictures, &area);
  // Laid out in device-independent units, scaled to the pixels here.
  const double width = MulDiv(area.right, 96, static_cast<int>(dpi_));
  const double height = MulDiv(area.bottom, 96, static_cast<int>(dpi_));
  pictures::TDisplayList picture;
  // The picture is asked for anew at each paint, in the size of the moment. Without a session or
  // any area the list stays empty.
  if (session_ != nullptr && width > 0 && height > 0) picture = session_->Pictures(width, height);
  if (picture.items.empty()) {
    // The background is not erased beforehand, so the empty area has to be filled here.
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    PaintDisplayListBuffered(dc, area, picture);
  }
  EndPaint(pictures, &paint);
}

LRESULT THealthWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    // A read-only edit control asks for its colours with this message, as labels do, not with
    // WM_CTLCOLOREDIT. The brush returned belongs to the system and is not to be deleted.
    case WM_CTLCOLORSTATIC:
      // The read-only report stays white, as text to read.
      if (reinterpret_cast<HWND>(lParam) == report_) {
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      }
      break;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
      // Limits the outer size the user can drag to, frame included, and grows with the resolution.
      limits->ptMinTrackSize = POINT{Px(640), Px(420)};
      return 0;
    }
    case WM_DPICHANGED: {
      // Set before the window is resized, because the WM_SIZE that follows lays out by it. The
      // Layout below also serves the case where the size stays the same and no WM_SIZE comes.
      dpi_ = HIWORD(wParam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Layout();
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // The session ends with the window; the main window gets its port back.
      session_.reset();
      for (HFONT font : {font_, fixedFont_})
        if (font != nullptr) DeleteObject(font);
      // Cleared so that a later Layout would not delete the same handles twice.
      font_ = fixedFont_ = nullptr;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void THealthWindow::Command(int id, int notice) {
  switch (id) {
    case ids::kStart: StartSession(); break;
    case ids::kStop:
      // The session is stopped but kept, so its report and pictures stay on show and can be saved.
      if (session_ != nullptr) session_->Stop();
      Refresh();
      break;
    case ids::kListen: ListenOnChosen(); break;
    case ids::kCandidates:
      if (notice == LBN_DBLCLK) ListenOnChosen();
      break;
    case ids::kCopyReport: CopyReport(); break;
    case ids::kSave: Save(); break;
    case ids::kClose:
    case IDCANCEL:  // Esc
      // Posted, not carried out here: the window and this object go only after the click or key in
      // hand has been dealt with.
      PostMessageW(window_, WM_CLOSE, 0, 0);
      break;
    case IDOK:  // Enter: the candidate list's choice, else nothing
      if (GetFocus() == candidates_) ListenOnChosen();
      break;
    default: break;
  }
}

void THealthWindow::StartSession() {
  healthview::THealthSettings settings;
  // Both fields are read before the running session is touched, so a wrong entry shows its message
  // and leaves that session as it is.
  try {
    settings.listenFor = ParseListeningMinutes(Utf8(TextOf(time_)));
    settings.antennaMetres = ParseAntennaMetres(Utf8(TextOf(height_)));
  } catch (const std::invalid_argument& wrong) {
    ShowError(wrong.what());
    return;
  }
  // An adapter plugged in since the last Start is searched too.
  settings.ports = port_ ? std::vector{*port_} : listening::FoundPorts(kLastComNumber);
  // Copied, not moved, as each further Start needs the lender again.
  settings.lender = lender_;
  // The session before gives the port back before the new one borrows it.
  session_.reset();
  session_ = std::make_unique<healthview::THealthSession>(*loop_, std::move(settings));
  // Set before Start, so that changes reported while starting already reach the window.
  session_->OnChanged = [this] { Refresh(); };
  try {
    session_->Start();
  } catch (const std::exception& failure) {
    // The session is kept after a failed start, and the Refresh below shows the state it is in.
    ShowError(failure.what());
  }
  Refresh();
}

// Brings every control into line with the session, whatever has changed, so it may be called at
// any time and any number of times. Having no session counts as ended.
void THealthWindow::Refresh() {
  const healthview::TPhase phase = session_ != nullptr ? session_->Phase() : healthview::TPhase::kEnded;
  const bool running = phase == healthview::TPhase::kSearching || phase == healthview::TPhase::kChoosing ||
                       phase == healthview::TPhase::kListening;
  // Once the rate is proven there is a report, also after a stop.
  const std::string report = session_ != nullptr ? session_->ReportText() : std::string();
  const bool reported = !report.empty();
  SetTextIfChanged(state_, session_ != nullptr ? Wide(session_->StateText()) : L"");
  // The focus leaves a button before it is disabled, or Tab would be lost.
  const HWND focus = GetFocus();
  // Exactly one of Start and Stop is enabled. If the focus is on the one about to be disabled, it
  // moves to the other: from Stop to Start when listening ends, for example. A focus elsewhere is
  // left alone.
  if ((focus == stop_ && !running) || (focus == start_ && running)) SetFocus(running ? stop_ : start_);
  EnableWindow(start_, !running);
  EnableWindow(stop_, running);
  EnableWindow(copy_, reported);
  EnableWindow(save_, reported);

  const bool choosing = phase == healthview::TPhase::kChoosing;
  // Filled once, on entering the choice: filling it at every Refresh would throw away the user's
  // selection. The list box does not sort, so a row's index is the candidate's index, on which
  // ListenOnChosen relies.
  if (choosing && !choosing_) {
    SendMessageW(candidates_, LB_RESETCONTENT, 0, 0);
    for (const std::string& candidate : session_->Candidates())
      SendMessageW(candidates_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(candidate).c_str()));
    // The first candidate is preselected, so Listen or Enter works without a click in the list.
    SendMessageW(candidates_, LB_SETCURSEL, 0, 0);
  }
  if (choosing != choosing_) {
    // Layout reads choosing_, so it has to change before the call below.
    choosing_ = choosing;
    ShowWindow(candidates_, choosing ? SW_SHOW : SW_HIDE);
    ShowWindow(listen_, choosing ? SW_SHOW : SW_HIDE);
    Layout();
    if (choosing) SetFocus(candidates_);
  }

  if (phase == healthview::TPhase::kNotFound)
    ShowReport(WithCrLf(session_->NotFoundText()));
  else
    ShowReport(WithCrLf(report));
  // Only marks the pictures as outdated; PaintPictures then fetches them from the session. Nothing
  // is erased, as they cover the whole area.
  InvalidateRect(pictures_, nullptr, FALSE);
}

// The new text where the reader has scrolled to, drawn once.
void THealthWindow::ShowReport(const std::wstring& text) {
  // An unchanged report is left alone, which also keeps the text the user has selected in it.
  if (TextOf(report_) == text) return;
  const auto firstLine = SendMessageW(report_, EM_GETFIRSTVISIBLELINE, 0, 0);
  SendMessageW(report_, WM_SETREDRAW, FALSE, 0);
  SetWindowTextW(report_, text.c_str());
  SendMessageW(report_, EM_LINESCROLL, 0, firstLine);
  // Switching drawing on again does not show what changed meanwhile; the control must be
  // invalidated as well.
  SendMessageW(report_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(report_, nullptr, TRUE);
}

void THealthWindow::ListenOnChosen() {
  const auto chosen = SendMessageW(candidates_, LB_GETCURSEL, 0, 0);
  // A double click or Enter can arrive when the choice is already over, and LB_ERR means that no
  // row is selected; neither may reach the session.
  if (session_ == nullptr || session_->Phase() != healthview::TPhase::kChoosing || chosen == LB_ERR) return;
  session_->Choose(static_cast<std::size_t>(chosen));
  Refresh();
}

// Needs a session: Refresh enables the button only while there is report text, which only a
// session supplies.
void THealthWindow::CopyReport() {
  const std::wstring text = WithCrLf(session_->ReportText());
  // The clipboard's text format ends with a terminator, so it is counted in: ten characters take
  // 22 bytes.
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // Another program may have the clipboard open for a moment (a clipboard
  // manager, say): asked again for a while before giving up.
  bool opened = false;
  for (int attempt = 0; attempt < kClipboardAttempts && !(opened = OpenClipboard(window_)); ++attempt)
    Sleep(kClipboardPauseMs);
  if (!opened) {
    ShowError("The report could not be put on the clipboard: " + SystemText(GetLastError()));
    return;
  }
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  // The error code is kept at once, since later calls may overwrite it, and is shown only after
  // CloseClipboard, so that an open message box does not keep other programs from the clipboard.
  DWORD failure = memory == nullptr ? GetLastError() : 0;
  if (memory != nullptr) {
    void* copy = GlobalLock(memory);
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(copy));
    GlobalUnlock(memory);
    // Emptying makes this window the clipboard's owner, which SetClipboardData needs. Once it
    // succeeds the memory belongs to the system and must not be freed here.
    if (!EmptyClipboard() || SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      failure = GetLastError();
      GlobalFree(memory);  // still ours: the clipboard did not take it
    }
  }
  CloseClipboard();
  if (failure != 0) ShowError("The report could not be put on the clipboard: " + SystemText(failure));
}

void THealthWindow::Save() {
  std::array<wchar_t, 4096> file{};
  const std::wstring suggested = Wide(session_->SaveName());
  // At most 4095 characters are copied; the array starts filled with zeros, so the name stays
  // terminated.
  std::copy_n(suggested.c_str(), std::min(suggested.size(), file.size() - 1), file.data());
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  // Pairs of description and pattern, each closed by a null. The list itself ends with a second
  // null, which the string literal adds.
  dialog.lpstrFilter = L"Report, pictures and recording (*.txt, *.json, *.svg, *.png, *.nmea)\0*.txt;*.json;*.svg;*.png;*.nmea\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = L"Save the report, pictures and recording as";
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (!GetSaveFileNameW(&dialog)) {
    // Cancelling also returns false but leaves error 0: then nothing is said.
    if (const DWORD error = CommDlgExtendedError(); error != 0)
      ShowError("The file dialog failed (error " + std::to_string(error) + ").");
    return;
  }
  // The name is a base for five files: an extension typed or picked goes.
  std::wstring base = file.data();
  for (const wchar_t* extension : {L".txt", L".json", L".svg", L".png", L".nmea"}) {
    const std::wstring ending = extension;
    // Letter case is ignored and one ending at most is removed: "Week.PNG" becomes "Week", and
    // "a.txt.png" becomes "a.txt". A name that is nothing but the ending stays.
    if (base.size() > ending.size() &&
        CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, base.c_str() + base.size() - ending.size(), -1,
                       ending.c_str(), -1) == CSTR_EQUAL) {
      base.resize(base.size() - ending.size());
      break;
    }
  }
  try {
    // The session's files take the system's narrow names.
    const int size = WideCharToMultiByte(CP_ACP, 0, base.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, base.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    // The size counted the terminator, as the input length was given as -1: "ab" yields 3, cut to
    // 2 here.
    narrow.resize(narrow.size() - 1);
    // The session writes its files first; if that throws, no PNG is written. The PNG takes the
    // wide name, without the conversion.
    session_->Save(narrow);
    // The PNG as large as the SVG, a unit a pixel.
    WriteDisplayListPng(session_->Pictures(pictures::kHealthPicturesWidth, pictures::kHealthPicturesHeight),
                        base + L".png");
  } catch (const std::exception& failure) {
    ShowError(std::string("Saving failed: ") + failure.what());
  }
}

void THealthWindow::ShowError(const std::string& text) {
  // The box is modal but runs a message loop of its own, so messages to this window are still
  // handled while it is open.
  MessageBoxW(window_, Wide(text).c_str(), ids::kTitle, MB_OK | MB_ICONERROR);
}

}  // namespace

void OpenHealthWindow(std::optional<listening::TCheckPort> port, healthview::TPortLender lender,
                      std::function<void()> onClosed) {
  // A further call only brings the open window to the front, restored if minimized. Its arguments
  // are not used: the first call's port stays, and the first call's onClosed is the one told.
  if (Open() != nullptr) {
    const HWND window = Open()->Handle();
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    return;
  }
  Open() = std::make_unique<THealthWindow>(std::move(port), std::move(lender), std::move(onClosed));
}

// Null when no window is open, so callers can also use it to ask whether there is one.
HWND HealthWindowHandle() { return Open() != nullptr ? Open()->Handle() : nullptr; }

void CloseHealthWindow() {
  // DestroyWindow sends its messages before it returns, so the session has ended, onClosed has run
  // and Open() is empty afterwards. Windows lets only the thread that created a window destroy it,
  // so the call belongs on that thread.
  if (Open() != nullptr) DestroyWindow(Open()->Handle());
}

}  // namespace win32
