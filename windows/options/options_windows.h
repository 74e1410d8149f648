#pragma once
// What the options sheet's files share: the pages' titles, the standard pages, the Web Access page,
// the ledger doors the program registered, and the tax reset wizard.
//
// Main thread only.

#include <memory>
#include <string>

#include "windows/options/options_sheet.h"

// The tree title of a sheet index: the Tax Rates page carries the business's sales tax label, the
// cheque page "Cheques" where the locale's country writes it so.
std::string LOptionsPageTitle(const LProfile& profile, unsigned index, const char* country);
// The sheet's own page of an index; null for the indexes the document pages' room registers.
std::unique_ptr<LOptionsPage> LMakeStandardOptionsPage(LProfile& profile, unsigned index);
std::unique_ptr<LOptionsPage> LMakeWebAccessOptionsPage(LProfile& profile);
std::unique_ptr<LOptionsPage> LMakeChequeOptionsPage(LProfile& profile);

LBusinessWindowCommand LOptionsChartOfAccountsCommand();
LBusinessWindowCommand LOptionsLinkedAccountsCommand();

// The one-page wizard titled title that asks for the country (and Canada's province) whose tax
// rates a reset gives the business; true after Finish with the two-letter code (empty for
// "Other") and the province's code. Nothing is stored: the caller resets.
bool ShowTaxResetWizard(LProfile& profile, LCocoaView* ownerView, const char* title, std::string* country,
                        std::string* region);
