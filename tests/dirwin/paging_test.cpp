/*
 * Checks how a directory listing is cut into pages and how the cursor travels across them. Fill
 * loads made-up entries into a DirectoryWindow and has PageHome lay out the first page in a
 * LineTable; the paging and cursor functions then update both objects together. Entry indices
 * count from 0 but cursorLine counts from 1, so the entry under the cursor is t.rows[w.cursorLine
 * - 1].
 */
#include "dirwin/paging.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "dirwin_test_support.h"

namespace {

using namespace dirwin;
using dirwintest::Dir;
using dirwintest::File;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new dirwintest::PlatformEnvironment);

std::vector<DirEntry> Files(int n) {
  std::vector<DirEntry> v;
  for (int i = 0; i < n; ++i) v.push_back(File("F" + std::to_string(100 + i)));
  return v;
}
// The count includes "..": Dirs(3) gives "..", D101 and D102.
std::vector<DirEntry> Dirs(int n) {
  std::vector<DirEntry> v{Dir("..")};
  for (int i = 1; i < n; ++i) v.push_back(Dir("D" + std::to_string(100 + i)));
  return v;
}

// Adds up the screen rows in use and checks that an entry starts one row below the end of the one
// before. Two files start at rows 1 and 3 and give 4.
int Rows(const LineTable& t) {
  int rows = 0;
  for (int i = 0; i < t.count; ++i) {
    EXPECT_EQ(rows + 1, t.rows[i].row) << "entries follow each other without gaps";
    rows += t.rows[i].twoLines ? 2 : 1;
  }
  return rows;
}

struct PagingTest : ::testing::Test {
  DirectoryWindow w;
  LineTable t;
  ~PagingTest() override { kit::RecordArrayFree(w.entries); }
  void Fill(const std::vector<DirEntry>& v) {
    dirwintest::FillWindow(w, v);
    PageHome(w, t);
  }
};

TEST_F(PagingTest, PageHoldsTenFilesOrTwentyDirectoriesOrAMixtureOfTwentyRows) {
  struct Case {
    std::vector<DirEntry> entries;
    int firstPageEntries;
  };
  std::vector<DirEntry> mix = Dirs(4);  // "..", 3 directories: 4 rows
  for (const DirEntry& f : Files(9)) mix.push_back(f);
  std::vector<DirEntry> odd = Dirs(3);  // 3 rows, then files: 8 files = 19 rows, a ninth would make 21
  for (const DirEntry& f : Files(9)) odd.push_back(f);
  // A file takes two rows and a directory one, so mix fills 4 + 8 * 2 = 20 rows with 12 entries.
  const Case cases[] = {{Files(10), 10}, {Files(11), 10}, {Dirs(20), 20}, {Dirs(25), 20}, {mix, 12}, {odd, 11}};
  for (const Case& c : cases) {
    Fill(c.entries);
    EXPECT_EQ(c.firstPageEntries, t.count);
    EXPECT_LE(Rows(t), 20);
    EXPECT_EQ(0, w.firstOnPage);
    EXPECT_EQ(c.firstPageEntries - 1, w.lastOnPage);
    EXPECT_EQ(1, w.cursorLine);
  }
}

TEST_F(PagingTest, ForwardPagingShowsEveryVisibleEntryOnceAndSkipsRemovedOnes) {
  // The fixed seed gives the same listing in every run.
  std::mt19937 gen(7);
  std::vector<DirEntry> v = Dirs(1 + int(gen() % 30));
  for (int i = 0; i < 200; ++i) {
    DirEntry f = File("X" + std::to_string(i));
    if (gen() % 5 == 0) f.mark = kMarkRemoved;
    v.push_back(f);
  }
  Fill(v);
  std::set<int32_t> seen;
  for (int page = 0;; ++page) {
    // Ends the test if PageForward never reports the end.
    ASSERT_LT(page, 200);
    EXPECT_LE(Rows(t), 20);
    for (int i = 0; i < t.count; ++i) {
      EXPECT_NE(kMarkRemoved, v[size_t(t.rows[i].index)].mark);
      EXPECT_TRUE(seen.insert(t.rows[i].index).second);
    }
    // Leave before recording the page again: at the end PageForward rebuilds the last page, and
    // its entries would count as duplicates.
    if (PageForward(w, t).hitEnd) break;
  }
  size_t visible = 0;
  for (const DirEntry& e : v) visible += e.mark != kMarkRemoved;
  // With no duplicates and no removed entries in the set, equal counts mean that no visible entry
  // was missed.
  EXPECT_EQ(visible, seen.size());
}

TEST_F(PagingTest, PgDnOnTheLastPageShowsItAgainAndReportsTheEnd) {
  Fill(Files(25));  // pages 0-9, 10-19, 20-24
  EXPECT_FALSE(PageForward(w, t).hitEnd);
  EXPECT_FALSE(PageForward(w, t).hitEnd);
  EXPECT_EQ(20, w.firstOnPage);
  const PageMove m = PageForward(w, t);
  EXPECT_TRUE(m.hitEnd);
  EXPECT_TRUE(m.newPage);
  EXPECT_EQ(24, w.lastOnPage);  // built backward from the last entry
  EXPECT_EQ(15, w.firstOnPage);
  EXPECT_EQ(10, t.count);
  EXPECT_EQ(10, w.cursorLine);  // on the last entry
}

TEST_F(PagingTest, PgUpOnTheFirstPageShowsItAgainAndReportsTheStart) {
  Fill(Files(25));
  const PageMove m = PageBackward(w, t);
  EXPECT_TRUE(m.hitEnd);
  EXPECT_EQ(0, w.firstOnPage);
  EXPECT_EQ(9, w.lastOnPage);
  EXPECT_EQ(1, w.cursorLine);
}

TEST_F(PagingTest, HomeEndUpAndDownMoveAcrossPages) {
  Fill(Files(25));
  PageEnd(w, t);
  EXPECT_EQ(24, w.lastOnPage);
  EXPECT_EQ(15, w.firstOnPage);
  EXPECT_EQ(t.count, w.cursorLine);
  // Down past the last entry: the end; the cursor stays on the last entry.
  EXPECT_TRUE(CursorDown(w, t).hitEnd);
  EXPECT_EQ(24, t.rows[w.cursorLine - 1].index);
  // Up above line 1: the page before, cursor on its last entry.
  w.cursorLine = 1;
  // The page before is built backward from entry 14, so it holds 5-14.
  PageMove m = CursorUp(w, t);
  EXPECT_TRUE(m.newPage);
  EXPECT_FALSE(m.hitEnd);
  EXPECT_EQ(14, t.rows[w.cursorLine - 1].index);
  EXPECT_EQ(5, w.firstOnPage);
  // A move within the page only moves the cursor.
  m = CursorUp(w, t);
  EXPECT_FALSE(m.newPage);
  EXPECT_EQ(13, t.rows[w.cursorLine - 1].index);
  // Down at the bottom of a page: the next page, cursor on its first entry.
  w.cursorLine = t.count;
  m = CursorDown(w, t);
  EXPECT_TRUE(m.newPage);
  EXPECT_EQ(15, t.rows[w.cursorLine - 1].index);
  PageHome(w, t);
  EXPECT_EQ(0, w.firstOnPage);
  EXPECT_EQ(1, w.cursorLine);
}

TEST_F(PagingTest, BeginPageAtPutsTheEntryFirst) {
  Fill(Files(25));
  BeginPageAt(w, t, 17);
  EXPECT_EQ(17, w.firstOnPage);
  EXPECT_EQ(17, t.rows[0].index);
  // Entries 17-24 make 8; unlike PgDn at the end, the page is not filled up with earlier entries.
  EXPECT_EQ(8, t.count);
}

TEST_F(PagingTest, AnEmptyListingHasAnEmptyPage) {
  Fill({});
  EXPECT_EQ(0, t.count);
  EXPECT_TRUE(PageForward(w, t).hitEnd);
  EXPECT_TRUE(CursorDown(w, t).hitEnd);
  EXPECT_EQ(0, t.count);
  // cursorLine stays 1 although no row exists, so check t.count before using it as an index.
  EXPECT_EQ(1, w.cursorLine);
}

}  // namespace
