#pragma once
// The registry that finds the packet manager of a port.
#include <cstdint>
#include <mutex>
#include <vector>

#include "port/ComPort.h"

namespace packet {

class TDataPacketManager;

class TDataPacketManagerList {
public:
  TDataPacketManagerList() = default;
  // Frees every manager still listed, the last one first, after clearing its
  // port so that a port component already gone is not touched.
  ~TDataPacketManagerList();
  TDataPacketManagerList(const TDataPacketManagerList&) = delete;
  TDataPacketManagerList& operator=(const TDataPacketManagerList&) = delete;

  void Add(TDataPacketManager* m);
  void Remove(TDataPacketManager* m);
  TDataPacketManager* FindByPort(const port::TCustomComPort* port) const;
  TDataPacketManager* FindBySerial(std::uint64_t serial) const;
  // The port's manager, created when it has none yet.
  TDataPacketManager* Obtain(port::TCustomComPort* port);
  std::size_t Count() const;

private:
  mutable std::mutex mutex_;
  std::vector<TDataPacketManager*> managers_;
};

// The one registry of the program, alive from first use to program end.
TDataPacketManagerList& PacketManagers();

}  // namespace packet
