#pragma once
// Customers: the values of the customer window's three pages, the operation that checks and saves
// them (the pages' OK steps), and the customer figures the pages and the document code share.
//
// SaveCustomer answers with an LOperationOutcome: saved; refused at a control of the Customer
// page (17601 name, 17621 fax, 17623 e-mail), the Other page (18611 days, 18613 salesperson,
// 18617 group) or the Info page (19600 opening balance); or one of two questions: the rename
// (kChangeCustomerName) and the recomputed balance (kCustomerBalanceUpdate). Every check and
// question comes before the first write.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <cstdint>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LDataRecord;
class LProfile;
class LWaitHandler;

// The Customer page.
struct LCustomerPageValues {
  LShortString name;  // trimmed by the operation
  LShortString contact;
  LShortString contactFirst;
  LLongString address;  // the whole mailing address text
  bool useForShipping = true;
  LShortString vrn;
  LShortString phone;
  LShortString phone2;
  LShortString fax;
  LShortString email;
  LShortString additionalInfo;
  bool active = true;
};

// The Other page; written only when the user opened it.
struct LCustomerOtherPageValues {
  bool opened = false;
  LLongString shipAddress;       // used when the mailing address is not the shipping address
  LShortString preferredMethod;  // "Default", "Email", "Fax", "Pay", "Record" or "Print"
  bool taxExempt = false;
  int32_t paymentTerms = 2;       // 1 COD, 2 pay in days
  int32_t paymentTermsDays = 30;  // 1 to 365
  LShortString salesPerson;       // created when it does not exist
  LLongString notes;
  LShortString group;             // created when it does not exist and is not "Default"
};

// The Info page (existing customers only); checked only when the user opened it.
struct LCustomerInfoPageValues {
  bool opened = false;
  LShortString openingBalance;  // as typed
};

struct LCustomerSheetValues {
  LCustomerPageValues customer;
  LCustomerOtherPageValues other;
  LCustomerInfoPageValues info;
  // What the sheet showed of the customer it edits (LRememberForm over CustomerFormFields, keyed
  // by the customer's name); empty: every value is written as it is (form_edits.h).
  LFormBase formBase;
};

// The fields of the customer sheet as its saves compare them, named by their labels, each with
// the customer window's control and the page's field that show it.
const std::vector<LFormField<LCustomerSheetValues>>& CustomerFormFields();
// The page's fields that its own code reads as well: the name (for the rename and its
// refusals), the terms and their days (checked before they are read).
inline constexpr int kCustomerPageName = 2001, kCustomerPageTerms = 4003, kCustomerPageDays = 4004;
// The table's layouts against LCustomerSheetValues and each of its pages: the form does not show
// which pages were opened and the form base.
std::vector<LFormTableLayout> CustomerFormLayouts();

// The stored customer name as the sheet's values, every page opened (the opening balance as
// money text). False when there is no such customer.
bool ReadCustomerSheetValues(LProfile& profile, const char* name, LCustomerSheetValues& values);

// The OK of the customer sheet. name is in/out: empty for a new customer, else the customer
// being edited; on kSaved it holds the customer's final name. A rename runs RenameCustomer with
// the waiter (may be null); its failure is returned as it is. With a form base for the customer,
// only the fields the sheet changed are written, under the business's form-edit lock, and a
// field another save changed as well is refused by name.
LOperationOutcome SaveCustomer(LWaitHandler* waiter, LProfile& profile, const LCustomerSheetValues& values,
                               const LAnswers& answers, LShortString& name);

// The preferred method's item title for a stored PreferredMethod: 1 "Print", 2 "Email", 3 "Fax",
// 4 "Record", 5 "Pay", anything else "Default"; and back (unknown titles give 0).
const char* PreferredMethodTitle(int method);
int PreferredMethodFromTitle(const char* title);

// The customer's documents summed: plus every recorded invoice's Total, minus every payment's
// Amount (plus a refund's Amount when includeRefunds, else refunds are left out), minus every
// credit note's Total; Customer compared ignoring ASCII case. Drafts and the opening balance are
// not included. 0 for an empty name.
int64_t CalculateCustomerBalance(const LProfile& profile, const char* customer, bool includeRefunds);

// The customer's Tax is 1; a missing customer is not exempt.
bool IsCustomerTaxExempt(const LProfile& profile, const char* customer);

// What a document form takes from the customer chosen on it.
struct LCustomerDocumentDefaults {
  int32_t paymentTerms = 2;  // 0 and 1 as stored, anything else 2 (pay in days)
  int32_t paymentTermsDays = 30;
  LShortString salesPerson;
  bool taxExempt = false;  // Tax is 1
  // The billing and the shipping address as one text each (LBuildAddressBlock).
  LLongString address;
  LLongString shippingAddress;
};
// The defaults of the customer named name, changing nothing (a full-address field that is
// missing is built, not stored). False when there is no such customer (an empty name names none).
bool ReadCustomerDocumentDefaults(LProfile& profile, const char* name, LCustomerDocumentDefaults& out);

// The ISO code of the country MatchCountryName finds in the address (its first 259 bytes), else
// the business's CountryCode.
void AddressCountryCode(const LProfile& profile, const char* address, LShortString& out);

// One row of the Info page's invoice search.
struct LCustomerInvoiceRow {
  LShortString date;         // as stored
  LShortString number;       // the record key
  LShortString salesPerson;
  int64_t total = 0;
  bool draft = false;
  bool workingDraft = false;  // a form's working draft, which no list of a web page shows
};

// The customer's invoices (Customer equal ignoring ASCII case): the recorded ones in table order,
// then the drafts. The waiter (may be null) is asked before each table; true when it cancelled.
bool ListCustomerInvoices(LWaitHandler* waiter, const LProfile& profile, const char* customer,
                          std::vector<LCustomerInvoiceRow>& rows);

// True when the customer named name owes something (Balance above 0): deleting it is asked about
// first.
bool HasOutstandingBalance(LProfile& profile, const char* name);

// The customer list's delete of the customer named name: failed when its record could not be
// deleted; a customer that does not exist is no error.
LOperationOutcome DeleteCustomer(LProfile& profile, const char* name);
