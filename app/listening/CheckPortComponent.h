#pragma once
// The port component both checks listen with: DTR and RTS left as the port
// sets them, nothing sent, no prompt, opened only when the check says so.
#include "app/listening/CheckPort.h"
#include "port/ComPort.h"
#include "port/Component.h"

namespace listening {

// A port owned by owner, for port at baud.
port::TComPort* AddCheckPortComponent(port::TComponent& owner, const TCheckPort& port, int baud);

}  // namespace listening
