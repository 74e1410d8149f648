// The look-up requests and the totals request of the entry pages: the shared frame (session,
// access check, business, plain-text reply), the look-ups in the order of the header, then the
// totals and the registration.
#include "web/pages/item_requests.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/documents/bill_links.h"
#include "business/documents/document_amounts.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/working_drafts.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "business/tax/business_text.h"
#include "business/tax/tax_engine.h"
#include "contacts/customers.h"
#include "contacts/suppliers.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "ledger/budgets.h"
#include "web/pages/item_table.h"
#include "web/pages/page_helpers.h"
#include "web/pages/web_page.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// The plain-text reply: the no-store head, then (unless bare) one blank and the text.
void SendPlainText(LWebRequest& request, const std::string& text, bool bare = false) {
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  // An empty text still gives a body of one blank, while a bare reply with an empty text sends no
  // body bytes at all.
  std::string body = bare ? text : " " + text;
  (void)request.Send(body.data(), body.size(), LWebRequest::SendTimeout(LWebRequest::kShortSendMs, body.size()));
}

// The answer to a look-up of a customer or supplier that is not there: the browser's script takes
// only a 200 reply, so the form stays as it is.
void SendNoSuchRecord(LWebRequest& request) { request.SendStatus("404 Not Found", "Not Found\n", true); }

// The frame of every request here (the registry has checked the session and its access): the
// session's business. False when it cannot be opened (an empty reply).
bool OpenRequestBusiness(LWebRequest& request, LProfile& profile) {
  // Set before anything is sent, so it holds for the failure reply below as well as for the
  // handler's own answer.
  request.SetKeepAlive(false);
  // The business comes from the session's "profile" value and not from a request parameter, so the
  // parameters of a look-up cannot choose another business.
  if (!profile.Open(request.Session().GetValue("profile"))) {
    // The failure is answered here. A caller that gets false only returns; sending again would put
    // a second reply on the connection.
    SendPlainText(request, "");
    return false;
  }
  return true;
}

// The text carries the business's own money symbols. It goes through URL-encoding wherever it
// becomes a value among name=value pairs; the balance and sum requests send it as it is, because
// there it is the whole reply.
std::string ItemRequestsMoney(const LProfile& profile, int64_t amount) {
  LShortString text;
  profile.FormatMoney(amount, text);
  return text.c_str();
}

std::string Number(const LProfile& profile, double value) {
  LShortString text;
  profile.FormatNumber(text, value);
  return text.c_str();
}

// The bytes are read as unsigned, so those of UTF-8 text reach the encoder as 128 to 255 and not
// as negative numbers. Reading stops at the first zero byte.
std::string ItemRequestsUrlEncoded(const char* text) {
  LLongString out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) LAppendUrlEncodedChar(out, *p);
  return out.c_str();
}

// A look-up reply: name=value pairs joined by '&', every value URL-encoded, so that no stored text
// can add a pair of its own.
std::string LookupReply(std::initializer_list<std::pair<const char*, std::string>> pairs) {
  // Only the values are encoded, so the names given must be plain words. The pairs address "A&B"
  // and tax "1" give "address=A%26B&tax=1"; unencoded, the "B" would read as a pair of its own.
  std::string text;
  for (const auto& [name, value] : pairs) {
    if (!text.empty()) text += '&';
    text += name;
    text += '=';
    text += ItemRequestsUrlEncoded(value.c_str());
  }
  return text;
}

// folder may be used only after a true result. The callers therefore put this call ahead of the
// record reads in one && or || chain, where a failure skips them.
bool OpenTable(LProfile& profile, const char* name, LShortString& folder) {
  return profile.m_dataStore && profile.m_dataStore->OpenTable(folder, name);
}

// The sums of a comma list of document numbers (quoted fields allowed); empty text for an empty
// list.
void SendNumberListSum(LWebRequest& request, const char* parameter,
                       const std::function<int64_t(LProfile&, const char*)>& amountOf) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  const char* list = request.Param(parameter);
  // No numbers at all gives a blank reply, whereas numbers whose amounts add up to nothing give a
  // formatted zero, so the two can be told apart.
  if (!*list) {
    SendPlainText(request, "");
    return;
  }
  int64_t sum = 0;
  // The tokenizer stands on its first field once constructed, so the end is tested before each
  // field is used. Nothing removes duplicates: amounts of 50.00 for 17 and 25.00 for 18 make
  // "17,18,17" come to 125.00.
  for (LCsvFieldTokenizer fields(list); !fields.AtEnd(); fields.Next()) sum += amountOf(profile, fields.Field());
  SendPlainText(request, ItemRequestsMoney(profile, sum));
}

// The amount of one invoice for a sum: its total, or with due what is still open. Whatever
// InvoiceAmountDue returns is passed on, without the floor at zero that HandleBillInfo applies.
int64_t InvoiceAmount(LProfile& profile, const char* number, bool due) {
  LShortString table;
  // An empty field or a number without a record counts as 0, so one of them in the list does not
  // lose the sum of the others.
  if (!*number || !OpenTable(profile, "Invoices", table) || !LRecordExists(table.c_str(), number)) return 0;
  // Read for looking only: the amount paid worked out for an older invoice is never stored.
  LInvoiceRecord invoice;
  if (!invoice.ReadForLookup(table.c_str(), number)) return 0;
  if (due) return InvoiceAmountDue(profile, invoice);
  LDocumentListRow shown;
  LReadDocumentListRow(invoice, shown);
  return shown.total;
}

}  // namespace

// ---- Look-ups ----

void HandleItemSelChange(LWebRequest& request) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  LShortString table;
  LDataRecord item;
  const char* key = request.Param("item");
  // No key, no Items table and a failed load all end in an emptied record. The reader below still
  // runs on it, so an unknown item is answered with the full set of names and not with a 404 as an
  // unknown customer is.
  if (!*key || !OpenTable(profile, "Items", table) || !item.Load(table.c_str(), key)) item.Reset();
  LItemRow shown;
  LReadItemRow(item, shown);
  // The tax value is an index into the tax choices, not a percentage.
  SendPlainText(request, LookupReply({{"description", shown.description.c_str()},
                                      {"value", ItemRequestsMoney(profile, shown.value)},
                                      {"cost", ItemRequestsMoney(profile, shown.cost)},
                                      {"qty", Number(profile, shown.quantity)},
                                      {"warnqty", Number(profile, shown.warnQuantity)},
                                      {"tax", std::to_string(shown.taxRate)}}));
}

void HandleCustomerSelChange(LWebRequest& request) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  LCustomerDocumentDefaults customer;
  // The trimmed view is copied into a string because a view has no terminating zero, which the
  // c_str() call below needs.
  const std::string name(LTrimmedView(request.Param("cust"), LBlanks::kSpaces));
  if (!ReadCustomerDocumentDefaults(profile, name.c_str(), customer)) {
    SendNoSuchRecord(request);
    return;
  }
  // Here tax "1" means exempt, the same sense that cbtax=1 has in the totals request.
  SendPlainText(request, LookupReply({{"paymentterms", std::to_string(customer.paymentTerms)},
                                      {"paymenttermsdays", std::to_string(customer.paymentTermsDays)},
                                      {"salesperson", customer.salesPerson.c_str()},
                                      {"tax", customer.taxExempt ? "1" : "0"},
                                      {"address", customer.address.c_str()},
                                      {"shippingaddress", customer.shippingAddress.c_str()}}));
}

namespace {

// Serves both supplier look-ups, which differ for an unknown name: with withTax the reply is a
// 404, without it a normal reply whose address is empty.
void SendSupplierAddress(LWebRequest& request, const std::string& name, bool withTax) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  LShortString table;
  LDataRecord supplier;
  // An empty name is never searched for. The record is filled only when found is true, so the
  // address is built only then.
  const bool found = !name.empty() && OpenTable(profile, "Suppliers", table) &&
                     FindRecordByName(table.c_str(), &supplier, name.c_str());
  LLongString address;
  if (found) LBuildAddressBlock(supplier, kLBillingAddressFields, address);
  // This reply has to come before the check of found, since it also answers for a supplier that is
  // not there.
  if (!withTax) {
    SendPlainText(request, LookupReply({{"address", address.c_str()}}));
    return;
  }
  if (!found) {
    SendNoSuchRecord(request);
    return;
  }
  LContactSummary shown;
  LReadContactSummary(supplier, shown);
  SendPlainText(request, LookupReply({{"address", address.c_str()}, {"tax", shown.tax ? "1" : "0"}}));
}

}  // namespace

void HandleSupplierSelChange(LWebRequest& request) {
  SendSupplierAddress(request, std::string(LTrimmedView(request.Param("sup"), LBlanks::kSpaces)), true);
}

void HandleVendorChange(LWebRequest& request) {
  // The value arrives encoded once more by its caller.
  char name[260];
  // The limit of 259 given to the decoder keeps the last byte of the 260 free for the terminating
  // zero, which is written at the decoded length.
  uint64_t length = 0;
  LUrlDecodeToBuffer(name, &length, sizeof name - 1, request.Param("vendor"));
  name[length] = 0;
  SendSupplierAddress(request, name, false);
}

void HandleUseSelChange(LWebRequest& request) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  // A missing type becomes -1 and is refused below together with an empty customer. All replies of
  // this request are bare, so an empty list is an empty body.
  const int type = request.ParamInt("type", -1);
  if (!*request.Param("cust") || type < 0) {
    SendPlainText(request, "", true);
    return;
  }
  // Type 0 lists quotes and 1 orders; 2 and everything above it lists invoice drafts, which is why
  // the draft checks below test for type >= 2.
  const char* tableName = type == 0 ? "Quotes" : type == 1 ? "Orders" : "InvoicesDrafts";
  const char* current = request.Param("current_draft");
  std::string text;
  LShortString table;
  if (OpenTable(profile, tableName, table)) {
    LDataRecord record;
    // The iterator's constructor binds the first record and Next the following one, all in the
    // same object. An unbound record ends the scan, so an empty table never enters the loop.
    for (LDataRecordIterator scan(table.c_str(), &record); record.IsBound(); scan.Next(&record)) {
      LDocumentListRow shown;
      LReadDocumentListRow(record, shown);
      const int status = shown.status;
      if ((type == 0 && status == 2) || (type == 1 && status == 1)) continue;
      // The draft being edited must not be offered as a source for itself. Working drafts are
      // skipped because they live in this same table but belong to edit pages that are open.
      if (type >= 2 && ((*current && strcmp(record.Key(), current) == 0) || LIsWorkingDraft(record))) continue;
      LShortString key(record.Key());
      // Each key is followed by a comma, the last one too: two records give "A1,A2,", so splitting
      // the list at the commas leaves an empty last piece.
      text += key.c_str();
      text += ',';
    }
  }
  SendPlainText(request, text, true);
}

void HandleBudgetSelChange(LWebRequest& request) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  const char* key = request.Param("bKey");
  std::vector<LBudgetListRow> budgets;
  // The budgets are listed only when a key was given. An empty key and an unknown one both fall
  // through the loop to the blank reply at the end.
  if (*key) ListBudgets(profile, budgets);
  for (const LBudgetListRow& budget : budgets) {
    if (budget.key != key) continue;
    SendPlainText(request, LookupReply({{"desc", budget.description}}));
    return;
  }
  SendPlainText(request, "");
}

void HandleSupplierBalance(LWebRequest& request) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  LShortString table;
  LDataRecord supplier;
  const char* name = request.Param("supplier");
  // The supplier is searched for by name and the balance is taken from the summary of its record.
  // A blank reply means no such supplier, as opposed to a formatted zero balance.
  if (!OpenTable(profile, "Suppliers", table) || !FindRecordByName(table.c_str(), &supplier, name)) {
    SendPlainText(request, "");
    return;
  }
  LContactSummary shown;
  LReadContactSummary(supplier, shown);
  SendPlainText(request, ItemRequestsMoney(profile, shown.balance));
}

void HandleCustomerBalance(LWebRequest& request) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  LShortString table;
  const char* name = request.Param("customer");
  // Unlike a supplier, the customer is looked up with the name as record key, and the balance is
  // calculated for that key and not read from the record.
  if (!*name || !OpenTable(profile, "Customers", table) || !LRecordExists(table.c_str(), name)) {
    SendPlainText(request, "");
    return;
  }
  SendPlainText(request, ItemRequestsMoney(profile, CalculateCustomerBalance(profile, name, false)));
}

void HandleInvoiceInfo(LWebRequest& request) {
  SendNumberListSum(request, "invoice",
                    [](LProfile& profile, const char* number) { return InvoiceAmount(profile, number, false); });
}

void HandleInvoiceDueInfo(LWebRequest& request) {
  SendNumberListSum(request, "invoice",
                    [](LProfile& profile, const char* number) { return InvoiceAmount(profile, number, true); });
}

void HandleBillInfo(LWebRequest& request) {
  // The return type is spelled out because the branches return both a plain 0 and an int64_t, from
  // which the compiler could not deduce one type.
  SendNumberListSum(request, "bill", [](LProfile& profile, const char* number) -> int64_t {
    LShortString table;
    if (!*number || !OpenTable(profile, "Bills", table) || !LRecordExists(table.c_str(), number)) return 0;
    LBillRecord bill;
    if (!bill.Load(table.c_str(), number)) return 0;
    const int64_t due = BillAmountDue(profile, bill);
    // A bill with less than nothing due counts as 0, so it cannot reduce what the other bills add:
    // 40.00 due and -15.00 due sum to 40.00, not 25.00.
    return due > 0 ? due : 0;
  });
}

// ---- Totals ----

std::string LEntryTotalsReply(LProfile& profile, const LStringMap& params) {
  // The request's lines as the rows of an item table, so that one reader turns both into lines.
  LStringMap rows;
  // The count comes from the browser and bounds both the loop and the size of the row map.
  // Missing, negative or non-numeric text becomes 0, and a count above kLMaxItemRows is cut to it.
  const int count = std::clamp(static_cast<int>(strtol(LGetMapValue(params, "itemcount", "0"), nullptr, 10)), 0,
                               kLMaxItemRows);
  // Read once for two uses: the choice texts of the lines, and the list of rates from which the
  // shipping tax is picked further down.
  LTaxSettings taxes;
  LReadTaxSettings(profile, taxes);
  const std::vector<std::string> choices = LTaxChoiceTexts(taxes);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    rows.Set(std::to_string(LItemRowId(i, 0)).c_str(), LGetMapValue(params, ("Qty" + n).c_str(), "0"));
    // The request names no item codes, so the code column stays empty here and is filled after the
    // rows have been read.
    rows.Set(std::to_string(LItemRowId(i, 1)).c_str(), "");
    rows.Set(std::to_string(LItemRowId(i, 3)).c_str(), LGetMapValue(params, ("UnitValue" + n).c_str(), "0"));
    rows.Set(std::to_string(LItemRowId(i, 4)).c_str(), LGetMapValue(params, ("Discount" + n).c_str(), "0"));
    const long choice = strtol(LGetMapValue(params, ("TaxIndex" + n).c_str(), "0"), nullptr, 10);
    // An index beyond the choices is no tax.
    std::string tax = choice >= 0 && size_t(choice) < choices.size() ? choices[size_t(choice)] : "None";
    // The tax cell has the form index, "$", text. Choice 2 with the text "VAT" gives "2$VAT"; an
    // index past the end keeps its number but gets the text of no tax, as in "99$None".
    rows.Set(std::to_string(LItemRowId(i, 5)).c_str(), (std::to_string(choice) + "$" + tax).c_str());
  }
  rows.Set("iRowLength", std::to_string(count).c_str());
  // The discount line is counted from 1, and -2 stands for none. With three lines, 3 is passed on,
  // while 0, 4 or text that is no number turns into -2.
  const long fixed = strtol(LGetMapValue(params, "iDiscountFixed", "-2"), nullptr, 10);
  rows.Set("iDiscountFixed", fixed >= 1 && fixed <= count ? std::to_string(fixed).c_str() : "-2");

  LInvoiceValues values;
  LPostedItemRows posted;
  LShortString message;
  // When the rows cannot be read, the message is dropped and the lines stay empty; the reply then
  // holds the totals of the shipping cost alone.
  if (LReadPostedItemRows(profile, rows, posted, message)) {
    values.lines = std::move(posted.lines);
    values.fixedPercentageLine = posted.fixedPercentageLine;
  }
  for (LInvoiceLine& line : values.lines)
    if (line.code.IsEmpty()) line.code = "-";  // every posted line counts, with or without a code
  values.taxExempt = strtol(LGetMapValue(params, "cbtax", "0"), nullptr, 10) == 1;
  values.shippingCost = LGetMapValue(params, "sc", "");
  // The shipping tax is counted from 1, with 0 for none. With three rates, 2 picks rates[1], and 4
  // leaves the name at "None".
  const long shippingTax = strtol(LGetMapValue(params, "cbshtax", "0"), nullptr, 10);
  values.shippingTaxName = "None";
  if (shippingTax >= 1 && size_t(shippingTax) <= taxes.rates.size())
    values.shippingTaxName = taxes.rates[size_t(shippingTax - 1)].name;
  values.date = "2000-01-01";
  values.method = LInvoiceRecordMethod::kRecurring;  // no %period% text to replace

  LInvoiceTotals totals;
  LOperationOutcome outcome;
  // One unreadable number fails the calculation as a whole. The failure branch blanks only the
  // parts that do not read and calculates again, so untaxed lines of 10.00, an unreadable one and
  // 5.00 still show 15.00.
  if (!CalculateInvoiceValuesTotals(profile, values, totals, outcome)) {
    // A line or a shipping cost whose numbers do not read counts as nothing; the page's own checks
    // name it.
    for (LInvoiceLine& line : values.lines) {
      // Only the success of the call matters here; the amount itself is thrown away.
      int64_t amount = 0;
      if (InvoiceLineAmount(profile, line, &amount)) continue;
      line.quantity = "0";
      line.unitPrice = "";
      line.discount = "";
    }
    int64_t shipping = 0;
    if (!profile.ParseMoneyChecked(values.shippingCost.c_str(), &shipping)) values.shippingCost = "";
    // Should the second attempt fail too, fresh totals replace whatever it left behind, so no
    // partly filled figures reach the page.
    if (!CalculateInvoiceValuesTotals(profile, values, totals, outcome)) totals = LInvoiceTotals();
  }
  // The order decides which row becomes tax1, tax2 and so on. Names compare byte by byte, so
  // capitals come before small letters, and rows of the same name keep their order.
  std::stable_sort(totals.taxes.begin(), totals.taxes.end(), [](const LInvoiceTaxRow& a, const LInvoiceTaxRow& b) {
    return strcmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  std::string text;
  int n = 0;
  for (const LInvoiceTaxRow& row : totals.taxes)
    text += "&tax" + std::to_string(++n) + "=" + ItemRequestsUrlEncoded((std::string(row.name.c_str()) + ":" + ItemRequestsMoney(profile, row.amount)).c_str());
  // The count tells the reader how many taxN values to expect: two rows give tax1, tax2 and
  // taxcount=2. It is sent even when it is 0.
  text += "&taxcount=" + std::to_string(n);
  text += "&textt=" + ItemRequestsUrlEncoded(("Total:" + ItemRequestsMoney(profile, totals.total)).c_str());
  text += "&textst=" + ItemRequestsUrlEncoded(("Subtotal:" + ItemRequestsMoney(profile, totals.subtotal)).c_str());
  // The total goes out twice, in textt with its label for display and here as the bare amount.
  text += "&total=" + ItemRequestsUrlEncoded(ItemRequestsMoney(profile, totals.total).c_str());
  // textsc is left out when there is no shipping amount, and fixeddisc when no discount line is
  // set, so a reader must take a missing name as nothing to show.
  if (totals.shipping != 0) text += "&textsc=" + ItemRequestsUrlEncoded(("Shipping:" + ItemRequestsMoney(profile, totals.shipping)).c_str());
  // The discount line shows what the totals take off, as the desktop window shows it: the one
  // operation's figure (each taxed line's cut truncated), not a percentage of the lines' sum.
  if (values.fixedPercentageLine >= 0) text += "&fixeddisc=" + ItemRequestsUrlEncoded(ItemRequestsMoney(profile, totals.fixedDiscount).c_str());
  return text;
}

void HandleTaxSelChange(LWebRequest& request) {
  LProfile profile;
  if (!OpenRequestBusiness(request, profile)) return;
  // The calculation takes only the profile and the parameter map, so it can be run without a web
  // request.
  SendPlainText(request, LEntryTotalsReply(profile, request.Params()));
}

void LRegisterItemTableRequests(LWebPageRegistry& registry) {
  const struct {
    const char* name;
    void (*handler)(LWebRequest&);
  } requests[] = {
      {"cbitemselchange", HandleItemSelChange},  {"cbcustselchange", HandleCustomerSelChange},
      {"cbsupselchange", HandleSupplierSelChange}, {"vendorchange", HandleVendorChange},
      {"cbuseselchange", HandleUseSelChange},    {"cbudselchange", HandleBudgetSelChange},
      {"getSupplierBalance", HandleSupplierBalance}, {"getCustomerBalance", HandleCustomerBalance},
      {"getInvoiceInfo", HandleInvoiceInfo},     {"getInvoiceDueInfo", HandleInvoiceDueInfo},
      {"getBillInfo", HandleBillInfo},           {"pdltaxselchange", HandleTaxSelChange},
  };
  // Every handler here depends on this flag: OpenRequestBusiness uses the session without checking
  // that there is one.
  for (const auto& r : requests) registry.Register(r.name, r.handler, kLPageNeedsSession);
}
