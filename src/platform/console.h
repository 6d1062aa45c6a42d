// The run time's text layer: current window, cursor, text attribute,
// teletype output, clearing, text modes, delays and key reading.
//
// Coordinates passed in and out count from 1 and are relative to the window,
// except Window(), which takes screen coordinates from 1.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform::console {

// Text modes (LastMode / TextMode).
inline constexpr int kBW80 = 2;
inline constexpr int kCO80 = 3;
inline constexpr int kMono = 7;
inline constexpr int kFont8x8 = 256;  // added to a mode: 43 (EGA) or 50 (VGA) rows

void Window(int left, int top, int right, int bottom);
// Window corners from 0: low byte column, high byte row.
uint16_t WindMin();
uint16_t WindMax();
void SetWindow(uint16_t windMin, uint16_t windMax);

void GotoXY(int column, int row);
int WhereX();
int WhereY();

uint8_t& TextAttr();

void ClrScr();
void ClrEol();
// Teletype output inside the window: CR, LF, BS and BEL are controls; the
// window scrolls up at its bottom.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});

// Pauses the program (virtual time in scripted runs).
void Delay(unsigned milliseconds);

bool KeyPressed();
// The next character; 0 for an extended key, whose scan code the next call returns.
char ReadKey();

void TextMode(int mode);
int LastMode();
int ScreenRows();

bool& CheckBreak();
bool& CheckSnow();

}  // namespace platform::console
