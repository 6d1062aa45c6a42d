// Helpers for screen tests of the kit on the headless display: a key script
// from a string, the cells of video memory, the speaker log and a clean
// start for every test.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace kortest {

// Makes the keyboard play the key script (DESIGN.md syntax). A malformed
// script fails the current test.
void UseKeys(const std::string& keys);

// Cells of the screen, column and row counted from 1.
uint8_t CellChar(int column, int row);
uint8_t CellAttr(int column, int row);
// count characters of a screen row from the column, as code page 437 bytes.
std::string RowText(int row, int column = 1, int count = 80);
// The whole screen (characters and attributes) for cell-by-cell comparisons.
std::string ScreenBytes();

// Fills the screen with a pattern that no dialogue draws (varying
// characters and attributes), so that restoring it can be checked.
void FillPattern();

// A clean screen and kit: all windows closed, 80 x 25 colour text mode,
// full-screen window, text attribute 0x07, monochrome colours, kit globals
// reset, heap budget back to its default.
void ResetKit();

// Records the speaker's tones while it lives (KOR_SPEAKER_LOG).
struct SpeakerLog {
  SpeakerLog();
  ~SpeakerLog();
  SpeakerLog(const SpeakerLog&) = delete;
  SpeakerLog& operator=(const SpeakerLog&) = delete;
  int Beeps() const;  // tones of 220 Hz (the kit's beep)
  std::string Text() const;
  TempDir dir;
};

// Collects the screens dumped by <dump> while it lives (KOR_SCREEN_DUMP).
struct ScreenDumps {
  ScreenDumps();
  ~ScreenDumps();
  ScreenDumps(const ScreenDumps&) = delete;
  ScreenDumps& operator=(const ScreenDumps&) = delete;
  std::string Text() const;
  TempDir dir;
};

// The bytes of a help file: for each topic number its pages (code page 437
// text with CR LF line breaks; the form feed is added).
std::string HelpFileBytes(const std::map<int, std::vector<std::string>>& topics);

// Starts the DOS layer once (drives from KOR_DRIVES or the defaults) and
// gives the DOS path of a host directory, ending in a backslash.
std::string DosDirectoryOf(const std::string& hostDirectory);

}  // namespace kortest
