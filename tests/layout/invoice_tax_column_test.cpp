// The tax column of an invoice with a fixed-percentage discount: the rows' taxes are what the
// totals are made of, in the stored record and on the page pdftotext reads.

#include <gtest/gtest.h>

#include <string>

#include "layout/invoice_page.h"
#include "tests/contacts/receipts_fixture.h"
#include "tests/layout/layout_fixture.h"

namespace {

class InvoiceTaxColumnTest : public LReceiptsTest {};

TEST_F(InvoiceTaxColumnTest, TheRowsTaxesAddUpToTheTotalsWithAFixedDiscount) {
  Write("Misc", "Tax",
        "TaxSystem=2&DefaultRate=1&TaxName1=VAT&TaxRate1=23.000000%2F0.000000%2F0"
        "&TaxName2=Reduced&TaxRate2=13.500000%2F0.000000%2F0"
        "&TaxAccountPayable1=Sales%20Tax%20Collected&TaxAccountPayable2=Reduced%20Tax%20Collected");
  Write("Misc", "Options", "DisplayTaxRateColumn=1&DisplayRowTaxAmount=1&DisplayRowTaxPercentage=1");
  LInvoiceValues values;
  values.customer = "Acme";
  values.date = m_today.c_str();
  values.useNextNumber = true;
  // 3 x 85.00 at 23 %, 10 x 12.50 at 13.5 %, then 10 % off the whole invoice.
  values.lines = {LTestLine("3", "A", "Oak board", "85.00", "VAT"), LTestLine("10", "B", "Screws", "12.50", "Reduced"),
                  LTestLine("1", "Discount", "Discount", "-38.00", "None", "10")};
  values.fixedPercentageLine = 2;
  LAnswers answers;
  answers.Set(LQuestion::kRecordOldDate, true);
  LInvoiceResult result;
  const LOperationOutcome outcome = RecordInvoice(m_profile, values, answers, result);
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();

  LInvoiceRecord invoice;
  ASSERT_TRUE(invoice.Load(m_profile.m_invoices->Folder(), result.number.c_str()));
  // 229.50 at 23 % is 52.785 and 112.50 at 13.5 % is 15.1875: 67.98 in all.
  EXPECT_EQ(invoice.GetItemVATAmount(0), 5279);
  EXPECT_EQ(invoice.GetItemVATAmount(1), 1519);
  EXPECT_EQ(invoice.GetItemVATAmount(2), 0);
  int64_t totals = 0;
  for (int d = 1; d <= invoice.GetInt("TaxAmountCount", 0); ++d)
    totals += invoice.GetInt64(("TaxAmount" + std::to_string(d)).c_str(), 0);
  EXPECT_EQ(totals, 6798);

  // On the page: the rows show those taxes, not the undiscounted lines' 58.65 and 16.88.
  const std::string pdf = PathOf("discounted.pdf");
  LDocumentJob job;
  job.business = &m_profile;
  job.number = result.number.c_str();
  LPdfPaintDevice device(pdf.c_str(), 18, 0, 72);
  ASSERT_TRUE(DrawInvoicePages(&device, job));
  ASSERT_TRUE(device.Close());
  const std::string text = LTestPdfText(pdf);
  for (const char* shown : {"$52.79", "$15.19"}) EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
  for (const char* hidden : {"$58.65", "$16.88"}) EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << "\n" << text;
  LTestKeepFile(pdf, "invoice-discounted-tax-column.pdf");
}

}  // namespace
