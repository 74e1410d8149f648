#pragma once
// The settings of the cheque page (Misc "Check"), as a row of the settings page table: where each
// text of a cheque is printed on the stationery (top and left offsets in inches, measured from the
// sheet's top-left corner), which texts are shown, and whether the cheque shares its sheet with
// one or two vouchers and in which part of it. The cheque composer (layout/check_page.h) reads the
// same fields at every cheque it draws.
//
// Offsets are shown with two decimals and stored as reals with six; the page's steppers hold them
// within kLChequeOffsetMinimum to kLChequeOffsetMaximum, and a typed value outside that is refused.
// With voucher printing on, the tops must fit on the cheque's part of the sheet (a third of the
// paper's height with two vouchers, a half with one): the first that does not, in the order of
// kLChequeFitOrder, is refused at its stepper. With one voucher the middle position is stored as
// the top.
//
// Thread safety: reentrant, as the settings table.

#include "options/settings_pages.h"

inline constexpr double kLChequeOffsetMinimum = 0.002;
inline constexpr double kLChequeOffsetMaximum = 3600;
inline constexpr const char* kLChequeOffsetTooLarge =
    "This text offset is too large to fit with the selected voucher configuration.";

extern const LSettingsField kLChequeSettingsFields[];
extern const int kLChequeSettingsFieldCount;
// The check of the page across its fields (the voucher fit, the position rule).
LOperationOutcome LCheckChequeSettings(const LProfile& profile, const LSettingValues& shown, LSettingValues& values,
                                       LSettingsContext& context);

// The height in inches of the cheque's part of a sheet of the business's paper (PaperSize of
// Options: Letter 11, Legal 14, A5, A6, any other A4): a third with two vouchers, a half with one.
double LChequePartHeight(const LProfile& profile, bool twoVouchers);
