// The help viewer over "Help.Dta".
//
// Help.Dta layout (little-endian, read with a record size of 1):
//
//   offset        size    meaning
//   4 * t         4       offset P of the page table of topic t (t = 0..254)
//   P             1       number of pages n (1..255)
//   P + 1         4 * n   offset of each page
//   page offset   <= 1780 the page's text in code page 437, lines separated
//                         by CR LF, ended by a form feed (12)
//
// Every offset is checked against the file's size before it is used, so a
// truncated file or an offset past its end is reported, never read beyond.
#include "kit/help.h"

#include <array>
#include <cstdint>
#include <vector>

#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/keys.h"

namespace kit {

namespace con = platform::console;

namespace {

constexpr uint32_t kPageBytes = 1780;
constexpr uint8_t kFormFeed = 12;
constexpr int64_t kHelpWindowMemory = 4500;

// Where "Help.Dta" lies: the Program directory.
std::string g_helpDirectory;

// The open help file of one ShowHelp call and the page offsets of its topic.
struct HelpFile {
  platform::DosFile file;
  int64_t size = 0;
  std::vector<uint32_t> pages;
};

uint32_t Le32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

// Reads at most count bytes at the offset; the number read, 0 on failure.
uint32_t ReadAt(HelpFile& h, int64_t offset, uint8_t* buffer, uint32_t count) {
  if (offset < 0 || offset >= h.size) return 0;
  platform::Seek(h.file, offset);
  if (platform::IoResult() != 0) return 0;
  uint32_t got = 0;
  platform::BlockRead(h.file, buffer, count, &got);
  if (platform::IoResult() != 0) return 0;
  return got;
}

bool ReadExactly(HelpFile& h, int64_t offset, uint8_t* buffer, uint32_t count) {
  return offset + count <= h.size && ReadAt(h, offset, buffer, count) == count;
}

// Opens the file and reads the topic's page table; false on any failure.
bool OpenHelpFile(HelpFile& h, uint8_t topic) {
  std::string path = g_helpDirectory;
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  platform::Assign(h.file, path + "Help.Dta");
  const uint8_t mode = platform::FileMode();
  platform::FileMode() = platform::fmReadOnly | platform::fmDenyNone;
  platform::Reset(h.file, 1);
  platform::FileMode() = mode;
  if (platform::IoResult() != 0) return false;
  h.size = platform::FileSize(h.file);
  if (platform::IoResult() != 0) return false;
  uint8_t entry[4];
  if (!ReadExactly(h, 4 * static_cast<int64_t>(topic), entry, 4)) return false;
  const int64_t table = Le32(entry);
  uint8_t count = 0;
  if (!ReadExactly(h, table, &count, 1) || count == 0) return false;
  std::vector<uint8_t> offsets(4u * count);
  if (!ReadExactly(h, table + 1, offsets.data(), 4u * count)) return false;
  for (size_t i = 0; i < count; ++i) h.pages.push_back(Le32(&offsets[4 * i]));
  return true;
}

void CloseHelpFile(HelpFile& h) {
  if (h.file.state == platform::FileState::Closed) return;
  platform::Close(h.file);
  platform::IoResult();
}

// A message box (10, 10, right, 12) with one line and " - press any key : ".
void ShowHelpMessage(int right, std::string_view title, std::string_view line) {
  if (!OpenWindow(10, 10, right, 12, title, TitleAttr, FrameAttr)) return;
  con::TextAttr() = MessageAttr;
  con::Write(line);
  ShowMessage();
  CloseWindow();
}

// Clears the window and writes the page; false when it cannot be read.
bool ShowPage(HelpFile& h, int page) {
  std::array<uint8_t, kPageBytes> text{};
  ClearWindow();
  const uint32_t got = ReadAt(h, h.pages[static_cast<size_t>(page - 1)], text.data(), kPageBytes);
  if (got == 0) return false;
  const uint8_t attr = con::TextAttr();
  con::TextAttr() = MessageAttr;
  for (uint32_t i = 0; i < got && text[i] != kFormFeed; ++i) {
    // Bell and backspace would sound or move back: they are not text.
    if (text[i] == 7 || text[i] == 8) continue;
    con::Write(std::string_view(reinterpret_cast<const char*>(&text[i]), 1));
  }
  con::TextAttr() = attr;
  return true;
}

void ShowPrompt() {
  const uint8_t attr = con::TextAttr();
  con::TextAttr() = EmphasisAttr;
  GotoLastRow();
  con::ClrEol();
  con::Write(" Press \x1F; \x1E; Home; End or Esc : ");
  con::TextAttr() = attr;
}

constexpr int kLeaveHelp = -1;

// The page a key asks for (possibly outside 1..pageCount); kLeaveHelp for Esc.
int PageForKey(int page, int pageCount) {
  const char ch = con::ReadKey();
  if (ch == 27) return kLeaveHelp;
  if (ch != 0) return page + 1;
  const uint8_t scan = static_cast<uint8_t>(con::ReadKey());
  if (scan == (platform::kKeyHome >> 8)) return 1;
  if (scan == (platform::kKeyUp >> 8) || scan == (platform::kKeyPgUp >> 8)) return page - 1;
  if (scan == (platform::kKeyEnd >> 8)) return pageCount;
  return page + 1;
}

void RunViewer(HelpFile& h) {
  const int pageCount = static_cast<int>(h.pages.size());
  int page = 1;
  bool draw = true;
  for (;;) {
    if (draw && !ShowPage(h, page)) {
      ShowHelpMessage(45, " HELP FILE FAULTY ", "  To continue");
      return;
    }
    ShowPrompt();
    const int wanted = PageForKey(page, pageCount);
    if (wanted == kLeaveHelp) return;
    draw = wanted >= 1 && wanted <= pageCount && wanted != page;
    if (draw) page = wanted;
  }
}

}  // namespace

void SetHelpDirectory(const std::string& dosDirectory) { g_helpDirectory = dosDirectory; }

void ShowHelp(bool addHelpWord, std::string_view topic) {
  topic = topic.substr(0, 35);
  if (HelpContext == 255) return;
  const uint8_t saved = HelpContext;
  HelpContext = 255;
  HelpFile h;
  if (!OpenHelpFile(h, saved)) {
    ShowHelpMessage(45, " HELP FILE NOT FOUND ", "  To continue");
  } else if (platform::MaxAvail() < kHelpWindowMemory && !HeapReserveComplete()) {
    ShowHelpMessage(57, " MEMORY ", "Insufficient memory avail");
  } else {
    const std::string title = (" " + std::string(topic) + (addHelpWord ? " HELP " : " ")).substr(0, 45);
    if (OpenWindow(1, 1, 80, 25, title, TitleAttr, FrameAttr)) {
      RunViewer(h);
      CloseWindow();
    }
  }
  CloseHelpFile(h);
  HelpContext = saved;
}

}  // namespace kit
