#include "app/OpenFailureNote.h"

#include "app/CulpritAdvice.h"
#include "app/PermissionHint.h"
#include "port/ComPort.h"
#include "port/SerialException.h"

std::string OpenFailureNote(std::uint16_t comNumber, std::exception_ptr failure) {
  const std::string port = comNumber == 0 ? std::string("no port") : port::PortDisplayName(comNumber);
  return "Tarnel_DozeDodur: cannot open " + port + ": " + OpenFailureReason(comNumber, failure);
}

std::string OpenFailureReason(std::uint16_t comNumber, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const port::EPermissionDenied& e) {
    return e.what() + PermissionHint(port::PortDeviceName(comNumber));
  } catch (const port::EAlreadyOpen& e) {
    const auto advice = HolderAdvice(e.Holder());
    return e.what() + (advice ? "\n" + *advice : "");
  } catch (const port::EBadId& e) {
    const std::string note = DriverlessAdapterNote();
    return e.what() + (note.empty() ? "" : "\n" + note);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}
