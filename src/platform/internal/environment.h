// Start-up helpers of the environment module.
#pragma once
#include <string>
#include <string_view>

namespace platform::internal {

// UTF-8 host text as code page 437 ('?' for characters it lacks).
std::string Utf8ToCp437(std::string_view text);

void SetCommandLine(std::string programDosPath, int argc, char** argv);

}  // namespace platform::internal
