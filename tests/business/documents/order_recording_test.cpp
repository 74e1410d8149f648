/*
 * Drives the recording, drafting, scheduling and deleting of sales orders and quotes against a
 * real record store, then reads the stored fields back as text to check what was written. Most
 * tests build a set of form values, pass them through Record or RecordOrder, and check the
 * returned outcome, the Orders and Quotes tables, the counters in Misc and the item stock. The
 * expected numbers rest on the fixture's starting state: 10 of WIDGET, 4 of GADGET, a first draft
 * called DFT1 and a first recorded number of 10000. Steps within a test build on each other, so
 * moving one changes the stock and numbers expected after it. The last tests cover two forms
 * saving the same draft and the defaults a new form opens with.
 */
#include "business/documents/order_recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/documents/customer_balance.h"
#include "business/records/document_lookup.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "tests/helpers/store_faults.h"

namespace {

class OrderRecordingTest : public LSalesDocumentsTest {
 protected:
  // With the default empty answers, a save that needs a decision comes back as a question instead
  // of being saved, which is why the question tests pass their own set.
  LOperationOutcome Record(const LSalesDocumentValues& values, LSalesDocumentResult& result,
                           const LAnswers& answers = LAnswers()) {
    return RecordSalesOrder(m_profile, values, answers, result);
  }
  // For saves that must succeed. It uses EXPECT because a gtest ASSERT can only return from a void
  // function, so after a failed save it still returns whatever number the result holds. With the
  // draft exit action the number is the draft's.
  std::string RecordOrder(const LSalesDocumentValues& values) {
    LSalesDocumentResult result;
    const LOperationOutcome outcome = Record(values, result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.number.c_str();
  }
};

// ---- Drafts, recording and the stock an order holds.

TEST_F(OrderRecordingTest, ADraftIsSavedReopenedChangedAndRecorded) {
  LSalesDocumentValues values = Values({SalesLine("2", "WIDGET", "Widget", "10.00")});
  values.exitAction = LSalesExitAction::kDraft;
  values.shipBy = "Courier";
  // The spaces are there to be trimmed: the reopened draft must show "PO-7".
  values.customerPO = " PO-7 ";
  LSalesDocumentResult draft;
  ASSERT_TRUE(Record(values, draft).IsSaved());
  EXPECT_STREQ(draft.number.c_str(), "DFT1");
  EXPECT_EQ(Field("OrdersDrafts", "DFT1", "IsDraft"), "1");
  EXPECT_EQ(Stock("WIDGET"), 10);  // a draft holds no stock
  // The counter holds the next draft number to give out, so after DFT1 it stands at 2.
  EXPECT_EQ(Field("Misc", "Order", "DraftNumber"), "2");

  LSalesDocumentValues reopened;
  ASSERT_TRUE(LoadSalesDocumentValues(m_profile, LDocumentKind::kOrder, "DFT1", reopened));
  EXPECT_STREQ(reopened.customer.c_str(), "Acme");
  EXPECT_STREQ(reopened.customerPO.c_str(), "PO-7");
  EXPECT_STREQ(reopened.shipBy.c_str(), "Courier");
  ASSERT_EQ(reopened.lines.size(), 1u);
  EXPECT_STREQ(reopened.lines[0].code.c_str(), "WIDGET");
  // The quantity is changed between draft and recording, so the stock and total below prove that
  // the reopened values are used and not the ones first drafted.
  reopened.lines[0].quantity = "3";
  reopened.exitAction = LSalesExitAction::kRecord;
  LSalesDocumentResult recorded;
  // The values still carry the number DFT1, which ties this save to the draft: the order gets a
  // number of its own and the draft is removed.
  ASSERT_TRUE(Record(reopened, recorded).IsSaved());
  EXPECT_STREQ(recorded.number.c_str(), "10000");
  // Totals are whole cents: 3 x 10.00 = 30.00, the tax is 2.475 and rounds to 2.48, which gives
  // 32.48.
  EXPECT_EQ(recorded.total, 3248);  // 30.00 + 8.25 % tax
  EXPECT_EQ(Field("Orders", "10000", "Total"), "3248");
  EXPECT_EQ(Field("Orders", "10000", "IsDraft"), "0");
  // Quantities are stored with six decimals, so the typed "3" reads back as "3.000000".
  EXPECT_EQ(Field("Orders", "10000", "Item1Qty"), "3.000000");
  EXPECT_EQ(Field("Orders", "10000", "DefaultTaxName"), "Sales Tax");
  EXPECT_EQ(Field("OrdersDrafts", "DFT1", "Customer"), "<none>");
  // Removing the latest draft hands its number back: the counter falls from 2 to 1, and the next
  // draft below is DFT1 again.
  EXPECT_EQ(Field("Misc", "Order", "DraftNumber"), "1");
  EXPECT_EQ(Stock("WIDGET"), 7);
  // What follows the recorded order: the salesperson, the ship-by method, the defaults.
  EXPECT_EQ(Field("SalesPerson", "Jo", "Name"), "Jo");
  EXPECT_EQ(Field("ShipBy", "Courier", "Name"), "Courier");
  EXPECT_EQ(Field("Misc", "Order", "PreferredMethod"), "4");
  EXPECT_EQ(Field("Customers", "Acme", "LastMethod"), "4");

  // Saving the recorded order as a draft makes a new draft and leaves the order as it was.
  reopened.number = "10000";
  // A quantity of 9 would show at once if the draft save touched the order: the stored quantity
  // would no longer be 3, nor the stock 7.
  reopened.lines[0].quantity = "9";
  reopened.exitAction = LSalesExitAction::kDraft;
  LSalesDocumentResult copy;
  ASSERT_TRUE(Record(reopened, copy).IsSaved());
  EXPECT_STREQ(copy.number.c_str(), "DFT1");
  EXPECT_EQ(Field("Orders", "10000", "Item1Qty"), "3.000000");
  EXPECT_EQ(Stock("WIDGET"), 7);
}

// Each step records the order again with new lines; the stock after it is what the order holds.
struct StockStep {
  std::vector<LInvoiceLine> lines;
  // Stock expected after the step, counted from the starting 10 and not from the step before.
  double widget;
  // The same for GADGET, counted from 4.
  double gadget;
};

TEST_F(OrderRecordingTest, StockIsExactAfterEveryChangeOfARecordedOrder) {
  // Traced for WIDGET: 10 - 3 = 7, then 10 - 5 = 5, then two lines of one code add up to 3 and
  // leave 7, then the code leaves the order and all 10 are back. GADGET goes 4 - 2 = 2 and then 4
  // - 6 = -2, since stock may fall below zero while the quantity warning is off.
  const std::vector<StockStep> steps = {
      {{SalesLine("3", "WIDGET", "Widget", "10")}, 7, 4},
      {{SalesLine("5", "WIDGET", "Widget", "10")}, 5, 4},
      {{SalesLine("1", "WIDGET", "Widget", "10"), SalesLine("2", "WIDGET", "Widget", "10")}, 7, 4},
      {{SalesLine("2", "GADGET", "Gadget", "10"), SalesLine("1", "NEWCODE", "New thing", "3")}, 10, 2},
      {{SalesLine("6", "GADGET", "Gadget", "10")}, 10, -2},
  };
  LSalesDocumentValues values = Values({});
  for (size_t i = 0; i < steps.size(); ++i) {
    values.lines = steps[i].lines;
    // The first pass has no number and creates the order; carrying the number forward makes each
    // later pass record the same order again. Without it there would be five orders, each holding
    // stock.
    values.number = RecordOrder(values).c_str();
    EXPECT_EQ(Stock("WIDGET"), steps[i].widget) << "step " << i;
    EXPECT_EQ(Stock("GADGET"), steps[i].gadget) << "step " << i;
  }
  EXPECT_EQ(Count("Orders"), 1u);
  EXPECT_EQ(Field("Items", "NEWCODE", "Description"), "New thing");  // a new code became an item

  // Deleting an open order gives its stock back; an imported draft of OrderType 1 moves stock the
  // other way; deleting an invoiced order leaves the stock.
  DeleteSalesOrder(m_profile, "10000");
  // The last step held 6, so the delete brings -2 back to 4.
  EXPECT_EQ(Stock("GADGET"), 4);
  EXPECT_EQ(Count("Orders"), 0u);
  LDataRecord imported;
  // The draft is written straight into the drafts folder because its OrderType is set on the
  // stored record and not through the form values.
  imported.Bind(m_profile.m_draftOrders->Folder(), "DFT9");
  imported.SetString("Customer", "Acme");
  imported.SetString("OrderType", "1");
  ASSERT_TRUE(imported.Commit());
  values.number = "DFT9";
  values.lines = {SalesLine("1", "GADGET", "Gadget", "10")};
  // Recording adds 1 instead of taking it, 4 to 5, and the delete further down must undo that in
  // the same direction, back to 4.
  const std::string reversed = RecordOrder(values);
  EXPECT_EQ(Stock("GADGET"), 5);
  EXPECT_EQ(Field("OrdersDrafts", "DFT9", "Customer"), "<none>");
  DeleteSalesOrder(m_profile, reversed.c_str());
  EXPECT_EQ(Stock("GADGET"), 4);

  // With the number cleared the next save is a new order and no longer refers to DFT9.
  values.number.Clear();
  const std::string invoiced = RecordOrder(values);
  EXPECT_EQ(Stock("GADGET"), 3);
  // Status 1 marks the order as invoiced. It is written directly to the stored record, so no
  // invoice is needed for the test.
  ASSERT_TRUE(SetExistingRecordText(m_profile.m_orders->Folder(), invoiced.c_str(), "Status", "1"));
  DeleteSalesOrder(m_profile, invoiced.c_str());
  EXPECT_EQ(Stock("GADGET"), 3);
  EXPECT_EQ(Count("Orders"), 0u);
}

// Renames into table fail, as on a full disk; or every unlink there, as in a folder that cannot be
// written.
store_faults::Target RenamesInto(const std::string& table) { return {table, store_faults::IsRename}; }
// Picks out the unlink calls, so that only the removal of a file fails while writes go through.
bool IsUnlink(const char* call) { return strcmp(call, "unlink") == 0; }

// The order's stock goes back in the same store step as its file: a delete that leaves the file,
// or cannot write the stock, leaves both as they were.
TEST_F(OrderRecordingTest, AnOrderOrQuoteDeleteThatLeavesItsFileSaysSo) {
  // Two orders of one GADGET each leave 4 - 2 = 2. Each order case below gives one back, and the
  // quote, which holds none, changes nothing.
  const std::string order = RecordOrder(Values({SalesLine("1", "GADGET", "Gadget", "10")}));
  const std::string second = RecordOrder(Values({SalesLine("1", "GADGET", "Gadget", "10")}));
  const std::string quote = RecordedQuote("Acme", "1");
  ASSERT_EQ(Stock("GADGET"), 2);
  // One delete that fails first and then succeeds. DeleteSalesOrder and DeleteQuote share a
  // signature, so a plain function pointer covers both.
  struct Case {
    const char* table;
    std::string number;
    LOperationOutcome (*remove)(LProfile&, const char*);
    std::string message;
    const char* failIn;           // the table whose unlinks, or renames, fail
    bool renames;
    // These values are cumulative: the cases run in the order listed, each starting from the stock
    // the one before left (2 to 3, 3 to 4, 4 to 4). Reordering the cases means working them out
    // again.
    double stockKept, stockGone;  // of GADGET while the document stays and once it is gone
  } cases[] = {
      {"Orders", second, DeleteSalesOrder, "The order " + second + " could not be deleted.", "Items", true, 2, 3},
      {"Orders", order, DeleteSalesOrder, "The order " + order + " could not be deleted.", "Orders", false, 3, 4},
      {"Quotes", quote, DeleteQuote, "The quote " + quote + " could not be deleted.", "Quotes", false, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number + " with " + c.failIn + (c.renames ? " renames" : " unlinks") + " failing");
    // The slashes on both sides make the fragment a whole folder name: "/Orders/" does not occur
    // in a path that goes through OrdersDrafts or OrdersRecurring.
    const std::string table = std::string("/") + c.failIn + "/";
    // Declared outside the block so that the outcome outlives the fault. The fault ends with the
    // block, and the checks and the second delete then run on a working store.
    LOperationOutcome kept;
    {
      LStoreFaultScope fail(c.renames ? LStoreFault::kNoSpace : LStoreFault::kReadOnly, store_faults::kEveryCall,
                            c.renames ? RenamesInto(table) : store_faults::Target{table, IsUnlink});
      kept = c.remove(m_profile, c.number.c_str());
    }
    EXPECT_EQ(kept.kind, LOutcomeKind::kFailed);
    // Only the start of the message is compared, which leaves room for further text after it.
    EXPECT_EQ(std::string(kept.message.c_str()).substr(0, c.message.size()), c.message);
    EXPECT_NE(Field(c.table, c.number.c_str(), "Customer"), "<none>");
    EXPECT_EQ(Stock("GADGET"), c.stockKept);
    // The same call succeeds once the fault is gone, so the failed attempt left nothing behind
    // that blocks a retry.
    EXPECT_TRUE(c.remove(m_profile, c.number.c_str()).IsSaved());
    EXPECT_EQ(Field(c.table, c.number.c_str(), "Customer"), "<none>");
    EXPECT_EQ(Stock("GADGET"), c.stockGone);
    EXPECT_TRUE(c.remove(m_profile, c.number.c_str()).IsSaved());  // gone already: no error
  }
}

TEST_F(OrderRecordingTest, AFailedSaveOrStockMoveLeavesTheOrderAndTheStockAsTheyWere) {
  LSalesDocumentValues values = Values({SalesLine("3", "WIDGET", "Widget", "10")});
  values.number = RecordOrder(values).c_str();
  ASSERT_EQ(Stock("WIDGET"), 7);
  // If any part of this change got through it would show: the quantity would be 5, the line count
  // 2, WIDGET 5 and GADGET 3.
  values.lines = {SalesLine("5", "WIDGET", "Widget", "10"), SalesLine("1", "GADGET", "Gadget", "10")};
  // The two tables fail in turn: first the order's own file cannot be replaced, then the items
  // that carry the stock. Both must end in the same untouched state, and the second pass starts
  // from what the first left.
  for (const char* table : {"/Orders/", "/Items/"}) {
    LSalesDocumentResult result;
    LOperationOutcome outcome;
    {
      LStoreFaultScope fail(LStoreFault::kNoSpace, store_faults::kEveryCall, RenamesInto(table));
      outcome = Record(values, result);
    }
    EXPECT_EQ(outcome.kind, LOutcomeKind::kFailed) << table;
    EXPECT_EQ(Field("Orders", "10000", "Item1Qty"), "3.000000") << table;
    EXPECT_EQ(Field("Orders", "10000", "ItemCount"), "1") << table;
    EXPECT_EQ(Stock("WIDGET"), 7) << table;
    EXPECT_EQ(Stock("GADGET"), 4) << table;
  }
  // A new order whose stock cannot move is not kept.
  values.number.Clear();
  LSalesDocumentResult result;
  {
    LStoreFaultScope fail(LStoreFault::kNoSpace, store_faults::kEveryCall, RenamesInto("/Items/"));
    EXPECT_EQ(Record(values, result).kind, LOutcomeKind::kFailed);
  }
  // The one order is the one recorded at the top of the test.
  EXPECT_EQ(Count("Orders"), 1u);
  EXPECT_EQ(Stock("WIDGET"), 7);
}

TEST_F(OrderRecordingTest, SavedAsRecurringAScheduleTakesTheOrderAndANewOneMakesItsFirstOrder) {
  // A recorded order becomes the parent of a new schedule and stays as it is.
  LSalesDocumentValues values = Values({SalesLine("2", "WIDGET", "Widget", "10")});
  // A fixed order date, because the schedule takes it over as its RecurLast below.
  values.date = "2026-03-02";
  values.number = RecordOrder(values).c_str();
  // The values carry the number of a recorded order, so this save creates a schedule beside it,
  // and the result holds the schedule's number.
  values.exitAction = LSalesExitAction::kRecurring;
  values.recurInterval = 4;
  values.recurStart = "2026-04-01";
  LSalesDocumentResult result;
  ASSERT_TRUE(Record(values, result).IsSaved());
  EXPECT_STREQ(result.number.c_str(), "RCR1");
  EXPECT_EQ(Field("OrdersRecurring", "RCR1", "RecurParentOrder"), "10000");
  EXPECT_EQ(Field("OrdersRecurring", "RCR1", "RecurLast"), "2026-03-02");
  EXPECT_EQ(Field("OrdersRecurring", "RCR1", "RecurInterval"), "4");
  // The recurring fields belong to the schedule alone; the order exists but has no such field.
  EXPECT_EQ(Field("Orders", "10000", "RecurInterval"), "<absent>");
  EXPECT_EQ(Stock("WIDGET"), 8);  // saving a schedule moves no stock

  // A new order saved as recurring: its draft goes, the schedule makes one order, which takes stock.
  LSalesDocumentValues fresh = Values({SalesLine("3", "WIDGET", "Widget", "10")});
  fresh.exitAction = LSalesExitAction::kDraft;
  ASSERT_TRUE(Record(fresh, result).IsSaved());
  // Naming the draft lets the save remove it. The number is copied before the next Record call,
  // which overwrites the shared result.
  fresh.number = result.number;
  fresh.exitAction = LSalesExitAction::kRecurring;
  fresh.newOrder = true;
  // A start of today is already due, so the first order is made during the save itself.
  fresh.recurStart = Today().c_str();
  ASSERT_TRUE(Record(fresh, result).IsSaved());
  // For a new order the result names the order that was made, not the schedule RCR2 as in the
  // first half.
  EXPECT_STREQ(result.number.c_str(), "10001");
  EXPECT_EQ(Field("OrdersDrafts", fresh.number.c_str(), "Customer"), "<none>");
  EXPECT_EQ(Field("Orders", "10001", "Item1Qty"), "3.000000");
  EXPECT_NE(Field("OrdersRecurring", "RCR2", "RecurLast"), "<absent>");
  // The earlier order holds 2 and the new one 3, so 10 - 5 = 5 remain.
  EXPECT_EQ(Stock("WIDGET"), 5);
}

// The schedule form's save from the draft the order form saved: a new order's schedule makes its
// first order only once its start is due; the schedule of a recorded order names it as its parent
// and makes none; the drafts go; a draft that is gone is refused at the start.
TEST_F(OrderRecordingTest, AScheduleSavedFromTheFormsDraftMakesItsFirstOrderOnlyWhenDue) {
  LSalesDocumentResult result;
  // Stores a draft of the given quantity and returns its number as a copy, since the captured
  // result is overwritten by the schedule saves that follow.
  auto draft = [&](const char* qty) {
    LSalesDocumentValues values = Values({SalesLine(qty, "WIDGET", "Widget", "10")});
    values.exitAction = LSalesExitAction::kDraft;
    EXPECT_TRUE(Record(values, result).IsSaved());
    return std::string(result.number.c_str());
  };
  const LTime now = time(nullptr);
  LRecurringScheduleValues schedule;
  schedule.interval = 2;
  // Far enough ahead not to be due at the time passed in, so the schedule is stored without making
  // an order.
  schedule.start = "2099-01-01";
  const std::string later = draft("1");
  ASSERT_TRUE(SaveSalesOrderDraftAsRecurring(m_profile, later.c_str(), "", "", schedule, now, result).IsSaved());
  EXPECT_STREQ(result.number.c_str(), "RCR1");
  EXPECT_EQ(Field("OrdersDrafts", later.c_str(), "Customer"), "<none>");
  EXPECT_EQ(Count("Orders"), 0u);

  // Due today: the only difference from the first save that matters, and it is what makes the
  // order.
  schedule.start = Today().c_str();
  const std::string due = draft("2");
  ASSERT_TRUE(SaveSalesOrderDraftAsRecurring(m_profile, due.c_str(), "", "", schedule, now, result).IsSaved());
  EXPECT_EQ(Count("Orders"), 1u);
  // Only the due order of 2 holds stock; the draft of 1 that became a future schedule took none.
  EXPECT_EQ(Stock("WIDGET"), 8);

  // The form opened on the recorded order: its copy becomes a schedule whose parent it is.
  const std::string recorded = RecordOrder(Values({SalesLine("1", "GADGET", "Gadget", "10")}));
  // The quantity differs from the recorded order's line, and the draft is a separate document, so
  // the link between the two comes only from the order number passed to the save.
  const std::string copy = draft("3");
  ASSERT_TRUE(
      SaveSalesOrderDraftAsRecurring(m_profile, copy.c_str(), "", recorded.c_str(), schedule, now, result).IsSaved());
  EXPECT_EQ(Field("OrdersRecurring", result.number.c_str(), "RecurParentOrder"), recorded);
  // One order from the due schedule and one recorded by hand. The start is still today, yet naming
  // a parent keeps this schedule from making an order of its own.
  EXPECT_EQ(Count("Orders"), 2u);

  // This draft was used up by the save above. The refusal points at the start field of the
  // schedule form, so the form can show the message there.
  const LOperationOutcome gone = SaveSalesOrderDraftAsRecurring(m_profile, copy.c_str(), "", "", schedule, now, result);
  EXPECT_EQ(gone.kind, LOutcomeKind::kRefused);
  EXPECT_STREQ(gone.field, "RecurStart");
}

// ---- Refusals and questions: nothing is written before they are answered.

struct OrderRecordingRefusalCase {
  const char* name;
  void (*change)(LSalesDocumentValues&);
  int32_t control;
  const char* message;
};

TEST_F(OrderRecordingTest, WrongValuesAreRefusedInOrderAndNothingIsWritten) {
  // Each case spoils one value of an otherwise complete form. Text of only spaces or line breaks
  // counts as blank, as the customer and ship-to cases show, and the ship-to address is checked
  // with the same-as-billing choice switched off.
  const std::vector<OrderRecordingRefusalCase> cases = {
      {"no date", [](LSalesDocumentValues& v) { v.date.Clear(); }, kSalesControlDate, "Please enter a valid order date."},
      {"no customer", [](LSalesDocumentValues& v) { v.customer = "  "; }, kSalesControlCustomer,
       "Please enter the customer name."},
      {"no lines", [](LSalesDocumentValues& v) { v.lines.clear(); }, kSalesControlLines,
       "A blank invoice cannot be saved. Fill in at least one line in the list."},
      {"quantity", [](LSalesDocumentValues& v) { v.lines[0].quantity = "two"; }, kSalesControlLines,
       "Please enter a valid item quantity."},
      {"notes", [](LSalesDocumentValues& v) { v.notes.AssignText(std::string(1025, 'n').c_str()); },
       kSalesControlNotes, "Notes text is too long."},
      {"ship to", [](LSalesDocumentValues& v) { v.sameAsBilling = false; v.shipToAddress.AssignText(" \n"); },
       kSalesControlShipTo, "Please enter a valid shipping address."},
  };
  for (const OrderRecordingRefusalCase& c : cases) {
    // The customer and the item code are both unknown on purpose: a save that wrote anything
    // before refusing would leave a new customer or item, which the checks after the loop would
    // find.
    LSalesDocumentValues values = Values({SalesLine("1", "UNKNOWN", "Never made", "4.00")}, "New Customer");
    c.change(values);
    LSalesDocumentResult result;
    const LOperationOutcome outcome = Record(values, result);
    EXPECT_TRUE(outcome.IsRefused()) << c.name;
    EXPECT_EQ(outcome.control, c.control) << c.name;
    EXPECT_STREQ(outcome.message.c_str(), c.message) << c.name;
  }
  EXPECT_EQ(Count("Orders"), 0u);
  EXPECT_EQ(Field("Customers", "New Customer", "Balance"), "<none>");
  EXPECT_EQ(Field("Items", "UNKNOWN", "Description"), "<none>");
  // The whole counter record is still missing, so a refused save does not use up an order number
  // either.
  EXPECT_EQ(Field("Misc", "Order", "Number"), "<none>");
}

TEST_F(OrderRecordingTest, QuestionsComeBeforeAnyWriteAndTheirAnswersAreHonoured) {
  LSalesDocumentValues values = Values({SalesLine("2", "WIDGET", "Widget", "10")});
  values.number = RecordOrder(values).c_str();
  ASSERT_TRUE(SetExistingRecordText(m_profile.m_orders->Folder(), "10000", "Status", "1"));

  // An invoiced order recorded again.
  values.lines[0].quantity = "4";
  LSalesDocumentResult result;
  LAnswers answers;
  // No answers yet, so the first open question comes back. The caller adds the answer to the set
  // and calls again with the same values.
  LOperationOutcome outcome = Record(values, result, answers);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kOrderAlreadyInvoiced);
  EXPECT_STREQ(outcome.title.c_str(), "Record order");
  // Here a no means stop: the outcome is cancelled and the stored quantity stays at 2.
  answers.Set(LQuestion::kOrderAlreadyInvoiced, false);
  EXPECT_EQ(Record(values, result, answers).kind, LOutcomeKind::kCancelled);
  EXPECT_EQ(Field("Orders", "10000", "Item1Qty"), "2.000000");

  // The customer box renamed to a name no customer has: no creates a new customer, the old one
  // stays.
  answers.Set(LQuestion::kOrderAlreadyInvoiced, true);
  // The invoiced question stays answered with yes in the same set, so the save gets past it and
  // stops at the next one.
  values.customer = "Acme Ltd";
  outcome = Record(values, result, answers);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoiceCustomerName);
  EXPECT_STREQ(outcome.yesButton.c_str(), "Change the name of the customer 'Acme' to 'Acme Ltd'");
  EXPECT_EQ(Field("Customers", "Acme Ltd", "Balance"), "<none>");
  // Unlike the question before, a no here does not cancel: the save goes on with a new customer.
  answers.Set(LQuestion::kInvoiceCustomerName, false);
  // A changed term shows that the new customer's record takes its payment terms from this order.
  values.paymentTerms = 1;
  ASSERT_TRUE(Record(values, result, answers).IsSaved());
  EXPECT_EQ(Field("Orders", "10000", "Customer"), "Acme Ltd");
  // Recording an invoiced order again keeps it invoiced.
  EXPECT_EQ(Field("Orders", "10000", "Status"), "1");
  EXPECT_EQ(Field("Customers", "Acme Ltd", "PaymentTerms"), "1");
  EXPECT_EQ(Field("Customers", "Acme", "Balance"), "0");

  // The stock warning.
  SetMisc("Options", "WarnAboutQty", "1");
  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  // The order of 2 would leave 4 - 2 = 2, below the warning level of 3. The stock covers the
  // order, so this is a question and not a refusal.
  ASSERT_TRUE(SetExistingRecordText(items.c_str(), "GADGET", "WarnQuantity", "3"));
  LSalesDocumentValues low = Values({SalesLine("2", "GADGET", "Gadget", "10")});
  outcome = Record(low, result);
  ASSERT_TRUE(outcome.IsQuestion());
  EXPECT_EQ(outcome.question, LQuestion::kInvoiceStockWarning);
  EXPECT_EQ(Stock("GADGET"), 4);
}

TEST_F(OrderRecordingTest, RecordedNumbersFollowThePrefixAndSkipNumbersOnFile) {
  // The prefix is joined to the number with a dash. Although it has the letters of a draft number,
  // the order is recorded as an ordinary one.
  SetMisc("Order", "NumberPrefix", "dft");
  LSalesDocumentValues values = Values({SalesLine("1", "WIDGET", "Widget", "10")});
  // The values are passed as const and keep their empty number, so each RecordOrder call in this
  // test makes a new order.
  EXPECT_EQ(RecordOrder(values), "dft-10000");
  SetMisc("Order", "NumberPrefix", "");
  // The counter is set to a number that the record imported below already occupies. The save must
  // step over 10005 to 10006 and leave the counter at 10007, or it would overwrite the imported
  // order.
  SetMisc("Order", "Number", "10005");
  LShortString orders(m_profile.m_orders->Folder());
  LDataRecord imported;
  imported.Bind(orders.c_str(), "10005");
  imported.SetString("Customer", "Bolt");
  ASSERT_TRUE(imported.Commit());
  EXPECT_EQ(RecordOrder(values), "10006");
  EXPECT_EQ(Field("Misc", "Order", "Number"), "10007");
}

// A typed number records a new order or quote under it, once: a number on file or a draft or
// recurring number is refused and nothing is written.
TEST_F(OrderRecordingTest, ATypedNumberIsRecordedOnceAndRefusedWhenTaken) {
  // Orders and quotes go through the same steps. The second pass also shows that numbers are
  // separate per table: SO-7 is accepted for a quote although an order already has it.
  for (const LDocumentKind kind : {LDocumentKind::kOrder, LDocumentKind::kQuote}) {
    const bool order = kind == LDocumentKind::kOrder;
    const char* table = order ? "Orders" : "Quotes";
    auto record = [&](const char* typed, LSalesDocumentResult& result) {
      LSalesDocumentValues values = Values({SalesLine("2", "WIDGET", "Widget", "10")});
      values.typedNumber = typed;
      return order ? RecordSalesOrder(m_profile, values, LAnswers(), result)
                   : RecordQuote(m_profile, values, LAnswers(), result);
    };
    LSalesDocumentResult result;
    // The typed number is trimmed before it is used or compared.
    ASSERT_TRUE(record(" SO-7 ", result).IsSaved()) << table;
    EXPECT_STREQ(result.number.c_str(), "SO-7");
    EXPECT_EQ(Field(table, "SO-7", "Item1Qty"), "2.000000");
    EXPECT_EQ(Field("Misc", order ? "Order" : "Quote", "Number"), "<absent>") << table;  // no number was taken

    const struct {
      const char* typed;
      const char* message;
    } refused[] = {
        {"SO-7", order ? "The number you have entered conflicts with an existing order. Please enter a different number."
                       : "The number you have entered conflicts with an existing quote. Please enter a different number."},
        {"dft3", "The number you have entered is kept for drafts and recurring documents. Please enter a different number."},
    };
    // Lower-case "dft3" is caught too, so the check on reserved numbers ignores case. Both
    // refusals point at the number control.
    for (const auto& c : refused) {
      const LOperationOutcome outcome = record(c.typed, result);
      EXPECT_TRUE(outcome.IsRefused()) << table << " " << c.typed;
      EXPECT_EQ(outcome.control, kSalesControlNumber);
      EXPECT_STREQ(outcome.message.c_str(), c.message);
    }
    EXPECT_EQ(Count(table), 1u);
  }
  EXPECT_EQ(Stock("WIDGET"), 8);  // the order's; the quote took none
}

// Quotes take no stock, so their lines are not held against it even with the stock warnings on.
TEST_F(OrderRecordingTest, AQuoteMayAskForMoreThanTheStockWhileAnOrderMayNot) {
  SetMisc("Options", "WarnAboutQty", "1");
  LSalesDocumentResult result;
  // 25 asked for with 10 in stock. For an order with warnings on this is a refusal that no answer
  // can lift, while stock that merely falls below its warning level only raises a question.
  const LSalesDocumentValues values = Values({SalesLine("25", "WIDGET", "Widget", "10")});
  ASSERT_TRUE(RecordQuote(m_profile, values, LAnswers(), result).IsSaved());
  EXPECT_EQ(Field("Quotes", result.number.c_str(), "Item1Qty"), "25.000000");
  const LOperationOutcome outcome = RecordSalesOrder(m_profile, values, LAnswers(), result);
  EXPECT_TRUE(outcome.IsRefused());
  EXPECT_STREQ(outcome.message.c_str(),
               "Managed item quantity is greater than current inventory quantity.\nWIDGET [Widget] 10.00 unit(s) left");
  EXPECT_EQ(Count("Orders"), 0u);
  EXPECT_EQ(Stock("WIDGET"), 10);
}

// ---- The quotes an order names.

TEST_F(OrderRecordingTest, TheQuoteLinkMarksAndReopensQuotes) {
  // Both quotes start open, with Status 0; Status 1 means that an order names the quote.
  const std::string q1 = RecordedQuote("Acme", "1"), q2 = RecordedQuote("Acme", "2");
  LSalesDocumentValues values = Values({SalesLine("1", "WIDGET", "Widget", "10")});
  values.quoteLink = q1.c_str();
  values.loadedQuotes = q1.c_str();
  values.number = RecordOrder(values).c_str();
  EXPECT_EQ(Field("Quotes", q1.c_str(), "Status"), "1");
  EXPECT_EQ(Field("Orders", values.number.c_str(), "QuoteNumber"), q1);

  // The link moved to the other quote.
  values.quoteLink = q2.c_str();
  values.loadedQuotes = q2.c_str();
  // The values carry the number 10000, so this replaces the link of the same order. The old quote
  // must reopen, because no order names it any more.
  ASSERT_EQ(RecordOrder(values), "10000");
  EXPECT_EQ(Field("Quotes", q1.c_str(), "Status"), "0");
  EXPECT_EQ(Field("Quotes", q2.c_str(), "Status"), "1");

  // A second order of the same quote: deleting one keeps the quote ordered, deleting the last
  // reopens it.
  LSalesDocumentValues second = values;
  // Clearing the number turns the copy into a new order that keeps the link, so two orders now
  // name the second quote.
  second.number.Clear();
  const std::string other = RecordOrder(second);
  DeleteSalesOrder(m_profile, other.c_str());
  EXPECT_EQ(Field("Quotes", q2.c_str(), "Status"), "1");
  DeleteSalesOrder(m_profile, "10000");
  EXPECT_EQ(Field("Quotes", q2.c_str(), "Status"), "0");
}

// ---- Quotes.

TEST_F(OrderRecordingTest, AQuoteIsDraftedRecordedReopenedAndRecordedAgainWithoutMovingStock) {
  // The line names its own tax, Reduced at 5 %, instead of the default Sales Tax, so the checks
  // below can tell which of the two was applied.
  LSalesDocumentValues values = Values({SalesLine("4", "WIDGET", "Widget", "10.00", "Reduced")});
  values.exitAction = LSalesExitAction::kDraft;
  LSalesDocumentResult result;
  ASSERT_TRUE(RecordQuote(m_profile, values, LAnswers(), result).IsSaved());
  EXPECT_STREQ(result.number.c_str(), "DFT1");
  EXPECT_EQ(Field("QuotesDrafts", "DFT1", "IsDraft"), "1");

  ASSERT_TRUE(LoadSalesDocumentValues(m_profile, LDocumentKind::kQuote, "DFT1", values));
  values.exitAction = LSalesExitAction::kRecord;
  ASSERT_TRUE(RecordQuote(m_profile, values, LAnswers(), result).IsSaved());
  EXPECT_STREQ(result.number.c_str(), "10000");
  EXPECT_EQ(result.total, 4200);  // 40.00 + 5 %
  EXPECT_EQ(Field("Quotes", "10000", "IsDraft"), "0");
  EXPECT_EQ(Field("Quotes", "10000", "Item1TaxName"), "Reduced");
  EXPECT_EQ(Field("Quotes", "10000", "TaxAmountName1"), "Reduced");
  EXPECT_EQ(Field("Quotes", "10000", "TaxAmount1"), "200");
  // Quotes store no payment terms, though the form values they share with orders have a field for
  // them.
  EXPECT_EQ(Field("Quotes", "10000", "PaymentTerms"), "<absent>");
  EXPECT_EQ(Field("QuotesDrafts", "DFT1", "Customer"), "<none>");
  EXPECT_EQ(Field("Misc", "Quote", "DraftNumber"), "1");
  EXPECT_EQ(Stock("WIDGET"), 10);

  // Recorded again under its own number; an exempt quote keeps its Total untaxed.
  ASSERT_TRUE(LoadSalesDocumentValues(m_profile, LDocumentKind::kQuote, "10000", values));
  values.taxExempt = true;
  ASSERT_TRUE(RecordQuote(m_profile, values, LAnswers(), result).IsSaved());
  EXPECT_STREQ(result.number.c_str(), "10000");
  EXPECT_EQ(Field("Quotes", "10000", "Total"), "4000");
  // An exempt quote drops its tax amounts as well; the count goes to 0 and the total falls from
  // 4200 to 4000.
  EXPECT_EQ(Field("Quotes", "10000", "TaxAmountCountCombined"), "0");
  EXPECT_EQ(Count("Quotes"), 1u);
  EXPECT_EQ(Field("Misc", "Quote", "PreferredMethod"), "4");

  // A changed rate shows on the recorded quote, not on a draft.
  LQuoteRecord quote;
  ASSERT_TRUE(quote.Load(m_profile.m_quotes->Folder(), "10000"));
  ASSERT_TRUE(SetExistingRecordText(m_profile.m_quotes->Folder(), "10000", "TaxRate", "0"));
  // The record was changed on file, so it is loaded again before the rates are compared.
  ASSERT_TRUE(quote.Load(m_profile.m_quotes->Folder(), "10000"));
  EXPECT_FALSE(QuoteTaxRatesChanged(m_profile, quote));
  // The text is URL-encoded: %20 is a space and %2F a slash. Sales Tax stays at 8.25 and only
  // Reduced moves, from 5 to 6, which is the tax on the quote's line. The change is reported
  // although the quote was last recorded as exempt.
  WriteMisc(m_business, "Tax",
            "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
            "&TaxName2=Reduced&TaxRate2=6.000000%2F0.000000%2F0");
  EXPECT_TRUE(QuoteTaxRatesChanged(m_profile, quote));
}

TEST_F(OrderRecordingTest, DeletingAQuoteClearsItsNumberInRecordedDocumentsOnly) {
  const std::string quote = RecordedQuote("Acme", "1");
  LSalesDocumentValues values = Values({SalesLine("1", "WIDGET", "Widget", "10")});
  values.quoteLink = quote.c_str();
  const std::string order = RecordOrder(values);
  // The values still have no number, so this stores a separate draft that names the same quote,
  // beside the recorded order.
  values.exitAction = LSalesExitAction::kDraft;
  LSalesDocumentResult draft;
  ASSERT_TRUE(Record(values, draft).IsSaved());
  LDataRecord invoice;
  // The two invoices are written directly, since only their QuoteNumber matters: one among the
  // recorded invoices, one among the drafts.
  invoice.Bind(m_profile.m_invoices->Folder(), "INV1");
  invoice.SetString("QuoteNumber", quote.c_str());
  ASSERT_TRUE(invoice.Commit());
  invoice.Bind(m_profile.m_draftInvoices->Folder(), "DFT5");
  invoice.SetString("QuoteNumber", quote.c_str());
  ASSERT_TRUE(invoice.Commit());

  DeleteQuote(m_profile, quote.c_str());
  EXPECT_EQ(Field("Quotes", quote.c_str(), "Customer"), "<none>");
  // The field is emptied, not removed: it reads as empty text and not as "<absent>".
  EXPECT_EQ(Field("Orders", order.c_str(), "QuoteNumber"), "");
  EXPECT_EQ(Field("Invoices", "INV1", "QuoteNumber"), "");
  EXPECT_EQ(Field("OrdersDrafts", draft.number.c_str(), "QuoteNumber"), quote);
  EXPECT_EQ(Field("InvoicesDrafts", "DFT5", "QuoteNumber"), quote);
  EXPECT_TRUE(DeleteQuote(m_profile, "NOPE").IsSaved());  // nothing to delete, and no error
  EXPECT_EQ(Count("Orders"), 1u);
}

}  // namespace

// ---- Forms that remember what they showed.

// The window's OK on a stored draft, with what its form showed: a field another save changed
// meanwhile and the form did not is kept; one both changed refuses the save, naming it. The draft
// exit action reaches the draft save through the window's OK without merging twice.
TEST_F(OrderRecordingTest, AFormSaveKeepsAnotherSavesChangesAndRefusesTheFieldsBothChanged) {
  LSalesDocumentValues values = Values({SalesLine("2", "WIDGET", "Widget", "10.00")});
  values.exitAction = LSalesExitAction::kDraft;
  const std::string draft = RecordOrder(values);
  // Opens the draft as a form would. LRememberForm keeps what was shown in formBase, and a later
  // save compares against it to tell which fields this form changed. The ASSERT inside returns
  // only from the lambda, so the test itself would carry on after a failed load.
  const auto open = [&](LSalesDocumentValues& form) {
    ASSERT_TRUE(LoadSalesDocumentValues(m_profile, LDocumentKind::kOrder, draft.c_str(), form));
    LRememberForm(SalesDocumentFormFields(), draft.c_str(), form, form, form.formBase);
    form.exitAction = LSalesExitAction::kDraft;
  };
  LSalesDocumentValues mine, theirs;
  // Both forms open on the same stored state before either saves; otherwise the second would
  // already have the first one's changes in its base.
  open(mine);
  open(theirs);
  theirs.notes = "Ring first";
  LSalesDocumentResult result;
  ASSERT_TRUE(Record(theirs, result).IsSaved());
  mine.lines[0].quantity = "5";
  // The notes in this form are stale, but they equal its base, so they count as unchanged and the
  // stored "Ring first" survives. The quantity differs from the base and is written.
  ASSERT_TRUE(Record(mine, result).IsSaved());
  LSalesDocumentValues stored;
  ASSERT_TRUE(LoadSalesDocumentValues(m_profile, LDocumentKind::kOrder, draft.c_str(), stored));
  EXPECT_STREQ(stored.notes.c_str(), "Ring first");
  // Compared as a number because the stored text need not read "5".
  EXPECT_EQ(strtod(stored.lines[0].quantity.c_str(), nullptr), 5.0);

  // Opened again so that both bases match the merged draft; with the old bases the first round's
  // changes would count as conflicts.
  open(mine);
  open(theirs);
  theirs.notes = "Theirs";
  theirs.lines[0].quantity = "6";
  ASSERT_TRUE(Record(theirs, result).IsSaved());
  mine.notes = "Mine";
  mine.lines[0].quantity = "7";
  // The second form now records instead of saving a draft, which shows that a conflict also stops
  // the step from draft to order: no order is made and no stock moves.
  mine.exitAction = LSalesExitAction::kRecord;
  const LOperationOutcome refused = Record(mine, result);
  EXPECT_EQ(refused.kind, LOutcomeKind::kRefused);
  EXPECT_STREQ(refused.message.c_str(),
               "Another user changed the Comments and Items of this draft order since you opened it. Nothing was "
               "saved: open the draft order again to see their changes.");
  EXPECT_EQ(Count("Orders"), 0u);
  EXPECT_EQ(Stock("WIDGET"), 10);
}

// ---- What a new document's form opens with.

TEST_F(OrderRecordingTest, NewDocumentsTakeTheirTermsAndExemptionFromTheSettings) {
  struct Case {
    const char* terms;  // PaymentTerms of Misc Invoice and Misc Order; empty for none
    int invoiceTerms, orderTerms;
  };
  // Values 0 to 2 are taken as they are for an invoice, while an order turns 0 into 1. A missing
  // value, or one out of range such as 5, falls back to 2 for both.
  const Case cases[] = {{"", 2, 2}, {"0", 0, 1}, {"1", 1, 1}, {"2", 2, 2}, {"5", 2, 2}};
  LTime noon = 0;
  // A fixed day at noon, so the expected date does not depend on when the test runs.
  LParseDateTime(&noon, "2024-03-05", "12:00:00");
  for (const Case& c : cases) {
    // The first character decides whether settings exist at all. Without them the terms record is
    // written empty, the days fall back to 30 and the form is not exempt; with them the days are
    // 14 and the exemption is on.
    const std::string terms = *c.terms ? std::string("PaymentTerms=") + c.terms + "&PaymentTermsDays=14" : "";
    WriteMisc(m_business, "Invoice", terms);
    WriteMisc(m_business, "Order", terms);
    WriteMisc(m_business, "Tax", *c.terms ? "DefaultExempt=1" : "");
    const int days = *c.terms ? 14 : 30;
    LInvoiceValues invoice;
    FillNewDocumentDefaults(m_profile, LDocumentKind::kInvoice, noon, invoice);
    EXPECT_STREQ(invoice.date.c_str(), "2024-03-05");
    EXPECT_EQ(invoice.paymentTerms, c.invoiceTerms) << c.terms;
    EXPECT_EQ(invoice.paymentTermsDays, days) << c.terms;
    EXPECT_EQ(invoice.taxExempt, *c.terms != 0) << c.terms;
    LSalesDocumentValues order;
    FillNewSalesDocumentDefaults(m_profile, noon, order);
    EXPECT_STREQ(order.date.c_str(), "2024-03-05");
    EXPECT_EQ(order.paymentTerms, c.orderTerms) << c.terms;
    EXPECT_EQ(order.paymentTermsDays, days) << c.terms;
    EXPECT_EQ(order.taxExempt, *c.terms != 0) << c.terms;
    // A credit note is checked only for its date and exemption.
    LInvoiceValues note;
    FillNewDocumentDefaults(m_profile, LDocumentKind::kCreditNote, noon, note);
    EXPECT_STREQ(note.date.c_str(), "2024-03-05");
    EXPECT_EQ(note.taxExempt, *c.terms != 0) << c.terms;
  }
}
