/*
 * Drives the help window with scripted keys and checks what was on the screen at chosen moments.
 * The fixture writes a small help file into a temporary directory, which a test may overwrite
 * before it picks a topic and calls Run. The key script marks the moments to keep with <dump>; Run
 * hands back the dumped text and Screen cuts one numbered dump out of it. Kit state and injected
 * faults outlive a single test, so both are reset before and after each one.
 */
#include "kit/help.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/fault.h"
#include "platform/heap.h"
#include "support/kit_screen.h"

namespace con = platform::console;

namespace {

// Topic 3 has five pages, topic 4 one page of two lines.
class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kortest::ResetKit();
    platform::ResetFaults();
    kit::SetHelpDirectory(kortest::DosDirectoryOf(dir.path));
    WriteHelp(kortest::HelpFileBytes({
        {3, {"Page one", "Page two", "Page three", "Page four", "Page five"}},
        {4, {"Only page\r\nSecond line"}},
    }));
    // The pattern goes on last, after all other setup, so that before holds exactly the screen
    // that help has to put back when it closes.
    kortest::FillPattern();
    before = kortest::ScreenBytes();
  }
  void TearDown() override {
    platform::ResetFaults();
    kortest::ResetKit();
  }

  void WriteHelp(const std::string& bytes) { kortest::WriteFile(dir.Sub("Help.Dta"), bytes); }

  // Runs ShowHelp on the topic with the keys; the screens it dumped.
  std::string Run(uint8_t topic, const std::string& keys, const std::string& title = "MAP") {
    kortest::ScreenDumps dumps;
    kit::HelpContext = topic;
    kortest::UseKeys(keys);
    kit::ShowHelp(true, title);
    // Checked here so that each test using Run also proves that help left the topic alone, closed
    // its windows and restored the screen beneath them.
    EXPECT_EQ(kit::HelpContext, topic);
    EXPECT_EQ(kit::OpenWindowCount(), 0);
    EXPECT_EQ(kortest::ScreenBytes(), before);
    return dumps.Text();
  }

  // The dumped screen number n (from 1).
  static std::string Screen(const std::string& dumps, int n) {
    // The blank after the number keeps a search for screen 1 from stopping at screen 10.
    const size_t start = dumps.find("=== screen " + std::to_string(n) + " ");
    // A dump that was never made gives an empty string, so a test can also check that help ended
    // before a given <dump>.
    if (start == std::string::npos) return {};
    const size_t end = dumps.find("=== screen " + std::to_string(n + 1) + " ");
    return dumps.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }

  kortest::TempDir dir;
  std::string before;
};

TEST_F(HelpTest, EndShowsTheLastPageAndPgUpThePageBefore) {
  const std::string dumps = Run(3, "<dump><End><dump><PgUp><dump><Esc>");
  EXPECT_NE(Screen(dumps, 1).find("═ MAP HELP ═"), std::string::npos);
  EXPECT_NE(Screen(dumps, 1).find("║Page one "), std::string::npos);
  EXPECT_NE(Screen(dumps, 1).find("║ Press ▼; ▲; Home; End or Esc : "), std::string::npos);
  EXPECT_NE(Screen(dumps, 2).find("║Page five "), std::string::npos);
  EXPECT_NE(Screen(dumps, 3).find("║Page four "), std::string::npos);
  EXPECT_EQ(Screen(dumps, 3).find("Page five"), std::string::npos);
}

TEST_F(HelpTest, KeysThatWouldLeaveThePagesDoNothing) {
  // Page by page: three keys are ignored on page 1, then Down, x and F5 lead to pages 2, 3 and 4.
  // End goes to page 5, where q and PgDn have no effect, and Home returns to page 1.
  const std::string dumps = Run(3, "<Home><Up><PgUp><dump><Down>x<F5><dump><End>q<PgDn><dump><Home><dump><Esc>");
  EXPECT_NE(Screen(dumps, 1).find("║Page one "), std::string::npos);
  EXPECT_NE(Screen(dumps, 2).find("║Page four "), std::string::npos);  // any other key: next page
  EXPECT_NE(Screen(dumps, 3).find("║Page five "), std::string::npos);
  EXPECT_NE(Screen(dumps, 4).find("║Page one "), std::string::npos);
}

TEST_F(HelpTest, OnePageTopicWaitsForEsc) {
  const std::string dumps = Run(4, "x<Down><PgDn><End><Home><dump><Esc>q", "CONVENTIONS");
  const std::string screen = Screen(dumps, 1);
  EXPECT_NE(screen.find("═ CONVENTIONS HELP ═"), std::string::npos);
  EXPECT_NE(screen.find("║Only page "), std::string::npos);
  EXPECT_NE(screen.find("║Second line "), std::string::npos);
  // The q behind <Esc> must still be waiting. Had an earlier key closed the window, ReadKey would
  // deliver that key's successor instead.
  EXPECT_EQ(con::ReadKey(), 'q');  // help ended at Esc, not before
}

TEST_F(HelpTest, TitleWithoutTheHelpWordAndCut) {
  kortest::ScreenDumps dumps;
  kit::HelpContext = 4;
  kortest::UseKeys("<dump><Esc>");
  // Calls ShowHelp directly because Run passes true, which appends the word HELP. Of the 40
  // letters, 35 remain in the frame.
  kit::ShowHelp(false, std::string(40, 'T'));
  EXPECT_NE(dumps.Text().find("═ " + std::string(35, 'T') + " ═"), std::string::npos);
}

TEST_F(HelpTest, NoHelpWhileHelpContextIs255) {
  kit::HelpContext = 255;
  kit::ShowHelp(true, "X");  // no keys: reading one would end the test program
  EXPECT_EQ(kortest::ScreenBytes(), before);
}

TEST_F(HelpTest, MissingOrDamagedFileGivesNotFound) {
  const std::string good = kortest::HelpFileBytes({{5, {"Text"}}});
  std::string tooManyPages = good;
  // The file starts with 255 index entries of 4 bytes, so byte 1020 is the page count of the first
  // stored topic, here topic 5.
  tooManyPages[4 * 255] = static_cast<char>(200);  // claims 200 pages
  std::string indexPastEnd = good;
  // The entry of topic 5 lies at byte 20, lowest byte first, and now reads 0x7FFFFFF0, far beyond
  // the end of the file.
  indexPastEnd.replace(4 * 5, 4, std::string("\xF0\xFF\xFF\x7F", 4));
  std::string zeroPages = good;
  zeroPages[4 * 255] = 0;
  // The cut at 900 bytes falls inside the 1020-byte index; the empty string stands for a file of
  // length zero.
  for (const std::string& bytes : {good.substr(0, 900), tooManyPages, indexPastEnd, zeroPages, std::string()}) {
    WriteHelp(bytes);
    const std::string dumps = Run(5, "<dump>x");
    EXPECT_NE(dumps.find("═ HELP FILE NOT FOUND ═"), std::string::npos) << bytes.size();
    EXPECT_NE(dumps.find("║  To continue - press any key : "), std::string::npos);
  }
}

TEST_F(HelpTest, NoHelpFileGivesNotFound) {
  kortest::TempDir empty;
  kit::SetHelpDirectory(kortest::DosDirectoryOf(empty.path));
  EXPECT_NE(Run(3, "<dump>x").find(" HELP FILE NOT FOUND "), std::string::npos);
}

TEST_F(HelpTest, PageOffsetPastTheEndGivesFaulty) {
  std::string bytes = kortest::HelpFileBytes({{5, {"Page one", "Page two"}}});
  // Skips the index, the count byte and the first table entry. Page 1 keeps its good offset, so
  // the error must appear only when PgDn asks for page 2.
  bytes.replace(4 * 255 + 1 + 4, 4, std::string("\x00\x00\x00\x01", 4));  // page 2 at 16 MiB
  WriteHelp(bytes);
  const std::string dumps = Run(5, "<dump><PgDn><dump>x");
  EXPECT_NE(Screen(dumps, 1).find("║Page one "), std::string::npos);
  EXPECT_NE(Screen(dumps, 2).find("═ HELP FILE FAULTY ═"), std::string::npos);
}

TEST_F(HelpTest, ReadFailureGivesFaulty) {
  std::string error;
  ASSERT_TRUE(platform::ConfigureFaults("read@4=100", error)) << error;  // index, count, table, page
  const std::string dumps = Run(3, "<dump>x");
  EXPECT_NE(dumps.find("═ HELP FILE FAULTY ═"), std::string::npos);
}

TEST_F(HelpTest, F1InsideHelpDoesNothing) {
  WriteHelp("");
  // The message waits for any key, yet neither F1 key may count as one: if it did, help would
  // close before <dump> and screen 1 would be empty.
  const std::string dumps = Run(3, "<F1><S-F1><dump>x");
  EXPECT_NE(Screen(dumps, 1).find(" HELP FILE NOT FOUND "), std::string::npos);
  EXPECT_EQ(Screen(dumps, 1).find(" MAP HELP "), std::string::npos);
  EXPECT_EQ(Screen(dumps, 2), "");
}

TEST_F(HelpTest, LowMemoryGivesTheMemoryMessage) {
  kit::TakeHeapReserve();
  ASSERT_TRUE(kit::HeapReserveComplete());
  // Puts the budget 1000 bytes below what is already in use, so nothing can be allocated until the
  // reserve is given back.
  platform::SetHeapBudget(platform::HeapBudget() - platform::MaxAvail() - 1000);
  // The window opens only because the reserve makes room for it. Closing it under the lowered
  // budget leaves the reserve incomplete, the state in which ShowHelp must refuse.
  ASSERT_TRUE(kit::OpenWindow(1, 1, 10, 3, "", 0x70, 0x07));
  kit::CloseWindow();  // the reserve is taken again, smaller
  ASSERT_FALSE(kit::HeapReserveComplete());
  const std::string dumps = Run(3, "<dump>x");
  EXPECT_NE(dumps.find("═ MEMORY ═"), std::string::npos);
  EXPECT_NE(dumps.find("║Insufficient memory avail - press any key : "), std::string::npos);
}

}  // namespace
