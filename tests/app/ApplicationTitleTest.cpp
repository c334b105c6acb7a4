// The title the program goes by where no window names it.
#include <gtest/gtest.h>

#include "app/platform/ApplicationTitle.h"

TEST(ApplicationTitle, IsTheFileNameUpToTheFirstDotWithOnlyTheFirstLetterCapital) {
  const std::pair<const char*, const char*> rows[] = {
      {"/usr/local/bin/Tarnel_DozeDodur", "Tarnel_dozedodur"},
      {"build/TOOL.v2.exe", "Tool"},
      {"x", "x"},
      {"lower.case", "lower"},
      {"/opt/.hidden", ""},
  };
  for (const auto& [path, title] : rows) EXPECT_EQ(platform::TitleFromProgramFile(path), title) << path;
}
