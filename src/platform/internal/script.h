// Key scripts (KOR_KEYS) and screen dumps (KOR_SCREEN_DUMP).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::internal {

enum class ScriptItemKind : uint8_t { Key, Dump, Busy, CapsLock, NumLock, ScrollLock };

struct ScriptItem {
  ScriptItemKind kind = ScriptItemKind::Key;
  uint16_t key = 0;        // BIOS key word for Key items
  uint8_t modifiers = 0;   // Shift/Ctrl/Alt flag bits held for the key
};

// Parses a key script. On an unknown or unclosed token or a character code
// page 437 lacks: false, and error names it and its position (byte offset
// from 1).
bool ParseKeyScript(std::string_view text, std::vector<ScriptItem>& items, std::string& error);

// Loads KOR_KEYS; the key source becomes the script.
bool LoadKeyScript(const std::string& hostFile, std::string& error);
bool ScriptActive();

// Key source operations used by the keyboard service.
// Waits for a key: makes the next script key available (running <dump> and
// lock items on the way). False when the script has run out.
bool ScriptWaitForKey();
// During a delay: makes the next key available when none is. False when the
// script has run out and no key is available.
bool ScriptDelayTick();
bool ScriptKeyAvailable();
// Takes the available key.
ScriptItem ScriptTakeKey();
void ScriptDropAvailable();

// Appends the current screen to KOR_SCREEN_DUMP with the given header suffix
// ("" for <dump>, " exhausted", " final exit E").
void DumpScreen(std::string_view suffix);
// The dump text of the current screen (header included), for tests.
std::string ScreenDumpText(int number, std::string_view suffix, bool attributes);

}  // namespace platform::internal
