/*
 * Edits one line of typed text in the current window, holding it in a Field and painting each cell
 * as it changes. ReadField draws the given text, then loops: a key is read, the first one passes
 * through TakeFirstKey to decide whether the given text is kept, edited or dropped, and HandleKey
 * then applies the key to the buffer and cursor. The caller's string is replaced only after the
 * loop, from the buffer. Insert reads the two global options, so they must be set before the call.
 * The remaining functions parse numbers, trim blanks and clear window rows.
 */
#include "kit/field.h"

#include <algorithm>

#include "kit/help.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace kit {

namespace con = platform::console;

bool FieldUpperCase = false;
bool FieldSingleKey = false;

namespace {

// The platform key constants carry the scan code in their high byte, while ReadKey delivers it
// alone as a second byte, hence the shift.
constexpr uint8_t kScanLeft = platform::kKeyLeft >> 8;
constexpr uint8_t kScanRight = platform::kKeyRight >> 8;
constexpr uint8_t kScanHome = platform::kKeyHome >> 8;
constexpr uint8_t kScanEnd = platform::kKeyEnd >> 8;
constexpr uint8_t kScanDel = platform::kKeyDel >> 8;
constexpr uint8_t kScanUp = platform::kKeyUp >> 8;
constexpr uint8_t kScanPgUp = platform::kKeyPgUp >> 8;
constexpr uint8_t kScanCtrlPgUp = platform::kKeyCtrlPgUp >> 8;
constexpr uint8_t kScanDown = platform::kKeyDown >> 8;
constexpr uint8_t kScanPgDn = platform::kKeyPgDn >> 8;
constexpr uint8_t kScanCtrlPgDn = platform::kKeyCtrlPgDn >> 8;

// The field being edited.
struct Field {
  std::string buffer;  // the edit buffer
  int pos = 1;         // cursor: 1 before the first character, size + 1 after the last
  int startX = 1;      // window column and row where the field starts
  int startY = 1;
  int maxLength = 1;
  bool hidden = false;  // passwords: shown as blanks, never redrawn
};

struct Key {
  uint8_t ch;    // character; 0 for an extended key
  uint8_t scan;  // scan code of an extended key
};

// The test for ch == 0 comes first because ordinary characters have no scan code; unused
// alternatives stay at 0xFF.
bool IsScan(Key k, uint8_t a, uint8_t b = 0xFF, uint8_t c = 0xFF) {
  return k.ch == 0 && (k.scan == a || k.scan == b || k.scan == c);
}
bool IsUpKey(Key k) { return IsScan(k, kScanUp, kScanPgUp, kScanCtrlPgUp); }
bool IsDownKey(Key k) { return IsScan(k, kScanDown, kScanPgDn, kScanCtrlPgDn); }
bool IsEditingKey(Key k) {
  return k.ch == 8 || IsScan(k, kScanDel, kScanLeft, kScanRight) || IsScan(k, kScanHome, kScanEnd);
}

// Window cell of a field position; positions beyond the right edge wrap
// onto the following rows.
void CellOf(const Field& f, int position, int& column, int& row) {
  // The low bytes of WindMin and WindMax hold the left and right columns, so 0 and 79 give a width
  // of 80. The lower bound of 1 keeps the divisions below from dividing by zero.
  const int width = std::max(1, (con::WindMax() & 0xFF) - (con::WindMin() & 0xFF) + 1);
  // The offset counts cells from column 1 of the field's first row. With width 80, startX 75 and
  // position 10 it is 83, which gives column 4 one row down.
  const int offset = f.startX - 1 + position - 1;
  column = offset % width + 1;
  row = f.startY + offset / width;
}

void PutAt(const Field& f, int position, uint8_t ch) {
  int column = 0, row = 0;
  CellOf(f, position, column, row);
  FastFill(column, row, 1, ch, con::TextAttr());
}

void PlaceCursor(const Field& f) {
  int column = 0, row = 0;
  CellOf(f, f.pos, column, row);
  con::GotoXY(column, row);
}

// Rewrites the buffer from the field's start, plus trailing blanks.
void Redraw(const Field& f, int blanks) {
  const int size = static_cast<int>(f.buffer.size());
  for (int p = 1; p <= size; ++p) PutAt(f, p, static_cast<uint8_t>(f.buffer[static_cast<size_t>(p - 1)]));
  for (int p = size + 1; p <= size + blanks; ++p) PutAt(f, p, ' ');
}

void ShowGivenText(const Field& f, const std::string& text) {
  const int size = static_cast<int>(text.size());
  for (int p = 1; p <= size; ++p) PutAt(f, p, f.hidden ? ' ' : static_cast<uint8_t>(text[static_cast<size_t>(p - 1)]));
  int column = 0, row = 0;
  CellOf(f, size + 1, column, row);
  con::GotoXY(column, row);
  // The cursor is compared with the requested cell first, because ClrEol erases from wherever the
  // cursor really stands and a cell outside the window may not have been reached.
  if (con::WhereX() == column && con::WhereY() == row) con::ClrEol();
}

void ClearMessageArea(int column, int row) {
  if (column <= 0) return;
  if (column >= kClearLastRow) {
    ClearLastRows(1);
  } else if (column == kClearTwoLastRows) {
    ClearLastRows(2);
  } else if (row >= 1 && row <= WindowHeight()) {
    con::GotoXY(column, row);
    if (con::WhereX() == column && con::WhereY() == row) con::ClrEol();
  }
}

// Applies the first-key rule; false when the input ends with the given text.
bool TakeFirstKey(Field& f, Key k, const std::string& given) {
  // Returning false leaves the buffer unused, so ReadField keeps the caller's text exactly as it
  // was.
  if (k.ch == 13 || IsUpKey(k) || IsDownKey(k)) return false;
  if (IsEditingKey(k)) {
    // The key itself is not consumed here: HandleKey receives it next. With "ABC" given, Backspace
    // starts at position 4 and leaves "AB".
    f.buffer = given.substr(0, static_cast<size_t>(f.maxLength));
    f.pos = IsScan(k, kScanHome) ? 1 : static_cast<int>(f.buffer.size()) + 1;
    return true;
  }
  // Any other key, Esc included, starts from an empty buffer.
  for (int p = 1; p <= f.maxLength; ++p) PutAt(f, p, ' ');
  f.buffer.clear();
  f.pos = 1;
  return true;
}

// Inserts a typed character; true when the input ends (single-key option).
bool Insert(Field& f, uint8_t ch) {
  // Typing inserts even in the middle, so a full buffer refuses the character wherever the cursor
  // is.
  if (static_cast<int>(f.buffer.size()) >= f.maxLength) {
    Beep();
    return false;
  }
  if (FieldUpperCase && ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
  // This must be worked out before the insertion changes both the size and the position. An
  // appended character needs only its own cell painted; one inserted earlier shifts the rest, so
  // the whole text is redrawn.
  const bool atEnd = f.pos == static_cast<int>(f.buffer.size()) + 1;
  f.buffer.insert(static_cast<size_t>(f.pos - 1), 1, static_cast<char>(ch));
  ++f.pos;
  if (atEnd) {
    PutAt(f, f.pos - 1, f.hidden ? ' ' : ch);
  } else if (!f.hidden) {
    Redraw(f, 0);
  }
  return FieldSingleKey && f.maxLength == 1;
}

// Takes a position from 1 that must hold a character; the callers check this. The one trailing
// blank wipes the cell left over when the text shrinks.
void Remove(Field& f, int position) {
  f.buffer.erase(static_cast<size_t>(position - 1), 1);
  if (!f.hidden) Redraw(f, 1);
}

// Handles an editing or typing key; true when the input ends.
bool HandleKey(Field& f, Key k, bool& up, bool& down) {
  const int size = static_cast<int>(f.buffer.size());
  if (k.ch >= 32) return Insert(f, k.ch);
  // Enter and Esc end the input alike here; ReadField tells them apart by the last key.
  if (k.ch == 13 || k.ch == 27) return true;
  if (k.ch == 8) {
    // The cursor steps back first, so the new position is also that of the character to delete.
    if (f.pos > 1) Remove(f, --f.pos);
  } else if (IsScan(k, kScanDel)) {
    if (f.pos <= size) Remove(f, f.pos);
  } else if (IsScan(k, kScanLeft)) {
    if (f.pos > 1) --f.pos;
  } else if (IsScan(k, kScanRight)) {
    if (f.pos <= size) ++f.pos;
  } else if (IsScan(k, kScanHome)) {
    f.pos = 1;
  } else if (IsScan(k, kScanEnd)) {
    f.pos = size + 1;
  } else if (IsUpKey(k) || IsDownKey(k)) {
    up = IsUpKey(k);
    down = IsDownKey(k);
    return true;
  } else {
    Beep();
  }
  return false;
}

// An extended key arrives as 0 followed by its scan code. Both must be read together, or the scan
// code would be taken for the next typed character.
Key ReadFieldKey() {
  const uint8_t ch = static_cast<uint8_t>(con::ReadKey());
  return {ch, ch == 0 ? static_cast<uint8_t>(con::ReadKey()) : uint8_t{0}};
}

}  // namespace

bool ReadField(std::string& text, int maxLength, int messageColumn, int messageRow, bool& up, bool& down) {
  Field f;
  f.startX = con::WhereX();
  f.startY = con::WhereY();
  f.maxLength = std::clamp(maxLength, 1, 255);
  f.hidden = messageColumn == kHiddenInputColumn && messageRow == kHiddenInputRow;
  up = false;
  down = false;
  ShowGivenText(f, text);
  PlaceCursor(f);
  bool first = true;
  bool keepGiven = false;
  Key k{};
  for (;;) {
    k = ReadFieldKey();
    if (first) {
      ClearMessageArea(messageColumn, messageRow);
      PlaceCursor(f);
    }
    // Help is handled before the first-key rule and leaves `first` set, so after F1 the next key
    // still decides what happens to the given text.
    if (IsScan(k, platform::kScanF1)) {
      ShowHelp(true, "");
      PlaceCursor(f);
      continue;
    }
    if (first) {
      first = false;
      if (!TakeFirstKey(f, k, text)) {
        keepGiven = true;
        up = IsUpKey(k);
        down = IsDownKey(k);
        break;
      }
    }
    const bool ended = HandleKey(f, k, up, down);
    PlaceCursor(f);
    if (ended) break;
  }
  // Every way out of the loop passes here, so neither option carries over to the next field.
  FieldUpperCase = false;
  FieldSingleKey = false;
  if (!keepGiven) text = f.buffer;
  return k.ch == 27;
}

bool ParseLongInt(const std::string& text, int32_t& value) {
  value = 0;
  if (text.empty()) return false;
  // Eleven characters are room for a sign and ten digits.
  std::string digits = text.substr(0, 11);
  bool negative = false;
  if (digits.front() == '-') {
    negative = true;
    digits.erase(0, 1);
  } else if (digits.back() == '-') {
    negative = true;
    digits.pop_back();
  }
  for (char c : digits) {
    // A second minus sign, as in "--5", is still among the digits and is rejected here; value
    // stays 0 for rejected text.
    if (c < '0' || c > '9') return true;
  }
  // Ten digits starting with 3 or more cannot fit. The rest, such as 2147483648, are summed in 64
  // bits and compared with INT32_MAX before the sign is applied.
  if (digits.size() > 10 || (digits.size() == 10 && digits[0] > '2')) return true;
  int64_t sum = 0;
  for (char c : digits) sum = sum * 10 + (c - '0');
  if (sum > INT32_MAX) return true;
  value = static_cast<int32_t>(negative ? -sum : sum);
  return false;
}

void TrimBlanks(std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  // A text of blanks only has no last character to keep and is erased whole; the second erase then
  // works on an empty string.
  text.erase(last == std::string::npos ? 0 : last + 1);
  text.erase(0, text.find_first_not_of(' '));
}

// The high bytes hold the top and bottom rows, so 0 and 24 give 25.
int WindowHeight() { return (con::WindMax() >> 8) - (con::WindMin() >> 8) + 1; }

void GotoLastRow() { con::GotoXY(1, WindowHeight()); }

void ClearLastRows(int n) {
  const int height = WindowHeight();
  // With height 25 and n = 2 this clears rows 24 and 25; when n exceeds the height, it starts at
  // row 1.
  for (int row = std::max(1, height - n + 1); row <= height; ++row) {
    con::GotoXY(1, row);
    con::ClrEol();
  }
}

}  // namespace kit
