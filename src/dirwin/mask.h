// The file-name mask of the directory windows and the Tree browse window:
// the " FILE NAME STRING " dialogue, the current mask and the matching of a
// file name against it.
//
// Matching differs from the DOS wildcard rules in one point: a "?" needs a
// character in its place ("A?" does not match "A"). A "*" matches the rest
// of its part (name or extension) whatever follows it in the mask.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dirwin {

inline constexpr size_t kMaskTextMax = 12;
inline constexpr size_t kMaskNameMax = 8;       // name part
inline constexpr size_t kMaskExtensionMax = 4;  // dot and up to three characters

// Positions past the end of a part read as these sentinels; they differ from
// each other and never occur in a valid file name, so a position past the end
// of one side never equals anything on the other side.
inline constexpr char kPatternSentinel = ']';
inline constexpr char kFileSentinel = '|';

// One name split into its two parts, each in a buffer prefilled with the
// side's sentinel.
struct NameParts {
  char name[kMaskNameMax] = {};       // name part, sentinel-filled past nameLength
  uint8_t nameLength = 0;
  char extension[kMaskExtensionMax] = {};  // "." alone when there is no extension
  uint8_t extensionLength = 0;
};

// A prepared mask.
struct NameMask {
  std::string text = "*.*";    // the mask as typed, at most 12 characters
  NameParts parts;             // pattern parts, "]"-filled
  bool checkName = false;      // the pattern name part is not "*"
  bool checkExtension = false; // the pattern extension part is not ".*"
  bool matchAll = true;        // neither part needs checking
};

// Splits a name into parts prefilled with the sentinel given.
NameParts SplitName(std::string_view name, char sentinel);

// Prepares a mask from its text (no validation; the text is cut to 12).
NameMask MakeMask(std::string_view text);

// Whether a file name (as DOS returns it: upper case, name and extension
// joined by a dot) matches a prepared mask.
bool MaskMatches(const NameMask& mask, std::string_view fileName);

// The current mask, kept for the whole run; initially "*.*".
const NameMask& CurrentMask();

// Sets the current mask when the text is "*.*" or a valid name with
// wildcards and no path; returns false and leaves the mask as it was
// otherwise.
bool SetMask(std::string_view text);

// Asks for the mask (preset with the current mask text) and sets it.
// Returns true when the user cancelled with Esc; the mask is then unchanged.
bool AskNameMask();

// Whether a file name matches the current mask. Callers test the current
// mask's matchAll first and call this only when it is off.
bool MatchesMask(std::string_view fileName);

}  // namespace dirwin
