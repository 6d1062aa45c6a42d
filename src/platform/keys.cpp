/*
 * Builds key words with the scan code in the high byte and the character, or 0, in the low byte.
 * One US keyboard table supplies the scan codes of printable characters, and the Ctrl and Alt
 * letter functions reach it through LetterScanCode. KeyNeedsShift goes the other way and judges a
 * finished key word.
 */
#include "platform/keys.h"

#include <cctype>

namespace platform {

namespace {

// Scan codes of the US keyboard for ASCII 32..126 (index ch - 32).
constexpr uint8_t kAsciiScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //  !"#$%&'
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ()*+,-./
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 01234567
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 89:;<=>?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ABCDEFG
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // HIJKLMNO
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // PQRSTUVW
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // XYZ[\]^_
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // `abcdefg
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // hijklmno
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // pqrstuvw
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // xyz{|}~
};

constexpr const char* kShiftedPunctuation = "~!@#$%^&*()_+{}|:\"<>?";

}  // namespace

// F1 to F10 are consecutive within each modifier's block, while F11 and F12 form separate pairs.
// Shift-F3 is 0x54 + 2, giving 0x5600; Ctrl-F12 is 0x89 + 1, giving 0x8A00.
uint16_t FunctionKey(int n, KeyModifier modifier) {
  if (n < 1 || n > 12) return 0;
  uint8_t scan = 0;
  if (n <= 10) {
    switch (modifier) {
      case KeyModifier::None: scan = kScanF1 + (n - 1); break;
      case KeyModifier::Shift: scan = kScanShiftF1 + (n - 1); break;
      case KeyModifier::Ctrl: scan = kScanCtrlF1 + (n - 1); break;
      case KeyModifier::Alt: scan = kScanAltF1 + (n - 1); break;
    }
  } else {
    const int k = n - 11;  // 0 for F11, 1 for F12
    switch (modifier) {
      case KeyModifier::None: scan = 0x85 + k; break;
      case KeyModifier::Shift: scan = 0x87 + k; break;
      case KeyModifier::Ctrl: scan = 0x89 + k; break;
      case KeyModifier::Alt: scan = 0x8B + k; break;
    }
  }
  return static_cast<uint16_t>(scan << 8);
}

uint8_t LetterScanCode(char letter) {
  // The cast matters because tolower is undefined for negative char values other than EOF.
  const int c = std::tolower(static_cast<unsigned char>(letter));
  if (c < 'a' || c > 'z') return 0;
  return kAsciiScan[c - 32];
}

uint16_t KeyForCharacter(uint8_t ch) {
  // These must come before the Ctrl-letter range: 8, 9 and 13 lie inside it and would otherwise
  // become Ctrl-H, Ctrl-I and Ctrl-M.
  switch (ch) {
    case 8: return kKeyBackspace;
    case 9: return kKeyTab;
    case 13: return kKeyEnter;
    case 27: return kKeyEsc;
    default: break;
  }
  // Code 3 becomes 'c', whose scan code 0x2E gives 0x2E03.
  if (ch >= 1 && ch <= 26) return CtrlLetterKey(static_cast<char>('a' + ch - 1));
  // The shift binds tighter than the OR, so 'A' gives 0x1E00 | 0x41 = 0x1E41.
  if (ch >= 32 && ch <= 126) return static_cast<uint16_t>(kAsciiScan[ch - 32] << 8 | ch);
  return ch;  // codes 0, 28..31 and 127..255 arrive without a scan code
}

uint16_t CtrlLetterKey(char letter) {
  const uint8_t scan = LetterScanCode(letter);
  if (scan == 0) return 0;
  const int c = std::tolower(static_cast<unsigned char>(letter));
  return static_cast<uint16_t>(scan << 8 | (c - 'a' + 1));
}

uint16_t AltLetterKey(char letter) {
  const uint8_t scan = LetterScanCode(letter);
  return scan == 0 ? 0 : static_cast<uint16_t>(scan << 8);
}

uint16_t AltDigitKey(char digit) {
  if (digit < '0' || digit > '9') return 0;
  // Alt-1..Alt-9 are 78..80, Alt-0 is 81.
  const int scan = digit == '0' ? 0x81 : 0x78 + (digit - '1');
  // The character byte stays 0, so Alt-3 is 0x7A00.
  return static_cast<uint16_t>(scan << 8);
}

bool KeyNeedsShift(uint16_t key) {
  const uint8_t ch = key & 0xFF;
  const uint8_t scan = key >> 8;
  // Tested first because its character byte is 0 and its scan code is not in the Shift-F ranges
  // below.
  if (key == kKeyShiftTab) return true;
  // Without a character only the scan code can tell. This also keeps 0 away from the punctuation
  // search.
  if (ch == 0) {
    return (scan >= kScanShiftF1 && scan <= kScanShiftF1 + 9) || scan == 0x87 || scan == 0x88;
  }
  if (ch >= 'A' && ch <= 'Z') return true;
  for (const char* p = kShiftedPunctuation; *p; ++p) {
    if (*p == static_cast<char>(ch)) return true;
  }
  return false;
}

}  // namespace platform
