// The data-file picker: a narrow " SELECT " window listing the files of one
// kind in the work directory by name without extension, built in the work
// file "__KorSel.$$$" (13-byte records: length byte and 12 characters).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace dirwin {

inline constexpr const char* kPickerWorkFile = "__KorSel.$$$";
// Names held in memory at a time; lines on a page.
inline constexpr int32_t kPickerHeld = 106;
inline constexpr int kPickerPageLines = 21;

struct PickedFile {
  std::string name;             // without the extension; empty when nothing was chosen
  bool deleteRequested = false; // the user chose with Delete
};

// Lists work directory + mask (for example "*.TRE"); titles are 14-character
// lines, the second may be empty.
PickedFile SelectDataFile(std::string_view mask, std::string_view title1, std::string_view title2);

// The group a name sorts in: 1 a leading underscore, 3 a letter A to Z, 2 anything else.
uint8_t PickerGroup(std::string_view name);

}  // namespace dirwin
