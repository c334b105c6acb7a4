#pragma once
// The dispatcher thread of an open device, started and stopped the same way
// by every back end: the back end supplies its reader loop and the ways to
// stop and to wake it.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "port/ComDispatcher.h"

namespace port {

class TDispatcherThread {
public:
  // Runs run() on a new thread that feeds dispatcher, until stop() makes it
  // return; wake() interrupts its sleep. Raises EOpenFailed when no thread
  // can be started.
  TDispatcherThread(std::string path, TComDispatcher& dispatcher, std::function<void()> run,
                    std::function<void()> stop, std::function<void()> wake);
  // Stops the thread and waits for it, serving the wait hook meanwhile: the
  // thread may be waiting for a hand-over to this one.
  ~TDispatcherThread();
  TDispatcherThread(const TDispatcherThread&) = delete;
  TDispatcherThread& operator=(const TDispatcherThread&) = delete;

private:
  std::string path_;
  TComDispatcher& dispatcher_;
  std::function<void()> stop_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace port
