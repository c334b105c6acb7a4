/*
 * Takes a port through opening, notification and closing, leaving the device itself to the
 * OpenDevice and CloseDevice hooks. SetOpen prepares a dispatcher and a TOpening record, and
 * stores them in the port only after the device has opened. Close runs the other way: record,
 * device, dispatcher, with users told before and after. Jobs queued for the user-interface thread
 * hold the record weakly, so they lapse once the opening they belong to has ended.
 */
#include <algorithm>
#include <iostream>
#include <mutex>

#include "port/ComPort.h"
#include "port/SerialException.h"

namespace port {

namespace {

std::mutex promptMutex;
TPortPrompt portPrompt;

// Copies the prompt under the lock but calls it unlocked, so a long-running prompt, or one that
// calls SetPortPrompt, does not block on promptMutex. Without a prompt the answer is -1, the same
// as cancel.
int AskForPort() {
  TPortPrompt prompt;
  {
    std::lock_guard lock(promptMutex);
    prompt = portPrompt;
  }
  return prompt ? prompt() : -1;
}

// Must be called from inside a catch block: the bare throw raises the current exception again to
// find its type, and would terminate the program if there were none.
void ReportFailure(const char* what) {
  try {
    throw;
  } catch (const std::exception& e) {
    std::cerr << "port: " << what << ": " << e.what() << '\n';
  } catch (...) {
    std::cerr << "port: " << what << ": unknown exception\n";
  }
}

}  // namespace

void SetPortPrompt(TPortPrompt prompt) {
  std::lock_guard lock(promptMutex);
  portPrompt = std::move(prompt);
}

TCustomComPort::TCustomComPort(TComponent* owner) : TComponent(owner), clock_(&SteadyClock()) {
  // Now a port: a detector without one binds to it.
  AnnounceInsertion();
}

TCustomComPort::~TCustomComPort() {
  BeginDestroy();
  // Does nothing when the subclass has already closed the port; users then hear only
  // kPortDestroying from here.
  Close(false);
  NotifyUsers(kPortDestroying);
  users_.clear();
}

bool TCustomComPort::Open() const { return open_ || openAfterLoad_; }

void TCustomComPort::SetOpen(bool open) {
  if (!open) {
    // open_ is tested first because dispatcher_ is null on a closed port. Closing a closed port
    // goes on to Close, which merely cancels an opening still waiting for Loaded.
    if (open_ && dispatcher_->ServedByThisThread())
      throw ECloseInEvent(PortDisplayName(comNumber_) +
                          ": the port cannot be closed from inside one of its own events, since closing waits for "
                          "that event to be delivered; close it once the handler has returned");
    Close(true);
    return;
  }
  if (open_) return;
  if (Loading()) {
    openAfterLoad_ = true;
    return;
  }
  openAfterLoad_ = false;
  if (comNumber_ == 0) ChoosePort();

  // Kept in locals until the device is open: if OpenDevice throws, both objects vanish and the
  // members still describe a closed port.
  auto dispatcher = std::make_unique<TComDispatcher>(*clock_);
  dispatcher->SetLogging(logging_ == tlOn);
  auto opening = std::make_shared<TOpening>(TOpening{this});
  // A program that listens for it tells the user itself.
  dispatcher->SetDeviceGoneHandler([weak = std::weak_ptr<TOpening>(opening), listens = static_cast<bool>(OnDeviceGone)] {
    return listens && PostToUi([weak] { RaiseDeviceGone(weak); });
  });
  OpenDevice(*dispatcher);
  dispatcher_ = std::move(dispatcher);
  opening_ = std::move(opening);
  open_ = true;
  try {
    // Stops at the first user that throws. Close then tells all registered users of the closing,
    // including those that had not yet heard of the opening.
    NotifyUsers(kPortOpened);
    if (OnPortOpen) OnPortOpen(this);
  } catch (...) {
    // A failed opening leaves the port closed, whatever step failed.
    Close(true);
    throw;
  }
}

void TCustomComPort::Loaded() {
  TComponent::Loaded();
  if (!openAfterLoad_) return;
  // Loaded is called from the owner's loop over its components, so an escaping exception would
  // keep the remaining ones from being loaded.
  try {
    SetOpen(true);
  } catch (...) {
    ReportFailure("opening the port after loading failed");
  }
}

void TCustomComPort::ChoosePort() {
  if (!promptForPort_) throw EBadId("COM0: no port number is set");
  const int chosen = AskForPort();
  if (chosen < 0) throw ENoPortSelected();
  if (chosen == 0) throw EConvertError("No port to choose: the list of ports is empty");
  // Checked before the cast, which would otherwise wrap: 70000 would become port 4464.
  if (chosen > 0xFFFF) throw EConvertError("Not a port number: " + std::to_string(chosen));
  comNumber_ = static_cast<std::uint16_t>(chosen);
}

void TCustomComPort::RaiseDeviceGone(const std::weak_ptr<TOpening>& weak) {
  // The lock fails once Close has dropped the record; while it succeeds, the local pointer keeps
  // the record alive even if the handler closes the port.
  const auto opening = weak.lock();
  if (!opening || opening->goneRaised) return;
  TCustomComPort& port = *opening->port;
  // A handler could not close the port from inside one of its events: the
  // news waits until that event has been delivered.
  if (port.dispatcher_->ServedByThisThread()) {
    // Posts a fresh job instead of raising directly, so every condition is tested again when it
    // runs.
    port.dispatcher_->AfterServing([weak] { PostToUi([weak] { RaiseDeviceGone(weak); }); });
    return;
  }
  // Set before the call, so a second job run by a nested loop inside the handler finds the news
  // already raised.
  opening->goneRaised = true;
  if (!port.OnDeviceGone) return;
  try {
    port.OnDeviceGone(&port);
  } catch (...) {
    ReportFailure("OnDeviceGone");
  }
}

void TCustomComPort::Close(bool closeDevice) noexcept {
  openAfterLoad_ = false;
  if (!open_) return;
  opening_.reset();
  NotifyUsers(kPortClosing);
  // The device goes before the dispatcher because its thread is still feeding that dispatcher
  // until CloseDevice returns.
  if (closeDevice) CloseDevice();
  // Bytes received but not yet delivered go with the dispatcher.
  dispatcher_.reset();
  open_ = false;
  NotifyUsers(kPortClosed);
  if (!OnPortClose) return;
  try {
    OnPortClose(this);
  } catch (...) {
    ReportFailure("OnPortClose");
  }
}

void TCustomComPort::AddPortUser(const void* user, TPortUserProc proc) {
  auto entry = std::make_shared<TPortUser>(TPortUser{user, std::move(proc)});
  // A replaced user keeps its place in the order, but gets a new entry object, which a
  // notification round already under way will not call.
  auto it = std::find_if(users_.begin(), users_.end(), [user](const auto& u) { return u->key == user; });
  if (it == users_.end())
    users_.push_back(std::move(entry));
  else
    *it = std::move(entry);
}

void TCustomComPort::RemovePortUser(const void* user) {
  if (Destroying()) return;
  std::erase_if(users_, [user](const auto& u) { return u->key == user; });
}

void TCustomComPort::NotifyUsers(int code) {
  // Users may come and go while they are told: walk a snapshot and skip the
  // ones removed meanwhile.
  auto snapshot = users_;
  if (code == kPortOpened) std::reverse(snapshot.begin(), snapshot.end());
  for (const auto& user : snapshot) {
    // Compares entry pointers, not keys, so a procedure replaced during the round is skipped like
    // a removed one.
    if (std::find(users_.begin(), users_.end(), user) == users_.end()) continue;
    // Only a failure on opening reaches the caller; closing never raises.
    if (code == kPortOpened) {
      user->proc(*this, code);
      continue;
    }
    try {
      user->proc(*this, code);
    } catch (...) {
      ReportFailure(("a port user failed on notification " + std::to_string(code)).c_str());
    }
  }
}

TComDispatcher* TCustomComPort::Dispatcher() const { return dispatcher_.get(); }

void TCustomComPort::SetClock(const TClock& clock) { clock_ = &clock; }

}  // namespace port
