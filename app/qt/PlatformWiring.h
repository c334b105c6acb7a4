#pragma once
// Wires our Qt layer into the port and packet layers for as long as it
// lives: the detectors' hand-over, the application exception handler, the
// port's wait hook and its "Select Port" prompt.
#include "app/qt/QtHandOver.h"

class TPlatformWiring {
public:
  // Create on the user-interface thread, after the application object.
  TPlatformWiring();
  ~TPlatformWiring();
  TPlatformWiring(const TPlatformWiring&) = delete;
  TPlatformWiring& operator=(const TPlatformWiring&) = delete;

  platform::TQtHandOver& HandOver() { return handOver_; }

private:
  platform::TQtHandOver handOver_;
};
