#pragma once
// The "Receiver health" window: the session of app/healthview shown with
// Win32 controls, its pictures painted with GDI. One at a time, not modal;
// the session starts as soon as it opens and stops when it closes.
#include <windows.h>

#include <functional>
#include <optional>

#include "app/healthview/HealthSession.h"
#include "app/listening/CheckPort.h"

namespace win32 {

// Opens the window on this port, or, without one, on every port there is
// (the receiver is searched on each); or brings the open one to the front.
// onClosed runs once the window has gone and its session has ended.
void OpenHealthWindow(std::optional<listening::TCheckPort> port, healthview::TPortLender lender,
                      std::function<void()> onClosed);

// The open window, for the message loop's keyboard (Tab, Esc); null when
// none is open.
HWND HealthWindowHandle();

// Closes the open window, if any: before the program ends.
void CloseHealthWindow();

}  // namespace win32
