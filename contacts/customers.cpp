// The customer sheet's OK steps in page order (Customer, Other, Info), then the shared customer
// figures.
#include "contacts/customers.h"

#include <strings.h>

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/customer_balance.h"
#include "business/documents/document_deletion.h"
#include "business/documents/working_drafts.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/record_keys.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "contacts/account_opening.h"
#include "contacts/customer_rename.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/country_codes.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"

namespace {

constexpr int32_t kCustomersNameControl = 17601;
constexpr int32_t kFaxControl = 17621;
constexpr int32_t kCustomersEmailControl = 17623;
constexpr int32_t kCustomersDaysControl = 18611;
constexpr int32_t kSalesPersonControl = 18613;
constexpr int32_t kGroupControl = 18617;
constexpr int32_t kCustomersOpeningControl = 19600;

const char kBadKeyText[] = "A name cannot hold control characters or the characters / and \\.";

// The Info page's recomputation, made before anything is written.
struct LBalanceCheck {
  // Set when the typed or recomputed figures differ from the record, and cleared again when the
  // user answers No. SaveCustomerValues writes the balance only while it is true.
  bool needed = false;
  int64_t opening = 0;     // a: typed
  int64_t documents = 0;   // b: from the documents
  int64_t stored = 0;      // c: stored OpeningBalance
  int64_t seenBalance = 0; // the Balance the documents were summed against
};

// Sums the documents with the Balance unchanged from before to after the scan, so the sum and
// the Balance describe one moment (three tries; the last is taken as it is).
void SumAgainstBalance(const LProfile& profile, const char* name, LBalanceCheck& check) {
  // A Balance move during the scan shows as two different readings. With 500 before and 700 after,
  // the sum may or may not hold the document behind the 200, so the pass is repeated. Each pass
  // overwrites documents, seenBalance and stored together.
  for (int attempt = 0; attempt < 3; ++attempt) {
    LDataRecord before, after;
    (void)before.Load(profile.m_customers->Folder(), name);
    // Refunds are counted here, since money paid back raises what the customer owes.
    check.documents = CalculateCustomerBalance(profile, name, true);
    (void)after.Load(profile.m_customers->Folder(), name);
    check.seenBalance = after.GetInt64(kCustomerBalance, 0);
    check.stored = after.GetInt64("OpeningBalance", 0);
    if (before.GetInt64(kCustomerBalance, 0) == check.seenBalance) return;
  }
}

// OpeningBalance = a and Balance = a + b under the customer's lock; a move that another process
// made since the documents were summed is kept on top.
class LInfoBalanceChange : public LRecordChange {
 public:
  // The change keeps the caller's pointers and a reference to the check, so the name buffer and
  // the LBalanceCheck must outlive the locked change and stay unmodified while it runs.
  LInfoBalanceChange(const char* folder, const char* key, const LBalanceCheck& check)
      : m_folder(folder), m_key(key), m_check(check) {}
  // With opening 1000, documents 5000 and a seen Balance of 5500, target is 6000. If the record
  // holds 5700 by now, since is 200 and the Balance becomes 6200, so the other process's move is
  // not lost.
  bool Apply(LDataRecord& record) override {
    // A customer deleted since the checks must not get balance fields again.
    if (!LRecordExists(m_folder, m_key)) return false;
    int64_t target = 0, since = 0, balance = 0;
    // All three sums are checked before a field is set, so an overflow leaves both OpeningBalance
    // and Balance as they were.
    if (__builtin_add_overflow(m_check.opening, m_check.documents, &target) ||
        __builtin_sub_overflow(record.GetInt64(kCustomerBalance, 0), m_check.seenBalance, &since) ||
        __builtin_add_overflow(target, since, &balance))
      return false;
    // Read under the lock and before it is overwritten: the caller needs the exact difference to
    // move the receivables account by the same amount.
    m_previousOpening = record.GetInt64("OpeningBalance", 0);
    record.SetInt64("OpeningBalance", m_check.opening);
    record.SetInt64(kCustomerBalance, balance);
    return true;
  }
  int64_t m_previousOpening = 0;

 private:
  const char* m_folder;
  const char* m_key;
  const LBalanceCheck& m_check;
};

// Gives the invoice method that will be in force after the save. The page's choice counts if the
// Other page was opened, otherwise the stored one. A new customer without that page gets Default,
// which requires neither a fax number nor an email address.
void StoredPreferredTitle(const LDataRecord& record, bool exists, const LCustomerOtherPageValues& other,
                          LShortString& out) {
  if (other.opened)
    out = other.preferredMethod;
  else
    out = exists ? PreferredMethodTitle(record.GetInt("PreferredMethod", 0)) : "Default";
}

// Saved means here only that the key raised no objection; nothing has been written. The caller
// passes the control and field so that the refusal points at the right box.
LOperationOutcome CheckKey(const char* folder, const char* name, int32_t control, const char* field,
                           const char* tooLong) {
  switch (LCheckRecordKey(folder, name)) {
    case LKeyCheck::kBadCharacter: return LOperationOutcome::Refused(control, field, kBadKeyText);
    case LKeyCheck::kTooLong: return LOperationOutcome::Refused(control, field, tooLong);
    default: return LOperationOutcome::Saved();
  }
}

// Makes sure that a name chosen on the Other page has a record in its own table. An existing
// record is left untouched, so Type is set to 0 on new groups only.
bool EnsureRecord(const LProfile& profile, const char* table, const char* key, bool groupType) {
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, table)) return false;
  if (LRecordExists(folder, key)) return true;
  LDataRecord record;
  record.CreateIn(folder);
  record.SetKey(key);  // a new key: saved even without fields
  if (groupType) record.SetInt("Type", 0);
  return record.Commit();
}

}  // namespace

// These numbers are what the PreferredMethod field stores. 0 and any unknown number read as
// Default.
const char* PreferredMethodTitle(int method) {
  switch (method) {
    case 1: return "Print";
    case 2: return "Email";
    case 3: return "Fax";
    case 4: return "Record";
    case 5: return "Pay";
    default: return "Default";
  }
}

// The inverse of PreferredMethodTitle: "Fax" stands at index 2 and gives 3. The order of kTitles
// must therefore follow the cases of that switch. The comparison is exact, and null, "Default" or
// an unknown title gives 0.
int PreferredMethodFromTitle(const char* title) {
  static const char* const kTitles[] = {"Print", "Email", "Fax", "Record", "Pay"};
  for (int i = 0; i < 5; ++i) {
    if (title && strcmp(title, kTitles[i]) == 0) return i + 1;
  }
  return 0;
}

// The "Prefers Invoices By" choices of the page, which names Record "Record Only".
static std::string PreferredMethodOnPage(std::string_view method) {
  return method == "Record" ? "Record Only" : method.empty() ? "Default" : std::string(method);
}
// "Record Only" has to be turned back before saving: PreferredMethodFromTitle does not know that
// text and would store 0, which is Default.
static std::string PreferredMethodOfPage(std::string_view choice) {
  return choice == "Record Only" ? "Record" : choice.empty() ? "Default" : std::string(choice);
}

// The one description of the sheet's fields, shared by the merge in SaveCustomer, the text check
// in SaveCustomerValues and CustomerFormLayouts. The list is built on the first call and kept for
// the life of the process, so the returned reference stays valid.
const std::vector<LFormField<LCustomerSheetValues>>& CustomerFormFields() {
  using V = LCustomerSheetValues;
  using B = LFormBinding;
  static const std::vector<LFormField<V>> fields = [] {
    std::vector<LFormField<V>> all = {
        LFormBound<V>("Customer Name", {LFormBind(B::kTrimmedText, 17601, &V::customer, &LCustomerPageValues::name)
                                            .OnPage(kCustomerPageName)})};
    LAppendContactFormFields(all, &V::customer, {17603, 17605, 17611, 17613, 17617, 17619, 17621, 17623, 17629},
                             {2002, 2003, 2004, 2015, 2005, 2006, 2007, 2008, 2013});
    // The page has no check box: an empty shipping address is the mailing address.
    all.push_back(LFormBound<V>(
        "Shipping Address", {LFormBind(B::kCheck, 17610, &V::customer, &LCustomerPageValues::useForShipping).OnPage(-1),
                             LFormBind(B::kMultiLine, 18603, &V::other, &LCustomerOtherPageValues::shipAddress)
                                 .OnPage(4000)}));
    all.push_back(LFormBound<V>(
        "Active", {LFormBind(B::kCheck, 17630, &V::customer, &LCustomerPageValues::active).OnPage(2014)}));
    // The sheet and the page word one choice differently, so the plain binding gets no page
    // control and a separate page view translates in both directions.
    all.push_back(LFormBound<V>(
        "Prefers Invoices By",
        {LFormBind(B::kChoice, 18606, &V::other, &LCustomerOtherPageValues::preferredMethod).OnPage(-1),
         LFormPageView<V>(
             B::kChoice, 4001, [](const V& v, std::string& out) { out = PreferredMethodOnPage(v.other.preferredMethod.View()); },
             [](V& v, std::string_view text) { v.other.preferredMethod = PreferredMethodOfPage(text); })}));
    all.push_back(LFormBound<V>(
        "Tax Exempt", {LFormBind(B::kCheck, 18608, &V::other, &LCustomerOtherPageValues::taxExempt).OnPage(4002)}));
    // The page's terms pull-down goes by its items' texts; it shows no choice for terms of 0.
    all.push_back(LPaymentTermsFormField<V>(
        &V::other, 18609, 18611, kCustomerPageDays,
        {LFormPageView<V>(
            B::kChoice, kCustomerPageTerms,
            [](const V& v, std::string& out) {
              const LTermsChoice choice = LTermsChoiceOf(v.other.paymentTerms);
              out = choice == LTermsChoice::kNone ? "" : choice == LTermsChoice::kCashOnDelivery ? "COD" : "Pay in Days";
            },
            [](V& v, std::string_view text) { v.other.paymentTerms = text == "Pay in Days" ? 2 : 1; })}));
    all.push_back(LFormBound<V>(
        "Salesperson", {LFormBind(B::kTrimmedText, 18613, &V::other, &LCustomerOtherPageValues::salesPerson).OnPage(4005)}));
    all.push_back(LFormBound<V>(
        "Customer Notes", {LFormBind(B::kMultiLine, 18615, &V::other, &LCustomerOtherPageValues::notes).OnPage(4006)}));
    all.push_back(LFormBound<V>(
        "Customer Group", {LFormBind(B::kText, 18617, &V::other, &LCustomerOtherPageValues::group).OnPage(4007)}));
    all.push_back(LFormBound<V>(
        "Opening Balance",
        {LFormBind(B::kTrimmedText, 19600, &V::info, &LCustomerInfoPageValues::openingBalance).OnPage(5001)}));
    return all;
  }();
  return fields;
}

std::vector<LFormTableLayout> CustomerFormLayouts() {
  using V = LCustomerSheetValues;
  // These members are state of the sheet rather than something the user fills in, and no entry of
  // CustomerFormFields binds them. They are named here so that the layouts can account for them.
  const std::vector<LFormSpan> notShown = {LFormSpanOf(&V::other, &LCustomerOtherPageValues::opened),
                                           LFormSpanOf(&V::info, &LCustomerInfoPageValues::opened),
                                           LFormSpanOf(&V::formBase)};
  return {LFormOuterLayoutOf<V>("LCustomerSheetValues",
                                {LFormSpanOf(&V::customer), LFormSpanOf(&V::other), LFormSpanOf(&V::info)}, notShown),
          LFormPartLayoutOf("LCustomerPageValues", CustomerFormFields(), &V::customer, notShown),
          LFormPartLayoutOf("LCustomerOtherPageValues", CustomerFormFields(), &V::other, notShown),
          LFormPartLayoutOf("LCustomerInfoPageValues", CustomerFormFields(), &V::info, notShown)};
}

// The values are reset first, so a false result leaves defaults and nothing of a customer read
// earlier. SaveCustomer also uses this to read the stored state its edits are merged with.
bool ReadCustomerSheetValues(LProfile& profile, const char* name, LCustomerSheetValues& values) {
  values = LCustomerSheetValues();
  LDataRecord record;
  if (!profile.m_customers || !name || !*name || !record.Load(profile.m_customers->Folder(), name)) return false;
  LCustomerPageValues& page = values.customer;
  page.name = name;
  LReadContactFields(record, page);
  LReadTextField(record, "CustomerVRN", page.vrn);
  // Records without the field count as active, and on the next line as shipping to the mailing
  // address.
  page.active = record.GetInt("Active", 1) != 0;
  page.useForShipping = record.GetInt("UseForShipping", 1) != 0;
  LCustomerOtherPageValues& other = values.other;
  other.opened = true;
  // When shipping goes to the mailing address the box stays empty, although SaveCustomerValues
  // keeps a copy of that address in FullShipAddress.
  if (!page.useForShipping) LReadTextField(record, "FullShipAddress", other.shipAddress);
  other.preferredMethod = PreferredMethodTitle(record.GetInt("PreferredMethod", 0));
  LReadTermsFields(record, other);
  LReadTextField(record, "SalesPerson", other.salesPerson);
  LReadTextField(record, "Notes", other.notes);
  LShortString group;
  record.GetString("Group", "Default", group);
  other.group = group;
  LReadInfoFields(profile, record, values.info);
  record.Reset();
  return true;
}

static LOperationOutcome SaveCustomerValues(LWaitHandler* waiter, LProfile& profile, const LCustomerSheetValues& values,
                                            const LAnswers& answers, LShortString& name);

// An existing customer whose sheet was filled from its record goes through the merge with what is
// stored now. A new customer, a form base that belongs to another name, or a record deleted
// meanwhile leaves nothing to merge with, and the values are saved as they stand.
LOperationOutcome SaveCustomer(LWaitHandler* waiter, LProfile& profile, const LCustomerSheetValues& values,
                               const LAnswers& answers, LShortString& name) {
  if (!profile.m_customers || !values.formBase.IsFor(name.c_str()) ||
      !LRecordExists(profile.m_customers->Folder(), name.c_str()))
    return SaveCustomerValues(waiter, profile, values, answers, name);
  // The callbacks hold name by reference. It is the old key until SaveCustomerValues has carried
  // out a rename, so the stored values are read under the key the record still has.
  return LSaveFormEdits(
      CustomerFormFields(), profile.DataFolder(), "customer", values,
      [&](LCustomerSheetValues& stored) { return ReadCustomerSheetValues(profile, name.c_str(), stored); },
      // The pages the sheet did not open keep what is stored.
      [](LCustomerSheetValues& merged, const LCustomerSheetValues& stored) {
        if (!merged.other.opened) merged.other = stored.other;
        if (!merged.info.opened) merged.info = stored.info;
      },
      [&](const LCustomerSheetValues& sheet) { return SaveCustomerValues(waiter, profile, sheet, answers, name); });
}

// All checks and questions come before the first write, so a refusal or a question leaves the data
// unchanged. After a question the caller runs the whole save again with the answer, and every
// check is repeated. On entry name is the stored key, or empty for a new customer; it becomes the
// new key once a rename has succeeded.
static LOperationOutcome SaveCustomerValues(LWaitHandler* waiter, LProfile& profile, const LCustomerSheetValues& values,
                                            const LAnswers& answers, LShortString& name) {
  if (!profile.m_customers) return LOperationOutcome::Failed("The business is not open.");
  const char* folder = profile.m_customers->Folder();
  const LCustomerPageValues& page = values.customer;
  const LCustomerOtherPageValues& other = values.other;

  const LOperationOutcome broken = LRefuseBrokenFormText(CustomerFormFields(), values, false);
  if (!broken.IsSaved()) return broken;

  // ---- Customer page checks.
  LShortString newName;
  // The trimmed name serves as the key, so typing "Smith " for the customer "Smith" is not a
  // rename.
  LTrimmedCopy(page.name.c_str(), newName);
  if (newName.IsEmpty()) return LOperationOutcome::Refused(kCustomersNameControl, "Name", "Please enter the customer name.");
  if (IsCustomerNameTooLong(profile, newName.c_str()))
    return LOperationOutcome::Refused(kCustomersNameControl, "Name", "Customer name is too long");
  if (LOperationOutcome bad = CheckKey(folder, newName.c_str(), kCustomersNameControl, "Name", "Customer name is too long");
      !bad.IsSaved())
    return bad;

  LDataRecord stored;
  // An empty name or a record that cannot be loaded makes this the save of a new customer, which
  // must then pass the check for a taken name below.
  const bool exists = !name.IsEmpty() && stored.Load(folder, name.c_str());
  const bool renaming = exists && !(newName == name);
  if (renaming) {
    LOperationOutcome asked;
    if (!LConfirmRename(answers, LQuestion::kChangeCustomerName, "customer", name.c_str(), newName.c_str(),
                        "Change Customer Name", &asked))
      return asked;
  }
  LShortString preferred, fax, email;
  StoredPreferredTitle(stored, exists, other, preferred);
  LTrimmedCopy(page.fax.c_str(), fax);
  LTrimmedCopy(page.email.c_str(), email);
  // This works on the stored preference too: clearing the fax number on the first page is refused
  // for a customer set to Fax even if the Other page was never opened.
  if (fax.IsEmpty() && preferred == "Fax")
    return LOperationOutcome::Refused(kFaxControl, "Fax",
                                      "Preference Method in the Other Tab was set to Fax.  Please enter a valid fax no.");
  if (!email.IsEmpty() && !LIsValidEmailList(email.c_str()))
    return LOperationOutcome::Refused(
        kCustomersEmailControl, "Email", "Email address is not valid. Email addresses must be in the form: name@example.com.");
  if (email.IsEmpty() && preferred == "Email")
    return LOperationOutcome::Refused(
        kCustomersEmailControl, "Email",
        "Preference Method in the Other Tab was set to Email.  Please enter a valid email address.");
  // Checked for new customers only. A rename to a taken name is left to RenameCustomer, which can
  // tell another customer from the half-made copy of an interrupted rename of the same two names.
  if (!exists && LRecordExists(folder, newName.c_str()))
    return LOperationOutcome::Refused(kCustomersNameControl, "Name", "A customer with the same name already exists.");

  // ---- Other page checks.
  LShortString salesPerson, group;
  if (other.opened) {
    // Both ends are allowed, and the range applies whichever payment terms are chosen.
    if (other.paymentTermsDays < 1 || other.paymentTermsDays > 365)
      return LOperationOutcome::Refused(kCustomersDaysControl, "PaymentTermsDays", "Please only enter number from 1 to 365.");
    LTrimmedCopy(other.salesPerson.c_str(), salesPerson);
    group = other.group;
    LShortString table;
    if (!salesPerson.IsEmpty() && profile.m_salesPeople) {
      if (LOperationOutcome bad = CheckKey(profile.m_salesPeople->Folder(), salesPerson.c_str(), kSalesPersonControl,
                                           "SalesPerson", "The salesperson name is too long.");
          !bad.IsSaved())
        return bad;
    }
    // An empty group and "Default" have no record of their own, so there is no key to check. The
    // write step below leaves out the same two.
    if (!group.IsEmpty() && !(group == "Default") && profile.m_dataStore &&
        profile.m_dataStore->TablePath(table, "CustomerGroups")) {
      if (LOperationOutcome bad =
              CheckKey(table, group.c_str(), kGroupControl, "Group", "The customer group name is too long.");
          !bad.IsSaved())
        return bad;
    }
  }

  // ---- Info page check and question.
  LBalanceCheck balance;
  if (exists && values.info.opened) {
    // An empty box is 0; anything else must be a well-formed amount.
    if ((!values.info.openingBalance.IsEmpty() && !IsValidAmountText(profile, values.info.openingBalance.c_str())) ||
        !profile.ParseMoneyChecked(values.info.openingBalance.c_str(), &balance.opening))
      return LOperationOutcome::Refused(kCustomersOpeningControl, "OpeningBalance", "Wrong Opening Balance");
    // The sum has to be taken under the old name: the rename has not run yet, and the documents
    // still carry that name.
    SumAgainstBalance(profile, name.c_str(), balance);
    int64_t target = 0;
    // An overflow is caught here as a wrong entry, before anything is written. LInfoBalanceChange
    // checks again, because the Balance may have moved by then.
    if (__builtin_add_overflow(balance.opening, balance.documents, &target))
      return LOperationOutcome::Refused(kCustomersOpeningControl, "OpeningBalance", "Wrong Opening Balance");
    // Either difference is enough. With opening 1000 typed and stored, documents 5000 and a
    // Balance of 5500, the target 6000 differs from 5500 and the question is asked.
    balance.needed = balance.opening != balance.stored || target != balance.seenBalance;
    if (balance.needed) {
      switch (answers.Get(LQuestion::kCustomerBalanceUpdate)) {
        case LAnswer::kUnasked:
          return LOperationOutcome::Ask(LQuestion::kCustomerBalanceUpdate,
                                        "Quillmere Accounting Software has recalculated the balance of this customer "
                                        "and the due balance has been corrected. Do you want to save this new balance "
                                        "figure?",
                                        "Customer Balance Update", "Save (Recommended)", "Discard");
        // No still saves the other pages, but it leaves both OpeningBalance and Balance alone, so
        // a newly typed opening balance is dropped as well.
        case LAnswer::kNo: balance.needed = false; break;
        case LAnswer::kYes: break;
      }
    }
  }
  stored.Reset();

  // ---- Writes: the rename, the Customer page, the Other page, the Info page.
  if (renaming) {
    // The rename goes first because every later write uses the new key. If it does not complete,
    // name keeps the old key and the caller can repeat the save with the same names, which
    // continues the rename.
    LOperationOutcome renamed = RenameCustomer(waiter, profile, name.c_str(), newName.c_str());
    if (!renamed.IsSaved()) return renamed;
  }
  // From here on the caller holds the new key too, even if a later write fails, because the old
  // record may be gone already.
  name = newName;
  LShortString country;
  AddressCountryCode(profile, page.address.c_str(), country);
  LDataRecord record;
  // The record need not exist yet; for a new customer the Commit below creates it. Only the fields
  // set here change: Balance and OpeningBalance are left to the locked step at the end.
  record.Get(folder, name.c_str());
  LSetTrimmedField(record, "Contact", page.contact.c_str());
  LSetTrimmedField(record, "ContactFirst", page.contactFirst.c_str());
  record.SetString("FullAddress", page.address.View());
  record.SetString("CustomerCountryCode", country.c_str());
  LSetTrimmedField(record, "CustomerVRN", page.vrn.c_str());
  LSetTrimmedField(record, "Phone", page.phone.c_str());
  LSetTrimmedField(record, "Phone2", page.phone2.c_str());
  record.SetString("Fax", fax.c_str());
  record.SetString("Email", email.c_str());
  LSetTrimmedField(record, "AdditionalInfo", page.additionalInfo.c_str());
  record.SetString("UseForShipping", page.useForShipping ? "1" : "0");
  // The copy keeps the shipping address in step with the mailing address. Without the tick,
  // FullShipAddress changes only if the Other page was opened.
  if (page.useForShipping) record.SetString("FullShipAddress", page.address.View());
  record.SetString("Active", page.active ? "1" : "0");

  if (other.opened) {
    if (!page.useForShipping) {
      LShortString ship(other.shipAddress.View());  // the box is read into 260 bytes
      record.SetString("FullShipAddress", ship.c_str());
    }
    record.SetInt("PreferredMethod", PreferredMethodFromTitle(other.preferredMethod.c_str()));
    record.SetInt("Tax", other.taxExempt ? 1 : 0);
    record.SetInt("PaymentTerms", other.paymentTerms == 1 ? 1 : 2);
    record.SetInt("PaymentTermsDays", other.paymentTermsDays);
    // The salesperson's record is made before the customer is committed, so the customer is not
    // saved naming a salesperson whose record could not be made. The group below follows the same
    // order.
    if (!salesPerson.IsEmpty() && !EnsureRecord(profile, "SalesPerson", salesPerson.c_str(), false))
      return LOperationOutcome::Failed("The salesperson could not be saved.");
    record.SetString("SalesPerson", salesPerson.c_str());
    LShortString notes(other.notes.View());
    record.SetString("Notes", notes.c_str());
    if (!group.IsEmpty() && !(group == "Default") && !EnsureRecord(profile, "CustomerGroups", group.c_str(), true))
      return LOperationOutcome::Failed("The customer group could not be saved.");
    record.SetString("Group", group.c_str());
  }
  if (!record.Commit()) return LOperationOutcome::Failed("The customer could not be saved.");
  record.Reset();

  // The balance is a separate change under the record's lock. Written with the page fields above,
  // it could overwrite a move that another process made in the meantime.
  if (balance.needed) {
    LInfoBalanceChange change(folder, name.c_str(), balance);
    if (!LChangeRecordLocked(folder, name.c_str(), change))
      return LOperationOutcome::Failed("The customer's balance could not be saved.");
    // Raising the opening balance from 1000 to 1500 gives 500, and lowering it gives a negative
    // amount. A correction of Balance alone gives 0, and the account is not touched.
    const int64_t moved = balance.opening - change.m_previousOpening;
    if (moved != 0) {
      LDataRecord invoiceOptions;
      LShortString description, number;
      (void)LReadMiscRecord(profile, kMiscInvoice, invoiceOptions);
      GetCustomerReceivableAccount(invoiceOptions, profile, description);
      // If no account carries this description, the account step is skipped and the save still
      // succeeds.
      if (FindAccountByDescription(profile, description.c_str(), number) &&
          !AddToAccountOpeningBalance(profile, number.c_str(), moved))
        return LOperationOutcome::Failed("The receivables account's opening balance could not be saved.");
    }
    UpdateCustomerOldestDue(&profile, name.c_str());
  }
  return LOperationOutcome::Saved();
}

// Invoices and refunds add, payments and credit notes subtract; drafts and the opening balance are
// not part of the sum. Invoices of 10000, payments of 6000, a refund of 1000 and a credit note of
// 500 give 4500, or 3500 without refunds. A missing customer name gives 0.
int64_t CalculateCustomerBalance(const LProfile& profile, const char* customer, bool includeRefunds) {
  if (!customer || !*customer || !profile.m_dataStore) return 0;
  int64_t sum = 0;
  LShortString name, payments;
  // Reads a whole table and hands on the records whose Customer matches without regard to letter
  // case, so a document written for "SMITH" counts for "Smith". The cost grows with the table, not
  // with the customer's own documents.
  auto scan = [&](const char* folder, auto add) {
    LDataTableScan table(folder);
    for (; table.Record().IsBound(); table.Next()) {
      table.Record().GetString("Customer", "", name);
      if (strcasecmp(name.c_str(), customer) == 0) add(table.Record());
    }
  };
  if (profile.m_invoices)
    scan(profile.m_invoices->Folder(), [&](LDataRecord& r) { sum += r.GetInt64("Total", 0); });
  if (profile.m_dataStore->TablePath(payments, "Payments")) {
    scan(payments.c_str(), [&](LDataRecord& r) {
      // The direction comes from IsRefund and not from the sign of Amount.
      const int64_t amount = r.GetInt64("Amount", 0);
      if (!r.GetBool("IsRefund", false))
        sum -= amount;
      else if (includeRefunds)
        sum += amount;
    });
  }
  if (profile.m_creditNotes)
    scan(profile.m_creditNotes->Folder(), [&](LDataRecord& r) { sum -= r.GetInt64("Total", 0); });
  return sum;
}

// A customer without a readable record counts as taxable.
bool IsCustomerTaxExempt(const LProfile& profile, const char* customer) {
  LDataRecord record;
  return profile.m_customers && customer && *customer && record.Load(profile.m_customers->Folder(), customer) &&
         record.GetInt("Tax", 0) == 1;
}

// The defaults are set first, so a false result never leaves the values of a customer read before.
bool ReadCustomerDocumentDefaults(LProfile& profile, const char* name, LCustomerDocumentDefaults& out) {
  out = LCustomerDocumentDefaults();
  LDataRecord customer;
  if (!name || !*name || !profile.m_customers || !LRecordExists(profile.m_customers->Folder(), name) ||
      !customer.Load(profile.m_customers->Folder(), name))
    return false;
  const int32_t terms = customer.GetInt("PaymentTerms", 2);
  // 0 and 1 are kept as stored; any other number, such as 7, is taken as 2.
  out.paymentTerms = terms == 0 || terms == 1 ? terms : 2;
  out.paymentTermsDays = customer.GetInt("PaymentTermsDays", 30);
  customer.GetString("SalesPerson", "", out.salesPerson);
  out.taxExempt = customer.GetInt("Tax", 0) == 1;
  LBuildAddressBlock(customer, kLBillingAddressFields, out.address);
  LBuildAddressBlock(customer, kLShippingAddressFields, out.shippingAddress);
  return true;
}

// The country found in the address wins. If none is found or it has no code, the business's own
// CountryCode is used, and out stays empty when that is missing too.
void AddressCountryCode(const LProfile& profile, const char* address, LShortString& out) {
  LShortString trimmed, country;
  LTrimmedCopy(address, trimmed);
  out.Clear();
  if (MatchCountryName(trimmed.c_str(), country)) out = LCountryNameToCode(country.c_str());
  if (out.IsEmpty() && profile.m_dataStore) {
    LDataRecord options;
    (void)LReadMiscRecord(profile, kMiscOptions, options);
    options.GetString("CountryCode", "", out);
  }
}

// True means that the waiter cancelled, not that rows were found; rows may then hold the invoices
// without the drafts. An empty customer name gives false and no rows.
bool ListCustomerInvoices(LWaitHandler* waiter, const LProfile& profile, const char* customer,
                          std::vector<LCustomerInvoiceRow>& rows) {
  rows.clear();
  if (!customer || !*customer) return false;
  const LTableHandle* tables[] = {profile.m_invoices.get(), profile.m_draftInvoices.get()};
  LDocumentListRow shown;
  for (const LTableHandle* table : tables) {
    // The waiter is asked once for each table, so a cancel takes effect between the tables and not
    // within one.
    if (waiter && waiter->Idle()) return true;
    if (!table) continue;
    LDataTableScan scan(table->Folder());
    for (; scan.Record().IsBound(); scan.Next()) {
      const LDataRecord& invoice = scan.Record();
      LReadDocumentListRow(invoice, shown);
      if (strcasecmp(shown.customer.c_str(), customer) != 0) continue;
      LCustomerInvoiceRow row;
      row.date = shown.date;
      row.number = invoice.Key();
      row.salesPerson = shown.salesPerson;
      row.total = shown.total;
      // Which table the row came from decides this. A working draft is recognised from the record
      // itself and flagged separately.
      row.draft = table == profile.m_draftInvoices.get();
      row.workingDraft = LIsWorkingDraft(invoice);
      rows.push_back(row);
    }
  }
  return false;
}

// True only for a customer who owes money: a zero or negative Balance, or a record that cannot be
// read, gives false.
bool HasOutstandingBalance(LProfile& profile, const char* name) {
  LDataRecord customer;
  return profile.m_customers && customer.Load(profile.m_customers->Folder(), name) &&
         customer.GetInt64(kCustomerBalance, 0) > 0;
}

// Removes the customer record alone and does not look at its Balance, which HasOutstandingBalance
// reports separately. A customer that is already gone counts as deleted, so a repeated call
// succeeds.
LOperationOutcome DeleteCustomer(LProfile& profile, const char* name) {
  if (!profile.m_customers) return LOperationOutcome::Failed("The business cannot be opened.");
  const char* folder = profile.m_customers->Folder();
  if (LRecordExists(folder, name) && !LDeleteRecord(folder, name))
    return LOperationOutcome::Failed("The customer could not be deleted.");
  return LOperationOutcome::Saved();
}
