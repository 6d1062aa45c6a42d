// The key decoder: turns raw terminal input into BIOS key words. Pure over a
// byte source, so it can be tested with tables of byte strings.
//
// Understood: plain and UTF-8 characters (as code page 437), control bytes
// (Ctrl-letters; 8 and 127 Backspace, 9 Tab, 13 Enter), legacy CSI and SS3
// sequences of xterm, tmux, the Linux console and rxvt, xterm modifier
// parameters (CSI 1;5D), modifyOtherKeys (CSI 27;mod;code~), CSI-u
// (CSI code;mod u), Alt as an Esc prefix, Esc + digit as F1..F10 (Esc 0 is
// F10) and a lone Esc after a short delay. Sequences it does not know are
// read to their end and dropped, never delivered as keys.
#pragma once
#include <cstdint>
#include <functional>

namespace platform::internal {

// Where the decoder takes its bytes from.
struct ByteSource {
  // The next byte (0..255), or -1 when none arrives within timeoutMs
  // (-1: wait for ever, 0: only a byte already there).
  std::function<int(int timeoutMs)> get;
  // Puts a byte back; the last byte put back is the next one read.
  std::function<void(uint8_t byte)> unget;
};

enum class DecodeResult {
  Key,        // a key was decoded
  Nothing,    // no byte came within the timeout
  Swallowed,  // bytes came but formed no key (unknown sequence, unmapped character)
};

struct DecodedKey {
  DecodeResult result = DecodeResult::Nothing;
  uint16_t key = 0;        // BIOS key word (scan code << 8 | character)
  uint8_t modifiers = 0;   // kFlagLeftShift, kFlagCtrl, kFlagAlt held for the key
};

// Default wait for the rest of a sequence after Esc, and so the delay after
// which a lone Esc counts as the Esc key (KOR_ESCDELAY overrides it).
inline constexpr int kDefaultEscDelayMs = 35;

// Decodes one key. timeoutMs bounds the wait for its first byte; escDelayMs
// the wait for each further byte of a sequence.
DecodedKey DecodeKey(const ByteSource& source, int timeoutMs, int escDelayMs);

}  // namespace platform::internal
