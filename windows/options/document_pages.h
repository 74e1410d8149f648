#pragma once
// The options sheet's document pages over the document rows of the settings table
// (options/document_settings.h): Page Layout, Invoice, and the text pages of the quote, sales
// order, purchase order, credit note, packing slip and receipts. Each is a table page: its fields'
// controls, a heading chooser where a page has several headings (a pull-down of the headings and
// one field for the chosen one's text), the check boxes that switch their steppers on and off, and
// a preview button.
//
// A preview button asks before its preview, saves its page where the page saves itself first, and
// posts its preview command to the sheet, which saves every shown page and shows the kind's sample
// (windows/options/sample_previews.h).
//
// Main thread only.

#include <memory>

#include "windows/options/options_sheet.h"

class LProfile;

// The page of a document index of the sheet (5, 7 to 13); null for any other.
std::unique_ptr<LOptionsPage> LMakeDocumentOptionsPage(LProfile& profile, unsigned index);
