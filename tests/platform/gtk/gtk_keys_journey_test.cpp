// A new Irish business's first days, typed with keys only in the real quillmere program on the
// Xvfb display with openbox (no pointer event): the business set up at the terminal, then a quote
// made into a sales order and the order converted to an invoice, a customer payment of half of it,
// a credit note applied to the rest, a receipt, a bill and its payment, a journal entry and the
// bank reconciled from the bank's OFX statement, and the standard VAT rate changed in the options
// sheet. Every record is read back field by field, the
// ledger account by account, and `-checkbooks` says the books are whole; every payment, receipt
// and the reconciliation land in the chart's bank account, "Cheque Account", without the user
// choosing it. Record is
// reached through its mnemonic, never through Tabs. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/ledger_reader.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "options/tax_rates.h"
#include "tests/app/program_fixture.h"  // the program's own: a process of its own (tests/CMakeLists.txt)
#include "tests/platform/gtk/invoice_business.h"
#include "tests/platform/gtk/keys_program.h"

namespace {

class GtkKeysJourneyTest : public LKeysProgramTest {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    LKeysProgramTest::SetUp();
    ForgetPlacements({"QuoteWindow", "OrderWindow", "InvoiceWindow", "CreditNoteWindow", "CashEntryDlg"});
    ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  }

  // The terminal set-up of an Irish business (its own chart, euros, the Irish VAT rates, €1,500.00
  // in the bank), then the customer Harbour Cafe and the item LAMP (45.00 at the default rate).
  void SetUpBusiness() {
    const char* lang = getenv("LANG");
    const std::string savedLang = lang ? lang : "";
    unsetenv("LANG");
    std::string out;
    const int status = LTestRun({"/bin/sh", "-c", "exec \"$@\" 2>&1", "sh", m_program, "-setup"}, &out,
                                "IE\nLiffey Lamps Ltd\n1 Quay Street\n\n\nyes\n1\n1\nyes\n1,500.00\n\n2\n");
    if (lang) setenv("LANG", savedLang.c_str(), 1);
    ASSERT_EQ(status, 0) << out;
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    ASSERT_NO_FATAL_FAILURE(LTestAddHarbourCafeAndLamp(profile, "1 Harbour Road\r\nDun Laoghaire", 0, nullptr));
    LDataRecord customer;
    customer.Get(profile.m_customers->Folder(), "Harbour Cafe");
    customer.SetString("Active", "1");
    ASSERT_TRUE(customer.Commit());
    LShortString suppliers;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(suppliers, "Suppliers"));
    LDataRecord supplier;
    supplier.Bind(suppliers.c_str(), "1");
    supplier.SetString("Name", "Shannon Lighting");
    supplier.SetString("Address", "Unit 4, Shannon Business Park");
    supplier.SetInt64("Balance", 0);
    ASSERT_TRUE(supplier.Commit());
  }

  // Return on the Record Option question the first recording of a kind asks: Record.
  void RecordOption() {
    const std::string question = Window("Record Option");
    ASSERT_FALSE(question.empty());
    Keys(question, {"Return"});
    ASSERT_TRUE(Gone("Record Option"));
  }
  // Escape closes the preview a recording showed.
  void ClosePreview() {
    const std::string preview = Window("Preview");
    ASSERT_FALSE(preview.empty());
    Keys(preview, {"Escape"});
    ASSERT_TRUE(Gone("Preview"));
  }

  // The bank's statement of today in the SGML form: the customer's cheque, the deposit, the bill's
  // transfer and the journal's 10.00, each with the bank's own text.
  static std::string Statement() {
    char today[16];
    const time_t now = time(nullptr);
    strftime(today, sizeof today, "%Y%m%d", localtime(&now));
    std::string s =
        "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
        "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
        "<TRNUID>1\r\n<STMTRS>\r\n<CURDEF>EUR\r\n<BANKACCTFROM>\r\n<BANKID>900000001\r\n<ACCTID>11111111\r\n"
        "<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n";
    const char* lines[][3] = {{"55.35", "F1", "HARBOUR CAFE CHQ-1"},
                              {"20.00", "F2", "DEPOSIT DEP-1"},
                              {"-123.00", "F3", "SHANNON LIGHTING"},
                              {"-10.00", "F4", "TRANSFER"}};
    for (const auto& line : lines)
      s += std::string("<STMTTRN>\r\n<TRNTYPE>OTHER\r\n<DTPOSTED>") + today + "\r\n<TRNAMT>" + line[0] +
           "\r\n<FITID>" + line[1] + "\r\n<NAME>" + line[2] + "\r\n</STMTTRN>\r\n";
    return s + "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1442.35\r\n<DTASOF>" + today +
           "\r\n</LEDGERBAL>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  }

  // The only record of a table: its fields by name.
  static std::map<std::string, std::string> OnlyRecord(const char* table, const char* fields[], size_t count) {
    std::map<std::string, std::string> out;
    LProfile profile;
    EXPECT_TRUE(profile.Open(""));
    LShortString folder;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, table));
    int records = 0;
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next(), ++records) {
      out["key"] = scan.Record().Key();
      for (size_t i = 0; i < count; ++i) {
        LLongString value;
        scan.Record().GetLongString(fields[i], "", value);
        out[fields[i]] = value.c_str();
      }
    }
    EXPECT_EQ(records, 1) << table;
    return out;
  }
};

TEST_F(GtkKeysJourneyTest, AnIrishBusinessRecordsItsFirstSalesAndMoneyWithKeysOnly) {
  const std::string main = StartDesktop("en_IE.UTF-8");
  ASSERT_FALSE(main.empty());

  // Sales > New Quote. The focus opens in the customer; Tab past the customer list's button,
  // Edit, the check box, the date, the salesperson and the tax to Add Item.
  Keys(main, {"alt+s", "q"});
  const std::string quote = Window("New Quote");
  ASSERT_FALSE(quote.empty());
  Type(quote, "Harbour Cafe");
  Tabs(quote, 9);
  ASSERT_NO_FATAL_FAILURE(AddLine(quote, "2", "LAMP"));
  Screenshot(quote, "gtk-journey-quote");
  Keys(quote, {"alt+r"});
  ASSERT_NO_FATAL_FAILURE(RecordOption());
  ASSERT_TRUE(Gone("New Quote"));
  // A quote's Record shows its preview, as Record and Preview does.
  ASSERT_NO_FATAL_FAILURE(ClosePreview());

  // Sales > New Sales Order (Ctrl+D). The focus opens in the customer; Shift+Tab past the quote's
  // list button to the quote number, whose next entry is the quote: the order takes its customer
  // and lines. Alt+T converts it to an invoice, recording it first.
  Keys(main, {"ctrl+d"});
  const std::string order = Window("New Sales Order");
  ASSERT_FALSE(order.empty());
  Keys(order, {"shift+Tab", "shift+Tab", "Down"});
  Screenshot(order, "gtk-journey-order");
  Keys(order, {"alt+t"});
  ASSERT_NO_FATAL_FAILURE(RecordOption());
  const std::string invoice = Window("Edit Invoice \\[10000\\]");
  ASSERT_FALSE(invoice.empty());
  Screenshot(invoice, "gtk-journey-invoice");
  Keys(invoice, {"alt+r"});
  ASSERT_NO_FATAL_FAILURE(RecordOption());
  ASSERT_TRUE(Gone("Edit Invoice \\[10000\\]"));
  ASSERT_TRUE(Gone("New Sales Order"));

  // Sales > Apply Customer's Payment (Ctrl+Y). The focus opens in the amount; Shift+Tab past the
  // customer list's button to the customer, whose next entry is Harbour Cafe; Tab back over the
  // button and Edit to the amount, which the customer filled with what is owed: half of it is
  // paid, by cheque number CHQ-1 (Tab past the method). The deposit account is left as offered.
  Keys(main, {"ctrl+y"});
  const std::string payment = Window("Payment");
  ASSERT_FALSE(payment.empty());
  Keys(payment, {"shift+Tab", "shift+Tab", "Down", "Tab", "Tab", "Tab", "ctrl+a"});
  Type(payment, "55.35");
  Keys(payment, {"Tab", "Tab"});
  Type(payment, "CHQ-1");
  Screenshot(payment, "gtk-journey-payment");
  Keys(payment, {"alt+r"});
  ASSERT_NO_FATAL_FAILURE(RecordOption());
  ASSERT_TRUE(Gone("Payment"));

  // Sales > New Credit Note: one lamp back, applied to the invoice (the second answer of the
  // question how to apply the credit); its preview closed.
  Keys(main, {"alt+s", "c"});
  const std::string note = Window("New Credit Note");
  ASSERT_FALSE(note.empty());
  Type(note, "Harbour Cafe");
  Tabs(note, 9);
  ASSERT_NO_FATAL_FAILURE(AddLine(note, "1", "LAMP"));
  Screenshot(note, "gtk-journey-credit-note");
  Keys(note, {"alt+r"});
  ASSERT_NO_FATAL_FAILURE(RecordOption());
  const std::string apply = Window("Applying Credit");
  ASSERT_FALSE(apply.empty());
  Keys(apply, {"Down", "Return"});
  ASSERT_NO_FATAL_FAILURE(ClosePreview());
  ASSERT_TRUE(Gone("New Credit Note"));

  // Transactions > Receive a Payment: 20.00 with the reference DEP-1, Alt+A allocates it to the
  // income account offered, Alt+R records; the window says so, and Escape closes it.
  Keys(main, {"alt+t", "r"});
  const std::string receipt = Window("Receipts and Deposits");
  ASSERT_FALSE(receipt.empty());
  Type(receipt, "20.00");
  Keys(receipt, {"Tab"});
  Type(receipt, "DEP-1");
  Keys(receipt, {"alt+a"});
  Screenshot(receipt, "gtk-journey-receipt");
  Keys(receipt, {"alt+r"});
  const std::string success = Window("Success");
  ASSERT_FALSE(success.empty());
  Keys(success, {"Return"});
  ASSERT_TRUE(Gone("Success"));
  Keys(receipt, {"Escape"});
  ASSERT_TRUE(Gone("Receipts and Deposits"));

  // Purchases > Enter Accounts Payable: the bill. The focus opens in the amount; Shift+Tab past
  // the balance, the payable account, the address and the supplier list's button (Edit is
  // disabled) to the supplier, whose exact name and Tab pick it (its address filled, Edit
  // enabled); Tab on past the list's button, Edit, the address, the account and the balance to the
  // amount, 123.00 with the reference SLS-4411, Alt+A allocates it to the purchases account offered
  // (100.00 and VAT), Alt+R records.
  Keys(main, {"alt+p", "e"});
  const std::string bill = Window("Accounts Payable");
  ASSERT_FALSE(bill.empty());
  Keys(bill, {"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
  Type(bill, "Shannon Lighting");
  Tabs(bill, 6);
  Keys(bill, {"ctrl+a"});
  Type(bill, "123.00");
  Keys(bill, {"Tab"});
  Type(bill, "SLS-4411");
  Keys(bill, {"alt+a"});
  Screenshot(bill, "gtk-journey-bill");
  Keys(bill, {"alt+r"});
  const std::string billRecorded = Window("Success");
  ASSERT_FALSE(billRecorded.empty());
  Keys(billRecorded, {"Return"});
  ASSERT_TRUE(Gone("Success"));
  Keys(bill, {"Escape"});
  ASSERT_TRUE(Gone("Accounts Payable"));

  // Purchases > Enter Payments of Accounts Payable: the supplier is the next entry of its list
  // (Shift+Tab from the amount past the method, the account, Edit and the list's button); Tab back
  // to the amount, the whole bill, by transfer EFT-9. The account paid from is left as offered.
  Keys(main, {"alt+p", "p"});
  const std::string billPayment = Window("Enter Payments of Accounts Payable");
  ASSERT_FALSE(billPayment.empty());
  Keys(billPayment, {"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "Down"});
  Tabs(billPayment, 5);
  Keys(billPayment, {"ctrl+a"});
  Type(billPayment, "123.00");
  Keys(billPayment, {"Tab"});
  Type(billPayment, "EFT-9");
  Screenshot(billPayment, "gtk-journey-bill-payment");
  Keys(billPayment, {"alt+r"});
  const std::string paid = Window("Payment Successful");
  ASSERT_FALSE(paid.empty());
  Keys(paid, {"Return"});
  ASSERT_TRUE(Gone("Payment Successful"));
  Keys(billPayment, {"Escape"});
  ASSERT_TRUE(Gone("Enter Payments of Accounts Payable"));

  // Transactions > Manual Journal Entry (Ctrl+J): Alt+A adds a line, 10.00 debited to 6110 (its
  // number typed over the one offered, Tab past the description), Return saves it; the next Alt+A
  // offers the balancing credit, which Return takes.
  Keys(main, {"ctrl+j"});
  const std::string journal = Window("Journal Entry");
  ASSERT_FALSE(journal.empty());
  Keys(journal, {"alt+a"});
  std::string line = Window("Add Account");
  ASSERT_FALSE(line.empty());
  Keys(line, {"ctrl+a"});
  Type(line, "6110");
  Keys(line, {"Tab", "Tab"});
  Type(line, "10.00");
  Keys(line, {"Return"});
  ASSERT_TRUE(Gone("Add Account"));
  Keys(journal, {"alt+a"});
  line = Window("Add Account");
  ASSERT_FALSE(line.empty());
  Screenshot(line, "gtk-journey-journal-balance");
  Keys(line, {"Return"});
  ASSERT_TRUE(Gone("Add Account"));
  Keys(journal, {"alt+r"});
  const std::string journalRecorded = Window("Success");
  ASSERT_FALSE(journalRecorded.empty());
  Keys(journalRecorded, {"Return"});
  ASSERT_TRUE(Gone("Success"));
  // The window stays open for the next entry, empty: Escape closes it.
  Keys(journal, {"Escape"});
  ASSERT_TRUE(Gone("Journal Entry"));

  // Transactions > Reconcile Account (Ctrl+E): the account offered, Alt+L loads the bank's
  // statement (Ctrl+L and its name in the file panel), whose four lines match the four entries;
  // Alt+R reconciles and Alt+N declines the report.
  // The statement waits in the folder the panel opens in (the setting it keeps); its name is typed.
  LTestWriteFile(Folder() + "/statement.ofx", Statement());
  ASSERT_NO_FATAL_FAILURE(Set("Settings", "ImportFolder", Folder()));
  Keys(main, {"ctrl+e"});
  const std::string reconcile = Window("Reconcile Account");
  ASSERT_FALSE(reconcile.empty());
  Keys(reconcile, {"alt+l"});
  const std::string panel = Window("Locate bank statement file");
  ASSERT_FALSE(panel.empty());
  Keys(panel, {"ctrl+l"});
  Type(panel, "statement.ofx");
  Screenshot(panel, "gtk-journey-statement-panel");
  Keys(panel, {"Return"});
  ASSERT_TRUE(Gone("Locate bank statement file"));
  Screenshot(reconcile, "gtk-journey-reconcile");
  Keys(reconcile, {"alt+r"});
  const std::string report = Window("Reconciliation Report");
  ASSERT_FALSE(report.empty());
  Keys(report, {"alt+n"});
  ASSERT_TRUE(Gone("Reconciliation Report"));
  ASSERT_TRUE(Gone("Reconcile Account"));

  // Settings (Ctrl+,): the focus opens in the business's name; Shift+Tab past the business type to
  // the page list, Down to the VAT page; Tab through the rate list and Add... to Edit..., whose
  // Tax Rate dialog (its name focused; Tab past the simple rate's button to its percentage) takes
  // 21 for the standard rate, chosen first in the list; Return is its OK.
  // The rate is stored by the dialog, and Escape closes the sheet, which asks nothing.
  Keys(main, {"ctrl+comma"});
  const std::string sheet = Window("Quillmere Settings");
  ASSERT_FALSE(sheet.empty());
  Keys(sheet, {"shift+Tab", "shift+Tab", "Down", "Down", "Down", "Tab", "Tab", "Tab", "Tab"});
  Screenshot(sheet, "gtk-journey-settings-vat");
  Keys(sheet, {"Return"});
  const std::string rate = Window("Tax Rate");
  ASSERT_FALSE(rate.empty());
  Keys(rate, {"Tab", "Tab", "ctrl+a"});
  Type(rate, "21");
  Screenshot(rate, "gtk-journey-tax-rate");
  Keys(rate, {"Return"});
  ASSERT_TRUE(Gone("Tax Rate"));
  Keys(sheet, {"Escape"});
  ASSERT_TRUE(Gone("Quillmere Settings"));

  Keys(main, {"ctrl+q"});
  EXPECT_EQ(m_desktop.Wait(kLKeysPatienceMs), 0) << m_desktop.text;

  // The records, field by field: the quote became the order, the order the invoice, the payment
  // and the credit note settled the invoice.
  const char* quoteFields[] = {"Customer", "Total"};
  const auto storedQuote = OnlyRecord("Quotes", quoteFields, std::size(quoteFields));
  EXPECT_EQ(storedQuote.at("Customer"), "Harbour Cafe");
  EXPECT_EQ(storedQuote.at("Total"), "11070");  // 2 x 45.00 and VAT at 23 %
  const char* orderFields[] = {"Customer", "QuoteNumber", "Total"};
  const auto storedOrder = OnlyRecord("Orders", orderFields, std::size(orderFields));
  EXPECT_EQ(storedOrder.at("QuoteNumber"), storedQuote.at("key"));
  EXPECT_EQ(storedOrder.at("Total"), "11070");
  const char* invoiceFields[] = {"Customer", "OrderNumber", "Total", "DepositAccount", "Item1Code", "Item1Qty"};
  const auto storedInvoice = OnlyRecord("Invoices", invoiceFields, std::size(invoiceFields));
  EXPECT_EQ(storedInvoice.at("Customer"), "Harbour Cafe");
  EXPECT_EQ(storedInvoice.at("OrderNumber"), storedOrder.at("key"));
  EXPECT_EQ(storedInvoice.at("Total"), "11070");
  EXPECT_EQ(storedInvoice.at("Item1Code"), "LAMP");
  EXPECT_EQ(storedInvoice.at("Item1Qty"), "2.000000");
  const char* paymentFields[] = {"Customer", "Amount", "PayRefNumber", "DepositAccount", "InvoiceNumber"};
  const auto storedPayment = OnlyRecord("Payments", paymentFields, std::size(paymentFields));
  EXPECT_EQ(storedPayment.at("Amount"), "5535");
  EXPECT_EQ(storedPayment.at("PayRefNumber"), "CHQ-1");
  EXPECT_EQ(storedPayment.at("DepositAccount"), "Cheque Account");
  EXPECT_EQ(storedPayment.at("InvoiceNumber"), storedInvoice.at("key"));
  const char* noteFields[] = {"Customer", "Total", "DepositAccount"};
  const auto storedNote = OnlyRecord("CreditNotes", noteFields, std::size(noteFields));
  EXPECT_EQ(storedNote.at("Total"), "5535");
  EXPECT_EQ(storedNote.at("DepositAccount"), "Cheque Account");

  const char* billFields[] = {"Supplier", "Total", "ReferenceText"};
  const auto storedBill = OnlyRecord("Bills", billFields, std::size(billFields));
  EXPECT_EQ(storedBill.at("Supplier"), "Shannon Lighting");
  EXPECT_EQ(storedBill.at("Total"), "12300");
  EXPECT_EQ(storedBill.at("ReferenceText"), "SLS-4411");
  const char* billPaymentFields[] = {"Supplier", "Amount", "PayRefNumber", "DepositAccount", "BillNumber"};
  const auto storedBillPayment = OnlyRecord("BillPayments", billPaymentFields, std::size(billPaymentFields));
  EXPECT_EQ(storedBillPayment.at("Amount"), "12300");
  EXPECT_EQ(storedBillPayment.at("PayRefNumber"), "EFT-9");
  EXPECT_EQ(storedBillPayment.at("DepositAccount"), "Cheque Account");
  EXPECT_EQ(storedBillPayment.at("BillNumber"), storedBill.at("key"));

  // The reconciliation: the bank account reconciled today, its four entries marked.
  LProfile books;
  ASSERT_TRUE(books.Open(""));
  LShortString accounts;
  ASSERT_TRUE(books.m_dataStore->OpenTable(accounts, "Accounts"));
  LDataRecord bank;
  ASSERT_TRUE(bank.Load(accounts.c_str(), "1110"));
  LShortString description, reconciled, today;
  bank.GetString("Description", "", description);
  bank.GetString("LastReconciledDate", "", reconciled);
  EXPECT_STREQ(description.c_str(), "Cheque Account");
  LFormatDate(time(nullptr), today);
  EXPECT_STREQ(reconciled.c_str(), today.c_str());
  const std::string marked = LTestReadFile(std::string(books.DataFolder()) + "/Reconcile/1110.csv");
  for (const char* amount : {"\"+55.35\"", "\"+20.00\"", "\"-123.00\"", "\"-10.00\""})
    EXPECT_NE(marked.find(amount), std::string::npos) << amount << "\n" << marked;

  // The ledger: each account's lines summed. The bank (1110, Cheque Account) holds the payment,
  // the receipt, the bill's payment and the journal's credit; the receivable and the payable are
  // settled; sales are the invoice less the credit note plus the receipt.
  std::map<std::string, int64_t> sums;
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  LLedgerReader reader;
  for (bool more = reader.Open(profile, "", ""); more; more = reader.Next())
    sums[reader.Line().account.c_str()] += reader.Line().amount;
  EXPECT_EQ(sums["1110"], 5535 + 2000 - 12300 - 1000);
  EXPECT_EQ(sums["1210"], 0);
  EXPECT_EQ(sums["2210"], 0);
  EXPECT_EQ(sums["6110"], 10000 + 1000);
  EXPECT_EQ(sums["4110"], -(9000 - 4500 + 2000));
  // The standard rate as the options sheet stored it.
  const std::vector<LTaxRateRow> rates = ListTaxRates(profile);
  ASSERT_FALSE(rates.empty());
  EXPECT_STREQ(rates.front().name.c_str(), "VAT(23%)");
  EXPECT_STREQ(rates.front().rateText.c_str(), "21%");
  std::string whole;
  EXPECT_EQ(Run({"-checkbooks"}, &whole), 0) << whole;
  EXPECT_NE(whole.find("are whole"), std::string::npos) << whole;
}

// Window > Minimize (Ctrl+M) takes the window it is pressed in off the screen, the main window or
// the customers list standing over it; Minimize All (Ctrl+Alt+M) takes every window of the program;
// each comes back when activated.
TEST_F(GtkKeysJourneyTest, MinimizeTakesItsWindowAndMinimizeAllEveryWindowOffTheScreen) {
  const std::string main = StartDesktop("en_IE.UTF-8");
  ASSERT_FALSE(main.empty());
  Keys(main, {"ctrl+m"});
  EXPECT_TRUE(Gone("Quillmere"));
  In(main, {});
  ASSERT_EQ(Window("Quillmere"), main);
  Keys(main, {"ctrl+c"});
  const std::string customers = Window("Customers");
  ASSERT_FALSE(customers.empty());
  // The window manager takes the main window too, with the window standing over it.
  Keys(customers, {"ctrl+m"});
  EXPECT_TRUE(Gone("Customers"));
  In(customers, {});
  ASSERT_EQ(Window("Customers"), customers);
  Keys(customers, {"ctrl+alt+m"});
  EXPECT_TRUE(Gone("Quillmere"));
  EXPECT_TRUE(Gone("Customers"));
  In(customers, {});
  ASSERT_EQ(Window("Customers"), customers);
  ASSERT_EQ(Window("Quillmere"), main);
  Keys(customers, {"Escape"});
  ASSERT_TRUE(Gone("Customers"));
  Keys(main, {"ctrl+q"});
  EXPECT_EQ(m_desktop.Wait(kLKeysPatienceMs), 0) << m_desktop.text;
}

}  // namespace
