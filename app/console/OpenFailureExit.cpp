#include "app/console/OpenFailureExit.h"

#include "app/OpenFailureNote.h"
#include "app/console/ExitCodes.h"
#include "port/SerialException.h"

namespace console {

int OpenFailureExitCode(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const port::EBadId&) {
    return kExitNoSuchPort;
  } catch (const port::EAlreadyOpen&) {
    return kExitPortBusy;
  } catch (const port::EPermissionDenied&) {
    return kExitPermissionDenied;
  } catch (...) {
    return kExitFailure;
  }
}

int ReportOpenFailure(std::ostream& err, const listening::TCheckPort& port, std::exception_ptr failure) {
  // The system's reason begins with the device, so a port named by its path
  // is not named twice.
  err << "dozedodur-check: cannot open " << (port.name == port.device ? "" : port.name + ": ")
      << OpenFailureReason(port.comNumber, failure) << std::endl;
  return OpenFailureExitCode(failure);
}

}  // namespace console
