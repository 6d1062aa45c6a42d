// The BIOS keyboard service over the active key source (terminal or script).
#pragma once
#include <cstdint>

namespace platform {

// INT 16h 00h: waits for and returns the next key word. The screen is brought
// up to date first. In a scripted run that has no keys left the program ends
// with exit code 99.
uint16_t ReadKeyWord();

// INT 16h 01h: whether a key is waiting (never waits).
bool KeyAvailable();

// Drops every waiting key.
void DropWaitingKeys();

}  // namespace platform
