// Sorts 1,000,000 records of 24 bytes (random keys) with SortWorkFile, with
// the finders' memory limit (the work file is used) and with an unlimited
// limit, and times GNU sort (LC_ALL=C) on the same records as 1,000,000
// fixed-width lines. Usage: bench_sort_bench [records]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kit/sort_engine.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace {

// Sorts the same random records with the program's sort engine under two memory limits and with
// GNU sort, then prints the ratios of the times. One Bench serves as the context of the engine's
// callbacks: PutRecords feeds its records in, RecordLess orders them, and GetRecords takes them
// back while checking order and count. Each record ends in a newline, so main can write the whole
// block unchanged as the text file for GNU sort. The work directory is set before the first engine
// run.
constexpr uint16_t kRecordSize = 24;  // 16 hex digits of key, 7 of payload, newline

// The records to sort and what the output procedure saw.
struct Bench {
  // Holds count * kRecordSize bytes back to back, with no null at the end of a record, so the
  // records must be handled by length and not as C strings.
  std::vector<char> records;
  size_t count = 0;
  size_t received = 0;
  bool ordered = true;
};

void PutRecords(void* context) {
  auto* bench = static_cast<Bench*>(context);
  for (size_t i = 0; i < bench->count; ++i) kit::SortPut(&bench->records[i * kRecordSize]);
}

// memcmp compares bytes as unsigned values, which is also the order LC_ALL=C gives these ASCII
// lines. The newline is the same in all records and never decides.
bool RecordLess(const void* a, const void* b, void*) { return std::memcmp(a, b, kRecordSize) < 0; }

void GetRecords(void* context) {
  auto* bench = static_cast<Bench*>(context);
  char previous[kRecordSize] = {};
  char item[kRecordSize];
  while (!kit::SortDone()) {
    kit::SortGet(item);
    // The first item is left out because previous holds no record yet. Equal neighbours are in
    // order; only a larger predecessor clears the flag, which then stays cleared for the rest of
    // the run.
    if (bench->received > 0 && std::memcmp(previous, item, kRecordSize) > 0) bench->ordered = false;
    std::memcpy(previous, item, kRecordSize);
    ++bench->received;
  }
}

void MakeRecords(Bench& bench, size_t count) {
  static const char kHex[] = "0123456789abcdef";
  // The fixed seed gives the same records for the same count, so that results of separate runs can
  // be compared.
  std::mt19937_64 gen(20240601);
  bench.count = count;
  bench.records.resize(count * kRecordSize);
  for (size_t i = 0; i < count; ++i) {
    char* r = &bench.records[i * kRecordSize];
    uint64_t key = gen();
    // Fills the digits from right to left, lowest four bits first, and keeps leading zeros: a key
    // of 0x2a becomes fourteen zeros and then 2a. At this fixed width the byte order of the text
    // is the order of the numbers.
    for (int d = 15; d >= 0; --d, key >>= 4) r[d] = kHex[key & 15];
    for (int p = 16; p < 23; ++p) r[p] = static_cast<char>('a' + gen() % 26);
    r[23] = '\n';
  }
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The limit is a global of the engine and stays set after the run. The time includes the put and
// get callbacks, and so the order check too. Output passes only if it is in order and the number
// received equals count, so a lost record shows even when the rest is sorted.
double RunEngine(Bench& bench, int32_t limit, const std::string& label) {
  kit::SortMemoryLimit = limit;
  bench.received = 0;
  bench.ordered = true;
  const auto start = std::chrono::steady_clock::now();
  const uint16_t status = kit::SortWorkFile(kRecordSize, PutRecords, RecordLess, GetRecords, &bench);
  const double seconds = Seconds(start);
  const kit::SortStats& s = kit::SortStatistics();
  std::printf("%-28s status %u  %.3f s  pages of %u blocks (%u items)  work file %s  "
              "page reads %llu  page writes %llu  %s\n",
              label.c_str(), status, seconds, s.pages.blocks, s.pages.itemsPerPage,
              s.spilled ? "used" : "not used", static_cast<unsigned long long>(s.pageReads),
              static_cast<unsigned long long>(s.pageWrites),
              bench.ordered && bench.received == bench.count ? "ordered, complete" : "WRONG OUTPUT");
  return seconds;
}

// The time covers the shell that std::system starts and the reading of the lines file, whereas the
// engine gets its records from memory.
double RunGnuSort(const std::string& linesFile, const char* options, const std::string& label) {
  const std::string command = std::string("LC_ALL=C sort ") + options + " -o /dev/null " + linesFile;
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = Seconds(start);
  std::printf("%-28s rc %d  %.3f s\n", label.c_str(), rc, seconds);
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  setenv("KOR_DISPLAY", "headless", 1);
  setenv("KOR_DRIVES", "C=/", 1);
  platform::Startup(0, nullptr, "SORTBNCH.EXE");

  char pattern[] = "/tmp/korsortbench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  kit::SetSortWorkDirectory(platform::DosPathOfHost(dir) + "\\");

  Bench bench;
  MakeRecords(bench, count);
  const std::string linesFile = dir + "/lines.txt";
  FILE* out = std::fopen(linesFile.c_str(), "wb");
  if (out == nullptr) return 1;
  std::fwrite(bench.records.data(), 1, bench.records.size(), out);
  // Closing flushes the buffered data, which has to be in the file before GNU sort reads it.
  std::fclose(out);

  std::printf("%zu records of %u bytes, work directory %s\n", count, kRecordSize, dir.c_str());
  const double finders = RunEngine(bench, 196563, "SortWorkFile limit 196563");
  // The largest int32_t, which is the type of the limit.
  const double unlimited = RunEngine(bench, 2147483647, "SortWorkFile limit 2^31-1");
  const double gnu = RunGnuSort(linesFile, "", "GNU sort");
  const double gnuOne = RunGnuSort(linesFile, "--parallel=1", "GNU sort --parallel=1");
  std::printf("ratio to GNU sort: %.2f (limit 196563), %.2f (unlimited); to one-thread GNU sort: %.2f\n",
              finders / gnu, unlimited / gnu, finders / gnuOne);
  std::filesystem::remove_all(dir);
  return 0;
}
