// The control files of the suite in the work directory: the configuration
// file "__KORCon.fig" (29 bytes, plain) and the flow file "_KORFlow"
// (40 bytes, scrambled), which carry four matching check bytes; reading them
// at start, rewriting the flow file, the error window, and the colour-only
// configuration reader of the smaller programs.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace mainprog {

inline constexpr const char* kConfigurationFileName = "__KORCon.fig";
inline constexpr const char* kFlowFileName = "_KORFlow";
// The flow file is rewritten through this work file in the same directory.
inline constexpr const char* kFlowWorkFileName = "_KORFlow.$$$";
inline constexpr size_t kConfigurationRecordSize = 29;
inline constexpr size_t kFlowRecordSize = 40;
inline constexpr const char* kCurrentVersion = " 1.00";
inline constexpr size_t kVersionMax = 10;
inline constexpr size_t kPasswordMax = 7;

// The configuration record. The check bytes are A, B, C, D in this order.
struct ConfigurationRecord {
  std::array<uint8_t, 4> check{};      // A..D: equal to flow bytes 39, 30, 21, 16
  uint8_t linesPerScreen = 25;         // 25, 43 or 50
  uint8_t colour = 0;                  // non-zero: the colour set of the colour scheme
  uint16_t hiddenCursorShape = 0x2000;
  uint16_t normalCursorShape = 0x0607;
  uint16_t blockCursorShape = 0x0007;
  uint8_t startInMenu = 0;             // non-zero: start in the Application Menu
};

// The flow record in its unscrambled form.
struct FlowRecord {
  std::array<uint8_t, 4> scramblerHeader{};  // bytes 2..5 as last read (byte 3: the shift last read or written)
  std::string version;                       // at most 10 characters, " 1.00"
  uint32_t monthCopy = 0;                    // second copy of the month, in the version's tail
  uint32_t month = 0;                        // month of last use: year * 100 + month
  std::string userPassword;                  // at most 7 characters
  std::string masterPassword;                // at most 7 characters
  std::array<uint8_t, 4> check{};            // A (byte 39), B (30), C (21), D (16)
};

using ConfigurationBytes = std::array<uint8_t, kConfigurationRecordSize>;
using FlowBytes = std::array<uint8_t, kFlowRecordSize>;

ConfigurationBytes EncodeConfiguration(const ConfigurationRecord& record);
ConfigurationRecord DecodeConfiguration(const ConfigurationBytes& bytes);
// Unused bytes are written as 85, the installer's filler.
FlowBytes EncodeFlow(const FlowRecord& record);
FlowRecord DecodeFlow(const FlowBytes& bytes);

// The records as read at start (the flow record is kept for rewriting).
struct ControlFilesState {
  ConfigurationRecord configuration;
  FlowRecord flow;
};
extern ControlFilesState ControlFiles;

// A directory with a trailing backslash added when missing.
std::string WithBackslash(std::string directory);

// Reads both records from a directory (trailing backslash optional). The
// error number of the first failure: configuration open 10, read 11,
// close 12; flow file open 1, read 2, close 3; checksum 4; 0 when both were
// read. The check bytes are not compared here.
int ReadControlRecords(const std::string& directory, ConfigurationRecord& configuration, FlowRecord& flow);

// Scrambles the record and rewrites the flow file in the directory through a
// work file that replaces it only when complete: 0, or 6 rewrite (also when
// the old file cannot be replaced), 7 write, 8 close or rename failed.
// The record's shift byte takes the shift just used, so that the next write
// chooses another.
int WriteFlowRecord(const std::string& directory, FlowRecord& record);

// Year * 100 + month of today's date.
uint32_t MonthNow();

// Reads the control files of the work directory into ControlFiles and
// applies them to the start-up state and the colour scheme; rewrites the
// flow file in a new month or after a version change. The error number
// (1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 21) or 0.
int LoadControlFiles();

// LoadControlFiles; on an error the error window is shown and the program
// ends with exit code 0.
void ReadControlFiles();

// Rewrites the flow file of the work directory from ControlFiles.flow:
// 0, 6, 7 or 8.
int WriteFlowFile();

// The " CONTROL FILES ERROR " window with the error number.
void ShowControlFilesError(int number);

// The configuration reader of korFocus, korED and korPrn: takes only the
// colour flag of the directory's configuration file; never fails visibly.
void ReadConfigurationColour(const std::string& directory);

}  // namespace mainprog
