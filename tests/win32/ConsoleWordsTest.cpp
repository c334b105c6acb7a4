// The console check's help and hints on Windows name what a Windows user
// has: COM ports, \\.\COMn, Ctrl+C and the console window.
#include <gtest/gtest.h>

#include <string>

#include "app/console/CheckOptions.h"
#include "app/console/PlatformWords.h"

namespace console {
namespace {

TEST(ConsoleWords, TheHelpAndHintsSpeakWindows) {
  const std::string texts = CheckHelp() + PlatformWords().noPortHint;
  for (const char* posix : {"DOZEDODUR_PORTS", "/dev/", "SIGTERM", "SIGHUP", "signal N"})
    EXPECT_EQ(texts.find(posix), std::string::npos) << posix;
  for (const char* windows : {"COM1", "\\\\.\\COM7", "Ctrl+C", "console window", "\"\\\\\\\\.\\\\COM1\""})
    EXPECT_NE(texts.find(windows), std::string::npos) << windows;
  EXPECT_EQ(texts.find('{'), texts.find("{\"port\"")) << "a word left out of the help";
}

}  // namespace
}  // namespace console
