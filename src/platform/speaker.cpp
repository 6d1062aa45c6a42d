#include "platform/speaker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/internal/display.h"
#include "platform/internal/terminal.h"

namespace platform {

namespace {

// The tone now sounding and the bell's rate limit.
struct SpeakerState {
  unsigned frequency = 0;     // 0: silent
  uint64_t startedMs = 0;
  uint64_t lastBellMs = 0;
  bool bellRung = false;
} g_speaker;

constexpr uint64_t kBellIntervalMs = 150;

// The time a tone's length is measured on: a headless run's delays take no
// real time, so there only the program's own delays count, and the logged
// length does not depend on how fast the host runs.
uint64_t ToneClock() {
  if (internal::ActiveDisplay() == internal::DisplayKind::Headless) return DelayMilliseconds();
  return MonotonicMilliseconds();
}

void LogTone(unsigned frequency, uint64_t milliseconds) {
  const char* log = std::getenv("KOR_SPEAKER_LOG");
  if (log == nullptr || *log == 0) return;
  FILE* out = std::fopen(log, "a");
  if (out == nullptr) return;
  std::fprintf(out, "%u %llu\n", frequency, static_cast<unsigned long long>(milliseconds));
  std::fclose(out);
}

bool Silenced() {
  const char* setting = std::getenv("KOR_SPEAKER");
  return setting != nullptr && std::strcmp(setting, "off") == 0;
}

}  // namespace

void Sound(unsigned frequency) {
  if (g_speaker.frequency != 0) NoSound();
  g_speaker.frequency = frequency;
  g_speaker.startedMs = ToneClock();
  if (Silenced() || internal::ActiveDisplay() != internal::DisplayKind::Terminal) return;
  const uint64_t now = MonotonicMilliseconds();
  if (g_speaker.bellRung && now - g_speaker.lastBellMs < kBellIntervalMs) return;
  g_speaker.bellRung = true;
  g_speaker.lastBellMs = now;
  internal::TerminalBell();
}

void NoSound() {
  if (g_speaker.frequency == 0) return;
  LogTone(g_speaker.frequency, ToneClock() - g_speaker.startedMs);
  g_speaker.frequency = 0;
}

}  // namespace platform
