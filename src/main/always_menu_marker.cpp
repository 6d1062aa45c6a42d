#include "main/always_menu_marker.h"

#include <array>

namespace mainprog {

namespace {

// The marker itself. volatile: every read comes from the program's data, so
// the installer's change to the file is seen and the bytes exist only here
// (never folded into instructions); used: the linker keeps them.
[[gnu::used]] volatile const uint8_t g_alwaysMenuMarker[kAlwaysMenuMarkerLength] = {
    0x1F, 'k', 0xB3, kAlwaysMenuNormal, 0x9D, 'M', 0x02};

std::array<uint8_t, kAlwaysMenuMarkerLength> MarkerPattern() {
  std::array<uint8_t, kAlwaysMenuMarkerLength> pattern{};
  for (int i = 0; i < kAlwaysMenuMarkerLength; ++i) pattern[size_t(i)] = g_alwaysMenuMarker[i];
  return pattern;
}

bool MatchesAt(std::span<const uint8_t> bytes, size_t at, const std::array<uint8_t, kAlwaysMenuMarkerLength>& pattern) {
  for (int i = 0; i < kAlwaysMenuMarkerLength; ++i) {
    const uint8_t b = bytes[at + size_t(i)];
    if (i == kAlwaysMenuFlagIndex) {
      if (b != kAlwaysMenuNormal && b != kAlwaysMenuForced) return false;
    } else if (b != pattern[size_t(i)]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool AlwaysMenuMarkerSet() { return g_alwaysMenuMarker[kAlwaysMenuFlagIndex] == kAlwaysMenuForced; }

int64_t FindAlwaysMenuMarker(std::span<const uint8_t> bytes) {
  const auto pattern = MarkerPattern();
  int64_t found = -1;
  for (size_t at = 0; at + kAlwaysMenuMarkerLength <= bytes.size(); ++at) {
    if (bytes[at] != pattern[0] || !MatchesAt(bytes, at, pattern)) continue;
    if (found >= 0) return -1;
    found = static_cast<int64_t>(at) + kAlwaysMenuFlagIndex;
  }
  return found;
}

}  // namespace mainprog
