/*
 * Asks for a year, a month and a day in a small window and stores them as the date that
 * CopyGivenDate hands out by reference. The three fields share one loop, which moves on when a
 * field passes its check and steps back on the up key. The typed texts and the checked numbers are
 * held apart from the kept date, which is written once all three have passed.
 */
#include "dirwin/file_date.h"

#include <array>
#include <string>

#include "dirwin/copy_options.h"
#include "dirwin/draw.h"
#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "kit/windows.h"
#include "platform/console.h"

namespace dirwin {

namespace {

namespace con = platform::console;

struct DateField {
  const char* label;
  int width;
};
constexpr std::array<DateField, 3> kFields = {{{" Year  :", 4}, {" Month :", 2}, {" Day   :", 2}}};

int DaysIn(int month) {
  if (month == 2) return 29;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

// The range check of field n given the month typed; true when it fits.
bool InRange(int n, int32_t value, int32_t month) {
  // The parts are numbered as in kFields: 0 year, 1 month, 2 day. The month argument matters for
  // the day alone: 31 fits month 1 but not month 4.
  if (n == 0) return value >= 1980 && value <= 2020;
  if (n == 1) return value >= 1 && value <= 12;
  return value >= 1 && value <= DaysIn(int(month));
}

void LastRowMessage(std::string_view text) {
  kit::ClearLastRows(1);
  kit::FastWrite(1, kit::WindowHeight(), text, kit::MessageAttr);
}

}  // namespace

bool AskFileDate() {
  if (!OpenOperationWindow(5, 11, 31, 16, " FILE DATE ")) return false;
  GivenDate& kept = CopyGivenDate();
  std::array<std::string, 3> texts = {std::to_string(kept.year), std::to_string(kept.month),
                                      std::to_string(kept.day)};
  std::array<int32_t, 3> values{};
  for (int n = 0; n < 3; ++n) {
    kit::FastWrite(1, n + 1, kFields[size_t(n)].label, kit::MessageAttr);
    kit::FastWrite(10, n + 1, texts[size_t(n)], kit::InputAttr);
  }
  con::TextAttr() = kit::InputAttr;
  int n = 0;
  while (n < 3) {
    con::GotoXY(10, n + 1);
    bool up = false, down = false;
    // Esc leaves at any field, and since nothing has been stored yet the kept date stays as it
    // was.
    if (kit::ReadField(texts[size_t(n)], kFields[size_t(n)].width, kit::kClearLastRow, 0, up, down)) {
      kit::CloseWindow();
      return false;
    }
    // Going back skips the check of the field being left. In the first field the up key has
    // nowhere to go and the entry is checked like any other.
    if (up && n > 0) {
      --n;
      continue;
    }
    int32_t value = 0;
    // True means that the text is not a usable number. Here and on a range failure n stays put, so
    // the same field is asked again with its text kept.
    if (kit::ParseLongInt(texts[size_t(n)], value)) {
      LastRowMessage("Not numeric or too large");
    } else if (!InRange(n, value, values[1])) {
      LastRowMessage("Out of range");
    } else {
      // The step to the next field happens here and nowhere else, so the month is stored before a
      // day is checked. After going back to alter the month, the day has to pass again against the
      // new one.
      values[size_t(n++)] = value;
    }
  }
  kept.year = uint16_t(values[0]);
  kept.month = uint16_t(values[1]);
  kept.day = uint16_t(values[2]);
  kit::CloseWindow();
  return true;
}

}  // namespace dirwin
