// Drives the program's window from outside, the way a user would, for the
// end-to-end test under Wine: one action per run, its result on standard
// output, a failure on standard error with exit code 1.
//
//   box CAPTION [SECONDS]        waits for a box with this caption; prints its text
//   no-box CAPTION SECONDS       fails if such a box shows within SECONDS
//   press CAPTION [ID]           presses a button of that box (default OK)
//   wait-window [SECONDS]        waits for the main window with its controls
//   window-gone [SECONDS]        waits until the main window is gone
//   entries | text               the selector's entries (one a line) or its text
//   dialog-entries CAPTION       the entries of a dialog's drop-down list
//   pick TEXT                    picks the selector's entry TEXT
//   type TEXT                    replaces the selector's text by typing TEXT,
//                                where {LEFT} moves the caret one back
//   exit                         presses Exit
//   health                       presses "Receiver health…"
//   health-state TEXT [SECONDS]  waits until the health window's state line
//                                holds TEXT; prints it
//   health-close [SECONDS]       closes the health window with Esc, waits
//                                until it is gone
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/win32/HealthWindowIds.h"

namespace {

constexpr int kComboBox1Id = 101;
constexpr int kBitBtn3Id = 102;
constexpr int kHealthButtonId = 103;
constexpr int kBoxTextId = 65535;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "window driver: %s\n", why.c_str());
  std::exit(1);
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size, nullptr, nullptr);
  return text;
}

// Across processes only the wide messages carry a whole text.
std::string TextOf(HWND window) {
  const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const auto copied = SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(copied));
  return Narrow(text);
}

std::vector<std::string> ListOf(HWND combo) {
  std::vector<std::string> entries;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    const auto copied = SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied < 0 ? 0 : copied));
    entries.push_back(Narrow(text));
  }
  return entries;
}

template <typename Find>
HWND WaitFor(Find find, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (const HWND found = find()) return found;
    if (std::chrono::steady_clock::now() > end) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A visible box or dialog with this caption.
HWND FindBox(const std::string& caption) {
  struct TSearch {
    std::string caption;
    HWND found;
  } search{caption, nullptr};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<TSearch*>(parameter);
        char windowClass[16] = "";
        GetClassNameA(window, windowClass, sizeof windowClass);
        if (std::string(windowClass) != "#32770" || !IsWindowVisible(window) || TextOf(window) != s->caption)
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The main window once it is visible and has its controls.
HWND FindMain() {
  const HWND main = FindWindowA("TForm1", "Tarnel Doze-Dodur");
  if (main == nullptr || !IsWindowVisible(main) || GetDlgItem(main, kBitBtn3Id) == nullptr) return nullptr;
  return main;
}

HWND Main() {
  const HWND main = WaitFor(FindMain, 30);
  if (main == nullptr) Fail("the main window is not there");
  return main;
}

double Seconds(int argc, char** argv, int index, double fallback) {
  return argc > index ? std::atof(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("no action");
  const std::string action = argv[1];
  const std::string argument = argc > 2 ? argv[2] : "";

  if (action == "box") {
    const HWND box = WaitFor([&] { return FindBox(argument); }, Seconds(argc, argv, 3, 30));
    if (box == nullptr) Fail("no box \"" + argument + "\"");
    const HWND text = GetDlgItem(box, kBoxTextId);
    std::printf("%s\n", text != nullptr ? TextOf(text).c_str() : "");
  } else if (action == "no-box") {
    if (WaitFor([&] { return FindBox(argument); }, Seconds(argc, argv, 3, 1)) != nullptr)
      Fail("a box \"" + argument + "\" showed");
  } else if (action == "press") {
    const HWND box = WaitFor([&] { return FindBox(argument); }, 30);
    if (box == nullptr) Fail("no box \"" + argument + "\"");
    const int id = argc > 3 ? std::atoi(argv[3]) : IDOK;
    // Posted: the program's handler may show a box of its own, and a sent
    // message would wait for it.
    if (!PostMessageA(GetDlgItem(box, id), BM_CLICK, 0, 0)) Fail("the box has no button " + std::to_string(id));
    if (WaitFor([&] { return IsWindow(box) ? nullptr : box; }, 30) == nullptr) Fail("the box did not close");
  } else if (action == "wait-window") {
    if (WaitFor(FindMain, Seconds(argc, argv, 2, 30)) == nullptr) Fail("the main window did not show");
  } else if (action == "window-gone") {
    const HWND gone = WaitFor([] { return FindWindowA("TForm1", nullptr) == nullptr ? GetDesktopWindow() : nullptr; },
                              Seconds(argc, argv, 2, 30));
    if (gone == nullptr) Fail("the main window is still there");
  } else if (action == "entries") {
    for (const std::string& entry : ListOf(GetDlgItem(Main(), kComboBox1Id))) std::printf("%s\n", entry.c_str());
  } else if (action == "text") {
    std::printf("%s\n", TextOf(GetDlgItem(Main(), kComboBox1Id)).c_str());
  } else if (action == "dialog-entries") {
    const HWND dialog = WaitFor([&] { return FindBox(argument); }, 30);
    if (dialog == nullptr) Fail("no dialog \"" + argument + "\"");
    HWND combo = FindWindowExA(dialog, nullptr, "ComboBox", nullptr);
    for (const std::string& entry : ListOf(combo)) std::printf("%s\n", entry.c_str());
  } else if (action == "pick") {
    const HWND main = Main();
    const HWND combo = GetDlgItem(main, kComboBox1Id);
    const auto index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(argument.c_str()));
    if (index == CB_ERR) Fail("no entry " + argument);
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(kComboBox1Id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  } else if (action == "type") {
    const HWND combo = GetDlgItem(Main(), kComboBox1Id);
    const HWND edit = FindWindowExA(combo, nullptr, "Edit", nullptr);
    if (edit == nullptr) Fail("the selector has no edit field");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    const std::string left = "{LEFT}";
    for (std::size_t i = 0; i < argument.size(); ++i) {
      if (argument.compare(i, left.size(), left) == 0) {
        PostMessageA(edit, WM_KEYDOWN, VK_LEFT, 1);
        PostMessageA(edit, WM_KEYUP, VK_LEFT, 0xC0000001);
        i += left.size() - 1;
        continue;
      }
      PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(argument[i]), 1);
    }
  } else if (action == "exit") {
    PostMessageA(GetDlgItem(Main(), kBitBtn3Id), BM_CLICK, 0, 0);
  } else if (action == "health") {
    PostMessageA(GetDlgItem(Main(), kHealthButtonId), BM_CLICK, 0, 0);
  } else if (action == "health-state") {
    namespace ids = win32::health_ids;
    std::string state;
    const HWND health = WaitFor(
        [&] {
          const HWND window = FindWindowW(ids::kClass, ids::kTitle);
          if (window == nullptr || GetDlgItem(window, ids::kState) == nullptr) return HWND{};
          state = TextOf(GetDlgItem(window, ids::kState));
          return state.find(argument) != std::string::npos ? window : HWND{};
        },
        Seconds(argc, argv, 3, 30));
    if (health == nullptr) Fail("the health window's state is \"" + state + "\", not \"" + argument + "\"");
    std::printf("%s\n", state.c_str());
  } else if (action == "health-close") {
    namespace ids = win32::health_ids;
    const HWND health = FindWindowW(ids::kClass, ids::kTitle);
    if (health == nullptr) Fail("no health window");
    PostMessageW(GetDlgItem(health, ids::kReport), WM_KEYDOWN, VK_ESCAPE, 1);
    if (WaitFor([&] { return IsWindow(health) ? nullptr : health; }, Seconds(argc, argv, 2, 30)) == nullptr)
      Fail("the health window did not close");
  } else {
    Fail("unknown action " + action);
  }
  return 0;
}
