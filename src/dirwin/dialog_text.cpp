/*
 * Small helpers for dialogs: a message on the window's last row, a one-field prompt and
 * right-aligned numbers.
 */
#include "dirwin/dialog_text.h"

#include "kit/colours.h"
#include "kit/field.h"
#include "kit/screen.h"
#include "platform/console.h"

namespace dirwin {

void LastRowMessage(std::string_view text) {
  kit::ClearLastRows(1);
  kit::FastWrite(1, kit::WindowHeight(), text, kit::MessageAttr);
}

bool ReadAnswer(std::string& text, int maxLength, int column, int row, bool upperCase) {
  platform::console::GotoXY(column, row);
  platform::console::TextAttr() = kit::InputAttr;
  bool up = false, down = false;
  // This is shared state, so it is set before every read.
  kit::FieldUpperCase = upperCase;
  return kit::ReadField(text, maxLength, kit::kClearLastRow, 0, up, down);
}

std::string RightAligned(int64_t value, size_t width) {
  std::string text = std::to_string(value);
  // Never cuts a number: 42 in width 5 gets three blanks, 1234567 stays whole.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace dirwin
