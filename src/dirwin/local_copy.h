// Keys l / L: a copy of the file at the cursor under another name in the
// same directory, through the work file "_____KOR.TMP".
#pragma once

namespace dirwin {

// l asks before overwriting an existing file, L only for a system file.
// True when anything changed on disk.
bool LocalCopy(bool askBeforeOverwrite);

}  // namespace dirwin
