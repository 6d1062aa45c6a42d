/*
 * Builds the configuration and flow records of a new installation and writes each into the given
 * directory. NewInstallationRecords draws two random words and passes them to StartingRecords,
 * which puts the same check bytes into both records. The configuration writer returns an error
 * code that WriteConfigurationFile turns into a message and a halt, while a flow file failure
 * halts without a message here.
 */
#include "install/control_writer.h"

#include "editor/scramble.h"
#include "install/default_password.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/program.h"
#include "platform/video.h"

namespace install {

namespace {

namespace con = platform::console;

constexpr uint8_t kMonochromeMode = 7;

// Waits for one key (both halves of an extended key).
void WaitForKey() {
  // An extended key arrives as 0 and then its scan code; left unread, the second half would answer
  // the next prompt.
  if (con::ReadKey() == 0) con::ReadKey();
}

}  // namespace

ControlRecords StartingRecords(uint8_t videoMode, uint32_t month, uint16_t first, uint16_t second,
                               const std::string& password) {
  ControlRecords r;
  mainprog::ConfigurationRecord& c = r.configuration;
  c.linesPerScreen = 25;
  c.colour = 0;
  c.hiddenCursorShape = platform::kCursorHidden;
  c.normalCursorShape = videoMode == kMonochromeMode ? 0x0C0D : 0x0607;
  c.blockCursorShape = videoMode == kMonochromeMode ? 0x000D : 0x0007;
  c.startInMenu = 0;

  mainprog::FlowRecord& f = r.flow;
  f.version = mainprog::kCurrentVersion;
  f.monthCopy = month;
  f.month = month;
  f.userPassword = password;
  f.masterPassword = password;
  // Low byte first: first = 1234h gives 34h, 12h.
  f.check = {uint8_t(first & 0xFF), uint8_t(first >> 8), uint8_t(second & 0xFF), uint8_t(second >> 8)};
  c.check = f.check;
  return r;
}

ControlRecords NewInstallationRecords() {
  editor::Randomize();
  const auto first = static_cast<uint16_t>(editor::Random(65536));
  const auto second = static_cast<uint16_t>(editor::Random(65536));
  return StartingRecords(platform::GetVideoMode(), mainprog::MonthNow(), first, second, DefaultPassword());
}

uint16_t WriteConfigurationRecord(const std::string& directory, const mainprog::ConfigurationRecord& record) {
  const mainprog::ConfigurationBytes bytes = mainprog::EncodeConfiguration(record);
  platform::DosFile f;
  platform::Assign(f, mainprog::WithBackslash(directory) + mainprog::kConfigurationFileName);
  platform::SetFAttr(f, 0);
  // Reading the result clears it, so a failed attribute change, as for a file not there yet, is
  // not taken for an error of Rewrite.
  platform::IoResult();
  platform::Rewrite(f, mainprog::kConfigurationRecordSize);
  if (const uint16_t error = platform::IoResult()) return error;
  platform::BlockWrite(f, bytes.data(), 1);
  const uint16_t written = platform::IoResult();
  platform::Close(f);
  const uint16_t closed = platform::IoResult();
  // The file is closed even after a failed write, and the write's error takes precedence over that
  // of the close.
  return written != 0 ? written : closed;
}

void WriteConfigurationFile(const std::string& directory, const mainprog::ConfigurationRecord& record) {
  if (WriteConfigurationRecord(directory, record) == 0) return;
  con::WriteLn();
  con::WriteLn("Unable to write configuration file");
  WaitForKey();
  platform::Halt(1);
}

void WriteFlowFileAtInstall(const std::string& directory, const mainprog::FlowRecord& record) {
  // The copy keeps the caller's record unchanged whatever WriteFlowRecord does to its argument.
  mainprog::FlowRecord written = record;
  if (mainprog::WriteFlowRecord(directory, written) != 0) platform::Halt(1);
}

}  // namespace install
