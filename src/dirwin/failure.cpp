// The processing-failure window.
#include "dirwin/failure.h"

#include "dirwin/draw.h"
#include "dirwin/listing.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "kit/windows.h"
#include "platform/console.h"

namespace dirwin {

void ShowProcessingFailure(uint16_t code) {
  // Set before the window is opened, so the code stays recorded even when no window can be shown.
  // EndReasonText takes no argument, which is another reason for the code to be in place first.
  kit::EndReason = code;
  if (!OpenOperationWindow(12, 15, 69, 19, " DIRECTORY PROCESSING FAILURE ")) return;
  kit::FastWrite(2, 1, kit::EndReasonText(), kit::MessageAttr);
  if (code == kNoDirectoryMemory)
    kit::FastWrite(2, 2, "Try entry to the directory windows from the Main Menu.", kit::MessageAttr);
  platform::console::GotoXY(2, 3);
  kit::ShowMessage();
  kit::CloseWindow();
}

}  // namespace dirwin
