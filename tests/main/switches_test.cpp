// The command-line switches of KorProg.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "main/switches.h"

namespace {

using mainprog::ReadSwitches;
using mainprog::Switches;

// Directories that "exist" for the check; the full form is the upper-case text.
bool FakeCheck(const std::string& path, std::string& full) {
  static const std::set<std::string> existing = {"C:\\A", "C:\\WORK", "D:\\DATA"};
  if (existing.count(path) == 0) return false;
  full = path;
  return true;
}

struct Case {
  std::vector<std::string> params;
  char entry;
  bool anySwitch;
  std::string windowDir;
  std::string dataDir;
  bool expanded;
};

TEST(Switches, TableOfCommandLines) {
  const Case cases[] = {
      {{}, ' ', false, "", "", false},
      {{"/d"}, 'D', true, "", "", false},
      {{"/DC:\\A\\", "/D"}, 'D', true, "C:\\A", "", false},  // trailing backslash removed, kept by a later /D
      {{"/DC:\\NOWHERE"}, 'D', true, "", "", false},        // a directory that does not exist is ignored
      {{"/U", "/A"}, 'A', true, "", "", false},
      {{"/A", "/U"}, 'U', true, "", "", false},
      {{"/Mc:\\work"}, 'M', true, "", "", false},           // the check decides (case is its business)
      {{"/MC:\\WORK", "/A"}, 'A', true, "C:\\WORK", "", false},
      {{"/Z"}, ' ', true, "", "", false},                   // any switch suppresses the notes
      {{"/X"}, ' ', true, "", "", true},
      {{"/x", "/A"}, 'A', true, "", "", true},
      {{"/Xtra"}, ' ', true, "", "", false},                // only "/X" or "/x" exactly
      {{"/LD:\\DATA\\"}, ' ', true, "", "D:\\DATA", false},
      {{"/L"}, ' ', true, "", "", false},
      {{"A", "D:\\DATA"}, ' ', false, "", "", false},       // parameters without "/" do not count
  };
  for (const Case& c : cases) {
    const Switches s = ReadSwitches(c.params, FakeCheck);
    std::string label;
    for (const std::string& p : c.params) label += p + " ";
    EXPECT_EQ(s.entryLetter, c.entry) << label;
    EXPECT_EQ(s.anySwitch, c.anySwitch) << label;
    EXPECT_EQ(s.defaultWindowDirectory, c.windowDir) << label;
    EXPECT_EQ(s.dataDirectory, c.dataDir) << label;
    EXPECT_EQ(s.expandedMemory, c.expanded) << label;
  }
}

}  // namespace
