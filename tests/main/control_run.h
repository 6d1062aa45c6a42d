// Runs the control-file test program (testbin/controlfiles) headless with
// C: mapped to a temporary directory, and decodes the flow file it leaves.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "editor/scramble.h"
#include "main/control_files.h"
#include "support/program_run.h"

namespace controltest {

inline constexpr const char* kDate = "2024-03-15 10:00:00";  // month 202403

inline kortest::RunResult RunControl(const kortest::TempDir& root, const std::string& command,
                                     const std::string& keys, std::map<std::string, std::string> env = {},
                                     const std::string& directory = "C:\\") {
  kortest::RunOptions options;
  options.program = std::string(KOR_TESTBIN_DIR) + "/controlfiles";
  options.args = {command, directory};
  options.keys = keys;
  env.emplace("KOR_DRIVES", "C=" + root.path);
  env.emplace("KOR_DATE", kDate);
  options.env = env;
  options.workingDirectory = root.path;
  options.attributes = true;
  return kortest::RunProgram(options);
}

// The flow record of the host directory's "_KORFlow" (corrupt: checksum wrong).
inline mainprog::FlowRecord ReadFlowRecord(const std::string& hostDir, bool& corrupt) {
  const std::string stored = kortest::ReadFile(hostDir + "/_KORFlow");
  mainprog::FlowBytes bytes{}, plain{}, temp{};
  corrupt = stored.size() != bytes.size();
  if (corrupt) return {};
  std::copy(stored.begin(), stored.end(), bytes.begin());
  corrupt = editor::UnscrambleBlock(bytes, plain, temp);
  return mainprog::DecodeFlow(plain);
}

// Index of the first screen that contains the text; -1 when none does.
inline int ScreenWith(const kortest::RunResult& run, const std::string& text) {
  for (size_t i = 0; i < run.screens.size(); ++i) {
    if (run.screens[i].Contains(text)) return int(i);
  }
  return -1;
}

}  // namespace controltest
