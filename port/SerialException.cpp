/*
 * Maps the port layer's negative result codes to message texts and exceptions. RaiseIfError picks
 * the class by code and takes the text from MessageFor, so callers of code-returning functions can
 * get the same exception types that opening and closing throw directly.
 */
#include "port/SerialException.h"

namespace port {

namespace {

const char* MessageFor(int code) {
  switch (code) {
    case ecNoPortSelected: return "No serial port selected";
    case ecBadId: return "No device behind the port number";
    case ecAlreadyOpen: return "The port is already open";
    case ecPermissionDenied: return "Permission denied for the port";
    case ecOpenFailed: return "The port could not be opened";
    case ecSetupFailed: return "The port's line settings could not be applied";
    case ecInvalidTrigger: return "Invalid timer trigger handle";
    case ecCopyFailed: return "Fewer unread bytes than asked for";
    case ecNoDispatcher: return "The port is not open";
    case ecNoFreeTrigger: return "No free timer trigger";
    case ecCloseInEvent: return "The port cannot be closed while one of its events is being handled";
    default: return "Serial port error";
  }
}

}  // namespace

ENoPortSelected::ENoPortSelected() : ESerialException(ecNoPortSelected, MessageFor(ecNoPortSelected)) {}

void RaiseIfError(int code) {
  // Zero and positive results, such as a trigger handle or a byte count, pass through untouched.
  if (code >= 0) return;
  switch (code) {
    case ecNoPortSelected: throw ENoPortSelected();
    case ecBadId: throw EBadId(MessageFor(code));
    case ecAlreadyOpen: throw EAlreadyOpen(MessageFor(code));
    case ecPermissionDenied: throw EPermissionDenied(MessageFor(code));
    case ecOpenFailed: throw EOpenFailed(MessageFor(code));
    case ecSetupFailed: throw ESetupFailed(MessageFor(code));
    case ecCloseInEvent: throw ECloseInEvent(MessageFor(code));
    // Trigger, copy and closed-port codes have no class of their own and land here with unknown
    // ones. The code is kept and added to the text: -1007 gives "Fewer unread bytes than asked for
    // (code -1007)".
    default: throw EDispatcherError(code, MessageFor(code) + std::string(" (code ") + std::to_string(code) + ")");
  }
}

}  // namespace port
