// Opening a directory of 20,000 files in a directory window (read, sort,
// first page drawn, headless) against `ls -l` of the same directory to
// /dev/null, warm cache; then paging through it with PgDn to its end.
//   bench_dirwin_open [FILES]
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dirwin/draw.h"
#include "dirwin/model.h"
#include "dirwin/paging.h"
#include "dirwin/show.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/dos.h"
#include "platform/program.h"

// Times five rounds of ls against ShowWindow on the same directory, then a run of page moves to
// the end of the list. main creates the files under /tmp, maps the host path to a DOS path and
// lists the directory once untimed, so that neither side pays for a cold cache. The samples go
// into vectors that Median reduces to one figure. The paging loop works on window 0 and the shared
// line table as the last ShowWindow left them, so it has to come after the opening rounds.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the vector by value because sorting reorders it. It must not be empty; with an even count
// the upper of the two middle values is returned, so 4 samples give the third smallest.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs "ls -l DIR" with its output to /dev/null; milliseconds.
double TimeLs(const std::string& dir) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {"ls", "-l", dir.c_str(), nullptr};
  // The clock runs from before the spawn until waitpid returns, so creating the process is part of
  // the ls figure.
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "ls", &actions, nullptr, const_cast<char**>(argv), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = Ms(Clock::now() - start);
  posix_spawn_file_actions_destroy(&actions);
  return ms;
}

std::string MakeDirectory(int files) {
  char pattern[] = "/tmp/kor-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  for (int i = 0; i < files; ++i) {
    char name[32];
    // 7919 is prime, so unless files is a multiple of it, each number below files turns up once,
    // in scattered order: with 20000 files, i = 3 gives 23757 % 20000 = 3757. The files are
    // therefore not created in name order.
    std::snprintf(name, sizeof name, "/F%07d.DAT", (i * 7919) % files);
    FILE* f = std::fopen((dir + name).c_str(), "w");
    if (f != nullptr) std::fclose(f);
  }
  return dir;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
  setenv("KOR_DISPLAY", "headless", 1);
  setenv("KOR_DRIVES", "C=/", 1);
  char* args[] = {argv[0], nullptr};
  platform::Startup(1, args, "KORPROG.EXE");
  kit::SetupScreen();
  kit::TakeHeapReserve();
  kit::SelectColourSet();
  const std::string host = MakeDirectory(files);
  const std::string dos = platform::DosPathOfHost(host);
  TimeLs(host);  // warm the cache

  std::vector<double> ls, open;
  dirwin::OpenDirectoryScreen();
  dirwin::Windows().sortBudget = 5040;
  for (int run = 0; run < 5; ++run) {
    ls.push_back(TimeLs(host));
    // Cleared ahead of the clock, so that the window does not count as loaded from the round
    // before.
    dirwin::Windows().windows[0].loaded = false;
    const auto start = Clock::now();
    dirwin::ShowWindow(0, dos, "");
    open.push_back(Ms(Clock::now() - start));
  }
  std::printf("directory of %d files\n", files);
  std::printf("ls -l > /dev/null:      median %.1f ms\n", Median(ls));
  std::printf("open to first page:     median %.1f ms (%.2fx ls -l)\n", Median(open), Median(open) / Median(ls));

  std::vector<double> pages;
  dirwin::DirectoryWindow& w = dirwin::Windows().windows[0];
  dirwin::LineTable& t = dirwin::Windows().lineTable;
  for (;;) {
    const auto start = Clock::now();
    const dirwin::PageMove m = dirwin::PageForward(w, t);
    dirwin::DrawEntries(0, t);
    pages.push_back(Ms(Clock::now() - start));
    // The page that reports the end is drawn and timed before the loop stops, so pages holds at
    // least one sample for Median and max_element.
    if (m.hitEnd) break;
  }
  std::printf("PgDn to the end:        %zu pages, median %.3f ms, worst %.3f ms per page\n", pages.size(),
              Median(pages), *std::max_element(pages.begin(), pages.end()));
  std::filesystem::remove_all(host);
  platform::Halt(0);
}
