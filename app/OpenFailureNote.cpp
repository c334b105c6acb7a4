/*
 * Turns a stored exception into text by throwing it again and letting its type choose the handler.
 * OpenFailureNote puts the program and port in front of what OpenFailureReason returns, and the
 * advice functions add lines below the message.
 */
#include "app/OpenFailureNote.h"

#include "app/CulpritAdvice.h"
#include "app/PermissionHint.h"
#include "app/UnseenHolder.h"
#include "port/ComPort.h"
#include "port/SerialException.h"

std::string OpenFailureNote(std::uint16_t comNumber, std::exception_ptr failure) {
  const std::string port = comNumber == 0 ? std::string("no port") : port::PortDisplayName(comNumber);
  return "Tarnel_DozeDodur: cannot open " + port + ": " + OpenFailureReason(comNumber, failure);
}

// The failure must hold an exception: rethrowing a null pointer is undefined. Handlers are tried
// in order, so the one for std::exception must stay below the port's own types.
std::string OpenFailureReason(std::uint16_t comNumber, std::exception_ptr failure) {
  const std::string device = port::PortDeviceName(comNumber);
  auto withLines = [](const std::string& text, const std::string& lines) {
    return lines.empty() ? text : text + "\n" + lines;
  };
  try {
    std::rethrow_exception(failure);
  } catch (const port::EPermissionDenied& e) {
    return withLines(e.what() + PermissionHint(device), UnseenHolderNote(device, false));
  } catch (const port::EAlreadyOpen& e) {
    if (e.Holder().empty()) return withLines(e.what(), UnseenHolderNote(device, true));
    return withLines(e.what(), HolderAdvice(e.Holder()).value_or(""));
  } catch (const port::EBadId& e) {
    return withLines(e.what(), DriverlessAdapterNote());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}
