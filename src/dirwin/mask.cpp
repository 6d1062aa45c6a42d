/*
 * Keeps one file-name pattern for the run and tests names against it. MakeMask splits the pattern
 * into name and extension with SplitName; MaskMatches splits a file name the same way, but with
 * another filler, and compares the parts position by position. After start-up only SetMask
 * replaces the shared pattern, and AskNameMask repeats its question until SetMask accepts the text
 * or the user cancels.
 */
#include "dirwin/mask.h"

#include <algorithm>

#include "dirwin/draw.h"
#include "kit/checks.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"

namespace dirwin {

namespace con = platform::console;

namespace {

// The current mask of the run, set by the " FILE NAME STRING " dialogue.
NameMask g_currentMask = MakeMask("*.*");

// Compares one part of the pattern with the same part of the file name.
bool PartMatches(const char* pattern, uint8_t patternLength, const char* file,
                 uint8_t fileLength) {
  // Runs to the longer length, so both buffers must be filled with their sentinels. "AB*" matches
  // "AB" because the star meets the file sentinel at position 2; "AB" fails on "ABC" because the
  // pattern sentinel meets 'C'.
  const uint8_t n = std::max(patternLength, fileLength);
  for (uint8_t i = 0; i < n; ++i) {
    const char p = pattern[i];
    const char c = file[i];
    if (p == c) continue;
    if (p == '*') return true;
    if (p == '?' && c != kFileSentinel) continue;
    return false;
  }
  return true;
}

}  // namespace

NameParts SplitName(std::string_view name, char sentinel) {
  NameParts parts;
  std::fill(std::begin(parts.name), std::end(parts.name), sentinel);
  std::fill(std::begin(parts.extension), std::end(parts.extension), sentinel);
  // "README.TXT" gives "README" and ".TXT"; "README" gives "README" and ".". Without a dot, find
  // returns npos and the minimum takes up to 8 characters. Longer parts are cut to their buffers.
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, std::min(dot, kMaskNameMax));
  std::copy(base.begin(), base.end(), parts.name);
  parts.nameLength = static_cast<uint8_t>(base.size());
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view(".") : name.substr(dot, kMaskExtensionMax);
  std::copy(extension.begin(), extension.end(), parts.extension);
  parts.extensionLength = static_cast<uint8_t>(extension.size());
  return parts;
}

NameMask MakeMask(std::string_view text) {
  NameMask mask;
  mask.text = std::string(text.substr(0, kMaskTextMax));
  mask.parts = SplitName(mask.text, kPatternSentinel);
  const std::string_view name(mask.parts.name, mask.parts.nameLength);
  const std::string_view extension(mask.parts.extension, mask.parts.extensionLength);
  // Only an exact "*" or ".*" switches a check off. The mask "*" has the extension ".", so it
  // still checks extensions and matches "README" but not "A.TXT".
  mask.checkName = name != "*";
  mask.checkExtension = extension != ".*";
  mask.matchAll = !mask.checkName && !mask.checkExtension;
  return mask;
}

bool MaskMatches(const NameMask& mask, std::string_view fileName) {
  if (mask.matchAll) return true;
  const NameParts file = SplitName(fileName, kFileSentinel);
  if (mask.checkName &&
      !PartMatches(mask.parts.name, mask.parts.nameLength, file.name, file.nameLength)) {
    return false;
  }
  return !mask.checkExtension || PartMatches(mask.parts.extension, mask.parts.extensionLength,
                                             file.extension, file.extensionLength);
}

const NameMask& CurrentMask() { return g_currentMask; }

bool SetMask(std::string_view text) {
  // CheckPathName returns true for a bad name. "*.*" skips that check, so the default mask can
  // always be set again.
  if (text != "*.*" && kit::CheckPathName(text, false, false, false)) return false;
  g_currentMask = MakeMask(text);
  return true;
}

bool AskNameMask() {
  // Over the directory windows the dialogue shows the operation look.
  if (!OpenOperationWindow(23, 10, 56, 14, " FILE NAME STRING ")) return true;
  con::TextAttr() = kit::MessageAttr;
  con::Write("\r\n Search string :");
  std::string answer = g_currentMask.text;
  bool cancelled = false;
  for (;;) {
    con::GotoXY(18, 2);
    con::TextAttr() = kit::InputAttr;
    kit::FieldUpperCase = true;
    bool up = false, down = false;
    cancelled = kit::ReadField(answer, kMaskTextMax, kit::kClearLastRow, 0, up, down);
    // The order matters: on Esc, SetMask is not called and the mask stays as it was. A refused
    // text remains in answer for correction.
    if (cancelled || SetMask(answer)) break;
    kit::FastWrite(1, kit::WindowHeight(), "Invalid string", kit::MessageAttr);
  }
  kit::CloseWindow();
  return cancelled;
}

bool MatchesMask(std::string_view fileName) { return MaskMatches(g_currentMask, fileName); }

}  // namespace dirwin
