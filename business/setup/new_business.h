#pragma once
// The set-up of a business when its regional settings are loaded: a business opened for the first
// time receives its default document texts, currency settings and names, country code, its
// country's tax rates, tax accounts and defaults; a business set up before receives only the dated
// tax-rate changes of its country (looked at per business, in its own Tax record).
//
// Thread safety: reentrant; the context belongs to the calling thread.
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

class LProfile;

// The currency name and subunit name for a currency symbol, by the locale's country where the
// symbol does not decide ("¥" is Yuan without a subunit in CN, else Yen and Sen).
void GetCurrencyNames(const char* symbol, const char* country, LShortString& name, LShortString& subunit);

// The currency name and subunit stored for a new business (GetCurrencyNames, then the symbol
// tables for a "Dollar" whose symbol is not "$", and "Dollar" made "Dollars").
void GetBusinessCurrencyNames(const char* symbol, const char* country, LShortString& name, LShortString& subunit);

// First-time NotesText and FooterText of the Misc records Quote, Receipt, CreditNote, PackingSlip,
// POrder and Bill, saved. False when a record could not be saved.
[[nodiscard]] bool InitDefaultDocumentTexts(const LProfile& profile);

// Initialises a new business (Options without Init) or applies the dated tax-rate changes of an
// initialised one. country: the two-letter code of the locale's country. The records are saved
// with Init written last, so a set-up that fails part way is done again at the next load. today:
// a stored date text ("" for the current date). False when a record could not be saved.
[[nodiscard]] bool SetUpBusiness(LProfile& profile, const char* country, const char* today = "");

// Makes every load of a business's regional settings end with SetUpBusiness for the system
// locale's country (a failure is logged; the business stays open and is set up at its next load).
// The program calls this once at start, before any thread opens a business.
void LInstallBusinessSetUp();
