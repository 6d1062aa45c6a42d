// The error windows of all file copying: a source that cannot be opened or
// read, and a work or destination file that cannot be created, written,
// completed or put in place.
#pragma once
#include <cstdint>
#include <string_view>

namespace dirwin {

// " SOURCE FILE ERROR " until a key is pressed; Esc stops the run
// (TerminateRequested with EndReason 13).
void SourceFileError(uint16_t code, std::string_view name);

// " DESTINATION FILE ERROR " naming the work file and the file it was for,
// until a key is pressed; Esc stops the run.
void DestinationFileError(uint16_t code, std::string_view workName, std::string_view name);

// Whether a DOS code means access denied (5 or 146).
inline bool IsAccessDenial(uint16_t code) { return code == 5 || code == 146; }

}  // namespace dirwin
