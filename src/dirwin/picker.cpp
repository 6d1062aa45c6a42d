// The " SELECT " picker.
//
// Sort record (14 bytes): offset 0 size 1 group (1 "_", 2 other, 3 A-Z);
// offset 1 size 13 name less its last four characters (length byte and up
// to 12 characters). "__KorSel.$$$" holds the sorted names as 13-byte
// records (length byte and 12 characters, unused bytes zero).
#include "dirwin/picker.h"

#include <algorithm>
#include <cstring>

#include "dirwin/dialog_text.h"
#include "dirwin/work_directory.h"
#include "dirwin/draw.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/confirm.h"
#include "kit/help.h"
#include "kit/record_array.h"
#include "kit/screen.h"
#include "kit/sort_engine.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/keys.h"

namespace dirwin {

namespace {

namespace con = platform::console;
using platform::DosFile;

constexpr uint16_t kSortBytes = 14;
constexpr uint16_t kNameBytes = 13;
static_assert(1 + kNameBytes == kSortBytes, "picker sort record layout");

// Fills all 13 bytes, zeros first, so that no leftover stack bytes reach the work file. Names over
// 12 characters are cut.
void PutName(uint8_t* p, std::string_view name) {
  const size_t n = std::min<size_t>(name.size(), 12);
  std::memset(p, 0, kNameBytes);
  p[0] = uint8_t(n);
  std::memcpy(p + 1, name.data(), n);
}
std::string GetName(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), std::min<uint8_t>(p[0], 12)); }

// Shared by the sort callbacks, which receive it as an untyped pointer; BuildList reads
// writeFailed after the sort has returned.
struct SortContext {
  std::string mask;    // full search path
  DosFile out;         // "__KorSel.$$$"
  bool writeFailed = false;
};

// Feeds the sort with one record per file found. DosError, set by FindFirst and FindNext, ends the
// loop, so an empty directory simply supplies no records.
void PickerInput(void* context) {
  auto& ctx = *static_cast<SortContext*>(context);
  platform::SearchRec rec;
  platform::FindFirst(ctx.mask, 47, rec);
  while (platform::DosError() == 0) {
    if ((rec.attr & platform::faDirectory) == 0) {
      uint8_t item[kSortBytes];
      // The last four characters are taken to be the extension with its dot: "ABC.TRE" gives
      // "ABC". A name of four characters or fewer gives an empty string, which avoids a negative
      // length.
      const std::string name = rec.name.size() > 4 ? rec.name.substr(0, rec.name.size() - 4) : std::string();
      item[0] = PickerGroup(name);
      PutName(item + 1, name);
      kit::SortPut(item);
    }
    platform::FindNext(rec);
  }
  platform::IoResult();
}

// Orders by group first, then by the name's bytes. In a record x[1] is the name length and x + 2
// its first character, so the length byte itself is not compared and "AB" comes before "ABC".
bool PickerLess(const void* a, const void* b, void*) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  if (x[0] != y[0]) return x[0] < y[0];
  return std::lexicographical_compare(x + 2, x + 2 + x[1], y + 2, y + 2 + y[1]);
}

void PickerOutput(void* context) {
  auto& ctx = *static_cast<SortContext*>(context);
  platform::Assign(ctx.out, WorkFilePath(kPickerWorkFile));
  platform::Rewrite(ctx.out, kNameBytes);
  if (platform::IoResult() != 0) {
    ctx.writeFailed = true;
    return;
  }
  uint8_t item[kSortBytes];
  while (!kit::SortDone()) {
    kit::SortGet(item);
    // Writing from item + 1 drops the group byte, which matters only for the order. The file was
    // opened with 13-byte records, so a count of 1 is a whole name. After a failed write the loop
    // goes on taking records from the sort and just remembers the failure.
    uint32_t put = 0;
    platform::BlockWrite(ctx.out, item + 1, 1, &put);
    if (platform::IoResult() != 0 || put != 1) ctx.writeFailed = true;
  }
  platform::Close(ctx.out);
  if (platform::IoResult() != 0) ctx.writeFailed = true;
}

// The picker while its window is open.
struct Picker {
  // With record size 1, seeks and read counts on this file are in bytes, hence the factors of
  // kNameBytes in Load.
  DosFile file;           // the work file, record size 1
  int32_t count = 0;      // names in it
  // Holds records heldFirst to heldFirst + heldCount - 1; element numbers are relative to
  // heldFirst.
  kit::RecordArray held;  // a window of names
  int32_t heldFirst = 0;  // record number of held element 0
  int32_t heldCount = 0;  // names held
  int32_t capacity = 0;   // elements allocated
  int32_t first = 0;      // first and last record on the page
  // The value -1 means that no page has been built yet, so PageForward begins at record 0.
  int32_t last = -1;
  int cursor = 1;         // line of the cursor on the page
};

// Tries for room for all names, at most 106, and otherwise shrinks the request one element at a
// time until it can be met. Needs count above 0, which BuildList ensures. Load and NameAt depend
// on the capacity set here.
bool Allocate(Picker& p) {
  int32_t want = std::min(p.count, kPickerHeld);
  kit::RecordArrayOpen(p.held, 0, want - 1, kNameBytes);
  if (kit::RecordArrayError == kit::kRaOk) return p.capacity = want, true;
  // The first guess comes from the largest free block less a reserve of 100 bytes: with 1400 bytes
  // free it is 1300 / 13 + 1 = 101 elements.
  for (want = int32_t((platform::MaxAvail() - 100) / kNameBytes + 1); want >= 1; --want) {
    kit::RecordArrayFree(p.held);
    kit::RecordArrayOpen(p.held, 0, want - 1, kNameBytes);
    if (kit::RecordArrayError == kit::kRaOk) return p.capacity = want, true;
  }
  kit::RecordArrayFree(p.held);
  return false;
}

// Loads the held window so that it starts at record `first`.
bool Load(Picker& p, int32_t first) {
  // Pulls the start back so that the window is filled near the end of the file: with 200 names,
  // capacity 106 and first 150, it starts at 94 and holds records 94 to 199.
  p.heldFirst = std::max(0, std::min(first, p.count - p.capacity));
  p.heldCount = std::min(p.capacity, p.count - p.heldFirst);
  platform::Seek(p.file, int64_t(p.heldFirst) * kNameBytes);
  if (platform::IoResult() != 0) return false;
  for (int32_t i = 0; i < p.heldCount; ++i) {
    uint8_t* element = nullptr;
    kit::RecordArrayElement(p.held, i, element);
    uint32_t got = 0;
    platform::BlockRead(p.file, element, kNameBytes, &got);
    if (platform::IoResult() != 0 || got != kNameBytes) return false;
  }
  return true;
}

std::string NameAt(Picker& p, int32_t record) {
  // A miss reloads with the wanted record near the middle, so that paging on in either direction
  // finds neighbours in memory. With 200 names and capacity 106, record 106 loads records 53 to
  // 158.
  if (record < p.heldFirst || record >= p.heldFirst + p.heldCount) Load(p, record - p.capacity / 2);
  uint8_t* element = nullptr;
  kit::RecordArrayElement(p.held, record - p.heldFirst, element);
  return element == nullptr ? std::string() : GetName(element);
}

void DrawPage(Picker& p) {
  for (int line = 1; line <= kPickerPageLines; ++line) {
    // All 21 lines are written, those past the last record as 14 blanks, which wipes the names of
    // a longer previous page. Names start on row 3, below the two title rows.
    const int32_t record = p.first + line - 1;
    std::string text = record <= p.last ? "  " + NameAt(p, record) : std::string();
    text.resize(14, ' ');
    kit::FastWrite(1, line + 2, text, kit::InputAttr);
  }
  p.cursor = std::clamp(p.cursor, 1, int(p.last - p.first + 1));
  con::GotoXY(1, p.cursor + 2);
}

// Paging as in the directory windows, one line per name.
bool PageForward(Picker& p) {
  // At the end the last 21 names are shown as a full page: with 50 names that is records 29 to 49,
  // with the cursor on the bottom line. False makes MoveKey beep.
  if (p.last + 1 >= p.count) {
    p.first = std::max(0, p.count - kPickerPageLines);
    p.last = p.count - 1;
    p.cursor = kPickerPageLines;
    return false;
  }
  p.first = p.last + 1;
  p.last = std::min(p.count - 1, p.first + kPickerPageLines - 1);
  p.cursor = 1;
  return true;
}

bool PageBackward(Picker& p) {
  if (p.first <= 0) {
    p.first = 0;
    p.last = std::min(p.count - 1, kPickerPageLines - 1);
    p.cursor = 1;
    return false;
  }
  p.last = p.first - 1;
  p.first = std::max(0, p.last - kPickerPageLines + 1);
  p.cursor = kPickerPageLines;
  return true;
}

// Moves on a cursor or paging key; false for any other key.
bool MoveKey(Picker& p, uint8_t scan) {
  bool moved = true;
  switch (scan) {
    // Home and End work by placing `last` so that PageForward does the rest: -1 makes it start at
    // record 0, count - 1 makes it take its end branch. End ignores the false it then gets, so it
    // does not beep.
    case platform::kKeyHome >> 8: p.last = -1; moved = PageForward(p); break;
    case platform::kKeyEnd >> 8: p.last = p.count - 1; PageForward(p); break;
    case platform::kKeyPgDn >> 8: moved = PageForward(p); break;
    case platform::kKeyPgUp >> 8: moved = PageBackward(p); break;
    case platform::kKeyDown >> 8:
      // The cursor line is 1-based, so first + cursor is the record below the cursor: with first
      // 21 and cursor 3 the cursor is on record 23 and the sum is 24.
      if (p.first + p.cursor <= p.last) ++p.cursor; else moved = PageForward(p);
      break;
    case platform::kKeyUp >> 8:
      if (p.cursor > 1) --p.cursor; else moved = PageBackward(p);
      break;
    default: return false;
  }
  if (!moved) kit::Beep();
  DrawPage(p);
  return true;
}

// Expects the first names to be loaded. Esc returns an empty name; Enter and Delete both return
// the name at the cursor and differ only in deleteRequested, so any deleting is left to the
// caller.
PickedFile RunPicker(Picker& p) {
  PickedFile result;
  p.last = -1;
  PageForward(p);
  DrawPage(p);
  for (;;) {
    const char ch = kit::ReadMenuKey();
    // A zero character announces an extended key whose scan code is read next; it must be taken
    // here, or it would be read as the next key.
    const uint8_t scan = ch == 0 ? uint8_t(con::ReadKey()) : 0;
    if (ch == 27) return result;
    if (ch == 13 || scan == (platform::kKeyDel >> 8)) {
      result.name = NameAt(p, p.first + p.cursor - 1);
      result.deleteRequested = ch != 13;
      return result;
    }
    if (ch == 'q' || ch == 'Q' || ch == 17) {
      kit::QuickQuitMenu(uint8_t(ch), DirwinWorkDirectory());
      DrawPage(p);
    } else if (scan == platform::kScanF1 || scan == platform::kScanShiftF1 || scan == platform::kScanCtrlF1) {
      kit::ShowHelp(true, "");
    } else if (ch != 0 || !MoveKey(p, scan)) {
      kit::Beep();
    }
  }
}

// Steps 1 and 2: the sorted work file, open; false (after a message where
// one is due) when there is nothing to choose from.
bool BuildList(Picker& p, std::string_view mask) {
  SortContext ctx;
  ctx.mask = WorkFilePath(mask);
  kit::SortMemoryLimit = 3900;
  const uint16_t status = kit::SortWorkFile(kSortBytes, PickerInput, PickerLess, PickerOutput, &ctx);
  // A sort failure takes precedence over a write failure when EndReason is set.
  if (status != kit::kSortOk || ctx.writeFailed) {
    kit::EndReason = status != kit::kSortOk ? 18 : 19;
    return false;
  }
  platform::Assign(p.file, WorkFilePath(kPickerWorkFile));
  platform::Reset(p.file, 1);
  if (platform::IoResult() != 0) {
    LastRowMessage("Cannot access work file just created");
    return false;
  }
  // The size is in bytes, so it is divided by the record length: 273 bytes are 21 names.
  p.count = int32_t(platform::FileSize(p.file) / kNameBytes);
  if (p.count > 0) return true;
  LastRowMessage("No files found");
  return false;
}

// Closes the picker's own handle before erasing through a second file variable. It also runs when
// the list was not built, so the results are read and dropped.
void RemoveWorkFile(Picker& p) {
  if (p.file.state != platform::FileState::Closed) {
    platform::Close(p.file);
    platform::IoResult();
  }
  platform::DosFile f;
  platform::Assign(f, WorkFilePath(kPickerWorkFile));
  platform::Erase(f);
  platform::IoResult();
}

}  // namespace

// Characters are compared as they stand, so a lower-case first letter falls in group 2 and sorts
// before the capitals, as do digits and an empty name.
uint8_t PickerGroup(std::string_view name) {
  if (!name.empty() && name[0] == '_') return 1;
  if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') return 3;
  return 2;
}

PickedFile SelectDataFile(std::string_view mask, std::string_view title1, std::string_view title2) {
  Picker p;
  PickedFile result;
  // Each step needs the one before it, and the chain stops at the first failure. The array and the
  // work file are released below on either path, while the window is closed only if it was opened.
  if (BuildList(p, mask) && Allocate(p) && Load(p, 0) &&
      OpenOperationWindow(38, 1, 53, 25, "    SELECT    ")) {
    kit::FastWrite(1, 1, title1, kit::TitleAttr);
    if (!title2.empty()) kit::FastWrite(1, 2, title2, kit::TitleAttr);
    result = RunPicker(p);
    kit::CloseWindow();
  }
  kit::RecordArrayFree(p.held);
  RemoveWorkFile(p);
  return result;
}

}  // namespace dirwin
