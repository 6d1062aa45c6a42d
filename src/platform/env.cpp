/*
 * Supplies the environment strings, command line, DOS version and display adapter that the program
 * sees. Host text is turned from UTF-8 into code page 437 on the way in: SetCommandLine converts
 * the arguments once into g_commandLine, GetEnv converts at each call. ParamCount and ParamStr
 * read that shared list, so they give 0 and empty strings until SetCommandLine has run. Version
 * and adapter are worked out anew at each call, from a KOR_ variable or a fallback.
 */
#include "platform/env.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/internal/cp437.h"
#include "platform/internal/display.h"
#include "platform/internal/environment.h"
#include "platform/internal/terminal.h"

namespace platform {

namespace {

// The command line as the suite sees it: parameter 0 is the program's DOS path.
struct CommandLine {
  std::vector<std::string> params;
} g_commandLine;

}  // namespace

namespace internal {

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // The mask keeps the payload bits of the lead byte. C3 A9 has one extra byte: C3 & 1F is 3,
    // and 3 << 6 | 29 gives U+00E9.
    char32_t cp = c & (0x3F >> extra);
    // A stray continuation byte has extra 0 and fails here, as does a sequence cut off by the end
    // of the text.
    bool ok = extra > 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      ok = (cc & 0xC0) == 0x80;
      cp = cp << 6 | (cc & 0x3F);
    }
    const int mapped = ok ? UnicodeToCp437(cp) : -1;
    out.push_back(mapped < 0 ? '?' : static_cast<char>(mapped));
    // A malformed sequence advances one byte only, so a valid character after it is not swallowed.
    // A well-formed character without a mapping is skipped whole and gives a single '?'.
    i += ok ? static_cast<size_t>(extra) + 1 : 1;
  }
  return out;
}

void SetCommandLine(std::string programDosPath, int argc, char** argv) {
  g_commandLine.params.clear();
  // The program path is stored unconverted in place of argv[0].
  g_commandLine.params.push_back(std::move(programDosPath));
  for (int i = 1; i < argc; ++i) g_commandLine.params.push_back(Utf8ToCp437(argv[i]));
}

}  // namespace internal

std::string GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : internal::Utf8ToCp437(value);
}

int ParamCount() {
  return g_commandLine.params.empty() ? 0 : static_cast<int>(g_commandLine.params.size()) - 1;
}

std::string ParamStr(int index) {
  if (index < 0 || static_cast<size_t>(index) >= g_commandLine.params.size()) return {};
  return g_commandLine.params[static_cast<size_t>(index)];
}

namespace {

void DosVersion(uint8_t& major, uint8_t& minor) {
  major = 6;
  minor = 22;
  const char* text = std::getenv("KOR_DOS_VERSION");
  if (text == nullptr) return;
  char* end = nullptr;
  const long ma = std::strtol(text, &end, 10);
  // Text without a number, or a major version outside 2 to 9, leaves 6.22 in place.
  if (end == text || ma < 2 || ma > 9) return;
  // The minor version is the two digits after the dot: "7.1" is 7.10, as DOS reports it.
  int mi = 0;
  if (*end == '.') {
    const char* digits = end + 1;
    for (int place = 0; place < 2; ++place) {
      const bool digit = *digits >= '0' && *digits <= '9';
      mi = mi * 10 + (digit ? *digits - '0' : 0);
      // The pointer stays on a non-digit, so missing places count as 0 and the terminator is not
      // passed. A third digit is ignored.
      if (digit) ++digits;
    }
  }
  major = static_cast<uint8_t>(ma);
  minor = static_cast<uint8_t>(mi);
}

}  // namespace

uint8_t DosMajorVersion() {
  uint8_t major, minor;
  DosVersion(major, minor);
  return major;
}

uint8_t DosMinorVersion() {
  uint8_t major, minor;
  DosVersion(major, minor);
  return minor;
}

Adapter DetectAdapter() {
  const char* forced = std::getenv("KOR_ADAPTER");
  if (forced != nullptr && *forced != 0) {
    const std::string_view kind(forced);
    if (kind == "vga") return Adapter::Vga;
    if (kind == "ega") return Adapter::Ega;
    if (kind == "cga") return Adapter::Cga;
    if (kind == "hercules") return Adapter::Hercules;
  }
  // An unknown KOR_ADAPTER value also ends up here and is treated as if unset.
  if (internal::ActiveDisplay() == internal::DisplayKind::Headless) return Adapter::Vga;
  return internal::TerminalColours() >= 8 ? Adapter::Vga : Adapter::Hercules;
}

}  // namespace platform
