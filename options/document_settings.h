#pragma once
// The settings of the printed documents, page by page, as rows of the settings page table
// (options/settings_pages.h): the page layout (paper, logo height, margins, the fixed positions of
// the addresses and the company information), the invoice's options, headings, comments and
// custom fields, and the texts of the quote, sales order, purchase order, credit note, packing
// slip and receipt (title, date and number captions, the note and foot comments), with the credit
// note's receivable account and the small receipt's size. The page composers read the same Misc
// fields afresh for every document, so the next PDF, print or e-mail follows what was saved here,
// in the desktop and in the service alike.
//
// Checks beyond the fields' own: margins that leave no room on the paper are refused at the margin
// field (the page layout's against the business's paper, the small receipt's against the small
// receipt paper); positions and small receipt sizes that are switched off keep what is stored.
//
// Thread safety: reentrant, as the settings table.

#include <string>
#include <vector>

#include "options/settings_pages.h"

// The document pages' rows, in the options sheet's order.
const std::vector<const LSettingsPageRow*>& LDocumentSettingsPages();

// A paper size code of Misc Options PaperSize (0 A4, 1 Letter, 2 Legal, 24 A5, 25 A6; anything
// else A4) as its width and height in inches; LSmallReceiptPaperInches the small receipt's paper.
void LPaperSizeInches(int code, double* width, double* height);
void LSmallReceiptPaperInches(double* width, double* height);

// The accounts the Credit Note page offers as the receivable account: the descriptions of the
// accounts of Type 1 or 4 that are not deleted, in table order.
std::vector<std::string> LCreditNoteAccountChoices(const LProfile& profile);
