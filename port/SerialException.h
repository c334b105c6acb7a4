#pragma once
// The failures of the serial port layer. Each class carries a fixed code;
// the message names the device and the system's reason where there is one.
#include <exception>
#include <string>
#include <utility>

namespace port {

// Result codes of the port layer (negative, as the component reports them).
enum TSerialErrorCode : int {
  ecNoPortSelected = -1000,   // port number 0 and no port chosen in the prompt
  ecBadId = -1001,            // no device behind the port number
  ecAlreadyOpen = -1002,      // another program (or this one) holds the device
  ecPermissionDenied = -1003, // the user may not open the device
  ecOpenFailed = -1004,       // the device exists but could not be opened
  ecSetupFailed = -1005,      // the line settings could not be applied
  ecInvalidTrigger = -1006,   // a timer trigger handle the port does not hold
  ecCopyFailed = -1007,       // fewer unread bytes than asked for
  ecNoDispatcher = -1008,     // the port is closed
  ecNoFreeTrigger = -1009,    // no free timer trigger slot
  ecCloseInEvent = -1010,     // closing from inside one of the port's own events
};

class ESerialException : public std::exception {
public:
  ESerialException(int code, std::string message) : code_(code), message_(std::move(message)) {}
  int Code() const noexcept { return code_; }
  const char* what() const noexcept override { return message_.c_str(); }

private:
  int code_;
  std::string message_;
};

class ENoPortSelected : public ESerialException {
public:
  ENoPortSelected();
};

class EBadId : public ESerialException {
public:
  explicit EBadId(const std::string& detail) : ESerialException(ecBadId, detail) {}
};

class EAlreadyOpen : public ESerialException {
public:
  // holder: the holding process's name, where the system shows it.
  explicit EAlreadyOpen(const std::string& detail, std::string holder = {})
      : ESerialException(ecAlreadyOpen, detail), holder_(std::move(holder)) {}
  const std::string& Holder() const noexcept { return holder_; }

private:
  std::string holder_;
};

class EPermissionDenied : public ESerialException {
public:
  explicit EPermissionDenied(const std::string& detail) : ESerialException(ecPermissionDenied, detail) {}
};

class EOpenFailed : public ESerialException {
public:
  explicit EOpenFailed(const std::string& detail) : ESerialException(ecOpenFailed, detail) {}
};

class ESetupFailed : public ESerialException {
public:
  explicit ESetupFailed(const std::string& detail) : ESerialException(ecSetupFailed, detail) {}
};

// Raised for a negative result code of a trigger or copy operation.
class EDispatcherError : public ESerialException {
public:
  using ESerialException::ESerialException;
};

// Closing a port from a thread that one of the port's events is still being
// delivered on (a nested loop inside a handler): the close would wait for
// that delivery, which waits for the close.
class ECloseInEvent : public ESerialException {
public:
  explicit ECloseInEvent(const std::string& detail) : ESerialException(ecCloseInEvent, detail) {}
};

// The prompt's "OK" with nothing to choose from: the text to convert is empty.
class EConvertError : public std::exception {
public:
  explicit EConvertError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};

// Turns a negative result code into its exception; does nothing otherwise.
void RaiseIfError(int code);

}  // namespace port
