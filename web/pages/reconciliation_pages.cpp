// The reconciliation start page with the statement upload, the CSV column page and the
// reconciliation page, over the reconciliation model.
#include "web/pages/reconciliation_pages.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/ledger/bank_statement.h"
#include "business/ledger/ledger_files.h"
#include "foundation/files/csv.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/import_file_reader.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string_map.h"
#include "foundation/threads/wait_handler.h"
#include "imports/bank_csv.h"
#include "imports/csv_import.h"
#include "ledger/bank_import.h"
#include "ledger/ofx_statement.h"
#include "ledger/reconciliation.h"
#include "web/actions/report_actions.h"
#include "web/pages/allocation_rows.h"
#include "web/pages/form_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/pages/upload_page.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

// Leads from choosing a cash account to a finished bank reconciliation. LoadBankStatementPage
// keeps account, balance and uploaded file in the session and redirects to ReconcilePage, for a
// CSV file by way of MatchCsvPage. Date, columns and start row travel in addresses and hidden
// fields. LLoadSessionReconciliation rebuilds the model from both when the page is shown and again
// when it is submitted, so the submission compares account and state before recording. Statement
// files stay in the upload folder until forgotten or swept. LKeepReconcileReport and
// LReadReconcileReport pass the result on through the session.
constexpr const char* kStatementPrefix = "statement-";
// One day, 86400 seconds. A statement file older than this counts as left behind by a session that
// did not finish, and SweepStaleStatements deletes it.
constexpr int64_t kStaleStatementSeconds = 24 * 3600;
// Columns count from 0, so up to 1000 can be chosen. A number below 0 or above 999 is turned into
// -1, which the code below reads as "no column chosen".
constexpr int kMaxColumn = 999;
constexpr int kMaxStartRow = 10000000;

// These numbers are both the names and the element ids of the start page's fields. kStartScript
// repeats several of them as literal text, such as '1003' for the date, so a renumbering has to be
// made in both places.
enum StartField { kAccount = 1001, kLastDate = 1002, kStatementDate = 1003, kNewBalance = 1004, kCalculated = 1005,
                  kOutOfBalance = 1006, kStatementFile = 1007 };

std::string ReconciliationPagesToday() {
  LShortString text;
  LFormatDate(time(nullptr), text);
  return text.c_str();
}

// The length test comes first because the comparison starts n - e bytes into the name: for "csv"
// against ".csv" that would be one byte before its start, and the function answers false instead.
bool EndsWithNoCase(const char* name, const char* extension) {
  const size_t n = strlen(name), e = strlen(extension);
  return n >= e && strcasecmp(name + n - e, extension) == 0;
}

// The stored statement of the session when it is a file this server made: in the upload folder,
// named with the statement prefix. Empty otherwise.
std::string SessionStatementPath(const LStringMap& values) {
  const char* path = values.FindValue("BSFilePath");
  LShortString folder;
  if (!path || !*path || !LGetUploadFolder(&folder)) return "";
  const std::string prefix = std::string(folder.c_str()) + "/" + kStatementPrefix;
  // The rest of the path after the prefix may hold no slash, so the file lies directly in the
  // upload folder. With the folder "/up", the path "/up/statement-a1b2c3" passes, while
  // "/up/statement-a/b" and "/tmp/statement-a" give the empty text. RemoveStatementFile deletes
  // whatever is returned here, which is why the test is this narrow.
  if (strncmp(path, prefix.c_str(), prefix.size()) != 0 || strchr(path + prefix.size(), '/')) return "";
  return path;
}

// Takes the session's values rather than the request, so that LDeleteSessionStatement can use it
// where there is no request. A path that SessionStatementPath turns down is left alone, and a file
// already gone is no error.
void RemoveStatementFile(const LStringMap& values) {
  const std::string path = SessionStatementPath(values);
  if (!path.empty()) unlink(path.c_str());
}

// Forgets the session's statement and deletes its file.
void ForgetSessionStatement(LWebRequest& request) {
  // The file goes before the values, because its path is read from BSFilePath. BSRecorded has to
  // go with them: its keys name rows by their position in this statement and would mark rows of
  // the next one.
  RemoveStatementFile(request.Session().Values());
  for (const char* name : {"BSFilePath", "BSFileName", "BSRecorded"}) request.Session().RemoveValue(name);
}

// Deletes statement files by age alone; it does not ask whether a session still names them. A
// folder that is unknown or cannot be opened ends the sweep quietly, as it is only housekeeping
// beside the caller's real work.
void SweepStaleStatements() {
  LShortString folder;
  if (!LGetUploadFolder(&folder)) return;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = time(nullptr);
  while (dirent* entry = readdir(dir)) {
    if (strncmp(entry->d_name, kStatementPrefix, strlen(kStatementPrefix)) != 0) continue;
    const std::string path = std::string(folder.c_str()) + "/" + entry->d_name;
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link is not a regular file here and stays.
    // The age counts from the last modification, which the rename in
    // LoadBankStatementPage::OnSubmit does not change: it runs from the writing of the upload, not
    // from its storing.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && now - st.st_mtime > kStaleStatementSeconds)
      unlink(path.c_str());
  }
  closedir(dir);
}

// A statement the reader must refuse before it is stored: an OFX file with a markup error, or a
// CSV file that is no text (a NUL byte in its first 64 KB, unless it is UTF-16 text with its mark).
bool CheckStatementFile(const LProfile& profile, const char* path, bool csv, std::string& error) {
  if (!csv) {
    LBankStatement statement;
    LShortString message;
    // The statement read here is thrown away; only the message matters. The reconciliation page
    // reads the stored file again, so nothing parsed has to be kept in the session.
    ReadOfxStatement(profile.CurrencyDigits(), path, statement, message);
    if (message.IsEmpty()) return true;
    error = std::string("The bank statement cannot be read: ") + message.c_str();
    return false;
  }
  FILE* in = fopen(path, "rb");
  if (!in) {
    error = "The bank statement cannot be read.";
    return false;
  }
  unsigned char bytes[65536];
  const size_t got = fread(bytes, 1, sizeof bytes, in);
  fclose(in);
  // Plain Latin text in UTF-16 has a zero byte in every character, so without this exception the
  // search for a NUL would turn such a file away. The mark is FF FE or FE FF in the first two
  // bytes, and a file of one byte cannot have it.
  const bool utf16 = got >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF));
  // An empty file, or one whose first read fails, gives no bytes and is refused with the same
  // message as a binary one.
  if (got == 0 || (!utf16 && memchr(bytes, 0, got))) {
    error = "Bank statement must be a file of type CSV or OFX.";
    return false;
  }
  return true;
}

// The figures of the account as of the date for the start page and changeaccount: last
// reconciled date, calculated balance (opening plus cleared), ledger balance, out of balance.
struct AccountFigures {
  std::string last;
  int64_t calculated = 0;
  int64_t ledger = 0;
};
// Loads a model of its own just to read three figures from it. When the account cannot be loaded,
// the caller gets an empty date and zero amounts, which the start page shows like any other
// figures.
AccountFigures FiguresOf(LProfile& profile, const char* account, const char* date) {
  AccountFigures figures;
  LReconcileModel model(profile);
  if (!model.Load(account, date, true, true)) return figures;
  figures.last = model.LastReconciledDate();
  figures.calculated = model.ReconciledBase();
  figures.ledger = model.LedgerBalance();
  return figures;
}

std::string ReconciliationPagesMoney(const LProfile& profile, int64_t amount) {
  LShortString text;
  profile.FormatMoney(amount, text);
  return text.c_str();
}

void WriteReadOnlyRow(LWebRequest& request, int id, const char* label, const char* value) {
  request.Printf("<tr><td><label for=%d>%H</label></td><td><input type=text name=%d id=%d size=24 value='%A' "
                 "readonly class=readonly></td></tr>",
                 id, label, id, id, value);
}

// The money format variables and the money functions of the allocation grid's script.
void AddMoneyScript(LWebFormPage& page, LProfile& profile, bool withAccounts) {
  // The start page needs the money functions but has no allocation grid, so it passes this empty
  // list and spares the reading of the accounts.
  const std::vector<LAllocationAccount> none;
  LAddAllocationMoneyScript(page, profile, withAccounts ? LAllocationAccounts(profile) : none, false);
}

constexpr LStandardTopLinks kStartLinks("help/loadbankstatementweb.html");

// Only the answer to the latest request fills the figures, and a balance typed after that request
// was sent stays as typed: the answer may come after the user has tabbed on and typed.
constexpr const char kStartScript[] =
    "var accountAsks = 0, balanceEdits = 0;\n"
    "function doChangeAccount() {var s = document.getElementById('1001'); if (!s || s.selectedIndex < 0) return;"
    "var v = s.options[s.selectedIndex].value; v = v.substring(v.indexOf('$') + 1);"
    "var ask = ++accountAsks, edits = balanceEdits;"
    "var r = new XMLHttpRequest(); r.open('GET', 'changeaccount?date=' + encodeURIComponent(document.getElementById('1003').value) + "
    "'&account=' + encodeURIComponent(v), true);"
    "r.onreadystatechange = function() {if (r.readyState == 4 && r.status == 200 && ask == accountAsks) "
    "updateAccountInfo(r.responseText, edits == balanceEdits);};"
    "r.send(null);}\n"
    "function updateAccountInfo(text, withBalance) {var parts = text.split('&'); if (parts.length < 4) return;"
    "var ids = ['1002', '1005', '1004', '1006']; for (var i = 0; i < 4; i++) "
    "if (withBalance || ids[i] != '1004') document.getElementById(ids[i]).value = trimAll(parts[i]);}\n"
    "function doNSBChanged() {var f = document.getElementById('1004');"
    "f.value = LLocaleFormatCurrencyToText(LLocaleFormatTextToCurrency(f.value));}\n";

// First page of the reconciliation. BuildForm fills in the figures and clears what an earlier
// visit left in the session; kStartScript refreshes them when account or date changes; OnSubmit
// checks the choices, stores the statement and picks the next page. The account and the balance
// reach that page through the session.
class LoadBankStatementPage : public LWebUploadFormPage {
 public:
  explicit LoadBankStatementPage(LWebRequest& request) : LWebUploadFormPage(request, 0) {
    SetTitle("Select Account and BankStatement");
    okCaption = "Next";
    SetDefaultOnCancel("main");
    AddTopLinks(kStartLinks);
    topButtonRow = false;
  }

  void BuildForm() override {
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) return;
    m_accounts.clear();
    LListCashAccounts(profile, m_accounts);
    std::string date = LCanonical(m_request.Param("date"));
    // A date that is missing or cannot be read is replaced by today's without a message here.
    // OnSubmit, in contrast, reports it at the field.
    if (date.empty()) date = ReconciliationPagesToday();
    SetFieldText(kStatementDate, date.c_str());
    std::string account = m_request.Session().GetValue("BankAccount");
    bool known = false;
    for (const std::string& a : m_accounts) known = known || a == account;
    // The remembered account is preselected only while it is still among the cash accounts.
    // Otherwise the first one is taken, or an empty name when the business has none, and OnSubmit
    // then asks for an account.
    if (!known) account = m_accounts.empty() ? "" : m_accounts.front();
    // The option values are a position, a '$' and the account, and the part after the '$' decides
    // the selection. The position can therefore be 0 for any account: "0$1010" still selects the
    // option "1$1010".
    SetFieldText(kAccount, ("0$" + account).c_str());
    const AccountFigures figures = FiguresOf(profile, account.c_str(), date.c_str());
    SetFieldText(kLastDate, figures.last.c_str());
    SetFieldText(kCalculated, ReconciliationPagesMoney(profile, figures.calculated).c_str());
    SetFieldText(kNewBalance, ReconciliationPagesMoney(profile, figures.ledger).c_str());
    // On opening, the ledger balance stands in as the new statement balance, so the difference is
    // taken against it: a calculated balance of 1,200.00 and a ledger balance of 1,000.00 show
    // 200.00 out of balance.
    SetFieldText(kOutOfBalance, ReconciliationPagesMoney(profile, figures.calculated - figures.ledger).c_str());
    // Each visit starts a fresh upload: the statement of the last one goes.
    ForgetSessionStatement(m_request);
    // Removed only now, since the account was read from this value further up to preselect it. A
    // successful submission sets both values again.
    m_request.Session().RemoveValue("BankAccount");
    m_request.Session().RemoveValue("RecBalance");
    SweepStaleStatements();
    AddMoneyScript(*this, profile, false);
    AddScriptText(kStartScript);
  }

  void WriteBody() override {
    WriteScripts();
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td><select name=%d id=%d data-onchange=\"doChangeAccount();\">",
                     kAccount, "Account:", kAccount, kAccount);
    const std::string chosen = GetFieldSelectedText(kAccount);
    for (size_t i = 0; i < m_accounts.size(); ++i)
      m_request.Printf("<option value=\"%d$%A\"%s>%H</option>", int(i), m_accounts[i].c_str(),
                       m_accounts[i] == chosen ? " selected" : "", m_accounts[i].c_str());
    m_request.Printf("</select></td></tr>");
    WriteReadOnly(kLastDate, "Last Reconciled Date:");
    m_request.Printf("<tr><td>");
    WriteDateField(kStatementDate, "Bank Statement Date:", GetFieldText(kStatementDate), "");
    m_request.Printf("</td></tr>");
    // The handlers are attached on loading because WriteDateField writes the date input itself.
    // The 'input' event fires when the user types, not when a script assigns a value, so
    // balanceEdits does not count the figures that updateAccountInfo fills in.
    AddScriptFormat(
        "LAddEventListener(window, 'onload', function() {var d = document.getElementById('%d');"
        "d.onchange = doChangeAccount; d.onblur = doChangeAccount;"
        "document.getElementById('%d').addEventListener('input', function() {balanceEdits++;});});",
        kStatementDate, kNewBalance);
    m_request.Printf(
        "<tr><td><label for=%d>%H</label></td><td><input type=text name=%d id=%d size=24 value='%A' "
        "data-onblur=\"doNSBChanged();\"></td></tr>",
        kNewBalance, "New Statement Balance:", kNewBalance, kNewBalance, GetFieldText(kNewBalance));
    WriteReadOnly(kCalculated, "Calculated Statement Balance:");
    WriteReadOnly(kOutOfBalance, "Out of Balance:");
    // A hint for the browser's file dialog, given as types and as extensions. What counts is the
    // extension test in OnSubmit.
    static const char* const kTypes[] = {"text/csv", "application/x-ofx", ".csv", ".ofx", nullptr};
    WriteFileField(kStatementFile, "Upload a bank statement file:", kTypes);
  }

  bool OnSubmit() override {
    LProfile profile;
    if (!LOpenSessionBusiness(m_request, profile)) {
      ShowFormError("The business cannot be opened.");
      return false;
    }
    const std::string account = GetFieldSelectedText(kAccount);
    LShortString number;
    // The posted text is looked up among the cash accounts, since a form can post an account that
    // was not offered or has gone since. The number found is not used further.
    if (!LFindCashAccount(profile, account.c_str(), number)) {
      ShowFormError("Please select an account for the reconciliation first.");
      return false;
    }
    const std::string date = LCanonical(GetFieldTextTrimmed(kStatementDate).c_str());
    if (date.empty()) {
      SetFieldError(kStatementDate, kLWrongDateText);
      return false;
    }
    const std::string balance = GetFieldTextTrimmed(kNewBalance);
    int64_t amount = 0;
    // An empty balance is allowed and stored as such; ReconcilePage then keeps the balance that
    // the model brings. Text that is present must be an amount.
    if (!balance.empty() && !profile.ParseMoneyChecked(balance.c_str(), &amount)) {
      SetFieldError(kNewBalance, "Enter an amount.");
      return false;
    }
    LUploadedFile* file = nullptr;
    // A file field left blank is still posted, as a part with an empty file name, so the name is
    // tested as well as the field. The pointer refers into m_files, which keeps its elements until
    // the function ends.
    for (LUploadedFile& f : m_files)
      if (f.fieldName == std::to_string(kStatementFile).c_str() && !f.fileName.IsEmpty()) file = &f;
    // Placed after the checks of account, date and balance: a mistake in those leaves the session
    // as it was. From here on the old statement is gone, and a new file that is refused below
    // leaves the session with account and balance but no statement.
    ForgetSessionStatement(m_request);
    m_request.Session().SetValue("RecBalance", balance.c_str());
    m_request.Session().SetValue("BankAccount", account.c_str());
    LLongString query;
    query.AppendFormat("date=%U&account=%U&recbalance=%U", date.c_str(), account.c_str(), balance.c_str());
    // The upload is optional. Without it the reconciliation page lists the ledger entries alone,
    // for the user to tick by hand.
    if (!file) {
      Redirect((std::string("recon?") + query.c_str()).c_str());
      return true;
    }
    const bool csv = EndsWithNoCase(file->fileName.c_str(), ".csv");
    if (!csv && !EndsWithNoCase(file->fileName.c_str(), ".ofx")) {
      ShowFormError("Bank statement must be a file of type CSV or OFX.");
      return false;
    }
    std::string error;
    // Checked while it is still the temporary upload, so that a file that cannot be read does not
    // enter the folder under a statement name.
    if (!CheckStatementFile(profile, file->tempPath.c_str(), csv, error)) {
      ShowFormError(error.c_str());
      return false;
    }
    // The upload's private file becomes the session's statement under a name the server made.
    LShortString folder;
    std::string stored;
    if (LGetUploadFolder(&folder)) {
      std::string pattern = std::string(folder.c_str()) + "/" + kStatementPrefix + "XXXXXX";
      // mkstemp replaces the X's in the string itself, hence the writable data(), and creates an
      // empty file that reserves the name. The descriptor is not needed: the rename below puts the
      // upload in place of that empty file in one step.
      const int fd = mkstemp(pattern.data());
      if (fd >= 0) {
        close(fd);
        if (rename(file->tempPath.c_str(), pattern.c_str()) == 0) {
          // After the rename nothing exists under the temporary name any more, so the upload's
          // entry gives it up. From now on the session's path is the one that leads to the file.
          file->tempPath.Clear();
          stored = pattern;
        } else {
          // A rename fails, for instance, when the two paths lie on different file systems. The
          // reserved empty file is removed then, and stored stays empty, which leads to the error
          // below.
          unlink(pattern.c_str());
        }
      }
    }
    if (stored.empty()) {
      ShowFormError("The bank statement could not be kept: the upload folder cannot be written.");
      return false;
    }
    // The original name is kept beside the path because the stored name has no extension: later
    // pages tell CSV from OFX by BSFileName alone.
    m_request.Session().SetValue("BSFilePath", stored.c_str());
    m_request.Session().SetValue("BSFileName", file->fileName.c_str());
    // A CSV file first needs its columns chosen; an OFX file names its own fields and goes
    // straight to the reconciliation. Both addresses carry the same query.
    Redirect((std::string(csv ? "matchCSV?" : "recon?") + query.c_str()).c_str());
    return true;
  }

 private:
  // Gives the ledger's form of a date, or the empty text when it cannot be read. BuildForm and
  // OnSubmit both test for empty and need no second result.
  static std::string LCanonical(const char* text) {
    LShortString date;
    return LCanonicalLedgerDate(text, date) ? date.c_str() : "";
  }

  void WriteReadOnly(int id, const char* label) { WriteReadOnlyRow(m_request, id, label, GetFieldText(id)); }

  std::vector<std::string> m_accounts;
};

// ---- matchCSV ----

enum MatchField { kStartFromRow = 1500, kReload = 1501, kDateColumn = 2000, kMemoColumn = 2001, kAmountColumn = 2002 };

const LWebTopLink kMatchLinks[] = {{"main", "Main", false}, {"logoff", "Log Off", false}, {nullptr, nullptr, false}};

// Numbers out of range become 1; they are not moved to the nearest limit: 0 gives 1, and so does
// 10000001. The parameter is 64 bits wide so that the test comes before the narrowing to int.
int StartRowOf(int64_t row) {
  return row < 1 || row > kMaxStartRow ? 1 : static_cast<int>(row);
}

// Lets the user say which columns of the CSV file hold date, memo and amount. The page stores
// nothing: the start row and the three columns go into the address of the reconciliation page, and
// the ReLoad button opens this page again with another row to take the choices from.
class MatchCsvPage : public LWebFormPage {
 public:
  explicit MatchCsvPage(LWebRequest& request) : LWebFormPage(request, 0) {
    SetTitle("Match CSV Fields");
    okCaption = "Next";
    SetDefaultOnCancel("main");
    AddTopLinks(kMatchLinks);
    topButtonRow = false;
  }

  void BuildForm() override {
    m_startRow = StartRowOf(m_request.ParamInt64("StartFromTheRow", 1));
    SetFieldInt(kStartFromRow, m_startRow);
    // The reload is a new request by address, so the date has to be copied into it from the hidden
    // field or it would be lost. Anything typed that is not a number of at least 1 is sent as 1.
    AddScriptText(
        "function doReload() {var row = parseInt(document.getElementById('1500').value, 10); if (!(row >= 1)) row = 1;"
        "window.location = 'matchCSV?StartFromTheRow=' + row + '&date=' + "
        "encodeURIComponent(document.getElementsByName('date')[0].value);}\n");
  }

  void WriteBody() override {
    WriteScripts();
    WriteTextField(kStartFromRow, "Start From Row:", 10, 24);
    WriteMappingTable();
    m_request.Printf("<tr><td></td><td><input type=button id=%d name=%d value='%A' data-onclick=\"doReload();\"></td></tr>",
                     kReload, kReload, "ReLoad");
    WriteHiddenField("date", m_request.Param("date"));
    // Holds the row that the drop-downs were built from. OnSubmit reads this value and not the
    // visible field, so a row typed without pressing ReLoad does not count: with 1 shown and 5
    // typed, "Next" still goes on with row 1.
    WriteHiddenField("StartFromTheRow", std::to_string(m_startRow).c_str());
  }

  bool OnSubmit() override {
    // Limits a posted column to 0 to 999, or -1 for none, the same range that LReadStatementChoice
    // applies when the reconciliation page reads the address.
    auto column = [this](int id) {
      const int value = GetFieldInt(id);
      return value < 0 || value > kMaxColumn ? -1 : value;
    };
    LShortString date;
    if (!LCanonicalLedgerDate(m_request.Param("date"), date)) {
      ShowFormError(kLWrongDateText);
      return false;
    }
    LLongString target;
    target.AppendFormat("recon?date=%U&account=%U&DM=%d&MM=%d&AM=%d&StartRow=%d&recbalance=%U", date.c_str(),
                        m_request.Session().GetValue("BankAccount"), column(kDateColumn), column(kMemoColumn),
                        column(kAmountColumn), StartRowOf(m_request.ParamInt64("StartFromTheRow", 1)),
                        m_request.Session().GetValue("RecBalance"));
    Redirect(target.c_str());
    return true;
  }

 private:
  // The fields of the chosen row of the session's CSV statement as the choices of the three
  // drop-downs; no table without a CSV statement, none of its rows when the row is past the file.
  void WriteMappingTable() {
    const std::string path = SessionStatementPath(m_request.Session().Values());
    if (path.empty() || !EndsWithNoCase(m_request.Session().GetValue("BSFileName"), ".csv")) return;
    std::vector<std::string> fields;
    LImportFileReader reader;
    if (reader.Open(path.c_str(), LCsvImportTarget::kFileTimeoutMs)) {
      int row = 0;
      while (reader.NextRecord()) {
        // Empty records are passed over before counting, so the start row counts records with
        // content: if the first record is blank, start row 2 is the third record of the file.
        if (reader.GetRecord().IsEmpty()) continue;
        if (++row < m_startRow) continue;
        LLongString converted;
        // The buffer is declared outside the loop because the tokenizer may be reading from it.
        // Stopping once 1000 fields are held keeps the last position at 999, the highest column
        // that the submission accepts.
        for (LCsvFieldTokenizer t(LCsvRecordText(reader.GetRecord(), converted)); !t.AtEnd() && fields.size() <= kMaxColumn;
             t.Next()) {
          LShortString cell(t.Field());
          fields.emplace_back(cell.c_str());
        }
        // One row is enough to offer the choices; the rest of the file is not read here.
        break;
      }
    }
    m_request.Printf("<tr><td colspan=2><table class=hltbl><thead><tr><th>%H</th><th>%H</th></tr></thead><tbody>",
                     "Quillmere Fields", "Matching Import Fields");
    const char* const labels[] = {"Date", "Memo", "Amount"};
    for (int i = 0; i < 3 && !fields.empty(); ++i) {
      m_request.Printf("<tr><td><label for=%d>%H</label></td><td><select name=%d id=%d title=\"%A\">", kDateColumn + i,
                       labels[i], kDateColumn + i, kDateColumn + i, labels[i]);
      // Each drop-down starts on the column of its own position: date on 0, memo on 1, amount on
      // 2. If the row has only two fields, no option is marked for the amount and the browser
      // shows the first.
      for (size_t f = 0; f < fields.size(); ++f)
        m_request.Printf("<option value=\"%d\"%s>%H</option>", int(f), int(f) == i ? " selected" : "",
                         fields[f].c_str());
      m_request.Printf("</select></td></tr>");
    }
    if (fields.empty())
      m_request.Printf("<tr class=empty><td colspan=2>%H</td></tr>", "The file has no row there.");
    m_request.Printf("</tbody></table></td></tr>");
  }

  int m_startRow = 1;
};

}  // namespace

// ---- Shared by the page and its requests ----

LReconcileStatementChoice LReadStatementChoice(const LWebRequest& request) {
  LReconcileStatementChoice choice;
  choice.date = request.Param("date");
  // A missing parameter reads as -1 and so does one out of range. The reconciliation page writes
  // its choice into hidden fields of the same names, so its submission and the script's requests
  // can be read by this one function.
  auto column = [&](const char* name) {
    const int64_t value = request.ParamInt64(name, -1);
    return value < 0 || value > kMaxColumn ? -1 : static_cast<int>(value);
  };
  choice.dateColumn = column("DM");
  choice.memoColumn = column("MM");
  choice.amountColumn = column("AM");
  choice.startRow = StartRowOf(request.ParamInt64("StartRow", 1));
  return choice;
}

// Separates two kinds of failure. When account, date or ledger cannot be used it returns false
// with error set, and the model is not to be shown. When only the statement cannot be used it
// returns true with statementError set, and the ledger entries remain usable. Callers therefore
// have to look at both. statesBalance may be null and is set to false first, so the early returns
// leave it defined.
bool LLoadSessionReconciliation(LWebRequest& request, LProfile& profile, const LReconcileStatementChoice& choice,
                                LReconcileModel& model, std::string& error, std::string& statementError,
                                bool* statesBalance) {
  if (statesBalance) *statesBalance = false;
  const char* account = request.Session().GetValue("BankAccount");
  LShortString number, date;
  if (!LFindCashAccount(profile, account, number)) {
    error = "Please select an account for the reconciliation first.";
    return false;
  }
  if (!LCanonicalLedgerDate(choice.date.c_str(), date)) {
    error = kLWrongDateText;
    return false;
  }
  if (!model.Load(account, date.c_str(), true, true)) {
    error = "The account's entries cannot be read.";
    return false;
  }
  const std::string path = SessionStatementPath(request.Session().Values());
  if (path.empty()) return true;
  LBankStatement statement;
  // The test uses the name the user's file had, as the stored file's name ends in random
  // characters.
  if (EndsWithNoCase(request.Session().GetValue("BSFileName"), ".csv")) {
    if (choice.dateColumn < 0 || choice.amountColumn < 0) {
      statementError = "Choose the columns of the date and the amount of the bank statement.";
      return true;
    }
    LBankCsvImportTarget target(profile, kReconcileCsvImportName, statement);
    target.SetFilePath(path.c_str());
    target.SetFirstDataRow(choice.startRow);
    // The import's fields are 0 for the date, 1 for the memo and 2 for the amount. A column serves
    // one field, with the date going first, then the memo: if memo and amount both name column 1,
    // it is assigned to the memo alone.
    target.Assign(0, choice.dateColumn);
    if (choice.memoColumn >= 0 && choice.memoColumn != choice.dateColumn) target.Assign(1, choice.memoColumn);
    if (choice.amountColumn != choice.dateColumn && choice.amountColumn != choice.memoColumn)
      target.Assign(2, choice.amountColumn);
    LBlockingWaitHandler waiter;
    (void)target.RunImport(waiter);
    if (*target.FileError()) {
      statementError = std::string("The bank statement cannot be read: ") + target.FileError();
      return true;
    }
    // Single rows that fail, such as a heading or a total line, do not stop the statement; 3
    // failed rows beside 40 good ones leave 40 lines. Only when rows failed and none was read is
    // the choice of columns reported as wrong.
    if (target.FailedRows() > 0 && statement.LineCount() == 0) {
      statementError = "No row of the bank statement has a date and an amount in the chosen columns.";
      return true;
    }
  } else {
    LShortString message;
    ReadOfxStatement(profile.CurrencyDigits(), path.c_str(), statement, message);
    if (!message.IsEmpty()) {
      statementError = std::string("The bank statement cannot be read: ") + message.c_str();
      return true;
    }
  }
  (void)model.LoadStatement(statement);
  // Reached only after the statement went into the model, so a caller that sees true knows that
  // the balance came from a statement that could be read.
  if (statesBalance) *statesBalance = statement.hasBalance;
  return true;
}

// Names a statement row by position, date and amount, for example "3:", the date and ":-1250". The
// position tells apart two equal lines of one statement; date and amount keep a mark from fitting
// whatever row stands at that position once other columns or another start row are chosen.
std::string LStatementRowKey(const LReconcileModel& model, size_t index) {
  const LReconcileStatementRow& row = model.StatementRows()[index];
  return std::to_string(index) + ":" + row.date.c_str() + ":" + std::to_string(row.amount);
}

bool LIsStatementRowRecorded(const LWebRequest& request, const std::string& key) {
  // Both the list and the key are enclosed in semicolons so that only whole keys match. Without
  // them the key of row 1 would be found inside that of row 11 with the same date and amount.
  const std::string recorded = std::string(";") + request.Session().GetValue("BSRecorded") + ";";
  return recorded.find(";" + key + ";") != std::string::npos;
}

// Adds the key to the session's list once. The list outlives the model, which is built anew for
// each showing of the page, so a row recorded from the statement stays marked after a reload.
void LMarkStatementRowRecorded(LWebRequest& request, const std::string& key) {
  if (LIsStatementRowRecorded(request, key)) return;
  std::string recorded = request.Session().GetValue("BSRecorded");
  if (!recorded.empty()) recorded += ";";
  recorded += key;
  request.Session().SetValue("BSRecorded", recorded.c_str());
}

namespace {

// The length of the form-urlencoded text of fields, as the session keeps it.
size_t EncodedLength(const LStringMap& fields) {
  LLongString text;
  fields.ToUrlEncoded(text);
  return text.Length();
}

}  // namespace

// Writes the finished reconciliation into the session as one flat form. Entries are numbered from
// 0 in their field names, date0, ref0, memo0, amount0, then date1 and so on, and amounts are
// stored as formatted text. LReadReconcileReport reads the same names, so their spelling,
// "calculatedStatmentBalance" included, has to stay alike in both.
void LKeepReconcileReport(LWebSession& session, const LProfile& profile, const LReconciliation& done) {
  LStringMap report;
  report.Set("reconcileDate", done.statementDate.c_str());
  report.Set("reconcileAccount", done.account.c_str());
  report.Set("lastReconcileDate", done.lastReconciledDate.c_str());
  report.Set("newStatementBalance", ReconciliationPagesMoney(profile, done.newStatementBalance).c_str());
  report.Set("calculatedStatmentBalance", ReconciliationPagesMoney(profile, done.calculatedBalance).c_str());
  report.Set("outOfBalance", ReconciliationPagesMoney(profile, done.outOfBalance).c_str());
  size_t length = EncodedLength(report), kept = 0;
  for (const LReconciledEntry& entry : done.entries) {
    const std::string n = std::to_string(kept);
    LStringMap one;
    one.Set(("date" + n).c_str(), entry.date.c_str());
    one.Set(("ref" + n).c_str(), entry.reference.c_str());
    one.Set(("memo" + n).c_str(), entry.memo.c_str());
    one.Set(("amount" + n).c_str(), ReconciliationPagesMoney(profile, entry.amount).c_str());
    const size_t oneLength = 1 + EncodedLength(one);  // and the '&' before it
    // Stops at the first entry that no longer fits and does not try smaller ones after it, so the
    // entries kept are an unbroken run from the start. The totals above still describe the whole
    // reconciliation.
    if (length + oneLength > kReconcileReportMaxBytes) break;
    length += oneLength;
    for (const char* name : {"date", "ref", "memo", "amount"}) {
      const std::string field = name + n;
      report.Set(field.c_str(), LGetMapValue(one, field.c_str(), ""));
    }
    ++kept;
  }
  // Written after the loop, since only then is it known how many entries fitted. The reader relies
  // on this count and does not search for further fields.
  report.Set("entries", std::to_string(kept).c_str());
  LWriteSessionForm(session, "reconcileReport", report);
}

// Rebuilds what LKeepReconcileReport stored. It answers false when nothing is stored, an amount
// cannot be read, the account is missing or the count is out of range; done may then be partly
// filled, so callers must go by the result.
bool LReadReconcileReport(const LWebSession& session, const LProfile& profile, LReconciliation& done) {
  // Reset first, because the entries are appended: without this, those of an object used before
  // would remain in front.
  done = LReconciliation();
  LStringMap values;
  LReadSessionForm(session, "reconcileReport", &values);
  if (values.IsEmpty()) return false;
  auto value = [&](const char* name) { return LGetMapValue(values, name, ""); };
  // An empty amount is accepted and leaves the target at its initial value; only text that is
  // present and cannot be read counts as a failure.
  auto money = [&](const char* name, int64_t* amount) { return !*value(name) || profile.ParseMoneyChecked(value(name), amount); };
  done.statementDate = value("reconcileDate");
  done.account = value("reconcileAccount");
  done.lastReconciledDate = value("lastReconcileDate");
  if (!money("newStatementBalance", &done.newStatementBalance) ||
      !money("calculatedStatmentBalance", &done.calculatedBalance) || !money("outOfBalance", &done.outOfBalance))
    return false;
  const int64_t count = LGetMapInt64(values, "entries", 0);
  // The count comes from stored text, so it is limited before it drives the loop, which would
  // otherwise add an entry for each number up to it, whether fields exist or not.
  if (done.account.IsEmpty() || count < 0 || count > 100000) return false;
  for (int64_t i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    LReconciledEntry entry;
    entry.date = value(("date" + n).c_str());
    entry.reference = value(("ref" + n).c_str());
    entry.memo = value(("memo" + n).c_str());
    if (!money(("amount" + n).c_str(), &entry.amount)) return false;
    done.entries.push_back(entry);
  }
  return true;
}

// For callers that hold a session's values but no request. It deletes the file and leaves the
// values themselves as they are, and takes the occasion to sweep old files.
void LDeleteSessionStatement(const LStringMap& values) {
  RemoveStatementFile(values);
  SweepStaleStatements();
}

namespace {

// ---- recon ----

enum ReconField { kRAccount = 1001, kRLast = 1002, kRDate = 1003, kRNew = 1004, kRCalculated = 1005, kROut = 1006,
                  kAddPayment = 1008, kAddReceipt = 1009, kTxnDate = 1013, kTxnAmount = 1014, kTxnRef = 1015,
                  kTxnMemo = 1016, kTxnAdd = 1017, kTxnSet = 1018, kTxnClose = 1019, kTxnBalance = 1020,
                  kAllocation = 1022, kTxnRecord = 1024, kCheckAll = 1025, kUncheckAll = 1026, kStatementTable = 1027,
                  kReport = 1028, kLedgerSet = 1029, kStatementSet = 1030, kRollback = 1031 };
// Ledger row k owns the ids from 2000 + 11k: the tick box, then a label and a hidden input each
// for date, reference, memo, deposit and payment. Row 1 has its box at 2011, its date at 2012 and
// 2013, its deposit at 2018 and 2019 and its payment at 2020 and 2021. kReconScript has 2000 and
// 11 as literals, and OnSubmit reads the offsets 2, 4, 8 and 10, so the layout changes in all
// these places together.
constexpr int kRowBase = 2000;
// One tick box and five pairs make 11 ids; with a smaller step the last inputs of a row would
// share ids with the next one.
constexpr int kRowWidth = 11;
// The most ledger rows a posted reconciliation may name.
constexpr int64_t kMaxPostedRows = 200000;

constexpr LStandardTopLinks kReconLinks("help/reconcileweb.html");

// Keeps the figures current in the browser: to a base of 1,000.00, a ticked deposit of 50.00 and a
// ticked payment of 20.00 give 1,030.00. Recording posts in the background; the answer is the
// reference, a deposit and a payment for each row, and the row count, joined by '&', or a text
// starting with "errormessage=". Rows added that way use the ids of WriteLedgerSet and raise
// rowscount, so a submission reads them like the listed ones. Field numbers here are literals that
// must follow ReconField.
constexpr const char kReconScript[] =
    "function reconPost(url, body, done) {var r = new XMLHttpRequest(); r.open('POST', url, true);"
    "r.setRequestHeader('Content-Type', 'application/x-www-form-urlencoded'); r.setRequestHeader('X-CSRF-Token', csrfToken);"
    "r.onreadystatechange = function() {if (r.readyState == 4) done(r);}; r.send(body);}\n"
    "function reconStatementQuery() {var names = ['date', 'DM', 'MM', 'AM', 'StartRow'], q = '';"
    "for (var i = 0; i < names.length; i++) {var f = document.getElementsByName(names[i])[0];"
    "if (f) q += '&' + names[i] + '=' + encodeURIComponent(f.value);} return q;}\n"
    "function findTable() {return document.getElementById('ledgertable');}\n"
    "function findCashTxnTable() {return document.getElementById('1022');}\n"
    "function findBankStmTable() {return document.getElementById('1027');}\n"
    "function clearBody(t) {if (!t) return; var b = t.tBodies[0]; while (b.rows.length) b.deleteRow(0);}\n"
    "function ClearCashTxnTable() {clearBody(findCashTxnTable());}\n"
    "function ClearBankStmtTable() {clearBody(findBankStmTable());}\n"
    "function rowMoney(id) {var f = document.getElementById(String(id)); return f && f.value ? LLocaleFormatTextToCurrency(f.value) : 0;}\n"
    "function ledgerRowCount() {return parseInt(document.getElementsByName('rowscount')[0].value, 10) || 0;}\n"
    "function doRowChecked() {var saved = LLocaleFormatTextToCurrency(document.getElementsByName('SavedCalculatedStatementBalance')[0].value);"
    "var n = ledgerRowCount(), sum = saved; for (var k = 0; k < n; k++) {var b = 2000 + 11 * k, c = document.getElementById(String(b));"
    "if (c && c.checked) sum += rowMoney(b + 8) - rowMoney(b + 10);}"
    "document.getElementById('1005').value = LLocaleFormatCurrencyToText(sum);"
    "document.getElementById('1006').value = LLocaleFormatCurrencyToText(sum - LLocaleFormatTextToCurrency(document.getElementById('1004').value));}\n"
    "function doNSBChanged() {var f = document.getElementById('1004');"
    "f.value = LLocaleFormatCurrencyToText(LLocaleFormatTextToCurrency(f.value)); doRowChecked();}\n"
    "function doCheckAll(on) {var n = ledgerRowCount(); for (var k = 0; k < n; k++) {var c = document.getElementById(String(2000 + 11 * k));"
    "if (c) c.checked = on;} doRowChecked();}\n"
    "function showTxn(payment, amount, ref, memo, date) {document.getElementsByName('payment')[0].value = payment ? '1' : '0';"
    "document.getElementById('1014').value = amount; document.getElementById('1015').value = ref;"
    "document.getElementById('1016').value = memo; if (date) document.getElementById('1013').value = date;"
    "ClearCashTxnTable(); noItemsRow(); document.getElementById('1018').style.display = ''; doOnChangeAmount();}\n"
    "function doAddPayment() {document.getElementsByName('bFromBST')[0].value = '0';"
    "showTxn(true, LLocaleFormatCurrencyToText(0), document.getElementsByName('RefPrefixPayment')[0].value, 'Payment', '');}\n"
    "function doAddReceipt() {document.getElementsByName('bFromBST')[0].value = '0';"
    "showTxn(false, LLocaleFormatCurrencyToText(0), document.getElementsByName('RefPrefixReceipt')[0].value, 'Receipt', '');}\n"
    "function doDbClickBST(row) {if (row.getAttribute('data-recorded') == '1') return;"
    "document.getElementsByName('BSTxnSelection')[0].value = row.getAttribute('data-index');"
    "document.getElementsByName('bFromBST')[0].value = '1'; var c = row.cells;"
    "var deposit = c[3].textContent, payment = c[4].textContent, isReceipt = LLocaleFormatTextToCurrency(deposit) != 0;"
    "showTxn(!isReceipt, isReceipt ? deposit : payment, document.getElementsByName(isReceipt ? 'RefPrefixReceipt' : 'RefPrefixPayment')[0].value,"
    "c[2].textContent, c[1].textContent);}\n"
    "function noItemsRow() {var t = findCashTxnTable(), b = t.tBodies[0]; if (b.rows.length) return;"
    "var r = b.insertRow(-1); r.className = 'empty noitems'; var c = r.insertCell(-1); c.colSpan = 4; c.textContent = 'There are no items in this list';}\n"
    "function allocationRows() {var t = findCashTxnTable(), out = []; for (var i = 0; i < t.tBodies[0].rows.length; i++) "
    "{var r = t.tBodies[0].rows[i]; if (r.className.indexOf('noitems') < 0) out.push(r);} return out;}\n"
    "function isPayment() {return document.getElementsByName('payment')[0].value == '1';}\n"
    "function doOnChangeAmount() {var total = LLocaleFormatTextToCurrency(document.getElementById('1014').value);"
    "if (isPayment()) total = -total; var rows = allocationRows();"
    "for (var i = 0; i < rows.length; i++) {var a = LLocaleFormatTextToCurrency(rows[i].cells[1].firstChild.value);"
    "total += rows[i].cells[2].firstChild.value == 'CR' ? -a : a;}"
    "if (isPayment()) total = -total;"
    "document.getElementById('1020').value = total ? 'Amount not yet applied to an account (out of balance): ' + "
    "LLocaleFormatCurrencyToText(total) : '';}\n"
    "function doOnChangeAmountInput(obj) {obj.value = LLocaleFormatCurrencyToText(LLocaleFormatTextToCurrency(obj.value)); doOnChangeAmount();}\n"
    "function unapplied() {var total = LLocaleFormatTextToCurrency(document.getElementById('1014').value);"
    "if (isPayment()) total = -total; var rows = allocationRows();"
    "for (var i = 0; i < rows.length; i++) {var a = LLocaleFormatTextToCurrency(rows[i].cells[1].firstChild.value);"
    "total += rows[i].cells[2].firstChild.value == 'CR' ? -a : a;} return total;}\n"
    "function doAddTxn() {var t = findCashTxnTable(), b = t.tBodies[0]; for (var i = b.rows.length - 1; i >= 0; i--) "
    "if (b.rows[i].className.indexOf('noitems') >= 0) b.deleteRow(i);"
    "var left = unapplied(), side = left > 0 ? 'CR' : 'DR'; if (left < 0) left = -left;"
    "var r = b.insertRow(-1), c = r.insertCell(-1), s = document.createElement('select'); s.setAttribute('aria-label', 'Account');"
    "for (var k = 0; k < aAccounts.length; k++) {var o = document.createElement('option'); o.value = aAccounts[k][0];"
    "o.textContent = aAccounts[k][0] + ' - ' + aAccounts[k][1] + ' - ' + aAccounts[k][2]; s.appendChild(o);} c.appendChild(s);"
    "c = r.insertCell(-1); var a = document.createElement('input'); a.type = 'text'; a.size = 10; a.setAttribute('aria-label', 'Amount');"
    "a.value = LLocaleFormatCurrencyToText(left); a.onchange = function() {doOnChangeAmountInput(this);}; c.appendChild(a);"
    "c = r.insertCell(-1); var d = document.createElement('select'); d.setAttribute('aria-label', 'CR/DR');"
    "for (var j = 0; j < 2; j++) {var o2 = document.createElement('option'); o2.value = o2.textContent = j ? 'DR' : 'CR';"
    "if (o2.value == side) o2.selected = true; d.appendChild(o2);} d.onchange = doOnChangeAmount; c.appendChild(d);"
    "c = r.insertCell(-1); var img = document.createElement('img'); img.src = 'trash.svg'; img.width = img.height = 16;"
    "img.title = img.alt = 'Delete Account'; img.onclick = function() {doDeleteRowRecon(this);}; c.appendChild(img);"
    "doOnChangeAmount();}\n"
    "function doDeleteRowRecon(obj) {var r = obj.parentNode.parentNode; r.parentNode.removeChild(r); noItemsRow(); doOnChangeAmount();}\n"
    "function doRecordTxn() {var rows = allocationRows(); if (!rows.length) return;"
    "var fromBST = document.getElementsByName('bFromBST')[0].value == '1';"
    "var body = 'count=' + rows.length + '&Account=' + encodeURIComponent(document.getElementById('1001').value) + "
    "'&Date=' + encodeURIComponent(document.getElementById('1013').value) + '&Amount=' + encodeURIComponent(document.getElementById('1014').value) + "
    "'&Ref=' + encodeURIComponent(document.getElementById('1015').value) + '&Description=' + encodeURIComponent(document.getElementById('1016').value) + "
    "'&CashTxnOutBalance=' + encodeURIComponent(document.getElementById('1020').value) + '&payment=' + document.getElementsByName('payment')[0].value + "
    "'&BSTxnSelection=' + document.getElementsByName('BSTxnSelection')[0].value + reconStatementQuery();"
    "for (var i = 0; i < rows.length; i++) body += '&Account' + i + '=' + encodeURIComponent(rows[i].cells[0].firstChild.value) + "
    "'&Amount' + i + '=' + encodeURIComponent(rows[i].cells[1].firstChild.value) + '&CRDR' + i + '=' + rows[i].cells[2].firstChild.value;"
    "document.getElementById('1024').disabled = true;"
    "reconPost(fromBST ? 'recordTxnFromBST' : 'recordTxn', body, function(r) {document.getElementById('1024').disabled = false;"
    "if (r.status != 200) {alert('The transaction was not recorded.'); return;} if (doAddRows(r.responseText) && fromBST) markStatementRow();});}\n"
    "function markStatementRow() {var t = findBankStmTable(), i = parseInt(document.getElementsByName('BSTxnSelection')[0].value, 10);"
    "for (var j = 0; j < t.tBodies[0].rows.length; j++) {var row = t.tBodies[0].rows[j]; if (row.getAttribute('data-index') != String(i)) continue;"
    "row.cells[0].firstChild.checked = true; row.setAttribute('data-recorded', '1');}}\n"
    "function doAddRows(text) {var parts = text.split('&'); if (!parts.length) return false;"
    "var first = trimAll(parts[0]); if (first.indexOf('errormessage=') == 0) {alert(decodeURIComponent(first.substring(13))); return false;}"
    "var n = parseInt(parts[parts.length - 1], 10) || 0, ref = decodeURIComponent(first);"
    "for (var i = 0; i < n; i++) doAddRow(document.getElementById('1013').value, ref, document.getElementById('1016').value, "
    "decodeURIComponent(parts[1 + 2 * i]), decodeURIComponent(parts[2 + 2 * i]));"
    "document.getElementById('1018').style.display = 'none'; ClearCashTxnTable(); doRowChecked(); return true;}\n"
    "function labelled(row, id, text) {var c = row.insertCell(-1), l = document.createElement('label'); l.id = String(id);"
    "l.textContent = text; c.appendChild(l); var h = document.createElement('input'); h.type = 'hidden'; h.id = h.name = String(id + 1);"
    "h.value = text; c.appendChild(h); return c;}\n"
    // A ledger row added by a recording here or handed over by a page opened from this one (the
    // cash and accounts payable pages in a window named reconTowebcashtxn or reconTowebaccpayable).
    "function doAddRow(date, ref, memo, deposit, payment, account) {"
    "if (account && account != document.getElementById('1001').value) return; var t = findTable(), b = t.tBodies[0];"
    "for (var i = b.rows.length - 1; i >= 0; i--) if (b.rows[i].className.indexOf('noitems') >= 0) b.deleteRow(i);"
    "var k = ledgerRowCount(), base = 2000 + 11 * k, r = b.insertRow(-1); r.className = k % 2 ? 'tr1' : 'tr0';"
    "var c = r.insertCell(-1), x = document.createElement('input'); x.type = 'checkbox'; x.id = x.name = String(base); x.checked = true;"
    "x.setAttribute('aria-label', 'Reconciled'); x.onclick = doRowChecked; c.appendChild(x);"
    "labelled(r, base + 1, date); labelled(r, base + 3, ref); labelled(r, base + 5, memo);"
    "labelled(r, base + 7, deposit || '').className = 'r'; labelled(r, base + 9, payment || '').className = 'r';"
    "document.getElementsByName('rowscount')[0].value = String(k + 1); doRowChecked();}\n"
    "function doCancelTxn() {document.getElementById('1018').style.display = 'none';}\n"
    "function doRollback() {if (!confirm('Roll back the last reconciliation of this account?')) return;"
    "document.getElementById('1031').disabled = true;"
    "reconPost('reconrollback', 'Account=' + encodeURIComponent(document.getElementById('1001').value), function(r) {"
    "ClearBankStmtTable(); var t = trimAll(r.responseText || ''); if (t.indexOf('errormessage=') == 0) "
    "alert(decodeURIComponent(t.substring(13))); window.location.reload();});}\n"
    "function doRecordFee(index) {var f = document.getElementById('fee' + index); if (f) f.disabled = true;"
    "reconPost('reconrecordfee', 'row=' + index + reconStatementQuery(), function(r) {var t = trimAll(r.responseText || '');"
    "if (r.status != 200 || t.indexOf('errormessage=') == 0) {alert(r.status != 200 ? 'The transaction was not recorded.' : "
    "decodeURIComponent(t.substring(13))); if (f) f.disabled = false; return;} window.location.reload();});}\n"
    "function doOnChangeDate(obj) {}\n";

// Shows the ledger entries beside the statement and records the reconciliation. For display,
// BuildForm loads the model and the Write methods only read it. A submission may come long
// afterwards, so OnSubmit loads a fresh model and carries over just the posted balance and ticks.
// If m_loaded is false, the body ends after the account row.
class ReconcilePage : public LWebFormPage {
 public:
  explicit ReconcilePage(LWebRequest& request) : LWebFormPage(request, 100), m_model(m_profile) {
    SetTitle("Reconcile Account");
    okCaption = "Reconcile";
    SetDefaultTargets("main", "main");
    AddTopLinks(kReconLinks);
    topButtonRow = false;
    centred = false;
  }

  void BuildForm() override {
    m_choice = LReadStatementChoice(m_request);
    if (m_choice.date.empty()) m_choice.date = ReconciliationPagesToday();
    if (!LOpenSessionBusiness(m_request, m_profile)) {
      m_error = "The business cannot be opened.";
      return;
    }
    // The result concerns the ledger only. After a true result m_statementError may still be set,
    // and the page then shows that message above a ledger that can be ticked by hand.
    m_loaded = LLoadSessionReconciliation(m_request, m_profile, m_choice, m_model, m_error, m_statementError,
                                          &m_statementBalance);
    if (!m_loaded) return;
    const char* typed = m_request.Session().GetValue("RecBalance");
    int64_t balance = 0;
    // An OFX statement states its balance; otherwise the balance typed on the start page holds,
    // and without one the ledger's.
    if (!m_statementBalance && *typed && m_profile.ParseMoneyChecked(typed, &balance))
      m_model.SetNewStatementBalance(balance);
    AddMoneyScript(*this, m_profile, true);
    AddScriptFormat("var csrfToken = '%V';\n", m_request.FormToken());
    // Added as plain text because the script contains a percent sign, in "k % 2", which the
    // formatting call would take for a conversion. The token, which does need formatting, is a
    // script of its own above.
    AddScriptText(kReconScript);
    // On loading, the empty allocation table gets its placeholder row, and the balances are worked
    // out from the boxes as they stand: a browser may restore ticks of an earlier visit that the
    // figures written by the server do not include.
    AddScriptText("LAddEventListener(window, 'onload', function() {noItemsRow(); doRowChecked();});");
    // The Reconcile button: an unbalanced reconciliation is confirmed first; OK keeps the page so
    // that the user can go on ticking, Cancel records it.
    validationScript.Append(
        "if (LLocaleFormatTextToCurrency(document.getElementById('1006').value) != 0 && confirm('The reconciliation does "
        "not balance. Would you like to continue the reconciliation process?')) return false;");
  }

  void WriteFormExtras() override {
    if (!m_error.empty()) m_request.Printf("<div class=formerror role=alert>%H</div>", m_error.c_str());
    if (!m_statementError.empty())
      m_request.Printf("<div class=formerror role=alert>%H</div>", m_statementError.c_str());
  }

  void WriteBody() override {
    WriteScripts();
    WriteReadOnlyRow(kRAccount, "Account:", m_request.Session().GetValue("BankAccount"));
    if (!m_loaded) return;
    WriteReadOnlyRow(kRLast, "Last Reconciled Date:", m_model.LastReconciledDate());
    WriteReadOnlyRow(kRDate, "Bank Statement Date:", m_model.StatementDate());
    m_request.Printf(
        "<tr><td><label for=%d>%H</label></td><td><input type=text name=%d id=%d size=24 value='%A' "
        "data-onblur=\"doNSBChanged();\"></td></tr>",
        kRNew, "New Statement Balance:", kRNew, kRNew, Money(m_model.NewStatementBalance()).c_str());
    WriteReadOnlyRow(kRCalculated, "Calculated Statement Balance:", Money(m_model.CalculatedBalance()).c_str());
    WriteReadOnlyRow(kROut, "Out of Balance:", Money(m_model.OutOfBalance()).c_str());
    WriteLedgerSet();
    WriteTransactionSet();
    WriteStatementSet();
    m_request.Printf("<tr><td colspan=2><input type=button id=%d name=%d value='%A' data-onclick=\"doRollback();\"%s></td></tr>",
                     kRollback, kRollback, "Rollback to Previous", m_model.CanRollback() ? "" : " disabled");
    WriteHiddenField("BSTxnSelection", "0");
    WriteHiddenField("bFromBST", "0");
    // A mark of the ledger state these rows were listed from. OnSubmit compares it with that of a
    // fresh load and refuses when they differ, so a page left open cannot record over a
    // reconciliation made meanwhile.
    WriteHiddenField("reconstate", m_model.LoadedState().c_str());
    WriteHiddenField("date", m_model.StatementDate());
    // The script sends these along with each recording, so the server can rebuild the same
    // statement rows and the row index in the request means the same line. A column not chosen is
    // written as -1 and is read back as -1.
    for (const auto& [name, value] : {std::pair<const char*, int>{"DM", m_choice.dateColumn}, {"MM", m_choice.memoColumn},
                                      {"AM", m_choice.amountColumn}, {"StartRow", m_choice.startRow}})
      WriteHiddenField(name, std::to_string(value).c_str());
  }

  bool OnSubmit() override;

 private:
  std::string Money(int64_t amount) const { return ::ReconciliationPagesMoney(m_profile, amount); }

  // The member hides the free function of the same name, so the leading colons are needed: without
  // them the call would find this member, whose parameters do not fit.
  void WriteReadOnlyRow(int id, const char* label, const char* value) { ::WriteReadOnlyRow(m_request, id, label, value); }

  void WriteLedgerSet() {
    m_request.Printf("<tr><td colspan=2><fieldset id=%d name=%d><legend>&nbsp;%H&nbsp;</legend>", kLedgerSet, kLedgerSet,
                     "Local Ledger Transactions");
    m_request.Printf(
        "<div class=tablebox style='max-height:300px;overflow:auto'><table id=ledgertable class=hltbl><thead><tr><th></th>"
        "<th>Date</th><th class=c>Transaction</th><th>Journal Memo</th><th class=r>Deposits</th><th class=r>Payments</th>"
        "</tr></thead><tbody>");
    const auto& rows = m_model.LedgerRows();
    LShortString deposit, payment;
    for (size_t k = 0; k < rows.size(); ++k) {
      const LReconcileLedgerRow& row = rows[k];
      const int b = kRowBase + kRowWidth * static_cast<int>(k);
      deposit.Clear();
      payment.Clear();
      // The sign decides the column and the figure is shown without it: -1250 fills the payment
      // and leaves the deposit empty, while zero counts as a deposit. Both texts are cleared for
      // each row, since only one of them is written.
      m_profile.FormatMoney(row.amount < 0 ? -row.amount : row.amount, row.amount < 0 ? payment : deposit);
      m_request.Printf(
          "<tr class=tr%d><td><input id=%d name=%d type=checkbox data-onclick='doRowChecked();' aria-label='Reconciled'%s></td>",
          int(k % 2), b, b, row.ticked ? " checked" : "");
      const char* texts[] = {row.date.c_str(), row.reference.c_str(), row.description.c_str(), deposit.c_str(),
                             payment.c_str()};
      // Labels are not submitted with a form, so each text is written a second time as a hidden
      // input. For the deposit, i = 3, the label is b + 7 and the input b + 8, which is where the
      // script and OnSubmit look for it.
      for (int i = 0; i < 5; ++i)
        m_request.Printf("<td%s><label id=%d>%H</label><input id=%d name=%d type=hidden value=\"%A\"></td>",
                         i >= 3 ? " class=r" : "", b + 1 + 2 * i, texts[i], b + 2 + 2 * i, b + 2 + 2 * i, texts[i]);
      m_request.Printf("</tr>");
    }
    if (rows.empty()) m_request.Printf("<tr class='empty noitems'><td colspan=6>%H</td></tr>", "There are no items in this list");
    m_request.Printf("</tbody></table></div>");
    // The balance without any ticked row. The script adds the ticked rows to it each time, so the
    // calculated balance, which the page shows in its own field, would count them twice if it were
    // stored here.
    WriteHiddenField("SavedCalculatedStatementBalance", Money(m_model.ReconciledBase()).c_str());
    WriteHiddenField("currentBankAccount", m_model.Account());
    // The script raises this number for each row it appends, so OnSubmit also reaches rows that
    // were not in the list when the page was written.
    WriteHiddenField("rowscount", std::to_string(rows.size()).c_str());
    m_request.Printf("<p><label class=check><input type=checkbox name=%d id=%d value=1>%H</label></p><p>", kReport,
                     kReport, "View report after reconcile");
    const bool viewer = LIsWebViewer(m_request);
    struct Button {
      int id;
      const char* caption;
      const char* action;
    } const buttons[] = {{kAddPayment, "Add payment", "doAddPayment();"},
                         {kAddReceipt, "Add receipt", "doAddReceipt();"},
                         {kCheckAll, "Check All", "doCheckAll(true);"},
                         {kUncheckAll, "Uncheck All", "doCheckAll(false);"}};
    for (const Button& button : buttons) {
      // Compares ids, so it depends on the order of ReconField: 1008 and 1009 are the buttons that
      // record something, while Check All and Uncheck All have higher numbers and stay for viewers
      // too.
      if (viewer && button.id <= kAddReceipt) continue;
      m_request.Printf("<input type=button id=%d name=%d value='%A' data-onclick=\"%s\">&nbsp;", button.id, button.id,
                       button.caption, button.action);
    }
    m_request.Printf("</p></fieldset></td></tr>");
  }

  // Writes the box for a new payment or receipt, hidden until showTxn displays it. Its fields are
  // emptied of any server value except the date: the script fills them and posts them itself, and
  // OnSubmit does not read them.
  void WriteTransactionSet() {
    m_request.Printf("<tr><td colspan=2><fieldset id=%d name=%d style='display:none'><legend>&nbsp;%H&nbsp;</legend><table>",
                     kTxnSet, kTxnSet, "Transaction Details");
    SetFieldText(kTxnDate, ReconciliationPagesToday().c_str());
    m_request.Printf("<tr><td>");
    WriteDateField(kTxnDate, "Transaction date:", GetFieldText(kTxnDate), "");
    m_request.Printf("</td></tr>");
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td><input type=text id=%d name=%d size=24 "
                     "data-onchange=\"doOnChangeAmountInput(this);\"></td></tr>",
                     kTxnAmount, "Amount:", kTxnAmount, kTxnAmount);
    m_request.Printf("<tr><td><label for=%d>%H</label></td><td><input type=text id=%d name=%d size=24></td></tr>", kTxnRef,
                     "Transaction reference:", kTxnRef, kTxnRef);
    m_request.Printf("<tr><td class=top><label for=%d>%H</label></td><td><textarea id=%d name=%d rows=2 cols=40></textarea>"
                     "</td></tr>",
                     kTxnMemo, "Journal memo:", kTxnMemo, kTxnMemo);
    // The body stays empty here, as doAddTxn adds the rows. A new row proposes what is still
    // unapplied: for a payment of 100.00 with one DR row of 60.00 it offers DR 40.00.
    m_request.Printf(
        "<tr><td colspan=2>%H</td></tr><tr><td colspan=2><table id=%d class=hltbl><thead><tr><th>Account</th>"
        "<th class=c>Amount</th><th class=c>CR/DR</th><th>Delete</th></tr></thead><tbody></tbody></table></td></tr>",
        "Account Allocation", kAllocation);
    m_request.Printf("<tr><td colspan=2><input type=text id=%d name=%d size=60 readonly class=readonly "
                     "aria-label='Out of balance'></td></tr>",
                     kTxnBalance, kTxnBalance);
    m_request.Printf(
        "<tr><td colspan=2><input type=button id=%d value='%A' data-onclick=\"doAddTxn();\">&nbsp;<input type=button id=%d "
        "value='%A' data-onclick=\"doRecordTxn();\">&nbsp;<input type=button id=%d value='%A' data-onclick=\"doCancelTxn();\">"
        "</td></tr></table></fieldset></td></tr>",
        kTxnAdd, "Add", kTxnRecord, "Record", kTxnClose, "Close");
    WriteHiddenField("payment", "0");
    LShortString payment, receipt;
    ReadLedgerJournalPrefix(m_profile.DataFolder(), LLedgerJournal::kPayments, payment);
    ReadLedgerJournalPrefix(m_profile.DataFolder(), LLedgerJournal::kReceipts, receipt);
    // The script copies one of these two texts into the reference field when the box opens,
    // depending on payment or receipt. The reference shown in the new ledger row afterwards comes
    // from the server's answer and not from that field.
    WriteHiddenField("RefPrefixPayment", (std::string(payment.c_str()) + "[AUTO]").c_str());
    WriteHiddenField("RefPrefixReceipt", (std::string(receipt.c_str()) + "[AUTO]").c_str());
  }

  void WriteStatementSet() {
    // Goes by the session's file and not by the rows, so a statement that could not be read still
    // shows its box, with an empty table below the message.
    const bool shown = !SessionStatementPath(m_request.Session().Values()).empty();
    m_request.Printf("<tr><td colspan=2><fieldset id=%d name=%d%s><legend>&nbsp;%H&nbsp;</legend>", kStatementSet,
                     kStatementSet, shown ? "" : " style='display:none'", "Bank Statement's Transactions");
    m_request.Printf(
        "<div class=tablebox style='max-height:300px;overflow:auto'><table id=%d class=hltbl><thead><tr><th></th>"
        "<th>Date</th><th>Journal Memo</th><th class=r>Deposits</th><th class=r>Payments</th><th></th></tr></thead><tbody>",
        kStatementTable);
    const bool viewer = LIsWebViewer(m_request);
    const auto& rows = m_model.StatementRows();
    LShortString deposit, payment;
    for (size_t i = 0; i < rows.size(); ++i) {
      const LReconcileStatementRow& row = rows[i];
      // A row counts as recorded if either the model says so or the session has its key. The
      // session's part covers transactions recorded from this page, whose marks must survive the
      // rebuilding of the model.
      const bool recorded = row.recorded || LIsStatementRowRecorded(m_request, LStatementRowKey(m_model, i));
      deposit.Clear();
      payment.Clear();
      m_profile.FormatMoney(row.amount < 0 ? -row.amount : row.amount, row.amount < 0 ? payment : deposit);
      // doDbClickBST takes date, memo, deposit and payment from cells 1 to 4 of the row, so the
      // order of the columns is part of what the script relies on. The attribute data-recorded
      // keeps a double click from offering a recorded line again.
      m_request.Printf(
          "<tr data-index=%d data-recorded=%d title='Double click to add transaction' data-ondblclick=\"doDbClickBST(this);\">"
          "<td><input type=checkbox id=check%d name=check%d value=1 disabled aria-label='Matched'%s></td><td>%H</td>"
          "<td>%H</td><td class=r>%H</td><td class=r>%H</td><td>",
          int(i), recorded ? 1 : 0, 4001 + int(i), 4001 + int(i), row.ticked || recorded ? " checked" : "",
          row.date.c_str(), row.description.c_str(), deposit.c_str(), payment.c_str());
      // The button appears only where it still has something to do: a remembered transaction that
      // matches no ticked ledger entry and is not recorded yet, and not for a viewer.
      if (row.remembered && !row.ticked && !recorded && !viewer)
        m_request.Printf("<input type=button id=fee%d value='%A' data-onclick=\"doRecordFee(%d);\">", int(i),
                         "Record remembered transaction", int(i));
      m_request.Printf("</td></tr>");
    }
    if (rows.empty()) m_request.Printf("<tr class=empty><td colspan=6>%H</td></tr>", "There are no items in this list");
    m_request.Printf("</tbody></table></div></fieldset></td></tr>");
  }

  LProfile m_profile;
  // Declared after m_profile on purpose: members are constructed in this order, and the model is
  // built with a reference to the profile, which must exist before it and outlast it.
  LReconcileModel m_model;
  LReconcileStatementChoice m_choice;
  std::string m_error, m_statementError;
  bool m_loaded = false;
  bool m_statementBalance = false;
};

// Records the reconciliation from the posted form. The checks run before the model is changed, in
// the order business, ledger, account, state, row count and balance. Each failure shows its
// message and returns false with nothing recorded and the statement still in the session, so the
// user can submit again.
bool ReconcilePage::OnSubmit() {
  if (!LOpenSessionBusiness(m_request, m_profile)) {
    ShowFormError("The business cannot be opened.");
    return false;
  }
  LReconcileStatementChoice choice = LReadStatementChoice(m_request);
  choice.date = GetFieldTextTrimmed(kRDate);
  std::string error, statementError;
  // The rows are loaded again without the statement: only the posted ticks count.
  LReconcileModel& model = m_model;
  // statementError is collected but does not stop the submission: the entries to record come from
  // the posted ticks, and a statement that cannot be read any more takes nothing from them.
  if (!LLoadSessionReconciliation(m_request, m_profile, choice, model, error, statementError)) {
    ShowFormError(error.c_str());
    return false;
  }
  // The account of the page must still be the session's, and nobody may have reconciled it since.
  if (strcmp(m_request.Param("currentBankAccount"), model.Account()) != 0) {
    ShowFormError("The account of this page is no longer the one being reconciled. Start the reconciliation again.");
    return false;
  }
  if (strcmp(m_request.Param("reconstate"), model.LoadedState().c_str()) != 0) {
    ShowFormError(
        "This account was reconciled elsewhere since its entries were listed. Nothing was recorded; open the "
        "reconciliation again to see its entries.");
    return false;
  }
  const int64_t count = m_request.ParamInt64("rowscount", 0);
  // The limit also keeps the field ids small: the last row allowed has its box at 2000 + 11 *
  // 199999 = 2201989, well within an int.
  if (count < 0 || count > kMaxPostedRows) {
    ShowFormError("The reconciliation names more entries than can be recorded.");
    return false;
  }
  int64_t balance = 0;
  if (!m_profile.ParseMoneyChecked(GetFieldTextTrimmed(kRNew).c_str(), &balance)) {
    SetFieldError(kRNew, "Enter an amount.");
    return false;
  }
  model.SetNewStatementBalance(balance);
  // Loading may already have ticked rows that match the statement. They are cleared, or an entry
  // that the user unticked on the page would be recorded all the same.
  model.SetAllLedgerTicks(false);
  // A posted row ticks the first unticked model row of its date, reference and amount; rows the
  // ledger does not hold unreconciled are ignored.
  auto& rows = model.LedgerRows();
  for (int64_t k = 0; k < count; ++k) {
    const int b = kRowBase + kRowWidth * static_cast<int>(k);
    // A browser does not submit an unticked box, so an empty value means that the row was left
    // out.
    if (!*GetFieldText(b)) continue;
    int64_t deposit = 0, payment = 0;
    const std::string depositText = GetFieldTextTrimmed(b + 8), paymentText = GetFieldTextTrimmed(b + 10);
    // A row whose amount cannot be read is passed over and its entry stays unreconciled; the other
    // rows still count.
    if ((!depositText.empty() && !m_profile.ParseMoneyChecked(depositText.c_str(), &deposit)) ||
        (!paymentText.empty() && !m_profile.ParseMoneyChecked(paymentText.c_str(), &payment)))
      continue;
    const std::string date = GetFieldTextTrimmed(b + 2), reference = GetFieldTextTrimmed(b + 4);
    for (size_t i = 0; i < rows.size(); ++i) {
      // Posted rows are matched by content and not by position, since the fresh load may list them
      // in another order. The amount gets its sign back from the two columns, a payment of 1250
      // giving -1250. Rows already ticked are skipped, so two equal receipts of 50.00 posted on
      // one date and reference tick two entries and not the same one twice.
      if (rows[i].ticked || rows[i].amount != deposit - payment || rows[i].date != date.c_str() ||
          rows[i].reference != reference.c_str())
        continue;
      model.SetLedgerTick(i, true);
      break;
    }
  }
  LReconciliation done;
  const LOperationOutcome outcome = model.Finish(LReconcileFinish::kContinue, done);
  if (!outcome.IsSaved()) {
    // A refusal carries a message meant for the user and is shown as it is; any other failure goes
    // through LSaveFailureText to be put into words.
    ShowFormError(outcome.IsRefused() ? outcome.message.c_str()
                                      : LSaveFailureText(m_profile, outcome.message.c_str()).c_str());
    return false;
  }
  // Only a saved reconciliation gets this far. On the failures above the statement has to stay,
  // because showing the page again needs its file.
  ForgetSessionStatement(m_request);
  // The report, when asked for, names the entries of this reconciliation; the download page
  // fetches it and then returns to the main page.
  if (!*GetFieldText(kReport)) {
    // Without this, the report of an earlier reconciliation would stay in the session and could be
    // taken for the one just finished.
    m_request.Session().RemoveValue("reconcileReport");
    return true;
  }
  // Stored before the redirect, because the request that produces the report has only the session
  // to read it from; the model and done end with this one.
  LKeepReconcileReport(m_request.Session(), m_profile, done);
  Redirect(LReportRedirectAddress("generatereconcilereport", "main").c_str());
  return true;
}

}  // namespace

void HandleLoadBankStatement(LWebRequest& request) { LServeWebPage<LoadBankStatementPage>(request); }
void HandleMatchCsv(LWebRequest& request) { LServeWebPage<MatchCsvPage>(request); }
void HandleReconcile(LWebRequest& request) { LServeWebPage<ReconcilePage>(request); }
