// Keeps one Wine process alive while the Win32 tests run, so that each test
// program starts in a tenth of a second instead of a second and a half. Ends
// by itself after half an hour in case nobody stops it.
#include <windows.h>

int main() {
  Sleep(30 * 60 * 1000);
  return 0;
}
