// Cheques: the list's rows, filters and totals, voiding (a void that balances with tax-paid lines,
// checked by the independent journal tool), marking printed, the e-mail text and file names, and
// finding a cheque by text.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "business/documents/cash_transactions.h"
#include "business/ledger/cheque_records.h"
#include "business/ledger/ledger_entries.h"
#include "foundation/settings/settings_store.h"
#include "graphics/print.h"
#include "layout/check_page.h"
#include "ledger/cheque_list.h"
#include "ledger/cheque_operations.h"
#include "ledger/cheque_output.h"
#include "tests/layout/layout_fixture.h"
#include "tests/ledger/bank_fixture.h"
#include "tests/support/ipp_printer.h"

namespace {

// What the output machinery was asked to do; answers ok.
class RecordingOutput : public LCheckOutput {
 public:
  bool Print(const LProfile&, const char* number) override { return Note("print " + std::string(number)); }
  // Notes number and path in one string, so a test can compare the complete target file name.
  bool SavePdf(const LProfile&, const char* number, const char* path) override {
    return Note("pdf " + std::string(number) + " " + path);
  }
  // The body parameter has no name and is not noted; the e-mail text is checked separately through
  // BuildCheckEmailText.
  bool Email(const LProfile&, const char* number, const char* address, const char* subject, const char*,
             const char* attachment) override {
    return Note("email " + std::string(number) + " " + address + " " + subject + " [" + attachment + "]");
  }
  bool Fax(const LProfile&, const char* number, const char* fax) override {
    return Note("fax " + std::string(number) + " " + fax);
  }
  // The call is noted before the answer is given, so a call answered with false also takes a place
  // in calls.
  bool Note(const std::string& what) {
    calls.push_back(what);
    return ok;
  }
  std::vector<std::string> calls;
  // Set to false, it makes every output fail, as when the user cancels.
  bool ok = true;
};

// The row of a cheque: the list keeps the table's scan order.
size_t RowOf(const LCheckListModel& list, const std::string& transaction) {
  // When the row is missing, the test is marked as failed but goes on with row 0, since the
  // callers use the result as an index at once.
  for (size_t i = 0; i < list.Count(); ++i)
    if (transaction == list.Row(i).transaction.c_str()) return i;
  ADD_FAILURE() << "no row " << transaction;
  return 0;
}

// Adds to the bank fixture a 10 percent tax with its own account for tax paid, so that a cheque
// can post three lines: bank, expense and tax.
class ChequeTest : public LBankTest {
 protected:
  void SetUp() override {
    LBankTest::SetUp();
    AddAccount("1320", "GST Paid", 1);
    // The values are URL-escaped: %2F is a slash and %20 a space. The tax names its account by
    // description, so GST Paid must match the account added above.
    WriteMisc(m_business, "Tax", "TaxSystem=1&DefaultRate=1&TaxName1=GST&TaxRate1=10.000000%2F0.000000%2F0&TaxAccountPaid1=GST%20Paid");
    WriteMisc(m_business, "Options", "TrackTaxPaid=1&DefAccount9Number=6110");
    WriteMisc(m_business, "Company", "Name=Acme&Address=1%20Main%20St&Contact=Ann");
    // The profile is opened last, once the account and the tax, option and company settings are on
    // file.
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  // Pays by cheque: amount (text) allocated to 6110 with the row's tax choice; the CheckNumber.
  std::string PayByCheque(const char* cheque, const char* payee, const char* amount, int64_t net, const char* tax) {
    // The amount is text and includes tax, while the row's net is in cents without it: $110.00
    // goes with 10000 and the Default tax, $100.00 with 10000 and None.
    LCashTransactionValues values;
    values.payment = true;
    values.date = "2026-03-02";
    values.account = "Bank";
    values.method = "Check";
    values.amount = amount;
    // [AUTO] asks for the next free number, so the real reference is known only from the result,
    // and the tests use the returned text instead of a fixed one.
    values.reference = "PMT[AUTO]";
    values.chequeNumber = cheque;
    values.payee = payee;
    values.memo.AssignText("Shelving");
    values.rows = {{"6110", net, tax}};
    values.userName = "ann";
    LAnswers answers;
    // The question about an old date is answered beforehand, so that recording does not stop at it
    // when the fixed date lies in the past.
    answers.Set(LQuestion::kRecordOldDate, true);
    LCashTransactionResult result;
    const LOperationOutcome outcome = RecordCashTransaction(m_profile, values, answers, result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.reference.c_str();
  }
};

TEST_F(ChequeTest, AVoidIsTheExactNegationOfTheChequesPostingTaxIncluded) {
  // One cheque with tax and one without, so the void is checked with and without a line on the tax
  // account.
  const std::string taxed = PayByCheque("1001", "Lumber Yard", "$110.00", 10000, "Default");
  const std::string plain = PayByCheque("1002", "Paint Shop", "$100.00", 10000, "None");
  ExpectBooksAgree();
  LShortString reference;
  ASSERT_TRUE(VoidCheck(m_profile, taxed.c_str(), "2026-12-16", "ann", &reference).IsSaved());
  EXPECT_STREQ(reference.c_str(), "GJ10000");
  LLedgerTransaction voided;
  ASSERT_TRUE(ReadLedgerTransaction(m_profile, voided, "2026-12-16", "GJ10000"));
  EXPECT_STREQ(voided.m_journal.c_str(), "General");
  std::map<std::string, int64_t> lines;
  // Amounts are added up per account, so the comparison depends neither on the order of the lines
  // nor on how many lines an account has.
  for (const LLedgerLine* line = voided.m_lines.First(); line; line = line->next) lines[line->account.c_str()] += line->amount;
  // The payment took 11000 from the bank; the void gives it back and takes 10000 from the expense
  // and 1000 from the tax account. The three amounts sum to 0.
  EXPECT_EQ(lines, (std::map<std::string, int64_t>{{"1110", 11000}, {"6110", -10000}, {"1320", -1000}}));
  // A cheque of 100.00 without tax: +100.00 on 1110 and -100.00 on 6110.
  ASSERT_TRUE(VoidCheck(m_profile, plain.c_str(), "2026-12-16", "ann", &reference).IsSaved());
  EXPECT_STREQ(reference.c_str(), "GJ10001");
  // With both cheques voided, all three accounts are back at the 0 they had before the payments.
  EXPECT_EQ(Field("6110", "TotalBalance"), 0);
  EXPECT_EQ(Field("1320", "TotalBalance"), 0);
  EXPECT_EQ(Field("1110", "TotalBalance"), 0);
  // Voiding again changes nothing; an unknown cheque neither.
  ASSERT_TRUE(VoidCheck(m_profile, plain.c_str(), "2026-12-16", "ann", &reference).IsSaved());
  // An empty reference tells the caller that no journal entry was made, since the outcome is saved
  // in either case.
  EXPECT_TRUE(reference.IsEmpty());
  ASSERT_TRUE(VoidCheck(m_profile, "PMT99", "2026-12-16", "ann", &reference).IsSaved());
  LDataRecord record;
  ASSERT_TRUE(FindCheckByNumber(m_profile, plain.c_str(), record));
  EXPECT_EQ(record.GetInt("Status", 0), kCheckVoid);
  // The default is 1, so the check passes only if a total of 0 is really stored, not if the field
  // is missing.
  EXPECT_EQ(record.GetInt64("Total", 1), 0);
  // The counter holds the next number. GJ10000 and GJ10001 were used, and the two calls without
  // effect took none.
  EXPECT_EQ(Options("RefNumberGenJournal"), 10002);
  ExpectBooksAgree();
}

TEST_F(ChequeTest, TheListFiltersCountsAndVoidsTheSelectedCheques) {
  const std::string a = PayByCheque("1001", "Lumber Yard", "$110.00", 10000, "Default");
  const std::string b = PayByCheque("1002", "Paint Shop", "$50.00", 5000, "None");
  const std::string c = PayByCheque("1003", "Lumber Yard", "$20.00", 2000, "None");
  LCheckListModel list(m_profile);
  ASSERT_EQ(list.Count(), 3u);
  std::vector<std::string> suppliers = list.SupplierItems();
  EXPECT_EQ(suppliers.front(), "All");
  // Only the place of All is fixed; the suppliers after it are sorted here because the test does
  // not rely on their order. Lumber Yard appears once although it has two cheques.
  std::sort(suppliers.begin() + 1, suppliers.end());
  EXPECT_EQ(suppliers, (std::vector<std::string>{"All", "Lumber Yard", "Paint Shop"}));
  LShortString text;
  // With nothing selected the text covers all rows shown: 110.00, 50.00 and 20.00 make 180.00.
  list.StatusText({}, text);
  EXPECT_STREQ(text.c_str(), "3 Checks. Total $180.00");
  EXPECT_EQ(list.AmountText(list.Row(RowOf(list, a))), "$110.00 ");
  EXPECT_STREQ(list.Row(RowOf(list, a)).status.c_str(), "Unprinted");
  EXPECT_STREQ(list.Row(RowOf(list, a)).number.c_str(), "1001");

  // Two selected, one void: Void is enabled, and confirming voids only the other one.
  ASSERT_TRUE(VoidCheck(m_profile, b.c_str(), "2026-12-16", "ann").IsSaved());
  // The void went past the list model, which shows the new status only after reading the table
  // again.
  list.Refresh();
  const std::vector<size_t> both = {RowOf(list, a), RowOf(list, b)};
  // One cheque in the selection that is not void is enough to enable the command; a selection of
  // void cheques alone is not.
  EXPECT_TRUE(list.CanVoid(both));
  EXPECT_FALSE(list.CanVoid({RowOf(list, b)}));
  const LOperationOutcome ask = list.VoidQuestion(both);
  // The question counts the whole selection, including the cheque that is already void and will be
  // skipped.
  EXPECT_STREQ(ask.message.c_str(), "Are you sure you want to Void the selected 2 Checks?");
  EXPECT_STREQ(ask.title.c_str(), "Void Checks");
  list.StatusText(both, text);
  // The void cheque still counts as selected but adds 0, so the total is that of the first cheque
  // alone.
  EXPECT_STREQ(text.c_str(), "Selected 2 Checks. Total $110.00");
  ASSERT_TRUE(list.VoidSelected(both, "2026-12-16", "ann").IsSaved());
  EXPECT_EQ(Options("RefNumberGenJournal"), 10002);  // two voids in all, none twice

  // The display filter "Void" counts only void cheques, whose amounts are 0.
  ASSERT_TRUE(list.SetDisplayFilter(2));
  list.StatusText({}, text);
  EXPECT_STREQ(text.c_str(), "2 Checks. Total $0.00");
  const auto& items = list.SupplierItems();
  // The filter is set by position in SupplierItems, and that order is not fixed, so the position
  // is looked up.
  const int lumber = static_cast<int>(std::find(items.begin(), items.end(), "Lumber Yard") - items.begin());
  ASSERT_TRUE(list.SetSupplierFilter(lumber));
  // Both filters apply together: the other Lumber Yard cheque is not void, and the other void
  // cheque is from Paint Shop.
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_STREQ(list.Row(0).transaction.c_str(), a.c_str());
  // The settings are kept; a stored supplier that no longer exists falls back to "All".
  LCheckListModel again(m_profile);
  EXPECT_EQ(again.DisplayFilter(), 2);
  EXPECT_EQ(again.SupplierFilter(), lumber);
  WriteMisc(m_business, "Options", "CheckListFilterSupplier=Gone%20Ltd&CheckListFilterType=Unprinted");
  LCheckListModel stale(m_profile);
  // Position 0 is All in the supplier list, whereas display filter 0 is Unprinted. The one cheque
  // never voided is therefore the only row left.
  EXPECT_EQ(stale.SupplierFilter(), 0);
  EXPECT_EQ(stale.DisplayFilter(), 0);
  ASSERT_EQ(stale.Count(), 1u);
  EXPECT_STREQ(stale.Row(0).transaction.c_str(), c.c_str());
  ExpectBooksAgree();
}

// The list's rows, read from the look-up table's figures alone, hold what each cheque's record
// gives through LReadCheckListRow: escaped and long texts, empty and odd numbers, a name twice.
TEST_F(ChequeTest, TheListRowsReadTheFiguresAsTheRecordsGettersDo) {
  const std::string folder = m_profile.m_checks->Folder();
  const std::string longName(300, 'p');
  // The odd cases are an escaped ampersand, a plus for a space, empty values, a status with a
  // leading space, Total given twice, a name without an equals sign, an unknown status, and a
  // number too large for 64 bits.
  const char* const texts[] = {
      "Date=2026-03-02&CheckNumber=PMT1&ReferenceNumber=R%2617&Customer=Lumber+Yard&Status=1&Total=11000",
      "Date=2026-03-03&CheckNumber=PMT2&Customer=Paint%20Shop&Status=&Total=",
      "Date=2026-03-04&CheckNumber=PMT3&Status=%202&Total=-500&Total=700&ReferenceNumber",
      "CheckNumber=PMT4&Status=9&Total=99999999999999999999",
  };
  // Each record's file is named by its key, here 2001 to 2005, apart from the CheckNumber stored
  // inside it.
  int key = 2001;
  for (const char* text : texts) LTestWriteFile(folder + "/" + std::to_string(key++) + ".dat", text);
  LTestWriteFile(folder + "/" + std::to_string(key) + ".dat", "Date=2026-03-05&CheckNumber=PMT5&Customer=" + longName);

  const auto rows = LCheckListRows(m_profile);
  ASSERT_EQ(rows->size(), 5u);
  for (const LCheckListRow& row : *rows) {
    SCOPED_TRACE(row.number);
    LDataRecord record;
    // number is the key under which the record is stored, so it can be used to load the same
    // cheque again and read it the other way.
    ASSERT_TRUE(record.Load(folder.c_str(), row.number.c_str()));
    LCheckListRow stored;
    LReadCheckListRow(record, stored);
    EXPECT_EQ(row.number, stored.number);
    EXPECT_EQ(row.date, stored.date);
    EXPECT_EQ(row.transaction, stored.transaction);
    EXPECT_EQ(row.reference, stored.reference);
    EXPECT_EQ(row.supplier, stored.supplier);
    EXPECT_EQ(row.status, stored.status);
    EXPECT_EQ(row.statusCode, stored.statusCode);
    EXPECT_EQ(row.total, stored.total);
  }
  // The loop only shows that both ways of reading agree; these fixed values show that what they
  // agree on is right.
  EXPECT_EQ((*rows)[0].reference, "R&17");
  EXPECT_EQ((*rows)[0].supplier, "Lumber Yard");
  EXPECT_EQ((*rows)[0].status, "Printed");
  EXPECT_EQ((*rows)[2].status, "Void");
  // Of two fields with the same name the first one counts, so -500 is read and 700 is ignored.
  EXPECT_EQ((*rows)[2].total, -500);
  // A number beyond the 64-bit range is read as the largest value instead of wrapping round.
  EXPECT_EQ((*rows)[3].total, INT64_MAX);
  // The name has 300 letters, of which the row keeps the first 259.
  EXPECT_EQ((*rows)[4].supplier.size(), 259u);
}

TEST_F(ChequeTest, OutputMarksPrintedButAVoidChequeStaysVoid) {
  const std::string a = PayByCheque("1001", "Lumber Yard", "$110.00", 10000, "Default");
  const std::string b = PayByCheque("1002", "Paint Shop", "$50.00", 5000, "None");
  RecordingOutput output;
  output.ok = false;  // a cancelled panel marks nothing
  EXPECT_FALSE(PrintCheck(m_profile, a.c_str(), output));
  // Built after the failed print, so it reads the status that is on file at that point.
  LCheckListModel list(m_profile);
  EXPECT_STREQ(list.Row(RowOf(list, a)).status.c_str(), "Unprinted");
  output.ok = true;
  EXPECT_TRUE(PrintCheck(m_profile, a.c_str(), output));
  ASSERT_TRUE(VoidCheck(m_profile, b.c_str(), "2026-12-16", "ann").IsSaved());
  // A void cheque can still be saved, mailed and faxed, and each call succeeds; only the change to
  // Printed is left out.
  EXPECT_TRUE(SaveCheckPdfToFolderAndMark(m_profile, b.c_str(), "/tmp/out", output));
  EXPECT_TRUE(EmailCheck(m_profile, b.c_str(), "pay@paint.example", "", output));
  EXPECT_TRUE(FaxCheck(m_profile, b.c_str(), "555-0100", output));
  list.Refresh();
  EXPECT_STREQ(list.Row(RowOf(list, a)).status.c_str(), "Printed");
  EXPECT_STREQ(list.Row(RowOf(list, b)).status.c_str(), "Void");
  // Index 2, because both print calls come first, including the one answered with false.
  EXPECT_EQ(output.calls[2], "pdf " + b + " /tmp/out/Acme Check " + b + ".pdf");
  // The attachment name joins its parts with hyphens and has no ending, unlike the PDF file name
  // above with its spaces. The subject is the cheque's number followed by the company.
  EXPECT_EQ(output.calls[3], "email " + b + " pay@paint.example " + b + " Acme [Acme-Check-" + b + "]");

  // With UseSpecialPDFFileNames "0" the e-mail machinery names the attachment.
  ASSERT_TRUE(LSetSettingForUser(LSettingsUser::kCurrent, "Settings", "UseSpecialPDFFileNames", "0"));
  LShortString name;
  CheckAttachmentName(m_profile, a.c_str(), name);
  EXPECT_STREQ(name.c_str(), "");
  // The setting belongs to the user and not to this business, so it is removed again before the
  // default texts are checked.
  ASSERT_TRUE(LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "UseSpecialPDFFileNames"));
  LShortString subject;
  LLongString body;
  BuildCheckEmailText(m_profile, "PMT10001", "Thanks", subject, body);
  EXPECT_STREQ(subject.c_str(), "PMT10001 Acme");
  // rfind with position 0 can match only at the very start, so this tests the beginning of the
  // body and leaves open what follows.
  EXPECT_EQ(std::string(body.c_str()).rfind("Thanks\r\n\r\nAcme Check PMT10001 is attached to this email.\r\n"
                                            "Please contact Acme if you have any questions about it.",
                                            0),
            0u)
      << body.c_str();
}

// The PDF output writes the cheque page whole, read back by poppler and qpdf, or leaves the
// target as it was and marks nothing.
TEST_F(ChequeTest, TheChequeIsSavedAsAWholePdfOrNotAtAll) {
  const std::string a = PayByCheque("1001", "Lumber Yard", "$110.00", 10000, "Default");
  const std::string folder = LTestHome() + "/cheques";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  LCheckPdfOutput output;
  ASSERT_TRUE(SaveCheckPdfToFolderAndMark(m_profile, a.c_str(), folder.c_str(), output));
  // The file name is built from the company name in the settings, the word Check and the cheque's
  // number.
  const std::string pdf = folder + "/Acme Check " + a + ".pdf";
  std::string why;
  EXPECT_TRUE(LTestPdfIsSound(pdf, &why)) << why;
  EXPECT_EQ(LTestPdfPages(pdf), 1);
  LTestKeepFile(pdf, "cheque-saved.pdf");
  const std::string text = LTestPdfText(pdf);
  EXPECT_NE(text.find("Lumber Yard"), std::string::npos) << text;
  // The page must carry the amount in words as well as the payee and the memo.
  EXPECT_NE(text.find("One Hundred Ten"), std::string::npos) << text;
  EXPECT_NE(text.find("Shelving"), std::string::npos) << text;
  LCheckListModel list(m_profile);
  EXPECT_STREQ(list.Row(RowOf(list, a)).status.c_str(), "Printed");

  // An unknown cheque or a target that cannot be written: false, the old file untouched.
  const std::string old = folder + "/old.pdf";
  LTestWriteFile(old, "old");
  // SavePdf is called directly to choose the target: an existing file whose content would show any
  // write.
  EXPECT_FALSE(output.SavePdf(m_profile, "PMT404", old.c_str()));
  EXPECT_EQ(output.LastResult(), LCheckResult::kNotFound);
  EXPECT_EQ(LTestReadFile(old), "old");
  // The folder does not exist, so the cheque is found but its file cannot be made. LastResult
  // tells this case from an unknown cheque, while the return value is false for both.
  EXPECT_FALSE(SaveCheckPdfToFolderAndMark(m_profile, a.c_str(), (folder + "/missing").c_str(), output));
  EXPECT_EQ(output.LastResult(), LCheckResult::kNotWritten);
  // E-mail and fax are made elsewhere; without a print panel nothing is printed.
  EXPECT_FALSE(PrintCheck(m_profile, a.c_str(), output));
  EXPECT_FALSE(FaxCheck(m_profile, a.c_str(), "555-0100", output));
}

// A panel that answers as a user would who takes the paper offered and picks the printer.
class ChequePrintPanel : public LPrintPanel {
 public:
  bool Run(LWindow*, const LPrintPanelRequest& request, LPrintPanelAnswer* answer) override {
    // The destination is not chosen here: the test puts the printer's address into the panel
    // before it prints.
    answer->destination = destination;
    answer->paperName = request.paperName;
    answer->firstPage = 1;
    // Pages 1 to 65535 stand for the whole document, whatever its length.
    answer->lastPage = 65535;
    return true;
  }
  // Collects the message instead of showing it, so that a failed job does not hold up the test and
  // can be counted afterwards.
  void ShowFailure(LWindow*, const char* text) override { failures.push_back(text); }
  std::string destination;
  std::vector<std::string> failures;
};

// Printing sends the one cheque page to a real IPP printer on loopback and marks the cheque
// printed; a printer that refuses the job leaves it unprinted, and an unknown cheque shows no panel.
TEST_F(ChequeTest, AChequeIsPrintedAsOnePageOrMarkedNothing) {
  if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
  const std::string a = PayByCheque("1001", "Lumber Yard", "$110.00", 10000, "Default");
  const std::string b = PayByCheque("1002", "Paint Shop", "$50.00", 5000, "None");
  // Temporary files made during printing go to the test's own home, and the variable is removed
  // again at the end.
  setenv("TMPDIR", LTestHome().c_str(), 1);
  ChequePrintPanel panel;
  // The panel is set for the whole process and points to a local object, so it has to be taken out
  // before this function ends.
  LSetPrintPanel(&panel);
  LCheckPdfOutput output;
  {
    const std::string folder = LTestHome() + "/printer";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    LTestIppPrinter printer;
    ASSERT_TRUE(printer.Start(folder)) << "see " << folder;
    panel.destination = printer.Uri();
    EXPECT_TRUE(PrintCheck(m_profile, a.c_str(), output));
    EXPECT_TRUE(panel.failures.empty()) << panel.failures.front();
    const auto jobs = printer.KeptDocuments();
    // One kept document of one page: the cheque is sent once and without an extra blank page.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(LTestPdfPages(jobs[0]), 1);
    const std::string text = LTestPdfText(jobs[0]);
    EXPECT_NE(text.find("Lumber Yard"), std::string::npos) << text;
    EXPECT_NE(text.find("One Hundred Ten"), std::string::npos) << text;

    EXPECT_FALSE(PrintCheck(m_profile, "PMT404", output));
    EXPECT_EQ(output.LastResult(), LCheckResult::kNotFound);
    // The count is still 1, so the unknown cheque sent no job to the printer.
    EXPECT_EQ(printer.KeptDocuments().size(), 1u);
  }
  {
    const std::string folder = LTestHome() + "/refusing";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    LTestIppPrinter printer;
    // This printer is started with image/pwg-raster as its format, and the cheque's job does not
    // get through: the panel is told once and no document is kept.
    ASSERT_TRUE(printer.Start(folder, "image/pwg-raster")) << "see " << folder;
    panel.destination = printer.Uri();
    EXPECT_FALSE(PrintCheck(m_profile, b.c_str(), output));
    EXPECT_EQ(panel.failures.size(), 1u);
    EXPECT_TRUE(printer.KeptDocuments().empty());
  }
  LSetPrintPanel(nullptr);
  unsetenv("TMPDIR");
  // Read from the table after both attempts, the statuses show that only the cheque whose job was
  // accepted has been marked.
  LCheckListModel list(m_profile);
  EXPECT_STREQ(list.Row(RowOf(list, a)).status.c_str(), "Printed");
  EXPECT_STREQ(list.Row(RowOf(list, b)).status.c_str(), "Unprinted");
}

TEST_F(ChequeTest, FindSearchesTheFirstFiveColumns) {
  const std::string a = PayByCheque("1001", "Lumber Yard", "$100.00", 10000, "None");
  const std::string b = PayByCheque("1002", "Paint Shop", "$50.00", 5000, "None");
  const std::string c = PayByCheque("1003", "Lumber Yard", "$20.00", 2000, "None");
  LCheckListModel list(m_profile);
  // The order of the rows is not fixed, so the two Lumber Yard rows are sorted by position to know
  // which one a search from the top meets first.
  const long first = static_cast<long>(std::min(RowOf(list, a), RowOf(list, c)));
  const long second = static_cast<long>(std::max(RowOf(list, a), RowOf(list, c)));
  // The search ignores upper and lower case and the spaces around the text; the message further
  // down quotes the trimmed text.
  EXPECT_EQ(list.Find("  lumber "), first);
  EXPECT_EQ(list.FindNext(), second);
  EXPECT_EQ(list.FindNext(), -1);
  LShortString text;
  // true selects the wording for a search that has run out of matches, false the one for a text
  // that was not found at all.
  list.NotFoundText(true, text);
  EXPECT_STREQ(text.c_str(), "No more checks matching 'lumber' could be found.");
  EXPECT_EQ(list.FindNext(), first);  // the next search starts at the top again
  // A new Find replaces the earlier text and its position, so the match does not depend on where
  // the last search stopped.
  EXPECT_EQ(list.Find("1002"), static_cast<long>(RowOf(list, b)));
  EXPECT_EQ(list.Find("Unprinted"), -1);  // the Status column is not searched
  list.NotFoundText(false, text);
  EXPECT_STREQ(text.c_str(), "No matching 'Unprinted' could be found.");
}

}  // namespace
