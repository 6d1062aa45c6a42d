#include "platform/internal/keydecode.h"

#include "platform/internal/cp437.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace platform::internal {

namespace {

constexpr int kEsc = 0x1B;

// Modifier bits as xterm encodes them in a parameter (value - 1).
constexpr unsigned kModShift = 1;
constexpr unsigned kModAlt = 2;
constexpr unsigned kModCtrl = 4;
constexpr unsigned kModMeta = 8;  // treated as Alt

// Enhanced-keyboard words the key header has no names for.
constexpr uint16_t kKeyAltEnter = 0x1C00;
constexpr uint16_t kKeyCtrlEnter = 0x1C0A;
constexpr uint16_t kKeyAltTab = 0xA500;
constexpr uint16_t kKeyCtrlTab = 0x9400;
constexpr uint16_t kKeyAltBackspace = 0x0E00;
constexpr uint16_t kKeyCtrlBackspace = 0x0E7F;
constexpr uint16_t kKeyAltEsc = 0x0100;
constexpr uint16_t kKeyCtrlAt = 0x0300;  // Ctrl-2 / Ctrl-@ / Ctrl-Space: NUL

uint8_t FlagsOf(unsigned mods) {
  uint8_t flags = 0;
  if (mods & kModShift) flags |= kFlagLeftShift;
  if (mods & kModCtrl) flags |= kFlagCtrl;
  if (mods & (kModAlt | kModMeta)) flags |= kFlagAlt;
  return flags;
}

// Modifier bits of an xterm modifier parameter (1 or absent: none).
unsigned ModsOfParameter(int value) { return value >= 2 ? static_cast<unsigned>(value - 1) : 0; }

DecodedKey Key(uint16_t key, uint8_t flags) { return {DecodeResult::Key, key, flags}; }
DecodedKey Swallowed() { return {DecodeResult::Swallowed, 0, 0}; }

// The BIOS chooses Alt before Ctrl before Shift.
KeyModifier ModifierOf(unsigned mods) {
  if (mods & (kModAlt | kModMeta)) return KeyModifier::Alt;
  if (mods & kModCtrl) return KeyModifier::Ctrl;
  if (mods & kModShift) return KeyModifier::Shift;
  return KeyModifier::None;
}

// Cursor and editing keys and their words with Shift, Ctrl and Alt.
enum class EditKey { Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del };
struct EditKeyWords {
  uint16_t plain, shift, ctrl, alt;
};
constexpr EditKeyWords kEditKeyWords[] = {
    {kKeyUp, kKeyUp, kKeyCtrlUp, kKeyAltUp},
    {kKeyDown, kKeyDown, kKeyCtrlDown, kKeyAltDown},
    {kKeyRight, kKeyRight, kKeyCtrlRight, kKeyAltRight},
    {kKeyLeft, kKeyLeft, kKeyCtrlLeft, kKeyAltLeft},
    {kKeyHome, kKeyHome, kKeyCtrlHome, kKeyAltHome},
    {kKeyEnd, kKeyEnd, kKeyCtrlEnd, kKeyAltEnd},
    {kKeyPgUp, kKeyPgUp, kKeyCtrlPgUp, kKeyAltPgUp},
    {kKeyPgDn, kKeyPgDn, kKeyCtrlPgDn, kKeyAltPgDn},
    {kKeyIns, kKeyShiftIns, kKeyCtrlIns, kKeyAltIns},
    {kKeyDel, kKeyShiftDel, kKeyCtrlDel, kKeyAltDel},
};

DecodedKey EditKeyResult(EditKey key, unsigned mods) {
  const EditKeyWords& words = kEditKeyWords[static_cast<int>(key)];
  switch (ModifierOf(mods)) {
    case KeyModifier::Alt: return Key(words.alt, FlagsOf(mods));
    case KeyModifier::Ctrl: return Key(words.ctrl, FlagsOf(mods));
    case KeyModifier::Shift: return Key(words.shift, FlagsOf(mods));
    case KeyModifier::None: break;
  }
  return Key(words.plain, FlagsOf(mods));
}

DecodedKey FunctionKeyResult(int n, unsigned mods) {
  const uint16_t key = FunctionKey(n, ModifierOf(mods));
  return key == 0 ? Swallowed() : Key(key, FlagsOf(mods));
}

bool IsLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Ctrl with the punctuation keys that have a control code.
uint16_t CtrlPunctuationKey(uint32_t c) {
  switch (c) {
    case '2': case '@': case ' ': return kKeyCtrlAt;
    case '6': case '^': return 0x071E;
    case '-': case '_': return 0x0C1F;
    case '[': return 0x1A1B;
    case '\\': return 0x2B1C;
    case ']': return 0x1B1D;
    default: return 0;
  }
}

// Alt with a printable ASCII character other than a letter or digit.
uint16_t AltPunctuationKey(uint32_t c) {
  if (c == '-') return 0x8200;
  if (c == '=') return 0x8300;
  return static_cast<uint16_t>(KeyForCharacter(static_cast<uint8_t>(c)) & 0xFF00);
}

// A key given as a character code and modifiers (modifyOtherKeys, CSI-u).
DecodedKey CharacterKey(uint32_t code, unsigned mods) {
  const bool alt = (mods & (kModAlt | kModMeta)) != 0;
  const bool ctrl = (mods & kModCtrl) != 0;
  const bool shift = (mods & kModShift) != 0;
  const uint8_t flags = FlagsOf(mods);
  switch (code) {
    case 9: return Key(alt ? kKeyAltTab : ctrl ? kKeyCtrlTab : shift ? kKeyShiftTab : kKeyTab, flags);
    case 13: return Key(alt ? kKeyAltEnter : ctrl ? kKeyCtrlEnter : kKeyEnter, flags);
    case 27: return Key(alt ? kKeyAltEsc : kKeyEsc, flags);
    case 8:
    case 127: return Key(alt ? kKeyAltBackspace : ctrl ? kKeyCtrlBackspace : kKeyBackspace, flags);
    default: break;
  }
  if (code >= 128) {
    const int ch = UnicodeToCp437(static_cast<char32_t>(code));
    return ch < 0 ? Swallowed() : Key(static_cast<uint16_t>(ch), flags);
  }
  if (code < 32 || code == 127) return Swallowed();
  const char c = static_cast<char>(code);
  uint16_t key = 0;
  if (IsLetter(code)) {
    key = alt ? AltLetterKey(c) : ctrl ? CtrlLetterKey(c) : 0;
    if (key == 0) key = KeyForCharacter(static_cast<uint8_t>(shift && c >= 'a' ? c - 'a' + 'A' : c));
  } else if (alt) {
    key = c >= '0' && c <= '9' ? AltDigitKey(c) : AltPunctuationKey(code);
  } else if (ctrl) {
    key = CtrlPunctuationKey(code);
  }
  if (key == 0) key = KeyForCharacter(static_cast<uint8_t>(c));
  return Key(key, mods == 0 && KeyNeedsShift(key) ? kFlagLeftShift : flags);
}

// A control sequence after CSI (ESC [) or SS3 (ESC O): parameters, one
// optional private prefix, intermediates and the final byte.
constexpr int kMaxParameters = 8;
struct Sequence {
  bool complete = false;     // the final byte arrived
  bool empty = true;         // no byte at all followed the introducer
  char prefix = 0;           // '<' '=' '>' '?' of replies and mouse reports
  bool intermediate = false; // an intermediate byte (0x20-0x2F) came
  int parameters[kMaxParameters] = {};
  int count = 0;             // parameters given
  char final = 0;
};

int Parameter(const Sequence& seq, int index, int fallback) {
  return index < seq.count && seq.parameters[index] != 0 ? seq.parameters[index] : fallback;
}

// Reads up to the final byte, however long the sequence. A byte that cannot
// belong to a sequence ends it unfinished and is put back for the next key.
Sequence ReadSequence(const ByteSource& source, int escDelayMs) {
  Sequence seq;
  int index = 0;
  bool inSubParameter = false;
  for (;;) {
    const int b = source.get(escDelayMs);
    if (b < 0) return seq;
    if (b < 0x20 || b > 0x7E) {
      source.unget(static_cast<uint8_t>(b));
      return seq;
    }
    const bool first = seq.empty;
    seq.empty = false;
    if (first && b >= '<' && b <= '?') {
      seq.prefix = static_cast<char>(b);
    } else if (b >= '0' && b <= '9') {
      if (index < kMaxParameters && !inSubParameter) {
        seq.parameters[index] = seq.parameters[index] % 100000 * 10 + (b - '0');
        if (seq.count < index + 1) seq.count = index + 1;
      }
    } else if (b == ';') {
      ++index;
      inSubParameter = false;
      if (index < kMaxParameters && seq.count < index + 1) seq.count = index + 1;
    } else if (b == ':') {
      inSubParameter = true;
    } else if (b == '$' && seq.prefix == 0) {
      seq.final = '$';  // rxvt's Shift form of the "~" keys ends in '$'
      seq.complete = true;
      return seq;
    } else if (b >= 0x20 && b <= 0x2F) {
      seq.intermediate = true;
    } else {
      seq.final = static_cast<char>(b);
      seq.complete = true;
      return seq;
    }
  }
}

// Keys of the "CSI code ~" family (xterm, the Linux console, rxvt).
DecodedKey TildeKey(int code, unsigned mods) {
  switch (code) {
    case 1: case 7: return EditKeyResult(EditKey::Home, mods);
    case 2: return EditKeyResult(EditKey::Ins, mods);
    case 3: return EditKeyResult(EditKey::Del, mods);
    case 4: case 8: return EditKeyResult(EditKey::End, mods);
    case 5: return EditKeyResult(EditKey::PgUp, mods);
    case 6: return EditKeyResult(EditKey::PgDn, mods);
    case 11: case 12: case 13: case 14: case 15: return FunctionKeyResult(code - 10, mods);
    case 17: case 18: case 19: case 20: case 21: return FunctionKeyResult(code - 11, mods);
    case 23: case 24: return FunctionKeyResult(code - 12, mods);
    // rxvt's Shift-F3..Shift-F10 (its Shift-F1/F2 coincide with F11/F12).
    case 25: case 26: return FunctionKeyResult(code - 22, mods | kModShift);
    case 28: case 29: return FunctionKeyResult(code - 23, mods | kModShift);
    case 31: case 32: case 33: case 34: return FunctionKeyResult(code - 24, mods | kModShift);
    default: return Swallowed();
  }
}

// Final bytes shared by CSI and SS3: arrows, Home, End, F1-F4.
DecodedKey CursorOrFunctionKey(char final, unsigned mods) {
  switch (final) {
    case 'A': return EditKeyResult(EditKey::Up, mods);
    case 'B': return EditKeyResult(EditKey::Down, mods);
    case 'C': return EditKeyResult(EditKey::Right, mods);
    case 'D': return EditKeyResult(EditKey::Left, mods);
    case 'H': return EditKeyResult(EditKey::Home, mods);
    case 'F': return EditKeyResult(EditKey::End, mods);
    case 'P': case 'Q': case 'R': case 'S': return FunctionKeyResult(final - 'P' + 1, mods);
    default: return Swallowed();
  }
}

// rxvt sends Shift-arrows as CSI a..d and Ctrl-arrows as SS3 a..d.
DecodedKey RxvtArrow(char final, unsigned mods) {
  static constexpr EditKey kArrows[] = {EditKey::Up, EditKey::Down, EditKey::Right, EditKey::Left};
  return EditKeyResult(kArrows[final - 'a'], mods);
}

// The Linux console's F1-F5: CSI [ A .. CSI [ E.
DecodedKey LinuxConsoleFunctionKey(const ByteSource& source, int escDelayMs, unsigned mods) {
  const int b = source.get(escDelayMs);
  if (b >= 'A' && b <= 'E') return FunctionKeyResult(b - 'A' + 1, mods);
  if (b >= 0 && (b < 0x20 || b > 0x7E)) source.unget(static_cast<uint8_t>(b));  // not part of it
  return Swallowed();
}

DecodedKey DecodeCsi(const ByteSource& source, int escDelayMs, unsigned mods) {
  const int peek = source.get(escDelayMs);
  if (peek == '[') return LinuxConsoleFunctionKey(source, escDelayMs, mods);
  if (peek >= 0) source.unget(static_cast<uint8_t>(peek));
  const Sequence seq = ReadSequence(source, escDelayMs);
  if (seq.empty) return CharacterKey('[', mods | kModAlt);  // Alt-[
  if (!seq.complete || seq.prefix != 0 || seq.intermediate) return Swallowed();
  const int first = Parameter(seq, 0, 1);
  const unsigned given = ModsOfParameter(Parameter(seq, 1, 1));
  switch (seq.final) {
    case '~':
      if (first == 27 && seq.count >= 3) return CharacterKey(static_cast<uint32_t>(Parameter(seq, 2, 0)), mods | given);
      return TildeKey(first, mods | given);
    case '^': return TildeKey(first, mods | kModCtrl);
    case '$': return TildeKey(first, mods | kModShift);
    case '@': return TildeKey(first, mods | kModCtrl | kModShift);
    case 'u': return seq.count >= 1 ? CharacterKey(static_cast<uint32_t>(first), mods | given) : Swallowed();
    case 'Z': return Key(kKeyShiftTab, FlagsOf(mods | given | kModShift));
    case 'a': case 'b': case 'c': case 'd': return RxvtArrow(seq.final, mods | kModShift);
    default: return CursorOrFunctionKey(seq.final, mods | given);
  }
}

// Keypad keys in application mode (SS3 p..y and friends) as the characters they type.
int KeypadCharacter(char final) {
  if (final >= 'p' && final <= 'y') return '0' + (final - 'p');
  switch (final) {
    case 'M': return 13;
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    case 'X': return '=';
    default: return -1;
  }
}

DecodedKey DecodeSs3(const ByteSource& source, int escDelayMs, unsigned mods) {
  const Sequence seq = ReadSequence(source, escDelayMs);
  if (seq.empty) return Key(AltLetterKey('O'), FlagsOf(mods | kModAlt | kModShift));  // Alt-O
  if (!seq.complete || seq.prefix != 0 || seq.intermediate) return Swallowed();
  // Some terminals put the modifier right after SS3 (ESC O 5 P).
  const unsigned given = ModsOfParameter(seq.count >= 2 ? Parameter(seq, 1, 1) : Parameter(seq, 0, 1));
  if (seq.final >= 'a' && seq.final <= 'd') return RxvtArrow(seq.final, mods | kModCtrl);
  const int keypad = KeypadCharacter(seq.final);
  if (keypad >= 0) return CharacterKey(static_cast<uint32_t>(keypad), mods | given);
  return CursorOrFunctionKey(seq.final, mods | given);
}

// What follows an Esc: a sequence, an Alt key, Esc + digit as an F key, or
// nothing (the Esc key itself).
DecodedKey DecodeEscape(const ByteSource& source, int escDelayMs) {
  const int b = source.get(escDelayMs);
  if (b < 0) return Key(kKeyEsc, 0);
  if (b == '[') return DecodeCsi(source, escDelayMs, 0);
  if (b == 'O') return DecodeSs3(source, escDelayMs, 0);
  if (b == kEsc) {
    // ESC ESC [ ... is rxvt's Alt with a sequence; otherwise the first Esc is a key.
    const int c = source.get(escDelayMs);
    if (c == '[') return DecodeCsi(source, escDelayMs, kModAlt);
    if (c == 'O') return DecodeSs3(source, escDelayMs, kModAlt);
    if (c >= 0) source.unget(static_cast<uint8_t>(c));
    source.unget(kEsc);
    return Key(kKeyEsc, 0);
  }
  if (b >= '1' && b <= '9') return FunctionKeyResult(b - '0', 0);
  if (b == '0') return FunctionKeyResult(10, 0);
  if (b >= 1 && b <= 26 && b != 8 && b != 9 && b != 13) {
    return Key(AltLetterKey(static_cast<char>('a' + b - 1)), kFlagAlt | kFlagCtrl);
  }
  if (b < 0x80) {
    const bool upper = b >= 'A' && b <= 'Z';
    return CharacterKey(static_cast<uint32_t>(b), kModAlt | (upper ? kModShift : 0));
  }
  // Esc and then a character beyond ASCII: two keys.
  source.unget(static_cast<uint8_t>(b));
  return Key(kKeyEsc, 0);
}

// A UTF-8 character whose first byte is lead, as its code page 437 character.
DecodedKey DecodeUtf8(const ByteSource& source, int lead, int escDelayMs) {
  int length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = static_cast<uint32_t>(lead & 0x1F);
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = static_cast<uint32_t>(lead & 0x0F);
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = static_cast<uint32_t>(lead & 0x07);
  } else {
    return Swallowed();
  }
  for (int i = 1; i < length; ++i) {
    const int b = source.get(escDelayMs);
    if (b < 0) return Swallowed();
    if ((b & 0xC0) != 0x80) {
      source.unget(static_cast<uint8_t>(b));
      return Swallowed();
    }
    code = code << 6 | static_cast<uint32_t>(b & 0x3F);
  }
  return CharacterKey(code, 0);
}

// A control byte typed on its own.
DecodedKey ControlByteKey(int b) {
  switch (b) {
    case 0: return Key(kKeyCtrlAt, kFlagCtrl);
    case 8: case 127: return Key(kKeyBackspace, 0);
    case 9: return Key(kKeyTab, 0);
    case 13: return Key(kKeyEnter, 0);
    case 28: return Key(0x2B1C, kFlagCtrl);
    case 29: return Key(0x1B1D, kFlagCtrl);
    case 30: return Key(0x071E, kFlagCtrl);
    case 31: return Key(0x0C1F, kFlagCtrl);
    default: return Key(CtrlLetterKey(static_cast<char>('a' + b - 1)), kFlagCtrl);
  }
}

}  // namespace

DecodedKey DecodeKey(const ByteSource& source, int timeoutMs, int escDelayMs) {
  const int b = source.get(timeoutMs);
  if (b < 0) return {};
  if (b == kEsc) return DecodeEscape(source, escDelayMs);
  if (b < 32 || b == 127) return ControlByteKey(b);
  if (b < 127) {
    const uint16_t key = KeyForCharacter(static_cast<uint8_t>(b));
    return Key(key, KeyNeedsShift(key) ? kFlagLeftShift : 0);
  }
  return DecodeUtf8(source, b, escDelayMs);
}

}  // namespace platform::internal
