#include "platform/internal/render.h"

#include "platform/internal/cp437.h"

namespace platform::internal {

namespace {

constexpr int kColumns = kScreenColumns;

// A colour as SGR sends it: an ANSI index 0..15, a 24-bit value tagged with
// kRgbTag, or the terminal's default colour.
constexpr uint32_t kDefaultColour = 0xFFFFFFFFu;
constexpr uint32_t kRgbTag = 0x01000000u;

// Renditions besides the colours.
constexpr uint8_t kBold = 0x01;
constexpr uint8_t kUnderline = 0x02;
constexpr uint8_t kBlink = 0x04;
constexpr uint8_t kReverse = 0x08;

// The SGR state that renders one attribute.
struct Style {
  uint32_t foreground = kDefaultColour;
  uint32_t background = kDefaultColour;
  uint8_t renditions = 0;
  bool operator==(const Style&) const = default;
};

// DOS colours are BGR, ANSI colours RGB.
constexpr uint8_t kDosToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA text-mode palette.
constexpr uint32_t kVgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

uint32_t ColourOf(int dosColour, Palette palette) {
  if (palette == Palette::Vga) return kRgbTag | kVgaRgb[dosColour];
  return static_cast<uint32_t>(kDosToAnsi[dosColour & 7] + (dosColour & 8));
}

// Colour mode: foreground bits 0-3, background bits 4-6, bit 7 blinks.
Style ColourStyle(uint8_t attribute, Palette palette) {
  Style style;
  style.foreground = ColourOf(attribute & 0x0F, palette);
  style.background = ColourOf((attribute >> 4) & 0x07, palette);
  if (attribute & 0x80) style.renditions |= kBlink;
  return style;
}

// Whether a monochrome adapter draws the cell blank (black on black).
bool MonochromeBlank(uint8_t attribute) { return (attribute & 0x77) == 0x00; }

// Monochrome mode, as the monochrome adapter shows attributes: 0x70 reverse,
// foreground 1 underlined, bit 3 intense, bit 7 blinking, 0x00 blank.
Style MonochromeStyle(uint8_t attribute) {
  Style style;
  if (MonochromeBlank(attribute)) return style;
  if ((attribute & 0x77) == 0x70) {
    style.renditions |= kReverse;
  } else if ((attribute & 0x07) == 0x01) {
    style.renditions |= kUnderline;
  }
  if (attribute & 0x08) style.renditions |= kBold;
  if (attribute & 0x80) style.renditions |= kBlink;
  return style;
}

Style StyleOf(uint8_t attribute, bool monochrome, Palette palette) {
  return monochrome ? MonochromeStyle(attribute) : ColourStyle(attribute, palette);
}

void AppendNumber(std::string& out, unsigned value) { out += std::to_string(value); }

void AppendParameter(std::string& params, unsigned value) {
  if (!params.empty()) params.push_back(';');
  AppendNumber(params, value);
}

// base is 30 for the foreground, 40 for the background.
void AppendColour(std::string& params, unsigned base, uint32_t colour) {
  if (colour == kDefaultColour) {
    AppendParameter(params, base + 9);
  } else if (colour & kRgbTag) {
    AppendParameter(params, base + 8);
    AppendParameter(params, 2);
    AppendParameter(params, (colour >> 16) & 0xFF);
    AppendParameter(params, (colour >> 8) & 0xFF);
    AppendParameter(params, colour & 0xFF);
  } else {
    AppendParameter(params, colour < 8 ? base + colour : base + 60 + (colour - 8));
  }
}

// SGR codes that switch a rendition on and off.
struct RenditionCodes {
  uint8_t bit;
  unsigned on;
  unsigned off;
};
constexpr RenditionCodes kRenditionCodes[] = {
    {kBold, 1, 22}, {kUnderline, 4, 24}, {kBlink, 5, 25}, {kReverse, 7, 27}};

// Parameters that change `from` into `to`.
std::string ChangeParameters(const Style& from, const Style& to) {
  std::string params;
  for (const RenditionCodes& codes : kRenditionCodes) {
    const bool was = (from.renditions & codes.bit) != 0;
    const bool is = (to.renditions & codes.bit) != 0;
    if (was != is) AppendParameter(params, is ? codes.on : codes.off);
  }
  if (from.foreground != to.foreground) AppendColour(params, 30, to.foreground);
  if (from.background != to.background) AppendColour(params, 40, to.background);
  return params;
}

// Parameters that set `to` from any state: a reset, then what differs from it.
std::string ResetParameters(const Style& to) {
  const std::string rest = ChangeParameters(Style{}, to);
  return rest.empty() ? "0" : "0;" + rest;
}

// The SGR state of the terminal during one flush.
struct SgrState {
  bool known = false;
  Style style;
};

void AppendStyle(std::string& out, SgrState& state, const Style& to) {
  if (state.known && state.style == to) return;
  std::string params = ResetParameters(to);
  if (state.known) {
    std::string change = ChangeParameters(state.style, to);
    if (change.size() < params.size()) params = std::move(change);
  }
  out += "\x1b[";
  out += params;
  out.push_back('m');
  state.known = true;
  state.style = to;
}

// Moves the terminal cursor to (column, row), by the shortest of CUP, CUF and
// CHA. column and row of `shown` are the terminal cursor (-1 unknown).
void AppendMove(std::string& out, TerminalPicture& shown, int column, int row) {
  if (shown.cursorRow == row && shown.cursorColumn == column) return;
  std::string best;
  if (row == 0 && column == 0) {
    best = "\x1b[H";
  } else {
    best = "\x1b[" + std::to_string(row + 1);
    if (column != 0) best += ";" + std::to_string(column + 1);
    best += "H";
  }
  if (shown.cursorRow == row && shown.cursorColumn >= 0) {
    const int forward = column - shown.cursorColumn;
    std::string relative = forward > 0 ? "\x1b[" + (forward == 1 ? std::string() : std::to_string(forward)) + "C"
                                       : "\x1b[" + std::to_string(column + 1) + "G";
    if (relative.size() < best.size()) best = std::move(relative);
  }
  out += best;
  shown.cursorColumn = column;
  shown.cursorRow = row;
}

void AppendCell(std::string& out, TerminalPicture& shown, SgrState& sgr, uint8_t ch, uint8_t attribute,
                bool monochrome, Palette palette) {
  if (monochrome && MonochromeBlank(attribute)) ch = ' ';
  AppendStyle(out, sgr, StyleOf(attribute, monochrome, palette));
  char utf8[4];
  out.append(utf8, static_cast<size_t>(Cp437ToUtf8(ch, utf8)));
  // With autowrap off the cursor stays on the last column after writing it;
  // treating it as unknown there keeps every terminal's variant safe.
  shown.cursorColumn = shown.cursorColumn + 1 >= kColumns ? -1 : shown.cursorColumn + 1;
}

bool TooSmall(const ScreenFrame& next) {
  return next.terminalColumns < kColumns || next.terminalRows < next.rows;
}

void ClearTerminal(std::string& out, TerminalPicture& shown) {
  out += "\x1b[0m\x1b[H\x1b[2J";
  shown.cursorColumn = 0;
  shown.cursorRow = 0;
}

void RememberGeometry(TerminalPicture& shown, const ScreenFrame& next) {
  shown.known = true;
  shown.rows = next.rows;
  shown.monochrome = next.monochrome;
  shown.terminalColumns = next.terminalColumns;
  shown.terminalRows = next.terminalRows;
}

void RenderNotice(TerminalPicture& shown, const ScreenFrame& next, std::string& out) {
  if (shown.known && shown.notice && shown.rows == next.rows && shown.terminalColumns == next.terminalColumns &&
      shown.terminalRows == next.terminalRows) {
    return;
  }
  std::string text = "Terminal too small: needs " + std::to_string(kColumns) + "x" + std::to_string(next.rows) +
                     ", has " + std::to_string(next.terminalColumns) + "x" + std::to_string(next.terminalRows);
  const int width = next.terminalColumns > 0 ? next.terminalColumns : 1;
  if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
  out += "\x1b[?25l";
  ClearTerminal(out, shown);
  AppendMove(out, shown, (width - static_cast<int>(text.size())) / 2, next.terminalRows > 1 ? next.terminalRows / 2 : 0);
  out += text;
  shown.cursorColumn = -1;
  RememberGeometry(shown, next);
  shown.notice = true;
  shown.attribute = -1;
  shown.cursorVisible = false;
}

bool NeedsFullPaint(const TerminalPicture& shown, const ScreenFrame& next) {
  return !shown.known || shown.notice || shown.rows != next.rows || shown.monochrome != next.monochrome ||
         shown.terminalColumns != next.terminalColumns || shown.terminalRows != next.terminalRows;
}

bool CursorWanted(const ScreenFrame& next) {
  return !CursorHidden(next.cursorShape) && next.cursorColumn >= 0 && next.cursorColumn < kColumns &&
         next.cursorRow >= 0 && next.cursorRow < next.rows;
}

}  // namespace

void Invalidate(TerminalPicture& shown) { shown.known = false; }

void RenderFrame(TerminalPicture& shown, const ScreenFrame& next, Palette palette, std::string& out) {
  if (TooSmall(next)) {
    RenderNotice(shown, next, out);
    return;
  }
  const bool full = NeedsFullPaint(shown, next);
  const bool cursorWanted = CursorWanted(next);
  if ((full || shown.cursorVisible) && !cursorWanted) out += "\x1b[?25l";
  SgrState sgr;
  if (full) {
    ClearTerminal(out, shown);
    sgr.known = true;  // the reset of the clear leaves the default rendition
  } else if (shown.attribute >= 0) {
    sgr.known = true;
    sgr.style = StyleOf(static_cast<uint8_t>(shown.attribute), next.monochrome, palette);
  }
  for (int row = 0; row < next.rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int offset = (row * kColumns + column) * 2;
      const uint8_t ch = next.cells[offset];
      const uint8_t attribute = next.cells[offset + 1];
      if (!full && shown.cells[offset] == ch && shown.cells[offset + 1] == attribute) continue;
      AppendMove(out, shown, column, row);
      AppendCell(out, shown, sgr, ch, attribute, next.monochrome, palette);
      shown.cells[offset] = ch;
      shown.cells[offset + 1] = attribute;
      shown.attribute = attribute;
    }
  }
  if (cursorWanted) {
    AppendMove(out, shown, next.cursorColumn, next.cursorRow);
    if (full || !shown.cursorVisible) out += "\x1b[?25h";
  }
  RememberGeometry(shown, next);
  shown.notice = false;
  shown.cursorVisible = cursorWanted;
}

}  // namespace platform::internal
