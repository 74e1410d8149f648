// Bank reconciliation and the journal view served by the real `quillmere -service`, played by
// headless Chromium (through playwright-core): an OFX statement written by ofxstatement is
// uploaded, matched, its fee recorded from its line, reconciled and rolled back; a CSV statement
// goes through the column page and is reconciled; the journal view of the month is filtered
// through its script requests. ofxdump reads the uploaded file as the page listed it; curl probes
// with path parts, a viewer, another site and no token change nothing, and drawing a page that
// offers a remembered fee posts nothing. Afterwards the independent journal tool agrees with the
// accounts. Screenshots are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "business/context/profile.h"
#include "business/ledger/journal_entries.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/store/data_record.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class ReconciliationBrowserTest : public LServiceBrowserTest {
 protected:
  static void Record(LProfile& profile, const char* date, const char* reference, int64_t amount,
                     const char* memo = nullptr) {
    LJournalEntryValues values;
    values.date = date;
    values.journal = "General";
    values.reference = reference;
    values.memo.AssignText(memo ? memo : reference);
    values.userName = "clerk";
    values.lines = {{"1110", amount}, {"3999", -amount}};
    LJournalEntryResult result;
    LAnswers answers;
    answers.Set(LQuestion::kRecordOldDate, true);
    ASSERT_TRUE(RecordJournalEntry(profile, values, answers, result).IsSaved());
  }
  size_t LedgerLines() {
    LProfile profile;
    EXPECT_TRUE(profile.Open(""));
    size_t n = 0;
    LLedgerReader reader;
    for (bool more = reader.Open(profile, "", ""); more; more = reader.Next()) ++n;
    return n;
  }
  // ofxstatement's writer over rows of date, memo and amount; the file's path.
  std::string WriteOfx(const char* name, const std::string& rows, const char* balance) {
    const std::string script = Folder() + "/write_ofx.py", csv = Folder() + "/" + name + ".rows", path = Folder() + "/" + name;
    LTestWriteFile(script,
                   "import sys, csv, datetime\n"
                   "from decimal import Decimal\n"
                   "from ofxstatement.statement import Statement, StatementLine\n"
                   "from ofxstatement.ofx import OfxWriter\n"
                   "st = Statement(bank_id='BANK1', account_id='ACC-77', currency='USD')\n"
                   "st.end_balance = Decimal(sys.argv[2])\n"
                   "for i, row in enumerate(csv.reader(open(sys.argv[1], encoding='utf-8'))):\n"
                   "    st.lines.append(StatementLine(id='T%d' % i, date=datetime.datetime.strptime(row[0], '%Y-%m-%d'),"
                   " memo=row[1], amount=Decimal(row[2])))\n"
                   "sys.stdout.write(OfxWriter(st).toxml())\n");
    LTestWriteFile(csv, rows);
    std::string ofx;
    EXPECT_EQ(LTestRun({"/usr/bin/python3", script, csv, balance}, &ofx), 0) << ofx;
    LTestWriteFile(path, ofx);
    return path;
  }
  // The amounts ofxdump reads from the file, in minor units.
  static std::multiset<int64_t> OfxdumpAmounts(const std::string& path) {
    std::string out;
    LTestRun({"/bin/sh", "-c", "/usr/bin/ofxdump \"$1\" 2>/dev/null", "sh", path}, &out);
    std::multiset<int64_t> amounts;
    const std::string label = "    Total money amount: ";
    for (size_t at = out.find(label); at != std::string::npos; at = out.find(label, at + 1))
      amounts.insert(std::llround(std::stod(out.substr(at + label.size(), out.find('\n', at) - at - label.size())) * 100));
    return amounts;
  }
  static std::string ValueAfter(const std::string& seen, const std::string& key) {
    const size_t at = seen.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 4;
    return seen.substr(from, seen.find('"', from) - from);
  }
};

TEST_F(ReconciliationBrowserTest, ChromiumReconcilesFromOfxAndCsvStatementsAndFiltersTheJournal) {
  AddWebUser("user@example.com", kLPrivUser);
  AddWebUser("viewer@example.com", kLPrivViewer);
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] : {std::tuple{"1110", "Bank", 1, true}, {"3999", "Historical Balancing", 3, false},
                                                   {"6110", "Rent", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
    Record(profile, "2024-03-01", "OPEN", 500000);
    Record(profile, "2024-03-02", "CHQ1", -1229);
    // After the statement date: edited and deleted from the journal view.
    Record(profile, "2024-03-20", "ADJ1", 2500, "Adjust, \"March\"");
    Record(profile, "2024-03-21", "ADJ2", 700);
  }
  const std::string ofx =
      WriteOfx("march.ofx", "2024-03-01,OPENING,5000.00\n2024-03-03,SHOP,-12.29\n2024-03-05,Monthly fee,-4.50\n", "4983.21");
  const std::string csv = Folder() + "/march.csv";
  LTestWriteFile(csv, "Posted,Text,Value\r\n2024-03-01,OPENING,5000.00\r\n2024-03-03,SHOP,-12.29\r\n2024-03-05,Monthly fee,-4.50\r\n");

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("reconciliation.mjs", base, {ofx, csv});
  for (const std::string& expected : {
           std::string("\"scriptErrors\":[]"),
           std::string("\"ofxStart\":\"/recon\""),
           std::string("\"ofxLedger\":[[\"OPEN\",true],[\"CHQ1\",true]]"),
           std::string("\"ofxBalance\":\"$4,983.21\""),
           std::string("\"feeForm\":[\"$4.50\",\"PMT[AUTO]\",\"Monthly fee\",\"2024-03-05\"]"),
           std::string("\"feeUnapplied\":\"\""),
           std::string("\"feeRecorded\":[\"PMT10000\",true]"),
           std::string("\"afterFee\":{\"calculated\":\"$4,983.21\",\"out\":\"$0.00\""),
           std::string("\"ofxReconcile\":\"reconciled\""),
           std::string("\"reconciledLast\":\"2024-03-15\""),
           std::string("\"plainRows\":0"),
           std::string("\"afterRollback\":[\"\",3]"),
           std::string("\"handedOver\":[\"REC10000\",\"$30.00\",true]"),
           std::string("\"handedOverFigures\":{\"calculated\":\"$30.00\""),
           std::string("\"csvStart\":\"/matchCSV\""),
           std::string("\"csvChoices\":[\"Posted\",\"Text\",\"Value\"]"),
           std::string("\"csvUrl\":\"?date=2024-03-15&account=Bank&DM=0&MM=1&AM=2&StartRow=2&recbalance="),
           std::string("\"csvRows\":[[\"Monthly fee\",true],[\"SHOP\",true],[\"OPENING\",true]]"),
           std::string("\"csvFigures\":{\"calculated\":\"$4,983.21\",\"out\":\"$0.00\""),
           std::string("\"csvReconcile\":\"Reconcile.pdf\""),
           std::string("\"typedBalance\":\"1234.56\""),
           std::string("\"reportPage\":\"/reportredirect\""),
           std::string("\"journalRefs\":[\"OPEN\",\"CHQ1\",\"PMT10000\",\"ADJ1\",\"ADJ2\"]"),
           std::string("\"journalKept\":[\"2024-03-01\",\"2024-03-31\"]"),
           std::string("\"viewerStart\":403"),
           std::string("\"journalByRef\":[[\"CHQ1\",\"1110\"],[\"CHQ1\",\"3999\"]]"),
           std::string("\"journal.csv\":\"journal.csv\""),
           std::string("\"Journal.pdf\":\"Journal.pdf\""),
           std::string("\"journalStays\":\"/viewjournal\""),
           std::string("\"editOpened\":[\"ADJ1\",\"$25.00\"]"),
           std::string("\"editQuestion\":\"Wrong Date\""),
           std::string("\"editSave\":\"recorded\""),
           std::string("\"deleteQuestion\":\"Are you sure you want to delete the selected item?\""),
           std::string("\"journalAfterEdits\":[[\"ADJ1\",\"$26.00\"],[\"ADJ1\",\"$26.00\"]]"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  EXPECT_EQ(seen.find("\"journalToday\":[\"2024"), std::string::npos) << "Today's dates\n" << seen;

  // The report of the CSV reconciliation: its three entries, the fee recorded earlier among them.
  const char* keep = getenv("QM_SCREENSHOT_DIR");
  const std::string report = std::string(keep && *keep ? keep : Folder()) + "/Reconcile.pdf";
  std::string check, text;
  EXPECT_EQ(LTestRun({"/usr/bin/qpdf", "--check", report}, &check), 0) << check;
  LTestRun({"/usr/bin/pdftotext", "-layout", report, "-"}, &text);
  for (const char* part : {"Reconciliation Report", "OPEN", "CHQ1", "PMT10000", "4,983.21"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

  // The journal's PDF holds the month's lines and their totals; LibreOffice reads its CSV export
  // as a sheet of nine columns, the memo with its comma and quotes in one cell.
  const std::string journalPdf = std::string(keep && *keep ? keep : Folder()) + "/Journal.pdf";
  EXPECT_EQ(LTestRun({"/usr/bin/qpdf", "--check", journalPdf}, &check), 0) << check;
  text.clear();
  LTestRun({"/usr/bin/pdftotext", "-layout", journalPdf, "-"}, &text);
  for (const char* part : {"Journal View", "OPEN", "CHQ1", "Monthly fee", "ADJ1", "Grand"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  // The grand total line carries the debits' and the credits' sum, which agree.
  const size_t grand = text.find("Grand");
  const std::string grandLine =
      grand == std::string::npos ? std::string() : text.substr(grand, text.find('\n', grand) - grand);
  const size_t first = grandLine.find("$5,048.79");
  EXPECT_TRUE(first != std::string::npos && grandLine.find("$5,048.79", first + 1) != std::string::npos)
      << grandLine << "\n" << text;
  EXPECT_LT(text.find("OPEN"), text.find("CHQ1")) << "by date\n" << text;
  EXPECT_LT(text.find("ADJ1"), text.find("ADJ2")) << "by date\n" << text;
  const std::string journalCsv = std::string(keep && *keep ? keep : Folder()) + "/journal.csv";
  const std::string office = Folder() + "/office";
  std::string converted;
  ASSERT_EQ(LTestRun({"/usr/bin/soffice", "-env:UserInstallation=file://" + office + "/profile", "--headless",
                      "--infilter=CSV:44,34,76,1", "--convert-to", "txt:Text - txt - csv (StarCalc):9,,76,1", "--outdir",
                      office, journalCsv},
                     &converted),
            0)
      << converted;
  const std::string sheet = LTestReadFile(office + "/journal.txt");
  ASSERT_FALSE(sheet.empty()) << converted;
  size_t sheetRows = 0;
  for (size_t from = 0, to; (to = sheet.find('\n', from)) != std::string::npos; from = to + 1) {
    const std::string row = sheet.substr(from, to - from);
    if (row.empty()) continue;
    ++sheetRows;
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 8) << row;
  }
  EXPECT_EQ(sheetRows, 1u + 2 * 5) << sheet;  // the header and five transactions of two lines
  EXPECT_NE(sheet.find("Date\tJournal\tRef\tDescription\tAccount\tAccount Description\tDebit Amount\tCredit Amount\tUser"),
            std::string::npos)
      << sheet;
  EXPECT_NE(sheet.find("\tADJ1\tAdjust, \"March\"\t"), std::string::npos) << sheet;

  // The page listed what ofxdump reads of the uploaded file.
  std::multiset<int64_t> shown;
  const std::string rows = seen.substr(seen.find("\"ofxRows\":"), seen.find("\"ofxLedger\"") - seen.find("\"ofxRows\":"));
  for (size_t at = rows.find("\"amount\":"); at != std::string::npos; at = rows.find("\"amount\":", at + 1))
    shown.insert(std::stoll(rows.substr(at + 9)));
  EXPECT_EQ(shown, OfxdumpAmounts(ofx)) << rows;
  EXPECT_EQ(shown.size(), 3u);

  // curl in the clerk's session: path parts as dates and accounts, another site, no token, a
  // viewer; and a page that offers the remembered fee, drawn twice.
  const std::string cookie = "Cookie: " + ValueAfter(seen, "cookie"), token = ValueAfter(seen, "token");
  ASSERT_FALSE(token.empty()) << seen;
  const auto curl = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"curl", "-s", "-H", cookie, "-w", "\n%{http_code}"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string out;
    LTestRun(argv, &out);
    return out;
  };
  const size_t lines = LedgerLines();
  const std::string txn = "Account=Bank&Amount=1.00&Ref=X&Description=fee&payment=1&count=1&Account0=6110&Amount0=1.00&CRDR0=DR";
  const std::string same = "Origin: " + base;
  EXPECT_NE(curl({"-H", same, "--data", txn + "&Date=..%2F..%2Fetc&csrftoken=" + token, base + "/recordTxn"})
                .find("errormessage=Date%20is%20wrong"),
            std::string::npos);
  EXPECT_TRUE(curl({"-H", "Origin: http://evil.example", "--data", txn + "&Date=2024-03-05&csrftoken=" + token,
                    base + "/recordTxn"})
                  .ends_with("403"));
  EXPECT_TRUE(curl({"-H", same, "--data", txn + "&Date=2024-03-05", base + "/recordTxn"}).ends_with("403"));
  EXPECT_TRUE(curl({"-H", same, base + "/recordTxn?" + txn + "&Date=2024-03-05&csrftoken=" + token}).ends_with("403"));
  const std::string april = WriteOfx("april.ofx", "2024-04-05,Monthly fee,-4.50\n", "0");
  EXPECT_NE(curl({"-H", same, "-H", "X-CSRF-Token: " + token, "--form-string", "1001=0$Bank", "--form-string",
                  "1003=2024-04-10", "-F", "1007=@" + april + ";filename=april.ofx", "--form-string", "submit=Next",
                  base + "/loadbankstatement?uBrowserID=1"})
                .find("recon?date=2024-04-10"),
            std::string::npos);
  for (int i = 0; i < 2; ++i)
    EXPECT_NE(curl({base + "/recon?date=2024-04-10"}).find("Record remembered transaction"), std::string::npos);
  EXPECT_NE(curl({"-H", same, "--data",
                  "1003=2024-04-10&1004=0&rowscount=0&currentBankAccount=..%2F..%2F1110&date=2024-04-10&submit=Reconcile"
                  "&csrftoken=" + token,
                  base + "/recon"})
                .find("no longer the one being reconciled"),
            std::string::npos);
  // Path parts as the journal view's dates: the delete's date and the journal page's stored date.
  EXPECT_NE(curl({"-H", same, "--data", "date=..%2F..%2F2024-03-02&ref=CHQ1&confirmed=yes&csrftoken=" + token,
                  base + "/journaldelete"})
                .find("not named correctly"),
            std::string::npos);
  EXPECT_TRUE(curl({"-H", "Origin: http://evil.example", "--data", "date=2024-03-02&ref=CHQ1&confirmed=yes&csrftoken=" + token,
                    base + "/journaldelete"})
                  .ends_with("403"));
  EXPECT_EQ(curl({base + "/journalentry?txnref=CHQ1&txndate=..%2F..%2F2024-03-02"}).find("12.29"), std::string::npos);
  (void)curl({"-H", same, "--data",
              "date=2024-03-02&newtxnref=CHQ1&txnref=CHQ1&txndate=..%2F..%2Fx&journal=General&descr=x&count=2&acc0=1110"
              "&am0=1&crdr0=1&acc1=3999&am1=1&crdr1=-1&csrftoken=" + token,
              base + "/rectranj"});
  EXPECT_EQ(LedgerLines(), lines) << "nothing posted by the probes or by drawing the page";

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  EXPECT_TRUE(IsLedgerLineReconciled(profile.DataFolder(), "1110", "2024-03-05", "PMT10000", -450));
  EXPECT_TRUE(IsLedgerLineReconciled(profile.DataFolder(), "1110", "2024-03-02", "CHQ1", -1229));
  // The journal view's edit and delete reached the ledger.
  int64_t adjusted = 0;
  bool deletedGone = true;
  LLedgerReader reader;
  for (bool more = reader.Open(profile, "2024-03-20", "2024-03-21"); more; more = reader.Next()) {
    if (reader.Line().reference == "ADJ1" && reader.Line().account == "1110") adjusted = reader.Line().amount;
    if (reader.Line().reference == "ADJ2") deletedGone = false;
  }
  EXPECT_EQ(adjusted, 2600);
  EXPECT_TRUE(deletedGone);
  ExpectBooksAgree(profile);
}

}  // namespace
