// The main (base) menu of KorProg.
#pragma once

namespace mainprog {

// Runs until Quit is chosen.
void MainMenu();

// Draws the heading, the start-directories panel, the active menu frame and
// the items, with the pointer on the letter's item.
void DrawMainScreen(char letter);

// The two-row heading and the cleared work window (start-up).
void DrawMainScreenHeading();

}  // namespace mainprog
