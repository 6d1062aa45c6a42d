/*
 * Repaints the screen with the banner on top and leaves callers a window below it.
 */
#include "main/banner.h"

#include "kit/colours.h"
#include "platform/console.h"

namespace mainprog {

void DrawBanner() {
  namespace con = platform::console;
  con::Window(1, 1, 80, con::ScreenRows());
  // Clears before the attribute changes, so EmphasisAttr applies to the text; it stays set on
  // return.
  con::ClrScr();
  con::TextAttr() = kit::EmphasisAttr;
  con::GotoXY(1, 1);
  con::Write(kProgramTitle);
  con::GotoXY(1, 2);
  con::Write(kVersionLine);
  con::Window(1, 4, 80, con::ScreenRows());
}

}  // namespace mainprog
