#include "dirwin/work_directory.h"

namespace dirwin {

namespace {

// The work directory as set by the main program; empty until then.
std::string g_workDirectory;

}  // namespace

void SetDirwinWorkDirectory(std::string_view dosDir) {
  g_workDirectory.assign(dosDir);
  if (!g_workDirectory.empty() && g_workDirectory.back() != '\\') g_workDirectory.push_back('\\');
}

const std::string& DirwinWorkDirectory() { return g_workDirectory; }

std::string WorkFilePath(std::string_view name) { return g_workDirectory + std::string(name); }

}  // namespace dirwin
