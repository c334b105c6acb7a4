#pragma once
// The logo: the program's JPEG resource decoded by the system's imaging
// component into a bitmap of the picture's own size.
#include <windows.h>

namespace win32 {

// Throws std::runtime_error with the step that failed and the system's code.
HBITMAP DecodeJpegResource(int id);

}  // namespace win32
