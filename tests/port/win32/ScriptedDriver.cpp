/*
 * Plays a serial driver in memory. The test's side queues bytes, sets errors and ends waits, while
 * the reader's side makes the calls that a Win32 port would get. A wait that stays pending is held
 * as two pointers into the caller's memory until EndWait fills them in and signals the event.
 * GetOverlappedResult then reads the outcome from the OVERLAPPED itself. One mutex guards the
 * queue and the pending wait, as both sides run on different threads.
 */
#include "tests/port/win32/ScriptedDriver.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

namespace {

// The script keeps a completed operation's error and count where the system
// keeps its own.
void Complete(OVERLAPPED* overlapped, DWORD error, DWORD count) {
  overlapped->Internal = error;
  overlapped->InternalHigh = count;
  // Signalled last: the thread that this wakes reads error and count without taking the mutex.
  SetEvent(overlapped->hEvent);
}

// Lets a call set the last error and return FALSE in one expression.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// The caller holds mutex_, which is not recursive, so this must not lock it again. Without a
// pending wait it does nothing.
void TScriptedDriver::EndWait(DWORD error, DWORD mask) {
  if (pendingWait_ == nullptr) return;
  *pendingMask_ = mask;
  // The mask is stored before this, since the waiting thread may read it as soon as the event is
  // set.
  Complete(pendingWait_, error, 0);
  // Forgotten at once, so that a second end cannot write into memory its owner may have released.
  pendingWait_ = nullptr;
}

void TScriptedDriver::Arrive(const std::string& bytes, bool announced) {
  std::lock_guard lock(mutex_);
  queue_ += bytes;
  // In the other modes, or unannounced, the bytes just lie in the queue until a read takes them.
  if (announced && waits_ == TWaits::kBlock) EndWait(ERROR_SUCCESS, EV_RXCHAR);
}

void TScriptedDriver::ArriveDuringNextRead(const std::string& bytes) {
  std::lock_guard lock(mutex_);
  duringRead_ += bytes;
}

void TScriptedDriver::Unplug(DWORD error) {
  std::lock_guard lock(mutex_);
  unplugged_ = error;
  // Goes straight to EndWait, so this ends even a kNeverEnd wait.
  EndWait(error, 0);
}

void TScriptedDriver::RefuseQueueState(DWORD error) {
  std::lock_guard lock(mutex_);
  queueStateError_ = error;
}

int TScriptedDriver::WaitsStarted() const {
  std::lock_guard lock(mutex_);
  return waitsStarted_;
}

std::vector<DWORD> TScriptedDriver::Escapes() const {
  std::lock_guard lock(mutex_);
  return escapes_;
}

void TScriptedDriver::CompleteAbandonedWait() {
  std::lock_guard lock(mutex_);
  // Writes through the stored pointers, so the mask and OVERLAPPED of the abandoned wait must
  // still exist.
  EndWait(ERROR_OPERATION_ABORTED, 0);
}

BOOL TScriptedDriver::SetupComm(HANDLE, DWORD, DWORD) {
  return refuseSetupComm_ ? Fail(ERROR_INVALID_PARAMETER) : TRUE;
}

BOOL TScriptedDriver::GetCommState(HANDLE, DCB* dcb) {
  // As some drivers hand it back: every special character 0.
  const DWORD length = dcb->DCBlength;
  // Wipes DCBlength too, which is why the caller's value is saved before and put back after.
  std::memset(dcb, 0, sizeof *dcb);
  dcb->DCBlength = length;
  return TRUE;
}

// A DCB passed on just as GetCommState filled it has both characters 0, thus equal, and is
// refused.
BOOL TScriptedDriver::SetCommState(HANDLE, DCB* dcb) {
  // As on-board UARTs refuse it.
  return dcb->XonChar == dcb->XoffChar ? Fail(ERROR_INVALID_PARAMETER) : TRUE;
}

BOOL TScriptedDriver::SetCommTimeouts(HANDLE, COMMTIMEOUTS*) { return TRUE; }

BOOL TScriptedDriver::EscapeCommFunction(HANDLE, DWORD function) {
  std::lock_guard lock(mutex_);
  escapes_.push_back(function);
  return TRUE;
}

BOOL TScriptedDriver::SetCommMask(HANDLE, DWORD) {
  std::lock_guard lock(mutex_);
  if (unplugged_ != 0) return Fail(unplugged_);
  // What every driver does with a pending wait when the mask changes.
  if (waits_ != TWaits::kNeverEnd) EndWait(ERROR_SUCCESS, 0);
  return TRUE;
}

BOOL TScriptedDriver::WaitCommEvent(HANDLE, DWORD* mask, OVERLAPPED* overlapped) {
  std::lock_guard lock(mutex_);
  // Counted before the unplugged check, so a reader that keeps trying a gone device shows up in
  // the count.
  ++waitsStarted_;
  if (unplugged_ != 0) return Fail(unplugged_);
  switch (waits_) {
    case TWaits::kEndAtOnce:
      *mask = 0;
      Complete(overlapped, ERROR_SUCCESS, 0);
      return TRUE;
    case TWaits::kAbortAtOnce:
      *mask = 0;
      Complete(overlapped, ERROR_OPERATION_ABORTED, 0);
      // Reported as pending although the event is already set; the abort comes to light only in
      // GetOverlappedResult.
      return Fail(ERROR_IO_PENDING);
    default:
      pendingWait_ = overlapped;
      pendingMask_ = mask;
      return Fail(ERROR_IO_PENDING);
  }
}

BOOL TScriptedDriver::ClearCommError(HANDLE, DWORD* errors, COMSTAT* status) {
  std::lock_guard lock(mutex_);
  if (unplugged_ != 0) return Fail(unplugged_);
  if (queueStateError_ != 0) return Fail(queueStateError_);
  *errors = 0;
  *status = COMSTAT{};
  status->cbInQue = static_cast<DWORD>(queue_.size());
  return TRUE;
}

BOOL TScriptedDriver::ReadFile(HANDLE, void* buffer, DWORD size, OVERLAPPED* overlapped) {
  std::lock_guard lock(mutex_);
  if (unplugged_ != 0) return Fail(unplugged_);
  // With 5 bytes queued and room for 3, the read takes 3 and leaves 2. An empty queue completes at
  // once with a count of 0.
  const DWORD count = std::min<DWORD>(size, static_cast<DWORD>(queue_.size()));
  std::memcpy(buffer, queue_.data(), count);
  queue_.erase(0, count);
  // Added after the take, so this read misses them and they stay queued without an event.
  queue_ += duringRead_;
  duringRead_.clear();
  Complete(overlapped, ERROR_SUCCESS, count);
  return TRUE;
}

// Takes no lock: waiting without limit while holding mutex_ would keep out the very calls that set
// the event.
BOOL TScriptedDriver::GetOverlappedResult(HANDLE, OVERLAPPED* overlapped, DWORD* count, BOOL wait) {
  if (WaitForSingleObject(overlapped->hEvent, wait ? INFINITE : 0) != WAIT_OBJECT_0)
    return Fail(ERROR_IO_INCOMPLETE);
  *count = static_cast<DWORD>(overlapped->InternalHigh);
  const auto error = static_cast<DWORD>(overlapped->Internal);
  return error == ERROR_SUCCESS ? TRUE : Fail(error);
}

BOOL TScriptedDriver::CancelIo(HANDLE) {
  std::lock_guard lock(mutex_);
  if (waits_ != TWaits::kNeverEnd) EndWait(ERROR_OPERATION_ABORTED, 0);
  return TRUE;
}

}  // namespace testsupport
