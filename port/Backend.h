#pragma once
// What the portable front end asks of the operating system's back end. CMake
// builds exactly one back end; each defines these with the same names.
#include <cstdint>
#include <memory>
#include <string>

#include "port/ComDispatcher.h"
#include "port/ComPort.h"

namespace port {

// The line settings of an opening, already checked by the front end.
struct TLineSettings {
  int baud;
  int dataBits;
  TParity parity;
  TStopBits stopBits;
  THWFlowOptions hwFlow;
  TSWFlowOptions swFlow;
  bool dtr;
  bool rts;
  // Queue sizes asked of the driver, where the system lets a program choose.
  int inSize;
  int outSize;
};

// The device behind a port number; empty when there is none.
std::string DeviceNameFor(std::uint16_t number);

// True for a device that is there, also when another program holds it or
// the user may not open it; false when there is no device. Looked up from
// what the system keeps about its devices: nothing is opened.
bool ProbeDevice(const std::string& path);

// An open device, held exclusively, whose own thread feeds a dispatcher.
// Construction raises the failure's exception with nothing left acquired;
// destruction stops the thread (serving the wait hook meanwhile) and closes.
class TSerialDevice {
public:
  TSerialDevice(std::string path, const TLineSettings& settings, TComDispatcher& dispatcher);
  ~TSerialDevice();
  TSerialDevice(const TSerialDevice&) = delete;
  TSerialDevice& operator=(const TSerialDevice&) = delete;

private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

}  // namespace port
