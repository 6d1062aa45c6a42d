// A small program for the scripted-run tests. Row 1 shows "KEYECHO" in
// attribute 0x1F; then each round runs the steps of argv[1] (default "r")
// and ends its line:
//   p  writes "+" when KeyAvailable() says a key waits, "-" when not
//   d  Delay(100)
//   x  DropWaitingKeys()
//   r  ReadKeyWord(), written as "KKKK/FF " (key word, keyboard flag byte);
//      Esc ends the program with Halt(3)
//   m  GetMem(1000), written as "M+" or "M-"
//   o  opens the missing file NOFILE.XYZ, written as "O" and the DOS error
//   u  ChDir("..")
//   h  hides the cursor (shape 2000)
//   g  puts the codes 0..31, 127, 130 and 219 into row 25 from column 1
//   v  writes ParamStr(0), the DOS version, the adapter and the video mode
// The exit procedures write "exit procedures: " and then "B" and "A" on row 24
// (B was registered last, so it runs first).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/env.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/keys.h"
#include "platform/program.h"
#include "platform/video.h"

namespace {

namespace con = platform::console;

std::string Hex(unsigned value, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

// Blocks taken by the m step; they stay taken until the end.
std::vector<void*> g_blocks;

void ExitProcA() {
  con::Write("A");
  for (void* block : g_blocks) platform::FreeMem(block, 1000);
}

void ExitProcB() {
  con::GotoXY(1, 24);
  con::Write("exit procedures: B");
}

void GlyphRow() {
  uint8_t* row = platform::VideoMemory() + 24 * platform::kScreenColumns * 2;
  const uint8_t extra[] = {127, 130, 219};
  for (int i = 0; i < 35; ++i) row[i * 2] = static_cast<uint8_t>(i < 32 ? i : extra[i - 32]);
}

void ReadStep() {
  const uint16_t key = platform::ReadKeyWord();
  con::Write(Hex(key, 4) + "/" + Hex(platform::Bios().keyboardFlags, 2) + " ");
  if (key == platform::kKeyEsc) platform::Halt(3);
}

void OpenStep() {
  platform::DosFile f;
  platform::Assign(f, "NOFILE.XYZ");
  platform::Reset(f, 1);
  con::Write("O" + std::to_string(platform::IoResult()));
}

void MemoryStep() {
  void* block = platform::GetMem(1000);
  if (block != nullptr) g_blocks.push_back(block);
  con::Write(block != nullptr ? "M+" : "M-");
}

void IdentityStep() {
  con::Write(platform::ParamStr(0) + " DOS " + std::to_string(platform::DosMajorVersion()) + "." +
             std::to_string(platform::DosMinorVersion()) + " adapter " +
             std::to_string(static_cast<int>(platform::DetectAdapter())) + " mode " +
             std::to_string(platform::GetVideoMode()));
}

void RunStep(char step) {
  switch (step) {
    case 'p': con::Write(platform::KeyAvailable() ? "+" : "-"); break;
    case 'd': con::Delay(100); break;
    case 'x': platform::DropWaitingKeys(); break;
    case 'r': ReadStep(); break;
    case 'm': MemoryStep(); break;
    case 'o': OpenStep(); break;
    case 'u': platform::ChDir(".."); platform::IoResult(); break;
    case 'h': platform::SetCursorShape(platform::kCursorHidden); break;
    case 'g': GlyphRow(); break;
    case 'v': IdentityStep(); break;
    default: break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  platform::Startup(argc, argv, "KEYECHO.EXE");
  platform::AddExitProc(ExitProcA);
  platform::AddExitProc(ExitProcB);
  const std::string steps = argc > 1 ? argv[1] : "r";
  con::TextAttr() = 0x1F;
  con::Write("KEYECHO");
  con::TextAttr() = 0x07;
  con::WriteLn();
  for (;;) {
    for (char step : steps) RunStep(step);
    con::WriteLn();
  }
}
