// The dispatcher thread of an idle port sleeps, counted in its context
// switches (Linux keeps them per thread).
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "tests/port/PtyPortFixture.h"

namespace port {
namespace {

using testsupport::Eventually;

// The threads of this process, and how often one of them has been switched
// out (each sleep that ended counts).
std::set<std::string> Threads() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ids.insert(entry.path().filename().string());
  return ids;
}

long ContextSwitches(const std::string& thread) {
  std::ifstream status("/proc/self/task/" + thread + "/status");
  long total = 0;
  for (std::string line; std::getline(status, line);)
    if (line.find("ctxt_switches:") != std::string::npos) total += std::stol(line.substr(line.find(':') + 1));
  return total;
}

// With no data and no trigger running the dispatcher thread sleeps; a
// trigger started meanwhile wakes it and fires on time.
TEST_F(PtyPortTest, AnIdlePortsDispatcherThreadSleepsUntilSomethingIsDue) {
  // A thread checker starts a thread of its own with the process's first
  // new thread: let that happen before counting.
  std::thread([] {}).join();
  const std::set<std::string> before = Threads();
  port->SetOpen(true);
  TCollector collector;
  collector.Attach(*port->Dispatcher());
  std::vector<std::string> started;
  for (const std::string& id : Threads())
    if (before.count(id) == 0) started.push_back(id);
  ASSERT_EQ(started.size(), 1u) << "the dispatcher thread";
  pty.Write("a");
  ASSERT_TRUE(Eventually([&] { return collector.Received() == "a"; }));

  const long switches = ContextSwitches(started.front());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LE(ContextSwitches(started.front()) - switches, 1) << "it woke while nothing was due";

  TComDispatcher& d = *port->Dispatcher();
  d.SetTimerTrigger(d.AddTimerTrigger(), 1, true);
  EXPECT_TRUE(Eventually([&] { return collector.TimerNotices() == 1; }));
  port->SetOpen(false);
}

}  // namespace
}  // namespace port
