/*
 * Checks how a sales invoice becomes ledger lines and how an invoice is filled from a quote, an
 * order or a draft. The posting tests write an invoice as raw text, load and post it, and then
 * look up the ledger lines by its JournalTxnRef; debits are positive and credits negative, so the
 * lines of one reference add up to 0. Posting a loaded record sets the reference in memory and
 * leaves the commit to the caller, while posting by number also saves the invoice. The filling
 * tests have a fixture of their own and compare record fields instead of ledger lines.
 */
#include "business/ledger/invoice_posting.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/helpers/store_faults.h"

namespace {

using LPostedLines = std::vector<std::pair<std::string, int64_t>>;  // account, amount

// The sales account 4110 already comes from the base fixture, so the three accounts added here
// complete what a posting may need: receivable, collected tax and freight.
class InvoicePostingTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("2410", "Sales Tax", 2);
    AddAccount("4210", "Freight", 4);
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  // A recorded invoice written as raw record text.
  void WriteInvoice(const char* number, const std::string& text) {
    mkdir((m_business + "/Invoices").c_str(), 0700);
    LTestWriteFile(m_business + "/Invoices/" + number + ".dat", text);
  }

  bool Load(LInvoiceRecord& invoice, const char* number) {
    return invoice.Load(m_profile.m_invoices->Folder(), number);
  }

  // The lines of a reference in the whole ledger, sorted, with the date they were filed under.
  LPostedLines Lines(const char* reference, std::string* date = nullptr) {
    // Reads the whole ledger and picks the lines by reference. Each of them is also checked for
    // the journal and for "Sale; Acme", so a posted invoice in these tests must have
    // Customer=Acme.
    LPostedLines lines;
    LLedgerReader reader;
    for (bool more = reader.Open(Data(), "", ""); more; more = reader.Next()) {
      if (!(reader.Line().reference == reference)) continue;
      lines.emplace_back(reader.Line().account.c_str(), reader.Line().amount);
      if (date) *date = reader.Line().date.c_str();
      EXPECT_STREQ(reader.Line().description.c_str(), "Sale; Acme");
      EXPECT_STREQ(reader.Line().journal.c_str(), "Sales");
    }
    // Ordered by account, then amount, so an expected list must be written that way too: -1234 on
    // 4110 stands before -1.
    std::sort(lines.begin(), lines.end());
    return lines;
  }

  // The number the next new reference will take; 10000 while nothing has been counted.
  int64_t SalesCounter() {
    LDataRecord options;
    LShortString misc;
    EXPECT_TRUE(LOpenTable(misc, Data(), "Misc", "ID"));
    if (!options.Load(misc, "Options")) return 10000;
    return options.GetInt64("RefNumberSales", 10000);
  }

  LProfile m_profile;
};

struct PostingCase {
  const char* name;
  const char* taxRecord;  // raw Misc/Tax text, or ""
  const char* invoice;    // raw invoice text after the customer and date
  const char* runDate;    // null: the invoice's Date
  LPostedLines expected;
  const char* date;
};

TEST_F(InvoicePostingTest, PostsOneBalancedSalesTransactionPerInvoice) {
  const char* twoRates =
      "TaxSystem=2&TaxName1=VAT&TaxRate1=10.000000%2F0.000000%2F0&TaxAccountPayable1=VAT%20Payable"
      "&TaxName2=Eco&TaxRate2=2.000000%2F0.000000%2F0&TaxAccountPayable2=Eco%20Payable";
  // The receivable takes Total, and income takes the truncated amount of each line; what is still
  // missing goes to 4110 as a line of its own. 123456 with four decimals is 12.3456, posted as
  // 1234, so a Total of 1235 leaves -1. At 33.33 % off, 1000 becomes 666.7 and then 666, again one
  // short of 667. Where the prices include tax, 11000 - 1000 leaves 10000 for income. With
  // shipping, 2 x 1000 less 12.5 % is 1750, and 500 more makes 2250.
  const PostingCase cases[] = {
      {"one line of 3 x 10.00", "", "ItemCount=1&Item1Qty=3&Item1UnitValue=1000&Total=3000", nullptr,
       {{"1210", 3000}, {"4110", -3000}}, "2024-03-07"},
      {"prices include a 10% tax",
       "TaxSystem=1&TaxName1=Sales%20Tax&TaxRate1=10.000000%2F0.000000%2F0&TaxInclusive=1",
       "ItemCount=1&Item1Qty=1&Item1UnitValue=11000&Item1TaxRate=2&TaxAmountCount=1&TaxAmount1=1000"
       "&TaxAmountName1=Sales%20Tax&Total=11000",
       nullptr, {{"1210", 11000}, {"2410", -1000}, {"4110", -10000}}, "2024-03-07"},
      {"a gross truncated to 0 leaves the total to the balancing line", "",
       "ItemCount=1&Item1Qty=0.5&Item1UnitValue=1&Total=1", nullptr, {{"1210", 1}, {"4110", -1}}, "2024-03-07"},
      {"unit values with four decimals are scaled to cents, truncated", "",
       "ItemCount=1&Item1Qty=1&Item1UnitValue=123456&Item1UnitValueDigits=4&Total=1235", nullptr,
       {{"1210", 1235}, {"4110", -1234}, {"4110", -1}}, "2024-03-07"},
      {"each tax goes to the account of the rate it is named for; left-overs past the count are not posted",
       twoRates,
       "ItemCount=1&Item1Qty=1&Item1UnitValue=10000&TaxAmountCount=2&TaxAmount1=200&TaxAmountName1=Eco"
       "&TaxAmount2=1000&TaxAmountName2=VAT&TaxAmount3=999&TaxAmountName3=Old&Total=11200",
       nullptr, {{"1210", 11200}, {"2420", -1000}, {"2430", -200}, {"4110", -10000}}, "2024-03-07"},
      {"shipping and a discount", "",
       "ItemCount=1&Item1Qty=2&Item1UnitValue=1000&Item1Discount=12.5&ShippingCosts=500&Total=2250", nullptr,
       {{"1210", 2250}, {"4110", -1750}, {"4210", -500}}, "2024-03-07"},
      {"the discounted net is truncated, not the discount: 10.00 less 33.33 % is 6.66", "",
       "ItemCount=1&Item1Qty=1&Item1UnitValue=1000&Item1Discount=33.33&Total=667", nullptr,
       {{"1210", 667}, {"4110", -666}, {"4110", -1}}, "2024-03-07"},
      {"a discounted credit line truncates toward zero as well", "",
       "ItemCount=1&Item1Qty=-1&Item1UnitValue=1000&Item1Discount=33.33&Total=-667", nullptr,
       {{"1210", -667}, {"4110", 1}, {"4110", 666}}, "2024-03-07"},
      {"a run of a schedule is dated at its run date", "", "ItemCount=1&Item1Qty=1&Item1UnitValue=700&Total=700",
       "2024-05-01", {{"1210", 700}, {"4110", -700}}, "2024-05-01"},
  };
  // The descriptions have to equal TaxAccountPayable1 and TaxAccountPayable2 in twoRates, since a
  // tax finds its account by that name: Eco's 200 goes to 2430, VAT's 1000 to 2420.
  AddAccount("2420", "VAT Payable", 2);
  AddAccount("2430", "Eco Payable", 2);
  int n = 0;
  for (const PostingCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMisc(m_business, "Tax", c.taxRecord);
    const std::string number = "INV" + std::to_string(++n);
    WriteInvoice(number.c_str(), std::string("Customer=Acme&Date=2024-03-07&") + c.invoice);
    LInvoiceRecord invoice;
    ASSERT_TRUE(Load(invoice, number.c_str()));
    LShortString error;
    ASSERT_TRUE(PostSalesDocumentTransaction(m_profile, LDocumentKind::kInvoice, invoice, "clerk", error, c.runDate)) << error.c_str();
    LShortString reference;
    invoice.GetString("JournalTxnRef", "", reference);
    // New references count up from SLS10000, and n has already been raised, hence the - 1: the
    // ninth case gets SLS10008.
    EXPECT_EQ(std::string(reference.c_str()), "SLS" + std::to_string(10000 + n - 1));
    std::string date;
    EXPECT_EQ(Lines(reference.c_str(), &date), c.expected);
    EXPECT_EQ(date, c.date);
    // The posting put the reference in the record in memory; the commit stores it with the invoice
    // before the ledger as a whole is checked.
    ASSERT_TRUE(invoice.Commit());
  }
  ExpectLedgerInvariants();
}

TEST_F(InvoicePostingTest, ARepostingAfterRemovalKeepsItsReferenceAndTakesNoCounterValue) {
  WriteInvoice("INV1", "Customer=Acme&Date=2024-03-07&ItemCount=1&Item1Qty=3&Item1UnitValue=1000&Total=3000");
  LShortString error;
  ASSERT_TRUE(PostInvoiceByNumber(m_profile, "INV1", "clerk", error)) << error.c_str();
  LInvoiceRecord invoice;
  ASSERT_TRUE(Load(invoice, "INV1"));  // the reference was saved with the invoice
  LShortString reference;
  invoice.GetString("JournalTxnRef", "", reference);
  EXPECT_STREQ(reference.c_str(), "SLS10000");
  EXPECT_EQ(SalesCounter(), 10001);

  // Takes the lines out of the ledger and their amounts out of the balances, but leaves
  // JournalTxnRef in the invoice, and this is what the next posting reuses.
  ASSERT_TRUE(UnpostInvoiceTransaction(m_profile, invoice));
  EXPECT_TRUE(Lines("SLS10000").empty());
  EXPECT_EQ(Field("1210", "TotalBalance"), 0);
  invoice.SetInt64("Item1Qty", 4);
  invoice.SetInt64("Total", 4000);
  ASSERT_TRUE(PostSalesDocumentTransaction(m_profile, LDocumentKind::kInvoice, invoice, "clerk", error)) << error.c_str();
  invoice.GetString("JournalTxnRef", "", reference);
  EXPECT_STREQ(reference.c_str(), "SLS10000");
  EXPECT_EQ(SalesCounter(), 10001);
  EXPECT_EQ(Lines("SLS10000"), (LPostedLines{{"1210", 4000}, {"4110", -4000}}));
  EXPECT_EQ(Field("1210", "TotalBalance"), 4000);
  ExpectLedgerInvariants();

  EXPECT_FALSE(PostInvoiceByNumber(m_profile, "INV404", "clerk", error));
  EXPECT_STREQ(error.c_str(), "There is no invoice INV404.");
}

TEST_F(InvoicePostingTest, AFailedPostingLeavesNoReference) {
  // The day file's name is taken by a folder, so the lines cannot be written.
  ASSERT_EQ(mkdir((m_business + "/Ledger").c_str(), 0700), 0);
  ASSERT_EQ(mkdir((m_business + "/Ledger/2024-03-07.csv").c_str(), 0700), 0);
  WriteInvoice("INV1", "Customer=Acme&Date=2024-03-07&ItemCount=1&Item1Qty=1&Item1UnitValue=500&Total=500");
  LShortString error;
  EXPECT_FALSE(PostInvoiceByNumber(m_profile, "INV1", "clerk", error));
  EXPECT_NE(std::string(error.c_str()).find("was not posted"), std::string::npos) << error.c_str();
  LInvoiceRecord invoice;
  ASSERT_TRUE(Load(invoice, "INV1"));
  // A reference left in the invoice would name lines that do not exist. Without one there is
  // nothing to take back, so unposting reports false as well.
  EXPECT_FALSE(invoice.HasField("JournalTxnRef"));
  EXPECT_FALSE(UnpostInvoiceTransaction(m_profile, invoice));
  rmdir((m_business + "/Ledger/2024-03-07.csv").c_str());
  EXPECT_EQ(ExpectLedgerInvariants(), 0u);
}

// The opposite of a posting that failed before its lines were written: here the call fails too,
// but the lines are in the ledger, and without the reference the invoice could no longer be
// matched to them. The message therefore asks for the balances to be rebuilt.
TEST_F(InvoicePostingTest, LinesThatReachedTheLedgerKeepTheirReferenceWhenABalanceCannotMove) {
  WriteInvoice("INV1", "Customer=Acme&Date=2024-03-07&ItemCount=1&Item1Qty=1&Item1UnitValue=500&Total=500");
  LInvoiceRecord invoice;
  ASSERT_TRUE(Load(invoice, "INV1"));
  LShortString error;
  {
    // The income account's record can be read but not saved: its new text never replaces the file.
    LStoreFaultScope fail(LStoreFault::kError, store_faults::kEveryCall, {"/Accounts/4110.dat", store_faults::IsRename});
    EXPECT_FALSE(PostSalesDocumentTransaction(m_profile, LDocumentKind::kInvoice, invoice, "clerk", error));
  }
  EXPECT_NE(std::string(error.c_str()).find("rebuild the balances"), std::string::npos) << error.c_str();
  LShortString reference;
  invoice.GetString("JournalTxnRef", "", reference);
  EXPECT_STREQ(reference.c_str(), "SLS10000");
  EXPECT_EQ(Lines("SLS10000"), (LPostedLines{{"1210", 500}, {"4110", -500}}));
}

// Takes one account away at a time, with an invoice that needs it. The freight and tax invoices
// have no items, so the account that is missing is the one their amount goes to.
TEST_F(InvoicePostingTest, AMissingAccountIsRefusedNamingIt) {
  struct Case {
    const char* account;  // removed from the chart
    const char* invoice;
    const char* kind;
  } cases[] = {
      {"4110", "ItemCount=1&Item1Qty=1&Item1UnitValue=500&Total=500", "Income"},
      {"1210", "ItemCount=1&Item1Qty=1&Item1UnitValue=500&Total=500", "Accounts Receivable"},
      {"4210", "ShippingCosts=300&Total=300", "Freight Collected"},
      {"2410", "TaxAmountCount=1&TaxAmount1=50&TaxAmountName1=Sales%20Tax&Total=50", "Sales Tax Collected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string file = m_business + "/Accounts/" + c.account + ".dat";
    // Kept to put the account back after the case, since a second missing account could change
    // which one the message names.
    const std::string saved = LTestReadFile(file);
    ASSERT_EQ(unlink(file.c_str()), 0);
    WriteInvoice("INV1", std::string("Customer=Acme&Date=2024-03-07&") + c.invoice);
    LInvoiceRecord invoice;
    ASSERT_TRUE(Load(invoice, "INV1"));
    LShortString error;
    EXPECT_FALSE(PostSalesDocumentTransaction(m_profile, LDocumentKind::kInvoice, invoice, "clerk", error));
    EXPECT_EQ(std::string(error.c_str()),
              std::string("Invoice INV1 was not posted: the business has no ") + c.kind + " account. Set it up first.");
    EXPECT_FALSE(invoice.HasField("JournalTxnRef"));
    LTestWriteFile(file, saved);
  }
  EXPECT_EQ(ExpectLedgerInvariants(), 0u);

  // With no collected-tax account of its own, a tax goes to 2301 when the business has it.
  ASSERT_EQ(unlink((m_business + "/Accounts/2410.dat").c_str()), 0);
  // 2301 comes only now, because with it in the chart the tax case above would have been posted
  // and not refused.
  AddAccount("2301", "Tax fallback", 2);
  WriteInvoice("INV2", "Customer=Acme&Date=2024-03-07&TaxAmountCount=1&TaxAmount1=50&Total=50");
  LInvoiceRecord invoice;
  ASSERT_TRUE(Load(invoice, "INV2"));
  LShortString error;
  ASSERT_TRUE(PostSalesDocumentTransaction(m_profile, LDocumentKind::kInvoice, invoice, "clerk", error)) << error.c_str();
  LShortString reference;
  invoice.GetString("JournalTxnRef", "", reference);
  EXPECT_EQ(Lines(reference.c_str()), (LPostedLines{{"1210", 50}, {"2301", -50}}));
  ExpectLedgerInvariants();
}

// The tax settings hold two rates with the second as default, so a line that leaves the rate to
// the default can be told from one that picks the first.
class InvoiceFillTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    WriteMisc(m_business, "Tax",
              "TaxSystem=2&DefaultRate=2&TaxName1=GST&TaxRate1=5.000000%2F0.000000%2F0"
              "&TaxName2=HST&TaxRate2=7.000000%2F2.000000%2F1");
  }
  static void Write(const char* folder, const char* key, const std::string& text) {
    LTestWriteFile(std::string(folder) + "/" + key + ".dat", text);
  }
  // Tells a field that is not in the record, "(none)", from one that is empty, so a test can show
  // that a value was not copied.
  static std::string Get(const LDataRecord& record, const char* name) {
    if (!record.HasField(name)) return "(none)";
    LLongString text;
    record.GetLongString(name, "", text);
    return text.c_str();
  }
  // Three lines: rate choice 2 (rate 1), choice 0 (the default rate 2) and an explicit pair.
  static constexpr const char* kLines =
      "&ItemCount=3&Item1Code=A&Item1Description=First%0D%0Aline&Item1Qty=2&Item1UnitValue=500&Item1TaxRate=2"
      "&Item1TaxName=GST&Item1Discount=10&Item2Code=B&Item2Qty=1&Item2UnitValue=100&Item2TaxRate=0"
      "&Item2UnitValueDigits=4&Item3Code=C&Item3Qty=1&Item3UnitValue=7&Item3TaxRate=3.000000%2F0.000000%2F0";

  // A line's rate is turned into the full text of the rate: choice 2 becomes the first rate,
  // 5.000000/0.000000/0, choice 0 the default, 7.000000/2.000000/1, and a rate already written out
  // stays. UnitValueDigits is -1 for a line whose source gave none, while the second line keeps
  // its 4.
  void ExpectLines(const LDataRecord& invoice) {
    EXPECT_EQ(Get(invoice, "ItemCount"), "3");
    EXPECT_EQ(Get(invoice, "Item1Description"), "First\r\nline");
    EXPECT_EQ(Get(invoice, "Item1TaxRate"), "5.000000/0.000000/0");
    EXPECT_EQ(Get(invoice, "Item2TaxRate"), "7.000000/2.000000/1");
    EXPECT_EQ(Get(invoice, "Item3TaxRate"), "3.000000/0.000000/0");
    EXPECT_EQ(Get(invoice, "Item1TaxName"), "GST");
    EXPECT_EQ(Get(invoice, "Item1Discount"), "10");
    EXPECT_EQ(Get(invoice, "Item1UnitValueDigits"), "-1");
    EXPECT_EQ(Get(invoice, "Item2UnitValueDigits"), "4");
    EXPECT_EQ(Get(invoice, "Item3UnitValue"), "7");
  }
  LProfile m_profile;
};

TEST_F(InvoiceFillTest, AQuoteAlwaysGivesTermsOfThirtyDaysAndItsLinesExplicitRates) {
  Write(m_profile.m_quotes->Folder(), "Q1",
        std::string("Customer=Acme&Date=2024-01-05&PaymentTerms=0&PaymentTermsDays=7&Notes=N&CustomerPO=X") + kLines);
  LInvoiceRecord invoice;
  // Set before the fill: the quote's own date, 2024-01-05, must not replace it.
  invoice.SetString("Date", "2024-03-07");
  ASSERT_TRUE(FillInvoiceFromSource(invoice, m_profile, LDocumentKind::kQuote, "Q1"));
  EXPECT_EQ(Get(invoice, "PaymentTerms"), "2");
  EXPECT_EQ(Get(invoice, "PaymentTermsDays"), "30");
  EXPECT_EQ(Get(invoice, "Date"), "2024-03-07");
  EXPECT_EQ(Get(invoice, "Customer"), "Acme");
  EXPECT_EQ(Get(invoice, "Notes"), "N");
  EXPECT_EQ(Get(invoice, "CustomerPO"), "(none)");
  EXPECT_EQ(Get(invoice, "QuoteNumber"), "Q1");
  ExpectLines(invoice);
}

TEST_F(InvoiceFillTest, AnOrderGivesItsTermsDatesAndNumbers) {
  struct Case {
    const char* terms;
    const char* expected;
  } cases[] = {{"PaymentTerms=1&", "1"}, {"PaymentTerms=0&", "0"}, {"PaymentTerms=3&", "2"}, {"", "2"}};
  // Terms 0 and 1 are carried over; 3 and an order without terms both end as 2. The days are 30 in
  // all four cases, though the order gives none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.terms);
    Write(m_profile.m_orders->Folder(), "O1",
          std::string(c.terms) + "Customer=Acme&Date=2024-01-05&QuoteNumber=Q9&CustomerPO=X&NotesIternal=I" + kLines);
    LInvoiceRecord invoice;
    // The invoice has no date beforehand and takes the one of the order. The order's own number is
    // recorded next to the quote number it already carried.
    ASSERT_TRUE(FillInvoiceFromSource(invoice, m_profile, LDocumentKind::kOrder, "O1"));
    EXPECT_EQ(Get(invoice, "PaymentTerms"), c.expected);
    EXPECT_EQ(Get(invoice, "PaymentTermsDays"), "30");
    EXPECT_EQ(Get(invoice, "Date"), "2024-01-05");
    EXPECT_EQ(Get(invoice, "CustomerPO"), "X");
    EXPECT_EQ(Get(invoice, "NotesIternal"), "I");
    EXPECT_EQ(Get(invoice, "OrderNumber"), "O1");
    EXPECT_EQ(Get(invoice, "QuoteNumber"), "Q9");
    ExpectLines(invoice);
  }
}

TEST_F(InvoiceFillTest, AMissingSourceLeavesTheInvoiceUntouched) {
  Write(m_profile.m_draftInvoices->Folder(), "DFT3", "Customer=Acme&Total=500&ItemCount=1");
  // A draft of the drafts table only: a recorded order or quote of the same number is not one.
  Write(m_profile.m_draftOrders->Folder(), "O1", "Customer=Other");
  Write(m_profile.m_draftQuotes->Folder(), "Q1", "Customer=Other");
  LInvoiceRecord invoice;
  // A marker: a failed fill that had first cleared or overwritten the invoice would lose it.
  invoice.SetString("Customer", "Kept");
  EXPECT_FALSE(FillInvoiceFromSource(invoice, m_profile, LDocumentKind::kOrder, "O1"));
  EXPECT_FALSE(FillInvoiceFromSource(invoice, m_profile, LDocumentKind::kQuote, "Q1"));
  EXPECT_FALSE(CopyDraftInvoiceInto(invoice, m_profile, "DFT4"));
  EXPECT_EQ(Get(invoice, "Customer"), "Kept");
  ASSERT_TRUE(CopyDraftInvoiceInto(invoice, m_profile, "DFT3"));
  EXPECT_EQ(Get(invoice, "Customer"), "Acme");
  EXPECT_EQ(Get(invoice, "Total"), "500");
}

TEST_F(InvoiceFillTest, AnInMemoryInvoiceTakesTheFirstFreeDraftNumber) {
  WriteMisc(m_business, "Invoice", "DraftNumber=3");
  LInvoiceRecord held;
  ASSERT_TRUE(m_profile.m_tempInvoices->Add(&held, "DFT3"));
  held.Reset();
  LInvoiceRecord invoice;
  invoice.SetString("Customer", "Sample");
  // The counter says 3, but DFT3 is already held in memory, so the invoice gets DFT4 and the
  // counter moves past it to 5.
  ASSERT_TRUE(AssignTempDraftInvoiceNumber(m_profile, invoice));
  EXPECT_STREQ(invoice.Key(), "DFT4");
  EXPECT_EQ(Get(invoice, "Customer"), "Sample");
  // Released before the number is loaded again, so what is checked comes from the table and not
  // from this object.
  invoice.Reset();
  LInvoiceRecord stored;
  ASSERT_TRUE(m_profile.m_tempInvoices->Load(&stored, "DFT4"));
  EXPECT_EQ(Get(stored, "Customer"), "Sample");
  EXPECT_EQ(LTestReadFile(m_business + "/Misc/Invoice.dat"), "DraftNumber=5");
  // Nothing of it reaches the drafts table.
  EXPECT_FALSE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT4"));
}

}  // namespace
