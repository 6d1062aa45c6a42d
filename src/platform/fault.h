// Test-only fault injector driven by KOR_FAULT=OP@N=ERR[,OP@N+=ERR...].
// Every DOS call and heap allocation asks it first; KOR_FAULT_COUNT=FILE
// receives one "OP COUNT" line per operation at the end of the program.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class FaultOp : uint8_t {
  Create, Open, Read, Write, Close, Seek, Rename, Delete, GetAttr, SetAttr,
  SetTime, MkDir, RmDir, ChDir, FindFirst, Alloc, Count_
};

// Counts the call and returns the DOS error it must fail with, or 0.
uint16_t FaultCheck(FaultOp op);

// Parses a KOR_FAULT value; false with a message on a malformed value.
bool ConfigureFaults(std::string_view setting, std::string& error);
void ResetFaults();
void WriteFaultCounts(const std::string& hostFile);
uint64_t FaultCallCount(FaultOp op);

}  // namespace platform
