// Entering and leaving the directory windows.
#include "dirwin/enter.h"

#include <string>

#include "dirwin/dir_ops.h"
#include "dirwin/draw.h"
#include "dirwin/failure.h"
#include "dirwin/keyloop.h"
#include "dirwin/listing.h"
#include "dirwin/model.h"
#include "dirwin/show.h"
#include "kit/confirm.h"
#include "kit/state.h"
#include "platform/dos.h"

namespace dirwin {

namespace {

constexpr uint8_t kDirectoryHelpContext = 6;

void ShowOtherWindow() {
  const int other = 1 - Windows().active;
  DirectoryWindow& w = Windows().windows[other];
  if (w.path.empty()) return;
  ShowWindow(other, "", "");
}

// The loop of entering: show the active window, run the key loop, reshow.
void RunWindows(int side, std::string path, std::string name) {
  Windows().active = side;
  ShowOtherWindow();
  for (;;) {
    const bool shown = ShowWindow(Windows().active, path, name);
    path.clear();
    name.clear();
    if (!shown) return;
    // A kept listing is shown without a read: make its directory current.
    platform::ChDir(ActiveWindow().path);
    platform::IoResult();
    DrawNormalLook();
    if (RunKeyLoop() == LoopEnd::Leave) return;
  }
}

}  // namespace

void EnterDirectoryWindows(int side, std::string_view path, std::string_view name) {
  const int32_t budget = ComputeSortBudget();
  if (budget < kMinSortBudget) {
    ShowProcessingFailure(kNoDirectoryMemory);
    return;
  }
  Windows().sortBudget = budget;
  kit::SetDeletedFileObserver(MarkDirectoryChanged);
  const uint8_t savedHelp = kit::HelpContext;
  kit::HelpContext = kDirectoryHelpContext;
  if (OpenDirectoryScreen()) {
    RunWindows(side == kRightWindow ? kRightWindow : kLeftWindow, std::string(path), std::string(name));
    CloseDirectoryScreen();
  }
  kit::HelpContext = savedHelp;
}

}  // namespace dirwin
