// The key decoder over tables of byte strings as each terminal family sends them.
#include "platform/internal/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/video.h"

namespace platform::internal {
namespace {

// Plays scripted terminal input into DecodeKey and compares the keys that come out with tables.
// Bursts takes the place of the terminal; DecodeAll wires it into a ByteSource and collects keys
// until the decoder reports nothing more. ExpectSingleKeys runs a table through that, one burst
// and one key per row. No real time passes: a pause exists only in how Get answers a wait, so
// DecodeKey must be given the same kDelay that Get compares against.
constexpr int kDelay = 35;
// The byte sequences don't tell left Shift from right, and the tables expect the left flag.
constexpr uint8_t S = kFlagLeftShift;
constexpr uint8_t C = kFlagCtrl;
constexpr uint8_t A = kFlagAlt;

// Terminal input as bursts: the bytes of one burst arrive together, and
// between two bursts lies a pause longer than the Esc delay.
struct Bursts {
  std::vector<std::string> bursts;
  size_t burst = 0, pos = 0;
  // Bytes the decoder gave back, last one on top; Get serves them before the burst goes on.
  std::string pushback;
  std::vector<int> waits;  // timeouts the decoder asked for, in order

  // Returns the next byte, or -1 for a timeout. At the end of a burst, a wait of 0 to 35 ms gives
  // -1 and stays there; a longer or negative wait moves on to the next burst. With bursts Esc and
  // "a", waits of 1000, 35 and 1000 ms give Esc, -1 and "a".
  int Get(int timeoutMs) {
    waits.push_back(timeoutMs);
    if (!pushback.empty()) {
      const int b = static_cast<uint8_t>(pushback.back());
      pushback.pop_back();
      return b;
    }
    while (burst < bursts.size() && pos == bursts[burst].size()) {
      if (timeoutMs >= 0 && timeoutMs <= kDelay) return -1;  // the pause outlasts a short wait
      ++burst;
      pos = 0;
    }
    if (burst == bursts.size()) return -1;
    // Without the cast, byte 0xFF could come out of a signed char as -1 and pass for a timeout.
    return static_cast<uint8_t>(bursts[burst][pos++]);
  }
};

struct Typed {
  uint16_t key;
  uint8_t modifiers;
  bool operator==(const Typed&) const = default;
};

// gtest prints failed comparisons through this, for example {1E61, 00}.
std::ostream& operator<<(std::ostream& os, const Typed& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "{%04X, %02X}", t.key, t.modifiers);
  return os << buf;
}

// Every key the bursts decode to, in order.
std::vector<Typed> DecodeAll(std::vector<std::string> bursts, std::vector<int>* waits = nullptr) {
  Bursts input;
  input.bursts = std::move(bursts);
  ByteSource source;
  source.get = [&input](int ms) { return input.Get(ms); };
  source.unget = [&input](uint8_t b) { input.pushback.push_back(static_cast<char>(b)); };
  std::vector<Typed> keys;
  // The limit of 100 calls keeps a decoder that never reports Nothing from hanging the test.
  // Results other than Key and Nothing add no key, and decoding goes on after them.
  for (int guard = 0; guard < 100; ++guard) {
    const DecodedKey d = DecodeKey(source, 1000, kDelay);
    if (d.result == DecodeResult::Nothing) break;
    if (d.result == DecodeResult::Key) keys.push_back({d.key, d.modifiers});
  }
  if (waits != nullptr) *waits = input.waits;
  return keys;
}

struct Case {
  const char* bytes;
  uint16_t key;
  uint8_t modifiers;
};

// The size is asserted before keys[0] is read; a wrong count ends this table, but the calling test
// goes on. Rows are C strings, so a sequence can't contain a zero byte.
void ExpectSingleKeys(const std::vector<Case>& cases, const char* family) {
  for (const Case& c : cases) {
    const std::vector<Typed> keys = DecodeAll({c.bytes});
    ASSERT_EQ(keys.size(), 1u) << family << " " << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(keys[0], (Typed{c.key, c.modifiers})) << family << " " << testing::PrintToString(std::string(c.bytes));
  }
}

// The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4: 5 is Ctrl, and 7 is Ctrl with Alt.
// The key word has room for one modifier only, so 6 (Ctrl-Shift) on F1 gives the Ctrl word 0x5E00,
// while the flags still report both.
TEST(KeyDecode, Xterm) {
  ExpectSingleKeys(
      {
          {"\x1b[A", kKeyUp, 0},           {"\x1b[B", kKeyDown, 0},         {"\x1b[C", kKeyRight, 0},
          {"\x1b[D", kKeyLeft, 0},         {"\x1bOA", kKeyUp, 0},           {"\x1bOD", kKeyLeft, 0},
          {"\x1b[H", kKeyHome, 0},         {"\x1b[F", kKeyEnd, 0},          {"\x1bOH", kKeyHome, 0},
          {"\x1bOF", kKeyEnd, 0},          {"\x1b[2~", kKeyIns, 0},         {"\x1b[3~", kKeyDel, 0},
          {"\x1b[5~", kKeyPgUp, 0},        {"\x1b[6~", kKeyPgDn, 0},        {"\x1bOP", 0x3B00, 0},
          {"\x1bOQ", 0x3C00, 0},           {"\x1bOR", 0x3D00, 0},           {"\x1bOS", 0x3E00, 0},
          {"\x1b[15~", 0x3F00, 0},         {"\x1b[17~", 0x4000, 0},         {"\x1b[18~", 0x4100, 0},
          {"\x1b[19~", 0x4200, 0},         {"\x1b[20~", 0x4300, 0},         {"\x1b[21~", 0x4400, 0},
          {"\x1b[23~", 0x8500, 0},         {"\x1b[24~", 0x8600, 0},
          // Modifier parameters.
          {"\x1b[1;5D", 0x7300, C},        {"\x1b[1;5C", 0x7400, C},        {"\x1b[1;5A", 0x8D00, C},
          {"\x1b[1;5B", 0x9100, C},        {"\x1b[1;5H", 0x7700, C},        {"\x1b[1;5F", 0x7500, C},
          {"\x1b[5;5~", 0x8400, C},        {"\x1b[6;5~", 0x7600, C},        {"\x1b[2;5~", 0x9200, C},
          {"\x1b[3;5~", 0x9300, C},        {"\x1b[1;3A", 0x9800, A},        {"\x1b[1;3B", 0xA000, A},
          {"\x1b[1;3D", 0x9B00, A},        {"\x1b[1;3C", 0x9D00, A},        {"\x1b[1;3H", 0x9700, A},
          {"\x1b[1;3F", 0x9F00, A},        {"\x1b[5;3~", 0x9900, A},        {"\x1b[6;3~", 0xA100, A},
          {"\x1b[1;2A", kKeyUp, S},        {"\x1b[2;2~", kKeyShiftIns, S},  {"\x1b[3;2~", kKeyShiftDel, S},
          {"\x1b[1;7D", 0x9B00, C | A},    // Ctrl-Alt: the BIOS takes Alt first
          {"\x1b[1;2P", 0x5400, S},        {"\x1b[1;5P", 0x5E00, C},        {"\x1b[1;3P", 0x6800, A},
          {"\x1b[1;2S", 0x5700, S},        {"\x1b[15;2~", 0x5800, S},       {"\x1b[15;5~", 0x6200, C},
          {"\x1b[15;3~", 0x6C00, A},       {"\x1b[21;5~", 0x6700, C},       {"\x1b[23;2~", 0x8700, S},
          {"\x1b[24;5~", 0x8A00, C},       {"\x1b[24;3~", 0x8C00, A},       {"\x1b[1;6P", 0x5E00, S | C},
          {"\x1bO2P", 0x5400, S},  // older xterm: modifier right after SS3
          {"\x1b[Z", kKeyShiftTab, S},
          // Keypad in application mode.
          {"\x1bOp", 0x0B30, 0},           {"\x1bOy", 0x0A39, 0},           {"\x1bOM", kKeyEnter, 0},
          {"\x1bOk", 0x0D2B, S},
      },
      "xterm");
}

// The two forms order their numbers differently: Esc [27;modifier;code~ against Esc [code;modifier
// u. The code is a character, and the modifier changes the low byte: 97 ("a") gives 0x1E01 with
// Ctrl, 0x1E41 with Shift and 0x1E00 with Alt.
TEST(KeyDecode, ModifyOtherKeysAndCsiU) {
  ExpectSingleKeys(
      {
          {"\x1b[27;5;9~", 0x9400, C},     // xterm modifyOtherKeys Ctrl-Tab
          {"\x1b[27;2;9~", kKeyShiftTab, S},
          {"\x1b[27;5;13~", 0x1C0A, C},    {"\x1b[27;2;13~", kKeyEnter, S},
          {"\x1b[27;3;97~", 0x1E00, A},    {"\x1b[27;5;127~", 0x0E7F, C},
          {"\x1b[9;5u", 0x9400, C},        // tmux extended-keys Ctrl-Tab
          {"\x1b[9;3u", 0xA500, A},        {"\x1b[13;3u", 0x1C00, A},
          {"\x1b[97;5u", 0x1E01, C},       {"\x1b[113;3u", 0x1000, A},      {"\x1b[97;2u", 0x1E41, S},
          {"\x1b[49;3u", 0x7800, A},       {"\x1b[48;3u", 0x8100, A},       {"\x1b[45;3u", 0x8200, A},
          {"\x1b[27u", kKeyEsc, 0},        {"\x1b[127;3u", 0x0E00, A},      {"\x1b[50;5u", 0x0300, C},
          {"\x1b[97:65;2u", 0x1E41, S},    // sub-parameters are read past
      },
      "csi-u");
}

TEST(KeyDecode, LinuxConsoleAndTmux) {
  ExpectSingleKeys(
      {
          {"\x1b[[A", 0x3B00, 0}, {"\x1b[[B", 0x3C00, 0}, {"\x1b[[E", 0x3F00, 0}, {"\x1b[17~", 0x4000, 0},
          {"\x1b[1~", kKeyHome, 0}, {"\x1b[4~", kKeyEnd, 0}, {"\x1b[2~", kKeyIns, 0},
      },
      "linux");
  // "\x1b" and "a" are separate literals because "a" is a hex digit and would be read as part of
  // the escape.
  ExpectSingleKeys(
      {
          {"\x1b[1;5D", 0x7300, C}, {"\x1b[1~", kKeyHome, 0}, {"\x1b[4~", kKeyEnd, 0},
          {"\x1b" "a", 0x1E00, A}, {"\x1b[1;3B", 0xA000, A},
      },
      "tmux");
}

// Here the last byte carries the modifier: "^" is Ctrl, "$" Shift and "@" both. Lower-case arrow
// letters mean Shift after "[" and Ctrl after "O", and one more Esc in front adds Alt. Codes 25 to
// 34 belong to shifted F keys, so 25 is Shift-F3, 0x5600.
TEST(KeyDecode, Rxvt) {
  ExpectSingleKeys(
      {
          {"\x1b[7~", kKeyHome, 0},        {"\x1b[8~", kKeyEnd, 0},        {"\x1b[11~", 0x3B00, 0},
          {"\x1b[14~", 0x3E00, 0},         {"\x1bOd", 0x7300, C},          {"\x1bOc", 0x7400, C},
          {"\x1bOa", 0x8D00, C},           {"\x1b[d", kKeyLeft, S},        {"\x1b[a", kKeyUp, S},
          {"\x1b[5^", 0x8400, C},          {"\x1b[7^", 0x7700, C},         {"\x1b[11^", 0x5E00, C},
          {"\x1b[2$", kKeyShiftIns, S},    {"\x1b[25~", 0x5600, S},        {"\x1b[34~", 0x5D00, S},
          {"\x1b[23@", 0x8900, S | C},     {"\x1b\x1b[A", 0x9800, A},      {"\x1b\x1bOd", 0x9B00, C | A},
      },
      "rxvt");
}

// A line feed is Ctrl-J (0x240A) and not Enter. Esc with a digit means an F key, so Alt-1 (0x7800)
// is expected only from the longer form in the table above.
TEST(KeyDecode, CharactersControlBytesAndAlt) {
  ExpectSingleKeys(
      {
          {"a", 0x1E61, 0},                {"A", 0x1E41, S},               {" ", kKeySpace, 0},
          {"?", 0x353F, S},                {"\r", kKeyEnter, 0},           {"\t", kKeyTab, 0},
          {"\x7f", kKeyBackspace, 0},      {"\x08", kKeyBackspace, 0},     {"\x01", 0x1E01, C},
          {"\x11", 0x1011, C},             {"\x1a", 0x2C1A, C},            {"\n", 0x240A, C},
          {"\x1c", 0x2B1C, C},             {"\x1d", 0x1B1D, C},
          // UTF-8 becomes code page 437, scan code 0.
          {"\xc3\xa9", 0x0082, 0},         {"\xe2\x95\x94", 0x00C9, 0},    {"\xc2\xa0", 0x00FF, 0},
          {"\xe2\x98\xba", 0x0001, 0},
          // Alt as an Esc prefix; Esc + digit as an F key.
          {"\x1b" "a", 0x1E00, A},         {"\x1bQ", 0x1000, A | S},       {"\x1bz", 0x2C00, A},
          {"\x1b-", 0x8200, A},            {"\x1b=", 0x8300, A},           {"\x1b\r", 0x1C00, A},
          {"\x1b\x7f", 0x0E00, A},         {"\x1b\x01", 0x1E00, A | C},
          {"\x1b" "1", 0x3B00, 0},         {"\x1b" "5", 0x3F00, 0},        {"\x1b" "9", 0x4300, 0},
          {"\x1b" "0", 0x4400, 0},
      },
      "characters");
}

TEST(KeyDecode, LoneEscIsEscAfterTheDelay) {
  std::vector<int> waits;
  // The pause outlasts the Esc delay, so "a" comes out plain, not as Alt-A.
  EXPECT_EQ(DecodeAll({"\x1b", "a"}, &waits), (std::vector<Typed>{{kKeyEsc, 0}, {0x1E61, 0}}));
  ASSERT_GE(waits.size(), 2u);
  EXPECT_EQ(waits[1], kDelay);  // after Esc the decoder waits only the Esc delay
  EXPECT_EQ(DecodeAll({"\x1b\x1b"}), (std::vector<Typed>{{kKeyEsc, 0}, {kKeyEsc, 0}}));
  EXPECT_EQ(DecodeAll({"\x1b\x1bx"}), (std::vector<Typed>{{kKeyEsc, 0}, {0x2D00, A}}));
  // A lone introducer cut off by the pause counts as Alt with that character, unlike a sequence
  // that already has parameters, which is dropped.
  EXPECT_EQ(DecodeAll({"\x1b[", "b"}), (std::vector<Typed>{{0x1A00, A}, {0x3062, 0}}));  // Alt-[
  EXPECT_EQ(DecodeAll({"\x1bO", "b"}), (std::vector<Typed>{{0x1800, A | S}, {0x3062, 0}}));  // Alt-O
  EXPECT_EQ(DecodeAll({"\x1b\xc3\xa9"}), (std::vector<Typed>{{kKeyEsc, 0}, {0x0082, 0}}));
  EXPECT_GE(kDefaultEscDelayMs, 25);
  EXPECT_LE(kDefaultEscDelayMs, 50);
}

// The trailing "x" must be the one key left. A sequence byte let through would add a key, and
// reading too far would lose the "x", as with a UTF-8 character cut short by it.
TEST(KeyDecode, UnknownSequencesAreSwallowedWhole) {
  const std::vector<std::vector<std::string>> inputs = {
      {"\x1b[99~x"},                        // unknown "~" code
      {"\x1b[<0;10;5Mx"},                   // mouse report
      {"\x1b[?1;2cx"},                      // device attributes reply
      {"\x1b[200~x"},                       // paste bracket
      {"\x1b[1;5Ex"},                       // keypad 5
      {"\x1bOZx"},                          // unknown SS3 final
      {"\x1b[12345678901234567890123456789012345678901234567890123456789012345678901234567890~x"},
      {"\x1b[1;5", "x"},                    // cut short by a pause
      {"\x1b[[Zx"},                         // not a console F key
      {"\xffx"},                            // not UTF-8
      {"\x80x"},                            // stray continuation byte
      {"\xe2\x82\xacx"},                    // no code page 437 character (euro sign)
      {"\xe2\x95x"},                        // UTF-8 cut short
      {"\x1b[1;5\rx"},                      // control byte inside a sequence: it stays a key
  };
  for (const auto& input : inputs) {
    std::vector<Typed> keys = DecodeAll(input);
    // The carriage return breaks off the sequence and comes out as Enter before the "x".
    if (input[0].find('\r') != std::string::npos) {
      ASSERT_EQ(keys.size(), 2u);
      EXPECT_EQ(keys[0], (Typed{kKeyEnter, 0}));
      keys.erase(keys.begin());
    }
    EXPECT_EQ(keys, (std::vector<Typed>{{0x2D78, 0}})) << testing::PrintToString(input[0]);
  }
}

// With no pause between the keys, the decoder has to find where each one ends from the bytes
// alone.
TEST(KeyDecode, SeveralKeysInOneRead) {
  EXPECT_EQ(DecodeAll({"\x1b[A\x1b[1;5Dq\x1bOP\x1b" "2"}),
            (std::vector<Typed>{{kKeyUp, 0}, {0x7300, C}, {0x1071, 0}, {0x3B00, 0}, {0x3C00, 0}}));
}

}  // namespace
}  // namespace platform::internal
