// The document lists' shared filter: its reading, its bar and scripts, and the period form.
#include "web/pages/list_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/period_bounds.h"
#include "contacts/suppliers.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/sales_common.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// The keys of the readable records of a table in table order, as last read, with the change
// stamp they were read at.
struct KeptKeys {
  // A kept list counts as current only when both epoch and count equal the table's present stamp;
  // a difference in either leads to a new read.
  std::string epoch;
  unsigned long long count = 0;
  // Shared and const: replacing the entry after a change leaves a request that still holds the
  // former list with a valid one.
  std::shared_ptr<const std::vector<std::string>> keys;
};

// The keys of the records of folder in table order: kept for the process between requests and
// read again after a change of the table; read each time when the table has no change stamp. The
// folder's file names are filtered by its look-up table's records, or, when that cannot be used,
// every record is read.
std::shared_ptr<const std::vector<std::string>> TableKeys(const char* folder) {
  // Guards the map alone. The table is read with the lock released, so two requests may both read
  // it after a change; the last to finish is kept, and if its stamp is out of date the next call
  // reads again.
  static std::mutex mutex;
  // Allocated and never deleted, so no destructor takes the map away at exit while a connection
  // thread may still use it.
  static auto* kept = new std::unordered_map<std::string, KeptKeys>;
  // Taken before the read, a stamp can only be too old for its keys: a record added meanwhile
  // makes the next call read again. Taken afterwards, it could mark a list without that record as
  // current.
  std::string epoch;
  unsigned long long count = 0;
  // The stamp comes before the reading (see LReadTableChangeStamp).
  const bool stamped = LReadTableChangeStamp(folder, epoch, count);
  if (stamped) {
    std::lock_guard<std::mutex> guard(mutex);
    auto it = kept->find(folder);
    if (it != kept->end() && it->second.count == count && it->second.epoch == epoch) return it->second.keys;
  }
  auto keys = std::make_shared<std::vector<std::string>>();
  if (const auto figures = LReadKeptListFigures(folder)) {
    // The records the look-up table holds, in the order a scan meets their files, without
    // reading a file each.
    std::unordered_set<std::string_view> held;
    // The set holds views into figures, so figures has to live as long as it does. It answers
    // membership only; the order comes from files.
    held.reserve(figures->size());
    for (const LDocumentFigures& entry : *figures) held.insert(entry.key);
    std::vector<std::string> files;
    LListRecordKeys(folder, files);
    for (std::string& key : files)
      if (held.count(key)) keys->push_back(std::move(key));
  } else {
    LDataTableScan scan(folder);
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) keys->emplace_back(scan.Record().Key());
  }
  if (stamped) {
    std::lock_guard<std::mutex> guard(mutex);
    (*kept)[folder] = {epoch, count, keys};
  }
  return keys;
}

// The Name of every supplier in key order, from the Suppliers look-up table when it can be used.
std::shared_ptr<const std::vector<std::string>> SupplierNames(const LProfile& profile) {
  auto names = std::make_shared<std::vector<std::string>>();
  // Without a supplier table, or when no summaries come back, the list stays empty and the filter
  // bar offers only "All".
  if (!profile.m_suppliers) return names;
  const auto suppliers = ListSupplierSummaries(profile);
  if (suppliers)
    for (const LSupplierSummary& supplier : *suppliers) names->push_back(supplier.name);
  return names;
}

// The IDs are also the control names in the HTML, by which the scripts find them; the calendar
// buttons add a suffix, as in "1002_datepick".
constexpr int kFormPeriod = 1001;
constexpr int kFormStart = 1002;
constexpr int kFormEnd = 1003;
constexpr int kFormKind = 1004;
constexpr int kFormCustomer = 1005;

// The placeholders take the period, start and end IDs, in that order. The request sends the chosen
// index as rps; the answer is read as name=value pairs joined by "&", of which only datestart and
// dateend are used, and an empty value leaves its field as it stands.
constexpr const char kListFiltersPeriodScript[] =
    "function generateRequest() {var s = document.getElementsByName('%d')[0]; enablectls();"
    "var r = new XMLHttpRequest(); r.open('GET', 'prdselchange?rps=' + s.selectedIndex, true);"
    "r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) UpdateCustInfo(r.responseText);};"
    "r.send(null);}\n"
    "function trimAll(sString) {return sString.replace(/^\\s+|\\s+$/g, '');}\n"
    "function UpdateCustInfo(string) {var parts = string.split('&'); for (var i = 0; i < parts.length; i++) "
    "{var at = parts[i].indexOf('='); if (at < 0) continue; var name = trimAll(parts[i].substring(0, at));"
    "var value = parts[i].substring(at + 1); if (name == 'datestart' && value) "
    "document.getElementsByName('%d')[0].value = value; if (name == 'dateend' && value) "
    "document.getElementsByName('%d')[0].value = value;}}\n";

// Reads no documents itself: OnSubmit packs the choices into the list's address under the
// parameter names that LReadListFilter reads, and redirects there.
class ListPeriodPage : public LWebFormPage {
 public:
  ListPeriodPage(LWebRequest& request, const LListPeriodForm& form) : LWebFormPage(request, 0), m_form(form) {
    SetTitle(form.title);
    SetDefaultOnCancel("main");
    okCaption = form.okCaption;
    AddScriptFormat(kListFiltersPeriodScript, kFormPeriod, kFormStart, kFormEnd);
    AddTopLinks(LStandardTopLinks(form.help));
    topButtonRow = false;
  }


  void BuildForm() override {
    (void)GetFilterPeriodDates(6, m_start, m_end);
    SetFieldInt(kFormPeriod, 0);
    SetFieldInt(kFormKind, 0);
    // The dates start with the range of period 6 although the drop-down starts at index 0, where
    // the script keeps them disabled.
    SetFieldText(kFormStart, m_start.c_str());
    SetFieldText(kFormEnd, m_end.c_str());
  }

  void WriteBody() override {
    if (m_form.customer) {
      LProfile profile;
      std::vector<std::string> names{"All"};
      // When the business does not open or has no customer table, "All" remains the only choice.
      if (LOpenSessionBusiness(m_request, profile) && profile.m_customers) {
        LDataTableScan scan(profile.m_customers->Folder());
        for (bool more = scan.Record().IsBound(); more; more = scan.Next()) names.emplace_back(scan.Record().Key());
      }
      // Pointers are taken only once names is complete; a later emplace_back could move the
      // strings and leave them dangling.
      std::vector<const char*> captions;
      for (const std::string& name : names) captions.push_back(name.c_str());
      WriteSelect(kFormCustomer, "Select Customer:", captions.data(), static_cast<int>(captions.size()));
    }
    if (m_form.kinds) {
      int count = 0;
      while (m_form.kinds[count]) ++count;
      LLongString label;
      // Skips the title's first seven characters, so the title of a form with kinds has to begin
      // with "Select ": "Select Quotes" gives "Quotes" and the label "Select Quotes:".
      label.AppendFormat("Select %s:", m_form.title + strlen("Select "));
      WriteSelect(kFormKind, label.c_str(), m_form.kinds, count);
    }
    WriteSelectRow(kFormPeriod, "Select Period:", kLListPeriodCaptions, "data-onchange=\"generateRequest();\"");
    WriteScripts();
    WriteDateFieldRow(kFormStart, "Start Date:");
    WriteDateFieldRow(kFormEnd, "End Date:");
  }

  void WriteFormExtras() override {
    // Index 0 disables both date fields and their calendar buttons. The fields are also disabled
    // while the period drop-down itself is.
    enablingScript.AppendFormat(
        "var p = document.getElementsByName('%d')[0]; var on = !p.disabled && p.selectedIndex > 0;"
        "document.getElementsByName('%d')[0].disabled = !on; document.getElementsByName('%d')[0].disabled = !on;"
        "var b = document.getElementsByName('%d_datepick'); for (var i = 0; i < b.length; i++) b[i].disabled = "
        "p.selectedIndex == 0; b = document.getElementsByName('%d_datepick'); for (var i = 0; i < b.length; i++) "
        "b[i].disabled = p.selectedIndex == 0;\r\n",
        kFormPeriod, kFormStart, kFormEnd, kFormStart, kFormEnd);
  }

  bool OnSubmit() override {
    LShortString start(GetFieldText(kFormStart)), end(GetFieldText(kFormEnd));
    const int period = GetFieldInt(kFormPeriod);
    LTime startTime = 0, endTime = 0;
    // The start is read at the beginning of its day and the end at the last second of its day, so
    // a range of one single day passes the order check below.
    LParseDateTime(&startTime, start.c_str(), "00:00:00");
    LParseDateTime(&endTime, end.c_str(), "23:59:59");
    if (m_form.checkDates) {
      // Period 0 may come with empty dates, but a date that is filled in has to be valid whatever
      // the period.
      if ((period > 0 && (start.IsEmpty() || end.IsEmpty())) ||
          (!start.IsEmpty() && !LIsValidDateText(start.c_str())) || (!end.IsEmpty() && !LIsValidDateText(end.c_str()))) {
        ShowFormError("Invalid dates for the selected period.");
        return false;
      }
      // Runs after the validity check, so the times compared here come from dates that are either
      // valid or empty.
      if (startTime > endTime) {
        ShowFormError("End date needs to be after start date.");
        return false;
      }
    }
    LLongString target;
    target.AppendFormat("%s?", m_form.list);
    if (m_form.kinds) {
      // The list gets the caption, not the index: "Recurring" becomes "type=recurring". Only the
      // letters A to Z are lowered, so captions should stay plain ASCII.
      std::string type = GetFieldSelectedText(kFormKind);
      for (char& c : type)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      target.AppendFormat("type=%U", type.c_str());
    }
    // "All" is sent even when the form offers no customer choice. Left out, LReadListFilter would
    // fall back to the remembered party and the list could open narrowed. With party "supplier"
    // the parameter becomes "filtersupplier".
    target.AppendFormat("&filterperiod=%d&filterdatestart=%U&filterdateend=%U&filter%s=%U", period, start.c_str(),
                        end.c_str(), m_form.party ? m_form.party : "customer",
                        m_form.customer ? GetFieldSelectedText(kFormCustomer) : "All");
    Redirect(target.c_str());
    return true;
  }

 private:
  // A drop-down whose value is the chosen index ("$" and a caption select by caption).
  void WriteSelectRow(int id, const char* label, const char* const* captions, const char* attributes) {
    // The value is either an index or "$" and a caption. The options below post both, such as "2$"
    // and the caption, of which atoi reads the 2 and stops at "$"; an empty value gives 0, the
    // first option.
    const char* value = GetFieldText(id);
    // Stays -1 when the value names a caption, which makes the loop compare texts; a caption found
    // nowhere marks no option as selected.
    int chosen = -1;
    std::string caption;
    if (*value == '$')
      caption = value + 1;
    else
      chosen = atoi(value);
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td><select name=%d id=%d title=\"%A\" %s>", id, label, id, id,
                     GetFieldTitle(id),
                     attributes);
    for (int i = 0; captions[i]; ++i) {
      const bool selected = chosen >= 0 ? i == chosen : caption == captions[i];
      m_request.Printf("<option value=\"%d$%A\"%s>%H</option>", i, captions[i], selected ? " selected" : "",
                       captions[i]);
    }
    m_request.Printf("</select></td></tr>");
  }

  void WriteDateFieldRow(int id, const char* label) {
    m_request.Printf("<tr><td>");
    WriteDateField(id, label, GetFieldText(id), GetFieldTitle(id));
    m_request.Printf("</td></tr>");
  }

  // A reference, so the form description has to outlive the page; the period forms at the end of
  // this file are constants and do.
  const LListPeriodForm& m_form;
  LShortString m_start;
  LShortString m_end;
};


}  // namespace

// Period, dates and party are each settled on their own, so an address may give one and leave the
// others to the remembered filter. The shown document stays empty here, which is why
// LTakeSavedDocument has to come after this.
LListFilter LReadListFilter(const LWebRequest& request, LProfile& profile, const char* prefix, bool todayWhenUnset,
                            LListParty party) {
  LListFilter filter;
  filter.party = party;
  const bool suppliers = party == LListParty::kSupplier;
  const char* partyParameter = suppliers ? "filtersupplier" : "filtercustomer";
  LStoredListFilter stored;
  LReadStoredListFilter(profile, prefix, stored);
  const char* period = request.Param("filterperiod");
  // An empty parameter counts as not given. Text that is no number becomes 0, the period that
  // takes every date.
  filter.period = *period ? atoi(period) : stored.period;
  // With only one of the two in the address neither is used, so an address date is never paired
  // with a remembered one.
  const bool datesGiven =
      request.Params().FindValue("filterdatestart") && request.Params().FindValue("filterdateend");
  if (datesGiven) {
    filter.start = request.Param("filterdatestart");
    filter.end = request.Param("filterdateend");
  } else if (filter.period == 1) {
    filter.start = stored.start;
    filter.end = stored.end;
    if (todayWhenUnset && (filter.start.IsEmpty() || filter.end.IsEmpty()))
      (void)GetFilterPeriodDates(1, filter.start, filter.end);
  } else if (filter.period != 0) {
    (void)GetFilterPeriodDates(filter.period, filter.start, filter.end);
  }
  if (request.Params().FindValue(partyParameter))
    filter.customer = request.Param(partyParameter);
  else
    filter.customer = (suppliers ? stored.supplier : stored.customer).c_str();
  // Applies to the address and the remembered value alike, so the rest of the code tests only for
  // an empty party. The comparison is exact.
  if (filter.customer == "All") filter.customer.clear();
  return filter;
}

bool LListFilterDays(const LListFilter& filter, LTime* start, LTime* end) {
  // Returns before start and end are touched, so a caller must not use them after false. Dates
  // held by a filter of period 0 have no effect.
  if (filter.period == 0) return false;
  *start = *end = 0;
  LParseDateTime(start, filter.start.c_str(), "00:00:00");
  // This is the midnight that begins the last day, not the day's end. A caller has to compare it
  // with dates read at midnight too, or times later on the last day would fall outside.
  LParseDateTime(end, filter.end.c_str(), "00:00:00");
  return true;
}

bool LListFilterTakesDate(const LListFilter& filter, const char* date) {
  LTime day = 0, start = 0, end = 0;
  if (!LListFilterDays(filter, &start, &end)) return true;
  // With the time fixed at midnight, a document of 31 March equals the end of a range 1 to 31
  // March and passes.
  LParseDateTime(&day, date, "00:00:00");
  return day >= start && day <= end;
}

bool LListFilterTakes(const LListFilter& filter, const char* key, const char* date, const char* customer) {
  // The test for empty keeps a filter without a shown document from matching an empty key. The
  // customer is compared exactly, and key and date must not be null where they are compared.
  if (!filter.shown.empty() && filter.shown == key) return true;
  return LListFilterTakesDate(filter, date) && (filter.customer.empty() || filter.customer == customer);
}

void LNoteSavedDocument(LWebRequest& request, const char* list, const char* number) {
  // Without a number nothing is stored, and an earlier note stays as it was.
  if (!number || !*number) return;
  request.Session().SetValue("savedfor", list);
  request.Session().SetValue("saveddocument", number);
}

void LTakeSavedDocument(LWebRequest& request, const char* list, LListFilter& filter) {
  // A note meant for another list is left in the session for that list to take.
  if (strcmp(request.Session().GetValue("savedfor"), list) != 0) return;
  // Copied into the filter's own string before the session value is removed. The removal makes the
  // document show once; the next load goes by the filter alone.
  filter.shown = request.Session().GetValue("saveddocument");
  request.Session().RemoveValue("savedfor");
  request.Session().RemoveValue("saveddocument");
}

void LAddShownDocumentKey(const LListFilter& filter, const char* folder, std::vector<std::string>& keys) {
  // The document may have been deleted since it was noted, so the table is asked before its key is
  // added.
  if (filter.shown.empty() || !LRecordExists(folder, filter.shown.c_str())) return;
  // The key goes at the end whatever its place in the table, so a list that needs table order has
  // to sort afterwards.
  if (std::find(keys.begin(), keys.end(), filter.shown) == keys.end()) keys.push_back(filter.shown);
}

// The filter is changed as well as shown: a party missing from the captions is cleared. A list
// should therefore write the bar before it picks its rows, or the rows could follow a party the
// drop-down does not show.
void LWriteListFilterBar(LWebListPage& page, LProfile& profile, LListFilter& filter, bool enabled, const char* list,
                         bool reloadOnChange) {
  LWebRequest& request = page.Request();
  // What listfilter.js acts on.
  page.IncludeScriptFile("listfilter.js");
  // Hands the script its settings as data attributes, the session's form token among them, which
  // its posts have to carry.
  request.Printf("<span id=listfilter hidden data-page='%A' data-reloads=%d data-party=%s data-token='%A'></span>", list,
                 reloadOnChange ? 1 : 0, filter.party == LListParty::kSupplier ? "supplier" : "customer",
                 request.Session().CsrfToken());
  if (enabled) {
    page.SetFilterValue(kLListStartControl, filter.start.c_str());
    page.SetFilterValue(kLListEndControl, filter.end.c_str());
  }
  page.WriteFilterSelect(kLListPeriodControl, "Period:", kLListPeriodCaptions,
                         enabled ? "data-onchange=\"doOnChangePeriod();\"" : "data-onchange=\"doOnChangePeriod();\" disabled",
                         enabled ? filter.period : 0);
  request.Printf("&nbsp;&nbsp;");
  // The dates (and their calendar buttons) are typed only for a period of the user's own.
  const bool datesTyped = enabled && filter.period != 0;
  page.WriteDateFilter(kLListStartControl, "Start:", "data-onchange='doOnChangeDateStart(this);'", datesTyped, 15);
  request.Printf("&nbsp;&nbsp;");
  page.WriteDateFilter(kLListEndControl, "End:", "data-onchange='doOnChangeDateEnd(this);'", datesTyped, 15);
  // The party captions: "All", then every customer (or supplier) in table order.
  const bool suppliers = filter.party == LListParty::kSupplier;
  // Holds the names for the rest of the function; captions keeps bare pointers into them, so this
  // has to outlive the call that writes the drop-down.
  std::shared_ptr<const std::vector<std::string>> customers = suppliers ? SupplierNames(profile)
                                                              : profile.m_customers
                                                                  ? TableKeys(profile.m_customers->Folder())
                                                                  : std::make_shared<std::vector<std::string>>();
  std::vector<const char*> captions{"All"};
  int selected = 0;
  for (const std::string& name : *customers) {
    // The size before the push is the index the name will get: with "All" and two names present,
    // the third name gets 3. As 0 stands for "All", it also means not found yet, and the first
    // match wins.
    if (selected == 0 && !filter.customer.empty() && name == filter.customer) selected = static_cast<int>(captions.size());
    captions.push_back(name.c_str());
  }
  // Reached with a name when that customer or supplier is no longer listed; clearing it keeps the
  // rows in step with the "All" shown.
  if (selected == 0) filter.customer.clear();
  // WriteFilterSelect gets no count, so the null has to end the captions.
  captions.push_back(nullptr);
  request.Printf("&nbsp;&nbsp;&nbsp;");
  page.WriteFilterSelect(kLListCustomerControl, suppliers ? "Supplier:" : "Customer:", captions.data(),
                         suppliers ? "data-onchange='doOnChangeSupplier(this);'" : "data-onchange='doOnChangeCustomer(this);'",
                         selected);
}

namespace {

// The null ends the list that WriteBody counts. OnSubmit sends these captions in lower case as the
// list's type, so changing one changes the address too.
const char* const kSalesKinds[] = {"All", "Recorded", "Draft", "Recurring", nullptr};
const char* const kListFilterDraftKinds[] = {"All", "Recorded", "Draft", nullptr};
constexpr const char* kPeriodHelp = "help/selectinvoiceperiodweb.html";

}  // namespace

// The header's extern declarations give these constants external linkage; without that include a
// const here would be private to this file.
const LListPeriodForm kLInvoiceListPeriod = {"Select Invoices", "View Invoices", kPeriodHelp, "invoicelist",
                                             kSalesKinds, true, true};
const LListPeriodForm kLOrderListPeriod = {"Select Sales Orders", "View Orders", kPeriodHelp, "orderlist",
                                           kSalesKinds, true, true};
const LListPeriodForm kLQuoteListPeriod = {"Select Quotes", "View Quotes", kPeriodHelp, "quotelist",
                                           kListFilterDraftKinds, true, true};
// With checkDates off, OnSubmit passes the dates on as entered, and without a customer choice the
// list opens for "All".
const LListPeriodForm kLCreditNoteListPeriod = {"Select Credit Notes", "View Credit Notes",
                                                "help/selectcreditnotesweb.html", "creditnotelist", kListFilterDraftKinds,
                                                false, false};
// Null kinds leave out both the drop-down and the type parameter.
const LListPeriodForm kLPaymentListPeriod = {"Select Payments", "View Payments", "help/selectpaymentperiodweb.html",
                                             "paymentlist", nullptr, false, true};
// The last value names the party parameter, so the list opens with "filtersupplier=All" rather
// than the customer one.
const LListPeriodForm kLPurchaseOrderListPeriod = {"Select Purchase Orders", "View Purchase Orders",
                                                   "help/selectporderperiodweb.html", "porderlist", kListFilterDraftKinds,
                                                   false, true, "supplier"};
const LListPeriodForm kLBillListPeriod = {"Select Accounts Payable", "View Accounts Payable",
                                          "help/selectaccpayableperiodweb.html", "billlist", nullptr, false, true,
                                          "supplier"};
const LListPeriodForm kLBillPaymentListPeriod = {"Select Bill Payment List Period", "View Bill Payments",
                                                 "help/billpaymentlistperiodweb.html", "billpaymentlist", nullptr,
                                                 false, true, "supplier"};

void LServeListPeriodPage(LWebRequest& request, const LListPeriodForm& form) {
  // The page lives only for this call and keeps a reference to form, so the request is served in
  // full before returning.
  ListPeriodPage page(request, form);
  page.Serve();
}
