// BIOS key words (scan code << 8 | character), as INT 16h service 00h returns them.
#pragma once
#include <cstdint>

namespace platform {

inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyShiftTab = 0x0F00;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeySpace = 0x3920;
inline constexpr uint16_t kKeyUp = 0x4800;
inline constexpr uint16_t kKeyDown = 0x5000;
inline constexpr uint16_t kKeyLeft = 0x4B00;
inline constexpr uint16_t kKeyRight = 0x4D00;
inline constexpr uint16_t kKeyHome = 0x4700;
inline constexpr uint16_t kKeyEnd = 0x4F00;
inline constexpr uint16_t kKeyPgUp = 0x4900;
inline constexpr uint16_t kKeyPgDn = 0x5100;
inline constexpr uint16_t kKeyIns = 0x5200;
inline constexpr uint16_t kKeyDel = 0x5300;
inline constexpr uint16_t kKeyCtrlLeft = 0x7300;
inline constexpr uint16_t kKeyCtrlRight = 0x7400;
inline constexpr uint16_t kKeyCtrlEnd = 0x7500;
inline constexpr uint16_t kKeyCtrlPgDn = 0x7600;
inline constexpr uint16_t kKeyCtrlHome = 0x7700;
inline constexpr uint16_t kKeyCtrlPgUp = 0x8400;
inline constexpr uint16_t kKeyCtrlUp = 0x8D00;
inline constexpr uint16_t kKeyCtrlDown = 0x9100;
inline constexpr uint16_t kKeyCtrlIns = 0x9200;
inline constexpr uint16_t kKeyCtrlDel = 0x9300;
inline constexpr uint16_t kKeyAltUp = 0x9800;
inline constexpr uint16_t kKeyAltDown = 0xA000;
inline constexpr uint16_t kKeyAltLeft = 0x9B00;
inline constexpr uint16_t kKeyAltRight = 0x9D00;
inline constexpr uint16_t kKeyAltHome = 0x9700;
inline constexpr uint16_t kKeyAltEnd = 0x9F00;
inline constexpr uint16_t kKeyAltPgUp = 0x9900;
inline constexpr uint16_t kKeyAltPgDn = 0xA100;
inline constexpr uint16_t kKeyAltIns = 0xA200;
inline constexpr uint16_t kKeyAltDel = 0xA300;
inline constexpr uint16_t kKeyShiftIns = 0x5230;   // as the BIOS reports Shift-Ins
inline constexpr uint16_t kKeyShiftDel = 0x532E;

// Scan codes of the F keys.
inline constexpr uint8_t kScanF1 = 0x3B;   // F1..F10: 3B..44
inline constexpr uint8_t kScanF11 = 0x85;  // F11 85, F12 86
inline constexpr uint8_t kScanShiftF1 = 0x54;   // 54..5D; S-F11 87, S-F12 88
inline constexpr uint8_t kScanCtrlF1 = 0x5E;    // 5E..67; C-F11 89, C-F12 8A
inline constexpr uint8_t kScanAltF1 = 0x68;     // 68..71; A-F11 8B, A-F12 8C

// Modifier of a function key.
enum class KeyModifier : uint8_t { None, Shift, Ctrl, Alt };

// Key word of F1..F12 with a modifier; 0 for n outside 1..12.
uint16_t FunctionKey(int n, KeyModifier modifier);

// Key word of a printable ASCII character (32..126) typed on a US keyboard,
// or of a character code above 127 (scan code 0). Control codes 1..26 give
// Ctrl-letters; 8, 9, 13 and 27 give Backspace, Tab, Enter and Esc.
uint16_t KeyForCharacter(uint8_t ch);

// Ctrl-letter and Alt-letter (letter a..z in either case); 0 when not a letter.
uint16_t CtrlLetterKey(char letter);
uint16_t AltLetterKey(char letter);
// Alt-digit '0'..'9'; 0 otherwise.
uint16_t AltDigitKey(char digit);

// Scan code of a letter key a..z (either case); 0 when not a letter.
uint8_t LetterScanCode(char letter);

// Whether the key word is normally typed with Shift held (capital letters,
// shifted punctuation, Shift-F keys, Shift-Tab).
bool KeyNeedsShift(uint16_t key);

}  // namespace platform
