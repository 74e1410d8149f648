/*
 * Posts invoices, payments, orders and stock changes against real record files in a test business,
 * then reads the records back to see what was stored. The fixtures build on one another: the first
 * opens the profile and handles customers, one child adds dated invoices, another adds a Tax
 * record with two rates, and a last one adds stock items. A typical test commits its input
 * records, calls a function under test with the profile, and loads the customer, invoice, draft or
 * item again through small helpers. Many checks concern refusals: after an overflow, a bad rate or
 * a failed save, the balance, the files and the caller's record must be as before. The recurring
 * run recorders and their counter are shared beyond a single test, so the test that uses them
 * resets both.
 */
#include "business/documents/customer_balance.h"
#include "business/documents/document_recording.h"
#include "business/records/document_numbers.h"
#include "business/documents/item_stock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "business/tax/document_totals.h"
#include "business/tax/tax_engine.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "foundation/store/table_scan.h"
#include "tests/helpers/store_faults.h"
#include "tests/business/context/business_fixture.h"
#include "tests/business/tax/job_test_support.h"

namespace {

// Base of the fixtures here. Its readers load a fresh record on each call, so a check sees what is
// stored and not what a test still holds in memory.
class CustomerBalanceTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    // Has to follow the base set-up, since the profile is opened on m_business, which comes from
    // the base class.
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  // Also serves to change the balance of a customer that already exists, because binding to a
  // stored key and committing rewrites that record; the oldest-due test calls it once per case for
  // the same name.
  void AddCustomer(const char* name, int64_t balance) {
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), name);
    customer.SetInt64(kCustomerBalance, balance);
    ASSERT_TRUE(customer.Commit());
  }
  // Returns -999 for a customer that cannot be loaded and 0 for one without a stored balance, so a
  // failed check tells the two apart. Tests should not use -999 as a real balance.
  int64_t Balance(const char* name) {
    LDataRecord customer;
    if (!customer.Load(m_profile.m_customers->Folder(), name)) return -999;
    return customer.GetInt64(kCustomerBalance, 0);
  }
  // A missing field reads as the empty text, a missing customer as a marker text. Expecting ""
  // therefore also proves that the customer exists.
  std::string CustomerText(const char* name, const char* field) {
    LDataRecord customer;
    LShortString value;
    if (!customer.Load(m_profile.m_customers->Folder(), name)) return "<no customer>";
    customer.GetString(field, "", value);
    return value.c_str();
  }
  // Runs the helper twice at once on this business, each with the business folder and its own
  // arguments; both wait for the go file so that their work overlaps. Both must exit 0.
  void RunTwoPeers(const char* helper, const std::vector<std::string>& first,
                   const std::vector<std::string>& second) {
    // One argument list per process: the helper's path, the business folder, then the caller's own
    // arguments.
    std::vector<std::vector<std::string>> argvs;
    for (const auto* args : {&first, &second}) {
      argvs.push_back({LTestHelperPath(helper), m_business});
      argvs.back().insert(argvs.back().end(), args->begin(), args->end());
    }
    // A fatal failure here returns only from this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(LTestRunAtOnce(argvs, m_business + "/go"), (std::vector<int>{0, 0}));
  }
  LProfile m_profile;
};

// Follows one balance through the three kinds of move, so the steps depend on their order: 1000 +
// 250 = 1250, then 1000, 1250 again, and finally 1200.
TEST_F(CustomerBalanceTest, MovesFollowTheSignConventionsAndNeverCreateACustomer) {
  AddCustomer("Acme", 1000);
  LDataRecord invoice;
  invoice.SetString("Customer", "Acme");
  invoice.SetInt64("Total", 250);
  EXPECT_EQ(AddInvoiceToCustomerBalance(m_profile, invoice), LBalanceMove::kMoved);
  EXPECT_EQ(Balance("Acme"), 1250);
  // A credit note applied lowers the balance by its Total, removed raises it again.
  EXPECT_EQ(PostDocumentToCustomerBalance(m_profile, invoice, 1), LBalanceMove::kMoved);
  EXPECT_EQ(Balance("Acme"), 1000);
  EXPECT_EQ(PostDocumentToCustomerBalance(m_profile, invoice, -1), LBalanceMove::kMoved);
  EXPECT_EQ(Balance("Acme"), 1250);
  LDataRecord payment;
  payment.SetString("Customer", "Acme");
  payment.SetInt64("Amount", 50);
  // A payment counts by its Amount, not a Total, and sign 1 lowers the balance: 1250 - 50 = 1200.
  EXPECT_EQ(PostPaymentToCustomerBalance(m_profile, payment, 1), LBalanceMove::kMoved);
  EXPECT_EQ(Balance("Acme"), 1200);

  // Unknown and empty customers: nothing moves and no record appears.
  invoice.SetString("Customer", "Nobody");
  EXPECT_EQ(AddInvoiceToCustomerBalance(m_profile, invoice), LBalanceMove::kNoCustomer);
  EXPECT_FALSE(LRecordExists(m_profile.m_customers->Folder(), "Nobody"));
  // An empty name gets the same answer as an unknown one, and not an error of its own.
  EXPECT_EQ(AddToCustomerBalance(m_profile, "", 5), LBalanceMove::kNoCustomer);
}

TEST_F(CustomerBalanceTest, OverflowingMovesWriteNothing) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  AddCustomer("Big", max - 10);
  // The balance is 10 below the largest value, so 11 is the smallest move that no longer fits.
  EXPECT_EQ(AddToCustomerBalance(m_profile, "Big", 11), LBalanceMove::kOverflow);
  EXPECT_EQ(Balance("Big"), max - 10);
  LDataRecord payment;
  payment.SetString("Customer", "Big");
  // A payment is subtracted, and the smallest int64_t has no positive counterpart. The move must
  // be refused as an overflow before any such negation or sum is stored.
  payment.SetInt64("Amount", std::numeric_limits<int64_t>::min());
  EXPECT_EQ(PostPaymentToCustomerBalance(m_profile, payment, 1), LBalanceMove::kOverflow);
  EXPECT_EQ(Balance("Big"), max - 10);
}

// Balance and payment must agree: a payment that could not be stored may not leave the customer's
// balance lowered. The second half makes the same payment with a usable table, as proof that only
// the save made the first one fail.
TEST_F(CustomerBalanceTest, APaymentThatCannotBeSavedTakesItsBalanceMoveBack) {
  AddCustomer("Acme", 500);
  LDataRecord payment;
  payment.SetString("Customer", "Acme");
  payment.SetInt64("Amount", 200);
  // Bound to a table folder that cannot hold files: the commit fails.
  std::string notAFolder = m_business + "/not-a-folder";
  // A plain file stands where the table folder should be, so no record file can be created beneath
  // it.
  LTestWriteFile(notAFolder, "x");
  payment.Bind(notAFolder.c_str(), "P1");
  payment.SetString("Customer", "Acme");
  payment.SetInt64("Amount", 200);
  EXPECT_FALSE(ApplyPaymentToCustomerBalance(m_profile, payment, true));
  EXPECT_EQ(Balance("Acme"), 500);
  payment.Reset();  // the save fails again; nothing to keep

  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  LDataRecord saved;
  saved.Bind(payments.c_str(), "P2");
  saved.SetString("Customer", "Acme");
  saved.SetInt64("Amount", 200);
  EXPECT_TRUE(ApplyPaymentToCustomerBalance(m_profile, saved, true));
  // The refused payment left 500 behind, so a single move of 200 gives 300; a leftover from the
  // first attempt would show here as 100.
  EXPECT_EQ(Balance("Acme"), 300);
}

// Both processes read, change and write the same customer record. If one wrote back a balance it
// had read before the other's save, that other move would vanish and the balance would fall short
// of the invoices.
TEST_F(CustomerBalanceTest, TwoProcessesRecordingForOneCustomerLoseNoUpdate) {
  AddCustomer("Shared Customer", 0);
  const int count = 80;
  ASSERT_NO_FATAL_FAILURE(RunTwoPeers("invoice_recorder", {"Shared Customer", std::to_string(count), "1000"},
                                      {"Shared Customer", std::to_string(count), "5000"}));

  // The expected balance is summed from the stored invoices instead of being worked out from the
  // arguments. As the customer starts at 0, the two figures must be equal.
  int64_t sum = 0;
  int invoices = 0;
  LDataTableScan scan(m_profile.m_invoices->Folder());
  for (; scan.Record().IsBound(); scan.Next()) {
    sum += scan.Record().GetInt64("Total", 0);
    ++invoices;
  }
  EXPECT_EQ(invoices, 2 * count);
  EXPECT_EQ(Balance("Shared Customer"), sum);
}

TEST_F(CustomerBalanceTest, ListsCustomersAllOrActiveOnly) {
  AddCustomer("A", 0);
  AddCustomer("B", 0);
  LDataRecord inactive;
  inactive.Bind(m_profile.m_customers->Folder(), "C");
  // Only an explicit 0 makes a customer inactive. A and B have no such field and still belong in
  // the active list.
  inactive.SetInt(kCustomerActive, 0);
  ASSERT_TRUE(inactive.Commit());
  LStringListTemplate<char> all, active;
  ListCustomerNames(m_profile, all, false);
  ListCustomerNames(m_profile, active, true);
  EXPECT_EQ(all.Count(), 3u);
  ASSERT_EQ(active.Count(), 2u);
  EXPECT_EQ(active.IndexOf("C"), -1);
}

}  // namespace

namespace {

// Adds invoices with known due dates and a reader for the date that the recalculation stores with
// the customer.
class OldestDueTest : public CustomerBalanceTest {
 protected:
  void AddInvoice(const char* key, const char* customer, int64_t total, const char* date) {
    LDataRecord invoice;
    invoice.Bind(m_profile.m_invoices->Folder(), key);
    invoice.SetString("Customer", customer);
    invoice.SetInt64("Total", total);
    invoice.SetString("Date", date);
    invoice.SetInt("PaymentTerms", 0);  // due on its date
    ASSERT_TRUE(invoice.Commit());
  }
  std::string OldestDue(const char* name) {
    LDataRecord customer;
    LShortString value;
    if (!customer.Load(m_profile.m_customers->Folder(), name)) return "<missing>";
    customer.GetString(kCustomerOldestDue, "<none>", value);
    return value.c_str();
  }
};

// The balance is taken to be the unpaid part of the newest invoices. Names match without regard to
// case, so the three spellings of Acme count together, while the older invoice of Other must not.
TEST_F(OldestDueTest, TheOldestInvoiceWithAnUnpaidPartGivesOldestDue) {
  // Read in another order than their due dates.
  AddInvoice("1", "acme", 300, "2026-05-01");
  AddInvoice("2", "Acme", 100, "2026-03-01");
  AddInvoice("3", "ACME", 200, "2026-04-01");
  AddInvoice("4", "Other", 900, "2026-01-01");
  // Going back from the newest, the invoices are 300 (May), 200 (April) and 100 (March). A balance
  // of 400 covers May and leaves 100 for April, so April is the oldest unpaid; 300 stops at May,
  // and 600 just reaches March. A balance of 601 is more than the invoices add up to, and 0 or
  // less leaves nothing due, so these give an empty date.
  struct Case {
    int64_t balance;
    const char* expected;
  } cases[] = {{400, "2026-04-01"}, {600, "2026-03-01"}, {100, "2026-05-01"}, {300, "2026-05-01"},
               {601, ""},           {0, ""},           {-5, ""}};
  for (const Case& c : cases) {
    // Only the balance is set anew; the due date from the case before is still stored. The cases
    // that expect an empty text thus also show that an old date gets cleared.
    AddCustomer("Acme", c.balance);
    LTestJobWaiter waiter;
    // False means that the job ran to its end; true is the answer of a cancelled one, as the next
    // test shows.
    EXPECT_FALSE(RecalculateCustomerOldestDue(waiter, m_profile, "Acme"));
    EXPECT_EQ(OldestDue("Acme"), c.expected) << c.balance;
  }
}

TEST_F(OldestDueTest, CancellationAndMissingCustomersChangeNothing) {
  AddInvoice("1", "Acme", 100, "2026-03-01");
  AddCustomer("Acme", 100);
  LDataRecord customer;
  customer.Bind(m_profile.m_customers->Folder(), "Acme");
  // A date that no invoice has. A recalculation that went through would replace it with
  // 2026-03-01, so finding it unchanged proves that nothing was written.
  customer.SetString(kCustomerOldestDue, "2020-01-01");
  ASSERT_TRUE(customer.Commit());
  LTestJobWaiter cancelled(1);
  EXPECT_TRUE(RecalculateCustomerOldestDue(cancelled, m_profile, "Acme"));
  EXPECT_EQ(OldestDue("Acme"), "2020-01-01");

  LTestJobWaiter waiter;
  EXPECT_FALSE(RecalculateCustomerOldestDue(waiter, m_profile, "Nobody"));
  EXPECT_FALSE(LRecordExists(m_profile.m_customers->Folder(), "Nobody"));
}

}  // namespace

namespace {

// Adds the Tax record that the totals are worked out from: two rates, 20 % and 5 %, with the first
// one as the default.
class InvoiceTotalsTest : public CustomerBalanceTest {
 protected:
  void SetUp() override {
    CustomerBalanceTest::SetUp();
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
    LDataRecord tax;
    tax.Get(m_misc.c_str(), kMiscTax);
    tax.SetString("TaxName1", "VAT(20%)");
    tax.SetString("TaxRate1", "20.000000/0.000000/0");
    tax.SetString("TaxName2", "VAT(5%)");
    tax.SetString("TaxRate2", "5.000000/0.000000/0");
    tax.SetInt("TaxSystem", 2);
    tax.SetInt("DefaultRate", 1);
    ASSERT_TRUE(tax.Commit());
  }
  static void Line(LDataRecord& doc, int line, double qty, int64_t unit, const char* taxName) {
    const std::string n = std::to_string(line);
    doc.SetDouble(("Item" + n + "Qty").c_str(), qty);
    doc.SetInt64(("Item" + n + "UnitValue").c_str(), unit);
    doc.SetString(("Item" + n + "TaxName").c_str(), taxName);
    doc.SetInt("ItemCount", line);
  }
  static std::string Text(const LDataRecord& r, const char* field) {
    LShortString v;
    r.GetString(field, "<none>", v);
    return v.c_str();
  }
  // Folder of the table that holds the Tax record and the document counters; set in SetUp.
  LShortString m_misc;
};

TEST_F(InvoiceTotalsTest, ARecordedInvoiceIsReTotalledAndMovesItsCustomersBalance) {
  AddCustomer("Acme", 1000);
  LInvoiceRecord invoice;
  invoice.Bind(m_profile.m_invoices->Folder(), "10001");
  invoice.SetString("Customer", "Acme");
  // This old Total counts as already contained in the customer's 1000. Recalculating must
  // therefore move only the difference to the new total of 4547, which is 3547.
  invoice.SetInt64("Total", 1000);
  Line(invoice, 1, 3, 1249, "VAT(20%)");
  Line(invoice, 2, 1, 999, "VAT(5%)");
  // A returned line lowers the taxable amount of its rate before rounding. Rounding line by line
  // would give 749 - 250 = 499 rather than the 500 expected below.
  Line(invoice, 3, -1, 1249, "VAT(20%)");
  invoice.SetInt64("ShippingCosts", 500);
  invoice.SetString("ShippingTaxName", "None");
  ASSERT_TRUE(invoice.Commit());
  bool saved = false;
  ASSERT_EQ(CalculateInvoiceTotals(m_profile, invoice, &saved), kTaxOk);
  EXPECT_TRUE(saved);
  // 20 %: (3747 - 1249) x 0.2 = 499.6 -> 500; 5 %: 49.95 -> 50; shipping 500 untaxed.
  const int64_t total = 3747 - 1249 + 999 + 500 + 50 + 500;
  EXPECT_EQ(invoice.GetInt64("Total", 0), total);
  EXPECT_EQ(Text(invoice, "TaxAmountCount"), "2");
  EXPECT_EQ(Text(invoice, "TaxAmountName1"), "VAT(20%)");
  EXPECT_EQ(Text(invoice, "TaxAmount1"), "500");
  EXPECT_EQ(Text(invoice, "TaxAmountName2"), "VAT(5%)");
  EXPECT_EQ(Text(invoice, "TaxAmount2"), "50");
  EXPECT_EQ(Text(invoice, "TaxAmountCountCombined"), "2");
  EXPECT_FALSE(invoice.IsDirty());
  EXPECT_EQ(Balance("Acme"), 1000 + total - 1000);
  // Unchanged: no commit needed, no second move.
  ASSERT_EQ(CalculateInvoiceTotals(m_profile, invoice), kTaxOk);
  EXPECT_EQ(Balance("Acme"), total);

  // A tax-exempt invoice: the names with zero amounts, no combined list, lines + shipping.
  invoice.SetInt("TaxRate", 1);
  ASSERT_EQ(CalculateInvoiceTotals(m_profile, invoice), kTaxOk);
  // Without the 550 of tax the total falls from 4547 to 3997, and the customer's balance has to
  // follow it down by the same 550.
  EXPECT_EQ(invoice.GetInt64("Total", 0), 3747 - 1249 + 999 + 500);
  EXPECT_EQ(Text(invoice, "TaxAmountCount"), "2");
  EXPECT_EQ(Text(invoice, "TaxAmount1"), "0");
  EXPECT_EQ(Text(invoice, "TaxAmountCountCombined"), "0");
  EXPECT_EQ(Balance("Acme"), 3747 - 1249 + 999 + 500);
}

TEST_F(InvoiceTotalsTest, DraftsMoveNoBalanceAndBadRatesChangeNothing) {
  AddCustomer("Acme", 0);
  LInvoiceRecord draft;
  draft.Bind(m_profile.m_draftInvoices->Folder(), "DFT1");
  draft.SetString("Customer", "Acme");
  Line(draft, 1, 1, 1000, "VAT(20%)");
  ASSERT_EQ(CalculateInvoiceTotals(m_profile, draft), kTaxOk);
  EXPECT_EQ(draft.GetInt64("Total", 0), 1200);
  // The draft has a total of 1200, but the customer owes nothing until it is recorded as an
  // invoice.
  EXPECT_EQ(Balance("Acme"), 0);

  LInvoiceRecord bad;
  bad.Bind(m_profile.m_invoices->Folder(), "10002");
  bad.SetString("Customer", "Acme");
  bad.SetInt64("Total", 77);
  Line(bad, 1, 1, 1000, "VAT(20%)");
  bad.SetInt64("ShippingCosts", 100);
  bad.SetString("ShippingTaxName", "VAT(20%)");
  // The rate's name is valid but its text is not a number, and the calculation must fail as a
  // whole: the old Total of 77 stays and not even the tax on the valid line is written.
  bad.SetString("ShippingTaxRate", "twenty");
  ASSERT_TRUE(bad.Commit());
  EXPECT_NE(CalculateInvoiceTotals(m_profile, bad), kTaxOk);
  EXPECT_EQ(bad.GetInt64("Total", 0), 77);
  EXPECT_FALSE(bad.HasField("TaxAmountCount"));
  EXPECT_EQ(Balance("Acme"), 0);
}

}  // namespace

namespace {

// Recording turns a stored draft into an invoice and updates the customer in the same step:
// balance, oldest due date, last invoice number and salesperson.
TEST_F(InvoiceTotalsTest, RecordingADraftNumbersItAndKeepsTheCustomer) {
  AddCustomer("Acme", 100);
  LDataRecord customer;
  customer.Bind(m_profile.m_customers->Folder(), "Acme");
  // Later than the draft's own due date of 2026-03-01, so recording has to bring the stored date
  // forward.
  customer.SetString(kCustomerOldestDue, "2026-12-01");
  ASSERT_TRUE(customer.Commit());
  customer.Reset();
  LInvoiceRecord draft;
  draft.Bind(m_profile.m_draftInvoices->Folder(), "DFT1");
  draft.SetString("Customer", "Acme");
  draft.SetString("SalesPerson", "Jo");
  draft.SetString("Date", "2026-03-01");
  draft.SetInt("PaymentTerms", 0);
  draft.SetInt64("Total", 1200);
  // The draft must be stored before the call, because recording is given only its number and finds
  // the record in the drafts table.
  ASSERT_TRUE(draft.Commit());
  draft.Reset();

  // Goes in as the draft's number and comes back as the new invoice's number; after a failure it
  // still holds the draft's number.
  LShortString number("DFT1");
  ASSERT_TRUE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
  EXPECT_STRNE(number.c_str(), "DFT1");
  EXPECT_TRUE(LRecordExists(m_profile.m_invoices->Folder(), number.c_str()));
  EXPECT_FALSE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));
  EXPECT_EQ(Balance("Acme"), 1300);
  ASSERT_TRUE(customer.Load(m_profile.m_customers->Folder(), "Acme"));
  EXPECT_EQ(Text(customer, kCustomerOldestDue), "2026-03-01");
  EXPECT_EQ(Text(customer, kCustomerLastInvoice), number.c_str());
  EXPECT_EQ(Text(customer, kCustomerSalesPerson), "Jo");

  // Not a draft: nothing happens.
  LShortString missing("DFT9");
  EXPECT_FALSE(RecordInvoiceFromDraft(m_profile, missing, LDraftAfterRecording::kDelete, ""));
  EXPECT_EQ(Balance("Acme"), 1300);
}

}  // namespace

namespace {

// Covers two separate things: order totals that leave shipping out, and stock that is reduced only
// for items that manage their inventory.
TEST_F(InvoiceTotalsTest, OrdersAreReTotalledWithoutShippingAndStockIsReduced) {
  LOrderRecord order;
  Line(order, 1, 2, 1000, "VAT(20%)");
  order.SetInt64("ShippingCosts", 500);
  order.SetString("ShippingTaxName", "VAT(20%)");
  ASSERT_EQ(CalculateOrderTotals(m_profile, order), kTaxOk);
  // Two at 1000 plus 20 % make 2400. Counting the shipping of 500 and its tax of 100 would have
  // given 3000.
  EXPECT_EQ(order.GetInt64("Total", 0), 2400);
  EXPECT_EQ(Text(order, "TaxAmount1"), "400");

  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord managed, unmanaged;
  managed.Bind(items.c_str(), "W1");
  managed.SetInt("ManageInventory", 1);
  managed.SetString("Quantity", "10");
  ASSERT_TRUE(managed.Commit());
  unmanaged.Bind(items.c_str(), "W2");
  // No ManageInventory field is set here, so the quantity of this item must stay at 10 although
  // the invoice sells 4.
  unmanaged.SetString("Quantity", "10");
  ASSERT_TRUE(unmanaged.Commit());
  managed.Reset();
  unmanaged.Reset();
  LInvoiceRecord invoice;
  invoice.Bind(m_profile.m_invoices->Folder(), "10007");
  Line(invoice, 1, 3, 100, "");
  Line(invoice, 2, 4, 100, "");
  invoice.SetString("Item1Code", "W1");
  invoice.SetString("Item2Code", "W2");
  ASSERT_TRUE(invoice.Commit());
  ReduceStockForDocument(m_profile, LDocumentKind::kInvoice, "10007");
  ASSERT_TRUE(managed.Load(items.c_str(), "W1"));
  ASSERT_TRUE(unmanaged.Load(items.c_str(), "W2"));
  EXPECT_DOUBLE_EQ(managed.GetDouble("Quantity"), 7);
  EXPECT_DOUBLE_EQ(unmanaged.GetDouble("Quantity"), 10);
}

}  // namespace

namespace {

// Adds an Items table to the tax set-up, for orders and invoices whose lines name an item code.
class ItemStockTest : public InvoiceTotalsTest {
 protected:
  void SetUp() override {
    InvoiceTotalsTest::SetUp();
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_items, "Items"));
  }
  void AddItem(const char* code, bool managed, const char* quantity) {
    LDataRecord item;
    item.Bind(m_items.c_str(), code);
    // The field is left out for an unmanaged item, not stored as 0, so the tests cover the case of
    // an absent field.
    if (managed) item.SetInt("ManageInventory", 1);
    item.SetString("Quantity", quantity);
    ASSERT_TRUE(item.Commit());
  }
  double Quantity(const char* code) {
    LDataRecord item;
    if (!item.Load(m_items.c_str(), code)) return -999;
    return item.GetDouble("Quantity");
  }
  LShortString m_items;
};

// The sign passed in gives the direction, and order type 1 reverses it. An item that is unmanaged
// or unknown is passed over without stopping the other lines.
TEST_F(ItemStockTest, OrderStockFollowsTheOrderType) {
  AddItem("W1", true, "10");
  AddItem("W2", false, "10");
  LOrderRecord order;
  Line(order, 1, 3, 100, "");
  Line(order, 2, 4, 100, "");
  Line(order, 3, 5, 100, "");
  order.SetString("Item1Code", "W1");
  order.SetString("Item2Code", "W2");
  order.SetString("Item3Code", "Nothing");
  // The cases build on each other from a stock of 10, with 3 of W1 on the order: 10 - 3 = 7, 7 - 3
  // = 4, then type 1 turns -1 into +3 for 7 and +1 into -3 for 4, and type 0 adds 3 for 7. The
  // null case has to come first, since an OrderType once set stays on the order.
  struct Case {
    const char* orderType;  // null: no OrderType field
    int sign;
    double expected;
  } cases[] = {{nullptr, -1, 7}, {"2", -1, 4}, {"1", -1, 7}, {"1", 1, 4}, {"0", 1, 7}};
  for (const Case& c : cases) {
    if (c.orderType) order.SetString("OrderType", c.orderType);
    AdjustOrderStock(m_profile, order, c.sign);
    EXPECT_DOUBLE_EQ(Quantity("W1"), c.expected) << (c.orderType ? c.orderType : "default") << " " << c.sign;
  }
  EXPECT_DOUBLE_EQ(Quantity("W2"), 10);
  EXPECT_FALSE(LRecordExists(m_items.c_str(), "Nothing"));
}

TEST_F(ItemStockTest, TwoProcessesMovingOneItemsStockLoseNoChange) {
  AddItem("W1", true, "5");
  const int count = 60;
  ASSERT_NO_FATAL_FAILURE(RunTwoPeers("stock_adjuster", {"W1", std::to_string(count), "1"},
                                      {"W1", std::to_string(count), "-3"}));
  // Comes to 5 + 60 - 180 = -115, so stock may fall below zero and is not stopped there. The
  // result is the same however the two processes interleave, provided no change is lost.
  EXPECT_DOUBLE_EQ(Quantity("W1"), 5 + count * 1 - count * 3);
}

}  // namespace

namespace {

// Kept at file scope because the recorder that counts here is a plain function with no test object
// to reach.
int g_recurringRuns = 0;

// Stands in for the real recorder of a recurring run. It writes no document and only changes the
// number, so a test can tell from the result that the call was passed on.
bool RecordTestRun(LProfile&, LShortString& number) {
  ++g_recurringRuns;
  number = "RUN-OF-" + std::string(number.c_str());
  return true;
}

// Takes an order from draft to recorded document to reduced stock, then repeats the recording with
// the draft kept. The second part relies on the counters that the first part left behind.
TEST_F(ItemStockTest, OrdersAreRecordedFromDraftsAndTheirStockReduced) {
  AddItem("W1", true, "10");
  LOrderRecord order;
  Line(order, 1, 4, 100, "");
  order.SetString("Item1Code", "W1");
  ASSERT_TRUE(AssignDraftNumber(&m_profile, LDocumentKind::kOrder, &order));
  EXPECT_STREQ(order.Key(), "DFT1");
  EXPECT_TRUE(LRecordExists(m_profile.m_draftOrders->Folder(), "DFT1"));
  order.Reset();

  LShortString number("DFT1");
  ASSERT_TRUE(RecordOrderFromDraft(m_profile, number, LDraftAfterRecording::kDelete));
  EXPECT_STREQ(number.c_str(), "10000");
  LOrderRecord recorded;
  ASSERT_TRUE(recorded.Load(m_profile.m_orders->Folder(), "10000"));
  EXPECT_EQ(Text(recorded, "Item1Code"), "W1");
  EXPECT_FALSE(LRecordExists(m_profile.m_draftOrders->Folder(), "DFT1"));
  LDataRecord counter;
  ASSERT_TRUE(counter.Load(m_misc.c_str(), "Order"));
  EXPECT_EQ(counter.GetInt("DraftNumber", 0), 1);  // taken and given back
  recorded.Reset();

  ReduceStockForDocument(m_profile, LDocumentKind::kOrder, "10000");
  // The full 10 - 4 = 6 comes from this call alone, so recording the order has not touched the
  // stock itself.
  EXPECT_DOUBLE_EQ(Quantity("W1"), 6);
  ReduceStockForDocument(m_profile, LDocumentKind::kOrder, "99999");  // unknown: nothing
  EXPECT_DOUBLE_EQ(Quantity("W1"), 6);

  // Kept drafts stay; numbers that are no draft record nothing.
  ASSERT_TRUE(AssignDraftNumber(&m_profile, LDocumentKind::kOrder, &order));
  order.Reset();
  number = "DFT1";
  ASSERT_TRUE(RecordOrderFromDraft(m_profile, number, LDraftAfterRecording::kKeep));
  EXPECT_STREQ(number.c_str(), "10001");
  EXPECT_TRUE(LRecordExists(m_profile.m_draftOrders->Folder(), "DFT1"));
  LShortString missing("DFT7");
  EXPECT_FALSE(RecordOrderFromDraft(m_profile, missing, LDraftAfterRecording::kDelete));
  EXPECT_STREQ(missing.c_str(), "DFT7");
}

// A number of a recurring template is not recorded as a draft but handed to the recorder installed
// for its kind. With no recorder, with kSkip, or with no such template, the answer is false and no
// run is made.
TEST_F(InvoiceTotalsTest, RecurringNumbersGoToTheInstalledRecorder) {
  // The casts give both pointers the same type, which a loop over a braced list needs.
  for (const LTableHandle* table : {static_cast<const LTableHandle*>(m_profile.m_recurringInvoices.get()),
                                    static_cast<const LTableHandle*>(m_profile.m_recurringOrders.get())}) {
    LDataRecord templ;
    templ.Bind(table->Folder(), "RCR1");
    templ.SetString("Customer", "Acme");
    templ.SetString("SalesPerson", "Sam");
    ASSERT_TRUE(templ.Commit());
  }
  AddCustomer("Acme", 0);
  // The counter outlives a test, so a repeated run in the same process would otherwise start from
  // the old count.
  g_recurringRuns = 0;
  LShortString number("RCR1");
  EXPECT_FALSE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));  // no recorder installed
  EXPECT_FALSE(RecordOrderFromDraft(m_profile, number, LDraftAfterRecording::kDelete));
  SetRecurringRunRecorders(RecordTestRun, RecordTestRun);
  EXPECT_FALSE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, "", LRecurringNumber::kSkip));  // skipped
  EXPECT_FALSE(RecordOrderFromDraft(m_profile, number, LDraftAfterRecording::kDelete, LRecurringNumber::kSkip));
  EXPECT_EQ(g_recurringRuns, 0);
  EXPECT_EQ(CustomerText("Acme", "SalesPerson"), "");  // no run made, no invoice recorded
  ASSERT_TRUE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
  EXPECT_STREQ(number.c_str(), "RUN-OF-RCR1");
  // The test recorder writes no invoice, so this name can only have come from the template.
  EXPECT_EQ(CustomerText("Acme", "SalesPerson"), "Sam");
  // Has to be set again, because the call before replaced it with the number of the run.
  number = "RCR1";
  ASSERT_TRUE(RecordOrderFromDraft(m_profile, number, LDraftAfterRecording::kDelete));
  EXPECT_EQ(g_recurringRuns, 2);
  number = "RCR2";  // not a template
  EXPECT_FALSE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
  EXPECT_EQ(g_recurringRuns, 2);
  // The recorders are not tied to a profile, so they would stay installed after this test, and the
  // checks for a missing recorder rely on there being none.
  SetRecurringRunRecorders(nullptr, nullptr);
}

// A move that would overflow must hold back the whole operation, both for a draft being recorded
// and for an invoice being recalculated. A customer who does not exist is no such obstacle.
TEST_F(InvoiceTotalsTest, BalancesThatCannotMoveLeaveInvoicesAndDraftsAsTheyWere) {
  const int64_t max = std::numeric_limits<int64_t>::max();
  AddCustomer("Full", max - 10);
  LInvoiceRecord draft;
  ASSERT_TRUE(AssignDraftNumber(&m_profile, LDocumentKind::kInvoice, &draft));
  EXPECT_STREQ(draft.Key(), "DFT1");
  draft.SetString("Customer", "Full");
  draft.SetInt64("Total", 100);
  ASSERT_TRUE(draft.Commit());
  draft.Reset();
  LShortString number("DFT1");
  EXPECT_FALSE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
  EXPECT_STREQ(number.c_str(), "DFT1");
  EXPECT_TRUE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));
  // Even the first record of the scan must be unbound: the refused recording may not leave an
  // invoice behind.
  LDataTableScan none(m_profile.m_invoices->Folder());
  EXPECT_FALSE(none.Record().IsBound());
  EXPECT_EQ(Balance("Full"), max - 10);

  // A recorded invoice whose new Total would overflow its customer's Balance is not re-totalled.
  LInvoiceRecord invoice;
  invoice.Bind(m_profile.m_invoices->Folder(), "10050");
  invoice.SetString("Customer", "Full");
  Line(invoice, 1, 1, 1000, "VAT(20%)");
  ASSERT_TRUE(invoice.Commit());
  const std::string file = std::string(m_profile.m_invoices->Folder()) + "/10050.dat";
  const std::string before = LTestReadFile(file);
  // The new Total of 1200 does not fit above a balance that is 10 below the maximum. The fields
  // already worked out must go from the record in memory as well as stay out of its file.
  EXPECT_EQ(CalculateInvoiceTotals(m_profile, invoice), kTaxOverflow);
  EXPECT_FALSE(invoice.IsDirty());
  EXPECT_FALSE(invoice.HasField("Total"));
  EXPECT_EQ(LTestReadFile(file), before);
  EXPECT_EQ(Balance("Full"), max - 10);

  // A draft for a customer that does not exist is recorded; no customer appears.
  draft.Bind(m_profile.m_draftInvoices->Folder(), "DFT1");
  draft.SetString("Customer", "Nobody");
  ASSERT_TRUE(draft.Commit());
  draft.Reset();
  // The number still reads DFT1, since the failed recording above left it alone, and so it can be
  // used again here.
  ASSERT_TRUE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
  EXPECT_TRUE(LRecordExists(m_profile.m_invoices->Folder(), number.c_str()));
  EXPECT_FALSE(LRecordExists(m_profile.m_customers->Folder(), "Nobody"));
}

// With two rates stored, a line may choose 0 to 3, so 4 is the first choice past the end. A number
// outside that range and a text that is not a whole number or rate give different errors, yet both
// leave the invoice, its file and the balance alone.
TEST_F(InvoiceTotalsTest, UnknownRateChoicesAndMalformedRateTextsChangeNothing) {
  AddCustomer("Acme", 500);
  struct Case {
    const char* what;
    const char* lineRate;    // Item1TaxRate
    const char* taxField;    // a field of the Tax record, set to taxValue
    const char* taxValue;
    LTaxError expected;
  } cases[] = {
      {"a line's choice past the rates", "4", nullptr, nullptr, kTaxUnknownRate},
      {"a negative choice", "-2", nullptr, nullptr, kTaxUnknownRate},
      {"a default rate past the rates", "", "DefaultRate", "3", kTaxUnknownRate},
      {"a line rate text that is no percentage", "abc/0/0", nullptr, nullptr, kTaxMalformedRate},
      {"a line's choice that is no number", "abc", nullptr, nullptr, kTaxMalformedRate},
      {"a line's choice with a fraction", "2.5", nullptr, nullptr, kTaxMalformedRate},
      {"a stored rate that is no percentage", "", "TaxRate1", "twenty/0/0", kTaxMalformedRate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LDataRecord tax;
    tax.Get(m_misc.c_str(), kMiscTax);
    // Keeps the Tax field that this case is about to spoil. It is put back at the end of the
    // round, as the next case would otherwise fail for the wrong reason.
    const LShortString saved = [&] {
      LShortString v;
      if (c.taxField) tax.GetString(c.taxField, "", v);
      return v;
    }();
    if (c.taxField) tax.SetString(c.taxField, c.taxValue);
    ASSERT_TRUE(tax.Commit());
    LInvoiceRecord invoice;
    invoice.Bind(m_profile.m_invoices->Folder(), "10060");
    invoice.SetString("Customer", "Acme");
    invoice.SetInt64("Total", 500);
    Line(invoice, 1, 1, 1000, "VAT(20%)");
    // An empty text makes no choice for the line, so its rate comes from the Tax record; this is
    // how the cases that spoil that record take effect.
    invoice.SetString("Item1TaxRate", c.lineRate);
    ASSERT_TRUE(invoice.Commit());
    const std::string file = std::string(m_profile.m_invoices->Folder()) + "/10060.dat";
    const std::string before = LTestReadFile(file);
    EXPECT_EQ(CalculateInvoiceTotals(m_profile, invoice), c.expected);
    EXPECT_FALSE(invoice.IsDirty());
    EXPECT_EQ(LTestReadFile(file), before);
    EXPECT_EQ(Balance("Acme"), 500);
    if (c.taxField) tax.SetString(c.taxField, saved.c_str());
    ASSERT_TRUE(tax.Commit());
  }
  // The choices that name a rate are accepted: 0 the default, 1 no tax, 3 the second rate.
  LInvoiceRecord invoice;
  // This invoice is not bound to any table, so nothing is posted and only the result code matters.
  Line(invoice, 1, 1, 1000, "");
  Line(invoice, 2, 1, 1000, "");
  Line(invoice, 3, 1, 1000, "");
  invoice.SetString("Item1TaxRate", "0");
  invoice.SetString("Item2TaxRate", "1");
  invoice.SetString("Item3TaxRate", "3");
  EXPECT_EQ(CalculateInvoiceTotals(m_profile, invoice), kTaxOk);
}

}  // namespace

namespace {

// While it lives, every save of a customer record fails (its rename into place).
struct LCustomerSavesFail {
  // The path filter leaves other tables writable, so a test can check that the customer's failed
  // save alone holds the invoice back. The fault ends with the object, which is why it is used
  // inside a block.
  LStoreFaultScope fault{LStoreFault::kReadOnly, 1, {"/Customers/", store_faults::IsRename}};
};

// Invoice and customer must change together. If the customer cannot be saved, the invoice keeps
// its old file, the draft stays a draft and no new invoice appears.
TEST_F(InvoiceTotalsTest, ACustomerThatCannotBeSavedLeavesTheInvoiceAndTheDraftAsTheyWere) {
  AddCustomer("Acme", 700);
  LInvoiceRecord invoice;
  invoice.Bind(m_profile.m_invoices->Folder(), "10070");
  invoice.SetString("Customer", "Acme");
  Line(invoice, 1, 1, 1000, "VAT(20%)");
  ASSERT_TRUE(invoice.Commit());
  LInvoiceRecord draft;
  draft.Bind(m_profile.m_draftInvoices->Folder(), "DFT1");
  draft.SetString("Customer", "Acme");
  draft.SetInt64("Total", 300);
  ASSERT_TRUE(draft.Commit());
  draft.Reset();
  const std::string file = std::string(m_profile.m_invoices->Folder()) + "/10070.dat";
  const std::string before = LTestReadFile(file);
  {
    LCustomerSavesFail failing;
    // Starts as true so that the false below must have been written by the call.
    bool saved = true;
    // The result speaks only of the tax calculation, which succeeded. That nothing was stored is
    // told by saved alone, so a caller has to look at both.
    EXPECT_EQ(CalculateInvoiceTotals(m_profile, invoice, &saved), kTaxOk);
    EXPECT_FALSE(saved);
    EXPECT_FALSE(invoice.IsDirty());
    EXPECT_FALSE(invoice.HasField("Total"));
    LShortString number("DFT1");
    EXPECT_FALSE(RecordInvoiceFromDraft(m_profile, number, LDraftAfterRecording::kDelete, ""));
    EXPECT_STREQ(number.c_str(), "DFT1");
  }
  EXPECT_EQ(LTestReadFile(file), before);
  EXPECT_EQ(Balance("Acme"), 700);
  EXPECT_TRUE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));
  // Exactly one invoice may be found, the one stored at the start; a second would be a remnant of
  // the refused recording.
  LDataTableScan invoices(m_profile.m_invoices->Folder());
  ASSERT_TRUE(invoices.Record().IsBound());
  EXPECT_STREQ(invoices.Record().Key(), "10070");
  invoices.Next();
  EXPECT_FALSE(invoices.Record().IsBound());

  // Once the customer can be saved again, both go through.
  bool saved = false;
  EXPECT_EQ(CalculateInvoiceTotals(m_profile, invoice, &saved), kTaxOk);
  EXPECT_TRUE(saved);
  // The invoice had no Total before, so the whole 1200 is moved, and only once: the failed attempt
  // has left no part of it in the balance.
  EXPECT_EQ(Balance("Acme"), 700 + 1200);
}

}  // namespace
