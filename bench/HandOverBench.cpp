// The window's two time-critical paths, on a running Qt event loop:
// a detector event's hand-over from a worker thread to the user-interface
// thread, and the verdict timer's 500 ms (never early, how late).
//   cmake --build --preset default --target handover_bench && ./build/default/bench/handover_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QApplication>

#include "app/qt/QtHandOver.h"
#include "app/platform/Timer.h"
#include "port/Component.h"

namespace {

platform::TQtHandOver* handOver = nullptr;

void BM_SynchronizeRoundTrip(benchmark::State& state) {
  for (auto _ : state) handOver->Synchronize([] {});
}
BENCHMARK(BM_SynchronizeRoundTrip);

// One 500 ms interval per iteration, timed from enabling to the event; the
// counter is the lateness beyond 500 ms.
void BM_TimerInterval(benchmark::State& state) {
  // The timer lives on the user-interface thread, like the window's.
  std::unique_ptr<port::TComponent> owner;
  platform::TTimer* timer = nullptr;
  std::mutex mutex;
  std::condition_variable fired;
  bool done = false;
  handOver->Synchronize([&] {
    owner = std::make_unique<port::TComponent>(nullptr);
    timer = new platform::TTimer(owner.get());
    timer->SetEnabled(false);
    timer->SetInterval(500);
    timer->OnTimer = [&](port::TComponent*) {
      timer->SetEnabled(false);
      std::lock_guard lock(mutex);
      done = true;
      fired.notify_all();
    };
  });
  double lateMs = 0;
  for (auto _ : state) {
    done = false;
    const auto start = std::chrono::steady_clock::now();
    handOver->Synchronize([&] { timer->SetEnabled(true); });
    std::unique_lock lock(mutex);
    fired.wait(lock, [&] { return done; });
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    lateMs += elapsed.count() * 1000 - 500;
  }
  state.counters["late_ms"] = benchmark::Counter(lateMs, benchmark::Counter::kAvgIterations);
  handOver->Synchronize([&] { owner.reset(); });
}
BENCHMARK(BM_TimerInterval)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  platform::TQtHandOver wiring;
  handOver = &wiring;
  benchmark::Initialize(&argc, argv);
  // The benchmarks play the worker threads; this thread runs the loop.
  std::thread runner([] {
    benchmark::RunSpecifiedBenchmarks();
    handOver->Post([] { QCoreApplication::quit(); });
  });
  QApplication::exec();
  runner.join();
  benchmark::Shutdown();
  return 0;
}
