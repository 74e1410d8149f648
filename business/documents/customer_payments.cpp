// Customer payments and refunds. In this order: the checks; the locked change of one invoice share;
// the spreading of the amount over the customer's invoices; recording (new records, then records
// recorded again); the credit-note offer; reversing and deleting.
#include "business/documents/customer_payments.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/credit_notes.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_payment_list.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/payment_links.h"
#include "business/documents/purchase_entry.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"
#include "business/records/record_keys.h"
#include "business/records/record_rows.h"
#include "business/recurring/receipt_posting.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/formats/money.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

constexpr int32_t kCustomerPaymentsCustomerControl = 107;
constexpr int32_t kCustomerPaymentsAmountControl = 112;
constexpr int32_t kCustomerPaymentsDateControl = 104;
constexpr int32_t kCustomerPaymentsAccountControl = 121;
constexpr int32_t kCustomerPaymentsInvoicesControl = 129;

constexpr const char* kCustomerPaymentsAmountPaid = "AmountPaid";
constexpr const char* kCustomerPaymentsAmountRefunded = "AmountRefunded";

LOperationOutcome RefuseCustomerPayments(int32_t control, const char* field, const char* text) {
  return LOperationOutcome::Refused(control, field, text);
}

// A typed share refused, with the title of the message box the window shows it in.
LOperationOutcome RefuseShare(const char* text, const char* title) {
  LOperationOutcome outcome = RefuseCustomerPayments(kCustomerPaymentsInvoicesControl, "Applied", text);
  outcome.title = title;
  return outcome;
}

bool OpenPaymentsCustomerPayments(const LProfile& profile, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, "Payments");
}

// What a stored record of the other kind, or none, means for a key: a new record.
bool LoadStored(const LProfile& profile, const LCustomerPaymentValues& values, LDataRecord& stored) {
  LShortString payments;
  if (values.number.IsEmpty() || !OpenPaymentsCustomerPayments(profile, payments)) return false;
  LDataRecord record;
  if (!record.Load(payments.c_str(), values.number.c_str()) || record.GetBool("IsRefund", false) != values.refund)
    return false;
  stored.CopyFields(record);
  return true;
}

// The checks of the window's OK, in their order. *amount is the typed amount.
LOperationOutcome CheckValuesCustomerPayments(LProfile& profile, const LCustomerPaymentValues& values, const LDataRecord* stored,
                              const LAnswers& answers, int64_t* amount) {
  const LOperationOutcome broken = LRefuseBrokenFormText(CustomerPaymentFormFields(), values, true, kCustomerPaymentsInvoicesControl);
  if (!broken.IsSaved()) return broken;
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (customer.IsEmpty())
    return RefuseCustomerPayments(kCustomerPaymentsCustomerControl, "Customer",
                  values.refund ? "Please enter the customer being refunded."
                                : "Please enter the customer who made the payment.");
  LDataRecord record;
  if (!record.Load(profile.m_customers->Folder(), customer.c_str()))
    return RefuseCustomerPayments(kCustomerPaymentsCustomerControl, "Customer",
                  "Cannot find this customer. Please use the select option to find the customer.");
  if (!LParseTypedAmount(profile, values.amount.c_str(), amount) || *amount >= LRegionalSettings::kMoneyCap ||
      *amount <= -LRegionalSettings::kMoneyCap)
    return RefuseCustomerPayments(kCustomerPaymentsAmountControl, "Amount", "Please enter a valid amount.");
  if (*amount == 0)
    return RefuseCustomerPayments(kCustomerPaymentsAmountControl, "Amount",
                  values.refund ? "Please enter the amount being refunded." : "Please enter the amount being paid.");
  if (*amount < 0) return RefuseCustomerPayments(kCustomerPaymentsAmountControl, "Amount", "Please enter a non-negative amount.");
  const int64_t balance = record.GetInt64("Balance", 0);
  if (values.refund && balance < 0) {
    // The customer's credit, plus what this refund took of it when it was recorded before.
    const int64_t before = stored ? stored->GetInt64("Amount", 0) : 0;
    int64_t limit = 0;
    if (!__builtin_sub_overflow(before, balance, &limit) && limit < *amount) {
      LShortString money;
      char text[LShortString::kSize * 2];
      profile.FormatMoney(limit, money);
      LFormatToBuffer(text, sizeof text,
                      stored ? "Please enter the refund amount not greater than the customer's original balance (%s)."
                             : "Please enter the refund amount not greater than the customer's balance (%s).",
                      money.c_str());
      return RefuseCustomerPayments(kCustomerPaymentsAmountControl, "Amount", text);
    }
  }
  if (values.date.IsEmpty() || !LIsValidDateText(values.date.c_str()))
    return RefuseCustomerPayments(kCustomerPaymentsDateControl, "Date", "Please enter a valid date.");
  LOperationOutcome outcome;
  if (!LCheckRecordDate(profile, values.date.c_str(), kCustomerPaymentsDateControl, "Date", answers, outcome)) return outcome;
  LShortString number;
  if (values.depositAccount.IsEmpty() || values.depositAccount == kCreateAccountItem ||
      !FindAccountByDescription(profile, values.depositAccount.c_str(), number))
    return RefuseCustomerPayments(kCustomerPaymentsAccountControl, "DepositAccount", "Please select the account to receive the payment");
  return LOperationOutcome::Saved();
}

// ---- One share ------------------------------------------------------------------------------------

// Moves AmountPaid (AmountRefunded for a refund) of an invoice while its file is held. A rise is
// granted only up to what the invoice can take at that moment: for a payment what is still owed
// (Total less what was paid and not refunded), for a refund what was paid and not yet refunded.
class LInvoiceShareMove : public LRecordChange {
 public:
  LInvoiceShareMove(const char* folder, const char* key, bool refund, int64_t delta)
      : m_folder(folder), m_key(key), m_refund(refund), m_delta(delta) {}
  bool Apply(LDataRecord& record) override {
    int64_t paid = 0, refunded = 0, total = 0;
    if (!LRecordExists(m_folder, m_key) || !record.ReadInt64ForChange(kCustomerPaymentsAmountPaid, 0, &paid) ||
        !record.ReadInt64ForChange(kCustomerPaymentsAmountRefunded, 0, &refunded) || !record.ReadInt64ForChange("Total", 0, &total))
      return false;
    if (refunded < 0) refunded = 0;  // -1 is the old mark of a missing amount
    int64_t room = 0;
    if (m_delta > 0) {
      int64_t net = 0;
      if (__builtin_sub_overflow(paid, refunded, &net)) return false;
      if (m_refund) {
        room = net;
      } else if (__builtin_sub_overflow(total, net, &room)) {
        return false;
      }
      m_moved = std::min(m_delta, std::max<int64_t>(0, room));
    } else {
      m_moved = m_delta;
    }
    if (m_moved == 0) {
      m_nothingToMove = true;
      return false;  // nothing to write
    }
    int64_t& field = m_refund ? refunded : paid;
    if (__builtin_add_overflow(field, m_moved, &field)) return false;
    record.SetInt64(m_refund ? kCustomerPaymentsAmountRefunded : kCustomerPaymentsAmountPaid, field);
    return true;
  }
  int64_t m_moved = 0;
  bool m_nothingToMove = false;  // the invoice granted nothing; any other false is a failure

 private:
  const char* m_folder;
  const char* m_key;
  bool m_refund;
  int64_t m_delta;
};

// An invoice whose AmountPaid or AmountRefunded is missing gets both computed from the payments
// and saved, so that the locked moves start from the sums before this payment.
void PrepareInvoice(LProfile& profile, const char* number) {
  LInvoiceRecord invoice;
  if (!invoice.Load(profile.m_invoices->Folder(), number)) return;
  if (invoice.HasField(kCustomerPaymentsAmountPaid) && invoice.GetInt64(kCustomerPaymentsAmountRefunded, -1) != -1) return;
  FillMissingPaymentAmounts(&profile, invoice);
  (void)invoice.Commit();
}

// Changes of one payment's shares: each invoice grants a rise (LInvoiceShareMove) or takes a cut at
// once, under its own lock; the payment's lists are then written once, with every share. When
// that write fails, every invoice gets back what it moved, so the business is as before.
class LShareBatch {
 public:
  LShareBatch(LProfile& profile, const char* payments, const char* key, bool refund)
      : m_business(profile), m_payments(payments), m_key(key), m_refund(refund) {}

  // Reads the payment's shares. False when it cannot be read.
  bool Load() {
    LDataRecord payment;
    if (!payment.Load(m_payments, m_key)) return false;
    LLongString numbers, amounts;
    GetPaymentInvoiceNumbers(&payment, numbers, &m_business);
    GetPaymentInvoiceAmounts(&payment, amounts, &m_business);
    LCsvFieldTokenizer n(numbers), a(amounts);
    for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) {
      const int64_t amount = LParseInt64(a.Field());
      // The first entry of a number with an amount counts, as every reader takes it.
      if (amount != 0 && !Share(n.Field())) Add(n.Field(), amount);
    }
    return true;
  }

  int64_t ShareOf(const char* invoice) const {
    const Entry* e = Share(invoice);
    return e ? e->amount : 0;
  }

  // Makes the payment's share of the invoice wanted, as far as the invoice grants a rise. Returns
  // the share it will have.
  int64_t Set(const char* invoice, int64_t wanted) {
    const char* invoices = m_business.m_invoices->Folder();
    const int64_t current = ShareOf(invoice);
    if (wanted < 0) wanted = 0;
    if (wanted == current || !LRecordExists(invoices, invoice)) return current;
    PrepareInvoice(m_business, invoice);
    LInvoiceShareMove move(invoices, invoice, m_refund, wanted - current);
    if (!LChangeRecordLocked(invoices, invoice, move)) {
      if (!move.m_nothingToMove) m_failed = true;
      return current;
    }
    if (move.m_moved == 0) return current;
    m_moves.push_back({invoice, move.m_moved});
    Entry* e = Share(invoice);
    if (!e) e = Add(invoice, 0);
    e->amount = current + move.m_moved;
    return e->amount;
  }

  // Writes the payment's lists. False when they, or a share before them, could not be saved: the
  // moves are then given back.
  bool Commit() {
    if (m_moves.empty() && !m_failed) return true;
    LDataRecord payment;
    bool saved = !m_failed && payment.Load(m_payments, m_key);
    if (saved) {
      LLongString numbers, amounts;
      LShortString text;
      for (const Entry& e : m_shares) {
        if (e.amount == 0) continue;
        LFormatShortText(text, "%lld", static_cast<long long>(e.amount));
        LAppendCommaListItem(numbers, e.invoice.c_str());
        LAppendCsvField(amounts, text.c_str());
      }
      payment.SetString("InvoiceNumber", numbers.View());
      payment.SetString("InvoiceAmounts", amounts.View());
      saved = payment.Commit();
    }
    if (!saved) {
      const char* field = m_refund ? kCustomerPaymentsAmountRefunded : kCustomerPaymentsAmountPaid;
      for (const Move& m : m_moves)
        (void)AddToExistingRecordInt64(m_business.m_invoices->Folder(), m.invoice.c_str(), field, -m.moved);
    }
    m_moves.clear();
    return saved;
  }

 private:
  struct Entry {
    std::string invoice;
    int64_t amount;
  };
  struct Move {
    std::string invoice;
    int64_t moved;
  };
  const Entry* Share(const char* invoice) const {
    auto it = m_index.find(invoice);
    return it == m_index.end() ? nullptr : &m_shares[it->second];
  }
  Entry* Share(const char* invoice) {
    auto it = m_index.find(invoice);
    return it == m_index.end() ? nullptr : &m_shares[it->second];
  }
  Entry* Add(const char* invoice, int64_t amount) {
    m_index.emplace(invoice, m_shares.size());
    m_shares.push_back({invoice, amount});
    return &m_shares.back();
  }

  LProfile& m_business;
  const char* m_payments;
  const char* m_key;
  bool m_refund;
  std::vector<Entry> m_shares;  // in list order
  std::vector<Move> m_moves;
  bool m_failed = false;  // an invoice's share could not be read or saved
  std::unordered_map<std::string, size_t> m_index;  // invoice -> place in m_shares
};

// ---- Spreading -------------------------------------------------------------------------------------

// The invoices of the window's list with the share the payment would apply to each.
struct LPlannedShare {
  LShortString invoice;
  int64_t total = 0;
  int64_t due = 0;
  int64_t share = 0;
  int64_t atLoad = 0;  // what the stored payment applied when the list was loaded
  LTime date = 0;
  LTime dueDate = 0;
  bool openAtLoad = false;  // not paid in full when the list was loaded
};

// What a refund can still take back from an entry: what was paid less what was refunded.
int64_t RefundRoom(const LInvoicePaymentEntry& e) { return std::max<int64_t>(0, e.paid - e.refunded); }

// Builds the list as the window shows it and spreads the amount: a stored payment of the same
// customer keeps its shares unless its amount changed; preset invoices take what they owe; typed
// shares take priority. Refunds are spread only over what each invoice can still give back.
LOperationOutcome PlanShares(LProfile& profile, const LCustomerPaymentValues& values, const LDataRecord* stored,
                             int64_t amount, std::vector<LPlannedShare>& plan) {
  plan.clear();
  LShortString customer, storedCustomer;
  LTrimmedCopy(values.customer.c_str(), customer);
  if (stored) stored->GetString("Customer", "", storedCustomer);
  const bool sameCustomer = stored && strcasecmp(storedCustomer.c_str(), customer.c_str()) == 0;
  LInvoicePaymentList list(&profile);
  LDataRecord lists;
  if (sameCustomer) {
    lists.CopyFields(*stored);
    list.LoadForPayment(&lists);
  } else {
    list.LoadForCustomer(customer.c_str());
  }
  const bool keep = sameCustomer && stored->GetInt64("Amount", 0) == amount;
  if (values.refund) {
    if (!keep) {
      int64_t left = amount;
      for (LInvoicePaymentEntry* e = list.First(); e; e = e->next) {
        e->refundApplied = std::min(left, RefundRoom(*e) + e->preselected);
        left -= e->refundApplied;
      }
    } else {
      for (LInvoicePaymentEntry* e = list.First(); e; e = e->next) e->refundApplied = e->preselected;
    }
  } else if (!keep) {
    if (!values.presetInvoices.IsEmpty() && !stored) {
      for (LCsvFieldTokenizer t(values.presetInvoices); !t.AtEnd(); t.Next())
        if (*t.Field() && !list.Find(t.Field()))
          return RefuseCustomerPayments(kCustomerPaymentsInvoicesControl, "Invoice", "This invoice is not one of the customer's invoices.");
      for (LInvoicePaymentEntry* e = list.First(); e; e = e->next) e->applied = 0;
      for (LInvoicePaymentEntry* e = list.First(); e; e = e->next)
        if (LCsvListContains(values.presetInvoices.c_str(), e->number.c_str()))
          list.SetAppliedAmount(e->number.c_str(), std::max<int64_t>(0, e->total - e->paid));
      list.ClampInEditOrder(amount, false);
    } else {
      // What this payment applied before counts as still owed to it.
      for (LInvoicePaymentEntry* e = list.First(); e; e = e->next) e->paid -= e->preselected;
      list.Distribute(amount, false);
      for (LInvoicePaymentEntry* e = list.First(); e; e = e->next) e->paid += e->preselected;
      list.BuildEditOrder();
    }
  }
  for (const LCustomerPaymentShare& typed : values.shares) {
    int64_t b = 0;
    if (!LParseTypedAmount(profile, typed.amount.c_str(), &b))
      return RefuseCustomerPayments(kCustomerPaymentsInvoicesControl, "Applied", "Please enter a valid amount.");
    LShortString number;
    LTrimmedCopy(typed.invoice.c_str(), number);
    LInvoicePaymentEntry* e = list.Find(number.c_str());
    if (!e) return RefuseCustomerPayments(kCustomerPaymentsInvoicesControl, "Invoice", "This invoice is not one of the customer's invoices.");
    if (b < 0)
      return RefuseShare("You cannot apply a negative payment to an invoice.", "Invalid Amount");
    if (b > (values.refund ? e->paid : e->total))
      return RefuseShare("You cannot apply an amount to an invoice which is greater than its original amount.",
                         "Payment Amount Too Large");
    if (b > amount)
      return RefuseShare("You cannot apply an amount to an invoice which is greater than the total payment received.",
                         "Payment Amount Too Large");
    if (values.refund) {
      list.SetRefundAmount(e->number.c_str(), b);
    } else {
      list.SetAppliedAmount(e->number.c_str(), b);
    }
    list.ClampInEditOrder(amount, values.refund);
  }
  for (const LInvoicePaymentEntry* e = list.First(); e; e = e->next) {
    LPlannedShare row;
    row.invoice = e->number;
    row.total = e->total;
    row.atLoad = e->preselected;
    row.date = e->date;
    row.dueDate = e->dueDate;
    row.openAtLoad = !e->IsPaid();
    if (values.refund) {
      // A refund takes back nothing from an invoice beyond what was paid on it.
      row.due = RefundRoom(*e) + e->preselected;
      row.share = std::max<int64_t>(0, std::min(e->refundApplied, row.due));
    } else {
      row.due = std::max<int64_t>(0, e->total - e->paid + e->preselected);
      row.share = std::max<int64_t>(0, e->applied);
    }
    plan.push_back(row);
  }
  return LOperationOutcome::Saved();
}

// Spreads what the payment has not applied over the customer's invoices that still owe, oldest due
// first (a refund: over those with money paid and not refunded). Returns false when a record
// could not be saved.
bool SpreadRest(LProfile& profile, const char* payments, const char* key, const char* customer, bool refund) {
  LDataRecord payment;
  if (!payment.Load(payments, key)) return false;
  int64_t left = GetPaymentUnappliedAmount(payment, profile);
  payment.Reset();
  if (left <= 0) return true;
  LShareBatch batch(profile, payments, key, refund);
  if (!batch.Load()) return false;
  LInvoicePaymentList list(&profile);
  list.LoadForCustomer(customer);
  for (const LInvoicePaymentEntry* e = list.First(); e && left > 0; e = e->next) {
    const int64_t room = refund ? e->paid - e->refunded : e->total - e->paid + e->refunded;
    if (room <= 0) continue;
    const int64_t current = batch.ShareOf(e->number.c_str());
    left -= batch.Set(e->number.c_str(), current + std::min(left, room)) - current;
  }
  return batch.Commit();
}

// ---- Recording ------------------------------------------------------------------------------------

void WriteFields(LDataRecord& payment, const LCustomerPaymentValues& values, const char* customer, int64_t amount) {
  LShortString reference;
  LTrimmedCopy(values.reference.c_str(), reference);
  payment.SetString("Date", values.date.c_str());
  payment.SetInt64("Amount", amount);
  payment.SetString("PaymentMethod", values.method.c_str());
  payment.SetString("Customer", customer);
  payment.SetString("PayRefNumber", reference.c_str());
  payment.SetString("IsRefund", values.refund ? "1" : "0");
  payment.SetString("DepositAccount", values.depositAccount.c_str());
  if (!payment.HasField("InvoiceAmounts")) {
    payment.SetString("InvoiceNumber", "");
    payment.SetString("InvoiceAmounts", "");
  }
}

// The payment's effect on its customer's Balance: a payment lowers it, a refund raises it.
int64_t BalanceEffect(bool refund, int64_t amount) { return refund ? amount : -amount; }

// The customer's OldestDue after the payment: the earliest due date of its invoices that are not
// paid in full. Only invoices that were open when the list was loaded can be, so those are read
// again, earliest due first, until one is still open; the customer's other invoices are not read.
void UpdateOldestDue(LProfile& profile, const char* customer, const std::vector<LPlannedShare>& plan) {
  std::vector<const LPlannedShare*> open;
  for (const LPlannedShare& row : plan)
    if (row.openAtLoad) open.push_back(&row);
  std::stable_sort(open.begin(), open.end(),
                   [](const LPlannedShare* a, const LPlannedShare* b) { return a->dueDate < b->dueDate; });
  LShortString text;
  for (const LPlannedShare* row : open) {
    LInvoiceRecord invoice;
    if (!invoice.ReadForLookup(profile.m_invoices->Folder(), row->invoice.c_str())) continue;
    const int status = InvoicePaymentStatus(&profile, invoice);
    if (status != 0 && status != 2) continue;
    LFormatDate(invoice.GetDueDate(), text);
    break;
  }
  (void)SetExistingRecordText(profile.m_customers->Folder(), customer, kCustomerOldestDue, text.c_str());
}

void NoteRecorded(LProfile& profile, const LCustomerPaymentValues& values, const char* customer,
                  const std::vector<LPlannedShare>& plan) {
  (void)SetExistingRecordText(profile.m_customers->Folder(), customer, kCustomerActive, "1");
  LShortString misc;
  if (LOpenMiscTable(profile, misc)) {
    LDataRecord options;
    options.Get(misc.c_str(), kMiscOptions);
    options.SetString("LastAccountReceipt", values.depositAccount.c_str());
    (void)options.Commit();
  }
  UpdateOldestDue(profile, customer, plan);
}

// Applies the planned shares that differ from what the payment applies now; only the invoices
// whose share changes are touched. Returns false when a record could not be saved (nothing of
// the plan is then applied); *shortfall is set when an invoice granted less than planned.
bool ApplyPlan(LProfile& profile, const char* payments, const char* key, const std::vector<LPlannedShare>& plan,
               bool refund, bool* shortfall) {
  LShareBatch batch(profile, payments, key, refund);
  if (!batch.Load()) return false;
  // Cuts first, so that the money they free is there for the rises.
  for (int pass = 0; pass < 2; ++pass) {
    for (const LPlannedShare& row : plan) {
      const int64_t now = batch.ShareOf(row.invoice.c_str());
      if (row.share == now || (pass == 0) != (row.share < now)) continue;
      if (batch.Set(row.invoice.c_str(), row.share) < row.share) *shortfall = true;
    }
  }
  return batch.Commit();
}

LOperationOutcome RecordNewCustomerPayments(LProfile& profile, LCustomerPaymentValues& values, const char* payments,
                            const char* customer, int64_t amount, const std::vector<LPlannedShare>& plan) {
  LShortString number, error;
  if (!GetNextPaymentNumber(&profile, LDocumentKind::kCustomerPayment, number)) return LOperationOutcome::Failed("The payment could not be numbered.");
  LDataRecord payment;
  payment.Bind(payments, number.c_str());
  WriteFields(payment, values, customer, amount);
  // The receipt is posted first: a payment the ledger refused is never saved.
  if (!PostReceiptToLedger(profile, payment, values.userName.c_str(), error)) {
    payment.AttachStorage(nullptr);  // dropped unsaved
    return LOperationOutcome::Failed(error.IsEmpty() ? "The payment could not be posted." : error.c_str());
  }
  // A failure from here on returns, and the payment's store step drops what it kept.
  if (!payment.Commit()) {
    payment.AttachStorage(nullptr);
    return LOperationOutcome::Failed("The payment could not be saved. Nothing was recorded.");
  }
  payment.Reset();
  bool shortfall = false;
  bool ok = ApplyPlan(profile, payments, number.c_str(), plan, values.refund, &shortfall);
  // An invoice that another payment settled meanwhile took less: the rest goes to the others.
  if (ok && shortfall && !values.refund) ok = SpreadRest(profile, payments, number.c_str(), customer, false);
  if (!ok || AddToCustomerBalance(profile, customer, BalanceEffect(values.refund, amount)) != LBalanceMove::kMoved)
    return LOperationOutcome::Failed("The payment could not be saved. Nothing was recorded.");
  values.number = number;
  NoteRecorded(profile, values, customer, plan);
  return LOperationOutcome::Saved();
}

LOperationOutcome RecordAgainCustomerPayments(LProfile& profile, LCustomerPaymentValues& values, const char* payments,
                              const LDataRecord& stored, const char* customer, int64_t amount,
                              const std::vector<LPlannedShare>& plan) {
  LShortString oldCustomer, oldDate, reference, error;
  stored.GetString("Customer", "", oldCustomer);
  stored.GetString("Date", "", oldDate);
  stored.GetString("JournalTxnRef", "", reference);
  const int64_t oldAmount = stored.GetInt64("Amount", 0);
  const bool otherCustomer = strcasecmp(oldCustomer.c_str(), customer) != 0;
  const bool changed = otherCustomer || oldAmount != amount;
  const char* key = values.number.c_str();

  // The new receipt replaces the old one under the same reference. A failure returns, and the
  // payment's store step drops what it kept: the old receipt stays as it was.
  if (!reference.IsEmpty() && !UnpostLedgerTransaction(profile, oldDate.c_str(), reference.c_str()) &&
      !LedgerHoldsNoLineOf(profile, oldDate.c_str(), reference.c_str()))
    return LOperationOutcome::Failed("The payment's transaction could not be taken out of the ledger.");
  LDataRecord payment;
  if (!payment.Load(payments, key)) return LOperationOutcome::Failed("The payment could not be read.");
  WriteFields(payment, values, customer, amount);
  if (!PostReceiptToLedger(profile, payment, values.userName.c_str(), error)) {
    payment.AttachStorage(nullptr);
    return LOperationOutcome::Failed(error.IsEmpty() ? "The payment could not be posted." : error.c_str());
  }
  if (changed) {
    // The old customer gets the old amount back and the old invoices their shares.
    (void)AddToCustomerBalance(profile, oldCustomer.c_str(), -BalanceEffect(values.refund, oldAmount));
    if (otherCustomer) {
      LDataRecord lists;
      if (lists.Load(payments, key)) (void)UnapplyPaymentFromInvoices(lists, profile, values.refund);
      payment.SetString("InvoiceNumber", "");
      payment.SetString("InvoiceAmounts", "");
    }
  }
  if (!payment.Commit()) {
    payment.AttachStorage(nullptr);
    return LOperationOutcome::Failed("The payment could not be saved. Nothing was recorded.");
  }
  payment.Reset();
  bool shortfall = false;
  bool ok = ApplyPlan(profile, payments, key, plan, values.refund, &shortfall);
  if (ok && shortfall && !values.refund) ok = SpreadRest(profile, payments, key, customer, false);
  if (!ok) return LOperationOutcome::Failed("The payment's invoices could not all be saved. Nothing was recorded.");
  if (changed && AddToCustomerBalance(profile, customer, BalanceEffect(values.refund, amount)) != LBalanceMove::kMoved)
    return LOperationOutcome::Failed("The customer's balance could not be changed. Nothing was recorded.");
  if (otherCustomer) UpdateCustomerOldestDue(&profile, oldCustomer.c_str());
  NoteRecorded(profile, values, customer, plan);
  return LOperationOutcome::Saved();
}

// Runs the writes of one payment as one store step. Its saves become visible together or not at
// all (a crash leaves the payment whole or absent), and the step lock of the business makes the
// payments of two processes take their turns: the shares one payment reads, grants and writes
// (the invoices' AmountPaid and the payment's own lists) are never interleaved with another's.
template <typename Writes>
LOperationOutcome InOneStep(Writes writes) {
  return LInOneStoreStep("The payment could not be written to disk.", writes);
}

// The writes of ReverseAndDeletePayment once the payment is read.
LOperationOutcome ReverseAndDelete(LProfile& profile, const char* payments, LDataRecord& payment, const char* number,
                                   bool refund, const LShortString& customer, const LShortString& reference,
                                   const LShortString& date);

}  // namespace

LOperationOutcome PreviewPayment(LProfile& profile, const LCustomerPaymentValues& values,
                                 LCustomerPaymentPreview& out) {
  out = LCustomerPaymentPreview();
  if (!profile.IsOpen() || !profile.m_invoices) return LOperationOutcome::Failed("The business is not open.");
  int64_t amount = 0;
  if (!LParseTypedAmount(profile, values.amount.c_str(), &amount) || amount < 0)
    return RefuseCustomerPayments(kCustomerPaymentsAmountControl, "Amount", "Please enter a non-negative amount.");
  LDataRecord stored;
  const bool haveStored = LoadStored(profile, values, stored);
  std::vector<LPlannedShare> plan;
  LOperationOutcome outcome = PlanShares(profile, values, haveStored ? &stored : nullptr, amount, plan);
  if (!outcome.IsSaved()) return outcome;
  out.unapplied = amount;
  for (const LPlannedShare& row : plan) {
    out.rows.push_back({row.invoice, row.total, row.due, row.share, row.date, row.dueDate});
    out.unapplied -= row.share;
  }
  if (out.unapplied < 0) out.unapplied = 0;
  return outcome;
}

static LOperationOutcome RecordPaymentInSteps(LProfile& profile, LCustomerPaymentValues& values,
                                              const LAnswers& answers) {
  LShortString payments;
  if (!profile.IsOpen() || !profile.m_customers || !profile.m_invoices || !OpenPaymentsCustomerPayments(profile, payments))
    return LOperationOutcome::Failed("The business is not open.");
  LDataRecord stored;
  const bool haveStored = LoadStored(profile, values, stored);
  int64_t amount = 0;
  LOperationOutcome outcome = CheckValuesCustomerPayments(profile, values, haveStored ? &stored : nullptr, answers, &amount);
  if (!outcome.IsSaved()) return outcome;
  std::vector<LPlannedShare> plan;
  outcome = PlanShares(profile, values, haveStored ? &stored : nullptr, amount, plan);
  if (!outcome.IsSaved()) return outcome;
  LShortString customer;
  LTrimmedCopy(values.customer.c_str(), customer);
  // ---- Everything is checked; from here on the records change, in one store step.
  if (!haveStored) values.number.Clear();
  return InOneStep([&] {
    return haveStored ? RecordAgainCustomerPayments(profile, values, payments.c_str(), stored, customer.c_str(), amount, plan)
                      : RecordNewCustomerPayments(profile, values, payments.c_str(), customer.c_str(), amount, plan);
  });
}

bool LoadPaymentValues(const LProfile& profile, const char* number, bool refund, LCustomerPaymentValues& out) {
  out = LCustomerPaymentValues();
  LShortString payments;
  LDataRecord record;
  if (!number || !*number || !OpenPaymentsCustomerPayments(profile, payments) || !record.Load(payments.c_str(), number) ||
      record.GetBool("IsRefund", false) != refund)
    return false;
  LPaymentListRow row;
  LReadPaymentListRow(record, row);
  out.number = number;
  out.refund = refund;
  out.date = row.date;
  out.customer = row.customer;
  profile.FormatMoney(row.amount, out.amount);
  out.method = row.method;
  out.reference = row.reference;
  // A payment saved without its account shows the account it was posted to.
  LRecordDepositAccount(profile, record, out.depositAccount);
  return true;
}

LOperationOutcome RecordPayment(LProfile& profile, LCustomerPaymentValues& values, const LAnswers& answers) {
  if (!values.number.IsEmpty() && values.formBase.IsFor(values.number.c_str())) {
    // The form-edit lock comes before the payment's store step, and the merged values record
    // without a base.
    const bool refund = values.refund;
    const std::string number = values.number.c_str();
    return LSaveFormEdits(
        profile.DataFolder(), CustomerPaymentFormFields(), values.formBase, refund ? "refund" : "payment", values,
        [&](LCustomerPaymentValues& stored) { return LoadPaymentValues(profile, number.c_str(), refund, stored); },
        [&](LCustomerPaymentValues& merged) {
          merged.formBase = LFormBase();
          const LOperationOutcome outcome = RecordPayment(profile, merged, answers);
          values.number = merged.number;
          return outcome;
        });
  }
  return LInOneStoreStep("The payment could not be written to disk.",
                         [&] { return RecordPaymentInSteps(profile, values, answers); });
}

bool RemovePaymentTransaction(const LProfile& profile, const LDataRecord& payment) {
  LShortString reference, date;
  payment.GetString("JournalTxnRef", "", reference);
  payment.GetString("Date", "", date);
  if (reference.IsEmpty()) return false;
  return UnpostLedgerTransaction(profile, date.c_str(), reference.c_str());
}

bool UnapplyPaymentFromInvoices(LDataRecord& payment, LProfile& profile, bool refund) {
  LLongString numbers, amounts;
  GetPaymentInvoiceNumbers(&payment, numbers, &profile);
  GetPaymentInvoiceAmounts(&payment, amounts, &profile);
  // The invoices' sums are made whole before the payment stops naming them.
  for (LCsvFieldTokenizer n(numbers); !n.AtEnd(); n.Next())
    if (profile.m_invoices) PrepareInvoice(profile, n.Field());
  payment.SetString("InvoiceNumber", "");
  payment.SetString("InvoiceAmounts", "");
  if (!payment.Commit()) {
    payment.SetString("InvoiceNumber", numbers.View());
    payment.SetString("InvoiceAmounts", amounts.View());
    return false;
  }
  const char* field = refund ? kCustomerPaymentsAmountRefunded : kCustomerPaymentsAmountPaid;
  LCsvFieldTokenizer n(numbers), a(amounts);
  for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) {
    const int64_t share = LParseInt64(a.Field());
    if (share == 0) continue;
    if (profile.m_invoices && LRecordExists(profile.m_invoices->Folder(), n.Field())) {
      (void)AddToExistingRecordInt64(profile.m_invoices->Folder(), n.Field(), field, -share);
      continue;
    }
    // A recurring, draft or in-memory invoice.
    LInvoiceRecord invoice;
    if (!FindInvoiceByNumber(&profile, &invoice, n.Field())) continue;
    const int64_t current = refund ? InvoiceAmountRefunded(&profile, invoice) : InvoiceAmountPaid(&profile, invoice);
    invoice.SetInt64(field, current - share);
    (void)invoice.Commit();
  }
  return true;
}

LOperationOutcome OfferCreditNotes(LProfile& profile, const char* customer, const LAnswers& answers,
                                   int64_t* applied) {
  if (applied) *applied = 0;
  if (!profile.IsOpen() || !customer || !*customer) return LOperationOutcome::Saved();
  int64_t credit = 0, unapplied = 0;
  SumCustomerUnappliedCredits(profile, customer, &credit);
  if (credit <= 0) return LOperationOutcome::Saved();
  SumCustomerUnappliedPayments(profile, customer, &unapplied);
  if (unapplied > 0) {
    if (answers.Get(LQuestion::kInvoiceApplyCredit) == LAnswer::kUnasked) {
      LShortString money;
      char text[LShortString::kSize * 2];
      profile.FormatMoney(credit, money);
      LFormatToBuffer(text, sizeof text,
                      "Customer has extra credit note(s) totaling amount %s. Do you want to apply the credit note(s)?",
                      money.c_str());
      return LOperationOutcome::Ask(LQuestion::kInvoiceApplyCredit, text, "Payment Credit", "Apply Credit",
                                    "Don't Apply");
    }
    if (!answers.IsYes(LQuestion::kInvoiceApplyCredit)) return LOperationOutcome::Cancelled();
  }
  const int64_t done = ApplyCustomerCreditNotes(profile, customer);
  if (applied) *applied = done;
  return LOperationOutcome::Saved();
}

static LOperationOutcome ReverseAndDeletePaymentInSteps(LProfile& profile, const char* number, bool refund) {
  LShortString payments;
  if (!profile.IsOpen() || !OpenPaymentsCustomerPayments(profile, payments)) return LOperationOutcome::Failed("The business is not open.");
  LDataRecord payment;
  if (!number || !*number || !payment.Load(payments.c_str(), number) || payment.GetBool("IsRefund", false) != refund)
    return RefuseCustomerPayments(0, "Number", refund ? "The refund does not exist." : "The payment does not exist.");
  LShortString customer, reference, date;
  payment.GetString("Customer", "", customer);
  payment.GetString("JournalTxnRef", "", reference);
  payment.GetString("Date", "", date);
  return InOneStep([&] {
    return ReverseAndDelete(profile, payments.c_str(), payment, number, refund, customer, reference, date);
  });
}

namespace {

LOperationOutcome ReverseAndDelete(LProfile& profile, const char* payments, LDataRecord& payment, const char* number,
                                   bool refund, const LShortString& customer, const LShortString& reference,
                                   const LShortString& date) {
  // The transaction goes first: a payment whose lines could not be taken out of the ledger stays.
  if (!reference.IsEmpty() && !RemovePaymentTransaction(profile, payment) &&
      !LedgerHoldsNoLineOf(profile, date.c_str(), reference.c_str()))
    return LOperationOutcome::Failed("The payment's transaction could not be taken out of the ledger.");
  LLongString numbers;
  GetPaymentInvoiceNumbers(&payment, numbers, &profile);
  (void)AddToCustomerBalance(profile, customer.c_str(), -BalanceEffect(refund, payment.GetInt64("Amount", 0)));
  (void)UnapplyPaymentFromInvoices(payment, profile, refund);
  payment.Reset();
  if (!LDeleteRecord(payments, number)) return LOperationOutcome::Failed("The payment file could not be deleted.");
  for (LCsvFieldTokenizer t(numbers); !t.AtEnd(); t.Next()) {
    LInvoiceRecord invoice;
    if (!invoice.Load(profile.m_invoices->Folder(), t.Field())) continue;
    if (refund) TakeCustomerCreditNotesOff(profile, customer.c_str(), invoice);
    bool ok = true;
    (void)ApplyPaymentsToInvoice(profile, invoice, &ok);
  }
  if (!refund) UpdateCustomerOldestDue(&profile, customer.c_str());
  return LOperationOutcome::Saved();
}

}  // namespace

LOperationOutcome ReverseAndDeletePayment(LProfile& profile, const char* number, bool refund) {
  return LInOneStoreStep("The payment could not be written to disk.",
                         [&] { return ReverseAndDeletePaymentInSteps(profile, number, refund); });
}

LOperationOutcome DeleteInvoicePayments(LProfile& profile, const char* keys) {
  LShortString payments;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(payments, "Payments"))
    return LOperationOutcome::Failed("The business cannot be opened.");
  // Every key must name a customer payment before the first is deleted.
  std::vector<std::string> checked;
  for (LCsvFieldTokenizer t(keys); !t.AtEnd(); t.Next()) {
    std::string key = t.Field();
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    if (key.empty() || std::find(checked.begin(), checked.end(), key) != checked.end()) continue;
    LDataRecord payment;
    if (!payment.Load(payments.c_str(), key.c_str()) || payment.GetBool("IsRefund", false)) {
      LShortString message;
      LFormatShortText(message, "The payment %s does not exist. No payment was deleted.", key.c_str());
      return LOperationOutcome::Refused(0, "id", message.c_str());
    }
    checked.push_back(key);
  }
  for (const std::string& key : checked) {
    const LOperationOutcome outcome = ReverseAndDeletePayment(profile, key.c_str(), false);
    if (outcome.kind == LOutcomeKind::kFailed) return outcome;
  }
  return LOperationOutcome::Saved();
}

const std::vector<LFormField<LCustomerPaymentValues>>& CustomerPaymentFormFields() {
  using V = LCustomerPaymentValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = {
      LFormBound<V>("Date", {LFormBind(B::kDate, 104, &V::date).OnPage(1001)}),
      LFormBound<V>("Customer", {LFormBind(B::kChoice, 107, &V::customer).OnPage(1005)}),
      // The page names invoices to pay by their numbers; the window picks them in its list.
      LFormBound<V>("Invoices", {LFormBind(B::kTrimmedText, 0, &V::presetInvoices).OnPage(1004)}),
      LFormBound<V>("Amount", {LFormBind(B::kTrimmedText, 112, &V::amount).OnPage(1002)}),
      LFormBound<V>("Method", {LFormBind(B::kChoice, 116, &V::method).OnPage(1003)}),
      LFormBound<V>("Reference Number", {LFormBind(B::kTrimmedText, 118, &V::reference).OnPage(1008)}),
      LFormBound<V>("Deposit Account", {LFormBind(B::kChoice, 121, &V::depositAccount).OnPage(1007)}),
      // The amounts typed in the window's invoice list, which it shows and reads itself.
      LFormListField<V, LCustomerPaymentShare>("Applied", &V::shares,
                                               [](const LCustomerPaymentShare& share, std::string& out) {
                                                 out += std::string(share.invoice.c_str()) + '\x1f' + share.amount.c_str();
                                               }),
  };
  return fields;
}

LFormTableLayout CustomerPaymentFormLayout() {
  using V = LCustomerPaymentValues;
  return LFormLayoutOf<V>("LCustomerPaymentValues", CustomerPaymentFormFields(),
                          {LFormSpanOf(&V::number), LFormSpanOf(&V::refund), LFormSpanOf(&V::userName),
                           LFormSpanOf(&V::formBase)});
}
