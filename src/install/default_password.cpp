/*
 * Supplies the installer's default password, taking the environment setting when ValidPassword
 * accepts it and the built-in one otherwise.
 */
#include "install/default_password.h"

#include <cstdio>

#include "platform/env.h"

namespace install {

namespace {

bool g_invalidReported = false;  // an invalid setting was reported on stderr (once per run)

}  // namespace

bool ValidPassword(std::string_view password) {
  if (password.empty() || password.size() > 7) return false;
  for (const char c : password) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 33 || code > 127) return false;
  }
  return true;
}

std::string DefaultPassword() {
  const std::string value = platform::GetEnv(kDefaultPasswordVariable);
  // An empty value is no error: it selects the built-in password without a message, whereas an
  // invalid one goes on to the report below.
  if (value.empty() || ValidPassword(value)) return value.empty() ? kBuiltInDefaultPassword : value;
  if (!g_invalidReported) {
    g_invalidReported = true;
    std::fprintf(stderr, "%s: not a valid password (1 to 7 characters, codes 33 to 127); using \"%s\"\n",
                 kDefaultPasswordVariable, kBuiltInDefaultPassword);
  }
  return kBuiltInDefaultPassword;
}

}  // namespace install
