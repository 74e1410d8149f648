#pragma once
// The Page Styles page of the options sheet (index 6): the business's document style, chosen from
// the templates and changed through its borders, text attributes, block accents, header block
// positions and colours, over the "pagestyles" row of the settings table (options/page_styles.h).
// A template chosen is stored at once; the rest at the sheet's OK.
//
// Main thread only.

#include <memory>

#include "windows/options/options_sheet.h"

class LProfile;

// The page for a business; the program registers it with LRegisterOptionsPage.
std::unique_ptr<LOptionsPage> LMakePageStylesOptionsPage(LProfile& profile);
