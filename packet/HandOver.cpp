/*
 * Holds the process-wide hand-over pointer, which is stored but not owned, and the exception
 * handler that failures from event handlers go to. Without a handler, or when it throws, the
 * failure is written to stderr, so nothing thrown by the handler reaches the caller.
 */
#include "packet/HandOver.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace packet {

namespace {

std::atomic<THandOver*> installed{nullptr};
std::mutex handlerMutex;
TExceptionHandler exceptionHandler;

void WriteToStderr(const void* sender, std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    std::cerr << "packet: an event handler of " << sender << " failed: " << e.what() << '\n';
  } catch (...) {
    std::cerr << "packet: an event handler of " << sender << " failed with an unknown exception\n";
  }
}

}  // namespace

void SetHandOver(THandOver* handOver) { installed = handOver; }

THandOver* HandOver() { return installed; }

void SetApplicationExceptionHandler(TExceptionHandler handler) {
  std::lock_guard lock(handlerMutex);
  exceptionHandler = std::move(handler);
}

void HandleApplicationException(const void* sender, std::exception_ptr error) {
  TExceptionHandler handler;
  {
    // The copy is called after the lock is released, so a handler can install another one without
    // deadlocking on this mutex.
    std::lock_guard lock(handlerMutex);
    handler = exceptionHandler;
  }
  if (!handler) {
    WriteToStderr(sender, error);
    return;
  }
  try {
    handler(sender, error);
  } catch (...) {
    // The handler itself failed: say so rather than lose both failures.
    WriteToStderr(sender, error);
    WriteToStderr(sender, std::current_exception());
  }
}

}  // namespace packet
