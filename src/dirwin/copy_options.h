// The options of a copy or move run, their two sets of defaults, the given
// date of the date test, and the conditional options menu.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace dirwin {

// Indices of the 14 option bytes.
enum CopyOption : uint8_t {
  kOptSourceConditions = 0,   // derived: 5 or 6 on
  kOptDestConditions = 1,     // derived: any of 3, 4, 7, 8, 9, 10, 11 on
  kOptUnconditional = 2,
  kOptOnlyIfNoDest = 3,
  kOptOnlyIfLater = 4,
  kOptOnlyIfAfterDate = 5,
  kOptOnlyIfArchive = 6,
  kOptPromptIfExists = 7,
  kOptPromptIfSpecial = 8,
  kOptAllowReadOnly = 9,
  kOptAllowHidden = 10,
  kOptAllowSystem = 11,
  kOptRemoveSourceArchive = 12,
  kOptSetDestArchive = 13,
  kCopyOptionCount = 14
};

struct CopyOptions {
  std::array<uint8_t, kCopyOptionCount> flags{};  // 0 or 1 each
  bool On(CopyOption o) const { return flags[o] != 0; }
};

CopyOptions ConditionalDefaults();    // keys o and m
CopyOptions UnconditionalDefaults();  // keys O and M
// Options 0 and 1 from the options they stand for.
void DeriveConditionFlags(CopyOptions& options);

// The date of the date test, kept for the whole run of the program.
struct GivenDate {
  uint16_t year = 1997;
  uint16_t month = 1;
  uint16_t day = 1;
  // (year - 1980) * 512 + month * 32 + day
  uint16_t Word() const { return uint16_t((year - 1980) * 512 + month * 32 + day); }
};
GivenDate& CopyGivenDate();

// The texts of a run: "copy "/"move ", "COPY "/"MOVE ", "Copy "/"Move ".
struct ActionWords {
  std::string lower, upper, title;
};
ActionWords ActionWordsFor(bool move);

// The " CONDITIONAL COPY - OPTIONS MENU " window (left open for the run):
// true when the user chose Run, false on Esc (the window is then closed).
bool RunOptionsMenu(CopyOptions& options, const ActionWords& words, const std::string& sourcePath,
                    const std::string& destinationPath);

// A path cut to fit `width` columns: its first 17 characters, " .. " and its last characters.
std::string ShortenedPath(const std::string& path, size_t width);

}  // namespace dirwin
