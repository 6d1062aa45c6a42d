// One file copied through the work file "_____KOR.TMP" in the destination
// directory: open the source, create the work file, copy the data, give it
// the source's date, time and attributes, and put it in place of the
// destination name. Shared by the copy and move engine and the local copy.
//
// Putting the work file in place never leaves neither file: an existing
// destination is first renamed aside to "_____KOR.OLD" in the same
// directory, then the complete work file is renamed to the name, and only
// then the old file is erased. When the rename of the work file fails, the
// old destination is renamed back. Should the final erase of the old file
// fail, the new file is in place and "_____KOR.OLD" (the old content) is
// left and reported.
#pragma once
#include <cstdint>
#include <string>

#include "kit/record_array.h"
#include "platform/dos.h"

namespace dirwin {

inline constexpr const char* kWorkFileName = "_____KOR.TMP";
inline constexpr const char* kAsideFileName = "_____KOR.OLD";

// Bytes handed to the kernel per step of a copy between plain files; the
// keyboard is polled between steps.
inline constexpr uint64_t kKernelCopyStep = uint64_t(8) << 20;

// The copy buffer: a byte-stream RecordArray, used where the kernel cannot
// copy between the two files.
struct CopyBuffer {
  kit::RecordArray stream;
  uint32_t capacity = 0;  // bytes allocated for one chunk
};
bool AllocateCopyBuffer(CopyBuffer& buffer, uint32_t capacity);
void FreeCopyBuffer(CopyBuffer& buffer);

// The files of one copy.
struct WorkCopy {
  std::string sourcePath;     // full DOS name of the source
  std::string directory;      // destination directory, ending in a backslash
  std::string name;           // destination name (shown in error windows)
  platform::DosFile source;
  platform::DosFile work;
  bool sourceOpen = false;
  bool workOpen = false;
  bool workCreated = false;   // the work file exists on disk
};

// Each step reports its failure in the source or destination error window
// and returns false; DiscardWorkCopy then cleans up.
bool OpenCopySource(WorkCopy& copy);
bool CreateWorkFile(WorkCopy& copy);
// Copies the source's whole length; polls Esc between chunks (a stop
// returns false without a window).
bool CopyWorkData(WorkCopy& copy, CopyBuffer& buffer);
// Date and time of the source on the work file, closes it, sets the
// attributes, closes the source.
bool CompleteWorkFile(WorkCopy& copy, uint16_t attributes);
// Puts the closed work file in place of directory + name (see above); a
// destination with destinationAttr read-only has its attributes cleared
// first and put back on failure.
bool PutWorkFileInPlace(WorkCopy& copy, bool destinationExists, uint16_t destinationAttr);
// Closes what is open, clears the work file's attributes and erases it.
void DiscardWorkCopy(WorkCopy& copy);

// Called after every chunk copied with the source and the bytes copied so
// far (tests use it to change files in the middle of a copy).
using CopyChunkHook = void (*)(const std::string& sourcePath, int64_t copied);
void SetCopyChunkHook(CopyChunkHook hook);

}  // namespace dirwin
