// The " FILE DATE " dialogue that sets the given date of the date test.
#pragma once

namespace dirwin {

// Asks year, month and day (preset with the kept date); Esc keeps the
// previous date. True when a new date was kept.
bool AskFileDate();

}  // namespace dirwin
