// The journal view page, its CSV export and the delete of one ledger transaction.
#include "web/pages/journal_view.h"

#include <strings.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "business/ledger/period_bounds.h"
#include "business/ledger/printed_numbers.h"
#include "business/records/record_rows.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "ledger/journal_deletion.h"
#include "ledger/journal_lines.h"
#include "output/document_job.h"
#include "reports/report_support.h"
#include "web/actions/report_actions.h"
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
bool JournalViewKept(const JournalSelection& selection, const LLedgerLine& line) {
  if (!IsAllJournals(selection.type) && strcasecmp(selection.type.c_str(), line.journal.c_str()) != 0) return false;
  if (!selection.account.empty() && selection.account != line.account.c_str()) return false;
  return selection.reference.empty() || selection.reference == line.reference.c_str();
}

// Account number to Description of every Accounts record, and the numbers of those not deleted
// in scan order (the account drop-down).
struct AccountNames {
  std::unordered_map<std::string, std::string> descriptions;
  std::vector<std::string> listed;
};

AccountNames ReadAccounts(LProfile& profile) {
  AccountNames names;
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, "Accounts")) return names;
  LDataTableScan scan(folder.c_str());
  LLedgerAccountRow shown;
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    const LDataRecord& record = scan.Record();
    LReadLedgerAccountRow(record, shown);
    names.descriptions[record.Key()] = shown.description.c_str();
    // Any number but 0 marks the account deleted here.
    if (shown.deleted == 0) names.listed.push_back(record.Key());
  }
  return names;
}

const std::string& DescriptionOf(const AccountNames& names, const char* number) {
  static const std::string kNone;
  const auto found = names.descriptions.find(number);
  return found == names.descriptions.end() ? kNone : found->second;
}

// The kept lines of the selection, in ledger order: the day files are read in parts at once.
std::vector<LJournalRowLine> JournalViewLines(const LProfile& profile, const JournalSelection& selection) {
  std::vector<LJournalRowLine> lines;
  (void)LReadJournalRowLines(profile, selection.start.c_str(), selection.end.c_str(), selection.account,
                             [&selection](const LLedgerLine& line) { return JournalViewKept(selection, line); }, lines);
  return lines;
}

// The debit and credit texts of a signed amount: its magnitude as money on its side.
void SideTexts(const LProfile& profile, int64_t amount, LShortString& debit, LShortString& credit) {
  debit.Clear();
  credit.Clear();
  profile.FormatMoney(amount < 0 ? -amount : amount, amount < 0 ? credit : debit);
}

// A kept line of the view, copied out of the reader.
using ViewLine = LJournalRowLine;

// The columns of the view that order as numbers: the date, the account and the two amounts.
constexpr int kNumericColumns[] = {0, 4, 6, 7};

bool IsNumericViewColumn(int64_t column) {
  for (int numeric : kNumericColumns)
    if (numeric == column) return true;
  return false;
}

// Appends the cell of column (0 Date ... 8 User, 9 Edit, 10 Delete) of the line's row.
void AddViewCell(LWebTableRowBase& row, const ViewLine& line, int column, const AccountNames& accounts,
                 const LProfile& profile, const std::string& type) {
  LShortString debit, credit;
  switch (column) {
    case 0: row.AddCellFormatWithSortKey(line.date.c_str(), "%H", line.date.c_str()); break;
    case 1: row.AddCellFormat("%H", line.journal.c_str()); break;
    case 2: row.AddCellFormat("%H", line.reference.c_str()); break;
    case 3: row.AddCellFormat("%H", line.description.c_str()); break;
    case 4: row.AddCellFormat("%H", line.account.c_str()); break;
    case 5: row.AddCellFormat("%H", DescriptionOf(accounts, line.account.c_str()).c_str()); break;
    case 6:
    case 7: {
      SideTexts(profile, line.amount, debit, credit);
      const std::string magnitude = std::to_string(line.amount < 0 ? -line.amount : line.amount);
      if (column == 6)
        row.AddCellFormatWithSortKey(line.amount < 0 ? "" : magnitude.c_str(), "%H", debit.c_str());
      else
        row.AddCellFormatWithSortKey(line.amount < 0 ? magnitude.c_str() : "", "%H", credit.c_str());
      break;
    }
    case 8: row.AddCellFormat("%H", line.user.c_str()); break;
    case 9:
    case 10: {
      LLongString address;
      address.AppendFormat(column == 9 ? "journalentry?type=%U&txndate=%U&journal=%U&txnref=%U"
                                       : "journaldelete?type=%U&date=%U&journal=%U&ref=%U",
                           type.c_str(), line.date.c_str(), line.journal.c_str(), line.reference.c_str());
      row.AddImageLinkCell(address.c_str(), column == 9 ? "edit.svg" : "trash.svg", column == 9 ? "Edit" : "Delete");
      break;
    }
    default: break;
  }
}

// A row that holds one cell at a time, to read the sort key the table would see.
class KeyRow : public LWebTableRow {
 public:
  void Clear() { m_cells.clear(); }
};

// The order the table would give the rows of the lines: a stable sort by the sort column's keys
// (as numbers or as text without letter case), in the direction asked; a column the rows do not
// have leaves them in ledger order.
std::vector<size_t> ViewOrder(const std::vector<ViewLine>& lines, int64_t column, bool ascending, int cellCount,
                              const AccountNames& accounts, const LProfile& profile, const std::string& type) {
  std::vector<size_t> order(lines.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (column < 0 || column >= cellCount) return order;
  const bool numeric = IsNumericViewColumn(column);
  std::vector<int64_t> numbers(numeric ? lines.size() : 0);
  std::vector<std::string> texts(numeric ? 0 : lines.size());
  KeyRow key;
  for (size_t i = 0; i < lines.size(); ++i) {
    key.Clear();
    AddViewCell(key, lines[i], static_cast<int>(column), accounts, profile, type);
    const char* text = key.Cells().front()->SortKey();
    if (numeric)
      numbers[i] = LParseDigitsInText(text);
    else
      texts[i] = text;
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    int result = 0;
    if (numeric)
      result = numbers[a] < numbers[b] ? -1 : (numbers[a] > numbers[b] ? 1 : 0);
    else
      result = strcasecmp(texts[a].c_str(), texts[b].c_str());
    return ascending ? result < 0 : result > 0;
  });
  return order;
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
  LWebAccountFields fields;
  LReadWebAccount(account, fields);
  // A missing period reads -1, which no period is: this month, as for any other.
  filter.period = static_cast<int>(fields.lastJournalPeriod);
  if (filter.period < 0 || filter.period >= kPeriodCount) filter.period = kThisMonth;
  filter.start = StoredDateText(fields.lastJournalStart);
  filter.end = StoredDateText(fields.lastJournalEnd);
  filter.type = static_cast<int>(fields.lastJournalType);
  if (filter.type < 0 || filter.type > 5) filter.type = 0;
  return filter;
}

int64_t DateAtNoon(const char* text) {
  if (!*text) return 0;
  LTime time = 0;
  LParseDateTime(&time, text, "12:00:00");
  return static_cast<int64_t>(time);
}

// The filter bar's requests: a chosen period asks its dates of cbvjselchange, a typed date is
// stored by vjdatechange, and either reloads the view with the whole filter.
constexpr const char kFilterScript[] =
    "function jvPost(url, body, done) {var r = new XMLHttpRequest(); r.open('POST', url, true);"
    "r.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded'); r.setRequestHeader('X-CSRF-Token', csrfToken);"
    "r.onreadystatechange = function() {if (r.readyState == 4) done(r);}; r.send(body);}\n"
    "function trimAll(sString) {return String(sString).replace(/^\\s+|\\s+$/g, '');}\n"
    "function UpdateDateInfo(text) {var parts = text.split('&'); for (var i = 0; i < parts.length; i++) "
    "{var at = parts[i].indexOf('='); if (at < 0) continue; var name = trimAll(parts[i].substring(0, at)),"
    "value = parts[i].substring(at + 1); if (name == 'start' && value) document.getElementById('102').value = value;"
    "if (name == 'end' && value) document.getElementById('104').value = value;}}\n"
    "function doUpdate() {var p = document.getElementById('106'); window.location = 'viewjournal?refresh=1&type=' + "
    "encodeURIComponent(p.form.elements['type'].value) + '&period=' + p.selectedIndex + '&start=' + "
    "encodeURIComponent(document.getElementById('102').value) + '&end=' + encodeURIComponent(document.getElementById('104').value) + "
    "'&filteraccsl=' + document.getElementById('107').selectedIndex + '&filterref=' + "
    "encodeURIComponent(document.getElementById('108').value);}\n"
    "function doOnChangeDate(obj) {document.getElementById('106').selectedIndex = 0;"
    "jvPost('vjdatechange', 'date=' + encodeURIComponent(obj.value) + '&id=' + obj.id, function(r) {doUpdate();});}\n"
    "function doOnChangePeriod() {var p = document.getElementById('106').selectedIndex;"
    "jvPost('cbvjselchange', 'rps=' + p + '&start=' + encodeURIComponent(document.getElementById('102').value) + '&end=' + "
    "encodeURIComponent(document.getElementById('104').value), function(r) {if (r.status == 200) UpdateDateInfo(r.responseText);"
    "doUpdate();});}\n";

constexpr LStandardTopLinks kViewLinks("help/journallistweb.html");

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
    // The month of a large ledger holds tens of thousands of lines and the page shows a few
    // hundred: the lines are ordered by their sort keys alone, and only the rows shown are made.
    const std::vector<ViewLine> lines = JournalViewLines(profile, m_selection);
    const int cellCount = viewer ? 9 : 11;
    const std::vector<size_t> order =
        ViewOrder(lines, table.SortColumn(), table.Ascending(), cellCount, accounts, profile, m_selection.type);
    size_t first = 0, last = order.size();
    const size_t pageRows = table.PageRows();
    if (pageRows > 0 && order.size() > pageRows) {
      table.SetShownPageOf(order.size());
      first = (table.CurrentPage() - 1) * pageRows;
      last = std::min(order.size(), first + pageRows);
    }
    for (size_t i = first; i < last; ++i) {
      auto row = std::make_unique<LWebTableRow>();
      for (int column : kNumericColumns) row->AddNumericSortColumn(column);
      for (int column = 0; column < cellCount; ++column)
        AddViewCell(*row, lines[order[i]], column, accounts, profile, m_selection.type);
      table.AddRow(std::move(row));
    }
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
    m_period = chosen ? static_cast<int>(m_request.ParamInt64("period", typed ? 0 : 5)) : stored.period;
    if (m_period < 0 || m_period >= kPeriodCount) m_period = typed ? 0 : kThisMonth;
    if (m_period == 0) {
      m_selection.start = chosen ? m_request.Param("start") : stored.start.c_str();
      m_selection.end = chosen ? m_request.Param("end") : stored.end.c_str();
    } else {
      LJournalPeriodDates(m_period, time(nullptr), m_selection.start, m_selection.end);
    }
    m_accountIndex = m_request.ParamInt64("filteraccsl", 0);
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
    AddScriptFormat("var csrfToken = '%V';\n", m_request.FormToken());
    AddScriptText(kFilterScript);
    m_request.Printf(
        "<form action=viewjournal method=get class=noprint><div class=filterbar><span class=filter><input name=type type=hidden value=\"%A\">"
        "<label for=106>Period:</label>&nbsp;<select id=106 name=period data-onchange=\"doOnChangePeriod();\">",
        m_selection.type.c_str());
    for (int i = 0; i < kPeriodCount; ++i)
      m_request.Printf("<option value=\"%d\"%s>%H</option>", i, i == m_period ? " selected" : "", kPeriodCaptions[i]);
    m_request.Printf("</select></span>");
    const char* const labels[] = {"Start:", "End:"};
    const char* const names[] = {"start", "end"};
    const std::string* values[] = {&m_selection.start, &m_selection.end};
    for (int i = 0; i < 2; ++i)
      m_request.Printf(
          "<span class=filter><label for=%d>%H</label>&nbsp;<input id=%d name=%s type=text size=12 value=\"%A\" "
          "data-onchange=\"doOnChangeDate(this);\"></span>",
          102 + 2 * i, labels[i], 102 + 2 * i, names[i], values[i]->c_str());
    m_request.Printf(
        "<span class=filter><label for=107>Account:</label>&nbsp;<select id=107 name=filteraccsl "
        "data-onchange=\"LSubmitForm(this);\"><option value=\"0\"%s>All Accounts</option>",
        m_accountIndex == 0 ? " selected" : "");
    for (size_t i = 0; i < accounts.listed.size(); ++i)
      m_request.Printf("<option value=\"%d\"%s>%H - %H</option>", static_cast<int>(i + 1),
                       static_cast<int64_t>(i + 1) == m_accountIndex ? " selected" : "", accounts.listed[i].c_str(),
                       DescriptionOf(accounts, accounts.listed[i].c_str()).c_str());
    m_request.Printf(
        "</select></span><span class=filter><label for=108>Reference:</label>&nbsp;&nbsp;<input id=108 "
        "name=filterref type=text size=14 value=\"%A\" data-onchange=\"LSubmitForm(this);\"></span><span class=filter><button type=submit>%H</button></span></div>"
        "</form>",
        m_selection.reference.c_str(), "Show");
  }

  void WriteDownloadForm() {
    LLongString address;
    address.AppendFormat("jvexprt?type=%U&start=%U&end=%U&facc=%U&fref=%U", m_selection.type.c_str(),
                         m_selection.start.c_str(), m_selection.end.c_str(), m_selection.account.c_str(),
                         m_selection.reference.c_str());
    LWriteAddButtonForm(m_request, address.c_str(), "Export to CSV...");
    address.Clear();
    address.AppendFormat("jvrprt?type=%U&start=%U&end=%U&facc=%U&fref=%U", m_selection.type.c_str(),
                         m_selection.start.c_str(), m_selection.end.c_str(), m_selection.account.c_str(),
                         m_selection.reference.c_str());
    LWriteAddButtonForm(m_request, address.c_str(), "Save to PDF...");
  }

  JournalSelection m_selection;
  int m_period = kThisMonth;
  int64_t m_accountIndex = 0;
  std::string m_tabAddresses[6];
  LWebNavEntry m_tabs[7] = {};
};

constexpr LStandardTopLinks kPeriodLinks("help/selectjournalperiodweb.html");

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
    if (stored.period != 0) LJournalPeriodDates(stored.period, time(nullptr), start, end);
    SetFieldText(kPeriod, (std::to_string(stored.period) + "$" + kPeriodCaptions[stored.period]).c_str());
    SetFieldText(kJournal, (std::to_string(stored.type) + "$" + kJournalCaptions[stored.type]).c_str());
    SetFieldText(kStart, start.c_str());
    SetFieldText(kEnd, end.c_str());
  }

  void WriteBody() override {
    // Choosing a period fills its dates (cbjvpselchange); typing a date chooses "Custom period".
    AddScriptFormat("var csrfToken = '%V';\n", m_request.FormToken());
    AddScriptText(
        "function UpdateJVP(text) {var parts = text.split('&'); for (var i = 0; i < parts.length; i++) "
        "{var at = parts[i].indexOf('='); if (at < 0) continue; var name = parts[i].substring(0, at).replace(/^\\s+|\\s+$/g, ''),"
        "value = parts[i].substring(at + 1); if (name == 'start' && value) document.getElementById('1002').value = value;"
        "if (name == 'end' && value) document.getElementById('1003').value = value;}}\n"
        "LAddEventListener(window, 'onload', function() {var s = document.getElementById('1001');"
        "s.onchange = function() {var r = new XMLHttpRequest(); r.open('POST', 'cbjvpselchange', true);"
        "r.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded'); r.setRequestHeader('X-CSRF-Token', csrfToken);"
        "r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200) UpdateJVP(r.responseText);};"
        "r.send('rps=' + s.selectedIndex);};"
        "for (var id = 1002; id <= 1003; id++) document.getElementById(String(id)).addEventListener('change', "
        "function() {s.selectedIndex = 0;});});");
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
    if (period > 0 && period < kPeriodCount) LJournalPeriodDates(period, time(nullptr), start, end);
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

// The journal view as a report: the lines of the selection with their debit and credit totals.
const LReportColumn kJournalReportColumns[] = {
    {"Date", 10, 0, kReportAlignLeft, 0},          {"Journal", 9, 0, kReportAlignLeft, 0},
    {"Ref", 10, 0, kReportAlignLeft, 0},           {"Description", 12, 0, kReportAlignLeft, 1},
    {"Account", 9, 0, kReportAlignRight, 0},       {"Account Description", 12, 0, kReportAlignLeft, 0},
    {"Debit Amount", 14, 0, kReportAlignRight, 0}, {"Credit Amount", 14, 0, kReportAlignRight, 0},
    {"User", 15, 0, kReportAlignRight, 0},         kReportColumnsEnd};

class LJournalViewReport : public LReport {
 public:
  LJournalViewReport(LProfile* profile, JournalSelection selection)
      : LReport(profile, kJournalReportColumns, true, true), m_selection(std::move(selection)) {}

  void Generate(LWindow*) override {
    LProfile& profile = *Business;
    Title = "Journal View";
    LShortString from, to;
    FormatPrintedDateForProfile(profile, m_selection.start.c_str(), from);
    FormatPrintedDateForProfile(profile, m_selection.end.c_str(), to);
    Subtitle = ("From " + std::string(from.c_str()) + " To " + to.c_str()).c_str();
    SummaryLabel1 = "Journal:";
    SummaryValue1 = IsAllJournals(m_selection.type) ? "All" : m_selection.type.c_str();
    SummaryLabel2 = "Account:";
    SummaryValue2 = (" '" + (m_selection.account.empty() ? std::string("All Accounts") : m_selection.account) + "'").c_str();
    SummaryLabel3.Clear();
    SummaryValue3.Clear();
    if (!m_selection.reference.empty()) {
      SummaryLabel3 = "Ref:";
      SummaryValue3 = (" '" + m_selection.reference + "'").c_str();
    }
    RemoveAllRows();
    RowCount = 0;
    const AccountNames accounts = ReadAccounts(profile);
    int64_t debits = 0, credits = 0;
    LShortString debit, credit;
    // The ledger's day files come in the folder's order; a printed journal reads by date, each
    // day's lines in the order they were posted.
    std::vector<ViewLine> lines = JournalViewLines(profile, m_selection);
    std::stable_sort(lines.begin(), lines.end(), [](const ViewLine& a, const ViewLine& b) { return a.date < b.date; });
    for (const ViewLine& line : lines) {
      SideTexts(profile, line.amount, debit, credit);
      if (line.amount < 0) {
        LSubtractMoney(credits, line.amount);
      } else {
        LAddMoney(debits, line.amount);
      }
      AddRow(kReportRowData, 0, 0, false,
             {line.date.c_str(), line.journal.c_str(), line.reference.c_str(), line.description.c_str(),
              line.account.c_str(), DescriptionOf(accounts, line.account.c_str()).c_str(), debit.c_str(),
              credit.c_str(), line.user.c_str()});
      ++RowCount;
    }
    AddRow(kReportRowData, 0, 0, false, {"", "", "", "", "", "", "", "", ""});
    profile.FormatMoney(debits, debit);
    profile.FormatMoney(credits, credit);
    AddTotalRow({"", "", "", "", "", "Grand Total:", debit.c_str(), credit.c_str(), ""});
  }
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return false; }

 private:
  JournalSelection m_selection;
};

}  // namespace

namespace {

// The journal filter's fields in a record: the period and the two dates at noon (0 for none).
void SetJournalFilter(LDataRecord& record, int period, const std::string* start, const std::string* end) {
  if (period >= 0) record.SetInt64("LastJournalPeriod", period);
  if (start) record.SetInt64("LastJournalStartDate", DateAtNoon(start->c_str()));
  if (end) record.SetInt64("LastJournalEndDate", DateAtNoon(end->c_str()));
}

// Stores the filter in the user's WebAccounts record and, for the view's own requests, in the
// business's Options, where the desktop journal window keeps it. False when a record that exists
// could not be written.
bool StoreJournalFilter(LWebRequest& request, bool inOptions, int period, const std::string* start,
                        const std::string* end) {
  bool stored = true;
  LShortString table;
  LDataRecord account;
  if (LoadUserAccount(request, account, table)) {
    SetJournalFilter(account, period, start, end);
    stored = account.Commit();
  }
  if (!inOptions) return stored;
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile)) return false;
  return LChangeMiscRecord(profile, kMiscOptions,
                           [&](LDataRecord& options) { SetJournalFilter(options, period, start, end); }) &&
         stored;
}

// The dates of a period code for the filter requests: code 0 takes the request's start and end
// when they are dates; a code outside 0..6 gives none.
void RequestedPeriodDates(const LWebRequest& request, int code, std::string& start, std::string& end) {
  start.clear();
  end.clear();
  if (code != 0) return LJournalPeriodDates(code, time(nullptr), start, end);
  start = request.Param("start");
  end = request.Param("end");
  for (std::string* date : {&start, &end})
    if (!LIsValidDateText(date->c_str())) date->clear();
}

void AnswerFilter(LWebRequest& request, bool stored, const char* body) {
  request.SetKeepAlive(false);
  if (!stored) return request.SendStatus("500 Internal Server Error", "The journal filter could not be stored.\n", true);
  LWriteNoCacheHead(request, "text/plain; charset=utf-8");
  request.PrintfShortTimeout(" %s", body);
}

void ChangeJournalPeriod(LWebRequest& request, bool inOptions) {
  const int64_t code = request.ParamInt64("rps", 0);
  std::string start, end;
  // A code that names no period is stored as a custom period without dates.
  const int period = code >= 0 && code < kPeriodCount ? static_cast<int>(code) : 0;
  if (code == period) RequestedPeriodDates(request, period, start, end);
  const bool stored = StoreJournalFilter(request, inOptions, period, &start, &end);
  LLongString body;
  body.AppendFormat("start=%s&end=%s", start.c_str(), end.c_str());
  AnswerFilter(request, stored, body.c_str());
}

}  // namespace

void HandleJournalDateChange(LWebRequest& request) {
  const std::string date = request.Param("date");
  const int64_t id = request.ParamInt64("id", 0);
  bool stored = true;
  // Only a date names a day; an edited field that is not one stores nothing.
  if ((id == 102 || id == 104) && (date.empty() || LIsValidDateText(date.c_str())))
    stored = StoreJournalFilter(request, true, 0, id == 102 ? &date : nullptr, id == 104 ? &date : nullptr);
  AnswerFilter(request, stored, "");
}

void HandleJournalPeriodChange(LWebRequest& request) { ChangeJournalPeriod(request, true); }

void HandleJournalPeriodFormChange(LWebRequest& request) { ChangeJournalPeriod(request, false); }

void HandleJournalView(LWebRequest& request) { LServeWebPage<JournalViewPage>(request); }

void HandleJournalPeriod(LWebRequest& request) { LServeWebPage<JournalPeriodPage>(request); }

namespace {

// The business and the selection of an export or report request; false after answering the
// message page when either cannot be used.
bool ReadJournalRequest(LWebRequest& request, LProfile& profile, JournalSelection& selection) {
  if (!LOpenSessionBusiness(request, profile)) {
    LWriteMessagePage(request, "viewjournal", "The business cannot be opened.");
    return false;
  }
  selection = {request.Param("type"), request.Param("start"), request.Param("end"), request.Param("facc"),
               request.Param("fref")};
  for (const std::string* date : {&selection.start, &selection.end}) {
    if (!date->empty() && !LIsValidDateText(date->c_str())) {
      LWriteMessagePage(request, "viewjournal", "Please enter valid dates (YYYY-MM-DD).");
      return false;
    }
  }
  return true;
}

}  // namespace

void HandleJournalExport(LWebRequest& request) {
  LProfile profile;
  JournalSelection selection;
  if (!ReadJournalRequest(request, profile, selection)) return;
  const AccountNames accounts = ReadAccounts(profile);
  std::string text;
  if (LCsvByteOrderMarkIncluded(profile)) text = "\xEF\xBB\xBF";
  // Fields go through the spreadsheet form: the file is meant for a spreadsheet, and a stored
  // description must not become a formula there.
  LCsvRowWriter row;
  for (const char* header : {"Date", "Journal", "Ref", "Description", "Account", "Account Description",
                             "Debit Amount", "Credit Amount", "User"})
    row.AddField(header);
  (void)row.EndRow(-1);
  text += row.Row();
  LShortString debit, credit;
  for (const ViewLine& line : JournalViewLines(profile, selection)) {
    row.Clear();
    SideTexts(profile, line.amount, debit, credit);
    for (const char* field : {line.date.c_str(), line.journal.c_str(), line.reference.c_str(),
                              line.description.c_str(), line.account.c_str(),
                              DescriptionOf(accounts, line.account.c_str()).c_str(), debit.c_str(), credit.c_str(),
                              line.user.c_str()})
      row.AddSpreadsheetField(field);
    (void)row.EndRow(-1);
    text += row.Row();
  }
  LSendDownload(request, text.data(), text.size(), "application/csv", "journal.csv", false);
}

void HandleJournalReport(LWebRequest& request) {
  LProfile profile;
  JournalSelection selection;
  if (!ReadJournalRequest(request, profile, selection)) return;
  LJournalViewReport report(&profile, std::move(selection));
  report.Landscape = true;
  (void)report.Regenerate(nullptr);
  LReportPrintJob job;
  job.business = &profile;
  job.report = &report;
  LSendReportPdf(request, job, "Journal");
}

void HandleJournalDelete(LWebRequest& request) {
  const char* type = *request.Param("type") ? request.Param("type") : "all";
  LLongString back, extra;
  back.AppendFormat("viewjournal?type=%U", type);
  extra.AppendFormat("type=%U&date=%U&journal=%U&ref=%U", type, request.Param("date"), request.Param("journal"),
                     request.Param("ref"));
  if (LConfirmDelete(request, "journaldelete", back.c_str(), extra.c_str())) return;
  const std::string date = request.Param("date"), ref = request.Param("ref");
  // The date names a day file: only a real date is used.
  if (!LIsValidDateText(date.c_str()) || ref.empty())
    return LWriteMessagePage(request, back.c_str(), "The transaction to delete is not named correctly.");
  LProfile profile;
  if (!LOpenSessionBusiness(request, profile))
    return LWriteMessagePage(request, back.c_str(), "The business cannot be opened.");
  // The confirmation page asked already: a transaction that a document posted goes with it.
  LAnswers answers;
  answers.Set(LQuestion::kDeleteWithDocument, true);
  const LOperationOutcome outcome = DeleteJournalEntry(profile, date.c_str(), ref.c_str(), answers);
  if (outcome.kind == LOutcomeKind::kFailed)
    return LWriteMessagePage(request, back.c_str(), LSaveFailureText(profile, outcome.message.c_str()).c_str());
  request.SendRedirect(back.c_str());
}
