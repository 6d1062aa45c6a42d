// ./kor in a real terminal (tmux): the main menu with its box characters and
// colours, the directory windows with /D, and the terminal given back on Q.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/program_run.h"
#include "support/tmux_session.h"

namespace {

using kortest::TempDir;
using kortest::TmuxSession;

// The command a user types, in a fresh home, then a marker with the exit code.
std::string KorCommand(const TempDir& home, const std::string& switches) {
  return "cd " + kortest::ShellQuote(home.path) + " && XDG_DATA_HOME=" + kortest::ShellQuote(home.Sub("data")) +
         " TERM=xterm-256color " + kortest::ShellQuote(std::string(KOR_SOURCE_DIR) + "/kor") + " " + switches +
         " 2>/dev/null; echo \"KOR EXITED $?\"; sleep 30";
}

TEST(KorInTmux, MainMenuThenQuitGivesTheTerminalBack) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempDir home;
  TmuxSession tmux(KorCommand(home, ""));
  ASSERT_TRUE(tmux.WaitFor("MAIN (BASE) MENU", 120000));
  const auto rows = tmux.Capture();
  ASSERT_GE(rows.size(), 25u);
  const std::u32string menuTop = kortest::DecodeUtf8(rows[12]);
  ASSERT_GE(menuTop.size(), 76u);
  EXPECT_EQ(menuTop[1], U'╔');
  EXPECT_EQ(menuTop[75], U'╗');
  EXPECT_EQ(kortest::DecodeUtf8(rows[2])[0], U'┌');
  EXPECT_EQ(kortest::DecodeUtf8(rows[24])[1], U'╚');
  EXPECT_NE(rows[13].find("Notes about this program"), std::string::npos);
  // Colours: the heading in TitleAttr 0x71 (blue on white), the menu text on blue.
  const auto coloured = tmux.Capture(true);
  EXPECT_NE(coloured[0].find("\x1b[34m\x1b[47m k o r "), std::string::npos) << coloured[0];
  EXPECT_NE(coloured[13].find("\x1b[93m"), std::string::npos) << coloured[13];  // MessageAttr 0x1E

  tmux.SendKeys({"Q"});
  ASSERT_TRUE(tmux.WaitFor("KOR EXITED 0", 10000));
  // The alternate screen is gone: the menu is no longer on the pane.
  for (const std::string& row : tmux.Capture()) EXPECT_EQ(row.find("MAIN (BASE) MENU"), std::string::npos);
}

TEST(KorInTmux, DirectoryWindowsWithArrowsSpaceAndEsc) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  TempDir home;
  mkdir(home.Sub("ALPHA").c_str(), 0755);
  mkdir(home.Sub("ALPHA/INNER").c_str(), 0755);
  TmuxSession tmux(KorCommand(home, "/D"));
  ASSERT_TRUE(tmux.WaitFor("DIRECTORY DETAILS", 120000));
  // The left window shows the start directory: "..", then ALPHA.
  ASSERT_TRUE(tmux.WaitFor("ALPHA", 5000));
  tmux.SendKeys({"Down"});
  tmux.SendKeys({"Space"});
  ASSERT_TRUE(tmux.WaitFor("\\ALPHA", 5000));
  ASSERT_TRUE(tmux.WaitFor("INNER", 5000));
  tmux.SendKeys({"Right"});
  tmux.SendKeys({"Left"});
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("MAIN (BASE) MENU", 5000));
  tmux.SendKeys({"Q"});
  EXPECT_TRUE(tmux.WaitFor("KOR EXITED 0", 10000));
}

}  // namespace
