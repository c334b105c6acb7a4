// The console check in a console window of its own, as Explorer starts
// it: its report stays on screen until Enter is pressed, the
// health report of an installation on the receiver simulator included.
// Started from a Command Prompt, with its input from a pipe, or with its
// console closing, it ends at once. Needs a display: under Wine a new
// console without one has no keyboard.
//
// The test attaches to the check's console to read the screen and type
// into it, once the check has opened its port: by then the check has seen
// that it was alone in the console.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/Eventually.h"
#include "tests/support/Pty.h"
#include "tests/support/SimulatedReceiver.h"
#include "tests/win32/CheckProcess.h"

namespace {

using testsupport::CheckProgram;
using testsupport::Eventually;

const char* const kPressEnter = "Press Enter to close this window.";

enum class TStart {
  OwnConsole,     // as from the Start menu or Explorer
  CommandPrompt,  // typed in a Command Prompt: cmd shares the console
  InputFromPipe,  // a console of its own, standard input from a pipe
};

class TConsoleWindowRun {
public:
  TConsoleWindowRun(TStart start, const std::string& arguments) {
    std::string command = "\"" + CheckProgram() + "\" " + arguments;
    if (start == TStart::CommandPrompt) command = "cmd.exe /c \"" + command + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    BOOL inherit = FALSE;
    if (start == TStart::InputFromPipe) {
      SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
      if (!CreatePipe(&pipeRead_, &pipeWrite_, &inherited, 0)) throw std::runtime_error("CreatePipe failed");
      SetHandleInformation(pipeWrite_, HANDLE_FLAG_INHERIT, 0);
      // Output left empty: the new console's own.
      startup.dwFlags = STARTF_USESTDHANDLES;
      startup.hStdInput = pipeRead_;
      inherit = TRUE;
    }
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, inherit, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &process_))
      throw std::runtime_error("starting " + command + " failed: " + std::to_string(GetLastError()));
  }
  ~TConsoleWindowRun() {
    FreeConsole();
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    for (HANDLE h : {process_.hThread, process_.hProcess, pipeRead_, pipeWrite_})
      if (h != nullptr) CloseHandle(h);
  }
  TConsoleWindowRun(const TConsoleWindowRun&) = delete;
  TConsoleWindowRun& operator=(const TConsoleWindowRun&) = delete;

  HANDLE Process() const { return process_.hProcess; }

  // Joins the check's console once it has opened its port (openings counts
  // them): joining earlier, the test would share the console as the check
  // looks whether it is alone.
  void AttachOnceOpened(const std::function<int()>& openings) {
    if (!Eventually([&] { return openings() > 0; })) throw std::runtime_error("the check never opened its port");
    FreeConsole();
    if (!AttachConsole(process_.dwProcessId)) throw std::runtime_error("AttachConsole: " + std::to_string(GetLastError()));
  }

  // The console's text, its lines' trailing blanks left out.
  std::string Screen() const {
    const HANDLE output = Open("CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::string cells;
    if (GetConsoleScreenBufferInfo(output, &info)) {
      cells.resize(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y));
      DWORD read = 0;
      ReadConsoleOutputCharacterA(output, cells.data(), static_cast<DWORD>(cells.size()), COORD{0, 0}, &read);
      cells.resize(read);
    }
    CloseHandle(output);
    std::string text;
    for (std::size_t at = 0; info.dwSize.X > 0 && at < cells.size(); at += static_cast<std::size_t>(info.dwSize.X)) {
      const std::string line = cells.substr(at, static_cast<std::size_t>(info.dwSize.X));
      const std::size_t end = line.find_last_not_of(' ');
      if (end != std::string::npos) text += line.substr(0, end + 1);
      text += '\n';
    }
    return text.substr(0, text.find_last_not_of('\n') + 1);
  }

  // Whether the text shows up within a generous deadline.
  bool Shows(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(60)) const {
    return Eventually([&] { return Screen().find(text) != std::string::npos; }, deadline);
  }

  // A key typed on the console's keyboard.
  void Type(WORD key, char character) const {
    INPUT_RECORD records[2]{};
    for (int i = 0; i < 2; ++i) {
      records[i].EventType = KEY_EVENT;
      KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
      event.bKeyDown = i == 0;
      event.wRepeatCount = 1;
      event.wVirtualKeyCode = key;
      event.uChar.AsciiChar = character;
    }
    const HANDLE input = Open("CONIN$");
    DWORD written = 0;
    const BOOL typed = WriteConsoleInputA(input, records, 2, &written);
    CloseHandle(input);
    if (!typed || written != 2) throw std::runtime_error("WriteConsoleInput: " + std::to_string(GetLastError()));
  }

  // Once the check has read all that was typed.
  bool InputTaken() const {
    return Eventually([this] {
      const HANDLE input = Open("CONIN$");
      DWORD waiting = 1;
      GetNumberOfConsoleInputEvents(input, &waiting);
      CloseHandle(input);
      return waiting == 0;
    });
  }

  // The exit code, or nothing while it runs after waiting so long.
  std::optional<DWORD> EndedWithin(DWORD milliseconds) const {
    if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

private:
  static HANDLE Open(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
  }

  PROCESS_INFORMATION process_{};
  HANDLE pipeRead_ = nullptr;
  HANDLE pipeWrite_ = nullptr;
};

// The check listening on COM5, a pseudo-terminal, attached to once it has
// opened the device.
struct TListeningCheck {
  testsupport::TPty pty;
  testsupport::TScopedPortMap map{"COM5=" + pty.SlavePath()};
  TConsoleWindowRun run;

  explicit TListeningCheck(TStart start) : run(start, "--port COM5") {
    run.AttachOnceOpened([this] { return pty.Openings(); });
  }
};

TEST(ConsoleWindow, TheReportStaysUntilEnterOnlyInAConsoleOfItsOwn) {
  struct TCase {
    const char* name;
    TStart start;
    bool byVerdict;  // a 4800-baud receiver's power-up; else the adapter is unplugged
    const char* told;
    DWORD exitCode;
    bool waits;
  };
  for (const TCase& c : {
           TCase{"own console, a verdict", TStart::OwnConsole, true, "Baud-Rate = 4.800 bd", 0, true},
           TCase{"own console, the adapter unplugged", TStart::OwnConsole, false, "COM5 went away", 7, true},
           TCase{"from a Command Prompt", TStart::CommandPrompt, false, "COM5 went away", 7, false},
           TCase{"input from a pipe", TStart::InputFromPipe, false, "COM5 went away", 7, false},
       }) {
    SCOPED_TRACE(c.name);
    TListeningCheck check(c.start);
    ASSERT_TRUE(check.run.Shows("Switch the receiver off and on")) << check.run.Screen();
    if (c.byVerdict)
      check.pty.Write("!PAIS,BAUD,4800\r\n$GPRMC,000000,V,0000.0000,N,00000.0000,E,,,010100,,,N*4B\r\n");
    else
      check.pty.HangUp();
    if (!c.waits) {
      const std::optional<DWORD> code = check.run.EndedWithin(60000);
      ASSERT_TRUE(code.has_value()) << "still running a minute after the end:\n" << check.run.Screen();
      const std::string screen = check.run.Screen();
      EXPECT_EQ(*code, c.exitCode) << screen;
      EXPECT_NE(screen.find(c.told), std::string::npos) << screen;
      EXPECT_EQ(screen.find(kPressEnter), std::string::npos) << screen;
      continue;
    }
    ASSERT_TRUE(check.run.Shows(kPressEnter)) << check.run.Screen();
    const std::string screen = check.run.Screen();
    EXPECT_LT(screen.find(c.told), screen.find(kPressEnter)) << screen;
    // Any other key leaves it waiting.
    check.run.Type('X', 'x');
    ASSERT_TRUE(check.run.InputTaken());
    EXPECT_FALSE(check.run.EndedWithin(500).has_value()) << "ended without Enter:\n" << screen;
    check.run.Type(VK_RETURN, '\r');
    const std::optional<DWORD> code = check.run.EndedWithin(60000);
    ASSERT_TRUE(code.has_value()) << "still waiting a minute after Enter:\n" << check.run.Screen();
    EXPECT_EQ(*code, c.exitCode) << screen;
  }
}

TEST(ConsoleWindow, AClosingConsoleIsNotAskedForEnter) {
  TListeningCheck check(TStart::OwnConsole);
  ASSERT_TRUE(check.run.Shows("Switch the receiver off and on")) << check.run.Screen();
  testsupport::DeliverControlEvent(check.run.Process(), CTRL_CLOSE_EVENT);
  // Windows ends a closed console's process itself once the handler has
  // returned; Wine lets the program end on its own, here without asking.
  const std::optional<DWORD> code = check.run.EndedWithin(60000);
  ASSERT_TRUE(code.has_value()) << "still running a minute after the console closed:\n" << check.run.Screen();
  if (*code != STATUS_CONTROL_C_EXIT) {
    EXPECT_EQ(*code, 143u) << check.run.Screen();
  }
  EXPECT_EQ(check.run.Screen().find(kPressEnter), std::string::npos) << check.run.Screen();
}

// The receiver health report as a double-click gives it: drawn in the
// check's own console window, where it stays until Enter; the exit code
// tells the verdict.
TEST(ConsoleWindow, TheHealthReportOfAnInstallationStaysUntilEnter) {
  testsupport::TSimulatedReceiver receiver("--running 38400 --traffic --fault no-gps-fix");
  testsupport::TScopedPortMap map("COM1=" + receiver.Path());
  TConsoleWindowRun run(TStart::OwnConsole, "--health --port COM1 --for 10 --timeout 60");
  run.AttachOnceOpened([&receiver] { return receiver.Openings(); });
  // The rate search, then ten seconds of listening.
  ASSERT_TRUE(run.Shows(kPressEnter, std::chrono::seconds(180))) << run.Screen();
  const std::string screen = run.Screen();
  for (const char* line : {"COM1 (\\\\.\\COM1): listened ", " of 10 s\n", "38400 baud, found by listening", "V (no fix)",
                           "Verdict: working, with findings",
                           "  - The GPS has no fix: check the GPS antenna's view of the sky and its cable.",
                           kPressEnter})
    EXPECT_NE(screen.find(line), std::string::npos) << line << " is not on the screen:\n" << screen;
  EXPECT_EQ(screen.find("Verdict so far"), std::string::npos) << "the report drawn while listening is left:\n"
                                                              << screen;
  // The spinner of the rate search is erased by the console's own calls: a
  // console before Windows 10 would show escape sequences as text.
  for (const char* escaped : {"[K", "[J", "[A"})
    EXPECT_EQ(screen.find(escaped), std::string::npos) << escaped << " is on the screen:\n" << screen;
  run.Type(VK_RETURN, '\r');
  const std::optional<DWORD> code = run.EndedWithin(60000);
  ASSERT_TRUE(code.has_value()) << "still waiting a minute after Enter:\n" << run.Screen();
  EXPECT_EQ(*code, 10u) << screen;
}

// --health without --port, on a PC with two COM ports (a Bluetooth serial
// port is enough): the check finds the receiver's port and reports on it,
// not a list of ports and exit code 2.
TEST(ConsoleWindow, TheHealthCheckWithoutAPortFindsTheReceiverAmongTwoPorts) {
  testsupport::TPty silent;
  testsupport::TSimulatedReceiver receiver("--running 38400 --traffic --fault no-gps-fix");
  testsupport::TScopedPortMap map("COM1=" + silent.SlavePath() + ",COM2=" + receiver.Path());
  TConsoleWindowRun run(TStart::OwnConsole, "--health --for 10 --timeout 60");
  run.AttachOnceOpened([&receiver] { return receiver.Openings(); });
  // The search on both ports (the silent one told so after 5 s), then the
  // rate on the receiver's and ten seconds of listening.
  ASSERT_TRUE(run.Shows(kPressEnter, std::chrono::seconds(180))) << run.Screen();
  const std::string screen = run.Screen();
  for (const char* line : {"Found the receiver on COM2 (\\\\.\\COM2): NMEA at 38400 baud.",
                           "COM2 (\\\\.\\COM2): listened ", "Verdict: working, with findings", kPressEnter})
    EXPECT_NE(screen.find(line), std::string::npos) << line << " is not on the screen:\n" << screen;
  run.Type(VK_RETURN, '\r');
  const std::optional<DWORD> code = run.EndedWithin(60000);
  ASSERT_TRUE(code.has_value()) << "still waiting a minute after Enter:\n" << run.Screen();
  EXPECT_EQ(*code, 10u) << screen;
}

}  // namespace
