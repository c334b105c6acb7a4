/*
 * Carries one overlapped operation from its start to its result or its forced end. Start readies
 * the event, the caller hands the block to the driver, Started judges the call's return, and
 * Finish collects the result once the event is set.
 */
#include "port/win32/Overlapped.h"

#include <iostream>

#include "port/win32/Win32.h"

namespace port {

TOverlapped::TOverlapped(TCommDriver& driver, HANDLE device, std::string path, const char* what,
                         std::function<void()> end)
    : driver_(driver),
      device_(device),
      path_(std::move(path)),
      what_(what),
      end_(std::move(end)),
      memory_(std::make_unique<TOperationMemory>()) {
  // Manual reset: the event stays set after the caller's wait, so that GetOverlappedResult still
  // finds it.
  memory_->overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

TOverlapped::~TOverlapped() {
  if (pending_) End();
  // Once End has given the memory up, memory_ is null and the event stays open with it.
  if (memory_ != nullptr && memory_->overlapped.hEvent != nullptr) CloseHandle(memory_->overlapped.hEvent);
}

OVERLAPPED* TOverlapped::Start() {
  ResetEvent(memory_->overlapped.hEvent);
  pending_ = true;
  return &memory_->overlapped;
}

bool TOverlapped::Started(BOOL ok) {
  error_ = ok ? ERROR_SUCCESS : GetLastError();
  // A call that succeeded at once stays pending too, as its result is still to be collected by
  // Finish.
  if (ok || error_ == ERROR_IO_PENDING) return true;
  pending_ = false;
  return false;
}

bool TOverlapped::Finish(DWORD& count) {
  pending_ = false;
  const BOOL ok = driver_.GetOverlappedResult(device_, &memory_->overlapped, &count, TRUE);
  error_ = ok ? ERROR_SUCCESS : GetLastError();
  return ok;
}

bool TOverlapped::WaitDone() {
  if (WaitForSingleObject(memory_->overlapped.hEvent, kEndOperationMs) != WAIT_OBJECT_0) return false;
  DWORD ignored = 0;
  Finish(ignored);
  return true;
}

void TOverlapped::End() {
  if (end_) end_();
  if (WaitDone()) return;
  // CancelIo reaches only what the calling thread issued, so End belongs on the thread that
  // started the operation.
  if (!driver_.CancelIo(device_))
    std::cerr << "port: " << path_ << ": cancelling " << what_ << " failed: " << SystemReason(GetLastError())
              << '\n';
  if (WaitDone()) return;
  std::cerr << "port: " << path_ << ": the driver did not end " << what_ << " within " << 2 * kEndOperationMs
            << " ms; the port is closed without it\n";
  // Deliberately kept: the driver may still complete the operation into it.
  static_cast<void>(memory_.release());
  pending_ = false;
}

}  // namespace port
