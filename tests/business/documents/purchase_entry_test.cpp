/*
 * Records purchase orders and supplier bills through the entry functions and checks what reaches
 * the tables: documents, item stock, supplier balances and ledger accounts. A test seeds records
 * with Write, fills an order or bill struct, hands it to RecordPurchaseOrder or RecordBill and
 * reads the stored fields back; one test goes the other way, from a stored bill to its entry
 * values. The number given at the first save stays in the struct, so passing it again changes that
 * document instead of adding one. Refusals and failures are checked by comparing Everything()
 * before and after. Amounts are typed as decimal text but stored in cents: 110.00 becomes 11000.
 */
#include "business/documents/purchase_entry.h"

#include <string>

#include "business/documents/document_deletion.h"
#include "business/documents/purchase_records.h"
#include "business/ledger/chart_of_accounts.h"
#include "tests/contacts/purchases_fixture.h"

namespace {

class PurchaseEntryTest : public LPurchasesTest {
 protected:
  // Builds an order that passes the entry checks, dated today with a single taxed BOLT line, so a
  // test has to change only what it is about. The quantity goes in as text with six decimals, 10
  // as "10.000000", while the tests later overwrite it with short forms such as "8".
  LPurchaseOrderValues Order(const char* supplier, double quantity, const char* price) {
    LPurchaseOrderValues values;
    values.supplier = supplier;
    values.date = m_today.c_str();
    values.address.AssignText("1 Mill Lane");
    LInvoiceLine line;
    line.quantity = std::to_string(quantity).c_str();
    line.code = "BOLT";
    line.description.AssignText("Bolts");
    line.unitPrice = price;
    line.taxName = "VAT";
    values.lines.push_back(line);
    return values;
  }
};

TEST_F(PurchaseEntryTest, AStockClientQueuesWhatAnOrderChangesOfItsItems) {
  Write("Items", "BOLT", "Description=Bolts&ManageInventory=1&Quantity=5");
  BecomeStockClient();
  LPurchaseOrderValues order = Order("Acme Supplies", 10, "10.00");
  ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
  // The queue holds the change in quantity, not the new stock level: 10 ordered is +10, although
  // the item now stands at 15.
  EXPECT_EQ(TakeStockQueue(), (std::map<std::string, double>{{"BOLT", 10}}));
  // Recorded again with 8: one change of the difference.
  order.lines[0].quantity = "8";
  ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
  // Only the correction is here, 8 - 10 = -2, so the earlier take must have emptied the queue. The
  // item itself follows both changes: 5 + 10 - 2 = 13.
  EXPECT_EQ(TakeStockQueue(), (std::map<std::string, double>{{"BOLT", -2}}));
  EXPECT_EQ(Text("Items", "BOLT", "Quantity"), "13.000000");
}

TEST_F(PurchaseEntryTest, AnOrderIsRecordedRaisesStockAndBecomesAReceivedBill) {
  Write("Items", "BOLT", "Description=Bolts&ManageInventory=1&Quantity=5");
  LPurchaseOrderValues order = Order("Acme Supplies", 10, "10.00");
  LOperationOutcome outcome = RecordPurchaseOrder(m_profile, order, {});
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_STREQ(order.number.c_str(), "10000");
  // A recorded order must not leave a draft behind under the first draft number.
  EXPECT_FALSE(Exists("POrdersDrafts", "DFT1"));
  EXPECT_EQ(Number("POrders", "10000", "Total"), 11000);  // 100.00 and 10 % tax
  EXPECT_EQ(Number("POrders", "10000", "TaxAmount1"), 1000);
  EXPECT_EQ(Text("Items", "BOLT", "Quantity"), "15.000000");
  // The unknown supplier was created with the vendor address, and knows its last order.
  const auto suppliers = Snapshot("Suppliers");
  ASSERT_EQ(suppliers.size(), 1u);
  // The supplier's key was chosen by the save, so it is read from the table and used for the later
  // balance and due date checks.
  const std::string key = suppliers.begin()->first;
  EXPECT_EQ(Text("Suppliers", key.c_str(), "FullAddress"), "1 Mill Lane");
  EXPECT_EQ(Text("Suppliers", key.c_str(), "LastOrder"), "10000");

  // Re-recording with 8 delivered takes the old stock back first: 5 + 8.
  order.lines[0].quantity = "8";
  ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
  EXPECT_EQ(Text("Items", "BOLT", "Quantity"), "13.000000");
  // 8 at 10.00 is 80.00, and 10 % tax makes 88.00. This total is what the bill below has to reach.
  EXPECT_EQ(Number("POrders", "10000", "Total"), 8800);

  // Linked into a bill: the tax becomes a tax-paid line, the rest a line on the last purchase
  // account, and the bill balances at the order's total.
  LBillEntryValues bill = Bill("Acme Supplies", "");
  bill.linkedOrders.push_back(LShortString("10000"));
  // The bill starts with an empty amount; this call fills in both the amount and the allocation
  // lines from the linked order, so it has to run before RecordBill.
  AddLinkedOrderLines(m_profile, bill);
  EXPECT_STREQ(bill.amount.c_str(), "88.00");
  ASSERT_EQ(bill.lines.size(), 2u);
  EXPECT_STREQ(bill.lines[0].account.c_str(), "6110");
  EXPECT_STREQ(bill.lines[0].amount.c_str(), "80.00");
  EXPECT_STREQ(bill.lines[1].account.c_str(), "2200");
  EXPECT_STREQ(bill.lines[1].amount.c_str(), "8.00");
  outcome = ::RecordBill(m_profile, bill, {});
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_STREQ(bill.number.c_str(), "PRC10000");
  // Status "1" marks the order as received and "0" as open. Recording the bill sets it, and
  // deleting the bill at the end sets it back.
  EXPECT_EQ(Text("POrders", "10000", "Status"), "1");
  EXPECT_EQ(Text("Bills", "PRC10000", "LinkedPONumbers"), "10000");
  // The supplier's balance counts what is owed as positive, while the payables account carries the
  // same sum as a credit, below zero. The three postings cancel out: -8800 + 8000 + 800 = 0.
  EXPECT_EQ(Balance(key.c_str()), 8800);
  EXPECT_EQ(Text("Suppliers", key.c_str(), "OldestDue"), DateAfter(30));
  EXPECT_EQ(Field("2100", "TotalBalance"), -8800);
  EXPECT_EQ(Field("6110", "TotalBalance"), 8000);
  EXPECT_EQ(Field("2200", "TotalBalance"), 800);
  ExpectBooksAgree();

  // A billed order stays received when its total changes, and cannot be billed again.
  order.lines[0].quantity = "9";
  // The order's total moves away from the billed 88.00 here, to 9 x 10.00 plus tax = 99.00. The
  // status has to follow the bill that links the order, not a match of the totals.
  ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
  EXPECT_EQ(Text("POrders", "10000", "Status"), "1");
  LBillEntryValues again = Bill("Acme Supplies", "");
  again.linkedOrders.push_back(LShortString("10000"));
  AddLinkedOrderLines(m_profile, again);
  // Taken after the lines are added, so the comparison covers the refused RecordBill call alone.
  const auto before = Everything();
  outcome = ::RecordBill(m_profile, again, {});
  EXPECT_TRUE(outcome.IsRefused());
  EXPECT_STREQ(outcome.message.c_str(), "Payment for this purchase order is already done.");
  EXPECT_EQ(Everything(), before);

  // Deleting the bill opens the order again.
  DeleteDocumentAndReapplyPayments(LDocumentKind::kBill, "PRC10000", &m_profile);
  EXPECT_EQ(Text("POrders", "10000", "Status"), "0");
}

TEST_F(PurchaseEntryTest, OrderChecksRefuseInOrderAndWriteNothing) {
  Write("Misc", "Company", "ClosedToDateEnabled=1&ClosedToDate=" + DateAfter(-3));
  struct Case {
    const char* label;
    // A plain function pointer, so the lambdas cannot capture the fixture. The date before the
    // closed date is therefore passed in as past: five days ago, against books closed up to three
    // days ago.
    void (*change)(LPurchaseOrderValues&, const std::string& past);
    int control;
    const char* message;
  } cases[] = {
      {"no date", [](LPurchaseOrderValues& v, const std::string&) { v.date = "2026-02-30"; }, 213,
       "Please enter a valid order date."},
      {"closed", [](LPurchaseOrderValues& v, const std::string& past) { v.date = past.c_str(); }, 213,
       "Entered date is prior to the closed date. Please disable the closed-to-date feature to enter for the "
       "specified date."},
      {"no supplier", [](LPurchaseOrderValues& v, const std::string&) { v.supplier = "  "; }, 108,
       "Please enter the supplier name."},
      {"negative quantity", [](LPurchaseOrderValues& v, const std::string&) { v.lines[0].quantity = "-1"; }, 143,
       "Item quantity cannot be negative."},
      {"no lines", [](LPurchaseOrderValues& v, const std::string&) { v.lines.clear(); }, 143,
       "A blank purchase order cannot be saved. Fill in at least one line in the list."},
      {"long notes", [](LPurchaseOrderValues& v, const std::string&) { v.notes.AssignText(std::string(1025, 'n').c_str()); },
       154, "Notes text is too long."},
  };
  // One snapshot serves all the cases. A refused order that wrote anything, even just the new
  // supplier Acme or a used-up number, would fail its own case and the ones after it.
  const auto before = Everything();
  for (const Case& c : cases) {
    // Built afresh for each case, so that a single fault is present at a time and no change
    // carries over to the next.
    LPurchaseOrderValues order = Order("Acme", 1, "1.00");
    c.change(order, DateAfter(-5));
    const LOperationOutcome outcome = RecordPurchaseOrder(m_profile, order, {});
    EXPECT_TRUE(outcome.IsRefused()) << c.label;
    EXPECT_EQ(outcome.control, c.control) << c.label;
    EXPECT_STREQ(outcome.message.c_str(), c.message) << c.label;
    EXPECT_EQ(Everything(), before) << c.label;
  }
  // Notes of exactly 1024 bytes are taken; a draft is saved without checks and moves no stock.
  LPurchaseOrderValues order = Order("Acme", 1, "1.00");
  order.notes.AssignText(std::string(1024, 'n').c_str());
  // A blank supplier is refused above for a recorded order, so this save succeeding shows that a
  // draft skips the check.
  order.supplier = "";
  order.saveAsDraft = true;
  ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
  EXPECT_STREQ(order.number.c_str(), "DFT1");
  EXPECT_EQ(Text("POrdersDrafts", "DFT1", "IsDraft"), "1");
}

// Bills worked by hand: what each posts, account by account, with tax paid tracked and not.
TEST_F(PurchaseEntryTest, BillsPostWhatTheirLinesAndTaxSay) {
  Write("Suppliers", "1", "Name=Acme");
  struct Case {
    const char* label;
    bool trackTax;
    const char* amount;
    // Each line is account, amount before tax, tax choice and whether it is a credit. "Default"
    // stands for the business's default rate, 10 % here, so it shares one tax posting with "VAT":
    // 1.00 on 10.00 and 2.00 on 20.00 post as 300.
    std::vector<LBillAllocationLine> lines;
    // Change per account in cents, debits positive and credits negative; each set adds up to zero.
    std::map<std::string, int64_t> postings;
  } cases[] = {
      {"tax tracked", true, "110.00", {{"6110", "100.00", "Default", false}}, {{"2100", -11000}, {"6110", 10000}, {"2200", 1000}}},
      {"tax not tracked", false, "110.00", {{"6110", "110.00", "Default", false}}, {{"2100", -11000}, {"6110", 11000}}},
      {"a credit line", true, "100.00", {{"6110", "150.00", "None", false}, {"4910", "50.00", "None", true}},
       {{"2100", -10000}, {"6110", 15000}, {"4910", -5000}}},
      {"two lines at one rate", true, "33.00",
       {{"6110", "10.00", "VAT", false}, {"6110", "20.00", "Default", false}}, {{"2100", -3300}, {"6110", 3000}, {"2200", 300}}},
  };
  int64_t expectedBalance = 0;
  // The books are not reset between cases, so balances are compared with running sums. After the
  // four bills, account 2100 stands at -11000 - 11000 - 10000 - 3300 = -35300.
  std::map<std::string, int64_t> totals;
  for (const Case& c : cases) {
    Write("Misc", "Options", std::string("DefAccount7Number=2100&TrackTaxPaid=") + (c.trackTax ? "1" : "0"));
    LBillEntryValues bill = Bill("Acme", c.amount);
    bill.lines = c.lines;
    const LOperationOutcome outcome = ::RecordBill(m_profile, bill, {});
    ASSERT_TRUE(outcome.IsSaved()) << c.label << ": " << outcome.message.c_str();
    for (const auto& [account, amount] : c.postings) totals[account] += amount;
    // The payable posting is negative, so subtracting it raises what is owed: 0 - (-11000) = 11000
    // after the first bill.
    expectedBalance -= c.postings.at("2100");
    // Goes through every account posted to so far, not just this case's, so a bill that touches an
    // account it should leave alone is caught too.
    for (const auto& [account, amount] : totals) EXPECT_EQ(Field(account.c_str(), "TotalBalance"), amount) << c.label << " " << account;
    EXPECT_EQ(Balance("1"), expectedBalance) << c.label;
  }
  EXPECT_EQ(Snapshot("Bills").size(), 4u);
  EXPECT_EQ(Text("Bills", "PRC10000", "TaxAmount1"), "1000");
  ExpectBooksAgree();

  // Editing a bill keeps its number and reference and replaces its posting and its Total.
  LBillEntryValues edit = Bill("Acme", "55.00");
  // Setting a number on file is what turns this into a change of the first bill. Tax paid is still
  // tracked from the last case, so 50.00 at the default rate posts 5.00 of tax.
  edit.number = "PRC10000";
  Line(edit, "6110", "50.00", "Default");
  ASSERT_TRUE(::RecordBill(m_profile, edit, {}).IsSaved());
  EXPECT_STREQ(edit.number.c_str(), "PRC10000");
  // The first bill's tax is put on, taken back and replaced by 500; the last case's 300 stays,
  // which gives 800.
  EXPECT_EQ(Field("2200", "TotalBalance"), 1000 - 1000 + 500 + 300);
  // 35300 - 11000 + 5500 = 29800: the old amount must leave the supplier's balance before the new
  // one is added.
  EXPECT_EQ(Balance("1"), expectedBalance - 11000 + 5500);
  ExpectBooksAgree();
}

// A stored bill reads back as its entry form shows it: the due date from the supplier's days when
// it has none, shipping before the items, item amounts less their discounts only where the
// business shows discounts, and the taxes as lines of their own unless tax paid is tracked.
TEST_F(PurchaseEntryTest, AStoredBillReadsBackAsItsEntryFormShowsIt) {
  // The item comes to 2 x -15.00 = -30.00, or -27.00 once its 10 % discount counts, and being
  // negative it reads back as a credit line. The shipping of 11.00 includes its tax: 10.00 and
  // 1.00 at 10 %, or the full 11.00 when the bill is exempt.
  const std::string kBill =
      "Supplier=Acme&Date=2024-03-01&Total=2000&ReferenceText=R-7&Notes=Spring&ItemCount=1&Item1Account=6110&"
      "Item1Qty=2.000000&Item1UnitValue=-1500&Item1Discount=10.000000&ShippingCosts=1100&ShippingTax=1";
  struct Case {
    const char* label;
    const char* options;  // Misc Options
    const char* extra;    // more fields of the bill
    // Handed straight to ReadBillEntryValues, which is why the options of these cases do not set
    // tax tracking.
    bool tracked;
    const char* dueDate;
    // account, amount and tax choice of each line, a credit's amount marked "-", joined by "; ";
    // an exempt bill's shipping keeps its rate's name but carries no tax
    const char* lines;
  } cases[] = {
      {"tracked, discounts shown", "DefAccount7Number=2100&DefAccount8Number=6110&DontShowDiscountColumn=0",
       "&PaymentTerms=2&BillPaymentTermsDays=10", true, "2024-03-11", "6110 $10.00 VAT; 6110 -$27.00 Default"},
      {"not tracked, discounts ignored", "DefAccount7Number=2100&DefAccount8Number=6110",
       "&DueDate=2024-04-02&TaxAmount1=250", false, "2024-04-02",
       "6110 $10.00 ; 2200 $1.00 ; 6110 -$30.00 ; 2200 $2.50 "},
      {"exempt, cash on delivery", "DefAccount7Number=2100&DefAccount8Number=6110", "&PaymentTerms=1&TaxRate=1",
       true, "", "6110 $11.00 VAT; 6110 -$30.00 None"},
  };
  for (const Case& c : cases) {
    Write("Misc", "Options", c.options);
    Write("Bills", "PRC500", kBill + c.extra);
    LBillRecord bill;
    ASSERT_TRUE(bill.Load(m_profile.m_bills->Folder(), "PRC500")) << c.label;
    LBillEntryValues values;
    ReadBillEntryValues(m_profile, bill, c.tracked, 100, values);
    bill.Reset();
    EXPECT_STREQ(values.supplier.c_str(), "Acme") << c.label;
    EXPECT_STREQ(values.date.c_str(), "2024-03-01") << c.label;
    EXPECT_STREQ(values.dueDate.c_str(), c.dueDate) << c.label;
    EXPECT_STREQ(values.payableAccount.c_str(), "Payables") << c.label;
    EXPECT_STREQ(values.reference.c_str(), "R-7") << c.label;
    EXPECT_STREQ(values.memo.c_str(), "Spring") << c.label;
    LShortString money;
    m_profile.FormatMoney(2000, money);
    EXPECT_STREQ(values.amount.c_str(), money.c_str()) << c.label;
    std::string lines;
    for (const LBillAllocationLine& line : values.lines) {
      if (!lines.empty()) lines += "; ";
      // A credit's amount is positive in the line and only the flag tells it apart, so the minus
      // sign is added here. A line without a tax choice ends in a space, as the expected text
      // does.
      lines += std::string(line.account.c_str()) + " " + (line.credit ? "-" : "") + line.amount.c_str() + " " +
               line.taxName.c_str();
    }
    EXPECT_EQ(lines, c.lines) << c.label;
  }
}

TEST_F(PurchaseEntryTest, BillChecksRefuseInOrderAndWriteNothing) {
  Write("Misc", "Company", "ClosedToDateEnabled=1&ClosedToDate=" + DateAfter(-3));
  struct Case {
    const char* label;
    void (*change)(LBillEntryValues&);
    int control;
    // Null marks the one case that is answered with a question before it is refused.
    const char* message;
  } cases[] = {
      {"out of balance", [](LBillEntryValues& v) { v.amount = "120.00"; }, 116,
       "You need to allocate the payment amount. The payment amount is 120.00 and you have allocated 110.00."},
      {"line amount", [](LBillEntryValues& v) { v.lines[0].amount = "1O0"; }, 116, "Please enter a valid amount."},
      {"unknown account", [](LBillEntryValues& v) { v.lines[0].account = "9999"; }, 116, "Select account."},
      {"amount", [](LBillEntryValues& v) { v.amount = "abc"; }, 110, "Please enter an amount."},
      {"closed date", [](LBillEntryValues& v) { v.date = "2000-01-01"; }, 106, nullptr},
      {"payable", [](LBillEntryValues& v) { v.payableAccount = kCreateAccountItem; }, 108, "Select account."},
      {"payable unknown", [](LBillEntryValues& v) { v.payableAccount = "Nowhere"; }, 108, "Select account."},
      {"memo", [](LBillEntryValues& v) { v.memo.Clear(); }, 114, "Please enter a transaction description."},
      {"supplier", [](LBillEntryValues& v) { v.supplier = " "; }, 125, "Select a supplier."},
  };
  const auto before = Everything();
  for (const Case& c : cases) {
    LBillEntryValues bill = Bill("Acme", "110.00");
    // 100.00 plus 10 % tax allocates exactly the bill's 110.00, so the unchanged bill balances and
    // each case fails only for what it changes.
    Line(bill, "6110", "100.00", "Default");
    c.change(bill);
    LOperationOutcome outcome = ::RecordBill(m_profile, bill, {});
    if (!c.message) {
      // More than a year ago: asked first; answered no, cancelled; answered yes, refused as closed.
      ASSERT_TRUE(outcome.IsQuestion()) << c.label;
      EXPECT_EQ(outcome.question, LQuestion::kRecordOldDate);
      LAnswers no, yes;
      no.Set(LQuestion::kRecordOldDate, false);
      EXPECT_EQ(::RecordBill(m_profile, bill, no).kind, LOutcomeKind::kCancelled);
      yes.Set(LQuestion::kRecordOldDate, true);
      // Agreeing to the old date settles that question alone; the closed date check still runs
      // afterwards and refuses.
      outcome = ::RecordBill(m_profile, bill, yes);
      EXPECT_EQ(outcome.control, c.control);
      EXPECT_TRUE(outcome.IsRefused());
    } else {
      EXPECT_TRUE(outcome.IsRefused()) << c.label;
      EXPECT_EQ(outcome.control, c.control) << c.label;
      EXPECT_STREQ(outcome.message.c_str(), c.message) << c.label;
    }
    EXPECT_EQ(Everything(), before) << c.label;
  }
}

TEST_F(PurchaseEntryTest, ABillThatCannotBePostedLeavesEverythingAsItWas) {
  Write("Suppliers", "1", "Name=Acme");
  LBillEntryValues bill = Bill("Acme", "110.00");
  Line(bill, "6110", "100.00", "Default");
  ASSERT_TRUE(::RecordBill(m_profile, bill, {}).IsSaved());
  // The tax paid account is gone: neither a new bill nor a change of this one can post.
  Write("Misc", "Tax", "TaxSystem=1&TaxName1=VAT&TaxRate1=10.000000/0.000000/0&DefaultRate=1&TaxAccountPaid1=Gone");
  // Taken once the tax setting is broken, so that the setting itself does not show up as a
  // difference.
  const auto before = Everything();
  LBillEntryValues other = Bill("Acme", "22.00");
  Line(other, "6110", "20.00", "Default");
  LOperationOutcome outcome = ::RecordBill(m_profile, other, {});
  // Failed, not refused: the entry passes its checks and the posting is what goes wrong, so
  // whatever was written by then has to be undone.
  EXPECT_EQ(outcome.kind, LOutcomeKind::kFailed);
  // The struct must not keep a number for a bill that was never stored, or the next try would be
  // taken for a change of an existing bill.
  EXPECT_TRUE(other.number.IsEmpty());
  EXPECT_EQ(Everything(), before);
  // This struct still carries the number from its successful save, so the second attempt is a
  // change, whose old posting must survive when the new one fails.
  bill.amount = "55.00";
  bill.lines[0].amount = "50.00";
  outcome = ::RecordBill(m_profile, bill, {});
  EXPECT_EQ(outcome.kind, LOutcomeKind::kFailed);
  EXPECT_EQ(Everything(), before);
  // Still the first bill's 110.00: neither 0, with the old posting removed, nor 5500, with the new
  // one half applied.
  EXPECT_EQ(Balance("1"), 11000);
  ExpectLedgerInvariants();
}

}  // namespace
