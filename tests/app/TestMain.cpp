// The Qt tests run in-process on Qt's offscreen platform, with our platform
// layer wired in as in the program.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>

#include "app/qt/PlatformWiring.h"
#include "tests/app/GuiScript.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Offscreen also when run by hand or listed at build time, and never the
  // machine's real serial devices: tests map their own pseudo-terminals.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  setenv("DOZEDODUR_PORTS", "", 1);
  QApplication application(argc, argv);
  TPlatformWiring wiring;
  guitest::SetHandOver(&wiring.HandOver());
  const int result = RUN_ALL_TESTS();
  guitest::SetHandOver(nullptr);
  return result;
}
