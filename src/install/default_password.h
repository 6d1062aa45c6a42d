// The installer's built-in default password, used for both passwords of a
// new installation and offered as the default when asking for them.
//
// Setting: the environment variable KOR_DEFAULT_PASSWORD; default "KOR".
// A value must be a valid password (1 to 7 characters, codes 33 to 127);
// any other value is reported once on stderr and the default is used.
#pragma once
#include <string>
#include <string_view>

namespace install {

inline constexpr const char* kDefaultPasswordVariable = "KOR_DEFAULT_PASSWORD";
inline constexpr const char* kBuiltInDefaultPassword = "KOR";

// 1 to 7 characters, each of code 33 to 127.
bool ValidPassword(std::string_view password);

// The built-in default password (the setting, or "KOR").
std::string DefaultPassword();

}  // namespace install
