/*
 * Keeps the raw pointers of the live packet managers under one mutex and looks them up by port or
 * serial number. Obtain returns a port's existing manager or creates one, and the list's
 * destructor deletes those still listed.
 */
#include "packet/PacketManagerList.h"

#include <algorithm>

#include "packet/PacketManager.h"

namespace packet {

TDataPacketManagerList::~TDataPacketManagerList() {
  for (;;) {
    // The lock ends with this block because deleting the manager leads back to Remove, which takes
    // the same non-recursive mutex. That removal also shortens the list, so the loop ends.
    TDataPacketManager* last = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (managers_.empty()) return;
      last = managers_.back();
    }
    // The port component may be gone by now.
    last->ClearPort();
    delete last;  // removes itself from the list
  }
}

void TDataPacketManagerList::Add(TDataPacketManager* m) {
  std::lock_guard lock(mutex_);
  managers_.push_back(m);
}

void TDataPacketManagerList::Remove(TDataPacketManager* m) {
  std::lock_guard lock(mutex_);
  // A pointer that is not listed leaves the list unchanged.
  std::erase(managers_, m);
}

TDataPacketManager* TDataPacketManagerList::FindByPort(const port::TCustomComPort* port) const {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(managers_.begin(), managers_.end(), [port](auto* m) { return m->Port() == port; });
  return it != managers_.end() ? *it : nullptr;
}

TDataPacketManager* TDataPacketManagerList::FindBySerial(std::uint64_t serial) const {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(managers_.begin(), managers_.end(), [serial](auto* m) { return m->Serial() == serial; });
  return it != managers_.end() ? *it : nullptr;
}

TDataPacketManager* TDataPacketManagerList::Obtain(port::TCustomComPort* port) {
  if (TDataPacketManager* m = FindByPort(port)) return m;
  return new TDataPacketManager(port);
}

std::size_t TDataPacketManagerList::Count() const {
  std::lock_guard lock(mutex_);
  return managers_.size();
}

TDataPacketManagerList& PacketManagers() {
  static TDataPacketManagerList list;
  return list;
}

}  // namespace packet
