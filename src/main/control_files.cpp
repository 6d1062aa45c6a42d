// Configuration file "__KORCon.fig", one record of 29 bytes:
//
//   offset  size  meaning
//   0       1     check byte A (equals flow byte 39)
//   1       1     check byte B (equals flow byte 30)
//   2       1     check byte C (equals flow byte 21)
//   3       1     check byte D (equals flow byte 16)
//   4       1     lines per screen: 25, 43 or 50
//   5       1     colour flag: non-zero selects the colour set
//   6       2     cursor shape with the cursor hidden (2000h)
//   8       2     normal cursor shape
//   10      2     alternative (block) cursor shape
//   12      1     start-in-menu flag
//   13      16    zero
//
// Flow file "_KORFlow", one record of 40 bytes, stored scrambled (the record
// is a scrambler block: its first word is its length):
//
//   offset  size  meaning
//   0       2     record length: 40
//   2       4     scrambler header (pad flag, shift, rotation offset, checksum)
//   6       11    version: length byte + up to 10 characters (" 1.00"); its
//                 tail holds a copy of the month at 12..15 and check byte D at 16
//   12      4     copy of the month of last use
//   16      1     check byte D
//   17      4     month of last use: year * 100 + month
//   21      1     check byte C
//   22      8     user password: length byte + up to 7 characters
//   30      1     check byte B
//   31      8     master password: length byte + up to 7 characters
//   39      1     check byte A
//
// Every value is little-endian; bytes no field uses hold 85.
#include "main/control_files.h"

#include <algorithm>

#include "editor/scramble.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/windows.h"
#include "main/always_menu_marker.h"
#include "main/startup_state.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"

namespace mainprog {

ControlFilesState ControlFiles;

namespace {

static_assert(kConfigurationRecordSize == 29);
static_assert(kFlowRecordSize == 40);

namespace con = platform::console;

// Field offsets of the configuration record.
constexpr size_t kCfgCheck = 0, kCfgLines = 4, kCfgColour = 5, kCfgHidden = 6, kCfgNormal = 8, kCfgBlock = 10,
                 kCfgStartInMenu = 12;
// Field offsets of the flow record.
constexpr size_t kFlowHeader = 2, kFlowVersion = 6, kFlowMonthCopy = 12, kFlowMonth = 17, kFlowUser = 22,
                 kFlowMaster = 31;
constexpr size_t kShiftInHeader = 1;  // byte 3 of the record, outside the bit rotation
constexpr size_t kFlowCheck[4] = {39, 30, 21, 16};  // A, B, C, D
constexpr uint8_t kFiller = 85;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Short strings: a length byte and the characters, cut to the maximum.
void PutShortString(uint8_t* p, const std::string& text, size_t maximum) {
  const size_t n = std::min(text.size(), maximum);
  p[0] = uint8_t(n);
  std::copy_n(text.begin(), n, p + 1);
}
std::string GetShortString(const uint8_t* p, size_t maximum) {
  const size_t n = std::min<size_t>(p[0], maximum);
  return std::string(reinterpret_cast<const char*>(p + 1), n);
}

// Opens, reads one record and closes: 0, or the failing step 1, 2 or 3.
int ReadOneRecord(platform::DosFile& f, uint8_t* buffer, uint16_t size) {
  platform::Reset(f, size);
  if (platform::IoResult() != 0) return 1;
  platform::BlockRead(f, buffer, 1);
  if (platform::IoResult() != 0) {
    platform::Close(f);
    platform::IoResult();
    return 2;
  }
  platform::Close(f);
  return platform::IoResult() != 0 ? 3 : 0;
}

int ReadConfiguration(const std::string& directory, ConfigurationRecord& record) {
  platform::DosFile f;
  platform::Assign(f, directory + kConfigurationFileName);
  ConfigurationBytes bytes{};
  const int step = ReadOneRecord(f, bytes.data(), kConfigurationRecordSize);
  if (step != 0) return 9 + step;
  record = DecodeConfiguration(bytes);
  return 0;
}

int ReadFlow(const std::string& directory, FlowRecord& record) {
  platform::DosFile f;
  platform::Assign(f, directory + kFlowFileName);
  platform::SetFAttr(f, 0);
  platform::IoResult();
  const uint8_t mode = platform::FileMode();
  platform::FileMode() = platform::fmReadOnly | platform::fmDenyNone;
  FlowBytes stored{};
  const int step = ReadOneRecord(f, stored.data(), kFlowRecordSize);
  platform::FileMode() = mode;
  if (step != 0) return step;
  FlowBytes plain{};
  FlowBytes temp{};
  if (editor::UnscrambleBlock(stored, plain, temp) || Get16(plain.data()) != kFlowRecordSize) return 4;
  record = DecodeFlow(plain);
  return 0;
}

// The start-up flags, lines and colours the configuration asks for.
void ApplyConfiguration(const ConfigurationRecord& configuration) {
  if (configuration.startInMenu != 0 || AlwaysMenuMarkerSet()) {
    Startup.entryCommandPending = true;
    Startup.notesSuppressed = true;
    Startup.goToApplicationMenu = true;
  }
  Startup.linesPerScreen = configuration.linesPerScreen;
  if (configuration.linesPerScreen == 50) kit::SelectedRowAttr = 0x30;
  if (configuration.colour != 0) kit::SelectColourSet();
}

// Version and month of last use brought up to date; 0 or the rewrite's code.
int UpdateFlowMonth(FlowRecord& flow) {
  const uint32_t now = MonthNow();
  if (flow.version != kCurrentVersion) {
    flow.version = kCurrentVersion;
    flow.month = now;
  } else if (flow.month < now) {
    flow.month = now;
  } else {
    return 0;
  }
  const int code = WriteFlowFile();
  return Startup.dataOnChangeableDevice ? 0 : code;
}

}  // namespace

ConfigurationBytes EncodeConfiguration(const ConfigurationRecord& record) {
  ConfigurationBytes b{};
  std::copy(record.check.begin(), record.check.end(), b.begin() + kCfgCheck);
  b[kCfgLines] = record.linesPerScreen;
  b[kCfgColour] = record.colour;
  Put16(&b[kCfgHidden], record.hiddenCursorShape);
  Put16(&b[kCfgNormal], record.normalCursorShape);
  Put16(&b[kCfgBlock], record.blockCursorShape);
  b[kCfgStartInMenu] = record.startInMenu;
  return b;
}

ConfigurationRecord DecodeConfiguration(const ConfigurationBytes& b) {
  ConfigurationRecord record;
  std::copy_n(b.begin() + kCfgCheck, 4, record.check.begin());
  record.linesPerScreen = b[kCfgLines];
  record.colour = b[kCfgColour];
  record.hiddenCursorShape = Get16(&b[kCfgHidden]);
  record.normalCursorShape = Get16(&b[kCfgNormal]);
  record.blockCursorShape = Get16(&b[kCfgBlock]);
  record.startInMenu = b[kCfgStartInMenu];
  return record;
}

FlowBytes EncodeFlow(const FlowRecord& record) {
  FlowBytes b{};
  b.fill(kFiller);
  Put16(b.data(), kFlowRecordSize);
  std::copy(record.scramblerHeader.begin(), record.scramblerHeader.end(), b.begin() + kFlowHeader);
  PutShortString(&b[kFlowVersion], record.version, kVersionMax);
  Put32(&b[kFlowMonthCopy], record.monthCopy);
  Put32(&b[kFlowMonth], record.month);
  PutShortString(&b[kFlowUser], record.userPassword, kPasswordMax);
  PutShortString(&b[kFlowMaster], record.masterPassword, kPasswordMax);
  for (int i = 0; i < 4; ++i) b[kFlowCheck[i]] = record.check[size_t(i)];
  return b;
}

FlowRecord DecodeFlow(const FlowBytes& b) {
  FlowRecord record;
  std::copy_n(b.begin() + kFlowHeader, 4, record.scramblerHeader.begin());
  record.version = GetShortString(&b[kFlowVersion], kVersionMax);
  record.monthCopy = Get32(&b[kFlowMonthCopy]);
  record.month = Get32(&b[kFlowMonth]);
  record.userPassword = GetShortString(&b[kFlowUser], kPasswordMax);
  record.masterPassword = GetShortString(&b[kFlowMaster], kPasswordMax);
  for (int i = 0; i < 4; ++i) record.check[size_t(i)] = b[kFlowCheck[i]];
  return record;
}

std::string WithBackslash(std::string directory) {
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory;
}

int ReadControlRecords(const std::string& directory, ConfigurationRecord& configuration, FlowRecord& flow) {
  const std::string dir = WithBackslash(directory);
  if (const int error = ReadConfiguration(dir, configuration)) return error;
  return ReadFlow(dir, flow);
}

int WriteFlowRecord(const std::string& directory, FlowRecord& record) {
  const FlowBytes plain = EncodeFlow(record);
  FlowBytes scrambled{};
  FlowBytes temp{};
  editor::ScrambleBlock(plain, scrambled, temp);
  record.scramblerHeader[kShiftInHeader] = scrambled[kFlowHeader + kShiftInHeader];
  // The record goes to a work file first; the flow file is replaced only by
  // a complete work file, so a full disk never leaves it empty.
  const std::string target = WithBackslash(directory) + kFlowFileName;
  platform::DosFile work;
  platform::Assign(work, WithBackslash(directory) + kFlowWorkFileName);
  platform::Rewrite(work, kFlowRecordSize);
  if (platform::IoResult() != 0) return 6;
  uint32_t written = 0;
  platform::BlockWrite(work, scrambled.data(), 1, &written);
  const bool writeFailed = platform::IoResult() != 0 || written != 1;
  platform::Close(work);
  const bool closeFailed = platform::IoResult() != 0;
  if (writeFailed || closeFailed) {
    platform::Erase(work);
    platform::IoResult();
    return writeFailed ? 7 : 8;
  }
  platform::DosFile flow;
  platform::Assign(flow, target);
  platform::SetFAttr(flow, 0);
  platform::IoResult();
  platform::Erase(flow);
  const uint16_t eraseResult = platform::IoResult();
  if (eraseResult != 0 && eraseResult != platform::kDosFileNotFound) {
    platform::Erase(work);
    platform::IoResult();
    return 6;
  }
  platform::Rename(work, target);
  return platform::IoResult() != 0 ? 8 : 0;
}

uint32_t MonthNow() {
  const platform::DateTime now = platform::Now();
  return uint32_t(now.year) * 100 + now.month;
}

int LoadControlFiles() {
  ConfigurationRecord configuration;
  FlowRecord flow;
  if (const int error = ReadControlRecords(Startup.workDirectory, configuration, flow)) return error;
  for (size_t i = 0; i < 4; ++i) {
    if (configuration.check[i] != flow.check[i]) return 21;
  }
  ControlFiles.configuration = configuration;
  ControlFiles.flow = flow;
  ApplyConfiguration(configuration);
  return UpdateFlowMonth(ControlFiles.flow);
}

void ReadControlFiles() {
  const int error = LoadControlFiles();
  if (error == 0) return;
  ShowControlFilesError(error);
  platform::Halt(0);
}

int WriteFlowFile() { return WriteFlowRecord(Startup.workDirectory, ControlFiles.flow); }

void ShowControlFilesError(int number) {
  if (!kit::OpenWindow(2, 15, 68, 20, " CONTROL FILES ERROR ", kit::TitleAttr, kit::FrameAttr)) return;
  con::TextAttr() = kit::MessageAttr;
  con::WriteLn("Unable to read control files, or");
  con::WriteLn("      control files have been corrupted.");
  con::TextAttr() = kit::InputAttr;
  con::WriteLn("Err number = " + std::to_string(number));
  con::Write("Reinstate the files or re-install the system");
  kit::ShowMessage();
  kit::CloseWindow();
}

void ReadConfigurationColour(const std::string& directory) {
  if (directory.empty()) return;
  std::string saved;
  platform::GetDir(0, saved);
  std::string enter = directory;
  if (enter.size() > 3 && enter.back() == '\\') enter.pop_back();
  platform::ChDir(enter);
  if (platform::IoResult() != 0) return;
  platform::ChDir(saved);
  platform::IoResult();

  platform::DosFile f;
  platform::Assign(f, WithBackslash(directory) + kConfigurationFileName);
  platform::Reset(f, kConfigurationRecordSize);
  if (kit::CheckIo()) return;
  ConfigurationBytes bytes{};
  platform::BlockRead(f, bytes.data(), 1);
  const bool failed = kit::CheckIo();
  platform::Close(f);
  platform::IoResult();
  if (!failed && DecodeConfiguration(bytes).colour != 0) kit::SelectColourSet();
}

}  // namespace mainprog
