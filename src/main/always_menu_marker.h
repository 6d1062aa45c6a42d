// The always-menu marker: a 7-byte string in KorProg's initialised data
// whose fourth byte says whether the program must always start in the
// Application Menu. The installer finds the string in the installed program
// file and writes the letter n into that byte to force the menu.
//
// Marker bytes: 1Fh 'k' B3h F:flag 9Dh 'M' 02h, flag FEh (normal) or 'n'
// (Application Menu forced). The six fixed bytes mix control codes, line
// drawing characters and letters in an order that no text, table or
// instruction sequence of the program holds, so the search finds exactly one
// place; FindAlwaysMenuMarker refuses a file that holds it twice.
#pragma once
#include <cstdint>
#include <span>

namespace mainprog {

inline constexpr uint8_t kAlwaysMenuNormal = 0xFE;
inline constexpr uint8_t kAlwaysMenuForced = 'n';
inline constexpr int kAlwaysMenuMarkerLength = 7;
inline constexpr int kAlwaysMenuFlagIndex = 3;  // the fourth byte

// True when this program's own marker byte holds the letter n.
bool AlwaysMenuMarkerSet();

// Offset of the flag byte of the marker in the bytes of a program file
// (the flag byte may hold FEh or n); -1 when the marker occurs nowhere or
// more than once.
int64_t FindAlwaysMenuMarker(std::span<const uint8_t> bytes);

}  // namespace mainprog
