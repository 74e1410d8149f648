// The document pages' shared pieces: rows from lines, the total lines, the row buttons, the current
// form check, and the page class of the invoice, order and quote pages.
#include "web/pages/document_form.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "business/context/operation_outcome.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "business/tax/business_text.h"
#include "business/tax/line_amounts.h"
#include "web/pages/item_table.h"
#include "web/pages/page_helpers.h"
#include "web/pages/session_drafts.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"

// Moves documents between their stored values and the form. Stored lines become formatted row
// fields, and the row count and fixed discount row go into the request's parameters, where
// LHideDiscountColumn finds them; the totals are written as lines with ids of their own. On a
// submission, IsCurrentForm compares the posted working draft with the session's and recognises a
// form already recorded by what LNoteRecordedForm left in the session. ReadRows and ReadFormBase
// parse what was posted, and ShowOutcomeAt places an operation's message at the field it concerns.
void LSetItemRowsFromLines(LWebSessionFormPage& page, const std::vector<LInvoiceLine>& lines, int fixedPercentageLine) {
  LProfile& profile = page.Business();
  // The loop and iRowLength both use this limited count, so a reader of the row count does not
  // look for rows that were given no fields.
  const int count = std::min<int>(int(lines.size()), kLMaxItemRows);
  for (int i = 0; i < count; ++i) {
    const LInvoiceLine& line = lines[size_t(i)];
    const double quantity = ParseDecimalNumber(profile, line.quantity.c_str());
    const double discount = ParseDecimalNumber(profile, line.discount.c_str());
    LShortString price;
    int digits = 0;
    // digits comes out of parsing the stored price and goes into formatting it, so the price is
    // shown with the precision it was parsed with.
    const int64_t amount = ParseMoneyText(profile, line.unitPrice.c_str(), &digits);
    FormatMoneyText(profile, amount, price, "", digits, kLMoneyTextSymbol | kLMoneyTextGroups);
    std::string description = line.description.c_str();
    // Takes out the carriage returns and leaves the line feeds, so a description stored with both
    // ends its lines with a line feed alone.
    description.erase(std::remove(description.begin(), description.end(), '\r'), description.end());
    page.SetItemRowFields(line.code.c_str(), description.c_str(), line.taxName.IsEmpty() ? "Default" : line.taxName.c_str(),
                          price.c_str(), quantity, discount, LItemRowId(i, 0), i == fixedPercentageLine);
  }
  LWebRequest& request = page.Request();
  // Set as though the browser had posted them, because later steps read the row count and the
  // discount row through the request.
  request.Params().Set("iRowLength", std::to_string(count).c_str());
  request.Params().Set("iDiscountFixed",
                       std::to_string(fixedPercentageLine >= 0 ? fixedPercentageLine + 1 : kLNoFixedDiscountRow).c_str());
}

void LWriteDocumentTotalLines(LWebSessionFormPage& page, const LInvoiceValues& values, bool withShipping) {
  LInvoiceTotals totals;
  LOperationOutcome outcome;
  // A failed calculation may have filled part of the totals, so they are reset to their defaults.
  // The outcome is dropped, since the lines are only for display.
  if (!CalculateInvoiceValuesTotals(page.Business(), values, totals, outcome)) totals = LInvoiceTotals();
  LWriteTotalLineTexts(page, std::move(totals), withShipping);
}

// Wraps bare lines in invoice values, so that they can go through the same totals calculation as a
// whole document.
LInvoiceValues LLinesTotalsValues(const char* party, const char* date, bool taxExempt,
                                  const std::vector<LInvoiceLine>& lines) {
  LInvoiceValues values;
  values.customer = party;
  values.date = date;
  values.taxExempt = taxExempt;
  values.lines = lines;
  values.shippingTaxName = "None";
  return values;
}

// Takes the totals by value because it sorts their taxes in place; the caller's order stays as it
// was.
void LWriteTotalLineTexts(LWebSessionFormPage& page, LInvoiceTotals totals, bool withShipping) {
  LProfile& profile = page.Business();
  LWebRequest& request = page.Request();
  // The position after sorting decides which id a tax gets: the first name becomes text1, the next
  // text2. Names compare byte by byte, and equal names keep their order.
  std::stable_sort(totals.taxes.begin(), totals.taxes.end(), [](const LInvoiceTaxRow& a, const LInvoiceTaxRow& b) {
    return strcmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  LShortString money;
  // An empty text still writes its line, hidden, so that the element exists under its id.
  auto line = [&](const char* id, const std::string& text) {
    request.Printf("<tr><td colspan=2><div id=\"%s\" style=\"visibility:%s\" align=\"right\"><b>%H</b></div></td></tr>",
                   id, text.empty() ? "hidden" : "visible", text.c_str());
  };
  profile.FormatMoney(totals.subtotal, money);
  line("textst", std::string("Subtotal:") + money.c_str());
  if (withShipping) {
    profile.FormatMoney(totals.shipping, money);
    line("textsc", totals.shipping ? std::string("Shipping:") + money.c_str() : "");
  }
  // Writes a line for each tax choice beyond two, or for each tax found if those are more. With
  // five choices and one tax, text1 is visible and text2 and text3 are hidden; with two choices
  // and one tax, text1 is still written.
  const int rates = std::max<int>(int(page.TaxChoices().size()) - 2, 0);
  for (int k = 1; k <= std::max<int>(rates, int(totals.taxes.size())); ++k) {
    std::string text;
    if (size_t(k) <= totals.taxes.size()) {
      profile.FormatMoney(totals.taxes[size_t(k - 1)].amount, money);
      text = std::string(totals.taxes[size_t(k - 1)].name.c_str()) + ":" + money.c_str();
    }
    line(("text" + std::to_string(k)).c_str(), text);
  }
  profile.FormatMoney(totals.total, money);
  line("textt", std::string("Total:") + money.c_str());
}

// The column is hidden only when the business ignores line discounts and no row carries one; the
// first row with a discount other than 0 ends the loop and shows it. The row fields and iRowLength
// have to be set beforehand, since a missing count is taken as no rows.
bool LHideDiscountColumn(LWebSessionFormPage& page) {
  LProfile& profile = page.Business();
  LWebRequest& request = page.Request();
  bool hide = AreLineDiscountsIgnored(profile);
  const int rows = request.ParamInt("iRowLength", 0);
  for (int i = 0; i < rows && hide; ++i)
    if (ParsePercentageText(profile, page.GetFieldText(LItemRowId(i, 4))) != 0) hide = false;
  // The script gets the same decision that is returned, so the rows it adds can match those
  // written by the server.
  page.AddScriptFormat("var bDontShowDiscountColumn = %s;\nvar iDiscountFixed = %d;\n", hide ? "true" : "false",
                       request.ParamInt("iDiscountFixed", kLNoFixedDiscountRow));
  return hide;
}

void LWriteItemButtons(LWebRequest& request) {
  request.Printf(
      "<tr><td colspan=2><input type=button name=148 id=148 value='Add Item' data-onclick=\"doAddRowByButton(0);\">"
      "<input type=button name=235 id=235 value='Add Flat Discount' data-onclick=\"doAddRowByButton(1);\">"
      "<input type=button name=236 id=236 value='Add Percentage Discount' data-onclick=\"doAddRowByButton(2);\">"
      "<input type=button name=237 id=237 value='Add Discount per Item' data-onclick=\"showDiscountColumn();\"></td></tr>");
}

void LOfferNewItems(LWebFormPage& page, const char* action, const char* type, const char* next, const char* number) {
  LLongString target;
  // next serves as the target for both ok and cancel, so the user arrives at the same page either
  // way. An empty type is sent as "recorded".
  target.AppendFormat("%s?type=%U&onok=%U&oncancel=%U&id=%U", action, *type ? type : "recorded", next, next, number);
  page.Redirect(target.c_str());
}

// Leaves five session values for LShowAlreadyRecorded. Each recording overwrites them, so only the
// session's latest recorded form is recognised.
void LNoteRecordedForm(LWebRequest& request, const char* workingDraft, const char* text, const char* link) {
  request.Session().SetValue("recordedform", workingDraft);
  request.Session().SetValue("recordedopened", request.Param(kLFormOpenedAsField));
  request.Session().SetValue("recordedpage", request.PageName());
  request.Session().SetValue("recordedtext", text);
  request.Session().SetValue("recordedlink", link);
}

// Returns true only once the message is shown. With currentDraft true, an equal draft number
// proves nothing, because the number belongs to the form now being worked on; only the mark of the
// opening counts then.
bool LShowAlreadyRecorded(LWebFormPage& page, bool currentDraft) {
  LWebRequest& request = page.Request();
  const std::string form = request.Session().GetValue("recordedform");
  const std::string opened = request.Session().GetValue("recordedopened");
  // A working draft number can come again for a later form; the mark of an opening never does.
  const bool same = !currentDraft && !form.empty() && form == request.Param("id");
  const bool restored = !opened.empty() && opened == request.Param(kLFormOpenedAsField);
  // The page has to match as well, so a form recorded on one page is not reported on another.
  if (!(same || restored) || strcmp(request.Session().GetValue("recordedpage"), request.PageName()) != 0) return false;
  const std::string text = request.Session().GetValue("recordedtext");
  if (text.empty()) return false;
  page.ShowFormError(("This form was already recorded as " + text + ". Nothing was recorded again.").c_str(),
                     ("Open " + text).c_str(), request.Session().GetValue("recordedlink"));
  return true;
}

// Asks first whether the form was already recorded; otherwise such a form would be answered with
// the out-of-date text, which does not name the document it became. Returns true only for a form
// whose id is the session's current draft of this kind, and shows an error in every other case.
bool LIsCurrentDraftSubmit(LWebSessionFormPage& page, LDocumentKind kind, const char* outOfDate) {
  LWebRequest& request = page.Request();
  const std::string id = request.Param("id");
  if (page.IsBusinessOpen() && LShowAlreadyRecorded(page, !id.empty() && id == LSessionDraftOf(request, kind)))
    return false;
  if (!page.IsBusinessOpen() || id.empty() || id != LSessionDraftOf(request, kind)) {
    // A form whose working draft could not be saved is not out of date: say why it failed, as
    // the business shows it now or, when it has room again, as it was when the form opened.
    const std::string cause = page.IsBusinessOpen() ? LBusinessWriteFailure(page.Business()) : "";
    // Looked up only for a form without an id, so a remembered failure does not explain away a
    // form whose draft has really been replaced.
    const std::string then = id.empty() ? request.Session().GetValue(kLDraftFailureValue) : "";
    if (!cause.empty())
      page.ShowFormError(LSaveFailureText(page.Business(), "Nothing was saved.").c_str());
    else if (!then.empty())
      page.ShowFormError(("Nothing was saved. " + then +
                          " This form's working copy could not be saved when it opened, so open the form again.")
                             .c_str());
    else
      page.ShowFormError(outOfDate);
    return false;
  }
  return true;
}

// Keeps the cause in the session for LIsCurrentDraftSubmit, which may run after the cause has
// passed. When no cause is found, the session value is left as it was.
void LShowWorkingDraftFailure(LWebSessionFormPage& page) {
  if (!page.IsBusinessOpen()) return;
  const std::string cause = LBusinessWriteFailure(page.Business());
  if (!cause.empty()) page.Request().Session().SetValue(kLDraftFailureValue, cause.c_str());
  page.ShowFormError(
      LSaveFailureText(page.Business(), "This form's working copy could not be saved, so the form cannot be saved either.")
          .c_str());
}

LDocumentFormPage::LDocumentFormPage(LWebRequest& request, LDocumentKind draftKind, bool purchase)
    : LWebSessionFormPage(request, purchase), m_draftKind(draftKind) {}

bool LDocumentFormPage::IsCurrentForm(const char* outOfDate) {
  return LIsCurrentDraftSubmit(*this, m_draftKind, outOfDate);
}

// Both ways fill rows and show their own errors; without check, the posted rows are parsed but not
// passed through ValidateItemRows.
bool LDocumentFormPage::ReadRows(bool check, LPostedItemRows& rows) {
  if (check) return ValidateItemRows(rows);
  LShortString message;
  if (LReadPostedItemRows(m_profile, m_request.Params(), rows, message)) return true;
  ShowFormError(message.c_str());
  return false;
}

void LDocumentFormPage::WriteFormStart(bool oldRates) {
  IncludeScriptFile("combobox.js");
  WriteHiddenField("type", m_request.Param("type"));
  WriteHiddenField("id", m_request.Param("id"));
  WriteHiddenField("origid", m_request.Param("origid"));
  WriteHiddenField("oldrate", oldRates ? "true" : "");
  WriteHiddenField("answers", "");
  // m_formBase has to hold its text before the start of the form is written.
  WriteHiddenField("formbase", m_formBase.c_str());
  // The mark of this opening of the form (the page's random script nonce), kept by the browser: a
  // form that Back or a reload opens again comes with a new working draft, and its fields as the
  // browser restores them, this one among them. A hidden field is never restored; a text field
  // that the script fills is.
  m_request.Printf("<tr hidden><td><input type=text name=%s id=%s hidden tabindex=-1 aria-hidden=true></td></tr>",
                   kLFormOpenedAsField, kLFormOpenedAsField);
  // Fills the field only when it is empty. A restored form keeps the mark of its first opening,
  // which LShowAlreadyRecorded can find equal to the recorded one; a fresh form gets the nonce of
  // this page.
  AddScriptFormat("(function() {var opened = document.getElementById('%s'); if (opened && !opened.value) opened.value = '%J';})();\n",
                  kLFormOpenedAsField, m_request.ScriptNonce());
}

void LDocumentFormPage::RememberForm(const char* key, const LInvoiceValues& stored, const LInvoiceValues& shown) {
  RememberForm(DocumentFormFields(), key, stored, shown);
}

bool LDocumentFormPage::ReadFormBase(const char* key, LFormBase& out) {
  if (LReadPostedFormBase(m_request, key, out)) return true;
  ShowOutcomeAt(LFormBaseOutcome("document"), 0, 0, 0, 0, "");
  return false;
}

// The session holds one base under one name, so a later call replaces the earlier text, and
// LKeptFormBase returns the latest.
std::string LKeepFormBase(LWebRequest& request, const LFormBase& base) {
  std::string text = base.Text();
  request.Session().SetValue("formbase", text.c_str());
  return text;
}

std::string LKeptFormBase(const LWebRequest& request) { return request.Session().GetValue("formbase"); }

// Brings the line ends of a posted text to CR LF, the opposite of what LSetItemRowsFromLines does
// to descriptions it shows.
void LDocumentFormPage::ReadText(int id, LLongString& out) const {
  out.Assign(GetFieldText(id));
  LConvertLineEndsToCrLf(out);
}

void LDocumentFormPage::WriteTermsRows() {
  static const char* const kTermsChoices[] = {"COD", "Pay in Days"};
  m_request.Printf("<tr><td>Terms:</td><td><select name=115 id=115 data-onchange=\"doChangePaymentTerms();\">");
  // The 2 is the length of kTermsChoices, so a further choice needs this number changed too.
  WriteSelectOptions(std::vector<std::string>(kTermsChoices, kTermsChoices + 2), GetFieldText(kLDocTerms));
  m_request.Printf("</select></td></tr>");
  m_request.Printf("<tr><td>Days:</td><td><input name=117 id=117 size=24 value=\"%A\" data-onblur=\"doChangeDays();\"></td></tr>",
                   GetFieldText(kLDocDays));
}

// The first match wins, in the order date, extra, customer; a message that matches none is shown
// for the whole form. An extraControl of 0 means there is no extra field. The fallback is used
// only when the message is empty and no control matched.
void LDocumentFormPage::ShowOutcomeAt(const LOperationOutcome& outcome, int dateControl, int customerControl,
                                      int extraControl, int extraField, const char* fallback) {
  std::string message = outcome.message.c_str();
  for (char& c : message)
    if (c == '\n') c = ' ';
  if (outcome.control == dateControl)
    SetFieldError(kLDocDate, message.c_str());
  else if (extraControl && outcome.control == extraControl)
    SetFieldError(extraField, message.c_str());
  else if (outcome.control == customerControl)
    SetFieldError(kLDocCustomerContainer, message.c_str());
  else
    ShowFormError(message.empty() ? fallback : message.c_str());
}
