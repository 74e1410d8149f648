#include "business/tax/document_totals.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_index.h"
#include "business/documents/document_lookup.h"
#include "business/documents/document_numbers.h"
#include "business/documents/document_record.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"
#include "business/documents/customer_renames.h"
#include "foundation/formats/date_time.h"
#include "foundation/threads/wait_handler.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"

namespace {

// Adds an amount to an int64 field while the record's file is locked. Declines (so nothing is
// written) when the record's file does not exist: LChangeRecordLocked would otherwise create it. The
// existence test is stable while the file is held: deleting a record takes its exclusive lock.
class LAddBalanceChange : public LRecordChange {
 public:
  LAddBalanceChange(const char* folder, const char* key, const char* field, int64_t amount)
      : m_folder(folder), m_key(key), m_field(field), m_amount(amount) {}
  bool Apply(LDataRecord& record) override {
    // A customer being renamed away takes no more moves: the rename has read its Balance.
    if (!LRecordExists(m_folder, m_key) || record.HasField(kCustomerRenamedTo)) {
      m_missing = true;
      return false;
    }
    int64_t current = 0, sum = 0;
    if (!record.ReadInt64ForChange(m_field, 0, &current)) return false;  // a damaged Balance: a failed save
    if (__builtin_add_overflow(current, m_amount, &sum)) {
      m_overflow = true;
      return false;
    }
    record.SetInt64(m_field, sum);
    return true;
  }
  bool m_missing = false;
  bool m_overflow = false;

 private:
  const char* m_folder;
  const char* m_key;
  const char* m_field;
  int64_t m_amount;
};

// -(amount x sign), or false when it does not fit 64 bits.
bool NegatedProduct(int64_t amount, int sign, int64_t* out) {
  int64_t product = 0;
  if (__builtin_mul_overflow(amount, static_cast<int64_t>(sign), &product)) return false;
  return !__builtin_sub_overflow(int64_t{0}, product, out);
}

LBalanceMove PostNegated(const LProfile& profile, const LDataRecord& record, const char* field, int sign) {
  int64_t amount = 0;
  if (!NegatedProduct(record.GetInt64(field, 0), sign, &amount)) return LBalanceMove::kOverflow;
  LShortString customer;
  record.GetString("Customer", "", customer);
  return AddToCustomerBalance(profile, customer.c_str(), amount);
}

// Sets a text field of an existing record under its lock.
class LSetFieldChange : public LRecordChange {
 public:
  LSetFieldChange(const char* folder, const char* key, const char* field, const char* value)
      : m_folder(folder), m_key(key), m_field(field), m_value(value) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    record.SetString(m_field, m_value);
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
  const char* m_field;
  const char* m_value;
};

}  // namespace

LBalanceMove AddToExistingRecordInt64(const char* tableFolder, const char* key, const char* field, int64_t amount) {
  if (!tableFolder || !*tableFolder || !key || !*key) return LBalanceMove::kNoCustomer;
  if (!LRecordExists(tableFolder, key)) return LBalanceMove::kNoCustomer;
  LAddBalanceChange change(tableFolder, key, field, amount);
  if (LChangeRecordLocked(tableFolder, key, change)) return LBalanceMove::kMoved;
  if (change.m_missing) return LBalanceMove::kNoCustomer;
  if (change.m_overflow) return LBalanceMove::kOverflow;
  return LBalanceMove::kSaveFailed;
}

bool SetExistingRecordText(const char* tableFolder, const char* key, const char* field, const char* value) {
  if (!tableFolder || !*tableFolder || !key || !*key || !LRecordExists(tableFolder, key)) return false;
  LSetFieldChange change(tableFolder, key, field, value ? value : "");
  return LChangeRecordLocked(tableFolder, key, change);
}

LBalanceMove AddToCustomerBalance(const LProfile& profile, const char* customerName, int64_t amount) {
  if (!profile.m_customers) return LBalanceMove::kNoCustomer;
  return AddToExistingRecordInt64(profile.m_customers->Folder(), customerName, kCustomerBalance, amount);
}

LBalanceMove PostPaymentToCustomerBalance(const LProfile& profile, const LDataRecord& payment, int sign) {
  return PostNegated(profile, payment, "Amount", sign);
}

bool ApplyPaymentToCustomerBalance(const LProfile& profile, LDataRecord& payment, bool apply) {
  const int sign = apply ? 1 : -1;
  LBalanceMove moved = PostPaymentToCustomerBalance(profile, payment, sign);
  if (moved == LBalanceMove::kOverflow || moved == LBalanceMove::kSaveFailed) return false;
  if (payment.Commit()) return true;
  if (moved == LBalanceMove::kMoved) {
    // The payment was not saved: its Balance move is taken back.
    (void)PostPaymentToCustomerBalance(profile, payment, -sign);
  }
  return false;
}

LBalanceMove PostDocumentToCustomerBalance(const LProfile& profile, const LDataRecord& document, int sign) {
  return PostNegated(profile, document, "Total", sign);
}

LBalanceMove AddInvoiceToCustomerBalance(const LProfile& profile, const LDataRecord& invoice) {
  LShortString customer;
  invoice.GetString("Customer", "", customer);
  return AddToCustomerBalance(profile, customer.c_str(), invoice.GetInt64("Total", 0));
}

void ListCustomerNames(const LProfile& profile, LStringListTemplate<char>& names, bool activeOnly) {
  if (!profile.m_customers) return;
  LDataTableScan scan(profile.m_customers->Folder());
  for (; scan.Record().IsBound(); scan.Next()) {
    if (activeOnly && !scan.Record().GetBool(kCustomerActive, true)) continue;
    names.Add(scan.Record().Key());
  }
}

bool SortListByInt64Key(LInt64KeyNode** head) {
  if (!head || !*head || !(*head)->m_next) return false;
  std::vector<LInt64KeyNode*> nodes;
  for (LInt64KeyNode* node = *head; node; node = node->m_next) nodes.push_back(node);
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const LInt64KeyNode* a, const LInt64KeyNode* b) { return a->m_key < b->m_key; });
  for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->m_next = nodes[i + 1];
  nodes.back()->m_next = nullptr;
  *head = nodes.front();
  return true;
}

namespace {

// Any document, read only for its Total, party and due date.
class LDueDateRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return IsDraftByKey(); }
};

}  // namespace

bool RecalculateOldestDue(LWaitHandler& task, const char* partyFolder, const char* documentFolder,
                          const char* partyField, const char* name, const char* key) {
  task.SetStatusText("Please wait...", 1);
  if (!partyFolder || !*partyFolder || !documentFolder || !*documentFolder || !name || !*name) return false;
  if (!key || !*key) key = name;
  LDataRecord party;
  if (!party.Load(partyFolder, key)) return false;  // no such party: nothing to keep
  const int64_t balance = party.GetInt64(kCustomerBalance, 0);
  party.Reset();
  LShortString oldestDue;
  if (balance >= 1) {
    std::vector<LInt64KeyNode> nodes;
    __int128 sum = 0;
    // Only the party's documents are read: the look-up tables name them.
    std::vector<std::string> keys;
    if (strcmp(partyField, "Supplier") == 0)
      ListSupplierBillKeys(documentFolder, name, keys);
    else
      ListCustomerDocumentKeys(documentFolder, name, keys);
    LDueDateRecord document;
    for (const std::string& documentKey : keys) {
      if (!LDataRecord::ReadFile(documentFolder, documentKey.c_str(), &document)) continue;
      const int64_t total = document.GetInt64("Total", 0);
      LShortString documentParty;
      document.GetString(partyField, "", documentParty);
      const LTime due = document.GetDueDate();
      document.FreeFields();
      if (total == 0) continue;
      if (task.Idle()) return true;
      if (strcasecmp(documentParty.c_str(), name) != 0) continue;
      nodes.push_back({nullptr, due, total});
      sum += total;
    }
    if (!nodes.empty() && sum >= balance) {
      for (size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].m_next = &nodes[i + 1];
      LInt64KeyNode* head = &nodes[0];
      SortListByInt64Key(&head);
      LTime due = 0;
      for (LInt64KeyNode* node = head; node; node = node->m_next) {
        due = node->m_key;  // when no node brings the sum below the balance, the newest one
        sum -= node->m_value;
        if (sum < balance) break;
      }
      LFormatDate(due, oldestDue);
    }
  }
  (void)SetExistingRecordText(partyFolder, key, kCustomerOldestDue, oldestDue.c_str());
  return false;
}

bool RecalculateCustomerOldestDue(LWaitHandler& task, const LProfile& profile, const char* customerName) {
  if (!profile.m_customers || !profile.m_invoices) {
    task.SetStatusText("Please wait...", 1);
    return false;
  }
  return RecalculateOldestDue(task, profile.m_customers->Folder(), profile.m_invoices->Folder(), "Customer",
                              customerName);
}

namespace {

void WriteTaxList(LDataRecord& record, LTaxAmountMap& taxes, const char* countField, const char* amountFormat,
                  const char* nameFormat) {
  taxes.SortByKey();
  int d = 0;
  for (auto* node = taxes.First(); node; node = node->next) {
    ++d;
    char field[LDataField::kMaxNameLength + 1];
    LFormatToBuffer(field, sizeof field, amountFormat, d);
    record.SetInt64(field, node->value);
    LFormatToBuffer(field, sizeof field, nameFormat, d);
    record.SetString(field, node->key.c_str());
  }
  record.SetInt(countField, d);
}

// Adds the shipping costs to the maps as the invoice's shipping tax asks.
LTaxError AddShipping(const LDocumentRecord& invoice, int64_t shipping, LTaxDefinitionMap& definitions,
                      LTaxPercentageMap& percentages, LTaxAmountMap& taxes, LTaxAmountMap& taxable) {
  LShortString name, combined, rateText;
  invoice.GetShippingTaxName(name);
  if (name.IsEmpty() || strcmp(name.c_str(), "None") == 0) return kTaxOk;
  LTaxRate rate;
  invoice.GetString("ShippingTaxRate", "", rateText);
  if (LTaxError error = LParseTaxRateText(rateText.c_str(), &rate); error != kTaxOk) return error;
  long long zero = 0;
  long long base = *taxable.Find(name.c_str(), &zero);
  long long sum = 0;
  if (__builtin_add_overflow(base, static_cast<long long>(shipping), &sum)) return kTaxOverflow;
  taxable.Set(name.c_str(), sum);
  invoice.GetShippingCombinedTaxName(combined);
  if (strchr(combined.c_str(), '+')) {
    definitions.Set(name.c_str(), LStringLongTemplate<char>(combined.c_str()));
    const char* p = combined.c_str();
    if (*p == '*') ++p;
    std::string text(p);
    const size_t plus = text.find('+');
    const std::string first = text.substr(0, plus);
    std::string second = text.substr(plus + 1);
    second = second.substr(0, second.find('+'));
    const std::pair<std::string, double> components[2] = {{first, rate.first}, {second, rate.second}};
    for (const auto& component : components) {
      if (component.first.empty() || percentages.Contains(component.first.c_str())) continue;
      percentages.Set(component.first.c_str(), component.second);
      taxes.Set(component.first.c_str(), 0);
      definitions.Set(component.first.c_str(), LStringLongTemplate<char>(component.first.c_str()));
    }
  } else {
    percentages.Set(name.c_str(), rate.first);
    taxes.Set(name.c_str(), 0);
    definitions.Set(name.c_str(), LStringLongTemplate<char>(name.c_str()));
  }
  return kTaxOk;
}

}  // namespace

namespace {

// A document's re-total before it is stored: the two tax lists and the new Total.
struct LDocumentTotals {
  LTaxAmountMap byComponent;
  LTaxAmountMap byCombined;
  int64_t total = 0;
};

void WriteTaxLists(LDocumentRecord& document, LDocumentTotals& totals) {
  WriteTaxList(document, totals.byComponent, "TaxAmountCount", "TaxAmount%d", "TaxAmountName%d");
  WriteTaxList(document, totals.byCombined, "TaxAmountCountCombined", "TaxAmountCombined%d", "TaxAmountNameCombined%d");
}

// A rate choice as stored: an integer, blanks around it allowed.
bool IsChoiceNumber(const char* text) {
  while (*text == ' ') ++text;
  if (*text == '-' || *text == '+') ++text;
  if (*text < '0' || *text > '9') return false;
  while (*text >= '0' && *text <= '9') ++text;
  while (*text == ' ') ++text;
  return *text == 0;
}

// Refuses what the sums would otherwise tax at some other rate or not at all: a default rate or a
// line's rate choice (Item%dTaxRate without '/': 0 the default, 1 no tax, k + 1 rate k) that names
// no rate of the business or is no number ("7.5" would read as choice 7), and a line's rate text
// ("r1/r2/flag") that is not a percentage.
LTaxError CheckRateChoices(const LDataRecord& tax, const LDocumentRecord& document, int defaultRate) {
  const int rates = ReadTaxSystem(tax);
  if (defaultRate < 0 || defaultRate > rates) return kTaxUnknownRate;
  const int count = document.GetItemCount();
  LShortString text, field;
  for (int line = 0; line < count; ++line) {
    LFormatShortText(field, "Item%dTaxRate", line + 1);
    document.GetString(field.c_str(), "", text);
    if (!text.IsEmpty() && !strchr(text.c_str(), '/') && !IsChoiceNumber(text.c_str())) return kTaxMalformedRate;
    text.Clear();  // a choice leaves it as it was
    const int choice = document.GetItemTaxRate(line, text);
    if (choice < -1 || choice > rates + 1) return kTaxUnknownRate;
    LTaxRate rate;
    if (choice == -1 && !text.IsEmpty())
      if (LTaxError e = LParseTaxRateText(text.c_str(), &rate); e != kTaxOk) return e;
  }
  return kTaxOk;
}

// Computes a document's tax lists and Total into out; the document is not changed.
LTaxError RetotalDocument(const LProfile& profile, const LDocumentRecord& invoice, bool withShipping,
                          LDocumentTotals& out) {
  LDataRecord options, tax;
  if (profile.m_dataStore) {
    (void)LReadMiscRecord(*profile.m_dataStore, kMiscOptions, options);
    (void)LReadMiscRecord(*profile.m_dataStore, kMiscTax, tax);
  }
  const bool ignoreDiscounts = options.GetInt("DontShowDiscountColumn", 1) != 0;
  const int taxRate = invoice.GetInt("TaxRate", 0);
  const int defaultRate = taxRate == 0 ? tax.GetInt("DefaultRate", 0) : 0;
  const bool inclusive = tax.GetInt("TaxInclusive", 0) != 0;
  if (LTaxError e = CheckRateChoices(tax, invoice, defaultRate); e != kTaxOk) return e;
  LTaxDefinitionMap definitions;
  LTaxPercentageMap percentages;
  LTaxAmountMap taxes, taxable;
  LShortString label;
  if (LTaxError e = CollectDocumentTaxes(profile, tax, invoice, definitions, percentages, taxes, taxable, defaultRate,
                                         invoice.GetInt("UseOldTaxRates", 1) != 0, &label);
      e != kTaxOk) {
    return e;
  }
  int64_t subtotal = 0;
  if (LTaxError e = SumTaxableAmounts(profile, invoice, taxable, defaultRate, ignoreDiscounts, label.c_str(), &subtotal);
      e != kTaxOk) {
    return e;
  }
  for (auto* node = taxable.First(); node; node = node->next) {
    if (__builtin_add_overflow(subtotal, static_cast<int64_t>(node->value), &subtotal)) return kTaxOverflow;
  }
  const int64_t shipping = withShipping ? invoice.GetInt64("ShippingCosts", 0) : 0;
  if (LTaxError e = withShipping ? AddShipping(invoice, shipping, definitions, percentages, taxes, taxable) : kTaxOk; e != kTaxOk) return e;
  if (__builtin_add_overflow(subtotal, shipping, &subtotal)) return kTaxOverflow;

  int64_t total = subtotal;
  if (taxRate != 1) {
    if (LTaxError e = CalculateDocumentTaxes(&total, definitions, percentages, taxes, taxable, nullptr, inclusive, true);
        e != kTaxOk) {
      return e;
    }
  }
  total = subtotal;
  LStringList missing;
  if (taxRate != 1) {
    if (LTaxError e =
            CalculateDocumentTaxes(&total, definitions, percentages, out.byCombined, taxable, &missing, inclusive, false);
        e != kTaxOk) {
      return e;
    }
  }
  out.byComponent = std::move(taxes);
  out.total = total;
  return kTaxOk;
}

}  // namespace

LTaxError CalculateOrderTotals(const LProfile& profile, LOrderRecord& order) {
  LDocumentTotals totals;
  if (LTaxError e = RetotalDocument(profile, order, false, totals); e != kTaxOk) return e;
  WriteTaxLists(order, totals);
  if (totals.total != order.GetInt64("Total", 0)) order.SetInt64("Total", totals.total);
  return kTaxOk;
}

LTaxError CalculateDocumentTaxLists(const LProfile& profile, LDocumentRecord& document, bool withShipping,
                                    int64_t* total) {
  LDocumentTotals totals;
  if (LTaxError e = RetotalDocument(profile, document, withShipping, totals); e != kTaxOk) return e;
  WriteTaxLists(document, totals);
  if (total) *total = totals.total;
  return kTaxOk;
}

namespace {

// A recorded invoice: saved in the Invoices table (not a draft, recurring or in-memory one).
bool IsRecordedInvoice(const LProfile& profile, const LInvoiceRecord& invoice) {
  const auto* storage = dynamic_cast<const LFileRecordStorage*>(invoice.Storage());
  return profile.m_invoices && storage && strcmp(storage->TableFolder(), profile.m_invoices->Folder()) == 0;
}

}  // namespace

LTaxError CalculateInvoiceTotals(const LProfile& profile, LInvoiceRecord& invoice, bool* saved) {
  if (saved) *saved = true;
  const int64_t oldTotal = invoice.GetInt64("Total", 0);
  LDocumentTotals totals;
  if (LTaxError e = RetotalDocument(profile, invoice, true, totals); e != kTaxOk) return e;
  if (totals.total == oldTotal) {
    WriteTaxLists(invoice, totals);
    return kTaxOk;
  }
  // The customer's Balance moves before the invoice is written, so that a move that cannot be made
  // (an overflow, a customer file that cannot be saved) leaves the invoice as it was.
  LShortString customer;
  int64_t difference = 0;
  bool moved = false;
  if (IsRecordedInvoice(profile, invoice)) {
    if (__builtin_sub_overflow(totals.total, oldTotal, &difference)) return kTaxOverflow;
    invoice.GetString("Customer", "", customer);
    switch (AddToCustomerBalance(profile, customer.c_str(), difference)) {
      case LBalanceMove::kMoved: moved = true; break;
      case LBalanceMove::kNoCustomer: break;
      case LBalanceMove::kOverflow: return kTaxOverflow;
      case LBalanceMove::kSaveFailed:
        if (saved) *saved = false;
        return kTaxOk;
    }
  }
  WriteTaxLists(invoice, totals);
  invoice.SetInt64("Total", totals.total);
  if (!invoice.Commit()) {
    if (saved) *saved = false;
    if (moved) (void)AddToCustomerBalance(profile, customer.c_str(), -difference);  // taken back
  }
  return kTaxOk;
}

namespace {

// Keeps OldestDue, LastInvoice and SalesPerson of an existing customer after an invoice was
// recorded.
class LRecordedInvoiceChange : public LRecordChange {
 public:
  LRecordedInvoiceChange(const char* folder, const char* key, LTime due, const char* number, const char* salesPerson)
      : m_folder(folder), m_key(key), m_due(due), m_number(number), m_salesPerson(salesPerson) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) return false;
    LShortString oldest;
    record.GetString(kCustomerOldestDue, "", oldest);
    LTime oldestTime = 0;
    if (!oldest.IsEmpty()) LParseDateTime(&oldestTime, oldest.c_str(), "00:00:00");
    if (oldest.IsEmpty() || oldestTime > m_due) {
      LShortString due;
      LFormatDate(m_due, due);
      record.SetString(kCustomerOldestDue, due.c_str());
    }
    record.SetString(kCustomerLastInvoice, m_number);
    record.SetString(kCustomerSalesPerson, m_salesPerson);
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
  LTime m_due;
  const char* m_number;
  const char* m_salesPerson;
};

}  // namespace

namespace {

std::atomic<LRecurringRunRecorder> g_recurringInvoiceRecorder{nullptr};
std::atomic<LRecurringRunRecorder> g_recurringOrderRecorder{nullptr};

enum class LDraftRecording { kNotADraft, kRecorded, kFailed };

// Records the draft of number in drafts as recorded (whose fields are the draft's once numbered):
// assign numbers and creates it; then accept(recorded) decides whether it stays: when it declines,
// the recorded document is deleted again and nothing else changes. On success number holds the
// recorded number and, unless keepDraft, the draft is deleted and the kind's draft counter stepped
// back.
// Numbers and creates recorded (holding the document's fields) through assign; then
// accept(recorded) decides whether it stays: when it declines, the recorded document is deleted
// again. True when it stays.
template <typename Assign, typename Accept>
bool RecordCopiedFields(LDataRecord& recorded, Assign assign, Accept accept) {
  if (!assign()) return false;
  {
    // The new file holds the document now. The copy in memory still counts every field as
    // changed, so saving it later would write its fields over what another process (a customer
    // rename) changed in the file meanwhile: it is dropped and read back instead.
    const LShortString key(recorded.Key());
    const auto* storage = dynamic_cast<const LFileRecordStorage*>(recorded.Storage());
    const char* folder = storage ? storage->TableFolder() : nullptr;  // the context's table text
    recorded.AttachStorage(nullptr);
    if (!folder || !recorded.Load(folder, key.c_str())) {
      if (folder) (void)LDeleteRecord(folder, key.c_str());
      return false;
    }
  }
  if (accept(recorded)) return true;
  const LShortString key(recorded.Key());
  const auto* storage = dynamic_cast<const LFileRecordStorage*>(recorded.Storage());
  const LShortString folder(storage ? storage->TableFolder() : "");
  recorded.Reset();
  if (!folder.IsEmpty()) (void)LDeleteRecord(folder.c_str(), key.c_str());
  return false;
}

template <typename Assign, typename Accept>
LDraftRecording RecordDraft(LProfile& profile, int kind, const char* drafts, LShortString& number, bool keepDraft,
                            LDataRecord& recorded, Assign assign, Accept accept) {
  LDataRecord draft;
  if (!draft.Load(drafts, number.c_str())) return LDraftRecording::kNotADraft;
  recorded.CopyFields(draft);
  draft.Reset();  // clean: nothing is saved
  if (!RecordCopiedFields(recorded, assign, accept)) return LDraftRecording::kFailed;
  const LShortString draftKey = number;
  number = recorded.Key();
  if (!keepDraft && LDeleteRecord(drafts, draftKey.c_str())) ReleaseDraftNumber(&profile, kind);
  return LDraftRecording::kRecorded;
}

// Hands a number of the recurring table to the installed recorder.
bool RecordRecurringRun(LProfile& profile, const LTableHandle* recurring, const std::atomic<LRecurringRunRecorder>& hook,
                        LShortString& number, bool skipRecurring) {
  if (skipRecurring || !recurring || !LRecordExists(recurring->Folder(), number.c_str())) return false;
  LRecurringRunRecorder recorder = hook.load();
  return recorder && recorder(profile, number);
}

}  // namespace

void SetRecurringRunRecorders(LRecurringRunRecorder invoice, LRecurringRunRecorder order) {
  g_recurringInvoiceRecorder = invoice;
  g_recurringOrderRecorder = order;
}

bool AssignDraftInvoiceNumber(LProfile& profile, LInvoiceRecord& invoice) {
  return AssignDraftNumber(&profile, kDocumentInvoice, &invoice);
}

bool AssignDraftOrderNumber(LProfile& profile, LOrderRecord& order) {
  return AssignDraftNumber(&profile, kDocumentOrder, &order);
}

namespace {

// A recorded invoice stays only when its Total reached the customer's Balance (or it has none).
bool AcceptRecordedInvoice(LProfile& profile, LDataRecord& invoice) {
  LBalanceMove moved = AddInvoiceToCustomerBalance(profile, invoice);
  // A customer renamed while the invoice was being recorded: the invoice follows it, again when
  // the new name is itself renamed before the Balance could move.
  for (int step = 0; moved == LBalanceMove::kNoCustomer && step < 16 && FollowCustomerRename(profile, invoice); ++step)
    moved = AddInvoiceToCustomerBalance(profile, invoice);
  return moved == LBalanceMove::kMoved || moved == LBalanceMove::kNoCustomer;
}

// The customer's OldestDue, LastInvoice and SalesPerson after a recorded invoice.
void NoteRecordedInvoice(LProfile& profile, const LInvoiceRecord& recorded, const LShortString& number) {
  LShortString customer, salesPerson;
  recorded.GetString("Customer", "", customer);
  recorded.GetString("SalesPerson", "", salesPerson);
  if (!customer.IsEmpty() && LRecordExists(profile.m_customers->Folder(), customer.c_str())) {
    LRecordedInvoiceChange change(profile.m_customers->Folder(), customer.c_str(), recorded.GetDueDate(),
                                  number.c_str(), salesPerson.c_str());
    (void)LChangeRecordLocked(profile.m_customers->Folder(), customer.c_str(), change);
  }
}

}  // namespace

bool RecordInvoiceFromFields(LProfile& profile, const LInvoiceRecord& fields, LShortString& number,
                             const char* typed) {
  number.Clear();
  if (!profile.m_customers) return false;
  LInvoiceRecord recorded;
  recorded.CopyFields(fields);
  if (!RecordCopiedFields(
          recorded, [&] { return AssignRecordedInvoiceNumber(&profile, &recorded, typed ? typed : ""); },
          [&](LDataRecord& invoice) { return AcceptRecordedInvoice(profile, invoice); }))
    return false;
  number = recorded.Key();
  NoteRecordedInvoice(profile, recorded, number);
  return true;
}

bool RecordOrderFromFields(LProfile& profile, const LOrderRecord& fields, LShortString& number) {
  number.Clear();
  LOrderRecord recorded;
  recorded.CopyFields(fields);
  if (!RecordCopiedFields(
          recorded, [&] { return AssignRecordedOrderNumber(&profile, &recorded); }, [](LDataRecord&) { return true; }))
    return false;
  number = recorded.Key();
  return true;
}

bool RecordInvoiceFromDraft(LProfile& profile, LShortString& number, bool keepDraft, const char* typed,
                            bool skipRecurring) {
  if (!profile.m_draftInvoices || !profile.m_customers || number.IsEmpty()) return false;
  LInvoiceRecord recorded;
  const LDraftRecording result = RecordDraft(
      profile, kDocumentInvoice, profile.m_draftInvoices->Folder(), number, keepDraft, recorded,
      [&] { return AssignRecordedInvoiceNumber(&profile, &recorded, typed ? typed : ""); },
      [&](LDataRecord& invoice) { return AcceptRecordedInvoice(profile, invoice); });
  if (result == LDraftRecording::kNotADraft) {
    // The template's salesperson made the customer's latest recorded invoice.
    LDataRecord templ;
    LShortString customer, salesPerson;
    if (profile.m_recurringInvoices && templ.Load(profile.m_recurringInvoices->Folder(), number.c_str())) {
      templ.GetString("Customer", "", customer);
      templ.GetString("SalesPerson", "", salesPerson);
    }
    templ.Reset();
    if (!RecordRecurringRun(profile, profile.m_recurringInvoices.get(), g_recurringInvoiceRecorder, number,
                            skipRecurring))
      return false;
    (void)SetExistingRecordText(profile.m_customers->Folder(), customer.c_str(), kCustomerSalesPerson,
                                salesPerson.c_str());
    return true;
  }
  if (result == LDraftRecording::kFailed) return false;
  NoteRecordedInvoice(profile, recorded, number);
  return true;
}

bool RecordOrderFromDraft(LProfile& profile, LShortString& number, bool keepDraft, bool skipRecurring) {
  if (!profile.m_draftOrders || number.IsEmpty()) return false;
  LOrderRecord recorded;
  const LDraftRecording result = RecordDraft(
      profile, kDocumentOrder, profile.m_draftOrders->Folder(), number, keepDraft, recorded,
      [&] { return AssignRecordedOrderNumber(&profile, &recorded); }, [](LDataRecord&) { return true; });
  if (result == LDraftRecording::kNotADraft)
    return RecordRecurringRun(profile, profile.m_recurringOrders.get(), g_recurringOrderRecorder, number,
                              skipRecurring);
  return result == LDraftRecording::kRecorded;
}

bool AdjustItemStock(const LProfile& profile, const LDocumentRecord& document, int sign) {
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) return true;
  const int count = document.GetItemCount();
  // Moves line's quantity x direction; 1 moved, 0 nothing to move, -1 failed.
  auto move = [&](int line, int direction) {
    LShortString code;
    document.GetItemCode(line, code);
    if (code.IsEmpty()) return 0;
    LDataRecord item;
    if (!item.Load(items.c_str(), code.c_str()) || item.GetInt("ManageInventory", 0) == 0) return 0;
    if (!item.HasField("Quantity")) return 0;  // a managed item without a count is not counted
    return AdjustItemQuantity(&item, document.GetItemQty(line) * direction) ? 1 : -1;
  };
  for (int line = 0; line < count; ++line) {  // the typed record numbers its lines from 0
    if (move(line, sign) >= 0) continue;
    for (int back = line - 1; back >= 0; --back) (void)move(back, -sign);
    return false;
  }
  return true;
}

bool AdjustOrderStock(const LProfile& profile, const LOrderRecord& order, int sign) {
  return AdjustItemStock(profile, order, order.GetInt("OrderType", 2) == 1 ? -sign : sign);
}

void ReduceStockForInvoice(LProfile& profile, const char* number) {
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&profile, &invoice, number)) return;
  AdjustItemStock(profile, invoice, -1);
}

void ReduceStockForOrder(LProfile& profile, const char* number) {
  LOrderRecord order;
  if (!FindOrderByNumber(&profile, &order, number)) return;
  AdjustOrderStock(profile, order, -1);
}
