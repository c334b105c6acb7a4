// The receiver health window as the Start menu's "Doze-Dodur receiver
// health" opens it (Tarnel_DozeDodur.exe --health), on a PC with two COM
// ports: a silent one (a Bluetooth serial port, say) and the receiver
// simulator's installation on the other. Driven from outside as a user
// would, its controls read by their texts. Needs a display.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/win32/HealthWindowIds.h"
#include "tests/support/Eventually.h"
#include "tests/support/Pty.h"
#include "tests/support/SimulatedReceiver.h"
#include "tests/win32/CheckProcess.h"

namespace {

namespace ids = win32::health_ids;
using testsupport::Eventually;
using namespace std::chrono_literals;

// Across processes only the wide messages carry a whole text.
std::wstring TextOf(HWND control) {
  const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

std::string WithoutCr(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::optional<std::string> ClipboardText() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    text = Narrow(static_cast<const wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void EmptyTheClipboard() {
  ASSERT_TRUE(OpenClipboard(nullptr)) << GetLastError();
  EmptyClipboard();
  CloseClipboard();
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The JSON value after "key": (a number, or an object with what it holds).
std::string JsonValue(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  if (at == std::string::npos) return "(no " + key + ")";
  std::size_t begin = at + key.size() + 4;
  std::size_t end = begin;
  int depth = 0;
  for (; end < json.size(); ++end) {
    const char c = json[end];
    if (c == '{') ++depth;
    if (c == '}' && depth-- == 0) break;
    if (depth == 0 && (c == ',' || c == '}')) break;
  }
  return json.substr(begin, end - begin + (json[begin] == '{' ? 1 : 0));
}

// A program run to its end, its standard output kept.
std::string OutputOf(const std::string& command) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inherited, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::string line = command;
  const BOOL started =
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(write);
  if (!started) throw std::runtime_error("starting " + command + " failed: " + std::to_string(GetLastError()));
  std::string output;
  char buffer[4096];
  DWORD count = 0;
  while (ReadFile(read, buffer, sizeof buffer, &count, nullptr) && count > 0) output.append(buffer, count);
  WaitForSingleObject(process.hProcess, 60000);
  CloseHandle(read);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return output;
}

// The window program started as the shortcut starts it.
class THealthWindowRun {
public:
  THealthWindowRun() {
    std::string command = "\"" + testsupport::WindowsPath(DD_WINDOW_EXE) + "\" --health";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
      throw std::runtime_error("starting " + command + " failed: " + std::to_string(GetLastError()));
  }
  ~THealthWindowRun() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  THealthWindowRun(const THealthWindowRun&) = delete;
  THealthWindowRun& operator=(const THealthWindowRun&) = delete;

  // Visible, with its controls.
  bool Shows() {
    return Eventually(
        [this] {
          window_ = FindWindowW(ids::kClass, ids::kTitle);
          return window_ != nullptr && IsWindowVisible(window_) && GetDlgItem(window_, ids::kClose) != nullptr;
        },
        60s);
  }
  HWND Control(int id) const { return GetDlgItem(window_, id); }
  std::string Text(int id) const { return Narrow(TextOf(Control(id))); }
  // Posted: the window's handler may run a modal dialog, which a sent
  // message would wait for.
  void Press(int id) const { PostMessageW(Control(id), BM_CLICK, 0, 0); }
  HWND Window() const { return window_; }
  // The control with the keyboard focus in the program's window.
  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &info);
    return info.hwndFocus;
  }
  // A key as the user types it into the focused control: through the
  // program's message loop.
  void Key(UINT key) const {
    const HWND focus = Focus();
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
  }
  std::optional<DWORD> EndedWithin(DWORD milliseconds) const {
    if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

// Clicking into a control gives it the focus.
void SetFocusTo(const THealthWindowRun& run, int id) {
  const HWND control = run.Control(id);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ASSERT_TRUE(Eventually([&] { return run.Focus() == control; }, 10s)) << "no focus in control " << id;
}

// The file dialog that Save opens, owned by the health window.
HWND SaveDialog(HWND owner) {
  struct TSearch {
    HWND owner;
    HWND found;
  } search{owner, nullptr};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<TSearch*>(parameter);
        wchar_t windowClass[16] = L"";
        GetClassNameW(window, windowClass, 16);
        if (std::wstring(windowClass) != L"#32770" || !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != s->owner)
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The dialog's file name field: the edit within cmb13 (Windows' and Wine's
// explorer-style dialogs), or edt1.
HWND FileNameField(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM parameter) -> BOOL {
        char name[16] = "";
        GetClassNameA(child, name, sizeof name);
        const int id = GetDlgCtrlID(child);
        const int parentId = GetDlgCtrlID(GetParent(child));
        if (lstrcmpiA(name, "Edit") != 0 || (id != 0x480 && id != 0x47C && parentId != 0x47C)) return TRUE;
        *reinterpret_cast<HWND*>(parameter) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// A folder of the test's own, gone with it: files of an earlier run would
// pass for what Save wrote.
class TScratchFolder {
public:
  TScratchFolder() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    char unique[MAX_PATH];
    if (GetTempFileNameA(temp, "dzh", 0, unique) == 0 || !DeleteFileA(unique) || !CreateDirectoryA(unique, nullptr))
      throw std::runtime_error("no scratch folder in " + std::string(temp) + ": " + std::to_string(GetLastError()));
    path_ = unique;
  }
  ~TScratchFolder() {
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do DeleteFileA((path_ + "\\" + found.cFileName).c_str());
      while (FindNextFileA(search, &found));
      FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
  }
  TScratchFolder(const TScratchFolder&) = delete;
  TScratchFolder& operator=(const TScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// Found among two ports, listened to for the time typed in, the verdict
// shown; Copy report puts the report on the clipboard; Save writes the
// report, the pictures and the recording, which the console check reads
// back to the same figures; Tab goes round the controls, Esc closes and
// the program ends.
TEST(HealthWindow, TheStartMenuCommandFindsTheReceiverAndCopiesAndSavesItsReport) {
  testsupport::TPty silent;
  testsupport::TSimulatedReceiver receiver("--running 38400 --traffic --fault no-gps-fix");
  testsupport::TScopedPortMap map("COM1=" + silent.SlavePath() + ",COM2=" + receiver.Path());
  EmptyTheClipboard();
  THealthWindowRun run;
  ASSERT_TRUE(run.Shows()) << "no health window";

  // It searched at once, for 10 minutes; again for 12 seconds.
  EXPECT_EQ(run.Text(ids::kListeningTime), "10");
  SendMessageW(run.Control(ids::kListeningTime), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0.2"));
  run.Press(ids::kStop);
  ASSERT_TRUE(Eventually([&] { return IsWindowEnabled(run.Control(ids::kStart)) != FALSE; })) << run.Text(ids::kState);
  run.Press(ids::kStart);
  ASSERT_TRUE(Eventually([&] { return IsWindowEnabled(run.Control(ids::kStart)) == FALSE; })) << run.Text(ids::kState);
  // The search on both ports (the silent one told so after 5 s), then the
  // rate on the receiver's and twelve seconds of listening.
  ASSERT_TRUE(Eventually([&] { return IsWindowEnabled(run.Control(ids::kStart)) != FALSE; }, 120s))
      << "still running: " << run.Text(ids::kState);
  EXPECT_NE(run.Text(ids::kState).find("COM2"), std::string::npos) << run.Text(ids::kState);
  const std::string report = run.Text(ids::kReport);
  for (const char* line : {"COM2 (\\\\.\\COM2): listened ", "Verdict: working, with findings",
                           "  - The GPS has no fix: check the GPS antenna's view of the sky and its cable."})
    EXPECT_NE(report.find(line), std::string::npos) << line << " is not in the report:\n" << report;

  // Tab goes round every control that can be used now, in order.
  SetFocusTo(run, ids::kListeningTime);
  std::vector<int> visited;
  for (int i = 0; i < 7; ++i) {
    const HWND before = run.Focus();
    run.Key(VK_TAB);
    ASSERT_TRUE(Eventually([&] { return run.Focus() != before; }, 10s)) << "Tab did not move from " << GetDlgCtrlID(before);
    visited.push_back(GetDlgCtrlID(run.Focus()));
  }
  EXPECT_EQ(visited, (std::vector<int>{ids::kAntennaHeight, ids::kStart, ids::kReport, ids::kCopyReport, ids::kSave,
                                       ids::kClose, ids::kListeningTime}));

  run.Press(ids::kCopyReport);
  // Looked at now and then: while the test has it open, the program cannot.
  ASSERT_TRUE(Eventually(
      [] {
        Sleep(50);
        return ClipboardText().has_value();
      },
      30s))
      << "nothing on the clipboard";
  EXPECT_EQ(*ClipboardText(), report);

  const TScratchFolder folder;
  const std::string base = folder.Path() + "\\saved";
  run.Press(ids::kSave);
  HWND dialog = nullptr;
  ASSERT_TRUE(Eventually([&] { return (dialog = SaveDialog(run.Window())) != nullptr; }, 30s)) << "no file dialog";
  const HWND field = FileNameField(dialog);
  ASSERT_NE(field, nullptr) << "the file dialog has no file name field";
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::wstring(base.begin(), base.end()).c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  // The PNG last, after the session's four.
  for (const char* extension : {".txt", ".json", ".svg", ".nmea", ".png"})
    ASSERT_TRUE(Eventually([&] { return GetFileAttributesA((base + extension).c_str()) != INVALID_FILE_ATTRIBUTES; },
                           30s))
        << base << extension << " was not written";
  EXPECT_EQ(FileText(base + ".txt"), WithoutCr(report));
  EXPECT_EQ(FileText(base + ".png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::string saved = FileText(base + ".json");
  const std::string readBack = OutputOf("\"" + testsupport::CheckProgram() + "\" --health --from \"" + base +
                                        ".nmea\" --json");
  for (const char* key : {"messages", "mmsis", "bad_checksums"}) {
    EXPECT_EQ(JsonValue(readBack, key), JsonValue(saved, key)) << key << "\nsaved: " << saved << "\nread back: " << readBack;
  }
  EXPECT_NE(JsonValue(saved, "messages"), "0") << saved;

  // Esc closes, from the report too; the program ends with its window.
  SetFocusTo(run, ids::kReport);
  run.Key(VK_ESCAPE);
  const std::optional<DWORD> code = run.EndedWithin(60000);
  ASSERT_TRUE(code.has_value()) << "still running a minute after Esc";
  EXPECT_EQ(*code, 0u);
}

}  // namespace
