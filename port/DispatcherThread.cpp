/*
 * Runs a back end's reader loop on a thread that lives as long as this object. The constructor
 * starts it and registers its id and waker with the dispatcher; the destructor requests the stop,
 * waits, joins, and then withdraws both.
 */
#include "port/DispatcherThread.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "port/SerialException.h"

namespace port {

TDispatcherThread::TDispatcherThread(std::string path, TComDispatcher& dispatcher, std::function<void()> run,
                                     std::function<void()> stop, std::function<void()> wake)
    : path_(std::move(path)), dispatcher_(dispatcher), stop_(std::move(stop)) {
  try {
    thread_ = std::thread([this, run = std::move(run)] {
      // Known before the first notice, which may come before the
      // constructor below has returned.
      dispatcher_.SetThreadId(std::this_thread::get_id());
      try {
        run();
      } catch (const std::exception& e) {
        std::cerr << "port: " << path_ << ": the dispatcher thread stopped: " << e.what() << '\n';
      }
      finished_ = true;
    });
  } catch (const std::system_error& e) {
    throw EOpenFailed(path_ + ": starting the dispatcher thread failed: " + e.what());
  }
  // Set from this side too, since the new thread may not have run yet when the constructor
  // returns.
  dispatcher_.SetThreadId(thread_.get_id());
  dispatcher_.SetWaker(std::move(wake));
}

TDispatcherThread::~TDispatcherThread() {
  // A thread cannot join itself, and a destructor has no good way to refuse, so the program ends
  // here.
  if (std::this_thread::get_id() == thread_.get_id()) {
    std::cerr << "port: " << path_ << ": a port cannot be closed from its own notice handler\n";
    std::abort();
  }
  stop_();
  // Joining straight away would block without serving the wait hook; after this wait the thread
  // has only to return.
  WaitServing([this] { return finished_.load(); });
  thread_.join();
  dispatcher_.SetWaker({});
  dispatcher_.SetThreadId(std::thread::id());
}

}  // namespace port
