// The " RENAME FILE " window (screen columns 10-70, rows 9-17): the
// directory on row 1, the name on row 3, the new name typed at column 23 of
// row 5, messages on the last row.
#include "dirwin/rename.h"

#include <string>

#include "dirwin/dialog_text.h"
#include "dirwin/dir_ops.h"
#include "dirwin/model.h"
#include "dirwin/draw.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/dos.h"

namespace dirwin {

bool RenameFileAtCursor() {
  DirEntry e;
  int32_t index = 0;
  if (!CursorEntry(e, index) || !IsFileEntry(e)) return false;
  DirectoryWindow& w = ActiveWindow();
  if (CheckAccess(w.path)) return false;
  if (!OpenOperationWindow(10, 9, 70, 17, " RENAME FILE ")) return false;
  kit::FastWrite(1, 1, "Current directory :", kit::MessageAttr);
  kit::FastWrite(21, 1, w.path.substr(0, 38), kit::InputAttr);
  kit::FastWrite(1, 3, "Rename file :", kit::MessageAttr);
  kit::FastWrite(21, 3, e.name, kit::InputAttr);
  kit::FastWrite(1, 5, "Enter new file name :", kit::MessageAttr);
  bool renamed = false;
  std::string name;
  while (!renamed && !ReadAnswer(name, 12, 23, 5, true)) {
    if (name.empty() || kit::CheckPathName(name, true, false, false)) {
      LastRowMessage("Invalid file name");
      continue;
    }
    platform::DosFile f;
    platform::Assign(f, JoinPath(w.path, e.name));
    platform::Rename(f, JoinPath(w.path, name));
    if (platform::IoResult() != 0) {
      LastRowMessage("Rename failed - file with same name?");
      continue;
    }
    w.loaded = false;
    renamed = true;
  }
  kit::CloseWindow();
  return renamed;
}

}  // namespace dirwin
