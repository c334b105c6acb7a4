// What a careless build imports: calls that Windows 7 SP1 lacks, and a DLL
// it lacks. The import check must name each of them.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#undef WINVER
#define WINVER 0x0A00
#include <windows.h>

#include <shellscalingapi.h>

int main() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  UINT x = 0;
  UINT y = 0;
  GetDpiForMonitor(MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTOPRIMARY), MDT_EFFECTIVE_DPI, &x, &y);
  return static_cast<int>(GetDpiForWindow(GetDesktopWindow()) + x + y + now.dwLowDateTime);
}
