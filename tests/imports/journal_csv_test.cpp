/*
 * Runs journal rows through the CSV import and export and checks what ends up in the ledger. Input
 * is a table of cells that becomes a file, is read by an LJournalCsvImportTarget here or by two
 * helper processes, and is judged by row log, account balances and the transactions read back. The
 * export goes the other way and is read by python3, hledger and the import itself. Amounts are
 * decimals in the files and whole hundredths in the ledger, so 10.00 in a cell moves a balance by
 * 1000.
 */
#include "imports/journal_csv.h"

#include <dirent.h>

#include <algorithm>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "business/ledger/ledger_entries.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "imports/contact_csv.h"
#include "tests/imports/csv_import_fixture.h"

namespace {

class JournalCsvTest : public LCsvImportTest {
 protected:
  // Reads the stored TotalBalance of the fixture's own business, opening the table anew on each
  // call so that postings made by other processes are seen. An account that does not load gives
  // -1, while a record without the field gives 0.
  int64_t Balance(const char* account) {
    LShortString table;
    EXPECT_TRUE(LOpenTable(table, Data(), "Accounts", "ID"));
    LDataRecord record;
    return record.Load(table, account) ? record.GetInt64("TotalBalance", 0) : -1;
  }
  // Every ledger day file with its bytes.
  std::map<std::string, std::string> DayFiles() {
    // Keyed by file name, so two snapshots compare equal only if the same files exist with the
    // same bytes. Names starting with a dot are skipped, which also drops "." and "..". A folder
    // that cannot be opened gives an empty map.
    std::map<std::string, std::string> out;
    const std::string folder = m_business + "/Ledger";
    if (DIR* dir = opendir(folder.c_str())) {
      while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') out[entry->d_name] = LTestReadFile(folder + "/" + entry->d_name);
      }
      closedir(dir);
    }
    return out;
  }
  // The column order matters: the rows below are written by position, and the export test compares
  // its first row with this list and reads the reference at index 2 and the account at index 4.
  std::vector<std::string> Header() {
    return {"Date", "Journal", "Ref", "Description", "Account", "Account Description", "Debit Amount",
            "Credit Amount", "User"};
  }
};

// Case and singular or plural do not matter, and "Journal" alone names none of the five, so it
// gives an empty text. The import test relies on that for R5, whose row is refused as incomplete.
TEST_F(JournalCsvTest, JournalTextsMapToTheFiveJournals) {
  const std::pair<const char*, const char*> cases[] = {
      {"Bill Payment", "Payments"}, {"payments", "Payments"}, {"PAYMENT", "Payments"}, {"Sales Receipt", "Receipts"},
      {"sale", "Sales"},           {"Purchases", "Purchases"}, {"General Journal", "General"}, {"Journal", ""}};
  for (const auto& [text, journal] : cases) {
    LShortString out;
    LJournalFromCsvText(text, out);
    EXPECT_STREQ(out.c_str(), journal) << text;
  }
}

// Each row checked as it is read; each transaction posted whole or not at all; a second import of
// the same file changes nothing.
TEST_F(JournalCsvTest, TransactionsArePostedWholeWhenTheyBalanceAndOnlyOnce) {
  // Posted before the import, so that the file's OLD1 rows meet a transaction already in the
  // ledger. It also explains the 500 in the expected balance of account 1110.
  Post("2024-03-01", "OLD1", "1110", "4110", 500);
  // The header is row 1 in the log, so R1 is rows 2 and 3, R2 is row 4 and R8 is row 15. Each bad
  // row has a single fault, which ties each message to one rule.
  const std::string path = WriteWithPython(
      "journal.csv",
      {Header(),
       {"2024-03-05", "General", "R1", "Rent paid", "6110", "Rent", "10.00", "", "ann"},
       {"2024-03-05", "General", "r1", "Rent paid", "1110", "Bank", "", "10.00", ""},
       {"2024-03-05", "General", "R2", "Lonely", "6110", "Rent", "5.00", "", ""},
       {"2024-03-06", "General", "R3", "Nothing", "6110", "Rent", "", "", ""},
       {"2023-02-29", "General", "R4", "Bad date", "6110", "Rent", "1.00", "", ""},
       {"2024-03-06", "General", "GJ[AUTO]", "Auto", "6110", "Rent", "1.00", "", ""},
       {"2024-03-07", "Journal", "R5", "No journal", "6110", "Rent", "1.00", "", ""},
       {"2024-03-08", "General", "R6", "Both", "6110", "Rent", "7.00", "3.00", ""},
       {"2024-03-08", "General", "R6", "Both", "1110", "Bank", "", "7.00", ""},
       {"2024-03-01", "Sales", "OLD1", "Again", "1110", "Bank", "1.00", "", ""},
       {"2024-03-01", "Sales", "OLD1", "Again", "4110", "Sales", "", "1.00", ""},
       {"2024-03-09", "General", "R7", "Unknown account", "9999", "", "2.00", "", ""},
       {"2024-03-09", "General", "R7", "Unknown account", "1110", "", "", "2.00", ""},
       {"2024-03-10", "General", "R8", "Huge", "6110", "", "99999999999999999", "", ""}});
  LJournalCsvImportTarget target(m_profile, "2024-12-31", "clerk");
  ImportInFieldOrder(target, path);
  const std::vector<std::string> log = Log(target);
  const std::string noAmount =
      "One or more of the transactions have neither a credit amount nor a debit amount. A credit or debit is "
      "required for each transaction in the journal.";
  const std::string incomplete =
      "Please provide the following information:  1. Journal type  2. Reference 3. Description (Journal Memo) 4. "
      "Account number 5. Debit or Credit amount";
  // The order is part of the check. Faults of a single row come first, in file order up to row 15;
  // faults of a whole transaction follow, since balance and duplicates are judged by the group.
  // That is why row 4 comes after row 15.
  const std::vector<std::string> expected = {
      "Row #0005: " + noAmount,
      "Row #0006: The date, 2023-02-29, is not in a valid date format. Dates need to be in YYYY-MM-DD format.",
      "Row #0007: " + incomplete,
      "Row #0008: " + incomplete,
      "Row #0015: The amount 99999999999999999 is not an amount the ledger can hold.",
      "Row #0004: The transaction R2 of 2024-03-05 is not balanced and was not saved.",
      "Row #0011: The ledger already has a transaction OLD1 on 2024-03-01; it was not changed.",
      "Row #0012: The ledger already has a transaction OLD1 on 2024-03-01; it was not changed.",
  };
  // This must stop the test when the log is too short, because the range built on the next line
  // would otherwise run past its end.
  ASSERT_GE(log.size(), expected.size()) << testing::PrintToString(log);
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + expected.size()), expected);
  // R7 names an account the business does not have: both its rows fail with the posting's reason.
  ASSERT_EQ(log.size(), expected.size() + 2) << testing::PrintToString(log);
  EXPECT_NE(log[expected.size()].find("Row #0013: "), std::string::npos);
  EXPECT_NE(log[expected.size()].find("9999"), std::string::npos) << log[expected.size()];
  // Rows are counted, not transactions: 2 for R1 and 2 for R6 succeed, and the other 10 of the 14
  // data rows fail.
  EXPECT_EQ(target.SuccessfulRows(), 4);  // R1 and R6
  EXPECT_EQ(target.FailedRows(), 10);
  // Only R2 is listed. R7 fails too, but its debit and credit of 2.00 do balance, so it is not
  // reported here.
  EXPECT_EQ(target.UnbalancedMessage(), "The following accounts are not balanced and were not saved:\n\n   -R2");

  // R1 (two rows of one reference in either case) and R6 (only the debit of its first row) are in
  // the ledger with their balances moved; OLD1 was left as it was.
  EXPECT_EQ(Balance("6110"), 1000 + 700);
  // 500 from OLD1, less the credits of 10.00 and 7.00, gives -1200. The 3.00 credit beside the
  // 7.00 debit in R6 must not count, or R6 would not balance.
  EXPECT_EQ(Balance("1110"), 500 - 1000 - 700);
  LLedgerTransaction old;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, old, "2024-03-01", "OLD1"));
  // Still two lines: the file's OLD1 rows were not added to the stored transaction.
  EXPECT_EQ(old.LineCount(), 2);
  LLedgerTransaction r1;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, r1, "2024-03-05", "R1"));
  EXPECT_EQ(r1.LineCount(), 2);
  // The first row names its user, "ann"; the second leaves the cell blank and gets the name handed
  // to the import target.
  EXPECT_STREQ(r1.m_lines.First()->extras.FindValue("UserName"), "ann");
  EXPECT_STREQ(r1.m_lines.First()->next->extras.FindValue("UserName"), "clerk");
  ExpectLedgerInvariants();

  // Taken after the first import, so the second run is compared with a ledger that already holds
  // R1 and R6. The balance is checked as well because it lives in the Accounts table, outside the
  // folder that DayFiles reads.
  const std::map<std::string, std::string> before = DayFiles();
  LJournalCsvImportTarget again(m_profile, "2024-12-31", "clerk");
  ImportInFieldOrder(again, path);
  EXPECT_EQ(again.SuccessfulRows(), 0);
  EXPECT_EQ(DayFiles(), before);
  EXPECT_EQ(Balance("6110"), 1700);
}

// Two processes importing journal files that share references on the same dates: each shared
// transaction is posted once, by whichever process comes first; the other refuses its rows. The
// shared transactions come first in one file and after a few store steps of its own in the other,
// so that one process posts them while the other is still reading its file.
TEST_F(JournalCsvTest, TwoProcessesPostingTheSameReferencesPostEachOnce) {
  // Appends one balanced transaction of 10.00, as two rows that share date and reference.
  auto add = [](std::vector<std::vector<std::string>>& rows, const std::string& reference, const char* date) {
    rows.push_back({date, "General", reference, "Rent", "6110", "Rent", "10.00", "", ""});
    rows.push_back({date, "General", reference, "Rent", "1110", "Bank", "", "10.00", ""});
  };
  std::vector<std::vector<std::string>> a = {Header()}, b = {Header()};
  // The date follows from the index alone, so both files give S3 and s3 the same day, 2024-03-05.
  // Without that they would be different transactions and nothing would collide.
  for (int i = 0; i < 20; ++i) add(a, "S" + std::to_string(i), i % 2 ? "2024-03-05" : "2024-03-06");
  for (int i = 0; i < 200; ++i) {
    add(a, "A" + std::to_string(i), i % 2 ? "2024-03-05" : "2024-03-06");
    add(b, "B" + std::to_string(i), i % 2 ? "2024-03-05" : "2024-03-06");
  }
  for (int i = 0; i < 20; ++i)
    add(b, "s" + std::to_string(i), i % 2 ? "2024-03-05" : "2024-03-06");  // the same reference in another case
  const std::string fileA = WriteWithPython("a.csv", a), fileB = WriteWithPython("b.csv", b);
  const std::string helper = LTestHelperPath("csv_importer");
  const std::string go = PathOf("go");
  // Both results must be 0 even though 20 transactions of one file or the other are refused: a
  // duplicate counts as a refused row, not as a failed import.
  EXPECT_EQ(LTestRunAtOnce({{helper, "journal", Data(), fileA, go}, {helper, "journal", Data(), fileB, go}}, go),
            std::vector<int>({0, 0}));
  for (int i = 0; i < 20; ++i) {
    LLedgerTransaction shared;
    // Looked up in upper case, whichever file's spelling was posted. Two lines show that the
    // second importer added nothing; a transaction posted twice into one would hold four.
    ASSERT_TRUE(ReadLedgerTransaction(m_profile, shared, i % 2 ? "2024-03-05" : "2024-03-06",
                                      ("S" + std::to_string(i)).c_str()));
    EXPECT_EQ(shared.LineCount(), 2) << i;
  }
  // 20 shared, 200 of the first file and 200 of the second make 420 transactions of 1000 each. One
  // shared transaction posted twice would show as 421000.
  EXPECT_EQ(Balance("6110"), 420 * 1000);
  EXPECT_EQ(Balance("1110"), -420 * 1000);
  ExpectLedgerInvariants();
}

// The export in the import's columns: read by python3, by hledger with a rules file (whose balances
// equal the books'), and imported into another business to the same balances.
TEST_F(JournalCsvTest, ExportReadsBackInPythonHledgerAndOurImport) {
  Post("2024-03-01", "S1", "1200", "4110", 123456, "Sales");
  // A reference that a spreadsheet would take for a formula. The export has to put an apostrophe
  // before it, and the import has to take that away again.
  Post("2024-03-02", "=cmd|' /C calc'!A0", "6110", "1110", 2500);
  Post("2024-04-01", "P1", "1110", "1200", 100000, "Receipts");
  WriteMisc(m_business, "Options", "CSVBOMIncluded=1");
  const std::string path = PathOf("journal.csv");
  LShortString error;
  // The empty filter exports everything: three transactions of two lines and the header make the 7
  // rows.
  ASSERT_TRUE(ExportJournalToCsv(m_profile, {}, path.c_str(), error)) << error.c_str();
  const auto rows = ReadWithPython(path);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], Header());
  bool sawGuarded = false, sawSale = false;
  for (const auto& row : rows) {
    if (row[2] == "'=cmd|' /C calc'!A0") sawGuarded = true;
    if (row[2] == "S1" && row[4] == "4110") {
      sawSale = true;
      // The amount carries a thousands comma inside its cell, so the row also shows that such a
      // cell is quoted and read back as one. The unused debit side is an empty cell, not 0.00.
      EXPECT_EQ(row, std::vector<std::string>({"2024-03-01", "Sales", "S1", "credit", "4110", "Sales", "",
                                               "1,234.56", "clerk"}));
    }
  }
  EXPECT_TRUE(sawGuarded);
  EXPECT_TRUE(sawSale);

  // A filtered export: the April receipts only.
  const std::string april = PathOf("april.csv");
  // The journal name is given in lower case and still matches. The 3 rows are the header and the
  // two lines of P1.
  ASSERT_TRUE(ExportJournalToCsv(m_profile, {"receipts", "2024-04-01", "2024-04-30", "", ""}, april.c_str(), error));
  EXPECT_EQ(ReadWithPython(april).size(), 3u);

  // hledger: one posting a row against a balancing account; each of our accounts sums the same.
  const std::string rules = PathOf("journal.rules");
  // Each CSV row becomes a transaction of its own in hledger. A debit enters as a positive amount
  // and a credit as a negative one, and the account "balancing" takes the other side.
  LTestWriteFile(rules,
                 "skip 1\n"
                 "fields date, journal, code, description, account1, accdesc, debit, credit, user\n"
                 "date-format %Y-%m-%d\n"
                 "amount1-in %debit\n"
                 "amount1-out %credit\n"
                 "account2 balancing\n");
  std::string out;
  // With --flat and -N the output has one full account name a line and no total row, so each line
  // splits into exactly an account and its balance.
  ASSERT_EQ(LTestRun({"env", "LC_ALL=C.UTF-8", "hledger", "-f", path, "--rules-file", rules, "balance", "--flat", "-N", "-O", "csv"}, &out), 0)
      << out;
  std::map<std::string, std::string> hledger;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? out.size() : end + 1;
    std::vector<std::string> cells;
    for (LCsvFieldTokenizer t(line.c_str()); !t.AtEnd(); t.Next()) cells.push_back(t.Field());
    if (cells.size() == 2) hledger[cells[0]] = cells[1];
  }
  for (const char* account : {"1110", "1200", "4110", "6110"}) {
    LShortString ours;
    m_profile.FormatAmount(Balance(account), ours);
    // An account missing from hledger's output gives an empty text here, which fails the
    // comparison below.
    std::string theirs = hledger[account];
    // Thousands commas are removed on both sides, so that 1,234.56 and 1234.56 count as equal and
    // only the value and its sign are compared.
    theirs.erase(std::remove(theirs.begin(), theirs.end(), ','), theirs.end());
    std::string mine = ours.c_str();
    mine.erase(std::remove(mine.begin(), mine.end(), ','), mine.end());
    EXPECT_EQ(theirs, mine) << account << "\n" << out;
  }

  // Into a business of the same chart with an empty ledger: the same balances.
  const std::string other = m_multiBus + "/" + m_name + "-copy";
  // Clears what a stopped run may have left, since mkdir fails on a folder that exists. A failed
  // assertion below returns before the removal at the end.
  LTestRemoveTree(other);
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  for (const auto& [number, description, type] :
       std::vector<std::tuple<const char*, const char*, int>>{{"1110", "Bank", 1}, {"1200", "Receivables", 1},
                                                              {"4110", "Sales", 4}, {"6110", "Rent", 5}}) {
    // The accounts must exist before the import: rows that name an unknown account are refused, as
    // R7 shows above.
    LTestAddAccount(other.c_str(), number, description, type);
  }
  LProfile copy;
  ASSERT_TRUE(copy.Open(other.c_str()));
  LJournalCsvImportTarget target(copy, "2024-12-31", "clerk");
  ImportInFieldOrder(target, path);
  EXPECT_EQ(target.SuccessfulRows(), 6) << testing::PrintToString(Log(target));
  for (const char* account : {"1110", "1200", "4110", "6110"}) {
    LShortString table;
    // Opened by hand because Balance reads the fixture's business, which serves here as the
    // expected side.
    ASSERT_TRUE(LOpenTable(table, other.c_str(), "Accounts", "ID"));
    LDataRecord record;
    ASSERT_TRUE(record.Load(table, account));
    EXPECT_EQ(record.GetInt64("TotalBalance", 0), Balance(account)) << account;
  }
  LLedgerTransaction guarded;
  // Found under the reference without the apostrophe, so the guard is part of the file only and
  // does not reach the ledger.
  EXPECT_TRUE(ReadLedgerTransaction(copy, guarded, "2024-03-02", "=cmd|' /C calc'!A0"));
  LTestRemoveTree(other);
}

}  // namespace
