// Path rules of the directory windows: the parent of a path and the
// completion of a path typed in the change-directory dialogue.
#pragma once
#include <string>
#include <string_view>

namespace dirwin {

// Removes the last component and its backslash, never shortening the path
// below 3 characters: ParentPath("C:\A\B") is "C:\A", ParentPath("C:\A")
// and ParentPath("C:\") are "C:\".
std::string ParentPath(std::string_view path);

// Whether the path is a root ("C:\").
bool IsRootPath(std::string_view path);

// Completes an answer of the change-directory dialogue against the current
// path (before validation):
//   "D:"             -> "D:\"
//   "\X"             -> the current drive and colon in front
//   "..", "..\X"     -> the parent of the current path followed by "\X"
//   "X", "SUB\DIR"   -> below the current path
// Anything else is taken as it is. False (beep and ask again) for an answer
// beginning with ".." whose remainder is neither empty nor begins with "\".
bool CompleteChangePath(std::string_view answer, std::string_view current, std::string& completed);

}  // namespace dirwin
