// The readers of record_rows.h: documents and payments as the lists show them, then the business
// name and a customer's e-mail address.
#include "business/records/record_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/parallel_parts.h"

void LReadDocumentListFilterFields(const LDataRecord& document, LDocumentListRow& out) {
  document.GetString("Date", "", out.date);
  document.GetString("Customer", "", out.customer);
}

void LReadDocumentListRow(const LDataRecord& document, LDocumentListRow& out) {
  LReadDocumentListFilterFields(document, out);
  document.GetString("Supplier", "", out.supplier);
  document.GetString("OrderNumber", "", out.orderNumber);
  document.GetString("CustomerPO", "", out.customerPO);
  document.GetString("QuoteNumber", "", out.quoteNumber);
  document.GetString("SalesPerson", "", out.salesPerson);
  document.GetString("RecurStart", "", out.recurStart);
  document.GetString("RecurLast", "", out.recurLast);
  out.recurInterval = document.GetInt("RecurInterval", 2);
  out.status = document.GetInt("Status", 0);
  out.total = document.GetInt64("Total", 0);
  out.draftMark = document.GetBool("IsDraft", false);
}

void LReadPaymentListRow(const LDataRecord& payment, LPaymentListRow& out) {
  payment.GetString("Date", "", out.date);
  payment.GetString("Customer", "", out.customer);
  payment.GetString("Supplier", "", out.supplier);
  payment.GetString("PaymentMethod", "", out.method);
  payment.GetString("BillPaymentMethod", "", out.billMethod);
  payment.GetString("PayRefNumber", "", out.reference);
  payment.GetString("DepositAccount", "Checking Account", out.depositAccount);
  payment.GetLongString("BillNumber", "", out.bills);
  out.amount = payment.GetInt64("Amount", 0);
  out.refund = payment.GetBool("IsRefund", false);
}

namespace {

// The fields of a payment's figures its summary reads.
enum PaymentSummaryField : int {
  kSummaryDate, kSummaryCustomer, kSummarySupplier, kSummaryMethod, kSummaryBillMethod, kSummaryReference,
  kSummaryBills, kSummaryAmount, kSummaryRefund, kSummaryInvoiceAmounts, kSummaryInvoiceNumber, kSummaryFieldCount
};
const std::string_view kPaymentSummaryFieldNames[kSummaryFieldCount] = {
    "Date",     "Customer", "Supplier", "PaymentMethod",  "BillPaymentMethod", "PayRefNumber",
    "BillNumber", "Amount", "IsRefund", "InvoiceAmounts", "InvoiceNumber"};

// A value as a record's GetString reads it into a short text.
std::string PaymentSummaryShortText(const LLongString& value) {
  LShortString text;
  text = value.View();
  return text.c_str();
}

// A payment's summary from its figures text, read in one pass over its pairs, each field as the
// record's getters (LReadPaymentListRow) read it; false when the text is no record text.
bool ReadSummary(std::string& key, std::string_view text, LPaymentSummary& payment) {
  // Scratch texts of this thread, reused from record to record.
  thread_local LLongString values[kSummaryFieldCount];
  bool present[kSummaryFieldCount];
  if (!LRecordTextFields(text, kPaymentSummaryFieldNames, kSummaryFieldCount, values, present)) return false;
  const auto textOf = [&](int field) { return present[field] ? PaymentSummaryShortText(values[field]) : std::string(); };
  payment.key = std::move(key);
  payment.date = textOf(kSummaryDate);
  LParseDateTime(&payment.day, payment.date.c_str(), "00:00:00");
  payment.customer = textOf(kSummaryCustomer);
  payment.supplier = textOf(kSummarySupplier);
  payment.method = textOf(kSummaryMethod);
  payment.billMethod = textOf(kSummaryBillMethod);
  payment.reference = textOf(kSummaryReference);
  payment.bills = present[kSummaryBills] ? values[kSummaryBills].c_str() : "";
  payment.invoicesStored = present[kSummaryInvoiceAmounts];
  if (payment.invoicesStored && present[kSummaryInvoiceNumber]) payment.invoices = values[kSummaryInvoiceNumber].c_str();
  const std::string amount = textOf(kSummaryAmount);
  payment.amount = amount.empty() ? 0 : LParseInt64(amount.c_str());
  payment.refund = present[kSummaryRefund] && !values[kSummaryRefund].IsEmpty() &&
                   strtol(values[kSummaryRefund].c_str(), nullptr, 10) != 0;
  return true;
}

// The summaries of the payments' figures, by day, those of one day in key order. The figures are
// read in a few parts at once, each summary into its own place; the places are then ordered, and
// each summary moved once, in place, into its own.
std::shared_ptr<const std::vector<LPaymentSummary>> SummariesOf(LFigureList& figures) {
  auto payments = std::make_shared<std::vector<LPaymentSummary>>(figures.size());
  std::vector<char> read(figures.size(), 0);
  const size_t parts = LParallelPartCount(figures.size(), 4096);
  LRunParallelRanges(figures.size(), parts, [&](size_t, size_t first, size_t last) {
    for (size_t i = first; i < last; ++i) read[i] = ReadSummary(figures[i].key, figures[i].text, (*payments)[i]);
  });
  std::vector<LPaymentSummary>& summaries = *payments;
  // order[k]: the place of the summary that comes k-th; those not read go last and are dropped.
  std::vector<size_t> order;
  order.reserve(summaries.size());
  for (size_t i = 0; i < summaries.size(); ++i)
    if (read[i]) order.push_back(i);
  const size_t kept = order.size();
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const LPaymentSummary& x = summaries[a];
    const LPaymentSummary& y = summaries[b];
    return x.day != y.day ? x.day < y.day : LRecordKeyBefore(x.key, y.key);
  });
  for (size_t i = 0; i < summaries.size(); ++i)
    if (!read[i]) order.push_back(i);
  // Each cycle of the order is followed once: every summary moves straight to its place.
  for (size_t start = 0; start < order.size(); ++start) {
    if (order[start] == start || order[start] == SIZE_MAX) continue;
    LPaymentSummary moving = std::move(summaries[start]);
    size_t at = start;
    while (order[at] != start) {
      const size_t from = order[at];
      summaries[at] = std::move(summaries[from]);
      order[at] = SIZE_MAX;
      at = from;
    }
    summaries[at] = std::move(moving);
    order[at] = SIZE_MAX;
  }
  summaries.resize(kept);
  return payments;
}

}  // namespace

std::shared_ptr<const std::vector<LPaymentSummary>> LPaymentSummariesOf(const char* paymentsFolder) {
  if (!paymentsFolder || !*paymentsFolder) return nullptr;
  // Never destroyed: readers may run while the process exits.
  static auto* kept = new LKeptByStamp<std::vector<LPaymentSummary>>;
  return kept->Get(paymentsFolder, [paymentsFolder]() -> std::shared_ptr<const std::vector<LPaymentSummary>> {
    LFigureList figures;
    if (!LReadDocumentFigures(paymentsFolder, figures)) return nullptr;
    return SummariesOf(figures);
  });
}

std::shared_ptr<const std::vector<LPaymentSummary>> LPaymentSummariesInMonths(const char* paymentsFolder,
                                                                              const char* start, const char* end) {
  if (!paymentsFolder || !*paymentsFolder) return nullptr;
  LFigureList figures;
  if (!LReadDocumentFiguresInMonths(paymentsFolder, start, end, figures)) return nullptr;
  return SummariesOf(figures);
}

void LReadContactSummary(const LDataRecord& contact, LContactSummary& out) {
  contact.GetString("Name", "", out.name);
  const struct {
    const char* field;
    LLongString LContactSummary::*text;
  } kTexts[] = {{"Contact", &LContactSummary::contact},
                {"ContactFirst", &LContactSummary::contactFirst},
                {"FullAddress", &LContactSummary::fullAddress},
                {"CustomerVRN", &LContactSummary::vrn},
                {"Phone", &LContactSummary::phone},
                {"Phone2", &LContactSummary::phone2},
                {"Fax", &LContactSummary::fax},
                {"Email", &LContactSummary::email},
                {"AdditionalInfo", &LContactSummary::additionalInfo},
                {"FullShipAddress", &LContactSummary::fullShipAddress},
                {"Notes", &LContactSummary::notes},
                {"OldestDue", &LContactSummary::oldestDue},
                {"LastInvoice", &LContactSummary::lastInvoice},
                {"SalesPerson", &LContactSummary::salesPerson}};
  for (const auto& text : kTexts) contact.GetLongString(text.field, "", out.*text.text);
  out.openingBalance = contact.GetInt64("OpeningBalance", 0);
  out.balance = contact.GetInt64("Balance", 0);
  contact.GetString("LastOrder", "", out.lastOrder);
  contact.GetString("Group", "Default", out.group);
  out.tax = contact.GetInt("Tax", 0);
  out.active = contact.GetInt("Active", 1);
  out.preferredMethod = contact.GetInt("PreferredMethod", 0);
  out.paymentTerms = contact.GetInt("PaymentTerms", 2);
  out.paymentTermsDays = contact.GetInt("PaymentTermsDays", 30);
}

void LReadItemRow(const LDataRecord& item, LItemRow& out) {
  item.GetLongString("Description", "", out.description);
  out.value = item.GetInt64("Value", 0);
  out.cost = item.GetInt64("Cost", 0);
  out.valueDigits = item.GetInt("ValueDigits", -1);
  out.costDigits = item.GetInt("CostDigits", -1);
  out.taxRate = item.GetInt("TaxRate", 0);
  out.quantity = item.GetDoubleOr("Quantity", 0);
  out.warnQuantity = item.GetDoubleOr("WarnQuantity", 0);
  out.managesInventory = item.GetInt("ManageInventory", 0) != 0;
  item.GetString("LastUsed", "", out.lastUsed);
}

void LReadLedgerAccountRow(const LDataRecord& account, LLedgerAccountRow& out) {
  account.GetString("Description", "", out.description);
  out.type = account.GetInt("Type", 0);
  out.deleted = account.GetInt("Deleted", 0);
  out.header = account.GetInt("Header", 0);
  out.cash = account.GetInt("Cash", 0);
  out.taxIncluded = account.GetInt("TaxIncluded", out.type == 5 ? 1 : 0);
  out.classification = account.GetInt("Classification", 0);
  out.openingBalance = account.GetInt64("OpeningBalance", 0);
  out.totalBalance = account.GetInt64("TotalBalance", 0);
  out.used = account.GetInt("IsAccountUsed", 0);
}

void LReadCompanyName(const LProfile& profile, LShortString& out) {
  out.Clear();
  LDataRecord company;
  if (LReadMiscRecord(profile, kMiscCompany, company)) LReadCompanyName(company, out);
}

void LReadCompanyName(const LDataRecord& company, LShortString& out) { company.GetString("Name", "", out); }

void LReadCompanyDetails(const LProfile& profile, LCompanyDetails& out) {
  LDataRecord company;
  (void)LReadMiscRecord(profile, kMiscCompany, company);
  LReadCompanyName(company, out.name);
  company.GetLongString("Address", "", out.address);
  company.GetLongString("ShippingAddress", "", out.shippingAddress);
  company.GetLongString("PaymentMethodsList", "Cash,Check,Credit Card,Bank Deposit,Other", out.paymentMethods);
}

bool LReadCustomerEmail(const LProfile& profile, const char* name, LShortString& out) {
  out.Clear();
  LDataRecord customer;
  if (!name || !*name || !profile.m_customers || !customer.Load(profile.m_customers->Folder(), name)) return false;
  customer.GetString("Email", "", out);
  return true;
}
