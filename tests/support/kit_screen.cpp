/*
 * Sets up the kit under test and reads back what it drew, working directly on the platform layer's
 * video memory, key script and environment variables. A typical test calls ResetKit, loads its
 * keys with UseKeys, runs a dialogue and then compares cells, rows or the whole screen. SpeakerLog
 * and ScreenDumps each point an environment variable at a file in their own temporary directory
 * and read that file on demand. HelpFileBytes builds help data in memory, and DosDirectoryOf
 * starts the DOS layer on its first call.
 */
#include "support/kit_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "kit/colours.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/internal/dos_startup.h"
#include "platform/internal/script.h"
#include "platform/video.h"

namespace kortest {

namespace {

// Each cell takes two bytes, character then attribute. With 80 columns, column 3 of row 2 lies at
// (80 + 2) * 2 = 164.
const uint8_t* Cell(int column, int row) {
  return platform::VideoMemory() + ((row - 1) * platform::Bios().columns + (column - 1)) * 2;
}

}  // namespace

void UseKeys(const std::string& keys) {
  // The directory lives until the process ends, and the counter gives each call a file of its own.
  static TempDir dir;
  static int n = 0;
  const std::string file = dir.Sub("keys" + std::to_string(++n));
  WriteFile(file, keys);
  std::string error;
  if (!platform::internal::LoadKeyScript(file, error)) ADD_FAILURE() << error;
}

uint8_t CellChar(int column, int row) { return Cell(column, row)[0]; }
uint8_t CellAttr(int column, int row) { return Cell(column, row)[1]; }

std::string RowText(int row, int column, int count) {
  std::string text;
  // Stops at the right edge, so a count that is too large gives a shorter string instead of
  // running into the next row.
  for (int c = column; c < column + count && c <= platform::Bios().columns; ++c) {
    text.push_back(static_cast<char>(CellChar(c, row)));
  }
  return text;
}

std::string ScreenBytes() {
  const auto& bios = platform::Bios();
  return std::string(reinterpret_cast<const char*>(platform::VideoMemory()),
                     static_cast<size_t>(bios.rows) * bios.columns * 2);
}

void FillPattern() {
  const auto& bios = platform::Bios();
  uint8_t* video = platform::VideoMemory();
  // The two cycles, 26 and 7, share no factor, so a character and attribute pair repeats only
  // after 182 cells. Cell 80 gets 'C' and attribute 4.
  for (int i = 0; i < bios.rows * bios.columns; ++i) {
    video[i * 2] = static_cast<uint8_t>('A' + i % 26);
    video[i * 2 + 1] = static_cast<uint8_t>(1 + i % 7);
  }
}

void ResetKit() {
  while (kit::OpenWindowCount() > 0) kit::CloseWindow();
  platform::SetHeapBudget(64 * 1024 * 1024);
  platform::console::TextMode(platform::console::kCO80);
  platform::console::TextAttr() = 0x07;
  platform::Bios().keyboardFlags = 0;
  kit::SelectMonochromeSet();
  kit::LastKey = 0;
  kit::TerminateRequested = false;
  kit::EndReason = 0;
  kit::HelpContext = 255;
}

// The member dir is built before this body runs, so the path exists when the variable is set. The
// variable belongs to the whole process, so only one log should live at a time.
SpeakerLog::SpeakerLog() { setenv("KOR_SPEAKER_LOG", dir.Sub("speaker.log").c_str(), 1); }
SpeakerLog::~SpeakerLog() { unsetenv("KOR_SPEAKER_LOG"); }

std::string SpeakerLog::Text() const {
  return FileExists(dir.Sub("speaker.log")) ? ReadFile(dir.Sub("speaker.log")) : std::string();
}

// Counts lines that start with "220 "; the blank keeps a tone such as 2200 from matching.
int SpeakerLog::Beeps() const {
  std::istringstream lines(Text());
  std::string line;
  int beeps = 0;
  while (std::getline(lines, line)) beeps += line.rfind("220 ", 0) == 0 ? 1 : 0;
  return beeps;
}

ScreenDumps::ScreenDumps() { setenv("KOR_SCREEN_DUMP", dir.Sub("dump.txt").c_str(), 1); }
ScreenDumps::~ScreenDumps() { unsetenv("KOR_SCREEN_DUMP"); }

std::string ScreenDumps::Text() const {
  return FileExists(dir.Sub("dump.txt")) ? ReadFile(dir.Sub("dump.txt")) : std::string();
}

namespace {

// Stores the lowest byte first, over four bytes that must already be in the string.
void PutLe32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

}  // namespace

std::string HelpFileBytes(const std::map<int, std::vector<std::string>>& topics) {
  // The index holds 255 offsets of four bytes, so topics run from 0 to 254. A topic without pages
  // keeps offset 0.
  std::string bytes(4 * 255, '\0');
  for (const auto& [topic, pages] : topics) {
    PutLe32(bytes, 4 * static_cast<size_t>(topic), static_cast<uint32_t>(bytes.size()));
    const size_t table = bytes.size();
    bytes.push_back(static_cast<char>(pages.size()));
    // Page offsets are known only once the pages are appended, so room is reserved here and filled
    // in below. For a first topic with two pages the table is at 1020 and its first page at 1020 +
    // 1 + 8 = 1029.
    bytes.append(4 * pages.size(), '\0');
    for (size_t i = 0; i < pages.size(); ++i) {
      PutLe32(bytes, table + 1 + 4 * i, static_cast<uint32_t>(bytes.size()));
      bytes += pages[i];
      bytes.push_back('\f');
    }
  }
  return bytes;
}

std::string DosDirectoryOf(const std::string& hostDirectory) {
  // The static runs the startup once; if it fails, this and later calls return an empty string.
  static const bool started = [] {
    std::string error;
    const bool ok = platform::internal::DosStartup(error);
    if (!ok) ADD_FAILURE() << error;
    return ok;
  }();
  if (!started) return {};
  std::string dir = platform::DosPathOfHost(hostDirectory);
  if (!dir.empty() && dir.back() != '\\') dir.push_back('\\');
  return dir;
}

}  // namespace kortest
