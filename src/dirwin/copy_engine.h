// The copy and move engine: copies or moves the selected files of the
// active directory window into the directory of the other window, each
// through the work file "_____KOR.TMP" (see work_copy.h).
#pragma once
#include <cstdint>
#include <string>

#include "dirwin/copy_options.h"
#include "dirwin/model.h"
#include "dirwin/work_copy.h"

namespace dirwin {

// The state of one run.
struct CopyJob {
  CopyOptions options;
  ActionWords words;
  bool move = false;
  bool menuWindow = false;        // the options menu is the run's window (else the unconditional one)
  std::string destination;        // the other window's path with a trailing backslash
  uint8_t destinationDrive = 0;   // letter - 64
  int otherSide = 0;
  DirEntry source;                // the current source entry (written back when done)
  int32_t sourceIndex = -1;
  DirEntry target;                // the destination's entry in the other window's list
  bool targetExists = false;
  int64_t freeSpace = 0;          // of the destination drive
  bool spaceShort = false;        // the selected bytes exceeded the free space at the start
  bool eraseWhenNeeded = false;   // the user allowed erasing destinations for space
  CopyBuffer buffer;
  bool somethingDone = false;
  int32_t selected = 0;
  int32_t actioned = 0;
};

// Keys o, O (copy) and m, M (move): lower case asks the options first.
// True when anything changed on disk (the other window is then re-read).
bool CopySelected(char key, bool move);

// The buffer capacity for a largest free block: - 5120 bytes (- 1024 when
// the block is 10240 bytes or less), at most 392448; 0 when below 256.
uint32_t CopyBufferCapacity(int64_t largestFreeBlock);

// Space on the destination when the run started short of it: false when
// the file is to be skipped (or the run stopped).
bool MakeSpaceFor(CopyJob& job);

}  // namespace dirwin
