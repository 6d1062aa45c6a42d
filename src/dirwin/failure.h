// The " DIRECTORY PROCESSING FAILURE " window of the directory windows.
#pragma once
#include <cstdint>

namespace dirwin {

// Sets EndReason to the code and shows its text (for code 40 with the advice
// to enter from the Main Menu) until a key is pressed.
void ShowProcessingFailure(uint16_t code);

}  // namespace dirwin
