#include "app/platform/Beep.h"

#include <QApplication>

namespace platform {

// Qt has only the one beep, so the type selects nothing.
void MessageBeep(unsigned /*type*/) { QApplication::beep(); }

}  // namespace platform
