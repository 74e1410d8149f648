// Print data of invoices on a business on disk: the column list from the user's order, item line
// cells (the line totals being the amounts the invoice was totalled with), the totals block from
// the stored totals, the remittance stub and the comment placeholders.

#include "output/print_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/document_amounts.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/settings/settings_store.h"
#include "output/document_job.h"
#include "output/layout_utilities.h"
#include "tests/business/context/business_fixture.h"

namespace {

// Opens a business on disk and its settings table for each test. Most invoices here are built in
// memory, while settings have to be committed before the code under test can read them.
class PrintDataTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
  }
  void TearDown() override {
    // The column order is stored as a user setting and not in the business folder, so it would
    // carry over into later tests. Deleting the seven keys does no harm where a test never set
    // them.
    for (int i = 0; i < 7; ++i) LDeleteSettingAndShadow("InvoiceOption", ("ColumnHeader" + std::to_string(i)).c_str());
    LBusinessTest::TearDown();
  }
  // Turns a row into plain strings, so that a comparison covers the number of cells as well as
  // their texts.
  static std::vector<std::string> Cells(const LReportRow& row) {
    std::vector<std::string> cells;
    for (int i = 0; i < row.CellCount(); ++i) cells.push_back(row.CellText(i));
    return cells;
  }
  LProfile m_profile;
  LShortString m_misc;
};

TEST_F(PrintDataTest, TheColumnListFollowsTheUsersOrder) {
  int columns[kMaxItemColumns];
  // The returned count leaves out the end marker. Five columns come back, and the sixth entry, 9,
  // is the marker, which is why six entries are compared.
  EXPECT_EQ(5, BuildItemColumnList(columns, true, false, true, false, false, false));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 8, 9}), std::vector<int>(columns, columns + 6));
  for (int i = 0; i < 7; ++i) {
    // Place 0 gets 6, place 1 gets 5 and so on, which reverses the order.
    ASSERT_TRUE(LSetCurrentUserSetting("InvoiceOption", ("ColumnHeader" + std::to_string(i)).c_str(),
                                       std::to_string(6 - i).c_str()));
  }
  EXPECT_EQ(9, BuildItemColumnList(columns, true, true, true, true, true, true));
  // Seven places give nine columns because the tax group, 5, expands to 5, 7 and 6. Group 6 gives
  // column 8, and the remaining groups give the column of their own number.
  EXPECT_EQ((std::vector<int>{8, 5, 7, 6, 4, 3, 2, 1, 0, 9}), std::vector<int>(columns, columns + 10));
  // Every place naming the tax group: the list still ends inside its array.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(LSetCurrentUserSetting("InvoiceOption", ("ColumnHeader" + std::to_string(i)).c_str(), "5"));
  // Seven tax groups of three columns could come to 21 entries, so the builder has to stop by
  // itself.
  int n = BuildItemColumnList(columns, true, true, true, true, true, true);
  // Strictly less, because the end marker needs a slot of its own at columns[n].
  EXPECT_LT(n, kMaxItemColumns);
  EXPECT_EQ(kItemColumnEnd, columns[n]);
}

TEST_F(PrintDataTest, ItemLineCellsAndTheirTotals) {
  LDataRecord invoiceSettings;
  invoiceSettings.Get(m_misc, kMiscInvoice);
  invoiceSettings.SetString("DescriptionColumnTitle", "Article");
  ASSERT_TRUE(invoiceSettings.Commit());
  LDataRecord options;
  options.Get(m_misc, kMiscOptions);
  // With the discount column shown, the 10 percent of the first line counts in its total.
  options.SetString("DontShowDiscountColumn", "0");
  ASSERT_TRUE(options.Commit());
  // The profile was opened in SetUp, before these options changed, so it has to load its settings
  // again.
  m_profile.LoadRegionalSettings();

  LInvoiceRecord invoice;
  invoice.SetString("ItemCount", "4");
  const char* fields[][2] = {
      {"Item1Code", "SHELF"}, {"Item1Qty", "2.5"}, {"Item1UnitValue", "1999"}, {"Item1Discount", "10"},
      {"Item1Description", "Oak shelf"},
      {"Item2Description", "A comment line"},
      {"Item3Code", "GEAR"}, {"Item3Qty", "2"}, {"Item3UnitValue", "12345"}, {"Item3UnitValueDigits", "3"},
      {"Item4Code", "ZERO"},
  };
  for (auto& f : fields) invoice.SetString(f[0], f[1]);
  // The list must finish with kItemColumnEnd, since the functions receive no length. Descriptors
  // and cells follow the same order as this array.
  int columns[] = {kItemColumnQuantity, kItemColumnDescription, kItemColumnUnitPrice, kItemColumnDiscount,
                   kItemColumnTotal, kItemColumnEnd};
  LReportColumn descriptors[kMaxItemColumns];
  LShortString titles[kMaxItemColumns];
  FillItemColumnHeaders(descriptors, titles, columns, m_profile, false);
  EXPECT_STREQ("Article", descriptors[1].title);
  EXPECT_EQ(14, descriptors[1].width);
  EXPECT_EQ(1, descriptors[1].stretch);
  // The entry after the fifth column has a null title, which marks the end of the descriptors.
  EXPECT_EQ(nullptr, descriptors[5].title);
  LReportTable table(&m_profile, descriptors, true, true);
  AddItemLineRows(table, invoice, columns, m_profile, false);
  ASSERT_EQ(4u, table.ListedRowCount());
  // 2.5 times $19.99 is $49.975; less 10 percent that is $44.9775, shown as $44.98.
  EXPECT_EQ((std::vector<std::string>{"2.5", "Oak shelf", "$19.99 ", "10%", "$44.98 "}), Cells(*table.RowAt(0)));
  // A line with a description but no code is a comment, and its other cells stay blank. The fourth
  // line has a code and nothing else, so it shows zeros instead.
  EXPECT_EQ((std::vector<std::string>{"", "A comment line", "", "", ""}), Cells(*table.RowAt(1)));
  // Three unit value digits turn 12345 into $12.345. The line total goes back to the currency's
  // two digits: 2 times 12.345 is $24.69.
  EXPECT_EQ((std::vector<std::string>{"2", "", "$12.345 ", "0%", "$24.69 "}), Cells(*table.RowAt(2)));
  EXPECT_EQ((std::vector<std::string>{"0", "", "$0.00 ", "0%", "$0.00 "}), Cells(*table.RowAt(3)));
  // The printed line total is the amount the invoice is totalled with.
  int64_t amount = 0;
  ASSERT_EQ(kTaxOk, CalculateLineAmount(invoice, 0, AreLineDiscountsIgnored(m_profile),
                                        LineScaleExponent(invoice, 0, m_profile.CurrencyDigits()), &amount));
  EXPECT_EQ(4498, amount);

  // A count far beyond the lines held reads no further than they go.
  invoice.SetString("ItemCount", "2000000000");
  // The answer is limited to the four lines present, so a loop over it stays short whatever
  // ItemCount claims.
  EXPECT_EQ(4, invoice.GetStoredItemCount());
}

TEST_F(PrintDataTest, TotalsAreTheStoredOnes) {
  // The subtotal is worked back from the stored total: 11800 less 1000 shipping and 800 tax gives
  // $100.00, with the discount of 200 already taken off. It appears just in the cases with tax or
  // shipping, and a zero balance gets no row.
  const struct {
    const char* what;
    std::vector<std::pair<const char*, const char*>> fields;
    std::vector<std::vector<std::string>> rows;
  } cases[] = {
      {"no tax, shipping or discount", {{"Total", "5000"}}, {{"Total", "$50.00"}, {"Balance Due", "$50.00"}}},
      {"shipping and a tax",
       {{"Total", "11800"}, {"ShippingCosts", "1000"}, {"TaxAmountCount", "1"}, {"TaxAmount1", "800"},
        {"TaxAmountName1", "VAT 8%"}, {"RecordDiscountAmount", "200"}},
       {{"Discount", "-$2.00"}, {"Subtotal", "$100.00"}, {"Shipping", "$10.00"}, {"VAT 8%", "$8.00"},
        {"Total", "$118.00"}, {"Balance Due", "$118.00"}}},
      {"paid in full", {{"Total", "5000"}, {"AmountPaid", "5000"}}, {{"Total", "$50.00"}, {"Paid", "$50.00"}}},
      {"overpaid", {{"Total", "5000"}, {"AmountPaid", "6000"}},
       {{"Total", "$50.00"}, {"Paid", "$60.00"}, {"Balance Due", "-$10.00"}}},
      {"tax counts beyond the amounts held", {{"Total", "100"}, {"TaxAmountCount", "1000000000"}, {"TaxAmount1", "7"},
                                              {"TaxAmountName1", "T"}},
       {{"Subtotal", "$0.93"}, {"T", "$0.07"}, {"Total", "$1.00"}, {"Balance Due", "$1.00"}}},
  };
  for (const auto& c : cases) {
    // These invoices hold no item lines, so the expected rows can come from nothing but the stored
    // fields. A new record per case keeps earlier fields out.
    LInvoiceRecord invoice;
    invoice.SetKeys("1001", "1001");
    for (const auto& f : c.fields) invoice.SetString(f.first, f.second);
    LReportTable table(&m_profile, TotalsColumns(false), true, true);
    AddInvoiceTotalRows(table, invoice, m_profile, true);
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < table.ListedRowCount(); ++i) rows.push_back(Cells(*table.RowAt(i)));
    // Whole lists are compared, so a surplus row, such as a balance on a paid invoice, fails as
    // well.
    EXPECT_EQ(c.rows, rows) << c.what;
  }
}

TEST_F(PrintDataTest, RemittanceStubAndPlaceholders) {
  LInvoiceRecord invoice;
  invoice.SetKeys("1001", "1001");
  invoice.SetString("Customer", "Ann Baker");
  invoice.SetString("Date", "2024-01-31");
  invoice.SetString("Total", "123450");
  invoice.SetString("AmountPaid", "450");
  // Both records stay empty, so the stub has to use its default labels.
  LDataRecord settings, options;
  LReportTable table(&m_profile, RemittanceColumns(), false, false);
  BuildRemittanceStub(table, invoice, settings, options, m_profile);
  ASSERT_EQ(4u, table.ListedRowCount());
  EXPECT_EQ((std::vector<std::string>{"Invoice No.:", "1001"}), Cells(*table.RowAt(0)));
  EXPECT_EQ((std::vector<std::string>{"Customer Name:", "Ann Baker"}), Cells(*table.RowAt(1)));
  EXPECT_EQ((std::vector<std::string>{"Date:", "01/31/2024"}), Cells(*table.RowAt(2)));
  // The amount to enclose is what is still owed: 123450 less 450 paid gives 123000, or $1,230.00.
  EXPECT_EQ((std::vector<std::string>{"Amount Enclosed:", "$1,230.00"}), Cells(*table.RowAt(3)));

  LLongString text("No. %NUMBER% for %CUSTOMER%: %AMT%due");
  ReplaceInvoiceCommentPlaceholders(m_profile, invoice, text);
  // Without the setting the text must come back unchanged, which also lets the second call below
  // use the same string.
  EXPECT_STREQ("No. %NUMBER% for %CUSTOMER%: %AMT%due", text.c_str());
  LDataRecord invoiceSettings;
  invoiceSettings.Get(m_misc, kMiscInvoice);
  invoiceSettings.SetString("InvoiceCommentsReplaceText", "1");
  // The function receives the profile and not this record, so the setting takes effect once it is
  // committed.
  ASSERT_TRUE(invoiceSettings.Commit());
  ReplaceInvoiceCommentPlaceholders(m_profile, invoice, text);
  // %AMT% stands for the full total, not the balance. The space before "due" comes from the money
  // text, as the template has none there.
  EXPECT_STREQ("No. 1001 for Ann Baker: $1,234.50 due", text.c_str());
}

}  // namespace

namespace {

// Adds a writer for records in any table folder, because the sums are worked out from payments on
// disk.
class PaymentSumsTest : public PrintDataTest {
 protected:
  void Write(const char* table, const char* key, const std::vector<std::pair<const char*, const char*>>& fields) {
    LDataRecord record;
    // Fields are set on the record fetched by its key, so a test names just the fields it needs.
    record.Get(table, key);
    for (const auto& f : fields) record.SetString(f.first, f.second);
    ASSERT_TRUE(record.Commit());
  }
};

}  // namespace

TEST_F(PaymentSumsTest, AmountsPaidAndRefundedAreRecomputedFromThePaymentsOnFile) {
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  const char* invoices = m_profile.m_invoices->Folder();
  // The stored 99 and 7 are wrong on purpose: if either survives, the amount was not recomputed.
  Write(invoices, "1001", {{"Customer", "Ann Baker"}, {"Total", "5000"}, {"AmountPaid", "99"}, {"AmountRefunded", "7"}});
  Write(payments, "1", {{"Customer", "Ann Baker"}, {"Amount", "2000"}, {"InvoiceNumber", "1001"}, {"InvoiceAmounts", "2000"}});
  // The amount is found by the position of the number: 1001 is second in the list, so 1000 counts
  // and 500 does not. With the 2000 of payment 1 that makes 3000.
  Write(payments, "2", {{"Customer", "Ann Baker"}, {"Amount", "1500"}, {"InvoiceNumber", "1002,1001"},
                        {"InvoiceAmounts", "500,1000"}});
  // Another customer's payment naming the number, and a refund.
  Write(payments, "3", {{"Customer", "Bob Stone"}, {"Amount", "700"}, {"InvoiceNumber", "1001"}, {"InvoiceAmounts", "700"}});
  Write(payments, "4", {{"Customer", "Ann Baker"}, {"Amount", "300"}, {"IsRefund", "1"}, {"InvoiceNumber", "1001"},
                        {"InvoiceAmounts", "300"}});
  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.Load(invoices, "1001"));
  EXPECT_EQ(3000, RecalculateAmountPaid(invoice, m_profile));
  EXPECT_EQ(300, RecalculateAmountRefunded(invoice, m_profile));
  LInvoiceRecord stored;
  // Read into a second record to show that the new sums reached the disk and not just the object
  // in memory.
  ASSERT_TRUE(stored.Load(invoices, "1001"));
  EXPECT_EQ(3000, stored.GetInt64("AmountPaid", 0));
  EXPECT_EQ(300, stored.GetInt64("AmountRefunded", 0));

  // Payments beyond the total: the overpayment is trimmed and the answer is the total.
  Write(payments, "5", {{"Customer", "Ann Baker"}, {"Amount", "4000"}, {"InvoiceNumber", "1001"}, {"InvoiceAmounts", "4000"}});
  ASSERT_TRUE(invoice.Load(invoices, "1001"));
  // The payments now come to 2000, 1000 and 4000, which is 7000 against a total of 5000, so the
  // answer stops at 5000.
  EXPECT_EQ(5000, RecalculateAmountPaid(invoice, m_profile));
  ASSERT_TRUE(stored.Load(invoices, "1001"));
  // The bound is the total of 5000 plus the 300 refunded.
  EXPECT_LE(stored.GetInt64("AmountPaid", 0), 5300);

  // A draft is left alone.
  LInvoiceRecord draft;
  // The draft is never committed; its folder is what sets it apart from a stored invoice.
  draft.Get(m_profile.m_draftInvoices->Folder(), "DFT-1");
  draft.SetString("Customer", "Ann Baker");
  EXPECT_EQ(0, RecalculateAmountPaid(draft, m_profile));
  // Returning 0 is not enough: the record must not even gain the field.
  EXPECT_FALSE(draft.HasField("AmountPaid"));
}

TEST_F(PrintDataTest, RefundColumnsHaveTheirFixedTitles) {
  const int standard[] = {kItemColumnDescription, kItemColumnUnitPrice, kItemColumnTotal, kItemColumnEnd};
  const int narrow[] = {kItemColumnDescription, kItemColumnTotal, kItemColumnEnd};
  LReportColumn descriptors[kMaxItemColumns];
  LShortString titles[kMaxItemColumns];
  FillRefundColumnHeaders(descriptors, titles, standard, false);
  EXPECT_STREQ("Description", descriptors[0].title);
  // On a refund, the unit price column is titled Amount and the total column Refund, without any
  // setting being read from a profile.
  EXPECT_STREQ("Amount", descriptors[1].title);
  EXPECT_STREQ("Refund", descriptors[2].title);
  EXPECT_EQ(9, descriptors[1].width);
  // The end entry is marked by a width of -1.
  EXPECT_EQ(-1, descriptors[3].width);
  // The same arrays are filled again, so the shorter list has to overwrite what the first call
  // left. Refund moves up to index 1 because the price column is gone.
  FillRefundColumnHeaders(descriptors, titles, narrow, true);
  EXPECT_STREQ("Refund", descriptors[1].title);
  EXPECT_EQ(9, descriptors[1].width);
  EXPECT_EQ(11, descriptors[0].width);
}

TEST_F(PrintDataTest, LayoutUtilities) {
  const struct {
    const char* source;
    const char* name;
  } entries[] = {
      {"4000 - Sales Income", "Sales Income"},
      {"1200-Accounts Receivable  ", "Accounts Receivable"},
      {"1200 - A - B", "A - B"},
      {"No dash here", ""},
      {"", ""},
  };
  for (const auto& e : entries) {
    LShortString name;
    // The cut is at the first dash, so "1200 - A - B" keeps its second one. Spaces around the
    // result are trimmed, and text without a dash gives an empty name.
    TextAfterFirstDash(e.source, name);
    EXPECT_STREQ(e.name, name.c_str()) << e.source;
  }
  LKeyedTotals totals;
  AddToKeyedTotals(totals, "Cheque", 100, 1);
  AddToKeyedTotals(totals, "CASH", 5, 0);
  // Keys match without regard to case, so this adds to the first entry: 100 and 20 make 120, 1 and
  // 2 make 3. The entry keeps its first spelling and its place ahead of CASH.
  AddToKeyedTotals(totals, "cheque", 20, 2);
  ASSERT_EQ(2u, totals.Entries().size());
  EXPECT_EQ("Cheque", totals.Entries()[0].key);
  EXPECT_EQ(120, totals.Entries()[0].first);
  EXPECT_EQ(3, totals.Entries()[0].second);

  // The paper of a browser's document PDF.
  const struct {
    const char* paperSize;
    bool small;
    int paper;
  } papers[] = {{"0", false, 5}, {"1", false, 18}, {"2", false, 19}, {"25", false, 28}, {"7", false, 5}, {"1", true, 8}};
  for (const auto& p : papers) {
    LDataRecord options;
    options.Get(m_misc, kMiscOptions);
    options.SetString("PaperSize", p.paperSize);
    // The paper size is read through the job's business, so it has to be committed before each
    // call.
    ASSERT_TRUE(options.Commit());
    LDocumentJob job;
    job.business = &m_profile;
    // An envelope has its own paper, whatever size is set: setting 1 gives 18 for a document and 8
    // here. Setting 7 gives the same paper as setting 0.
    job.envelope = p.small;
    EXPECT_EQ(p.paper, GetWebDocumentPaperIndex(job)) << p.paperSize << " " << p.small;
  }
}
