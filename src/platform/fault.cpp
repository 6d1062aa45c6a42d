/*
 * Counts calls per kind of operation and tells the caller which error a given call must return.
 * ConfigureFaults turns the setting text into rules, FaultCheck advances a counter and matches it
 * against them, and WriteFaultCounts dumps the counters to a host file. Configuring replaces the
 * rules but leaves the counters running; ResetFaults clears both, so numbering starts at 1 again.
 */
#include "platform/fault.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A name's position is the numeric value of its FaultOp, so both lists must keep the same order;
// one name too few would leave a null pointer at the end.
constexpr std::array<const char*, static_cast<size_t>(FaultOp::Count_)> kOpNames = {
    "create", "open", "read", "write", "close", "seek", "rename", "delete", "getattr",
    "setattr", "settime", "mkdir", "rmdir", "chdir", "findfirst", "alloc"};

struct FaultRule {
  FaultOp op;
  uint64_t call;     // 1-based call number
  bool onwards;      // that call and every later one
  uint16_t error;
};

// Configured rules and the number of calls seen per operation.
struct FaultInjector {
  std::vector<FaultRule> rules;
  std::array<uint64_t, static_cast<size_t>(FaultOp::Count_)> calls{};
} g_faults;

// The limit of 18 digits keeps the value below 10^18, so the multiplication cannot wrap. On
// failure value may hold a partial number.
bool ParseNumber(std::string_view text, uint64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

// Counting comes before matching, so the first call is number 1. The earliest matching rule wins:
// with read@3+=5, reads 1 and 2 return 0 and later ones return 5.
uint16_t FaultCheck(FaultOp op) {
  const uint64_t n = ++g_faults.calls[static_cast<size_t>(op)];
  for (const FaultRule& rule : g_faults.rules) {
    if (rule.op != op) continue;
    if (n == rule.call || (rule.onwards && n > rule.call)) return rule.error;
  }
  return 0;
}

bool ConfigureFaults(std::string_view setting, std::string& error) {
  // A refused setting leaves the rules as they were.
  std::vector<FaultRule> rules;
  while (!setting.empty()) {
    const size_t comma = setting.find(',');
    const std::string_view item = setting.substr(0, comma);
    setting = comma == std::string_view::npos ? std::string_view{} : setting.substr(comma + 1);
    const size_t at = item.find('@');
    const size_t eq = item.find('=');
    if (at == std::string_view::npos || eq == std::string_view::npos || eq < at) {
      error = "KOR_FAULT: expected OP@N=ERR, got \"" + std::string(item) + "\"";
      return false;
    }
    const std::string_view opName = item.substr(0, at);
    // For read@3+=5, at is 4 and eq is 7, which gives "3+"; the plus must go before ParseNumber,
    // which refuses it.
    std::string_view callText = item.substr(at + 1, eq - at - 1);
    FaultRule rule{};
    rule.onwards = !callText.empty() && callText.back() == '+';
    if (rule.onwards) callText.remove_suffix(1);
    size_t opIndex = kOpNames.size();
    for (size_t i = 0; i < kOpNames.size(); ++i) {
      if (opName == kOpNames[i]) opIndex = i;
    }
    uint64_t errorNumber = 0;
    if (opIndex == kOpNames.size() || !ParseNumber(callText, rule.call) || rule.call == 0 ||
        !ParseNumber(item.substr(eq + 1), errorNumber) || errorNumber == 0 || errorNumber > 0xFFFF) {
      error = "KOR_FAULT: malformed rule \"" + std::string(item) + "\"";
      return false;
    }
    rule.op = static_cast<FaultOp>(opIndex);
    rule.error = static_cast<uint16_t>(errorNumber);
    rules.push_back(rule);
  }
  g_faults.rules = std::move(rules);
  return true;
}

void ResetFaults() {
  g_faults.rules.clear();
  g_faults.calls.fill(0);
}

uint64_t FaultCallCount(FaultOp op) { return g_faults.calls[static_cast<size_t>(op)]; }

void WriteFaultCounts(const std::string& hostFile) {
  FILE* out = std::fopen(hostFile.c_str(), "w");
  if (out == nullptr) return;
  for (size_t i = 0; i < kOpNames.size(); ++i) {
    if (g_faults.calls[i] != 0) {
      std::fprintf(out, "%s %llu\n", kOpNames[i], static_cast<unsigned long long>(g_faults.calls[i]));
    }
  }
  std::fclose(out);
}

}  // namespace platform
