// Reading a directory listing into a window: the sort budget, the sort of
// the current directory's entries through the sort engine (24-byte records)
// and the sizing of the window's entry array (30-byte entries, 8 spare).
#pragma once
#include <cstdint>

#include "dirwin/model.h"

namespace dirwin {

// Failure code of the directory windows when memory runs short.
inline constexpr uint16_t kNoDirectoryMemory = 40;
// Smallest sort budget with which the windows can work.
inline constexpr int32_t kMinSortBudget = 360;

// The sort budget: (largest free block - 2600 + the bytes held by allocated
// entry lists) / 4, at most 5040 and at most largest free block - 2600,
// rounded down to a multiple of 72.
int32_t ComputeSortBudget();

// Whether an allocated array whose highest index is `highest` must be
// allocated anew for a listing whose last index is n.
bool NeedsReallocation(int32_t highest, int32_t n);

// Reads the current directory into the window with the sort budget of
// Windows().sortBudget. When Windows().positionOn names a file of the
// listing, its index is stored there. Returns 0, a sort status, or 40 when
// the entry array could not be had; the window is loaded only on 0.
uint16_t LoadListing(DirectoryWindow& w);

// LoadListing with the " Please wait ...." window of the side and, on
// failure, the processing-failure window. Clears the position-on name.
bool ReadListing(int side);

}  // namespace dirwin
