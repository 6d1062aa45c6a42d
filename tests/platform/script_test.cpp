// The key-script parser over tables of scripts and the items they give.
#include "platform/internal/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/video.h"

namespace platform::internal {
namespace {

// The one-letter constants keep the tables below to a line or two per group of cases: S, C and A
// are values for an item's modifiers byte, K is the kind of an item that enters a key.
constexpr uint8_t S = kFlagLeftShift;
constexpr uint8_t C = kFlagCtrl;
constexpr uint8_t A = kFlagAlt;
constexpr ScriptItemKind K = ScriptItemKind::Key;

// Scan codes of the letter keys a..z on a US keyboard.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Turns a list of items into text so that two lists compare with one EXPECT_EQ and a mismatch
// prints readable hex. Items follow each other without a separator, and an empty list gives an
// empty string.
std::string Show(const std::vector<ScriptItem>& items) {
  std::string out;
  for (const ScriptItem& item : items) {
    // A one-digit kind gives 11 characters, as in "{n 1E41 02}", so 32 bytes leave room; snprintf
    // cuts a longer text instead of writing past the buffer.
    char buf[32];
    std::snprintf(buf, sizeof buf, "{%d %04X %02X}", static_cast<int>(item.kind), item.key, item.modifiers);
    out += buf;
  }
  return out;
}

// Parses a script that is expected to be valid and returns the Show() text. The check is
// EXPECT_TRUE because ASSERT_TRUE needs a function returning void; after a failed parse the caller
// still compares whatever items were filled in.
std::string Parsed(const std::string& script) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, items, error)) << script << ": " << error;
  return Show(items);
}

struct Case {
  const char* script;
  std::vector<ScriptItem> items;
};

class ScriptParse : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptParse, GivesTheKeyWordsAndModifiers) {
  EXPECT_EQ(Parsed(GetParam().script), Show(GetParam().items)) << GetParam().script;
}

// A key word holds the scan code in its high byte and the character in its low byte. "a" is
// 0x1E61: scan code 1E, character 61. "A" is the same key with Shift, so it keeps 1E, has the
// character 41 and carries S. The non-ASCII cases need this source to stay UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Literals, ScriptParse,
    ::testing::Values(
        Case{"a", {{K, 0x1E61, 0}}}, Case{"A", {{K, 0x1E41, S}}}, Case{"z", {{K, 0x2C7A, 0}}},
        Case{"Z", {{K, 0x2C5A, S}}}, Case{"0", {{K, 0x0B30, 0}}}, Case{"1", {{K, 0x0231, 0}}},
        Case{"9", {{K, 0x0A39, 0}}}, Case{"!", {{K, 0x0221, S}}}, Case{"@", {{K, 0x0340, S}}},
        Case{"#", {{K, 0x0423, S}}}, Case{"^", {{K, 0x075E, S}}}, Case{"&", {{K, 0x0826, S}}},
        Case{"*", {{K, 0x092A, S}}}, Case{"(", {{K, 0x0A28, S}}}, Case{")", {{K, 0x0B29, S}}},
        Case{"-", {{K, 0x0C2D, 0}}}, Case{"_", {{K, 0x0C5F, S}}}, Case{"=", {{K, 0x0D3D, 0}}},
        Case{"+", {{K, 0x0D2B, S}}}, Case{"[", {{K, 0x1A5B, 0}}}, Case{"{", {{K, 0x1A7B, S}}},
        Case{"]", {{K, 0x1B5D, 0}}}, Case{"}", {{K, 0x1B7D, S}}}, Case{";", {{K, 0x273B, 0}}},
        Case{":", {{K, 0x273A, S}}}, Case{"'", {{K, 0x2827, 0}}}, Case{"\"", {{K, 0x2822, S}}},
        Case{"`", {{K, 0x2960, 0}}}, Case{"~", {{K, 0x297E, S}}}, Case{"\\", {{K, 0x2B5C, 0}}},
        Case{"|", {{K, 0x2B7C, S}}}, Case{",", {{K, 0x332C, 0}}}, Case{".", {{K, 0x342E, 0}}},
        Case{">", {{K, 0x343E, S}}}, Case{"/", {{K, 0x352F, 0}}}, Case{"?", {{K, 0x353F, S}}},
        Case{" ", {{K, 0x3920, 0}}},
        // Line breaks in the file are not keys.
        Case{"a\r\nb\n\nc", {{K, 0x1E61, 0}, {K, 0x3062, 0}, {K, 0x2E63, 0}}},
        // UTF-8 characters arrive as their code page 437 codes, without a scan code.
        Case{"é", {{K, 0x0082, 0}}}, Case{"█", {{K, 0x00DB, 0}}}, Case{"ü─", {{K, 0x0081, 0}, {K, 0x00C4, 0}}},
        Case{"⌂", {{K, 0x007F, 0}}}));

// Keys without a character have a zero low byte, such as <Up> as 0x4800. Tokens that are not keys,
// such as <dump> or <CapsLock>, change only the kind and leave key and modifiers at 0. <lt> stands
// for a typed "<", which would otherwise open a token; a lone ">" needs no such escape.
INSTANTIATE_TEST_SUITE_P(
    NamedTokens, ScriptParse,
    ::testing::Values(
        Case{"<Esc>", {{K, 0x011B, 0}}}, Case{"<Enter>", {{K, 0x1C0D, 0}}}, Case{"<Tab>", {{K, 0x0F09, 0}}},
        Case{"<S-Tab>", {{K, 0x0F00, S}}}, Case{"<BS>", {{K, 0x0E08, 0}}}, Case{"<Space>", {{K, 0x3920, 0}}},
        Case{"<Up>", {{K, 0x4800, 0}}}, Case{"<Down>", {{K, 0x5000, 0}}}, Case{"<Left>", {{K, 0x4B00, 0}}},
        Case{"<Right>", {{K, 0x4D00, 0}}}, Case{"<Home>", {{K, 0x4700, 0}}}, Case{"<End>", {{K, 0x4F00, 0}}},
        Case{"<PgUp>", {{K, 0x4900, 0}}}, Case{"<PgDn>", {{K, 0x5100, 0}}}, Case{"<Ins>", {{K, 0x5200, 0}}},
        Case{"<Del>", {{K, 0x5300, 0}}}, Case{"<C-Left>", {{K, 0x7300, C}}},
        Case{"<C-Right>", {{K, 0x7400, C}}}, Case{"<C-PgUp>", {{K, 0x8400, C}}},
        Case{"<C-PgDn>", {{K, 0x7600, C}}}, Case{"<C-Home>", {{K, 0x7700, C}}},
        Case{"<C-End>", {{K, 0x7500, C}}}, Case{"<lt>", {{K, 0x333C, S}}},
        Case{"<dump>", {{ScriptItemKind::Dump, 0, 0}}}, Case{"<busy>", {{ScriptItemKind::Busy, 0, 0}}},
        Case{"<CapsLock>", {{ScriptItemKind::CapsLock, 0, 0}}},
        Case{"<NumLock>", {{ScriptItemKind::NumLock, 0, 0}}},
        Case{"<ScrollLock>", {{ScriptItemKind::ScrollLock, 0, 0}}},
        // A token between characters and a literal ">" after one.
        Case{"x<Enter><lt>>y",
             {{K, 0x2D78, 0}, {K, 0x1C0D, 0}, {K, 0x333C, S}, {K, 0x343E, S}, {K, 0x1579, 0}}},
        Case{"<busy><Esc>\n<dump>", {{ScriptItemKind::Busy, 0, 0}, {K, 0x011B, 0}, {ScriptItemKind::Dump, 0, 0}}}));

TEST(ScriptParse, CtrlAndAltLetters) {
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('a' + i);
    const uint16_t scan = static_cast<uint16_t>(kLetterScan[i] << 8);
    // With Ctrl the low byte is the letter's place in the alphabet, from 1 to 26: <C-c> has i = 2
    // and scan code 2E, giving 0x2E03.
    EXPECT_EQ(Parsed(std::string("<C-") + letter + ">"), Show({{K, static_cast<uint16_t>(scan | (i + 1)), C}}))
        << letter;
    // With Alt the low byte stays 0 and only the scan code tells the letters apart: <A-c> is
    // 0x2E00.
    EXPECT_EQ(Parsed(std::string("<A-") + letter + ">"), Show({{K, scan, A}})) << letter;
  }
}

TEST(ScriptParse, FunctionKeysWithEveryModifier) {
  // Scan codes of F1..F12 alone, with Shift, with Ctrl, with Alt.
  const struct {
    const char* prefix;
    // The scan codes of F1 to F10 run in sequence, but F11 and F12 lie in a separate range, so
    // each modifier needs two starting values.
    uint8_t f1, f11;
    uint8_t modifiers;
  } kinds[] = {{"", 0x3B, 0x85, 0}, {"S-", 0x54, 0x87, S}, {"C-", 0x5E, 0x89, C}, {"A-", 0x68, 0x8B, A}};
  for (const auto& kind : kinds) {
    for (int n = 1; n <= 12; ++n) {
      // <S-F10> gives 0x54 + 9 = 0x5D, while <S-F12> gives 0x87 + 1 = 0x88.
      const int scan = n <= 10 ? kind.f1 + n - 1 : kind.f11 + n - 11;
      const std::string token = std::string("<") + kind.prefix + "F" + std::to_string(n) + ">";
      EXPECT_EQ(Parsed(token), Show({{K, static_cast<uint16_t>(scan << 8), kind.modifiers}})) << token;
    }
  }
}

struct ErrorCase {
  const char* script;
  const char* mentions;  // the token or what is wrong
  // Counted from 1 and pointing at the start of the offending token or character. Line breaks
  // count although they enter no key: in "a\nb<F13>" the token starts at 4.
  int position;
};

class ScriptParseError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptParseError, NamesTheTokenAndItsPosition) {
  std::vector<ScriptItem> items;
  std::string error;
  EXPECT_FALSE(ParseKeyScript(GetParam().script, items, error));
  EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
  EXPECT_NE(error.find("position " + std::to_string(GetParam().position)), std::string::npos) << error;
  // The message has to stay on one line even when the script itself has a line break near the
  // error, as in "a<Esc\n<Enter>".
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// A token name must match a known key and modifier pair: <S-a> and <C-1> are refused although both
// parts look valid. An unclosed token is reported where its own "<" stands, so "<Up<Down>" gives
// position 1, not 4.
INSTANTIATE_TEST_SUITE_P(
    Errors, ScriptParseError,
    ::testing::Values(ErrorCase{"<Foo>", "<Foo>", 1}, ErrorCase{"ab<Foo>c", "<Foo>", 3},
                      ErrorCase{"a\nb<F13>", "<F13>", 4}, ErrorCase{"<F0>", "<F0>", 1},
                      ErrorCase{"<C-1>", "<C-1>", 1}, ErrorCase{"x<>", "<>", 2},
                      ErrorCase{"<S-a>", "<S-a>", 1},
                      // An unclosed "<": at the end, or before a line break or another "<".
                      ErrorCase{"ab<Esc", "unclosed", 3}, ErrorCase{"a<Esc\n<Enter>", "unclosed", 2},
                      ErrorCase{"<Up<Down>", "unclosed", 1},
                      // Bytes that are no UTF-8 character, and characters code page 437 lacks.
                      ErrorCase{"ab\xC3", "character", 3}, ErrorCase{"a\xFF", "character", 2},
                      ErrorCase{"a€", "character", 2}));

}  // namespace
}  // namespace platform::internal
