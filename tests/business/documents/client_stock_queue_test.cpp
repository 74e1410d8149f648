/*
 * Runs invoices, orders, quotes and their deletion through the recording functions and compares
 * what each adds to the stock queue, summed per item, with figures worked by hand. Queued
 * quantities are signed as changes to stock: goods sold are negative, goods given back positive.
 * Within a test the steps share one business and one queue, so the queue is taken after a step to
 * keep its changes out of the next comparison. Other tests cover the text forms of a queue record,
 * numbers already in use and two processes recording at once. The last test stands apart and
 * checks the prices a recurring order stores.
 */
#include "business/documents/client_stock_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "business/documents/document_conversion.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "tests/business/documents/stock_queue_peek.h"
#include "tests/business/documents/two_invoice_recorders.h"
#include "tests/support/temp_folder.h"

namespace {

using LQueued = std::map<std::string, double>;

// A stock client business: every recording below is followed by what it added to SyncItems.
class ClientStockQueueTest : public LSalesDocumentsTest {
 protected:
  // Client mode is on from the start of each test in this class; a test that needs it off writes 0
  // over the same setting.
  void SetUp() override {
    LSalesDocumentsTest::SetUp();
    SetMisc("Options", "ClientEnabled", "1");
  }

  // The queue summed per item code; each call sees what came since.
  LQueued TakeQueued() { return LTestTakeStockQueue(Data()); }

  // An empty number makes a new document, any other records that invoice again; useNextNumber is
  // set either way. The number is read through the pointer, so it must not be null.
  LInvoiceValues Invoice(std::vector<LInvoiceLine> lines, const char* number = "") {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.useNextNumber = true;
    values.number = number;
    values.newDocument = !*number;
    values.lines = std::move(lines);
    return values;
  }
};

// The steps build on one another and must run in the order listed: the lambdas capture invoice and
// order by reference, and later steps use the numbers that earlier ones left there.
TEST_F(ClientStockQueueTest, RecordedInvoicesAndOrdersQueueWhatTheyChangedOfEachItem) {
  std::string invoice, order;
  const struct {
    const char* step;
    std::function<LOperationOutcome()> run;
    LQueued queued;
  } steps[] = {
      {"new invoice",
       [&] {
         LInvoiceResult result;
         auto outcome = RecordInvoice(m_profile, Invoice({SalesLine("3", "WIDGET", "Widget", "10")}), LAnswers(), result);
         invoice = result.number.c_str();
         return outcome;
       },
       {{"WIDGET", -3}}},
      {"invoice recorded again with more lines",
       [&] {
         LInvoiceResult result;
         // Only the difference is queued: WIDGET goes from 3 to 5, which gives -2, and the two
         // GADGET lines of 1 and 2 add up to -3.
         return RecordInvoice(m_profile,
                              Invoice({SalesLine("5", "WIDGET", "Widget", "10"), SalesLine("1", "GADGET", "Gadget", "5"),
                                       SalesLine("2", "GADGET", "Gadget", "5")},
                                      invoice.c_str()),
                              LAnswers(), result);
       },
       {{"WIDGET", -2}, {"GADGET", -3}}},
      {"invoice recorded again unchanged",
       [&] {
         LInvoiceResult result;
         // The two GADGET lines are now a single line of 3. The totals per item are the same as
         // before, so nothing is queued although the lines differ.
         return RecordInvoice(m_profile,
                              Invoice({SalesLine("5", "WIDGET", "Widget", "10"), SalesLine("3", "GADGET", "Gadget", "5")},
                                      invoice.c_str()),
                              LAnswers(), result);
       },
       {}},
      {"new order",
       [&] {
         LSalesDocumentResult result;
         auto outcome = RecordSalesOrder(m_profile, Values({SalesLine("2", "WIDGET", "Widget", "10")}), LAnswers(), result);
         order = result.number.c_str();
         return outcome;
       },
       {{"WIDGET", -2}}},
      {"order recorded again with less",
       [&] {
         LSalesDocumentValues values = Values({SalesLine("1", "WIDGET", "Widget", "10")});
         // Carrying the earlier number makes this a change to that order: 2 widgets become 1, so 1
         // comes back.
         values.number = order.c_str();
         LSalesDocumentResult result;
         return RecordSalesOrder(m_profile, values, LAnswers(), result);
       },
       {{"WIDGET", 1}}},
      {"invoice of the order: the order queued its stock already",
       [&] {
         LInvoiceResult result;
         // The order's remaining widget was queued when the order was recorded; queueing it again
         // here would count it twice.
         return ConvertOrderToInvoice(m_profile, order.c_str(), Today().c_str(), LAnswers(), result);
       },
       {}},
      {"quote: no stock",
       [&] {
         LSalesDocumentResult result;
         return RecordQuote(m_profile, Values({SalesLine("4", "WIDGET", "Widget", "10")}), LAnswers(), result);
       },
       {}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    const LOperationOutcome outcome = s.run();
    // A failed step ends the test, since the following ones would work with a missing number or
    // the wrong quantities.
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    // The flag must be set exactly when the step queued something, so it is checked in both
    // directions.
    EXPECT_EQ(outcome.stockQueued, !s.queued.empty());
    EXPECT_EQ(TakeQueued(), s.queued);
  }
  // The business's own stock moved as well: 5 on the invoice, 1 on the invoiced order.
  EXPECT_EQ(Stock("WIDGET"), 4);
  // The 3 gadgets of the invoice are gone from a starting stock of 4.
  EXPECT_EQ(Stock("GADGET"), 1);

  // An open order deleted queues its quantities back; an invoiced one has nothing left to give.
  LSalesDocumentResult open;
  ASSERT_TRUE(RecordSalesOrder(m_profile, Values({SalesLine("2", "WIDGET", "Widget", "10")}), LAnswers(), open).IsSaved());
  EXPECT_EQ(TakeQueued(), (LQueued{{"WIDGET", -2}}));
  DeleteSalesOrder(m_profile, open.number.c_str());
  EXPECT_EQ(TakeQueued(), (LQueued{{"WIDGET", 2}}));
  DeleteSalesOrder(m_profile, order.c_str());
  EXPECT_EQ(TakeQueued(), LQueued());
  // Recording and deleting the open order moved only the queue; the business's own stock stays at
  // 4.
  EXPECT_EQ(Stock("WIDGET"), 4);
}

TEST_F(ClientStockQueueTest, NothingIsQueuedByARefusalOrOutsideClientMode) {
  LInvoiceResult result;
  // The quantity is not a number, which makes the invoice a refusal.
  LInvoiceValues refused = Invoice({SalesLine("abc", "WIDGET", "Widget", "10")});
  EXPECT_TRUE(RecordInvoice(m_profile, refused, LAnswers(), result).IsRefused());
  LSalesDocumentResult orderResult;
  EXPECT_TRUE(RecordSalesOrder(m_profile, Values({}), LAnswers(), orderResult).IsRefused());
  // One look covers both refusals, as a record left by either would show up here.
  EXPECT_EQ(TakeQueued(), LQueued());

  SetMisc("Options", "ClientEnabled", "0");
  const LOperationOutcome outcome =
      RecordInvoice(m_profile, Invoice({SalesLine("1", "WIDGET", "Widget", "10")}), LAnswers(), result);
  ASSERT_TRUE(outcome.IsSaved());
  EXPECT_FALSE(outcome.stockQueued);
  EXPECT_EQ(TakeQueued(), LQueued());
  // With client mode off the sale still takes its widget from the business's own stock, 10 to 9.
  EXPECT_EQ(Stock("WIDGET"), 9);
}

TEST_F(ClientStockQueueTest, ARecordingQueuesOneRecordPerItemAndBothFormsOfRecordAreRead) {
  LInvoiceResult result;
  ASSERT_TRUE(RecordInvoice(m_profile,
                            Invoice({SalesLine("1", "WIDGET", "Widget", "10"), SalesLine("2", "GADGET", "Gadget", "5")}),
                            LAnswers(), result)
                  .IsSaved());
  // Two items on one invoice make two records, not one combined record.
  EXPECT_EQ(Count("SyncItems"), 2u);
  EXPECT_EQ(TakeQueued(), (LQueued{{"WIDGET", -1}, {"GADGET", -2}}));

  using LChanges = std::vector<std::pair<std::string, double>>;
  // A record holds either one Name and Qty, or a Count with numbered pairs. Count is an upper
  // bound: a huge one yields just the pairs present, a gap in the numbers is passed over, and
  // pairs beyond it or numbered 01 are ignored. A negative or non-numeric Count, an empty name or
  // a Qty without a name yields nothing. The expected changes are a vector, so their order matters
  // too.
  const struct {
    const char* text;
    LChanges changes;
  } cases[] = {
      {"Name=WIDGET&Qty=-2.5", {{"WIDGET", -2.5}}},
      {"Count=2&Name1=WIDGET&Qty1=2&Name2=GADGET&Qty2=-1", {{"WIDGET", 2}, {"GADGET", -1}}},
      {"Count=3&Name1=WIDGET&Qty1=2&Name3=GADGET&Qty3=1", {{"WIDGET", 2}, {"GADGET", 1}}},  // one taken off
      {"Count=999999999999&Name1=WIDGET&Qty1=1", {{"WIDGET", 1}}},
      {"Count=1&Name1=WIDGET&Qty1=1&Name2=GADGET&Qty2=1&Name01=BOLT&Qty01=1", {{"WIDGET", 1}}},
      {"Count=-4&Name1=WIDGET&Qty1=1", {}},
      {"Count=x&Name1=WIDGET&Qty1=1", {}},
      {"Count=1&Name1=&Qty1=1", {}},
      {"Qty=3", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LDataRecord record;
    ASSERT_TRUE(LParseRecordText(c.text, &record));
    LChanges changes;
    LReadClientStockChanges(record, changes);
    EXPECT_EQ(changes, c.changes);
  }
  // Taking one item's change off keeps the others'; the last one leaves nothing to keep.
  LDataRecord record;
  // WIDGET stands here twice, with 2 and 1, and a single call must take both off.
  LTestWriteCombinedStockRecord(record, {{"WIDGET", 2}, {"GADGET", -1}, {"WIDGET", 1}});
  // The result tells whether changes remain: true while GADGET is left, false once it goes too.
  EXPECT_TRUE(LTakeClientStockChange(record, "WIDGET"));
  LChanges left;
  LReadClientStockChanges(record, left);
  EXPECT_EQ(left, (LChanges{{"GADGET", -1}}));
  EXPECT_FALSE(LTakeClientStockChange(record, "GADGET"));
}

// Queue records written before the counter (or by a block of numbers another process gave up)
// stand under the numbers this process would take next: each new change gives way to the next
// free number, in a store step and outside one, and the records there are left as they were.
TEST_F(ClientStockQueueTest, AQueueNumberWhoseRecordExistsGivesWayToTheNextFreeOne) {
  LShortString folder;
  ASSERT_TRUE(LOpenTable(folder, Data(), "SyncItems", "ID"));
  for (const char* key : {"1", "2", "66"}) LTestWriteFile(std::string(folder.c_str()) + "/" + key + ".dat", "Name=BOLT&Qty=1");
  // This first save runs outside a store step; the block below does the same inside one and
  // commits it before the records are counted.
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", -1));
  {
    LRecordStoreStep step;
    ASSERT_TRUE(LSaveClientStockRecords(m_profile, {{"GADGET", 2}, {"WIDGET", -3}}));
    ASSERT_TRUE(step.Commit());
  }
  LInvoiceResult result;
  ASSERT_TRUE(RecordInvoice(m_profile, Invoice({SalesLine("1", "GADGET", "Gadget", "5")}), LAnswers(), result).IsSaved());
  // The 3 records placed by hand, 1 from the single save, 2 from the step and 1 from the invoice
  // make 7. A record written over another would lower the count.
  EXPECT_EQ(Count("SyncItems"), 7u);
  for (const char* key : {"1", "2", "66"})
    EXPECT_EQ(LTestReadFile(std::string(folder.c_str()) + "/" + key + ".dat"), "Name=BOLT&Qty=1") << key;
  // BOLT is 3 x 1, WIDGET is -1 - 3 = -4 and GADGET is 2 - 1 = 1.
  EXPECT_EQ(TakeQueued(), (LQueued{{"BOLT", 3}, {"WIDGET", -4}, {"GADGET", 1}}));
}

// Two processes recording at once take their queue numbers from one counter, a block at a time:
// every recording's change is queued under a record of its own.
TEST_F(ClientStockQueueTest, TwoProcessesRecordingAtOnceQueueEveryChange) {
  constexpr int kEach = 24;
  ASSERT_TRUE(LTestRecordInvoicesFromTwoProcesses(m_profile, m_business, kEach));
  // Each process records 24 invoices, so 48 records must stand; a number used by both would leave
  // fewer.
  EXPECT_EQ(Count("SyncItems"), size_t(2 * kEach));
  // The sum is -24 x 3 = -72, which a lost or doubled change would alter.
  EXPECT_EQ(TakeQueued(), (LQueued{{"WIDGET", -kEach * (1 + 2)}}));
}

// ---- Recurring orders take their items' prices when saved ---------------------------------------

class RecurringOrderPricesTest : public LSalesDocumentsTest {};

TEST_F(RecurringOrderPricesTest, ASavedScheduleTakesTheItemPricesOverTheWindowsWhenAsked) {
  // WIDGET's Value is 10.00: the schedule then totals as an order typed at 10.00.
  LSalesDocumentResult reference;
  ASSERT_TRUE(RecordQuote(m_profile, Values({SalesLine("3", "WIDGET", "Widget", "10.00")}), LAnswers(), reference)
                  .IsSaved());
  // Comparing with a recorded Total avoids working out the figure by hand from the fixture's
  // settings.
  const std::string atItemPrice = Field("Quotes", reference.number.c_str(), "Total");
  // Unit values are stored in cents, so 12.50 is kept as 1250 and WIDGET's own price is 1000. The
  // last case updates a price that already matches and must change nothing.
  const struct {
    const char* price;
    bool update;
    const char* unitValue;
    bool itemTotal;
  } cases[] = {
      {"12.50", false, "1250", false},
      {"12.50", true, "1000", true},
      {"12.505", true, "1000", true},  // a price typed with more decimals than the currency has
      {"10.00", true, "1000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.price) + (c.update ? " updated" : " kept"));
    LSalesDocumentValues values = Values({SalesLine("3", "WIDGET", "Widget", c.price)});
    values.exitAction = LSalesExitAction::kRecurring;
    values.recurStart = Today().c_str();
    values.recurUpdatePrices = c.update;
    LSalesDocumentResult result;
    const LOperationOutcome outcome = SaveSalesOrderAsRecurring(m_profile, values, LAnswers(), result);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    EXPECT_EQ(Field("OrdersRecurring", result.number.c_str(), "Item1UnitValue"), c.unitValue);
    // The comparison works both ways: a kept 12.50 must give a Total that differs from the
    // reference, an updated price one that equals it.
    EXPECT_EQ(Field("OrdersRecurring", result.number.c_str(), "Total") == atItemPrice, c.itemTotal);
  }
}

}  // namespace
