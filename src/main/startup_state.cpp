#include "main/startup_state.h"

namespace mainprog {

StartupState Startup;

}  // namespace mainprog
