// The parts that the invoice's recording shares among its sources (see invoice_recording_parts.h):
// the readers of typed texts, the stock of managed items, the questions and the refusal of a failed
// recording.
#include "business/documents/invoice_recording_parts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/document_recording.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/item_lines.h"
#include "business/documents/item_stock.h"
#include "business/documents/payment_links.h"
#include "business/documents/recurring_runs.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/invoice_posting.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/recurring/invoice_log.h"
#include "business/recurring/receipt_posting.h"
#include "business/recurring/recurrence_schedule.h"
#include "business/recurring/recurring_options.h"
#include "business/recurring/recurring_step.h"
#include "business/tax/business_text.h"
#include "business/tax/document_totals.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/numbers.h"
#include "foundation/os/login_name.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

bool IsBlankText(const char* text) { return LTrimmedView(text, LBlanks::kWhiteSpace).empty(); }

// Gives false when the profile has no data store, so callers needn't test for it themselves.
bool ItemsTable(const LProfile& profile, LShortString& out) {
  return profile.m_dataStore && profile.m_dataStore->TablePath(out, "Items");
}

}  // namespace

namespace linvoice_recording {

// A null or empty name falls back to the login name. The returned pointer is not a copy, so a
// passed userName must outlive its use.
const char* PostingUser(const char* userName) { return userName && *userName ? userName : LOsLoginName(); }

LOperationOutcome RefuseInvoiceRecording(int32_t control, const char* field, const char* message, const char* heading) {
  return LOperationOutcome::Refused(control, field, message, heading);
}

// Turns a number typed with the profile's symbols into a double. Blank text succeeds with 0, and
// on failure the value is 0 too, so callers have to look at the result to tell the two apart.
bool ReadTypedNumber(const LProfile& profile, const char* text, double* value) {
  *value = 0;
  if (IsBlankText(text)) return true;
  // Grouping must be checked before the loop below, which drops the thousands symbols and with
  // them their positions.
  if (!HasThousandsInGroups(profile, text)) return false;
  std::string plain;
  const std::string_view decimal = profile.DecimalSymbol();
  const std::string_view thousands = profile.ThousandsSymbol();
  for (const char* p = text; *p;) {
    // Symbols may be longer than one character, hence the prefix comparison. An empty symbol has
    // to be ruled out first: comparing zero characters always matches and p would never advance.
    // With a decimal comma and a thousands point, "1.234,5" becomes "1234.5".
    if (!decimal.empty() && strncmp(p, decimal.data(), decimal.size()) == 0) {
      plain += '.';
      p += decimal.size();
    } else if (!thousands.empty() && thousands != decimal && strncmp(p, thousands.data(), thousands.size()) == 0) {
      p += thousands.size();
    } else {
      plain += *p++;
    }
  }
  if (!LooksLikeNumber(plain.c_str())) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  const double parsed = strtod(plain.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  // The number must use up the whole text apart from trailing blanks and tabs, and overflow or a
  // value that isn't finite is refused.
  if (!end || *end || errno == ERANGE || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

LMoneyRead ReadTypedMoney(const LProfile& profile, const char* text, int64_t* amount, int* digits) {
  *amount = 0;
  *digits = profile.CurrencyDigits();
  // Blank text is a valid amount of 0, with digits left at the currency's own count.
  if (IsBlankText(text)) return LMoneyRead::kOk;
  if (!ParseMoneyTextChecked(profile.m_regional, text, amount, digits)) return LMoneyRead::kNotAmount;
  // The cap itself is already too large, in both directions. The parsed amount stays in *amount
  // even then, so callers must go by the result.
  if (*amount >= LRegionalSettings::kMoneyCap || *amount <= -LRegionalSettings::kMoneyCap) return LMoneyRead::kTooLarge;
  return LMoneyRead::kOk;
}

// 0 is kept for the default tax, chosen by an empty name or "Default". A named tax for which the
// lookup gives 0 is moved to 1, so it can't be mistaken for the default.
int LineTaxChoice(const LDataRecord& tax, const char* name) {
  if (!*name || strcmp(name, "Default") == 0) return 0;
  const int choice = GetTaxChoiceIndex(tax, name);
  return choice == 0 ? 1 : choice;
}

bool ReadManagedItem(const LProfile& profile, const char* code, LManagedItem& out) {
  LShortString items;
  LDataRecord item;
  // An empty code, a missing table or an unreadable record returns false and leaves out as it was.
  if (!*code || !ItemsTable(profile, items) || !LDataRecord::ReadFile(items.c_str(), code, &item)) return false;
  out.managed = item.GetInt("ManageInventory", 0) != 0;
  // Kept apart from the quantity so that a caller can tell an item with no quantity on record from
  // one whose stock is 0.
  out.hasQuantity = item.HasField("Quantity");
  out.quantity = item.GetDouble("Quantity");
  out.warnQuantity = item.GetDouble("WarnQuantity");
  item.GetString("Description", "", out.description);
  return true;
}

double StoredQuantityOf(const LDocumentRecord* stored, const char* code) {
  // A new invoice has no stored record, and its earlier quantity counts as 0, as does a code found
  // on no line.
  if (!stored) return 0;
  double quantity = 0;
  LShortString lineCode;
  for (int line = 0; line < stored->GetItemCount(); ++line) {
    stored->GetItemCode(line, lineCode);
    if (lineCode == code) quantity = stored->GetItemQty(line);  // a later line replaces an earlier one
  }
  return quantity;
}

// Adds up all lines with this code, so 2 on one line and 3 on another give 5. Line codes are
// trimmed before comparing but code is not, so the caller must pass it trimmed. A quantity that
// can't be read adds nothing.
double QuantityInLines(const LProfile& profile, const std::vector<LInvoiceLine>& lines, const char* code) {
  double sum = 0;
  for (const LInvoiceLine& line : lines) {
    LShortString lineCode;
    LTrimmedCopy(line.code.c_str(), lineCode);
    double quantity = 0;
    if (lineCode == code && ReadTypedNumber(profile, line.quantity.c_str(), &quantity)) sum += quantity;
  }
  return sum;
}

// True means that the question is still open: outcome then carries it, and the caller must return
// outcome without going on.
bool PendingQuestion(const LAnswers& answers, LQuestion question, LOperationOutcome& outcome, const char* text,
                     const char* title, const char* yes, const char* no) {
  return LAskUnlessAnswered(answers, question, outcome, text, title, yes, no);
}

// Builds the key under which a typed number is stored. A typed key is used as it is, trimmed;
// otherwise the prefix from the invoice settings goes in front of the number.
void TypedInvoiceNumber(const LProfile& profile, const LInvoiceValues& values, LShortString& out) {
  LShortString typed;
  LTrimmedCopy(values.typedNumber.c_str(), typed);
  if (values.typedIsKey) {
    out = typed;
    return;
  }
  LDataRecord settings;
  (void)LReadMiscRecord(profile, kMiscInvoice, settings);
  LShortString prefix;
  settings.GetString("NumberPrefix", "", prefix);
  // The text passes through an integer, so leading zeros vanish: with the prefix "A", a typed
  // "0012" gives "A12".
  LFormatShortText(out, "%s%d", prefix.c_str(), int(strtol(typed.c_str(), nullptr, 10)));
}

// An empty name or a profile without a customer table counts as no such customer.
bool InvoiceRecordingCustomerExists(const LProfile& profile, const char* name) {
  return *name && profile.m_customers && LRecordExists(profile.m_customers->Folder(), name);
}

// what has to be a full sentence with its own full stop, as the fixed text follows it after a
// space. Use this only where nothing was written, because the message tells the user so.
LOperationOutcome RecordingFailed(const char* what) {
  char text[LShortString::kSize * 2];
  LFormatToBuffer(text, sizeof text, "%s Nothing was recorded; the invoice number may have been used up.", what);
  return LOperationOutcome::Failed(text);
}

}  // namespace linvoice_recording
