// Enumerates a directory of 100,000 files through FindFirst/FindNext (DOS
// names, attributes, sizes, dates) and compares with `ls -lU` of the same
// directory to /dev/null, warm cache, best of several runs.
//
//   bench_findfirst_bench [FILES]
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "platform/internal/dos_startup.h"
#include "platform/internal/names.h"

namespace {

// Compares ls, run through the shell, with a FindFirst/FindNext loop over the same files seen as
// C:\BIG. main builds the directory under a fresh temporary root and names that root as drive C in
// KOR_DRIVES, which has to happen before DosStartup. Each of the five runs walks the directory
// twice, first after InvalidateDirView and then without it, which separates the cost of a new
// listing from that of one already held. The smallest time of each kind is printed.
double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A mix of 8.3 names, lower-case names and long names, as home directories have.
std::string NameOf(int i) {
  // The number in each name keeps the names distinct even where case is ignored: 4 gives F4.DAT, 5
  // gives f5.txt and 6 gives the long name with 6 in it.
  switch (i % 4) {
    case 0: return "F" + std::to_string(i) + ".DAT";
    case 1: return "f" + std::to_string(i) + ".txt";
    case 2: return "Long file name " + std::to_string(i) + ".document";
    default: return "photo_" + std::to_string(i) + ".jpeg";
  }
}

// Callback for nftw. A nonzero result of remove ends the walk at the first failure. FTW_DEPTH is
// needed with it, since a directory can be removed only after its contents.
int Remove(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
  char tmpl[] = "/tmp/korbench.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  const std::string root = tmpl;
  const std::string dir = root + "/big";
  mkdir(dir.c_str(), 0755);
  for (int i = 0; i < files; ++i) {
    const int fd = open((dir + "/" + NameOf(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return 1;
    // Files 0, 7, 14 and so on get 10 bytes and the others stay empty, so the sizes are not all
    // alike.
    if (i % 7 == 0 && write(fd, "some bytes", 10) != 10) return 1;
    close(fd);
  }
  setenv("KOR_DRIVES", ("C=" + root).c_str(), 1);
  std::string error;
  if (!platform::internal::DosStartup(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  usleep(50000);  // let the directory's time stamp settle so listings are trusted
  const std::string ls = "ls -lU " + dir + " > /dev/null";
  double bestLs = 1e9;
  double bestFind = 1e9;
  double bestCached = 1e9;
  long found = 0;
  for (int run = 0; run < 5; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    if (std::system(ls.c_str()) != 0) return 1;
    bestLs = std::min(bestLs, Seconds(t0));
    for (int cached = 0; cached < 2; ++cached) {
      // Done before the clock is read, so only the search itself is timed.
      if (cached == 0) platform::internal::InvalidateDirView(dir);
      t0 = std::chrono::steady_clock::now();
      platform::SearchRec rec;
      long n = 0;
      int64_t bytes = 0;
      for (platform::FindFirst("C:\\BIG\\*.*", platform::faAnyFile, rec); platform::DosError() == 0;
           platform::FindNext(rec)) {
        ++n;
        bytes += rec.size + rec.time % 2 + rec.attr % 2;
      }
      const double t = Seconds(t0);
      if (cached == 0) bestFind = std::min(bestFind, t);
      else bestCached = std::min(bestCached, t);
      // Uses the sum from the loop, so that reading the size, time and attributes of each record
      // has a result that counts.
      found = n + (bytes < 0 ? 1 : 0);
    }
  }
  std::printf("files: %d (found %ld with . and ..)\n", files, found);
  std::printf("ls -lU:                          %.1f ms\n", bestLs * 1000);
  std::printf("FindFirst/FindNext, new listing: %.1f ms (%.2f x ls -lU)\n", bestFind * 1000, bestFind / bestLs);
  std::printf("FindFirst/FindNext, cached view: %.1f ms (%.2f x ls -lU)\n", bestCached * 1000, bestCached / bestLs);
  nftw(root.c_str(), Remove, 16, FTW_DEPTH | FTW_PHYS);
  return 0;
}
