// The cheque page's fields and their checks.
#include "options/cheque_settings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/formats/paper_size.h"
#include "foundation/text/scanning.h"

namespace {

// Defines the cheque page as a table of fields kept in one Misc record, with the functions for
// values that need more than plain storage. Typed offsets go through ParseChequeOffset in the
// field check, in the write and in the page check, so the three agree on what a number is.
// LCheckChequeSettings works across the fields: it settles the position first and then, if
// vouchers are printed, compares the tops with the height from LChequePartHeight. It changes only
// the values handed to it; an offset reaches the record through WriteChequeOffset.
constexpr const char* kChequeRecord = "Check";

// The stored offset as the page shows it: two decimals (the field's default when it is missing or
// not a number).
void ReadChequeOffset(const LProfile& profile, const LSettingsField& field, std::string& out) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kChequeRecord, settings);
  double value = settings.GetDoubleOr(field.key, atof(field.fallback));
  // A value that is not finite would print as "nan" or "inf", which ParseChequeOffset refuses, so
  // the default takes its place.
  if (!std::isfinite(value)) value = atof(field.fallback);
  char text[64];
  snprintf(text, sizeof text, "%.2f", value);
  out = text;
}

// A typed offset: a decimal number of inches within the steppers' range; false otherwise.
bool ParseChequeOffset(const std::string& typed, double* value) {
  const std::string text = LTrimmed(typed);
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  *value = strtod(text.c_str(), &end);
  // The whole text must be used up, so "1.5in" is refused at the "i". The small slack at the low
  // end forgives rounding near 0.002; WriteChequeOffset raises such a value to the minimum. The
  // high end has no slack.
  return end && *end == '\0' && std::isfinite(*value) && *value >= kLChequeOffsetMinimum - 1e-9 &&
         *value <= kLChequeOffsetMaximum;
}

std::string CheckChequeOffset(const LProfile&, const LSettingsField&, const std::string& value) {
  double inches = 0;
  // An empty string means the value is accepted. The number itself is dropped here, as
  // WriteChequeOffset parses the text again.
  return ParseChequeOffset(value, &inches) ? "" : "Please enter a number of inches from 0.002 to 3600.";
}

bool WriteChequeOffset(LProfile& profile, const LSettingsField& field, const std::string& value) {
  double inches = 0;
  // Text that does not parse returns before the record is touched.
  if (!ParseChequeOffset(value, &inches)) return false;
  inches = std::fmax(inches, kLChequeOffsetMinimum);
  char text[64];
  snprintf(text, sizeof text, "%.6f", inches);
  return LChangeMiscRecord(profile, kChequeRecord, [&](LDataRecord& r) { r.SetString(field.key, text); });
}

// The position as the page shows it: the middle reads as the top with one voucher.
void ReadChequePosition(const LProfile& profile, const LSettingsField&, std::string& out) {
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kChequeRecord, settings);
  const int position = settings.GetInt("CheckPosition", 0);
  // A missing ThreePartCheck counts as 1, two vouchers, so a stored middle position stands unless
  // the record says 0.
  out = std::to_string(position == 1 && settings.GetInt("ThreePartCheck", 1) == 0 ? 0 : position);
}

// The place in the list is the value: 0 is one voucher and 1 is two, as LCheckChequeSettings reads
// it. Reordering the texts would change what stored settings mean. A null ends the list.
const char* const kChequeVoucherChoices[] = {"Check with one voucher", "Check with two vouchers", nullptr};
const char* const kChequePositionChoices[] = {"Check on top", "Check in middle", "Check on bottom", nullptr};

// An offset is a text field with its own check, read and write. Default must be a plain number,
// because ReadChequeOffset turns it into one with atof.
#define QM_CHEQUE_OFFSET(Name, Label, Key, Default, Control)                                                      \
  {.name = Name, .label = Label, .kind = LSettingKind::kText, .record = kChequeRecord, .key = Key,                \
   .fallback = Default, .control = Control, .check = &CheckChequeOffset, .read = &ReadChequeOffset,               \
   .write = &WriteChequeOffset}
#define QM_CHEQUE_FLAG(Name, Label, Key, Default, Control)                                                        \
  {.name = Name, .label = Label, .kind = LSettingKind::kFlag, .record = kChequeRecord, .key = Key,                \
   .fallback = Default, .control = Control}

}  // namespace

// LCheckChequeSettings finds the ".top" rows, "voucher", "vouchers" and "position" by these names,
// so a renamed row must be renamed there too.
const LSettingsField kLChequeSettingsFields[] = {
    QM_CHEQUE_OFFSET("date.top", "Date: Top", "DateTop", "0.8", 10004),
    QM_CHEQUE_OFFSET("date.left", "Date: Left", "DateLeft", "6.5", 10008),
    QM_CHEQUE_OFFSET("supplier.top", "Supplier name: Top", "SupplierTop", "1.0", 10013),
    QM_CHEQUE_OFFSET("supplier.left", "Supplier name: Left", "SupplierLeft", "1.3", 10017),
    QM_CHEQUE_OFFSET("address.top", "Supplier address: Top", "AddressTop", "1.6", 10022),
    QM_CHEQUE_OFFSET("address.left", "Supplier address: Left", "AddressLeft", "1.3", 10026),
    QM_CHEQUE_OFFSET("amount.top", "Amount: Top", "AmountTop", "1.4", 10031),
    QM_CHEQUE_OFFSET("amount.left", "Amount: Left", "AmountLeft", "6.5", 10035),
    QM_CHEQUE_OFFSET("spelled.top", "Spelled amount: Top", "SpelledAmountTop", "1.3", 10040),
    QM_CHEQUE_OFFSET("spelled.left", "Spelled amount: Left", "SpelledAmountLeft", "1.6", 10044),
    QM_CHEQUE_OFFSET("notes.top", "Notes: Top", "NotesTop", "2.0", 10049),
    QM_CHEQUE_OFFSET("notes.left", "Notes: Left", "NotesLeft", "1.3", 10053),
    QM_CHEQUE_OFFSET("logo.top", "Company Logo: Top", "CompanyLogoTop", "0.5", 10058),
    QM_CHEQUE_OFFSET("logo.left", "Company Logo: Left", "CompanyLogoLeft", "1.2", 10062),
    QM_CHEQUE_OFFSET("company.top", "Company Name and Address: Top", "CompanyInfoTop", "0.5", 10067),
    QM_CHEQUE_OFFSET("company.left", "Company Name and Address: Left", "CompanyInfoLeft", "1.6", 10071),
    QM_CHEQUE_FLAG("address", "Show supplier's address", "AddressEnabled", "1", 10076),
    QM_CHEQUE_FLAG("symbol", "Show currency symbol", "CurrencySymbolEnabled", "1", 10077),
    QM_CHEQUE_FLAG("notes", "Show notes", "NotesEnabled", "1", 10079),
    QM_CHEQUE_FLAG("currencyname", "Show currency name", "CurrencyNameEnabled", "1", 10080),
    QM_CHEQUE_FLAG("spellcents", "Spell cents in words", "SpellCentsEnabled", "0", 10082),
    QM_CHEQUE_FLAG("logo", "Show company logo", "CompanyLogoEnabled", "0", 10083),
    QM_CHEQUE_FLAG("company", "Show company name and address", "CompanyInfoEnabled", "0", 10085),
    QM_CHEQUE_FLAG("voucher", "Print voucher", "VoucherPrintingEnabled", "0", 10086),
    {.name = "vouchers", .label = "Vouchers", .kind = LSettingKind::kChoice, .record = kChequeRecord,
     .key = "ThreePartCheck", .fallback = "1", .control = 10089, .choices = kChequeVoucherChoices, .radios = true},
    {.name = "position", .label = "Position", .kind = LSettingKind::kChoice, .record = kChequeRecord,
     .key = "CheckPosition", .fallback = "0", .control = 10093, .choices = kChequePositionChoices,
     .read = &ReadChequePosition, .radios = true},
};
// Counted here because the header declares the array without its size.
const int kLChequeSettingsFieldCount = sizeof kLChequeSettingsFields / sizeof kLChequeSettingsFields[0];

#undef QM_CHEQUE_OFFSET
#undef QM_CHEQUE_FLAG

double LChequePartHeight(const LProfile& profile, bool twoVouchers) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  // Letter and Legal are whole inches high; the paper table keeps them in whole millimetres
  // (279 and 356), which would cut a hair off the part.
  double inches = 0;
  const char* paper = "A4";
  switch (GetPaperSize(options)) {
    case 1: inches = 11; break;
    case 2: inches = 14; break;
    case 24: paper = "A5"; break;
    case 25: paper = "A6"; break;
    default: break;
  }
  // Zero marks a paper whose height comes from the table. A4, 297 mm high, gives about 11.69 in.,
  // so its part is 5.85 in. with one voucher and 3.90 in. with two.
  if (inches == 0) {
    double width = 0, height = 0;
    LGetPaperSizeMm(LGetPaperSizeIndex(paper), &width, &height);
    inches = height / 25.4;
  }
  return inches / (twoVouchers ? 3 : 2);
}

LOperationOutcome LCheckChequeSettings(const LProfile& profile, const LSettingValues&, LSettingValues& values,
                                       LSettingsContext&) {
  const bool two = values.Get("vouchers") != "0";
  // Done before the test of voucher printing, so the middle position turns into the top even when
  // no voucher is printed.
  if (!two && values.Get("position") == "1") values.Set("position", "0");
  if (values.Get("voucher") != "1") return LOperationOutcome::Saved();
  const double part = LChequePartHeight(profile, two);
  // The tops in the order they are tested; the left offsets are not.
  for (const char* name :
       {"date.top", "address.top", "supplier.top", "amount.top", "spelled.top", "notes.top", "logo.top", "company.top"}) {
    double top = 0;
    if (!ParseChequeOffset(values.Get(name), &top)) continue;  // the field's own check refuses it
    // Letter paper with two vouchers has a part of 11 / 3, about 3.667 in.: a top of 3.66 passes
    // and 3.67 is refused. The slack keeps rounding in the division from refusing a top equal to
    // the part.
    if (top > part + 1e-9) {
      const LSettingsField* field = nullptr;
      // The refusal needs the control's number, which only the field table holds. The search stops
      // at the first row of that name.
      for (int i = 0; i < kLChequeSettingsFieldCount && !field; ++i)
        if (strcmp(kLChequeSettingsFields[i].name, name) == 0) field = &kLChequeSettingsFields[i];
      return LOperationOutcome::Refused(field ? field->control : 0, name, kLChequeOffsetTooLarge);
    }
  }
  return LOperationOutcome::Saved();
}
