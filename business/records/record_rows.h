#pragma once
// Stored records as the lists and look-ups show them: one plain value per record kind, filled from
// the record by the one reader of that kind, so a page or a window only formats what it is given.
// Each field is read as the record's getters read it (data_record.h), with the default named
// beside it; a missing record reads as the defaults.
//
// Thread safety: reentrant; the records and values belong to the calling thread.

#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/os/fresh_memory.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

// A document of any kind (invoice, sales order, quote, credit note, bill, purchase order, or a
// recurring template of one) as its list shows it. Texts are as stored, "" when missing.
struct LDocumentListRow {
  LShortString date;
  LShortString customer;
  LShortString supplier;
  LShortString orderNumber;  // OrderNumber
  LShortString customerPO;   // CustomerPO
  LShortString quoteNumber;  // QuoteNumber
  LShortString salesPerson;  // SalesPerson
  LShortString recurStart;   // RecurStart: a template's first date
  LShortString recurLast;    // RecurLast: the last date it was recorded
  int32_t recurInterval = 2;  // RecurInterval, default 2
  int32_t status = 0;         // Status, default 0
  int64_t total = 0;          // Total, default 0
  bool draftMark = false;     // IsDraft, default false: the mark of the kinds whose keys do not say
};
void LReadDocumentListRow(const LDataRecord& document, LDocumentListRow& out);
// Only the date and the customer of the row, what a list filters on; the rest is left as it was.
void LReadDocumentListFilterFields(const LDataRecord& document, LDocumentListRow& out);

// A customer payment (Payments) or a bill payment (BillPayments) as its list and its form show
// it. Texts are as stored, "" when missing, but for the deposit account.
struct LPaymentListRow {
  LShortString date;
  LShortString customer;
  LShortString supplier;
  LShortString method;          // PaymentMethod: a customer payment's
  LShortString billMethod;      // BillPaymentMethod: a bill payment's
  LShortString reference;       // PayRefNumber
  LShortString depositAccount;  // DepositAccount, "Checking Account" when missing
  LLongString bills;            // BillNumber: the comma list of the bills a bill payment pays
  int64_t amount = 0;           // Amount, default 0
  bool refund = false;          // IsRefund, default false
};
void LReadPaymentListRow(const LDataRecord& payment, LPaymentListRow& out);

// A text of a payment summary: terminated, never null ("" when empty), kept by the summaries it
// belongs to (a summary is only as long-lived as the list that holds it). Reads, compares and
// converts as the std::string it stands for.
class LSummaryText {
 public:
  LSummaryText() = default;
  explicit LSummaryText(const char* kept) : m_text(kept ? kept : "") {}
  const char* c_str() const { return m_text; }
  size_t size() const { return strlen(m_text); }
  bool empty() const { return m_text[0] == 0; }
  operator std::string_view() const { return m_text; }  // NOLINT: implicit by design
  operator std::string() const { return m_text; }       // NOLINT: implicit by design

  friend bool operator==(const LSummaryText& a, const LSummaryText& b) { return strcmp(a.m_text, b.m_text) == 0; }
  friend bool operator==(const LSummaryText& a, const char* b) { return b && strcmp(a.m_text, b) == 0; }
  friend bool operator==(const LSummaryText& a, std::string_view b) { return std::string_view(a.m_text) == b; }
  friend std::string operator+(const LSummaryText& a, std::string_view b) { return std::string(a.m_text).append(b); }
  friend std::string operator+(std::string a, const LSummaryText& b) { return a.append(b.m_text); }
  friend std::ostream& operator<<(std::ostream& out, const LSummaryText& text);

 private:
  const char* m_text = "";
};

// A customer payment or a bill payment as its list shows and orders it, from the figures its
// table's look-up table keeps (LReadDocumentFigures), read as LReadPaymentListRow reads the record.
struct LPaymentSummary {
  LSummaryText key;
  LTime day = 0;  // Date at local midnight, as the list filter reads it; 0 without one
  LSummaryText date;
  LSummaryText customer;
  LSummaryText supplier;
  LSummaryText method;      // PaymentMethod
  LSummaryText billMethod;  // BillPaymentMethod
  LSummaryText reference;   // PayRefNumber
  LSummaryText bills;       // BillNumber
  // InvoiceNumber, when the payment stores its InvoiceAmounts: then it is the list of the invoices
  // the payment names. A payment of an older book without them has its invoices worked out from
  // the whole record (GetPaymentInvoiceNumbers).
  LSummaryText invoices;
  bool invoicesStored = false;
  int64_t amount = 0;
  bool refund = false;
};

// The summaries of a table's payments: many at once, so kept in a large block of their own, in
// whole huge pages from 1 MB (filled in at one fault for every 2 MB).
using LPaymentSummaries = std::vector<LPaymentSummary, LHugePageAllocator<LPaymentSummary>>;

// Whether summary a's key comes before b's in the key order of a table scan (LRecordKeyBefore).
bool LPaymentSummaryKeyBefore(const LPaymentSummary& a, const LPaymentSummary& b);

// Every record of paymentsFolder (Payments or BillPayments) by day, those of one day in key
// order, from its look-up table alone. The answer is kept for the process and shared by its
// callers until the table's next change. Null when the look-up table cannot be used: the caller
// then reads the records.
std::shared_ptr<const LPaymentSummaries> LPaymentSummariesOf(const char* paymentsFolder);

// The records of Payments whose Date falls in one of the months from start to end (stored date
// texts), in the order of LPaymentSummariesOf, from the months' part of the look-up table alone
// (kept for the process, as LPaymentSummariesOf keeps its answer, until the table's next change).
// The months are whole: the caller still compares each day with its range. Null when the range cannot be read so (see LReadDocumentFiguresInMonths): the
// caller then takes LPaymentSummariesOf.
std::shared_ptr<const LPaymentSummaries> LPaymentSummariesInMonths(const char* paymentsFolder,
                                                                              const char* start, const char* end);

// Every record of paymentsFolder read from its file, in the order of a table scan, for a book
// whose look-up table cannot be used: each field as LReadPaymentListRow reads it, the invoices
// left to be worked out from the record (invoicesStored false).
std::shared_ptr<const LPaymentSummaries> LPaymentSummariesOfRecords(const char* paymentsFolder);

// A customer or a supplier as its list, its pages and the look-ups show it. Texts are as stored
// and whole, "" when missing, but for the group; numbers as stored, with the defaults named.
struct LContactSummary {
  LShortString name;           // Name: a supplier's name (a customer is named by its key)
  LLongString contact;         // Contact
  LLongString contactFirst;    // ContactFirst
  LLongString fullAddress;     // FullAddress: the mailing address as one text
  LLongString vrn;             // CustomerVRN: the tax registration number
  LLongString phone;           // Phone
  LLongString phone2;          // Phone2
  LLongString fax;             // Fax
  LLongString email;           // Email
  LLongString additionalInfo;  // AdditionalInfo
  LLongString fullShipAddress; // FullShipAddress: the shipping address as one text
  LLongString notes;           // Notes
  int64_t openingBalance = 0;  // OpeningBalance, default 0
  int64_t balance = 0;         // Balance, default 0
  LLongString oldestDue;       // OldestDue: the date of the oldest document still owed
  LLongString lastInvoice;     // LastInvoice: a customer's last invoice
  LShortString lastOrder;      // LastOrder: a supplier's last order
  LLongString salesPerson;     // SalesPerson
  LShortString group;          // Group, "Default" when missing
  int32_t tax = 0;             // Tax: 1 when exempt from tax
  int32_t active = 1;          // Active, default 1: 0 when the customer is no longer active
  int32_t preferredMethod = 0; // PreferredMethod: 1 print, 2 e-mail, 3 fax, 4 record, 5 pay, else the default
  int32_t paymentTerms = 2;    // PaymentTerms, default 2: 1 cash on delivery, 2 pay in days
  int32_t paymentTermsDays = 30;  // PaymentTermsDays, default 30
};
void LReadContactSummary(const LDataRecord& contact, LContactSummary& out);

// An item (Items) as its list, its look-ups and the item table of the document pages show it.
struct LItemRow {
  LLongString description;     // Description, "" when missing
  int64_t value = 0;           // Value: the price in minor units of its digits
  int64_t cost = 0;            // Cost
  int32_t valueDigits = -1;    // ValueDigits, -1 when missing: the business's currency digits
  int32_t costDigits = -1;     // CostDigits, -1 when missing
  int32_t taxRate = 0;         // TaxRate: 0 the default rate, 1 none, n + 1 the rate of slot n
  double quantity = 0;         // Quantity, 0 when missing or empty
  double warnQuantity = 0;     // WarnQuantity, 0 when missing or empty
  bool managesInventory = false;  // ManageInventory is not 0
  LShortString lastUsed;       // LastUsed: the date of its last document
};
void LReadItemRow(const LDataRecord& item, LItemRow& out);

// A ledger account (Accounts) as the account list, its edit page and the allocation rows show it.
// The flags are the stored numbers, 0 when missing: 1 is set (a reader that takes any other
// number for set says so).
struct LLedgerAccountRow {
  LShortString description;    // Description, "" when missing
  int32_t type = 0;            // Type, 0 when missing
  int32_t deleted = 0;         // Deleted
  int32_t header = 0;          // Header
  int32_t cash = 0;            // Cash
  int32_t taxIncluded = 0;     // TaxIncluded; when missing 1 for Type 5, else 0
  int32_t classification = 0;  // Classification
  int64_t openingBalance = 0;  // OpeningBalance, 0 when missing
  int64_t totalBalance = 0;    // TotalBalance: the balance the ledger's lines add up to
  int32_t used = 0;            // IsAccountUsed: not 0 once a ledger line names the account
};
void LReadLedgerAccountRow(const LDataRecord& account, LLedgerAccountRow& out);

// The business's name as its Company settings record holds it; "" when it has none. Reads
// without creating anything. The second reads it from a Company record the caller read.
void LReadCompanyName(const LProfile& profile, LShortString& out);
void LReadCompanyName(const LDataRecord& company, LShortString& out);

// The business's Company settings record as the document pages take their defaults from it.
struct LCompanyDetails {
  LShortString name;           // Name
  LLongString address;         // Address: the business's mailing address
  LLongString shippingAddress; // ShippingAddress, "" when the business ships from its address
  // PaymentMethodsList: the comma list of the payment methods offered, "Cash,Check,Credit Card,
  // Bank Deposit,Other" when missing
  LLongString paymentMethods;
};
// Reads without creating anything; a business without the record reads as the defaults.
void LReadCompanyDetails(const LProfile& profile, LCompanyDetails& out);

// The e-mail address of the customer named name, as stored; "" when it has none. False, out
// empty, when there is no such customer (an empty name names none).
bool LReadCustomerEmail(const LProfile& profile, const char* name, LShortString& out);
