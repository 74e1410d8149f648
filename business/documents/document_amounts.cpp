// What is paid and refunded on an invoice, its payment state, and the applied amounts of a credit
// note: the document operations that read other records of the business.
#include <strings.h>

#include "business/context/profile.h"
#include "business/documents/document_index.h"
#include "business/documents/document_record.h"
#include "business/documents/invoice_payment_list.h"
#include "foundation/files/csv.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// The sum of what the customer's payments (refunds when refunds is set) apply to invoice number.
// Reads only the payments that name the invoice.
int64_t SumAppliedPayments(LProfile* profile, const char* customer, const char* number, bool refunds) {
  LShortString payments;
  if (!profile || !profile->m_dataStore || !profile->m_dataStore->OpenTable(payments, "Payments")) return 0;
  int64_t sum = 0;
  std::vector<std::string> keys;
  ListInvoicePaymentKeys(payments.c_str(), number, keys);
  LShortString payer;
  for (const std::string& key : keys) {
    LDataRecord payment;
    if (!payment.Load(payments.c_str(), key.c_str())) continue;
    if (payment.GetBool("IsRefund", false) != refunds) continue;
    payment.GetString("Customer", "", payer);
    if (strcmp(payer.c_str(), customer) != 0) continue;
    LLongString numbers, amounts;
    payment.GetLongString("InvoiceNumber", "", numbers);
    if (!LCsvListContains(numbers.c_str(), number)) continue;
    GetPaymentInvoiceNumbers(&payment, numbers, profile);
    GetPaymentInvoiceAmounts(&payment, amounts, profile);
    LCsvFieldTokenizer n(numbers), a(amounts);
    for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next())
      if (strcasecmp(n.Field(), number) == 0) sum = SaturatingAdd(sum, LParseInt64(a.Field()));
  }
  return sum;
}

}  // namespace

int64_t LInvoiceRecord::RecalculateAmountPaid(LProfile* profile) {
  LShortString customer;
  GetString("Customer", "", customer);
  int64_t paid = SumAppliedPayments(profile, customer.c_str(), Key(), false);
  SetInt64("AmountPaid", paid);
  return paid;
}

int64_t LInvoiceRecord::RecalculateAmountRefunded(LProfile* profile) {
  LShortString customer;
  GetString("Customer", "", customer);
  int64_t refunded = SumAppliedPayments(profile, customer.c_str(), Key(), true);
  SetInt64("AmountRefunded", refunded);
  return refunded;
}

bool LInvoiceRecord::ReadForLookup(const char* folder, const char* key) {
  Reset();
  if (!key || !*key || !LDataRecord::ReadFile(folder, key, this)) return false;
  SetKeys(key, key);
  return true;
}

int64_t LInvoiceRecord::GetAmountPaid(LProfile* profile) {
  if (!*Key() || IsDraft()) return 0;
  if (HasField("AmountPaid")) return GetInt64("AmountPaid", 0);
  return RecalculateAmountPaid(profile);
}

int64_t LInvoiceRecord::GetAmountRefunded(LProfile* profile) {
  if (!*Key() || IsDraft()) return 0;
  int64_t refunded = GetInt64("AmountRefunded", -1);
  if (refunded == -1) return RecalculateAmountRefunded(profile);
  return refunded;
}

int LInvoiceRecord::GetPaymentStatus(LProfile* profile) {
  int64_t total = GetInt64("Total", 0);
  if (total == 0) return 3;
  int64_t paid = GetAmountPaid(profile);
  if (paid == 0) return 0;
  return paid < total ? 2 : 1;
}

// ---- Credit notes ------------------------------------------------------------------------------

bool SplitCreditNoteOverInvoices(LCreditNoteRecord* creditNote, LLongString& numbers, LLongString& amounts,
                                 LProfile* profile) {
  numbers.Clear();
  amounts.Clear();
  if (!creditNote) return false;
  LLongString list;
  creditNote->GetLongString("InvoiceNumbers", "", list);
  int64_t left = creditNote->GetInt64("Total", 0);
  LShortString amountText;
  for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) {
    int64_t share = 0;
    LInvoiceRecord invoice;
    if (profile && profile->m_invoices && invoice.Load(profile->m_invoices->Folder(), t.Field())) {
      share = invoice.GetInt64("Total", 0);
      if (share > left) share = left;
      if (share < 0) share = 0;
    }
    left -= share;
    LAppendCommaListItem(numbers, t.Field());
    LFormatToBuffer(amountText.Buffer(), LShortString::kSize, "%lld", static_cast<long long>(share));
    LAppendCommaListItem(amounts, amountText.c_str());
  }
  creditNote->SetString("InvoiceNumbers", numbers.View());
  creditNote->SetString("InvoiceAmounts", amounts.View());
  return creditNote->Commit();
}

void LCreditNoteRecord::GetInvoiceAmounts(LLongString& out, LProfile* profile) {
  if (HasField("InvoiceAmounts")) {
    GetLongString("InvoiceAmounts", "", out);
    return;
  }
  LLongString numbers;
  (void)SplitCreditNoteOverInvoices(this, numbers, out, profile);
}

void LCreditNoteRecord::GetInvoiceNumbers(LLongString& out, LProfile*) { GetLongString("InvoiceNumbers", "", out); }
