// The program's environment, command line and identity.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Environment variable as code page 437 text; empty when unset.
std::string GetEnv(const std::string& name);

int ParamCount();
std::string ParamStr(int index);  // 0: the program's own DOS path

// DOS version (KOR_DOS_VERSION, default 6.22).
uint8_t DosMajorVersion();
uint8_t DosMinorVersion();

// Display adapter kinds the suite distinguishes.
enum class Adapter : uint8_t { None, Hercules, Cga, Mcga, Ega, EgaMono, Vga, Ibm8514 };
Adapter DetectAdapter();

}  // namespace platform
