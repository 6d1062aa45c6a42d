// Key Delete: deleting the selected files of the active window, after the
// deletion options menu.
#pragma once
#include <array>
#include <cstdint>

namespace dirwin {

// The deletion options, set to 0, 1, 0 each time a deletion starts.
enum DeletionOption : uint8_t { kDelUnconditional = 0, kDelPromptSpecial = 1, kDelPromptAll = 2 };
using DeletionOptions = std::array<uint8_t, 3>;

// The option rules after a key: U on clears S and P; all off switches U on.
void NormaliseDeletionOptions(DeletionOptions& options);
// Toggles the option of a letter U, S or P.
void ToggleDeletionOption(DeletionOptions& options, uint8_t letter);

// True when any file was deleted.
bool DeleteSelectedFiles();

}  // namespace dirwin
