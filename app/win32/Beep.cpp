/*
 * Forwards to the Win32 call; the leading :: prevents endless recursion.
 */
#include "app/platform/Beep.h"

#include <windows.h>

namespace platform {

void MessageBeep(unsigned type) { ::MessageBeep(type); }

}  // namespace platform
