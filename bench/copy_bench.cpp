// Copies one directory of 2,000 files of 1 KB to 8 MB (about 1 GB) from the
// left directory window to the right one with the unconditional copy (O),
// headless, and compares the wall time with `cp -a` of the same files on the
// same file system, with a warm cache. Each side runs three times; the best
// time counts.
//   bench_copy_bench [HOST_DIR]   (default: a directory under /tmp)
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dirwin/copy_engine.h"
#include "dirwin/listing.h"
#include "dirwin/model.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 2000;

// 1 KB * 8192^((i / 1999)^2): 1 KB to 8 MB, about 0.93 GiB in all.
int64_t SizeOf(int i) { return int64_t(1024.0 * std::pow(8192.0, std::pow(i / double(kFiles - 1), 2.0))); }

int64_t MakeSources(const std::string& dir) {
  fs::create_directories(dir);
  std::string block(1 << 20, '\0');
  for (size_t k = 0; k < block.size(); ++k) block[k] = char(k * 31 + k / 4093);
  int64_t total = 0;
  for (int i = 0; i < kFiles; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/F%05d.DAT", i);
    std::ofstream out(dir + name, std::ios::binary);
    for (int64_t left = SizeOf(i); left > 0; left -= int64_t(block.size())) {
      out.write(block.data(), std::streamsize(std::min<int64_t>(left, int64_t(block.size()))));
    }
    total += SizeOf(i);
  }
  return total;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double RunCp(const std::string& src, const std::string& dst) {
  fs::remove_all(dst);
  sync();  // no dirty pages of the run before slow this one down
  const auto t0 = Clock::now();
  const std::string cmd = "cp -a '" + src + "' '" + dst + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  return Seconds(t0, Clock::now());
}

void ReadWindow(int side, const std::string& hostDir) {
  dirwin::DirectoryWindow& w = dirwin::Windows().windows[side];
  w.path = platform::DosPathOfHost(hostDir);
  platform::ChDir(w.path);
  platform::IoResult();
  dirwin::LoadListing(w);
}

// The copy as the key loop runs it: select all, O, re-read the other window.
double RunKor(const std::string& src, const std::string& dst) {
  fs::remove_all(dst);
  fs::create_directories(dst);
  dirwin::Windows().sortBudget = dirwin::ComputeSortBudget();
  ReadWindow(dirwin::kRightWindow, dst);
  ReadWindow(dirwin::kLeftWindow, src);
  dirwin::Windows().active = dirwin::kLeftWindow;
  dirwin::DirectoryWindow& w = dirwin::ActiveWindow();
  for (int32_t i = 0; i <= w.lastIndex; ++i) {
    dirwin::DirEntry e;
    dirwin::ReadEntry(w, i, e);
    if (e.size >= 0) e.mark = dirwin::kMarkSelected;
    dirwin::WriteEntry(w, i, e);
  }
  sync();
  const auto t0 = Clock::now();
  dirwin::CopySelected('O', false);
  platform::ChDir(dirwin::OtherWindow().path);
  platform::IoResult();
  dirwin::LoadListing(dirwin::OtherWindow());
  const double s = Seconds(t0, Clock::now());
  int32_t files = 0;
  for (int32_t i = 0; i <= dirwin::OtherWindow().lastIndex; ++i) {
    dirwin::DirEntry e;
    dirwin::ReadEntry(dirwin::OtherWindow(), i, e);
    files += e.size >= 0 ? 1 : 0;
  }
  if (files != kFiles) std::fprintf(stderr, "copy incomplete: %d files\n", files);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("KOR_DISPLAY", "headless", 1);
  setenv("KOR_DRIVES", "C=/", 1);
  platform::Startup(0, nullptr, "BENCH.EXE");
  kit::InstallHeapErrorHook();
  kit::SetupScreen();
  kit::TakeHeapReserve();
  kit::SelectColourSet();
  const std::string base = argc > 1 ? argv[1] : "/tmp/kor_copy_bench";
  const std::string src = base + "/SRC";
  fs::remove_all(base);
  const int64_t total = MakeSources(src);
  std::printf("%d files, %.1f MiB\n", kFiles, double(total) / (1 << 20));
  RunCp(src, base + "/WARM");  // warm the cache
  fs::remove_all(base + "/WARM");
  double cp = 1e9, kor = 1e9;
  for (int round = 0; round < 3; ++round) {
    cp = std::min(cp, RunCp(src, base + "/CP"));
    kor = std::min(kor, RunKor(src, base + "/KOR"));
  }
  std::printf("cp -a: %.3f s\nkor O: %.3f s\nratio: %.2f\n", cp, kor, kor / cp);
  fs::remove_all(base);
  return 0;
}
