// The control files as the installer starts them and writes them into the
// Data/Work directory: the configuration file "__KORCon.fig" and the
// scrambled flow file "_KORFlow".
#pragma once
#include <cstdint>
#include <string>

#include "main/control_files.h"

namespace install {

struct ControlRecords {
  mainprog::ConfigurationRecord configuration;
  mainprog::FlowRecord flow;
};

// The records of a new installation: 25 lines, no colour, the cursor shapes
// of the video mode (7: 0C0Dh and 000Dh, else 0607h and 0007h), hidden shape
// 2000h; version " 1.00", the month in both places, both passwords set to
// the given one; check bytes A and B the low and high byte of first, C and D
// those of second, in both records.
ControlRecords StartingRecords(uint8_t videoMode, uint32_t month, uint16_t first, uint16_t second,
                               const std::string& password);

// StartingRecords for this screen, this month, the default password and two
// random numbers drawn now (the generator seeded from the clock).
ControlRecords NewInstallationRecords();

// Writes the configuration record into the directory (a backslash added
// when missing; attributes set to normal first): 0 or the DOS error.
uint16_t WriteConfigurationRecord(const std::string& directory, const mainprog::ConfigurationRecord& record);

// WriteConfigurationRecord; on failure an empty line and "Unable to write
// configuration file", a key, and the installer ends (exit code 1).
void WriteConfigurationFile(const std::string& directory, const mainprog::ConfigurationRecord& record);

// Scrambles the flow record and writes "_KORFlow" into the directory
// (codes 6, 7, 8 of the flow file); any failure ends the installer with
// exit code 1.
void WriteFlowFileAtInstall(const std::string& directory, const mainprog::FlowRecord& record);

}  // namespace install
