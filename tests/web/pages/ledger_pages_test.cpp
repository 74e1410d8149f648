// The purchase lists, accounts payable, cash transaction, cheque list and journal entry pages and
// their actions through the real server: filters remembered where the desktop lists read them,
// what a viewer sees and may do, recordings through the business operations, the deletes and the
// void asked first, and forged or hostile submissions that record nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "contacts/bill_payment_entry.h"
#include "contacts/purchase_entry.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/web/pages/purchase_pages_fixture.h"

namespace {

class LedgerPagesTest : public PurchasePagesTest {
 protected:
  // A record of a purchase order table with the fields the list shows; its key.
  std::string AddOrder(const char* table, const char* key, const char* supplier, const char* date, int64_t total) {
    const std::string folder = Table(table);
    LDataRecord order;
    order.Get(folder.c_str(), key);
    order.SetString("Supplier", supplier);
    order.SetString("Date", date);
    order.SetInt64("Total", total);
    EXPECT_TRUE(order.Commit());
    return key;
  }
  std::string PayBills(const char* supplier, const char* amount, const char* date) {
    LBillPaymentValues values;
    values.supplier = supplier;
    values.date = date;
    values.account = "Bank";
    values.method = "Cash";
    values.amount = amount;
    values.userName = "clerk";
    const LOperationOutcome outcome = SaveBillPayment(profile, values, LAnswers());
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return values.number.c_str();
  }
};

// ---- Purchase lists ----

TEST_F(LedgerPagesTest, TheBillListShowsOnePeriodAndSupplierWithWhatIsDueAndRemembersTheFilter) {
  AddSupplier("Acme & Co");
  AddSupplier("<i>Brook</i>");
  const std::string march = RecordBill("Acme & Co", "100.00", "2026-03-10");
  const std::string april = RecordBill("Acme & Co", "40.00", "2026-04-02");
  const std::string brook = RecordBill("<i>Brook</i>", "7.00", "2026-03-11");
  PayBills("Acme & Co", "30.00", "2026-03-20");
  StartServer();
  const std::string user = LogOn("user@example.com"), viewer = LogOn("viewer@example.com");

  const std::string marchList =
      BodyOf(Get("/billlist?filterperiod=1&filterdatestart=2026-03-01&filterdateend=2026-03-31&filtersupplier=All", user));
  EXPECT_TRUE(Has(marchList, ">" + march + "<")) << marchList;
  EXPECT_TRUE(Has(marchList, ">" + brook + "<"));
  EXPECT_FALSE(Has(marchList, ">" + april + "<"));
  EXPECT_TRUE(Has(marchList, "&lt;i&gt;Brook&lt;/i&gt;"));
  EXPECT_FALSE(Has(marchList, "<i>Brook"));
  EXPECT_TRUE(Has(marchList, "$70.00")) << "the March bill still owes 70.00";
  EXPECT_TRUE(Has(marchList, "Past Due")) << "due on its date, long gone";
  EXPECT_TRUE(Has(marchList, "accpayable?type=Recorded&amp;id=" + march));
  EXPECT_TRUE(Has(marchList, "billdelete?type=Recorded&amp;id=" + march));

  // The supplier chosen in the filter bar is stored where the desktop list reads it, and a list
  // opened without a filter in its address shows it.
  EXPECT_EQ(Status(PostAs(user, "/billlistsupplierchange", "supplier=" + Encode("Acme & Co"))), "200");
  EXPECT_EQ(Status(PostAs(user, "/billlistdatechange", "start=2026-03-01&end=2026-03-31")), "200");
  EXPECT_EQ(Options("BillListFilterSupplier"), "Acme & Co");
  EXPECT_EQ(Options("BillListFilterPeriod"), "1");
  const std::string remembered = BodyOf(Get("/billlist", user));
  EXPECT_TRUE(Has(remembered, ">" + march + "<")) << remembered;
  EXPECT_FALSE(Has(remembered, ">" + brook + "<"));
  EXPECT_FALSE(Has(remembered, ">" + april + "<"));

  // A viewer sees the rows but neither the add button nor the delete links, and cannot store a filter.
  const std::string viewed = BodyOf(Get("/billlist?filterperiod=0&filtersupplier=All", viewer));
  EXPECT_TRUE(Has(viewed, ">" + april + "<"));
  EXPECT_FALSE(Has(viewed, "billdelete"));
  EXPECT_FALSE(Has(viewed, "Enter a new Accounts Payable"));
  EXPECT_EQ(Status(PostAs(viewer, "/billlistsupplierchange", "supplier=All")), "403");
  EXPECT_EQ(Options("BillListFilterSupplier"), "Acme & Co");
}

TEST_F(LedgerPagesTest, ThePurchaseOrderAndBillPaymentListsShowTheirKindsAndSuppliers) {
  AddSupplier("Acme");
  AddSupplier("Brook");
  AddOrder("POrders", "PO100", "Acme", "2026-03-01", 1500);
  AddOrder("POrdersDrafts", "DFT7", "Brook", "2026-03-02", 900);
  RecordBill("Acme", "20.00", "2026-03-01");
  RecordBill("Brook", "20.00", "2026-03-01");
  const std::string acmePayment = PayBills("Acme", "20.00", "2026-03-05");
  const std::string brookPayment = PayBills("Brook", "5.00", "2026-03-06");
  StartServer();
  const std::string user = LogOn("user@example.com");
  struct Case {
    const char* address;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {"/porderlist?filterperiod=0&filtersupplier=All", {">PO100<", "$15.00"}, {">DFT7<"}},
      {"/porderlist?type=draft&filterperiod=0&filtersupplier=All", {">DFT7<"}, {">PO100<"}},
      {"/porderlist?type=all&filterperiod=0&filtersupplier=All", {">PO100<", ">DFT7<", "porderdelete?type=all"}, {}},
      {"/porderlist?type=bogus&filterperiod=0", {"There are no items in this list"}, {">PO100<"}},
      {"/billpaymentlist?filterperiod=0&supplier=acme", {"billpaymentdelete?id=" + acmePayment}, {"billpaymentdelete?id=" + brookPayment}},
      {"/billpaymentlist?filterperiod=0&filtersupplier=All", {"billpaymentdelete?id=" + acmePayment, "billpaymentdelete?id=" + brookPayment}, {}},
  };
  for (const Case& c : cases) {
    const std::string page = BodyOf(Get(c.address, user));
    for (const std::string& text : c.shown) EXPECT_TRUE(Has(page, text)) << c.address << " lacks " << text << "\n" << page;
    for (const std::string& text : c.hidden) EXPECT_FALSE(Has(page, text)) << c.address << " shows " << text;
  }
}

TEST_F(LedgerPagesTest, ThePeriodFormsOpenTheirListsAndRefuseBadDates) {
  StartServer();
  const std::string user = LogOn("user@example.com");
  struct Case {
    const char* page;
    std::string fields;
    const char* answer;
  } cases[] = {
      {"/porderlistperiod", "1001=0%24All&1002=&1003=&1004=2%24Draft",
       "porderlist?type=draft&filterperiod=0&filterdatestart=&filterdateend=&filtersupplier=All"},
      {"/billlistperiod", "1001=1%24Custom&1002=2026-03-01&1003=2026-03-01",
       "billlist?&filterperiod=1&filterdatestart=2026-03-01&filterdateend=2026-03-01&filtersupplier=All"},
      {"/billpaymentlistperiod", "1001=6%24This&1002=&1003=2026-03-01", "Invalid dates for the selected period."},
      {"/billlistperiod", "1001=0%24All&1002=2026-03-02&1003=2026-03-01", "End date needs to be after start date."},
  };
  for (const Case& c : cases) {
    const char* button = strstr(c.page, "porder") ? "View Purchase Orders" : strstr(c.page, "payment") ? "View Bill Payments"
                                                                                                  : "View Accounts Payable";
    const std::string reply = Submit(user, c.page, c.fields, button);
    EXPECT_TRUE(Has(reply, c.answer)) << c.page << "\n" << reply;
  }
}

}  // namespace
