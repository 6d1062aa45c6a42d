/*
 * Turns a text key script into a list of items and plays them as a source of BIOS keys, and writes
 * the text screen out as plain text. LoadKeyScript parses a file and replaces the shared g_script.
 * From then on one key at a time moves from its list into its available slot, through
 * ScriptWaitForKey, and leaves through ScriptTakeKey. Dump and lock items have no caller of their
 * own: they take effect while AdvanceToKey looks for the next key, so their place in the script
 * decides what a dump shows.
 */
#include "platform/internal/script.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/internal/cp437.h"
#include "platform/keys.h"
#include "platform/video.h"

namespace platform::internal {

namespace {

constexpr uint8_t kShift = kFlagLeftShift;
constexpr uint8_t kCtrl = kFlagCtrl;
constexpr uint8_t kAlt = kFlagAlt;

// The modifiers are kept beside the key word because the word alone can be ambiguous: Up and S-Up
// both carry kKeyUp and differ only in kShift.
struct NamedKey {
  const char* name;
  uint16_t key;
  uint8_t modifiers;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", kKeyEsc, 0},          {"Enter", kKeyEnter, 0},       {"Tab", kKeyTab, 0},
    {"S-Tab", kKeyShiftTab, kShift}, {"BS", kKeyBackspace, 0},   {"Space", kKeySpace, 0},
    {"Up", kKeyUp, 0},            {"Down", kKeyDown, 0},         {"Left", kKeyLeft, 0},
    {"Right", kKeyRight, 0},      {"Home", kKeyHome, 0},         {"End", kKeyEnd, 0},
    {"PgUp", kKeyPgUp, 0},        {"PgDn", kKeyPgDn, 0},         {"Ins", kKeyIns, 0},
    {"Del", kKeyDel, 0},          {"C-Left", kKeyCtrlLeft, kCtrl}, {"C-Right", kKeyCtrlRight, kCtrl},
    {"C-PgUp", kKeyCtrlPgUp, kCtrl}, {"C-PgDn", kKeyCtrlPgDn, kCtrl}, {"C-Home", kKeyCtrlHome, kCtrl},
    {"C-End", kKeyCtrlEnd, kCtrl}, {"C-Up", kKeyCtrlUp, kCtrl},  {"C-Down", kKeyCtrlDown, kCtrl},
    {"S-Up", kKeyUp, kShift},     {"S-Down", kKeyDown, kShift},  {"S-Left", kKeyLeft, kShift},
    {"S-Right", kKeyRight, kShift}, {"S-Home", kKeyHome, kShift}, {"S-End", kKeyEnd, kShift},
    {"S-PgUp", kKeyPgUp, kShift}, {"S-PgDn", kKeyPgDn, kShift},  {"S-Ins", kKeyShiftIns, kShift},
    {"S-Del", kKeyShiftDel, kShift}, {"A-Up", kKeyAltUp, kAlt},   {"A-Down", kKeyAltDown, kAlt},
    {"A-Left", kKeyAltLeft, kAlt}, {"A-Right", kKeyAltRight, kAlt},
};

// Tokens of the form <F1>, <S-F1>, <C-F1>, <A-F1> ... <A-F12>.
bool FunctionKeyToken(std::string_view token, ScriptItem& item) {
  KeyModifier modifier = KeyModifier::None;
  uint8_t flags = 0;
  // The size test comes first so that token[1] exists. S-F1 sets the shift flag and goes on as F1.
  if (token.size() > 2 && token[1] == '-') {
    switch (token[0]) {
      case 'S': modifier = KeyModifier::Shift; flags = kShift; break;
      case 'C': modifier = KeyModifier::Ctrl; flags = kCtrl; break;
      case 'A': modifier = KeyModifier::Alt; flags = kAlt; break;
      default: return false;
    }
    token.remove_prefix(2);
  }
  if (token.size() < 2 || token[0] != 'F') return false;
  int n = 0;
  for (char c : token.substr(1)) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // F12 gives n = 1 * 10 + 2 = 12. A zero from FunctionKey means there is no such key, and the
  // token is refused.
  const uint16_t key = FunctionKey(n, modifier);
  if (key == 0) return false;
  item = {ScriptItemKind::Key, key, flags};
  return true;
}

// Takes the text between the angle brackets, matched with case. item is written only when the
// result is true.
bool TokenItem(std::string_view token, ScriptItem& item) {
  if (token == "dump") { item = {ScriptItemKind::Dump, 0, 0}; return true; }
  if (token == "busy") { item = {ScriptItemKind::Busy, 0, 0}; return true; }
  if (token == "CapsLock") { item = {ScriptItemKind::CapsLock, 0, 0}; return true; }
  if (token == "NumLock") { item = {ScriptItemKind::NumLock, 0, 0}; return true; }
  if (token == "ScrollLock") { item = {ScriptItemKind::ScrollLock, 0, 0}; return true; }
  // A bare < opens a token, so a script has to spell that character as lt.
  if (token == "lt") { item = {ScriptItemKind::Key, KeyForCharacter('<'), kShift}; return true; }
  for (const NamedKey& named : kNamedKeys) {
    if (token == named.name) {
      item = {ScriptItemKind::Key, named.key, named.modifiers};
      return true;
    }
  }
  // Exactly three characters, as in C-a or A-1. C-F1 has four and falls through to
  // FunctionKeyToken.
  if (token.size() == 3 && token[1] == '-') {
    const char letter = token[2];
    if (token[0] == 'C' && CtrlLetterKey(letter) != 0) {
      item = {ScriptItemKind::Key, CtrlLetterKey(letter), kCtrl};
      return true;
    }
    if (token[0] == 'A' && AltLetterKey(letter) != 0) {
      item = {ScriptItemKind::Key, AltLetterKey(letter), kAlt};
      return true;
    }
    if (token[0] == 'A' && AltDigitKey(letter) != 0) {
      item = {ScriptItemKind::Key, AltDigitKey(letter), kAlt};
      return true;
    }
  }
  return FunctionKeyToken(token, item);
}

// Decodes one UTF-8 character at text[i]; -1 when malformed.
int32_t DecodeUtf8(std::string_view text, size_t& i) {
  // i must be inside text. It moves past the character only on success, so after -1 it still marks
  // the bad byte.
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) { ++i; return c; }
  const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  // i + extra is the index of the last continuation byte, so a sequence cut off by the end of the
  // text is refused before it is read.
  if (extra < 0 || i + static_cast<size_t>(extra) >= text.size()) return -1;
  // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1 and C3 & 1F is 3; the
  // loop then gives 3 << 6 | 29 = E9.
  int32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
    if ((cc & 0xC0) != 0x80) return -1;
    cp = cp << 6 | (cc & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// The script being played: its items, the next one, and the key made available.
struct ScriptState {
  bool active = false;
  std::vector<ScriptItem> items;
  size_t next = 0;
  std::optional<ScriptItem> available;
  int dumps = 0;
} g_script;

// Flips the bit, so a second identical lock item undoes the first.
void ToggleLock(uint8_t bit) { Bios().keyboardFlags ^= bit; }

// Runs items up to the next key and makes that key available.
bool AdvanceToKey() {
  // Callers make sure available is empty, as a key found here overwrites it. On false the items
  // passed on the way have still taken effect.
  while (g_script.next < g_script.items.size()) {
    const ScriptItem item = g_script.items[g_script.next++];
    switch (item.kind) {
      case ScriptItemKind::Key: g_script.available = item; return true;
      case ScriptItemKind::Dump: DumpScreen(""); break;
      // Has no effect when met here; it counts only directly after a key being taken, in
      // ScriptTakeKey.
      case ScriptItemKind::Busy: break;
      case ScriptItemKind::CapsLock: ToggleLock(kFlagCapsLock); break;
      case ScriptItemKind::NumLock: ToggleLock(kFlagNumLock); break;
      case ScriptItemKind::ScrollLock: ToggleLock(kFlagScrollLock); break;
    }
  }
  return false;
}

// Writes the highest digit first, with leading zeros: 0x607 in 4 digits gives 0607.
void AppendHex(std::string& out, unsigned value, int digits) {
  static const char* hex = "0123456789ABCDEF";
  for (int d = digits - 1; d >= 0; --d) out.push_back(hex[(value >> (d * 4)) & 0xF]);
}

}  // namespace

// On failure items keeps what was parsed before the fault, so the caller must not use it.
bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& items, std::string& error) {
  items.clear();
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    // Line breaks only lay out the script; pressing Enter needs its token.
    if (c == '\n' || c == '\r') { ++i; continue; }
    if (c == '<') {
      // A token ends at its ">"; a line break or another "<" first leaves it unclosed.
      const size_t close = text.find_first_of("><\r\n", i + 1);
      const bool closed = close != std::string_view::npos && text[close] == '>';
      // Without any closing character close is npos, and substr cuts the huge length down to the
      // rest of the text, which the error then quotes.
      const std::string_view token = text.substr(i + 1, close - i - 1);
      ScriptItem item;
      if (!closed) {
        error = "unclosed token <" + std::string(token) + " at position " + std::to_string(i + 1);
        return false;
      }
      if (!TokenItem(token, item)) {
        error = "unknown token <" + std::string(token) + "> at position " + std::to_string(i + 1);
        return false;
      }
      items.push_back(item);
      i = close + 1;
      continue;
    }
    const size_t start = i;
    const int32_t cp = DecodeUtf8(text, i);
    // ASCII codes pass unchanged, other characters need a code page 437 equivalent, and a negative
    // result covers both malformed and unmapped input.
    const int ch = cp < 0 ? -1 : cp < 0x80 ? cp : UnicodeToCp437(static_cast<char32_t>(cp));
    if (ch < 0) {
      error = "unknown character at position " + std::to_string(start + 1);
      return false;
    }
    const uint16_t key = KeyForCharacter(static_cast<uint8_t>(ch));
    items.push_back({ScriptItemKind::Key, key, static_cast<uint8_t>(KeyNeedsShift(key) ? kShift : 0)});
  }
  return true;
}

bool LoadKeyScript(const std::string& hostFile, std::string& error) {
  std::ifstream in(hostFile, std::ios::binary);
  if (!in) {
    error = "cannot read key script " + hostFile;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Parsing into a local list leaves the script in play untouched when the new one fails.
  std::vector<ScriptItem> items;
  if (!ParseKeyScript(text.str(), items, error)) {
    error = "key script " + hostFile + ": " + error;
    return false;
  }
  // Starting from a fresh state also drops an available key and restarts the dump numbering.
  g_script = ScriptState{};
  g_script.active = true;
  g_script.items = std::move(items);
  return true;
}

// Stays true after the last item has been played.
bool ScriptActive() { return g_script.active; }

// Repeated calls do not skip keys: the script advances only while no key is available.
bool ScriptWaitForKey() { return g_script.available.has_value() || AdvanceToKey(); }
bool ScriptDelayTick() { return ScriptWaitForKey(); }
bool ScriptKeyAvailable() { return g_script.available.has_value(); }

ScriptItem ScriptTakeKey() {
  // A key must be available, since reading an empty optional is undefined.
  const ScriptItem item = *g_script.available;
  g_script.available.reset();
  // A <busy> right after this key makes the following key available at once.
  if (g_script.next < g_script.items.size() && g_script.items[g_script.next].kind == ScriptItemKind::Busy) {
    // With a<busy>b, taking a makes b available here; with plain ab, b waits for the next
    // ScriptWaitForKey or ScriptDelayTick.
    ++g_script.next;
    AdvanceToKey();
  }
  return item;
}

void ScriptDropAvailable() { g_script.available.reset(); }

// The suffix goes straight before the closing marks, so it brings its own leading space. The
// cursor is printed from 1, though the BIOS data counts from 0.
std::string ScreenDumpText(int number, std::string_view suffix, bool attributes) {
  const BiosData& bios = Bios();
  std::string out = "=== screen " + std::to_string(number) + " " + std::to_string(bios.columns) + "x" +
                    std::to_string(bios.rows) + " cursor ";
  if (CursorHidden(bios.cursorShape)) {
    out += "off";
  } else {
    out += std::to_string(bios.cursorColumn + 1) + "," + std::to_string(bios.cursorRow + 1);
  }
  out += " shape ";
  AppendHex(out, bios.cursorShape, 4);
  out += std::string(suffix) + " ===\n";
  const uint8_t* video = VideoMemory();
  char buf[3];
  for (int r = 0; r < bios.rows; ++r) {
    // A cell is a character byte followed by its attribute: at 80 columns, row 1, column 2 starts
    // at (80 + 2) * 2 = 164, with its attribute at 165.
    for (int c = 0; c < bios.columns; ++c) out.append(buf, Cp437ToUtf8(video[(r * bios.columns + c) * 2], buf));
    out.push_back('\n');
  }
  if (attributes) {
    out += "--- attributes ---\n";
    for (int r = 0; r < bios.rows; ++r) {
      for (int c = 0; c < bios.columns; ++c) AppendHex(out, video[(r * bios.columns + c) * 2 + 1], 2);
      out.push_back('\n');
    }
  }
  return out;
}

void DumpScreen(std::string_view suffix) {
  const char* file = std::getenv("KOR_SCREEN_DUMP");
  // Without a file name nothing is written and the dump number does not advance.
  if (file == nullptr || *file == 0) return;
  const char* attrs = std::getenv("KOR_SCREEN_ATTRS");
  const bool withAttributes = attrs != nullptr && std::string_view(attrs) == "1";
  // The number is used up even if the file then fails to open.
  const std::string text = ScreenDumpText(++g_script.dumps, suffix, withAttributes);
  // Append mode keeps earlier dumps, including those of previous runs.
  FILE* out = std::fopen(file, "a");
  if (out == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

}  // namespace platform::internal
