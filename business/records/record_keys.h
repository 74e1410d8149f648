#pragma once
// Checks of the names and codes that become record keys (customer names, item codes, group and
// salesperson names), before any operation writes under them.
//
// A key is refused when it holds a control byte or a path separator (bytes that no typed name
// needs and that would make a file name mean something else to other tools), or when its
// record file path would not fit: the record store refuses such keys, so a save under one would
// fail after the checks had passed.
//
// Thread safety: reentrant.

#include <cstddef>

#include <string>
#include <vector>

#include "business/context/form_edits.h"
#include "business/context/operation_outcome.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

class LProfile;

enum class LKeyCheck { kOk, kEmpty, kTooLong, kBadCharacter };

// The length of name's record file name (LAppendRecordFileName: escaped bytes take three),
// without any cut.
size_t LEscapedKeyLength(const char* name);

// kEmpty for an empty name, kBadCharacter for a control byte (below 0x20, or 0x7F) or '/' or
// '\\', kTooLong when the name's record file in tableFolder would not fit a path; else kOk.
LKeyCheck LCheckRecordKey(const char* tableFolder, const char* name);

// True when name (not empty) cannot be a customer's key: its record file in the business's
// Customers folder would have a path too long for the store (LRecordKeyFits), whatever bytes it
// holds. The one rule of a customer name's length, which a rename, the customer's save and every
// document's check go by. An empty name is not too long (it is refused as empty).
bool IsCustomerNameTooLong(const LProfile& profile, const char* name);

// True when the record files of keys a and b in tableFolder both exist and are one file (a file
// system that ignores letter case).
bool LIsSameRecordFile(const char* tableFolder, const char* a, const char* b);

// Sets the record's field to the trimmed text (a one-line box of a sheet).
void LSetTrimmedField(LDataRecord& record, const char* field, const char* text);

// The question before a record is renamed: "You are about to change <kind> name 'from' to 'to'.
// ...". True when the caller goes on (the question was answered yes); otherwise *outcome holds the
// question to ask (not yet answered) or the cancellation (answered no).
bool LConfirmRename(const LAnswers& answers, LQuestion question, const char* kind, const char* from, const char* to,
                    const char* title, LOperationOutcome* outcome);

// Sets out to the record's text field; a missing field reads as "".
template <class Text>
void LReadTextField(LDataRecord& record, const char* field, Text& out) {
  LLongString value;
  record.GetLongString(field, "", value);
  out = value.c_str();
}

// The contact and address fields that customer and supplier sheets share (members contact,
// contactFirst, address, phone, phone2, fax, email, additionalInfo), read from their record as the
// sheet shows them; a missing field reads as "".
template <class Page>
void LReadContactFields(LDataRecord& record, Page& page) {
  LReadTextField(record, "Contact", page.contact);
  LReadTextField(record, "ContactFirst", page.contactFirst);
  LReadTextField(record, "FullAddress", page.address);
  LReadTextField(record, "Phone", page.phone);
  LReadTextField(record, "Phone2", page.phone2);
  LReadTextField(record, "Fax", page.fax);
  LReadTextField(record, "Email", page.email);
  LReadTextField(record, "AdditionalInfo", page.additionalInfo);
}

// The tax exemption and payment terms that customer and supplier sheets share (members taxExempt,
// paymentTerms and paymentTermsDays): Tax 1 is exempt; PaymentTerms 1 reads as 1 (cash on
// delivery), anything else as 2 (pay in days), with 30 days when none are stored.
template <class Page>
void LReadTermsFields(const LDataRecord& record, Page& page) {
  page.taxExempt = record.GetInt("Tax", 0) == 1;
  page.paymentTerms = record.GetInt("PaymentTerms", 2) == 1 ? 1 : 2;
  page.paymentTermsDays = record.GetInt("PaymentTermsDays", 30);
}

// The Info page that customer and supplier sheets share (members opened and openingBalance): the
// record's OpeningBalance in the business's money form, the page marked as opened.
void LReadOpeningBalancePage(const LProfile& profile, const LDataRecord& record, bool& opened,
                             LShortString& openingBalance);
template <class Info>
void LReadInfoFields(const LProfile& profile, const LDataRecord& record, Info& info) {
  LReadOpeningBalancePage(profile, record, info.opened, info.openingBalance);
}

// The controls of the contact and address members that customer and supplier sheets share: the
// window's and the page's IDs of each.
struct LContactFormControls {
  int contact = 0;
  int contactFirst = 0;
  int address = 0;
  int vrn = 0;
  int phone = 0;
  int phone2 = 0;
  int fax = 0;
  int email = 0;
  int additionalInfo = 0;
};

// The form fields of those members (those LReadContactFields reads, and the VAT registration
// number), in the order the sheets show them, appended to fields: one-line texts trimmed, the
// address as lines.
template <class Values, class Page>
void LAppendContactFormFields(std::vector<LFormField<Values>>& fields, Page Values::*page,
                              const LContactFormControls& window, const LContactFormControls& web) {
  using B = LFormBinding;
  auto text = [&](const char* name, LShortString Page::*member, int LContactFormControls::*id) {
    fields.push_back(LFormBound<Values>(name, {LFormBind(B::kTrimmedText, window.*id, page, member).OnPage(web.*id)}));
  };
  text("Contact Person", &Page::contact, &LContactFormControls::contact);
  text("Contact First Name", &Page::contactFirst, &LContactFormControls::contactFirst);
  fields.push_back(LFormBound<Values>(
      "Address", {LFormBind(B::kMultiLine, window.address, page, &Page::address).OnPage(web.address)}));
  text("VAT registration number", &Page::vrn, &LContactFormControls::vrn);
  text("Phone", &Page::phone, &LContactFormControls::phone);
  text("Alternative Phone", &Page::phone2, &LContactFormControls::phone2);
  text("Fax", &Page::fax, &LContactFormControls::fax);
  text("Email", &Page::email, &LContactFormControls::email);
  text("Additional Info", &Page::additionalInfo, &LContactFormControls::additionalInfo);
}

// The payment terms with their days (members paymentTerms and paymentTermsDays of the page), one
// form field, a change of either being a change of the terms: in the window the pull-down terms
// ("COD", "Pay in Days" for 1 and 2) and the up-down days, which the page shows as field webDays
// (-1: none); the page's own controls of the terms (views, LFormPageView) follow.
template <class Values, class Page>
LFormField<Values> LPaymentTermsFormField(Page Values::*page, int terms, int days, int webDays = -1,
                                          std::vector<LFormControl<Values>> views = {}) {
  std::vector<LFormControl<Values>> controls = {
      LFormByPlace(LFormBind(LFormBinding::kChoice, terms, page, &Page::paymentTerms).OnPage(-1), {1, 2}, 1),
      LFormBind(LFormBinding::kQuantity, days, page, &Page::paymentTermsDays).OnPage(webDays)};
  controls.insert(controls.end(), views.begin(), views.end());
  return LFormBound<Values>("Payment Terms", std::move(controls));
}
