// The pages of the directory windows' action menu.
#include "dirwin/menu_pages.h"

#include "kit/action_menu.h"
#include "kit/colours.h"
#include "kit/screen.h"
#include "kit/windows.h"

namespace dirwin {

namespace {

struct SectionInfo {
  MenuSection section;
  uint8_t page;
  const char* heading;
};

// The table order is the drawing order. A section without a row here, such as None, is never
// drawn.
constexpr SectionInfo kSections[] = {
    {MenuSection::Selection, 1, "FILE SELECTION & LOCATING FUNCTIONS"},
    {MenuSection::Directory, 1, "DIRECTORY FUNCTIONS"},
    {MenuSection::Other, 2, "OTHER FUNCTIONS"},
    {MenuSection::OtherContinued, 3, "OTHER FUNCTIONS CONTINUED"},
};
// Must equal the highest page number in kSections.
constexpr uint8_t kPages = 3;
constexpr int kColumn = 2;

// Headings follow each other with a blank row between. With three lines in the first section, its
// heading is on row 1, the items on rows 2 to 4 and the next heading on row 6.
void DrawPage(kit::ActionMenuState& menu, const std::vector<ActionLine>& lines) {
  kit::BeginActionPage(menu);
  int row = 1;
  for (const SectionInfo& s : kSections) {
    if (s.page != menu.currentPage) continue;
    if (row > 1) ++row;
    kit::FastWrite(kColumn, row++, s.heading, kit::EmphasisAttr);
    for (const ActionLine& l : lines) {
      if (l.section != s.section) continue;
      kit::AddActionItem(kColumn, row++, 1, l.keyChar, l.scan, menu, l.label, l.description);
    }
  }
}

}  // namespace

bool RunActionMenu(const std::vector<ActionLine>& lines, TypedKey& chosen) {
  if (!kit::OpenActionMenu(" DIRECTORY")) return false;
  kit::ActionMenuState menu;
  menu.directKeys = 1;
  menu.pageCount = kPages;
  menu.currentPage = 1;
  uint8_t keyChar = 0, scan = 0;
  // A true result from ChooseAction asks for another page to be drawn, with menu keeping the page
  // number between rounds.
  do {
    DrawPage(menu, lines);
  } while (kit::ChooseAction(menu, keyChar, scan));
  kit::CloseWindow();
  // Esc leaves chosen untouched. For an ordinary character the scan code is stored as 0.
  if (keyChar == 27) return false;
  chosen.ch = keyChar;
  chosen.scan = keyChar == 0 ? scan : 0;
  return true;
}

}  // namespace dirwin
