// The "Sales" transaction of an invoice (accounts, line amounts, included taxes, posting and
// removal), then the conversions that fill an invoice from a draft, an order or a quote, then the
// draft number of an in-memory invoice.
#include "business/ledger/invoice_posting.h"

#include <strings.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "business/tax/tax_engine.h"
#include "foundation/files/path.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"

namespace {

// The account that takes a sales tax when neither the tax slot nor the default kind names one.
constexpr const char* kFallbackTaxAccount = "2301";

// The account number of an account description; empty when no account has it.
void AccountNumberOf(const LProfile& profile, const LShortString& description, LShortString& number) {
  number.Clear();
  if (!description.IsEmpty()) (void)FindAccountByDescription(profile, description.c_str(), number);
}

// Builds one invoice's transaction, or the mirror image of a credit note's (every line with its
// sign reversed, the receivable of the credit notes credited); notes the first kind of account
// that is missing.
class LInvoiceTransactionBuilder {
 public:
  LInvoiceTransactionBuilder(const LProfile& profile, LDocumentRecord& invoice, LLedgerTransaction& transaction,
                             const char* userName, bool creditNote = false)
      : m_business(profile), m_invoice(invoice), m_transaction(transaction), m_userName(userName ? userName : ""),
        m_creditNote(creditNote) {
    if (profile.m_dataStore) {
      (void)LReadMiscRecord(profile, kMiscOptions, m_options);
      (void)LReadMiscRecord(profile, kMiscTax, m_tax);
    }
    LShortString customer;
    invoice.GetString("Customer", "", customer);
    LFormatShortText(m_description, creditNote ? "CreditNote; %s" : "Sale; %s", customer.c_str());
    const int taxRate = invoice.GetInt("TaxRate", 0);
    m_includedTax = taxRate != 1 && m_tax.GetInt("TaxInclusive", 0) != 0;
    m_defaultRate = taxRate == 0 ? m_tax.GetInt("DefaultRate", 0) : 0;
  }

  // Adds every line; false with error set when an amount cannot be computed.
  bool Build(LShortString& error) {
    if (!AddTaxes(error) || !AddItemLines(error) || !AddShipping(error)) return false;
    const int64_t total = m_invoice.GetInt64("Total", 0);
    if (total != 0) {
      LShortString receivable;
      ReceivableAccount(receivable);
      Add(receivable, total);
    }
    if (total != m_credits) {
      int64_t balancing = 0;
      if (__builtin_sub_overflow(m_credits, total, &balancing)) return Overflow(error);
      Add(m_lastIncomeAccount, balancing);
    }
    return true;
  }

  // The kind of the first account that could not be found, or null.
  const char* MissingAccount() const { return m_missing; }

 private:
  void Add(const LShortString& account, int64_t amount) {
    m_transaction.AddLine(account.c_str(), m_description.c_str(), m_creditNote ? -amount : amount, m_userName, "",
                          m_invoice.Key());
  }
  // A credit of amount to account, added to the running sum of credits.
  bool Credit(const LShortString& account, int64_t amount, LShortString& error) {
    int64_t credit = 0;
    if (__builtin_sub_overflow(int64_t{0}, amount, &credit) || __builtin_add_overflow(m_credits, amount, &m_credits))
      return Overflow(error);
    m_transaction.AddLine(account.c_str(), m_description.c_str(), m_creditNote ? amount : credit, m_userName, "",
                          m_invoice.Key());
    return true;
  }
  bool Overflow(LShortString& error) {
    LFormatShortText(error, "%s %s was not posted: its amounts are too large for the ledger.", Kind(), m_invoice.Key());
    return false;
  }
  void NoteMissing(const LShortString& account, const char* kind) {
    if (account.IsEmpty() && !m_missing) m_missing = kind;
  }

  // The by-component tax list: each amount to the collected-tax account of the rate it belongs
  // to. The list is written in the order of the tax names, not of the rate slots, so each entry's
  // slot is found by its name; an entry without a name known to the Tax record keeps its position
  // as the slot. Entries past the stored count are left-overs of an earlier, longer list.
  bool AddTaxes(LShortString& error) {
    const int count = m_invoice.HasField("TaxAmountCount") ? m_invoice.GetInt("TaxAmountCount", 0) : ReadTaxSystem(m_tax);
    for (int d = 1; d <= count; ++d) {
      char field[LDataField::kMaxNameLength + 1];
      LFormatToBuffer(field, sizeof field, "TaxAmount%d", d);
      const int64_t amount = m_invoice.GetInt64(field, 0);
      if (amount == 0) continue;
      LShortString name, description, account;
      LFormatToBuffer(field, sizeof field, "TaxAmountName%d", d);
      m_invoice.GetString(field, "", name);
      int slot = name.IsEmpty() ? 0 : FindTaxIndexByName(m_tax, name.c_str());
      if (slot == 0) slot = d;
      GetTaxPayableAccount(m_tax, m_business, slot, description, &m_options);
      AccountNumberOf(m_business, description, account);
      if (account.IsEmpty() && AccountExists(kFallbackTaxAccount)) account = kFallbackTaxAccount;
      NoteMissing(account, "Sales Tax Collected");
      if (!Credit(account, amount, error)) return false;
    }
    return true;
  }

  bool AddItemLines(LShortString& error) {
    LShortString itemsTable;
    const bool haveItems = m_business.m_dataStore && m_business.m_dataStore->TablePath(itemsTable, "Items");
    const int count = m_invoice.GetItemCount();
    for (int line = 0; line < count; ++line) {
      LShortString code, account;
      m_invoice.GetItemCode(line, code);
      LDataRecord item;
      if (haveItems && !code.IsEmpty() && LDataRecord::ReadFile(itemsTable.c_str(), code.c_str(), &item))
        ItemIncomeAccount(item, account);
      if (account.IsEmpty()) GetDefaultAccount(m_options, m_business, kAccountIncome, account);
      NoteMissing(account, "Income");
      m_lastIncomeAccount = account;

      int64_t net = 0;
      if (!LineNet(line, &net)) return Overflow(error);
      int64_t tax = 0;
      double first = 0, second = 0;
      bool compound = false;
      const int rate = m_invoice.ParseItemTaxRate(line, &first, &second, &compound);
      if (!IncludedTax(rate, first, second, compound, net, &tax, error)) return false;
      int64_t income = 0;
      if (__builtin_sub_overflow(net, tax, &income)) return Overflow(error);
      if (income != 0 && !Credit(account, income, error)) return false;
    }
    return true;
  }

  // The income account of an item, which follows from its PLAccount text alone: each text is
  // looked up once per transaction (most items name none and take the default account).
  void ItemIncomeAccount(const LDataRecord& item, LShortString& account) {
    LShortString named, description;
    item.GetString("PLAccount", "", named);
    for (const auto& [text, number] : m_incomeAccounts) {
      if (text == named.View()) {
        account = number.c_str();
        return;
      }
    }
    GetItemPLAccount(item, m_business, description, &m_options);
    AccountNumberOf(m_business, description, account);
    m_incomeAccounts.emplace_back(named.c_str(), account.c_str());
  }

  bool AddShipping(LShortString& error) {
    const int64_t shipping = m_invoice.GetInt64("ShippingCosts", 0);
    if (shipping == 0) return true;
    double first = 0, second = 0;
    bool compound = false;
    const int rate = m_invoice.GetShippingTaxRate(&first, &second, &compound);
    int64_t tax = 0;
    if (!IncludedTax(rate, first, second, compound, shipping, &tax, error)) return false;
    int64_t freight = 0;
    if (__builtin_sub_overflow(shipping, tax, &freight)) return Overflow(error);
    if (freight == 0) return true;
    LDataRecord invoiceSettings;
    (void)LReadMiscRecord(m_business, kMiscInvoice, invoiceSettings);
    LShortString description, account;
    GetFreightCollectedAccount(invoiceSettings, m_business, description, &m_options);
    AccountNumberOf(m_business, description, account);
    NoteMissing(account, "Freight Collected");
    return Credit(account, freight, error);
  }

  const char* Kind() const { return m_creditNote ? "Credit note" : "Invoice"; }

  void ReceivableAccount(LShortString& account) {
    LDataRecord invoiceSettings;
    if (m_business.m_dataStore)
      (void)LReadMiscRecord(m_business, m_creditNote ? kMiscCreditNote : kMiscInvoice, invoiceSettings);
    LShortString description;
    GetCustomerReceivableAccount(invoiceSettings, m_business, description, &m_options);
    AccountNumberOf(m_business, description, account);
    NoteMissing(account, "Accounts Receivable");
  }

  // Quantity times unit value (scaled to minor units by the line's unit-value digits), truncated
  // to whole minor units; the net is that less the line discount percentage of it, truncated
  // toward zero.
  bool LineNet(int line, int64_t* net) const {
    const double qty = m_invoice.GetItemQty(line), discount = m_invoice.GetItemDiscount(line);
    if (!std::isfinite(qty) || !std::isfinite(discount) || std::fabs(qty) > 9.2e12 || std::fabs(discount) > 9.2e12)
      return false;
    const __int128 qtyUnits = std::llround(qty * double(kTaxPercentUnit));
    const __int128 discountUnits = std::llround(discount * double(kTaxPercentUnit));
    const int k = LineScaleExponent(m_invoice, line, m_business.CurrencyDigits());
    if (k > 18 || k < -18) return false;
    __int128 product = 0, divisor = kTaxPercentUnit;
    if (__builtin_mul_overflow(qtyUnits, __int128(m_invoice.GetItemUnitValue(line)), &product)) return false;
    for (int i = 0; i < k; ++i) divisor *= 10;
    for (int i = 0; i < -k; ++i)
      if (__builtin_mul_overflow(product, __int128(10), &product)) return false;
    const __int128 gross = product / divisor;
    if (gross > INT64_MAX || gross < INT64_MIN) return false;
    // The net itself is truncated, not the discount: 10.00 less 33.33 % is 6.66 (6.667 cut).
    __int128 result = 0;
    if (__builtin_mul_overflow(gross, __int128(kTaxHundredPercent) - discountUnits, &result)) return false;
    result /= kTaxHundredPercent;
    if (result > INT64_MAX || result < INT64_MIN) return false;
    *net = static_cast<int64_t>(result);
    return true;
  }

  // The tax contained in amount for a rate choice (explicit pair when negative, rate choice - 1
  // when above 0, the default rate for 0); 0 when prices exclude tax or the rate is no rate.
  bool IncludedTax(int choice, double first, double second, bool compound, int64_t amount, int64_t* tax,
                   LShortString& error) const {
    *tax = 0;
    if (!m_includedTax) return true;
    LTaxError result = kTaxOk;
    if (choice < 0) {
      result = CalculateTaxOnAmount(amount, true, LTaxRate{first, second, compound}, tax);
    } else {
      const int k = choice > 0 ? choice - 1 : m_defaultRate;
      result = CalculateTaxForRate(m_tax, k, amount, true, tax);
      if (result == kTaxUnknownRate) {  // "None" or no default rate: nothing included
        *tax = 0;
        result = kTaxOk;
      }
    }
    if (result == kTaxOk) return true;
    LFormatShortText(error, "%s %s was not posted: the tax of a line cannot be computed (%s).", Kind(),
                     m_invoice.Key(), LTaxErrorText(result));
    return false;
  }

  bool AccountExists(const char* number) const {
    LShortString table;
    return m_business.m_dataStore && m_business.m_dataStore->TablePath(table, kAccountsTable) &&
           LRecordExists(table.c_str(), number);
  }

  const LProfile& m_business;
  LDocumentRecord& m_invoice;
  LLedgerTransaction& m_transaction;
  const char* m_userName;
  bool m_creditNote;
  LDataRecord m_options;
  LDataRecord m_tax;
  LShortString m_description;
  LShortString m_lastIncomeAccount;
  bool m_includedTax = false;
  int m_defaultRate = 0;
  int64_t m_credits = 0;
  const char* m_missing = nullptr;
  std::vector<std::pair<std::string, std::string>> m_incomeAccounts;  // PLAccount text, account number
};

// True when the day file of date holds a line of reference.
bool DayFileHoldsReference(const LProfile& profile, const char* date, const char* reference) {
  LShortString day;
  if (!LCanonicalLedgerDate(date, day)) return false;
  LLedgerReader reader;
  for (bool more = reader.Open(profile, day.c_str(), day.c_str()); more; more = reader.Next()) {
    if (strcasecmp(reader.Line().reference.c_str(), reference) == 0) return true;
  }
  return false;
}

}  // namespace

struct LSalesPostingBatch::Gathered {
  std::vector<std::unique_ptr<LLedgerTransaction>> transactions;
  // The first transaction gathered with a line that has no account: the kind of account, and
  // which document it was.
  const char* missing = nullptr;
  bool missingOfCreditNote = false;
  LShortString missingDocument;

  void Gather(std::unique_ptr<LLedgerTransaction> transaction, const char* missingAccount, bool creditNote,
              const char* document) {
    if (missingAccount && !missing) {
      missing = missingAccount;
      missingOfCreditNote = creditNote;
      missingDocument = document;
    }
    transactions.push_back(std::move(transaction));
  }
};

namespace {

thread_local LSalesPostingBatch::Gathered* t_salesPostingBatch = nullptr;

}  // namespace

LSalesPostingBatch::LSalesPostingBatch(const LProfile& profile)
    : m_profile(profile), m_outer(t_salesPostingBatch), m_gathered(new Gathered) {
  t_salesPostingBatch = m_gathered;
}

LSalesPostingBatch::~LSalesPostingBatch() {
  t_salesPostingBatch = m_outer;
  delete m_gathered;
}

bool LSalesPostingBatch::Post(LShortString& error) {
  error.Clear();
  Gathered& gathered = *m_gathered;
  if (gathered.transactions.empty()) return true;
  bool posted = false;
  if (gathered.missing) {
    LFormatShortText(error, "%s %s was not posted: the business has no %s account. Set it up first.",
                     gathered.missingOfCreditNote ? "Credit note" : "Invoice", gathered.missingDocument.c_str(),
                     gathered.missing);
  } else if (!m_profile.IsOpen()) {
    error = "No business is open.";
  } else {
    std::vector<const LLedgerTransaction*> transactions;
    transactions.reserve(gathered.transactions.size());
    for (const auto& transaction : gathered.transactions) transactions.push_back(transaction.get());
    posted = PostLedgerTransactionsInStep(m_profile.DataFolder(), transactions, error);
  }
  gathered.transactions.clear();
  gathered.missing = nullptr;
  return posted;
}

namespace {

bool PostDocumentTransaction(const LProfile& profile, LDocumentRecord& invoice, const char* userName,
                             LShortString& error, const char* runDate, bool creditNote) {
  error.Clear();
  if (!profile.IsOpen()) {
    error = "No business is open.";
    return false;
  }
  LShortString date;
  if (runDate) date = runDate;
  else invoice.GetString("Date", "", date);
  LShortString reference;
  invoice.GetString("JournalTxnRef", "", reference);
  const bool newReference = reference.IsEmpty();
  if (newReference && !NewLedgerReference(profile.DataFolder(), LLedgerJournal::kSales, reference)) {
    LFormatShortText(error, "%s %s was not posted: no new ledger reference could be taken.",
                     creditNote ? "Credit note" : "Invoice", invoice.Key());
    return false;
  }
  auto built = std::make_unique<LLedgerTransaction>(date.c_str(), reference.c_str(),
                                                    LedgerJournalName(LLedgerJournal::kSales));
  LLedgerTransaction& transaction = *built;
  LInvoiceTransactionBuilder builder(profile, invoice, transaction, userName, creditNote);
  if (!builder.Build(error)) return false;
  if (t_salesPostingBatch) {
    t_salesPostingBatch->Gather(std::move(built), builder.MissingAccount(), creditNote, invoice.Key());
    if (newReference) invoice.SetString("JournalTxnRef", reference.c_str());
    return true;
  }
  if (!PostLedgerTransaction(profile, transaction, error)) {
    if (const char* missing = builder.MissingAccount()) {
      LFormatShortText(error, "%s %s was not posted: the business has no %s account. Set it up first.",
                       creditNote ? "Credit note" : "Invoice", invoice.Key(), missing);
    } else if (newReference && DayFileHoldsReference(profile, date.c_str(), reference.c_str())) {
      // The lines are in the ledger though a balance could not be moved: the invoice must name
      // them, or a later posting would add a second transaction beside them.
      invoice.SetString("JournalTxnRef", reference.c_str());
    }
    return false;
  }
  if (newReference) invoice.SetString("JournalTxnRef", reference.c_str());
  return true;
}

}  // namespace

bool PostSalesDocumentTransaction(const LProfile& profile, LDocumentKind kind, LDocumentRecord& document,
                                  const char* userName, LShortString& error, const char* runDate) {
  if (kind == LDocumentKind::kInvoice) return PostDocumentTransaction(profile, document, userName, error, runDate, false);
  if (kind == LDocumentKind::kCreditNote) return PostDocumentTransaction(profile, document, userName, error, nullptr, true);
  LFormatShortText(error, "%s %s was not posted: it is not a sales document.", LDocumentKindOf(kind).noun,
                   document.Key());
  return false;
}

bool CheckInvoicePostingAccounts(const LProfile& profile, LDocumentRecord& invoice, LShortString& error,
                                 bool creditNote) {
  error.Clear();
  LShortString accounts;
  if (!profile.IsOpen() || !profile.m_dataStore->TablePath(accounts, kAccountsTable)) {
    error = "The business's accounts cannot be read.";
    return false;
  }
  LShortString date;
  invoice.GetString("Date", "", date);
  LLedgerTransaction transaction(date.c_str(), "", LedgerJournalName(LLedgerJournal::kSales));
  LInvoiceTransactionBuilder builder(profile, invoice, transaction, "", creditNote);
  if (!builder.Build(error)) return false;
  if (const char* missing = builder.MissingAccount()) {
    LFormatShortText(error, "The business has no %s account. Set it up first.", missing);
    return false;
  }
  for (const LLedgerLine* line = transaction.m_lines.First(); line; line = line->next) {
    if (line->account.IsEmpty()) {
      error = "A line of the invoice has no account. Set up the default accounts first.";
      return false;
    }
    if (!LRecordExists(accounts, line->account)) {
      LFormatShortText(error, "The account %s that the invoice is posted to does not exist. Set it up first.",
                       line->account.c_str());
      return false;
    }
  }
  return true;
}

bool UnpostInvoiceTransaction(const LProfile& profile, LDocumentRecord& invoice) {
  LShortString reference, date;
  invoice.GetString("JournalTxnRef", "", reference);
  if (reference.IsEmpty()) return false;
  invoice.GetString("Date", "", date);
  return UnpostLedgerTransaction(profile, date.c_str(), reference.c_str());
}

bool PostInvoiceByNumber(LProfile& profile, const char* number, const char* userName, LShortString& error) {
  error.Clear();
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&profile, &invoice, number)) {
    LFormatShortText(error, "There is no invoice %s.", number ? number : "");
    return false;
  }
  if (!PostSalesDocumentTransaction(profile, LDocumentKind::kInvoice, invoice, userName, error)) return false;
  if (!invoice.Commit()) {
    LFormatShortText(error, "Invoice %s was posted, but its ledger reference could not be saved.", number);
    return false;
  }
  return true;
}

// ---- Filling an invoice ------------------------------------------------------------------------

bool CopyDraftInvoiceInto(LInvoiceRecord& invoice, LProfile& profile, const char* draftNumber) {
  if (!profile.m_draftInvoices || !draftNumber || !*draftNumber) return false;
  LInvoiceRecord draft;
  if (!draft.Load(profile.m_draftInvoices->Folder(), draftNumber)) return false;
  invoice.CopyFields(draft);
  return true;
}

namespace {

// Copies a field's text when the source has it.
void CopyField(LDataRecord& to, const LDataRecord& from, const char* name) {
  if (!from.HasField(name)) return;
  LLongString text;
  from.GetLongString(name, "", text);
  to.SetString(name, text.View());
}

void CopyFields(LDataRecord& to, const LDataRecord& from, std::initializer_list<const char*> names) {
  for (const char* name : names) CopyField(to, from, name);
}

// The lines of an order or a quote, each tax rate stored as an explicit rate pair, and ItemCount.
void CopyLines(LInvoiceRecord& invoice, const LDocumentRecord& source, const LProfile& profile) {
  LDataRecord tax;
  (void)LReadMiscRecord(profile, kMiscTax, tax);
  const int count = source.GetItemCount();
  for (int line = 0; line < count; ++line) {
    char field[LDataField::kMaxNameLength + 1];
    auto name = [&](const char* format) {
      LFormatToBuffer(field, sizeof field, format, line + 1);
      return field;
    };
    CopyField(invoice, source, name("Item%dCode"));
    CopyField(invoice, source, name("Item%dDescription"));
    CopyField(invoice, source, name("Item%dQty"));
    LTaxRate rate;
    const int choice = source.ParseItemTaxRate(line, &rate.first, &rate.second, &rate.compound);
    if (choice >= 0) {
      const int k = choice == 0 ? tax.GetInt("DefaultRate", 0) : choice - 1;
      if (ReadTaxRate(tax, k, &rate) != kTaxOk) rate = LTaxRate();
    }
    invoice.SetItemTaxRates(line, rate.compound, rate.first, rate.second);
    CopyField(invoice, source, name("Item%dTaxName"));
    CopyField(invoice, source, name("Item%dUnitValue"));
    invoice.SetInt(name("Item%dUnitValueDigits"), source.GetItemUnitValueDigits(line));
    CopyField(invoice, source, name("Item%dDiscount"));
  }
  invoice.SetInt("ItemCount", count);
}

}  // namespace

namespace {

bool FillInvoiceFromOrder(LInvoiceRecord& invoice, LProfile& profile, const char* orderNumber) {
  LOrderRecord order;
  if (!profile.m_orders || !order.Load(profile.m_orders->Folder(), orderNumber)) return false;
  CopyFields(invoice, order, {"Customer", "Date"});
  const int terms = order.GetInt("PaymentTerms", 2);
  invoice.SetInt("PaymentTerms", terms == 0 || terms == 1 ? terms : 2);
  invoice.SetInt("PaymentTermsDays", order.GetInt("PaymentTermsDays", 30));
  CopyFields(invoice, order,
             {"TaxRate", "SalesPerson", "Address", "ShippingAddress", "CustomerPO", "ShipBy", "TrackingRef", "Notes",
              "NotesIternal"});
  CopyLines(invoice, order, profile);
  invoice.SetString("OrderNumber", order.Key());
  LShortString quote;
  order.GetString("QuoteNumber", "", quote);
  invoice.SetString("QuoteNumber", quote.c_str());
  return true;
}

bool FillInvoiceFromQuote(LInvoiceRecord& invoice, LProfile& profile, const char* quoteNumber) {
  LQuoteRecord quote;
  if (!profile.m_quotes || !quote.Load(profile.m_quotes->Folder(), quoteNumber)) return false;
  CopyFields(invoice, quote, {"Customer", "TaxRate", "SalesPerson", "Address", "ShippingAddress", "Notes", "NotesIternal"});
  invoice.SetInt("PaymentTerms", 2);
  invoice.SetInt("PaymentTermsDays", 30);
  CopyLines(invoice, quote, profile);
  invoice.SetString("QuoteNumber", quote.Key());
  return true;
}

}  // namespace

bool FillInvoiceFromSource(LInvoiceRecord& invoice, LProfile& profile, LDocumentKind sourceKind, const char* number) {
  if (!number || !*number) return false;
  if (sourceKind == LDocumentKind::kOrder) return FillInvoiceFromOrder(invoice, profile, number);
  if (sourceKind == LDocumentKind::kQuote) return FillInvoiceFromQuote(invoice, profile, number);
  return false;
}

// ---- In-memory invoices --------------------------------------------------------------------------

namespace {

// Under the Misc record's lock: the first draft number from DraftNumber on that names no invoice
// of the in-memory store, and the counter set past it.
class LTempDraftNumberChange : public LRecordChange {
 public:
  LTempDraftNumberChange(const LQZTempRecordStorage& store, LShortString& key) : m_store(store), m_key(key) {}
  bool Apply(LDataRecord& record) override {
    int64_t n = 0;
    if (!record.ReadInt64ForChange("DraftNumber", 1, &n)) return false;
    for (;; ++n) {
      if (n == INT64_MAX) return false;
      LFormatShortText(m_key, "DFT%lld", static_cast<long long>(n));
      if (!m_store.Find(m_key.c_str())) break;
    }
    record.SetInt64("DraftNumber", n + 1);
    return true;
  }

 private:
  const LQZTempRecordStorage& m_store;
  LShortString& m_key;
};

}  // namespace

bool AssignTempDraftInvoiceNumber(LProfile& profile, LInvoiceRecord& invoice) {
  LShortString misc, key;
  if (!profile.m_tempInvoices || !LOpenMiscTable(profile, misc)) return false;
  LTempDraftNumberChange change(*profile.m_tempInvoices, key);
  if (!LChangeRecordLocked(misc.c_str(), kMiscInvoice, change)) return false;
  // Add loads the new, empty stored record; the invoice's fields are kept and copied into it.
  LDataRecord fields;
  fields.CopyFields(invoice);
  if (!profile.m_tempInvoices->Add(&invoice, key.c_str())) return false;
  invoice.CopyFields(fields);
  (void)invoice.Commit();  // an in-memory store never reports a save to disk
  return true;
}
