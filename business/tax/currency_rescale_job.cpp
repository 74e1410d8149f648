/*
 * Converts a business's stored amounts to another number of currency digits by pairing each list
 * with a rewriter and handing them all to LRunDocumentRewrite. That job runs each rewriter on
 * copies first and then again on the stored records, so a rewriter must work from the record alone
 * and keep nothing between calls. The minimum statement amount and the digit setting are passed as
 * final records, written after the lists and undone with them. LCurrencyDigitsTask runs the same
 * job with itself as the waiter.
 */
#include "business/tax/currency_rescale_job.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/tax/document_rewrite_job.h"

namespace {

// Rescales the listed int64 fields; optionally sets digit fields and the comma list of credit
// note amounts.
class LAmountRescaler : public LRecordRewriter {
 public:
  // The field names are kept as pointers, not copied, so they must outlive the rescaler; string
  // literals do.
  LAmountRescaler(int oldDigits, int newDigits, std::vector<const char*> fields)
      : m_old(oldDigits), m_new(newDigits), m_fields(std::move(fields)) {}
  // On an overflow the fields before the failing one are already scaled, so a caller that gets
  // false must drop the record instead of saving it.
  bool Rewrite(LDataRecord& record, bool* changed) override {
    *changed = true;
    // A missing field reads as 0 and is then stored as 0; fields that must stay absent belong in
    // m_presentFields.
    for (const char* field : m_fields) {
      int64_t scaled = 0;
      if (!LRescaleAmount(record.GetInt64(field, 0), m_old, m_new, &scaled)) return false;
      record.SetInt64(field, scaled);
    }
    for (const char* field : m_presentFields) {
      if (!record.HasField(field)) continue;
      int64_t scaled = 0;
      if (!LRescaleAmount(record.GetInt64(field, 0), m_old, m_new, &scaled)) return false;
      record.SetInt64(field, scaled);
    }
    for (const char* field : m_digitFields) record.SetInt(field, m_new);
    if (m_amountList) {
      LLongString list, rebuilt;
      record.GetLongString(m_amountList, "", list);
      if (!list.IsEmpty()) {
        std::string text(list.View());
        size_t start = 0;
        // With one digit more, "1250,-300" becomes "12500,-3000". An empty element counts as 0,
        // and "<=" lets the loop see one behind a trailing comma too: "5," becomes "50,0". The
        // number of elements is therefore kept.
        while (start <= text.size()) {
          size_t comma = text.find(',', start);
          if (comma == std::string::npos) comma = text.size();
          int64_t scaled = 0;
          if (!LRescaleAmount(strtoll(text.c_str() + start, nullptr, 10), m_old, m_new, &scaled)) return false;
          if (!rebuilt.IsEmpty()) rebuilt.Append(",");
          rebuilt.AppendFormat("%lld", static_cast<long long>(scaled));
          start = comma + 1;
        }
        record.SetString(m_amountList, rebuilt.View());
      }
    }
    return true;
  }
  // Rescaled only when present: an invoice without AmountPaid has it recomputed from its payments,
  // which are rescaled too.
  std::vector<const char*> m_presentFields;
  std::vector<const char*> m_digitFields;
  // Null when the records have no such list.
  const char* m_amountList = nullptr;

 private:
  int m_old, m_new;
  std::vector<const char*> m_fields;
};

// Stores a fixed value whatever the record held, so running it twice gives the same result.
class LSetAmountRewriter : public LRecordRewriter {
 public:
  LSetAmountRewriter(const char* field, int64_t value) : m_field(field), m_value(value) {}
  bool Rewrite(LDataRecord& record, bool* changed) override {
    *changed = true;
    record.SetInt64(m_field, m_value);
    return true;
  }

 private:
  const char* m_field;
  int64_t m_value;
};

}  // namespace

// At most one of the two loops runs. Going from 2 digits to 0 turns 1239 into 123 and then 12;
// going back gives 1200, so removed digits are lost for good. On overflow out is left unset.
bool LRescaleAmount(int64_t amount, int oldDigits, int newDigits, int64_t* out) {
  int64_t value = amount;
  for (int d = oldDigits; d < newDigits; ++d) {
    if (__builtin_mul_overflow(value, int64_t{10}, &value)) return false;
  }
  for (int d = newDigits; d < oldDigits; ++d) value /= 10;
  *out = value;
  return true;
}

int RescaleCurrencyDigits(LWaitHandler& waiter, const LCurrencyRescale& job) {
  waiter.SetStatusText("Changing currency format in...", 0);
  const LProfile* profile = job.m_profile;
  LShortString items, payments, misc;
  // The tests run left to right, so the profile is known to be there and open before its data
  // store is used.
  if (!profile || !profile->IsOpen() || !profile->m_dataStore->OpenTable(items, "Items") ||
      !profile->m_dataStore->OpenTable(payments, "Payments") || !LOpenMiscTable(*profile, misc)) {
    waiter.ReportError("The business's tables could not be opened; nothing was changed.");
    return kRewriteFailed;
  }
  int64_t autoStatementMin = 0;
  // Scaled before any record is read, so an amount that overflows ends the job early.
  if (!LRescaleAmount(job.m_autoStatementMin, job.m_oldDigits, job.m_newDigits, &autoStatementMin)) {
    waiter.ReportError("The minimum statement amount is too large for the new digits; nothing was changed.");
    return kRewriteFailed;
  }
  LSetAmountRewriter company("AutoStatementMin", autoStatementMin);
  std::vector<LRewriteTable> tables;
  LAmountRescaler itemRescaler(job.m_oldDigits, job.m_newDigits, {"Value", "Cost"});
  itemRescaler.m_digitFields = {"ValueDigits", "CostDigits"};
  LAmountRescaler balance(job.m_oldDigits, job.m_newDigits, {"Balance"});
  LAmountRescaler invoice(job.m_oldDigits, job.m_newDigits, {"Total"});
  invoice.m_presentFields = {"AmountPaid"};
  LAmountRescaler total(job.m_oldDigits, job.m_newDigits, {"Total"});
  LAmountRescaler creditNote(job.m_oldDigits, job.m_newDigits, {"Total"});
  creditNote.m_amountList = "InvoiceAmounts";
  LAmountRescaler amount(job.m_oldDigits, job.m_newDigits, {"Amount"});
  // With equal digits the list of tables stays empty, and the job writes just the final records.
  if (job.m_oldDigits != job.m_newDigits) {
    tables = {
        {"Items List", items.c_str(), &itemRescaler},
        {"Customers List", profile->m_customers->Folder(), &balance},
        {"Invoice List", profile->m_invoices->Folder(), &invoice},
        {"Quote List", profile->m_quotes->Folder(), &total},
        {"Order List", profile->m_orders->Folder(), &total},
        {"Purchase Orders List", profile->m_pOrders->Folder(), &total},
        {"Credit Notes List", profile->m_creditNotes->Folder(), &creditNote},
        {"Payments List", payments.c_str(), &amount},
    };
  }
  LSetAmountRewriter digits("CurrencyDigits", job.m_newDigits);
  // The tables and finals hold pointers to the rewriters and folder texts of this function, so
  // those must live until LRunDocumentRewrite returns.
  std::vector<LRewriteFinal> finals = {{misc.c_str(), kMiscCompany, &company}};
  if (job.m_storeDigits) finals.push_back({misc.c_str(), kMiscOptions, &digits});
  return LRunDocumentRewrite(waiter, tables, true, finals);
}

// The job is copied, but the profile in it is a pointer and must stay valid until Work has ended.
LCurrencyDigitsTask::LCurrencyDigitsTask(const LCurrencyRescale& job) : LProgressTask("Changing currency digits"), m_job(job) {
  SetConfirmCancelText(
      "Cancelling the currency digit changing process will corrupt existing data. Click Continue to keep changes "
      "and Abort to cancel.");
}

// False covers both a cancelled and a failed job; result tells them apart.
bool LCurrencyDigitsTask::Work() {
  result = RescaleCurrencyDigits(*this, m_job);
  return result == kRewriteDone;
}
