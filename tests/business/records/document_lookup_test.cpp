/*
 * Tests finding documents by number or name, and the figures derived from records that refer to
 * each other. Each test writes record files straight into the business folder and then asks the
 * lookup functions through one open profile. Payments name their invoices and the amount for each
 * in two parallel lists, from which an invoice's paid and refunded totals are rebuilt. Stock
 * changes and word matching are checked on their own at the end.
 */
#include "business/documents/document_amounts.h"
#include "business/records/document_lookup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/documents/invoice_payment_list.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "tests/business/context/business_fixture.h"

namespace {

class DocumentLookupTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  // Writes a record as its file holds it, name=value pairs joined by &, with a comma inside a
  // value escaped as %2C. The result of mkdir is ignored because the folder already exists from
  // the second record of a table on.
  void Write(const char* table, const char* key, const char* text) {
    mkdir((m_business + "/" + table).c_str(), 0700);
    LTestWriteFile(m_business + "/" + table + "/" + key + ".dat", text);
  }

  LProfile m_profile;
};

TEST_F(DocumentLookupTest, InvoiceByNumberInSearchOrder) {
  Write("Invoices", "100", "Where=recorded");
  Write("InvoicesRecurring", "100", "Where=recurring");
  Write("InvoicesRecurring", "RCR1", "Where=recurring");
  Write("InvoicesDrafts", "DFT1", "Where=draft");
  LDataRecord scratch;
  // Number 100 now exists in three places, and the recorded invoice must win. DFT9 is added only
  // here and has no Where field, which is why its row expects an empty text.
  ASSERT_TRUE(m_profile.m_tempInvoices->Add(&scratch, "100"));
  ASSERT_TRUE(m_profile.m_tempInvoices->Add(&scratch, "DFT9"));
  scratch.Reset();

  struct {
    const char* number;
    bool found;
    const char* where;
  } cases[] = {{"100", true, "recorded"}, {"RCR1", true, "recurring"}, {"DFT1", true, "draft"},
               {"DFT9", true, ""},        {"404", false, ""},          {"", false, ""}};
  for (const auto& c : cases) {
    LInvoiceRecord invoice;
    EXPECT_EQ(FindInvoiceByNumber(&m_profile, &invoice, c.number), c.found) << c.number;
    LShortString where;
    invoice.GetString("Where", "", where);
    EXPECT_STREQ(where.c_str(), c.where) << c.number;
    // A failed search must leave the record unbound, so that later changes to it can't reach a
    // stored invoice.
    if (!c.found) {
      EXPECT_FALSE(invoice.IsBound());
    }
  }
  // An unknown number creates nothing.
  EXPECT_FALSE(LTestExists(m_business + "/Invoices/404.dat"));
  EXPECT_FALSE(LTestExists(m_business + "/InvoicesDrafts/404.dat"));

  Write("CreditNotesDrafts", "DFT2", "Where=draft");
  LCreditNoteRecord note;
  EXPECT_TRUE(FindCreditNoteByNumber(&m_profile, &note, "DFT2"));
  LQuoteRecord quote;
  // The number exists as a draft credit note, but each kind of document is looked up in its own
  // tables.
  EXPECT_FALSE(FindQuoteByNumber(&m_profile, &quote, "DFT2"));
}

TEST_F(DocumentLookupTest, RecordByNameIgnoresCase) {
  Write("Customers", "1", "Name=Beta");
  Write("Customers", "2", "Name=ACME&City=Leeds");
  LDataRecord customer;
  ASSERT_TRUE(FindRecordByName(m_profile.m_customers->Folder(), &customer, "acme"));
  LShortString city;
  customer.GetString("City", "", city);
  EXPECT_STREQ(city.c_str(), "Leeds");
  EXPECT_FALSE(FindRecordByName(m_profile.m_customers->Folder(), &customer, ""));
  // The whole name has to match; a beginning isn't enough.
  EXPECT_FALSE(FindRecordByName(m_profile.m_customers->Folder(), &customer, "acm"));
}

TEST_F(DocumentLookupTest, PaymentsAndLinkedPurchaseOrdersOfADocument) {
  Write("Invoices", "100", "Customer=Acme&Total=300");
  Write("Invoices", "101", "Customer=Acme&Total=200");
  // The two lists run in parallel: 100 goes to invoice 100 and 50 to invoice 101.
  Write("Payments", "1", "Customer=Acme&Amount=150&InvoiceNumber=100%2C101&InvoiceAmounts=100%2C50");
  Write("Payments", "2", "Customer=Acme&Amount=70&InvoiceNumber=101&InvoiceAmounts=70");
  // An older payment without amounts: converted when read, its Amount spread by invoice totals.
  Write("Payments", "3", "Customer=Acme&Amount=400&InvoiceNumber=100%2C101");
  Write("Payments", "4", "Customer=Acme&Amount=5&IsRefund=1&InvoiceNumber=100&InvoiceAmounts=5");
  // Has a stored refund of 9 that differs from the 4 in payment 6, to show which of them is used.
  Write("Invoices", "102", "Customer=Acme&Total=300&AmountRefunded=9");
  Write("Payments", "5", "Customer=Acme&Amount=30&InvoiceNumber=102&InvoiceAmounts=30");
  Write("Payments", "6", "Customer=Acme&Amount=4&IsRefund=1&InvoiceNumber=102&InvoiceAmounts=4");

  LInvoiceRecord invoice;
  ASSERT_TRUE(FindInvoiceByNumber(&m_profile, &invoice, "101"));
  LLongString list;
  ListPaymentsForInvoice(&m_profile, &invoice, list);
  for (const char* key : {"1", "2", "3"}) EXPECT_TRUE(LCsvListContains(list.c_str(), key)) << list.c_str();
  // Payment 4 names invoice 100 alone.
  EXPECT_FALSE(LCsvListContains(list.c_str(), "4"));
  const std::string payments = m_business + "/Payments";
  LDataRecord converted;
  ASSERT_TRUE(converted.Load(payments.c_str(), "3"));
  LShortString amounts;
  converted.GetString("InvoiceAmounts", "", amounts);
  // Invoice 100 takes its full total of 300 from the 400, and the remaining 100 goes to invoice
  // 101.
  EXPECT_STREQ(amounts.c_str(), "300,100");

  // Paid and refunded amounts recomputed from the payments when the invoice has none stored.
  EXPECT_EQ(InvoiceAmountPaid(&m_profile, invoice), 50 + 70 + 100);
  EXPECT_EQ(InvoicePaymentStatus(&m_profile, invoice), 1);
  LInvoiceRecord first;
  ASSERT_TRUE(FindInvoiceByNumber(&m_profile, &first, "100"));
  EXPECT_EQ(InvoiceAmountRefunded(&m_profile, first), 5);
  // One reading of the payments fills whichever amount is missing and keeps one that is stored.
  EXPECT_EQ(first.GetInt64("AmountPaid", -1), 100 + 300);
  LInvoiceRecord third;
  ASSERT_TRUE(FindInvoiceByNumber(&m_profile, &third, "102"));
  EXPECT_EQ(InvoiceAmountPaid(&m_profile, third), 30);
  EXPECT_EQ(InvoiceAmountRefunded(&m_profile, third), 9);

  Write("Bills", "B1", "Supplier=Parts&Total=100&LinkedPONumbers=PO1%2CPO2%2CPO3");
  Write("POrders", "PO1", "Status=1");
  Write("POrders", "PO3", "Status=1");
  Write("BillPayments", "1", "BillNumber=B1&BillAmounts=100");
  Write("BillPayments", "2", "BillNumber=B2&BillAmounts=10");
  LBillRecord bill;
  ASSERT_TRUE(bill.Load(m_profile.m_bills->Folder(), "B1"));
  ListLinkedPurchaseOrders(&m_profile, &bill, list);
  // PO2 has no record, so it is left out, and the others keep the bill's order.
  EXPECT_STREQ(list.c_str(), "PO1,PO3");
  ListBillPaymentsForBill(&m_profile, &bill, list);
  EXPECT_STREQ(list.c_str(), "1");
}

TEST_F(DocumentLookupTest, StockChangesOfOneItem) {
  Write("Items", "A", "Name=A&Quantity=10.000000");
  Write("Items", "S", "Name=S");
  const std::string items = m_business + "/Items";
  LDataRecord item;
  ASSERT_TRUE(item.Load(items.c_str(), "A"));
  EXPECT_TRUE(AdjustItemQuantity(&item, -2.5));
  // Loaded again, so the check sees what was saved and not just the copy in memory.
  ASSERT_TRUE(item.Load(items.c_str(), "A"));
  EXPECT_DOUBLE_EQ(item.GetDouble("Quantity"), 7.5);
  ASSERT_TRUE(item.Load(items.c_str(), "S"));
  // An item without a Quantity field has no stock to change: the call refuses and doesn't create
  // the field.
  EXPECT_FALSE(AdjustItemQuantity(&item, 1));
  EXPECT_FALSE(item.HasField("Quantity"));
  // An item deleted after it was read is not brought back by a stock change.
  ASSERT_TRUE(item.Load(items.c_str(), "A"));
  ASSERT_TRUE(LDeleteRecord(items.c_str(), "A"));
  EXPECT_FALSE(AdjustItemQuantity(&item, 1));
  EXPECT_FALSE(LRecordExists(items.c_str(), "A"));
  // Letting go of the record must not write it back either.
  item.Reset();
  EXPECT_FALSE(LRecordExists(items.c_str(), "A"));
}

// Words match whole and regardless of case, with tabs and line breaks separating them like blanks.
// CollapseBlanks works in place, dropping blanks at both ends and leaving one between words.
TEST(DocumentWordsTest, WordsAndBlanks) {
  EXPECT_TRUE(TextHasWord("New  South Wales", "south"));
  EXPECT_FALSE(TextHasWord("Southern", "south"));
  EXPECT_FALSE(TextHasWord("", "south"));
  EXPECT_TRUE(TextHasWord("a\tb\nc", "C"));
  LShortString text("   New   York  ");
  CollapseBlanks(text);
  EXPECT_STREQ(text.c_str(), "New York");
  LShortString blank("   ");
  CollapseBlanks(blank);
  EXPECT_STREQ(blank.c_str(), "");
}

}  // namespace
