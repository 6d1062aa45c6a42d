// The user and master passwords of the Application Menu: the password
// window, changing a password, and the check made before leaving the menu.
#pragma once
#include <string>

namespace mainprog {

enum class PasswordKind { User, Master };

// The password window for the stored password (changed in place when the
// user asks for a new one, which is then written to the flow file). Fresh:
// the field starts empty; not fresh: it starts with the stored password
// (shown as blanks), so Enter accepts it. Up in the user window ends it with
// switchRequested set. True when the right password was entered; Esc or
// five wrong entries give false.
bool PasswordWindow(std::string& stored, PasswordKind kind, bool fresh, bool& switchRequested);

// True when the user may leave the Application Menu: the user password, or
// the master password (reached with Up) followed by the user window again.
bool CheckLeavePassword();

}  // namespace mainprog
