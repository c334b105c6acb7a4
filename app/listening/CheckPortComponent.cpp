/*
 * Sets up a port component under the given owner and leaves it closed; the caller adds handlers
 * and opens it.
 */
#include "app/listening/CheckPortComponent.h"

namespace listening {

port::TComPort* AddCheckPortComponent(port::TComponent& owner, const TCheckPort& port, int baud) {
  auto* comPort = new port::TComPort(&owner);
  comPort->SetName("ComPort1");
  comPort->SetBaud(baud);
  comPort->SetAutoOpen(false);
  comPort->SetPromptForPort(false);
  comPort->SetComNumber(port.comNumber);
  return comPort;
}

}  // namespace listening
