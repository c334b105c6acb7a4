/*
 * WakeUp posts a message carrying this object's address to the message window; Woken then serves
 * the pending events before it runs posted work.
 */
#include "app/win32/HandOver.h"

#include <iostream>

#include "app/win32/MessageWindow.h"

namespace win32 {

TWin32HandOver::TWin32HandOver() { MessageWindow(); }

void TWin32HandOver::Woken() {
  ServePending();
  RunPosted();
}

void TWin32HandOver::WakeUp() {
  if (!PostMessageA(MessageWindow(), kHandOverMessage, 0, reinterpret_cast<LPARAM>(this)))
    std::cerr << "Tarnel_DozeDodur: waking the user-interface thread failed (error " << GetLastError() << ")\n";
}

}  // namespace win32
