// The journal view page, its CSV export and the delete of one ledger transaction.
#include "web/pages/journal_view.h"

#include <strings.h>

#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_deletion.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "contacts/bill_payment_entry.h"
#include "contacts/credit_notes.h"
#include "contacts/customer_payments.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/static_files.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

const char* const kJournalWords[] = {"all", "general", "payments", "receipts", "sales", "purchases"};
const char* const kJournalCaptions[] = {"All", "General", "Payments", "Receipts", "Sales", "Purchases"};
const char* const kPeriodCaptions[] = {"Custom period", "Today",      "Yesterday", "This Week",
                                       "Last Week",     "This Month", "Last Month"};
constexpr int kPeriodCount = 7;
constexpr int kThisMonth = 5;

// What the view shows: a journal ("all" or empty for every one), a date range (an empty bound is
// open), an account number and a reference (empty for any).
struct JournalSelection {
  std::string type;
  std::string start;
  std::string end;
  std::string account;
  std::string reference;
};

bool IsAllJournals(const std::string& type) { return type.empty() || strcasecmp(type.c_str(), "all") == 0; }

// The page and the export keep the same lines: the journal in any letter case, the account and
// the reference exactly as stored.
bool Kept(const JournalSelection& selection, const LLedgerLine& line) {
  if (!IsAllJournals(selection.type) && strcasecmp(selection.type.c_str(), line.journal.c_str()) != 0) return false;
  if (!selection.account.empty() && selection.account != line.account.c_str()) return false;
  return selection.reference.empty() || selection.reference == line.reference.c_str();
}

std::string StoredDate(struct tm day) {
  day.tm_hour = 12;
  day.tm_isdst = -1;
  const time_t at = mktime(&day);
  LShortString text;
  LFormatDate(at, text);
  return text.c_str();
}

// The first and last day of a journal period (codes 1 to 6) from the local day of now; code 0 and
// unknown codes leave both empty. mktime's normalising gives month lengths with the calendar's
// own leap years.
void JournalPeriodDates(int code, time_t now, std::string& start, std::string& end) {
  start.clear();
  end.clear();
  struct tm today {};
  localtime_r(&now, &today);
  today.tm_hour = 12;
  struct tm first = today, last = today;
  switch (code) {
    case 1:
      break;
    case 2:
      first.tm_mday -= 1;
      last.tm_mday -= 1;
      break;
    case 3:
      first.tm_mday -= today.tm_wday;
      last.tm_mday += 6 - today.tm_wday;
      break;
    case 4:
      first.tm_mday -= today.tm_wday + 7;
      last.tm_mday -= today.tm_wday + 1;
      break;
    case 5:
      first.tm_mday = 1;
      last.tm_mon += 1;
      last.tm_mday = 0;
      break;
    case 6:
      first.tm_mon -= 1;
      first.tm_mday = 1;
      last.tm_mday = 0;
      break;
    default:
      return;
  }
  start = StoredDate(first);
  end = StoredDate(last);
}

// Account number to Description of every Accounts record, and the numbers of those not deleted
// in scan order (the account drop-down).
struct AccountNames {
  std::unordered_map<std::string, std::string> descriptions;
  std::vector<std::string> listed;
};

AccountNames ReadAccounts(LProfile& profile) {
  AccountNames names;
  LShortString folder, text;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, "Accounts")) return names;
  LDataTableScan scan(folder.c_str());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const LDataRecord& record = scan.Record();
    record.GetString("Description", "", text);
    names.descriptions[record.Key()] = text.c_str();
    if (!record.GetBool("Deleted", false)) names.listed.push_back(record.Key());
  }
  return names;
}

const std::string& DescriptionOf(const AccountNames& names, const char* number) {
  static const std::string kNone;
  const auto found = names.descriptions.find(number);
  return found == names.descriptions.end() ? kNone : found->second;
}

// Calls add for each kept line of the selection, in ledger order.
template <typename Add>
void ForEachLine(LProfile& profile, const JournalSelection& selection, Add add) {
  LLedgerReader reader;
  for (bool more = reader.Open(profile, selection.start.c_str(), selection.end.c_str()); more; more = reader.Next())
    if (Kept(selection, reader.Line())) add(reader.Line());
}

// The debit and credit texts of a signed amount: its magnitude as money on its side.
void SideTexts(const LProfile& profile, int64_t amount, LShortString& debit, LShortString& credit) {
  debit.Clear();
  credit.Clear();
  profile.FormatMoney(amount < 0 ? -amount : amount, amount < 0 ? credit : debit);
}

const char* UserNameOf(const LLedgerLine& line) {
  const char* name = line.extras.FindValue("UserName");
  return name ? name : "";
}


// The session user's remembered journal period and dates (WebAccounts LastJournal*), written
// only by the journal period form's posted answer.
struct StoredJournalFilter {
  int period = kThisMonth;
  std::string start;
  std::string end;
  int type = 0;
};

// The record stays bound to table, which must outlive it.
bool LoadUserAccount(const LWebRequest& request, LDataRecord& account, LShortString& table) {
  return LOpenWebAccountsTable(table) && LoadRequestWebAccount(request.Session().Values(), account, table.c_str());
}

std::string StoredDateText(int64_t time) {
  if (time == 0) return "";
  LShortString text;
  LFormatDate(static_cast<LTime>(time), text);
  return text.c_str();
}

StoredJournalFilter ReadStoredFilter(const LWebRequest& request) {
  StoredJournalFilter filter;
  LShortString table;
  LDataRecord account;
  if (!LoadUserAccount(request, account, table)) return filter;
  filter.period = static_cast<int>(account.GetInt64("LastJournalPeriod", kThisMonth));
  if (filter.period < 0 || filter.period >= kPeriodCount) filter.period = kThisMonth;
  filter.start = StoredDateText(account.GetInt64("LastJournalStartDate", 0));
  filter.end = StoredDateText(account.GetInt64("LastJournalEndDate", 0));
  filter.type = static_cast<int>(account.GetInt64("LastJournalType", 0));
  if (filter.type < 0 || filter.type > 5) filter.type = 0;
  return filter;
}

int64_t DateAtNoon(const char* text) {
  if (!*text) return 0;
  LTime time = 0;
  LParseDateTime(&time, text, "12:00:00");
  return static_cast<int64_t>(time);
}

const LWebTopLink kViewLinks[] = {{"main", "Main", false},
                                  {"logoff", "Log Off", false},
                                  {"help/journallistweb.html", "Help", true},
                                  {nullptr, nullptr, false}};

class JournalViewPage : public LWebListPage {
 public:
  explicit JournalViewPage(LWebRequest& request) : LWebListPage(request, "Journal") {
    AddTopLinks(kViewLinks);
    m_selection.type = *request.Param("type") ? request.Param("type") : "all";
    int active = 0;
    for (int i = 1; i < 6; ++i)
      if (strcasecmp(m_selection.type.c_str(), kJournalWords[i]) == 0) active = i;
    for (int i = 0; i < 6; ++i) {
      m_tabAddresses[i] = std::string("viewjournal?type=") + kJournalWords[i];
      m_tabs[i] = {m_tabAddresses[i].c_str(), kJournalCaptions[i], i == active};
    }
    m_tabs[6] = {nullptr, nullptr, false};
    SetTabs(m_tabs);
  }

  void WriteBody() override {
    const bool viewer = LIsWebViewer(m_request);
    LProfile profile;
    if (!LOpenListBusiness(m_request, profile)) return;
    const AccountNames accounts = ReadAccounts(profile);
    const bool datesValid = ReadSelection(accounts);
    WriteFilterBar(accounts);
    WriteDownloadForm();
    if (!datesValid) {
      m_request.Printf("<p class=error role=alert>%H</p>", "Please enter valid dates (YYYY-MM-DD).");
      return;
    }
    LWebTable table(m_request, 0, true);
    table.SetSorted(true);
    const int wide = viewer ? 0 : 1;
    table.AddColumn("Date", 8, 0, true);
    table.AddColumn("Journal", 10, 0, true);
    table.AddColumn("Ref", 10, 0, true);
    table.AddColumn("Description", 18 - wide, 0, true);
    table.AddColumn("Account", 13, 1, true);
    table.AddColumn("Account Description", 18 - wide, 0, true);
    table.AddColumn("Debit Amount", 15 + wide, 2, true);
    table.AddColumn("Credit Amount", 17, 2, true);
    table.AddColumn("User", 16, 2, true);
    if (!viewer) {
      table.AddColumn("Edit", 2, 1, false);
      table.AddColumn("Delete", 2, 1, false);
    }
    LShortString debit, credit;
    ForEachLine(profile, m_selection, [&](const LLedgerLine& line) {
      auto row = std::make_unique<LWebTableRow>();
      for (int column : {0, 4, 6, 7}) row->AddNumericSortColumn(column);
      row->AddCellFormatWithSortKey(line.date.c_str(), "%H", line.date.c_str());
      row->AddCellFormat("%H", line.journal.c_str());
      row->AddCellFormat("%H", line.reference.c_str());
      row->AddCellFormat("%H", line.description.c_str());
      row->AddCellFormat("%H", line.account.c_str());
      row->AddCellFormat("%H", DescriptionOf(accounts, line.account.c_str()).c_str());
      SideTexts(profile, line.amount, debit, credit);
      const std::string magnitude = std::to_string(line.amount < 0 ? -line.amount : line.amount);
      row->AddCellFormatWithSortKey(line.amount < 0 ? "" : magnitude.c_str(), "%H", debit.c_str());
      row->AddCellFormatWithSortKey(line.amount < 0 ? magnitude.c_str() : "", "%H", credit.c_str());
      row->AddCellFormat("%H", UserNameOf(line));
      if (!viewer) {
        LLongString address;
        address.AppendFormat("journalentry?type=%U&txndate=%U&journal=%U&txnref=%U", m_selection.type.c_str(),
                             line.date.c_str(), line.journal.c_str(), line.reference.c_str());
        row->AddImageLinkCell(address.c_str(), "edit.svg", "Edit");
        address.Clear();
        address.AppendFormat("journaldelete?type=%U&date=%U&journal=%U&ref=%U", m_selection.type.c_str(),
                             line.date.c_str(), line.journal.c_str(), line.reference.c_str());
        row->AddImageLinkCell(address.c_str(), "trash.svg", "Delete");
      }
      table.AddRow(std::move(row));
    });
    LWriteListTable(*this, table);
  }

 private:
  // The period, dates, account and reference of the request. A period code of 1 to 6 gives its
  // dates; otherwise the typed dates hold, and without any the view shows this month. False when a
  // typed date is not a date.
  bool ReadSelection(const AccountNames& accounts) {
    const bool typed = *m_request.Param("start") || *m_request.Param("end");
    const bool chosen = typed || *m_request.Param("period");
    const StoredJournalFilter stored = chosen ? StoredJournalFilter() : ReadStoredFilter(m_request);
    m_period = chosen ? static_cast<int>(LParseInt64(m_request.Param("period", typed ? "0" : "5"))) : stored.period;
    if (m_period < 0 || m_period >= kPeriodCount) m_period = typed ? 0 : kThisMonth;
    if (m_period == 0) {
      m_selection.start = chosen ? m_request.Param("start") : stored.start.c_str();
      m_selection.end = chosen ? m_request.Param("end") : stored.end.c_str();
    } else {
      JournalPeriodDates(m_period, time(nullptr), m_selection.start, m_selection.end);
    }
    m_accountIndex = LParseInt64(m_request.Param("filteraccsl", "0"));
    if (m_accountIndex < 1 || m_accountIndex > static_cast<int64_t>(accounts.listed.size())) m_accountIndex = 0;
    if (m_accountIndex > 0) m_selection.account = accounts.listed[static_cast<size_t>(m_accountIndex - 1)];
    m_selection.reference = m_request.Param("filterref");
    for (const std::string* date : {&m_selection.start, &m_selection.end})
      if (!date->empty() && !LIsValidDateText(date->c_str())) return false;
    return true;
  }

  // The filter bar: a form that reloads the view with its choices. Choosing a period clears the
  // typed dates; typing a date chooses "Custom period".
  void WriteFilterBar(const AccountNames& accounts) {
    m_request.Printf(
        "<form action=viewjournal method=get class=noprint><div class=filterbar><span class=filter><input name=type type=hidden value=\"%H\">"
        "<label for=106>Period:</label>&nbsp;<select id=106 name=period "
        "onchange=\"this.form.start.value='';this.form.end.value='';this.form.submit();\">",
        m_selection.type.c_str());
    for (int i = 0; i < kPeriodCount; ++i)
      m_request.Printf("<option value=\"%d\"%s>%H</option>", i, i == m_period ? " selected" : "", kPeriodCaptions[i]);
    m_request.Printf("</select></span>");
    const char* const labels[] = {"Start:", "End:"};
    const char* const names[] = {"start", "end"};
    const std::string* values[] = {&m_selection.start, &m_selection.end};
    for (int i = 0; i < 2; ++i)
      m_request.Printf(
          "<span class=filter><label for=%d>%H</label>&nbsp;<input id=%d name=%s type=text size=12 value=\"%H\" "
          "onchange=\"this.form.period.selectedIndex=0;\"></span>",
          102 + 2 * i, labels[i], 102 + 2 * i, names[i], values[i]->c_str());
    m_request.Printf(
        "<span class=filter><label for=107>Account:</label>&nbsp;<select id=107 name=filteraccsl "
        "onchange=\"this.form.submit();\"><option value=\"0\"%s>All Accounts</option>",
        m_accountIndex == 0 ? " selected" : "");
    for (size_t i = 0; i < accounts.listed.size(); ++i)
      m_request.Printf("<option value=\"%d\"%s>%H - %H</option>", static_cast<int>(i + 1),
                       static_cast<int64_t>(i + 1) == m_accountIndex ? " selected" : "", accounts.listed[i].c_str(),
                       DescriptionOf(accounts, accounts.listed[i].c_str()).c_str());
    m_request.Printf(
        "</select></span><span class=filter><label for=108>Reference:</label>&nbsp;&nbsp;<input id=108 "
        "name=filterref type=text size=14 value=\"%H\"></span><span class=filter><button type=submit>%H</button></span></div>"
        "</form>",
        m_selection.reference.c_str(), "Show");
  }

  void WriteDownloadForm() {
    LLongString address;
    address.AppendFormat("jvexprt?type=%U&start=%U&end=%U&facc=%U&fref=%U", m_selection.type.c_str(),
                         m_selection.start.c_str(), m_selection.end.c_str(), m_selection.account.c_str(),
                         m_selection.reference.c_str());
    LWriteAddButtonForm(m_request, address.c_str(), "Export to CSV...");
  }

  JournalSelection m_selection;
  int m_period = kThisMonth;
  int64_t m_accountIndex = 0;
  std::string m_tabAddresses[6];
  LWebNavEntry m_tabs[7] = {};
};

const LWebTopLink kPeriodLinks[] = {{"main", "Main", false},
                                    {"logoff", "Log Off", false},
                                    {"help/selectjournalperiodweb.html", "Help", true},
                                    {nullptr, nullptr, false}};

// journalperiod: chooses the journal and the period, remembers them for the user and opens the view.
class JournalPeriodPage : public LWebFormPage {
 public:
  enum { kPeriod = 1001, kStart = 1002, kEnd = 1003, kJournal = 1004 };

  explicit JournalPeriodPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Select Journal Period");
    SetDefaultOnCancel("main");
    okCaption = "View Journal";
    AddTopLinks(kPeriodLinks);
    topButtonRow = false;
  }

  void BuildForm() override {
    const StoredJournalFilter stored = ReadStoredFilter(m_request);
    std::string start = stored.start, end = stored.end;
    if (stored.period != 0) JournalPeriodDates(stored.period, time(nullptr), start, end);
    SetFieldText(kPeriod, (std::to_string(stored.period) + "$" + kPeriodCaptions[stored.period]).c_str());
    SetFieldText(kJournal, (std::to_string(stored.type) + "$" + kJournalCaptions[stored.type]).c_str());
    SetFieldText(kStart, start.c_str());
    SetFieldText(kEnd, end.c_str());
  }

  void WriteBody() override {
    WriteSelect(kJournal, "Select Journal:", kJournalCaptions, 6);
    WriteSelect(kPeriod, "Select Period:", kPeriodCaptions, kPeriodCount);
    WriteScripts();
    for (int id : {static_cast<int>(kStart), static_cast<int>(kEnd)}) {
      m_request.Printf("<tr><td>");
      WriteDateField(id, id == kStart ? "Start Date:" : "End Date:", GetFieldText(id), "");
      m_request.Printf("</td></tr>");
    }
  }

  // A period other than "Custom period" gives its own dates; the choice is remembered whether or
  // not the dates pass.
  bool OnSubmit() override {
    const int period = GetFieldInt(kPeriod);
    const int journal = GetFieldInt(kJournal);
    std::string start = GetFieldTextTrimmed(kStart), end = GetFieldTextTrimmed(kEnd);
    if (period > 0 && period < kPeriodCount) JournalPeriodDates(period, time(nullptr), start, end);
    const bool valid = LIsValidDateText(start.c_str()) && LIsValidDateText(end.c_str());
    LShortString table;
    LDataRecord account;
    if (LoadUserAccount(m_request, account, table)) {
      account.SetInt64("LastJournalPeriod", period);
      account.SetInt64("LastJournalStartDate", valid ? DateAtNoon(start.c_str()) : 0);
      account.SetInt64("LastJournalEndDate", valid ? DateAtNoon(end.c_str()) : 0);
      account.SetInt64("LastJournalType", journal >= 0 && journal <= 5 ? journal : 0);
      if (!account.Commit()) {
        ShowFormError("The journal period could not be remembered.");
        return false;
      }
    }
    if (!valid) {
      ShowFormError("Invalid dates for the selected period.");
      return false;
    }
    if (end < start) {
      ShowFormError("End date needs to be after start date.");
      return false;
    }
    LLongString target;
    target.AppendFormat("viewjournal?type=%U&period=0&start=%U&end=%U",
                        journal > 0 && journal <= 5 ? kJournalCaptions[journal] : "all", start.c_str(), end.c_str());
    Redirect(target.c_str());
    return true;
  }
};

}  // namespace

void HandleJournalView(LWebRequest& request) { LServeWebPage<JournalViewPage>(request); }

void HandleJournalPeriod(LWebRequest& request) { LServeWebPage<JournalPeriodPage>(request); }

void HandleJournalExport(LWebRequest& request) {
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, "viewjournal", "The business cannot be opened.");
  JournalSelection selection{request.Param("type"), request.Param("start"), request.Param("end"),
                             request.Param("facc"), request.Param("fref")};
  for (const std::string* date : {&selection.start, &selection.end})
    if (!date->empty() && !LIsValidDateText(date->c_str()))
      return LWriteMessagePage(request, "viewjournal", "Please enter valid dates (YYYY-MM-DD).");
  const AccountNames accounts = ReadAccounts(profile);
  LDataRecord options;
  std::string text;
  if (profile.m_dataStore && LReadMiscRecord(*profile.m_dataStore, kMiscOptions, options) &&
      LGetMiscInt(options, kMiscOptions, "CSVBOMIncluded", 0, 0, 1) == 1)
    text = "\xEF\xBB\xBF";
  // Fields go through the spreadsheet form: the file is meant for a spreadsheet, and a stored
  // description must not become a formula there.
  LCsvRowWriter row;
  for (const char* header : {"Date", "Journal", "Ref", "Description", "Account", "Account Description",
                             "Debit Amount", "Credit Amount", "User"})
    row.AddField(header);
  (void)row.EndRow(-1);
  text += row.Row();
  LShortString debit, credit;
  ForEachLine(profile, selection, [&](const LLedgerLine& line) {
    row.Clear();
    SideTexts(profile, line.amount, debit, credit);
    for (const char* field : {line.date.c_str(), line.journal.c_str(), line.reference.c_str(),
                              line.description.c_str(), line.account.c_str(),
                              DescriptionOf(accounts, line.account.c_str()).c_str(), debit.c_str(), credit.c_str(),
                              UserNameOf(line)})
      row.AddSpreadsheetField(field);
    (void)row.EndRow(-1);
    text += row.Row();
  });
  LSendDownload(request, text.data(), text.size(), "application/csv", "journal.csv", false);
}

namespace {

// The document that posted the transaction ref of a journal, deleted through its own delete,
// which also takes its transaction out of the ledger. Not found: false.
bool DeleteOwningDocument(LProfile& profile, const char* journal, const char* ref, LOperationOutcome& outcome) {
  struct Owner {
    const char* journal;
    const char* table;
    LOperationOutcome (*remove)(LProfile&, const char*);
  };
  static const Owner kOwners[] = {
      {"Sales", "Invoices", [](LProfile& p, const char* n) { return DeleteOneInvoice(p, n); }},
      {"Sales", "CreditNotes", [](LProfile& p, const char* n) { return DeleteCreditNote(p, n); }},
      {"Receipts", "Payments", [](LProfile& p, const char* n) { return ReverseAndDeletePayment(p, n, false); }},
      {"Purchases", "Bills",
       [](LProfile& p, const char* n) {
         DeleteBillAndReapplyPayments(n, &p);
         return LOperationOutcome::Saved();
       }},
      {"Payments", "BillPayments", [](LProfile& p, const char* n) { return DeleteBillPayment(p, n); }},
  };
  LShortString folder, stored;
  for (const Owner& owner : kOwners) {
    if (strcasecmp(owner.journal, journal) != 0) continue;
    if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, owner.table)) continue;
    std::string number;
    {
      LDataTableScan scan(folder.c_str());
      for (bool more = scan.Record().IsBound(); more && number.empty(); more = scan.Next()) {
        scan.Record().GetString("JournalTxnRef", "", stored);
        if (stored == ref) number = scan.Record().Key();
      }
    }
    if (number.empty()) continue;
    outcome = owner.remove(profile, number.c_str());
    return true;
  }
  return false;
}

}  // namespace

void HandleJournalDelete(LWebRequest& request) {
  const char* type = *request.Param("type") ? request.Param("type") : "all";
  LLongString back, extra;
  back.AppendFormat("viewjournal?type=%U", type);
  extra.AppendFormat("type=%U&date=%U&journal=%U&ref=%U", type, request.Param("date"), request.Param("journal"),
                     request.Param("ref"));
  if (LConfirmDelete(request, "journaldelete", back.c_str(), extra.c_str())) return;
  const std::string date = request.Param("date"), ref = request.Param("ref"), journal = request.Param("journal");
  // The date names a day file: only a real date is used.
  if (!LIsValidDateText(date.c_str()) || ref.empty())
    return LWriteMessagePage(request, back.c_str(), "The transaction to delete is not named correctly.");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, back.c_str(), "The business cannot be opened.");
  LOperationOutcome outcome = LOperationOutcome::Saved();
  if (!DeleteOwningDocument(profile, journal.c_str(), ref.c_str(), outcome))
    UnpostLedgerTransaction(profile, date.c_str(), ref.c_str());
  if (outcome.kind == LOutcomeKind::kFailed)
    return LWriteMessagePage(request, back.c_str(), LSaveFailureText(profile, outcome.message.c_str()).c_str());
  request.SendRedirect(back.c_str());
}
