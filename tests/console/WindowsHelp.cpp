// Prints dozedodur-check's --help in Windows' words, built for this machine,
// so that the agreement test reads the Windows help without Wine.
#include <iostream>

#include "app/console/CheckOptions.h"

int main() {
  std::cout << console::CheckHelp();
  return 0;
}
