/*
 * Keeps a stack of framed windows in which the newest is the active one. Opening a window saves
 * the caller's window state and the covered cells before anything is drawn over them, and closing
 * puts both back, so windows must go in reverse order of opening. The stack shares one heap block
 * held in reserve, which is given up when a window allocation fails and taken again afterwards.
 * The dialogues write into whatever window is current and wait for the keyboard.
 */
#include "kit/windows.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/help.h"
#include "kit/screen.h"
#include "kit/state.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "platform/speaker.h"
#include "platform/video.h"

namespace kit {

namespace con = platform::console;

namespace {

constexpr size_t kReserveBytes = 5000;

// One open window. The record, its title copy and its image are allocated
// on the suite's heap, so that the heap budget applies to them.
struct WindowRecord {
  WindowRecord* next;     // the window below
  WindowState caller;     // the caller's window state when this one opened
  WindowState frame;      // this window's rectangle, frame included
  char* title;            // copy of the title (titleLength + 1 bytes)
  size_t titleLength;
  // Kept so that the title can be redrawn in its own colour when the window becomes active again;
  // while another window lies above, the title is drawn in frameAttr.
  uint8_t titleAttr;
  uint8_t frameAttr;
  uint8_t* image;         // the cells the rectangle covered
  size_t imageSize;
};

// The window stack (newest first) and the heap reserve.
struct WindowStack {
  WindowRecord* top = nullptr;
  int count = 0;
  void* reserve = nullptr;
  size_t reserveSize = 0;
  bool reserveUsed = false;  // given back during the current OpenWindow
} g_windows;

// The pointer must be cleared here, because TakeHeapReserve does nothing while it is set.
void FreeReserve() {
  platform::FreeMem(g_windows.reserve, g_windows.reserveSize);
  g_windows.reserve = nullptr;
  g_windows.reserveSize = 0;
}

// An allocation for a window: when it fails the reserve is given back and
// the allocation tried once more.
void* WindowAlloc(size_t size) {
  void* block = platform::GetMem(size);
  // Once the reserve is gone, a further failure within the same OpenWindow returns null at once.
  if (block != nullptr || g_windows.reserve == nullptr) return block;
  FreeReserve();
  g_windows.reserveUsed = true;
  return platform::GetMem(size);
}

// Redraws a window's frame with the given frame set; the caller's window,
// cursor and text attribute stay.
void RedrawFrame(const WindowRecord& w, const FrameSet& frame, uint8_t titleAttr) {
  WindowState here;
  SaveWindowState(here);
  con::SetWindow(w.frame.topLeft, w.frame.bottomRight);
  DrawFrame(std::string_view(w.title, w.titleLength), frame, titleAttr, w.frameAttr);
  RestoreWindowState(here);
}

// The title and image go first, since their addresses and sizes are held in the record itself.
void FreeRecord(WindowRecord* w) {
  if (w == nullptr) return;
  platform::FreeMem(w->image, w->imageSize);
  platform::FreeMem(w->title, w->titleLength + 1);
  platform::FreeMem(w, sizeof(WindowRecord));
}

void ReportNoMemory(const WindowState& caller) {
  TerminateRequested = true;
  EndReason = 16;
  con::ClrScr();
  con::Write("*** No Memory for window - ending ***");
  // The partly built record is already freed, so a reserve that was given back can be taken anew;
  // one still held is left alone.
  TakeHeapReserve();
  // Needed because AllocateRecord may already have made the new rectangle the current window.
  RestoreWindowState(caller);
}

// Both corners are inclusive, so columns 5 to 6 are just wide enough and 5 to 5 is refused.
bool RectangleOnScreen(int left, int top, int right, int bottom) {
  return left >= 1 && top >= 1 && right <= platform::Bios().columns && bottom <= platform::Bios().rows &&
         right - left >= 1 && bottom - top >= 1;
}

// Allocates the record, its title copy and, for the new rectangle (made the
// current window), its image. Null when memory ran out, everything freed.
WindowRecord* AllocateRecord(std::string_view title, int left, int top, int right, int bottom) {
  void* block = WindowAlloc(sizeof(WindowRecord));
  if (block == nullptr) return nullptr;
  // The empty braces null every pointer, so FreeRecord finds no stray title or image after an
  // early failure.
  WindowRecord* w = new (block) WindowRecord{};
  w->title = static_cast<char*>(WindowAlloc(title.size() + 1));
  if (w->title == nullptr) {
    FreeRecord(w);
    return nullptr;
  }
  // FreeRecord adds 1 to this length for the closing zero: a title of 10 characters gives back 11
  // bytes.
  w->titleLength = title.size();
  std::memcpy(w->title, title.data(), title.size());
  w->title[title.size()] = 0;
  // Must come before WindowImageSize, which takes no rectangle and so measures the current window.
  con::Window(left, top, right, bottom);
  w->imageSize = WindowImageSize();
  w->image = static_cast<uint8_t*>(WindowAlloc(w->imageSize));
  if (w->image == nullptr) {
    w->imageSize = 0;
    FreeRecord(w);
    return nullptr;
  }
  return w;
}

}  // namespace

void TakeHeapReserve() {
  if (g_windows.reserve != nullptr) return;
  // With 60000 bytes free this gives 5000, with 3200 it gives 3200; zero or a negative value
  // leaves no reserve.
  const size_t size = static_cast<size_t>(std::clamp<int64_t>(platform::MaxAvail(), 0, kReserveBytes));
  if (size == 0) return;
  g_windows.reserve = platform::GetMem(size);
  g_windows.reserveSize = g_windows.reserve != nullptr ? size : 0;
}

bool HeapReserveComplete() { return g_windows.reserveSize == kReserveBytes; }

bool OpenWindow(int left, int top, int right, int bottom, std::string_view title, uint8_t titleAttr,
                uint8_t frameAttr) {
  if (!RectangleOnScreen(left, top, right, bottom)) return false;
  title = title.substr(0, 63);
  WindowState caller;
  SaveWindowState(caller);
  const bool heapMode = HeapFailureMode();
  SetHeapFailureMode(false);
  g_windows.reserveUsed = false;
  WindowRecord* w = AllocateRecord(title, left, top, right, bottom);
  // Put back before the result is tested, so success and failure both leave the mode as it was
  // found.
  SetHeapFailureMode(heapMode);
  if (w == nullptr) {
    ReportNoMemory(caller);
    return false;
  }
  if (g_windows.reserveUsed) TakeHeapReserve();
  // The window below gets its single frame before the image is saved. Done later, it could draw
  // over the new window where the two overlap, and the image would hold the old double frame.
  if (g_windows.top != nullptr) RedrawFrame(*g_windows.top, SingleFrame, g_windows.top->frameAttr);
  w->caller = caller;
  w->titleAttr = titleAttr;
  w->frameAttr = frameAttr;
  // Taken while the full rectangle is still current, because CloseWindow and RedrawFrame need the
  // frame's corners, not those of the inside.
  SaveWindowState(w->frame);
  SaveWindowImage(w->image);
  DrawFrame(title, DoubleFrame, titleAttr, frameAttr);
  w->next = g_windows.top;
  g_windows.top = w;
  ++g_windows.count;
  ClearWindow();
  con::TextAttr() = caller.textAttr;
  return true;
}

void CloseWindow() {
  WindowRecord* w = g_windows.top;
  if (w == nullptr) return;
  con::SetWindow(w->frame.topLeft, w->frame.bottomRight);
  RestoreWindowImage(w->image);
  g_windows.top = w->next;
  --g_windows.count;
  // Copied out because FreeRecord releases the record that holds it.
  const WindowState caller = w->caller;
  FreeRecord(w);
  RestoreWindowState(caller);
  if (g_windows.top != nullptr) RedrawFrame(*g_windows.top, DoubleFrame, g_windows.top->titleAttr);
  // The closed window's memory may now allow a larger block. The short reserve is freed first, as
  // TakeHeapReserve never enlarges one that is held.
  if (g_windows.reserveSize != kReserveBytes) {
    FreeReserve();
    TakeHeapReserve();
  }
}

int OpenWindowCount() { return g_windows.count; }

bool ShowMessage() {
  con::Write(" - press any key : ");
  for (;;) {
    const char ch = con::ReadKey();
    // A zero character announces a second byte, the scan code, which must be read before the
    // typed-ahead keys are dropped.
    const uint8_t scan = ch == 0 ? static_cast<uint8_t>(con::ReadKey()) : 0;
    while (con::KeyPressed()) con::ReadKey();
    const bool help = ch == 0 && (scan == platform::kScanF1 || scan == platform::kScanShiftF1 ||
                                  scan == platform::kScanCtrlF1);
    if (!help) return ch == 27;
    ShowHelp(true, "");
  }
}

bool AskYesNo() {
  con::Write("? (Y or N) : ");
  for (;;) {
    const char ch = con::ReadKey();
    if (ch == 0) {
      // Function keys overwrite LastKey too, but the wait ends only after it has been set to Y, N
      // or 27.
      LastKey = static_cast<uint8_t>(con::ReadKey());
      if (LastKey == platform::kScanF1) ShowHelp(true, "");
      continue;
    }
    // The cast to unsigned char keeps characters above 127 from reaching toupper as negative
    // values, for which it is undefined.
    const uint8_t key = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(ch)));
    if (key != 'Y' && key != 'N' && key != 27) continue;
    LastKey = key;
    return key == 'Y';
  }
}

void SetBottomText(std::string_view text) {
  const WindowRecord* w = g_windows.top;
  if (w == nullptr) return;
  text = text.substr(0, 63);
  // Corners hold the column in the low byte and the row in the high byte. In a window 67 wide, a
  // text of 15 characters starts at column (67 - 15 + 1) / 2 = 26.
  const int width = (w->frame.bottomRight & 0xFF) - (w->frame.topLeft & 0xFF) + 1;
  const int height = (w->frame.bottomRight >> 8) - (w->frame.topLeft >> 8) + 1;
  const int column = (width - static_cast<int>(text.size()) + 1) / 2;
  // A text too long for the border leaves it unchanged: 60 characters in a width of 67 give column
  // 4.
  if (column <= 6) return;
  WindowState here;
  SaveWindowState(here);
  con::SetWindow(w->frame.topLeft, w->frame.bottomRight);
  // Refilling the border first removes an earlier, longer text.
  FastFill(2, height, width - 6, 205, FrameAttr);
  FastWrite(column, height, text, TitleAttr);
  RestoreWindowState(here);
}

void ClearWindow() {
  const uint8_t attr = con::TextAttr();
  // ClrScr fills with the current attribute, so the background colour is set just for the
  // clearing.
  con::TextAttr() = BackgroundAttr;
  con::ClrScr();
  con::TextAttr() = attr;
}

void Beep() {
  platform::Sound(220);
  // The tone lasts until NoSound, so the delay sets its length and holds up the caller meanwhile.
  con::Delay(100);
  platform::NoSound();
}

}  // namespace kit
