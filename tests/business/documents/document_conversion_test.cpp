/*
 * Turns recorded quotes into orders or invoices, and orders into invoices, and compares the new
 * document with its source field by field. A source moves from Status 0 to a converted status, and
 * that status makes a repeated conversion fail. The tests follow the same chain: record a quote,
 * convert it, then read back the documents, the stock and the Balance. They also cover several
 * quotes merged into one document, bad lists that must leave the sources unmarked, and two
 * processes that convert one quote at the same moment.
 */
#include "business/documents/document_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "business/documents/customer_balance.h"
#include "tests/business/documents/sales_documents_fixture.h"

namespace {

class DocumentConversionTest : public LSalesDocumentsTest {
 protected:
  // A recorded quote with two lines, shipping address, salesperson and notes of its own.
  std::string RichQuote(const char* customer) {
    // The values are chosen so that a careless copy shows: a quantity of 1.5, a unit price with
    // three decimals, a tax name on one line only, and a shipping address that differs from the
    // billing address.
    LSalesDocumentValues values = Values({SalesLine("2", "WIDGET", "Widget, blue", "10.00"),
                                          SalesLine("1.5", "GADGET", "Gadget", "3.333", "Reduced")},
                                         customer);
    values.sameAsBilling = false;
    values.shipToAddress.AssignText("Dock 4\nHull");
    values.internalNotes.AssignText("Call first");
    LSalesDocumentResult result;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a method
    // that returns a string.
    EXPECT_TRUE(RecordQuote(m_profile, values, LAnswers(), result).IsSaved());
    return result.number.c_str();
  }
};

// The fields a conversion carries from its source, line by line.
const std::vector<const char*> kCarried = {
    "Customer", "SalesPerson", "TaxRate", "Address", "ShippingAddress", "Notes", "NotesIternal", "ItemCount",
    "Item1Code", "Item1Description", "Item1Qty", "Item1UnitValue", "Item1UnitValueDigits", "Item1TaxName",
    "Item2Code", "Item2Description", "Item2Qty", "Item2UnitValue", "Item2TaxName", "Item2TaxRate", "Total",
};

// The two table names also choose which function the test calls. sourceTable "Orders" makes the
// test convert the quote to an order first. A quote ends with Status 1 once ordered and 2 once
// invoiced, while an invoiced order ends with 1.
struct ConversionCase {
  const char* name;
  const char* sourceTable;
  const char* targetTable;
  const char* sourceStatus;  // after the conversion
  const char* quoteStatus;   // of the quote behind the source
  double widgetAfter;        // the stock of WIDGET (10 before the source was recorded)
};

TEST_F(DocumentConversionTest, EachConversionCarriesTheSourceFieldByFieldAndMarksIt) {
  const std::vector<ConversionCase> cases = {
      {"quote to order", "Quotes", "Orders", "1", "1", 8},
      {"quote to invoice", "Quotes", "Invoices", "2", "2", 8},
      {"order to invoice", "Orders", "Invoices", "1", "2", 8},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The items are set up again in each round, since every expected quantity counts from 10 and
    // 4.
    AddItem("WIDGET", "Widget", "10");
    AddItem("GADGET", "Gadget", "4");
    const std::string quote = RichQuote("Bolt");
    std::string source = quote, target;
    if (std::string(c.sourceTable) == "Orders") {
      LSalesDocumentResult order;
      ASSERT_TRUE(ConvertQuotesToOrder(m_profile, quote.c_str(), "", Today().c_str(), LAnswers(), order).IsSaved());
      source = order.number.c_str();
      // 10 less the 2 on the order. The invoice made from it must not take them a second time,
      // which is why widgetAfter is 8 for that case too.
      EXPECT_EQ(Stock("WIDGET"), 8);  // the order holds its stock
    }
    LOperationOutcome outcome;
    if (std::string(c.targetTable) == "Orders") {
      LSalesDocumentResult result;
      outcome = ConvertQuotesToOrder(m_profile, source.c_str(), "", Today().c_str(), LAnswers(), result);
      target = result.number.c_str();
      EXPECT_EQ(Field("Orders", target.c_str(), "QuoteNumber"), quote);
    } else {
      LInvoiceResult result;
      outcome = std::string(c.sourceTable) == "Quotes"
                    ? ConvertQuotesToInvoice(m_profile, source.c_str(), "", Today().c_str(), LAnswers(), result)
                    : ConvertOrderToInvoice(m_profile, source.c_str(), Today().c_str(), LAnswers(), result);
      target = result.number.c_str();
      // An invoice made from an order still names the quote behind the order, not the order's
      // number.
      EXPECT_EQ(Field("Invoices", target.c_str(), "QuoteNumber"), quote);
      EXPECT_NE(Field("Invoices", target.c_str(), "JournalTxnRef"), "<absent>");  // posted
      // Holds only while the customer owes nothing else, which the reset at the end of each round
      // ensures.
      EXPECT_EQ(Field("Customers", "Bolt", "Balance"), Field("Invoices", target.c_str(), "Total"));
    }
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    // Both sides are read from the stored records after the conversion, so this also shows that
    // marking the source left its other fields alone.
    for (const char* field : kCarried)
      EXPECT_EQ(Field(c.targetTable, target.c_str(), field), Field(c.sourceTable, source.c_str(), field)) << field;
    EXPECT_EQ(Field(c.targetTable, target.c_str(), "Date"), Today());
    EXPECT_EQ(Field(c.sourceTable, source.c_str(), "Status"), c.sourceStatus);
    EXPECT_EQ(Field("Quotes", quote.c_str(), "Status"), c.quoteStatus);
    EXPECT_EQ(Stock("WIDGET"), c.widgetAfter);
    // 4 less 1.5. A fractional quantity must not be rounded when stock moves.
    EXPECT_EQ(Stock("GADGET"), 2.5);

    // Converting the same source again is refused and writes nothing.
    const size_t invoices = Count("Invoices"), orders = Count("Orders");
    LInvoiceResult again;
    LSalesDocumentResult order;
    if (std::string(c.targetTable) == "Orders")
      outcome = ConvertQuotesToOrder(m_profile, source.c_str(), "", Today().c_str(), LAnswers(), order);
    else if (std::string(c.sourceTable) == "Orders")
      outcome = ConvertOrderToInvoice(m_profile, source.c_str(), Today().c_str(), LAnswers(), again);
    else
      outcome = ConvertQuotesToInvoice(m_profile, source.c_str(), "", Today().c_str(), LAnswers(), again);
    EXPECT_TRUE(outcome.IsRefused());
    EXPECT_EQ(outcome.message.c_str(),
              std::string("The ") + (std::string(c.sourceTable) == "Orders" ? "order " : "quote ") + source +
                  " was already converted.");
    EXPECT_EQ(Count("Invoices"), invoices);
    EXPECT_EQ(Count("Orders"), orders);
    // Bolt is used again in the next round, where the Balance must equal the new invoice alone.
    ASSERT_TRUE(SetExistingRecordText(m_profile.m_customers->Folder(), "Bolt", "Balance", "0"));
  }
}

TEST_F(DocumentConversionTest, SeveralQuotesMakeOneDocumentAndAllOfThemAreMarked) {
  const std::string a = RecordedQuote("Acme", "1"), b = RecordedQuote("Bolt", "2", "GADGET");
  // The space after the comma is deliberate: numbers in a list may have spaces around them.
  const std::string list = a + ", " + b;
  LSalesDocumentResult order;
  // The two quotes belong to different customers. The customer passed here decides whose quote
  // supplies the header, and the lines of both follow, one from each.
  ASSERT_TRUE(ConvertQuotesToOrder(m_profile, list.c_str(), "Acme", Today().c_str(), LAnswers(), order).IsSaved());
  EXPECT_EQ(Field("Orders", order.number.c_str(), "Customer"), "Acme");
  EXPECT_EQ(Field("Orders", order.number.c_str(), "ItemCount"), "2");
  EXPECT_EQ(Field("Orders", order.number.c_str(), "QuoteNumber"), a);  // the quote the header came from
  EXPECT_EQ(Field("Quotes", a.c_str(), "Status"), "1");
  EXPECT_EQ(Field("Quotes", b.c_str(), "Status"), "1");

  // Ordered quotes can still be invoiced, together.
  LInvoiceResult invoice;
  ASSERT_TRUE(ConvertQuotesToInvoice(m_profile, list.c_str(), "", Today().c_str(), LAnswers(), invoice).IsSaved());
  // No customer was passed this time, and the header comes from Bolt's quote, the last in the
  // list.
  EXPECT_EQ(Field("Invoices", invoice.number.c_str(), "Customer"), "Bolt");
  EXPECT_EQ(Field("Quotes", a.c_str(), "Status"), "2");
  EXPECT_EQ(Field("Quotes", b.c_str(), "Status"), "2");
}

TEST_F(DocumentConversionTest, ABadSourceOrAFailedRecordingLeavesEverySourceAsItWas) {
  const std::string a = RecordedQuote("Acme", "1"), b = RecordedQuote("Acme", "1");
  LInvoiceResult invoice;
  LSalesDocumentResult order;
  struct Case {
    const char* name;
    std::string list;
    const char* date;
    const char* message;
  };
  // All three rows pass an empty date, so the first two also show that the quotes are checked
  // before the date. In the first row the good quote comes before the missing one, so marking
  // quotes while the list is still being read would leave it changed.
  const std::vector<Case> cases = {
      {"missing quote", a + ",NOPE", "", "The quote NOPE does not exist."},
      {"no quote", " , ", "", "Please select a quote."},
      {"no date", a + "," + b, "", "Please enter a valid invoice date."},
  };
  for (const Case& c : cases) {
    const LOperationOutcome outcome =
        ConvertQuotesToInvoice(m_profile, c.list.c_str(), "", c.date, LAnswers(), invoice);
    EXPECT_TRUE(outcome.IsRefused()) << c.name;
    EXPECT_STREQ(outcome.message.c_str(), c.message) << c.name;
    EXPECT_EQ(Status("Quotes", a.c_str()), 0) << c.name;
    EXPECT_EQ(Status("Quotes", b.c_str()), 0) << c.name;
  }
  // A draft quote is not a recorded one; a deleted one is gone.
  LSalesDocumentValues values = Values({SalesLine("1", "WIDGET", "Widget", "1")});
  // A draft gets a number too, so only the check that the quote is a recorded one can refuse it.
  values.exitAction = LSalesExitAction::kDraft;
  LSalesDocumentResult draft;
  ASSERT_TRUE(RecordQuote(m_profile, values, LAnswers(), draft).IsSaved());
  EXPECT_TRUE(ConvertQuotesToOrder(m_profile, draft.number.c_str(), "", Today().c_str(), LAnswers(), order).IsRefused());
  DeleteQuote(m_profile, a.c_str());
  EXPECT_STREQ(ConvertQuotesToOrder(m_profile, a.c_str(), "", Today().c_str(), LAnswers(), order).message.c_str(),
               ("The quote " + a + " does not exist.").c_str());
  EXPECT_EQ(Count("Invoices"), 0u);
  EXPECT_EQ(Count("Orders"), 0u);
  // Quotes hold no stock, so after several recorded quotes and refused conversions the count is
  // still the starting 10.
  EXPECT_EQ(Stock("WIDGET"), 10);
}

TEST_F(DocumentConversionTest, TwoProcessesConvertingOneQuoteMakeOneInvoice) {
  const std::string quote = RecordedQuote("Acme", "3");
  std::vector<std::vector<std::string>> converters;
  for (int i = 0; i < 2; ++i)
    converters.push_back({LTestHelperPath("quote_converter"), m_business, quote, Today()});
  std::vector<int> codes = LTestRunAtOnce(converters, m_business + "/go");
  // Either process may win, so the exit codes are sorted before they are compared.
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{0, 3}));  // one converted, the other told it already was
  EXPECT_EQ(Count("Invoices"), 1u);
  EXPECT_EQ(Field("Quotes", quote.c_str(), "Status"), "2");
  // 10 less 3, taken once. A second invoice would have left 4.
  EXPECT_EQ(Stock("WIDGET"), 7);
  ExpectLedgerInvariants();
}

}  // namespace
