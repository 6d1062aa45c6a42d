#include "dirwin/paths.h"

#include <gtest/gtest.h>

namespace {

using namespace dirwin;

TEST(ParentPathTest, RemovesTheLastComponentButNeverTheRoot) {
  EXPECT_EQ("C:\\A", ParentPath("C:\\A\\B"));
  EXPECT_EQ("C:\\", ParentPath("C:\\A"));
  EXPECT_EQ("C:\\", ParentPath("C:\\"));
  EXPECT_EQ("D:\\LONG~1X\\X", ParentPath("D:\\LONG~1X\\X\\Y.Z"));
}

TEST(CompleteChangePathTest, CompletesAnswersAgainstTheCurrentPath) {
  struct Case {
    const char* answer;
    const char* current;
    bool ok;
    const char* completed;
  };
  const Case cases[] = {
      {"D:", "C:\\WORK", true, "D:\\"},               // 1: a drive and a colon
      {"\\TOOLS", "C:\\WORK", true, "C:\\TOOLS"},     // 2: from the root of the drive
      {"\\", "E:\\X\\Y", true, "E:\\"},
      {"..", "C:\\WORK\\SUB", true, "C:\\WORK"},      // 3: the parent
      {"..\\X", "C:\\WORK\\SUB", true, "C:\\WORK\\X"},  // the sibling X
      {"..\\X", "C:\\WORK", true, "C:\\X"},           // the root's backslash is not doubled
      {"..", "C:\\", true, "C:\\"},
      {"..X", "C:\\WORK", false, ""},                 // beeps
      {"X", "C:\\WORK", true, "C:\\WORK\\X"},         // 4: below the current path
      {"X", "C:\\", true, "C:\\X"},
      {"SUB\\DIR", "C:\\WORK", true, "C:\\WORK\\SUB\\DIR"},
      {"D:\\DATA", "C:\\WORK", true, "D:\\DATA"},     // a full path stays
      {"D:DATA", "C:\\WORK", true, "D:DATA"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(c.ok, CompleteChangePath(c.answer, c.current, out)) << c.answer;
    if (c.ok) {
      EXPECT_EQ(c.completed, out) << c.answer << " in " << c.current;
    }
  }
}

}  // namespace
