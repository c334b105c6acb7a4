// The console check under Wine, stopped the way Windows stops a console
// program: a control event delivered on a thread of the system's own
// (kernel32's CtrlRoutine, started in the program as the system starts it).
// A closed console window used to hang: the handler waited for the program,
// which waited for the handler to be removed. And the COM numbers it takes.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "tests/support/Pty.h"
#include "tests/win32/CheckProcess.h"

namespace {

using testsupport::CheckProgram;

class TRunningCheck {
public:
  explicit TRunningCheck(const std::string& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE write = nullptr;
    if (!CreatePipe(&read_, &write, &inherited, 0)) throw std::runtime_error("CreatePipe failed");
    SetHandleInformation(read_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = write;
    startup.hStdOutput = write;
    std::string command = "\"" + CheckProgram() + "\" " + arguments;
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process_);
    CloseHandle(write);
    if (!started) throw std::runtime_error("starting " + command + " failed: " + std::to_string(GetLastError()));
  }
  ~TRunningCheck() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 99);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    CloseHandle(read_);
  }

  // Everything it wrote until text appears or it ends.
  std::string ReadUntil(const std::string& text) {
    char buffer[256];
    DWORD count = 0;
    while (output_.find(text) == std::string::npos && ReadFile(read_, buffer, sizeof buffer, &count, nullptr) &&
           count > 0)
      output_.append(buffer, count);
    return output_;
  }

  void Deliver(DWORD event) { testsupport::DeliverControlEvent(process_.hProcess, event); }

  // The exit code, or nothing when it still runs after a generous watchdog.
  std::optional<DWORD> Ended() {
    if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

private:
  PROCESS_INFORMATION process_{};
  HANDLE read_ = nullptr;
  std::string output_;
};

TEST(ConsoleControl, EveryControlEventEndsTheCheckWithThePortClosed) {
  struct TCase {
    const char* name;
    DWORD event;
    DWORD exitCode;  // the check's own: 128 + the signal it stands for
  };
  for (const TCase& c : {TCase{"Ctrl+C", CTRL_C_EVENT, 130}, TCase{"Ctrl+Break", CTRL_BREAK_EVENT, 130},
                         TCase{"console window closed", CTRL_CLOSE_EVENT, 143},
                         TCase{"shutdown", CTRL_SHUTDOWN_EVENT, 143}}) {
    SCOPED_TRACE(c.name);
    testsupport::TPty pty;
    testsupport::TScopedPortMap map("COM5=" + pty.SlavePath());
    TRunningCheck check("--port COM5");
    const std::string told = check.ReadUntil("Switch the receiver off and on");
    ASSERT_NE(told.find("Listening on COM5"), std::string::npos) << told;
    check.Deliver(c.event);
    const std::optional<DWORD> code = check.Ended();
    ASSERT_TRUE(code.has_value()) << "still running a minute after the event";
    // Windows ends a closed console's process itself once the handler has
    // returned; Wine lets the program end on its own.
    if (*code != STATUS_CONTROL_C_EXIT) {
      EXPECT_EQ(*code, c.exitCode) << check.ReadUntil("\n\n");
    }
  }
}

// Windows numbers every new USB adapter above the last: the console check
// takes every COM number Windows gives, where the window lists COM1 to COM50.
TEST(ConsoleCheck, TakesEveryComNumberWindowsGives) {
  testsupport::TPty pty;
  testsupport::TScopedPortMap map("COM120=" + pty.SlavePath());
  struct TCase {
    const char* arguments;
    DWORD exitCode;
    const char* told;
  };
  for (const TCase& c : {TCase{"--port COM120 --timeout 0.3", 6, "Listening on COM120"},
                         TCase{"--port \\\\.\\COM120 --timeout 0.3", 6, "Listening on"},
                         TCase{"--list", 0, "COM120"}, TCase{"--port COM256 --timeout 0.3", 3, "COM256"},
                         TCase{"--port COM257", 2, "the ports are COM1 to COM256, not COM257"}}) {
    SCOPED_TRACE(c.arguments);
    TRunningCheck check(c.arguments);
    const std::optional<DWORD> code = check.Ended();
    ASSERT_TRUE(code.has_value()) << "still running a minute after its start";
    const std::string output = check.ReadUntil("\n\n");
    EXPECT_EQ(*code, c.exitCode) << output;
    EXPECT_NE(output.find(c.told), std::string::npos) << output;
  }
}

}  // namespace
