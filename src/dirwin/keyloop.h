// The key loop of the directory windows and its key table.
//
// Every key the windows understand is one row of the table in keyloop.cpp:
// the key (its character, or 0 and the scan code of an extended key), the
// action, and optionally its line in the F2 action menu (section, label,
// description). Adding a key and its action-menu line is one new row there.
#pragma once
#include <cstdint>

namespace dirwin {

// How a pass of the key loop ended.
enum class LoopEnd : uint8_t {
  Leave,   // Esc, or the active directory can no longer be entered
  Reshow,  // the active window changed or must be re-read
};

// Runs the key loop on the active window until a key ends it.
LoopEnd RunKeyLoop();

// A key as typed: its character, or 0 and the scan code of an extended key.
struct TypedKey {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

// Reads the next key with Caps Lock kept off (kit::ReadMenuKey).
TypedKey ReadTypedKey();

}  // namespace dirwin
