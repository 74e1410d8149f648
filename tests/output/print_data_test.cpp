// Print data of invoices on a business on disk: the column list from the user's order, item line
// cells (the line totals being the amounts the invoice was totalled with), the totals block from
// the stored totals, the remittance stub and the comment placeholders.

#include "output/print_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "business/tax/line_amounts.h"
#include "foundation/settings/settings_store.h"
#include "tests/business/context/business_fixture.h"

namespace {

class PrintDataTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
  }
  void TearDown() override {
    for (int i = 0; i < 7; ++i) LDeleteSettingAndShadow("InvoiceOption", ("ColumnHeader" + std::to_string(i)).c_str());
    LBusinessTest::TearDown();
  }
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
  EXPECT_EQ(5, BuildItemColumnList(columns, true, false, true, false, false, false));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 8, 9}), std::vector<int>(columns, columns + 6));
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(LSetCurrentUserSetting("InvoiceOption", ("ColumnHeader" + std::to_string(i)).c_str(),
                                       std::to_string(6 - i).c_str()));
  }
  EXPECT_EQ(9, BuildItemColumnList(columns, true, true, true, true, true, true));
  EXPECT_EQ((std::vector<int>{8, 5, 7, 6, 4, 3, 2, 1, 0, 9}), std::vector<int>(columns, columns + 10));
  // Every place naming the tax group: the list still ends inside its array.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(LSetCurrentUserSetting("InvoiceOption", ("ColumnHeader" + std::to_string(i)).c_str(), "5"));
  int n = BuildItemColumnList(columns, true, true, true, true, true, true);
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
  options.SetString("DontShowDiscountColumn", "0");
  ASSERT_TRUE(options.Commit());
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
  int columns[] = {kItemColumnQuantity, kItemColumnDescription, kItemColumnUnitPrice, kItemColumnDiscount,
                   kItemColumnTotal, kItemColumnEnd};
  LReportColumn descriptors[kMaxItemColumns];
  LShortString titles[kMaxItemColumns];
  FillItemColumnHeaders(descriptors, titles, columns, m_profile, false);
  EXPECT_STREQ("Article", descriptors[1].title);
  EXPECT_EQ(14, descriptors[1].width);
  EXPECT_EQ(1, descriptors[1].stretch);
  EXPECT_EQ(nullptr, descriptors[5].title);
  LReportTable table(&m_profile, descriptors, true, true);
  AddItemLineRows(table, invoice, columns, m_profile, false);
  ASSERT_EQ(4u, table.ListedRowCount());
  EXPECT_EQ((std::vector<std::string>{"2.5", "Oak shelf", "$19.99 ", "10%", "$44.98 "}), Cells(*table.RowAt(0)));
  EXPECT_EQ((std::vector<std::string>{"", "A comment line", "", "", ""}), Cells(*table.RowAt(1)));
  EXPECT_EQ((std::vector<std::string>{"2", "", "$12.345 ", "0%", "$24.69 "}), Cells(*table.RowAt(2)));
  EXPECT_EQ((std::vector<std::string>{"0", "", "$0.00 ", "0%", "$0.00 "}), Cells(*table.RowAt(3)));
  // The printed line total is the amount the invoice is totalled with.
  int64_t amount = 0;
  ASSERT_EQ(kTaxOk, CalculateLineAmount(invoice, 0, AreLineDiscountsIgnored(m_profile),
                                        LineScaleExponent(invoice, 0, m_profile.CurrencyDigits()), &amount));
  EXPECT_EQ(4498, amount);

  // A count far beyond the lines held reads no further than they go.
  invoice.SetString("ItemCount", "2000000000");
  EXPECT_EQ(4, invoice.GetStoredItemCount());
}

TEST_F(PrintDataTest, TotalsAreTheStoredOnes) {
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
    LInvoiceRecord invoice;
    invoice.SetKeys("1001", "1001");
    for (const auto& f : c.fields) invoice.SetString(f.first, f.second);
    LReportTable table(&m_profile, TotalsColumns(false), true, true);
    AddInvoiceTotalRows(table, invoice, m_profile, true);
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < table.ListedRowCount(); ++i) rows.push_back(Cells(*table.RowAt(i)));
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
  LDataRecord settings, options;
  LReportTable table(&m_profile, RemittanceColumns(), false, false);
  BuildRemittanceStub(table, invoice, settings, options, m_profile);
  ASSERT_EQ(4u, table.ListedRowCount());
  EXPECT_EQ((std::vector<std::string>{"Invoice No.:", "1001"}), Cells(*table.RowAt(0)));
  EXPECT_EQ((std::vector<std::string>{"Customer Name:", "Ann Baker"}), Cells(*table.RowAt(1)));
  EXPECT_EQ((std::vector<std::string>{"Date:", "01/31/2024"}), Cells(*table.RowAt(2)));
  EXPECT_EQ((std::vector<std::string>{"Amount Enclosed:", "$1,230.00"}), Cells(*table.RowAt(3)));

  LLongString text("No. %NUMBER% for %CUSTOMER%: %AMT%due");
  ReplaceInvoiceCommentPlaceholders(m_profile, invoice, text);
  EXPECT_STREQ("No. %NUMBER% for %CUSTOMER%: %AMT%due", text.c_str());
  LDataRecord invoiceSettings;
  invoiceSettings.Get(m_misc, kMiscInvoice);
  invoiceSettings.SetString("InvoiceCommentsReplaceText", "1");
  ASSERT_TRUE(invoiceSettings.Commit());
  ReplaceInvoiceCommentPlaceholders(m_profile, invoice, text);
  EXPECT_STREQ("No. 1001 for Ann Baker: $1,234.50 due", text.c_str());
}

}  // namespace
