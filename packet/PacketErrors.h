#pragma once
// Failures of a detector's checks at arming.
#include "port/SerialException.h"

namespace packet {

class EPacket : public port::ESerialException {
public:
  using port::ESerialException::ESerialException;
};

class EInvalidProperty : public EPacket {
public:
  using EPacket::EPacket;
};

}  // namespace packet
