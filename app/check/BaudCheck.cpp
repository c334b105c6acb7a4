/*
 * Gives a line detector its shared settings, so that detectors set up here differ only in name,
 * start string and port.
 */
#include "app/check/BaudCheck.h"

namespace check {

void SetUpLineDetector(packet::TDataPacket& detector, const char* name, const char* startString,
                       port::TCustomComPort* port) {
  detector.SetName(name);
  detector.SetEnabled(true);
  detector.SetEndCond({packet::ecString});
  detector.SetStartString(startString);
  detector.SetEndString(kLineEnd);
  detector.SetComPort(port);
  detector.SetPacketSize(0);
  detector.SetTimeOut(kLineTimeOutTicks);
}

}  // namespace check
