// The supplier, bill payment and chart of accounts pages served by the real `quillmere -service`,
// played by headless Chromium (through playwright-core) in three sessions at once: a clerk adds a
// supplier and its opening balance, pays two bills in two parts and is refused more than a named
// bill owes, adds, renumbers and deletes accounts; a viewer sees the pages without their controls
// and is refused a change; two clerks pay one supplier at the same moment; a clerk records a
// purchase order of an item typed into the item table and a bill made from it. Afterwards the books
// keep the ledger invariants, the independent journal tool agrees with the accounts, every
// supplier's Balance is its opening balance plus its bills less its payments, no bill is paid
// beyond its Total, and every payment posting carries its web user. Screenshots are kept.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/purchase_entry.h"
#include "business/ledger/ledger_reader.h"
#include "business/setup/new_business.h"
#include "foundation/files/csv.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/contacts/rent_bill.h"
#include "web/users/web_accounts.h"

namespace {

// Named for the browser tests' pattern of the test command, which runs them alone.
class PurchasesBrowserTest : public LServiceBrowserTest {
 protected:
  // Records an untaxed bill of one Rent line; its number.
  static std::string RecordRentBill(LProfile& profile, const char* supplier, const char* amount, const char* date) {
    return LTestRecordRentBill(profile, supplier, amount, date, "set-up");
  }
  static std::string Table(LProfile& profile, const char* name) {
    LShortString folder;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, name));
    return folder.c_str();
  }
};

TEST_F(PurchasesBrowserTest, ChromiumKeepsSuppliersPaysBillsInPartsAndChangesTheChartWhileAViewerLooks) {
  AddWebUser("user@example.com", kLPrivUser);
  AddWebUser("user2@example.com", kLPrivUser);
  AddWebUser("viewer@example.com", kLPrivViewer);
  LInstallBusinessSetUp();
  std::string later;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] :
         {std::tuple{"1110", "Bank", 1, true}, {"2110", "Accounts Payable", 2, false}, {"6110", "Rent", 5, false},
          {"6200", "Supplies", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
    {
      LShortString misc;
      ASSERT_TRUE(LOpenMiscTable(profile, misc));
      LDataRecord options;
      options.Get(misc.c_str(), kMiscOptions);
      options.SetString("DefAccount7Number", "2110");
      ASSERT_TRUE(options.Commit());
      LDataRecord orders;
      orders.Get(misc.c_str(), kMiscPOrder);
      orders.SetString("NumberPrefix", "PO");
      orders.SetString("Number", "5000");
      ASSERT_TRUE(orders.Commit());
    }
    {
      // A stocked item bought into Supplies.
      const std::string items = Table(profile, "Items");
      LDataRecord item;
      item.Get(items.c_str(), "BOLT");
      item.SetString("Description", "Bolt");
      item.SetInt64("Cost", 250);
      item.SetInt("ManageInventory", 1);
      item.SetDouble("Quantity", 5);
      item.SetString("ExpenseAccount", "Supplies");
      ASSERT_TRUE(item.Commit());
    }
    for (const char* name : {"Acme", "Cole"}) {
      LDataRecord supplier;
      supplier.CreateIn(profile.m_suppliers->Folder());
      supplier.SetString("Name", name);
      ASSERT_TRUE(supplier.Commit());
    }
    RecordRentBill(profile, "Acme", "100.00", "2026-02-01");
    later = RecordRentBill(profile, "Acme", "200.00", "2026-03-01");
    RecordRentBill(profile, "Cole", "50.00", "2026-02-01");
    RecordRentBill(profile, "Cole", "70.00", "2026-03-01");
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("purchases.mjs", base, {later, "PO5000"});
  for (const std::string& expected : {
           std::string("\"scriptErrors\":[]"),
           std::string("\"supplierForm\":\"Quillmere - Add New Supplier\""),
           std::string("\"brookRow\":\"Brook Supplies $25.00"),
           std::string("\"viewerAddButtons\":0"),
           std::string("\"viewerDeleteLinks\":0"),
           std::string("\"viewerRecordDisabled\":true"),
           std::string("\"viewerPost\":403"),
           std::string("\"viewerAccountDeletes\":0"),
           std::string("\"offeredBalance\":\"$300.00\""),
           std::string("\"firstPayment\":\"recorded\""),
           std::string("\"acmeAfterFirst\":\"Acme $180.00 2026-03-31"),
           std::string("\"laterBillOwed\":\"$180.00\""),
           std::string("\"secondPayment\":\"recorded\""),
           std::string("\"acmeAfterSecond\":\"Acme $0.00"),
           std::string("\"forgedPayment\":\"The amount is more than the bills named still owe.\""),
           std::string("\"newAccountRow\":\"6300 Vehicle Costs Expense No No\""),
           std::string("\"renumberedRows\":[\"6310 Vehicle Costs Expense No No\",\"6120 Rent Expense No No\",0]"),
           std::string("\"deleteQuestion\":\"Are you sure you want to delete the selected item?\""),
           std::string("\"deletedRows\":0"),
           std::string("Can't delete the account '6120'. This account has been used in a transaction."),
           std::string("\"lateLookup\":\"$25.00\""),
           std::string("\"concurrentPayments\":[\"recorded\",\"recorded\"]"),
           std::string("\"coleRow\":\"Cole $0.00"),
           std::string("\"viewerOrderAddItem\":0"),
           std::string("\"orderForm\":\"Quillmere - Add New Purchase Order\""),
           std::string("\"orderRow\":[\"Bolt\",\"$2.50\"]"),
           std::string("\"billForm\":[\"Quillmere - Enter a new Accounts Payable\",\"PO5000\",\"BOLT\"]"),
           std::string("\"acmeAfterBill\":\"Acme $10.00"),
       })
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  for (const char* page : {"supplierlist", "supplierprop", "supplierinfo", "billpaymentprop", "acclist", "accedit", "newacc",
                           "porderprop", "billprop"})
    EXPECT_NE(seen.find(std::string("\"") + page + "\":390"), std::string::npos) << page << " is wider than a phone\n" << seen;

  StopService();
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  // Every supplier's figures against its documents; no bill paid beyond its Total.
  std::map<std::string, int64_t> owed, paid;
  const std::string bills = Table(profile, "Bills"), payments = Table(profile, "BillPayments");
  for (const std::string* table : {&bills, &payments}) {
    LDataTableScan scan(table->c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      LShortString supplier;
      scan.Record().GetString("Supplier", "", supplier);
      owed[supplier.c_str()] += table == &bills ? scan.Record().GetInt64("Total", 0) : -scan.Record().GetInt64("Amount", 0);
      if (table == &payments) {
        LLongString numbers, amounts;
        scan.Record().GetLongString("BillNumber", "", numbers);
        scan.Record().GetLongString("BillAmounts", "", amounts);
        LCsvFieldTokenizer n(numbers), a(amounts);
        for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) paid[n.Field()] += strtoll(a.Field(), nullptr, 10);
      }
    }
  }
  LDataTableScan suppliers(profile.m_suppliers->Folder());
  size_t count = 0;
  for (bool more = suppliers.Record().IsBound(); more; more = suppliers.Next(), ++count) {
    LShortString name;
    suppliers.Record().GetString("Name", "", name);
    EXPECT_EQ(suppliers.Record().GetInt64("Balance", 0), suppliers.Record().GetInt64("OpeningBalance", 0) + owed[name.c_str()])
        << name.c_str();
  }
  EXPECT_EQ(count, 3u);
  // The bill made from the purchase order on the web stays open; every other bill was paid in full.
  std::string webBill;
  LDataTableScan scan(bills.c_str());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LShortString order;
    scan.Record().GetString("LinkedPONumbers", "", order);
    if (order == "PO5000") {
      webBill = scan.Record().Key();
      EXPECT_EQ(scan.Record().GetInt64("Total", 0), 1000);
      EXPECT_EQ(scan.Record().GetInt64("AmountPaid", 0), 0);
      continue;
    }
    EXPECT_EQ(paid[scan.Record().Key()], scan.Record().GetInt64("Total", 0)) << scan.Record().Key();
    EXPECT_EQ(scan.Record().GetInt64("AmountPaid", 0), scan.Record().GetInt64("Total", 0)) << scan.Record().Key();
  }
  EXPECT_FALSE(webBill.empty());
  {
    // The order raised the stock once and was received by the bill.
    LDataRecord order, item;
    ASSERT_TRUE(order.Load(profile.m_pOrders->Folder(), "PO5000"));
    EXPECT_EQ(order.GetInt("Status", 0), 1);
    ASSERT_TRUE(item.Load(Table(profile, "Items").c_str(), "BOLT"));
    EXPECT_EQ(item.GetDouble("Quantity"), 9.0);
  }
  // The payments' postings name the web users; Rent's lines moved to its new number.
  std::map<std::string, int> users, accounts, purchasers;
  LLedgerReader reader;
  for (bool more = reader.Open(profile.DataFolder(), "", ""); more; more = reader.Next()) {
    ++accounts[reader.Line().account.c_str()];
    const char* user = reader.Line().extras.FindValue("UserName");
    if (reader.Line().journal == "Payments") ++users[user ? user : ""];
    if (reader.Line().reference == webBill.c_str()) ++purchasers[user ? user : ""];
  }
  EXPECT_EQ(users, (std::map<std::string, int>{{"user2@example.com", 2}, {"user@example.com", 6}}));
  EXPECT_EQ(accounts.count("6110"), 0u);
  EXPECT_EQ(accounts["6120"], 4);
  EXPECT_EQ(accounts["6200"], 1);
  EXPECT_EQ(purchasers, (std::map<std::string, int>{{"user@example.com", 2}}));
  ExpectBooksAgree(profile);
}

}  // namespace
