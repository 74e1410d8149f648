// The bill and the bill payment entered twice on one business: in headless Chromium on the pages of
// the real `quillmere -service`, and in the desktop's bill entry window and Pay Bills (headless
// backend) in this process. The two bills and the two payments are equal field for field but for
// their numbers, the bills each pays and the references of their postings; each adds the same
// postings to the same accounts, and the independent journal tool agrees with the accounts. A
// purchase order of a stocked item entered the same two ways gives two equal orders but their
// numbers, each raising the stock by its quantity.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "business/setup/new_business.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "tests/app/service_browser_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/progress_window.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/bill_payment_window.h"
#include "windows/purchases/purchase_order_window.h"

namespace {

namespace B = LBillEntryIds;
namespace P = LBillPaymentIds;

class PurchaseWindowsParityBrowserTest : public LServiceBrowserTest {
 protected:
  static LWindow* Modal() {
    LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
    return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
  }
  // Every record of table as field -> value, by key.
  static std::map<std::string, std::map<std::string, std::string>> Records(LProfile& profile, const char* table) {
    std::map<std::string, std::map<std::string, std::string>> out;
    LShortString folder;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(folder, table));
    LDataTableScan scan(folder.c_str());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      auto& fields = out[scan.Record().Key()];
      for (const LDataField* field = scan.Record().FirstField(); field; field = field->m_next)
        if (!field->m_deleted && !field->m_binary) fields[field->m_name] = field->m_value.c_str();
    }
    return out;
  }
  // The fields of a that differ from b's, less the ones named.
  static std::vector<std::string> Differences(std::map<std::string, std::string> a, std::map<std::string, std::string> b,
                                              std::initializer_list<const char*> skip) {
    for (const char* field : skip) {
      a.erase(field);
      b.erase(field);
    }
    std::vector<std::string> out;
    for (const auto& [field, value] : a)
      if (!b.count(field) || b[field] != value) out.push_back(field + "=" + value + " / " + (b.count(field) ? b[field] : "<absent>"));
    for (const auto& [field, value] : b)
      if (!a.count(field)) out.push_back(field + " <absent> / " + value);
    return out;
  }
};

TEST_F(PurchaseWindowsParityBrowserTest, ABillAndItsPaymentEnteredInTheWindowsAndInChromiumAreEqual) {
  AddWebUser("user@example.com", kLPrivUser);
  LInstallBusinessSetUp();
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type, cash] :
         {std::tuple{"1110", "Bank", 1, true}, {"2110", "Accounts Payable", 2, false}, {"6110", "Rent", 5, false}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, cash);
    ASSERT_TRUE(LChangeMiscRecord(profile, kMiscOptions, [](LDataRecord& options) {
      options.SetString("DefAccount7Number", "2110");
      options.SetString("TrackTaxPaid", "0");
      options.SetString("LastAccountPurchases", "Rent");
    }));
    LDataRecord supplier;
    supplier.CreateIn(profile.m_suppliers->Folder());
    supplier.SetString("Name", "Acme");
    ASSERT_TRUE(supplier.Commit());
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("bill_parity.mjs", base, {});
  EXPECT_NE(seen.find("\"bill\":\"recorded\""), std::string::npos) << seen;
  EXPECT_NE(seen.find("\"payment\":\"recorded\""), std::string::npos) << seen;
  StopService();

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  const auto webBills = Records(profile, "Bills");
  const auto webPayments = Records(profile, "BillPayments");
  ASSERT_EQ(webBills.size(), 1u);
  ASSERT_EQ(webPayments.size(), 1u);

  // The same in the desktop's windows.
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  LInstallProgressWindow();
  backend.ScriptModalStep([&] {
    LWindow* w = Modal();
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    LComboBoxSetText(w, B::kSupplier, "Acme");
    w->SendCommandNow(B::kCmdSupplierChanged, 0);
    LSetControlText(w, B::kReference, "INV-9");
    LSetControlText(w, B::kAmount, "220.00");
    w->SendCommandNow(B::kCmdAmountLeft, 0);
    w->SendCommandNow(B::kAdd, 0);
    backend.ScriptAlertAnswer(0);
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->BubbleTipText(), "");
    w->SendCommandNow(kLCmdCancel, 0);
  });
  ShowNewBillWindow(nullptr, profile);
  backend.ScriptModalStep([&] {
    LWindow* w = Modal();
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    LSetControlText(w, P::kAmount, "220.00");
    w->SendCommandNow(P::kCmdAmountEdited, 0);
    LPullDownSelectText(w, P::kMethod, "Cash");
    LPullDownSelectText(w, P::kAccount, "Bank");
    LSetControlText(w, P::kReference, "T-220");
    backend.ScriptAlertAnswer(0);
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->BubbleTipText(), "");
    w->SendCommandNow(kLCmdCancel, 0);
  });
  LShortString key;
  (void)RunBillPaymentDlg(nullptr, profile, key, "Acme", "");
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);

  auto bills = Records(profile, "Bills");
  auto payments = Records(profile, "BillPayments");
  ASSERT_EQ(bills.size(), 2u);
  ASSERT_EQ(payments.size(), 2u);
  for (const auto& [number, fields] : webBills) bills.erase(number);
  for (const auto& [number, fields] : webPayments) payments.erase(number);
  ASSERT_EQ(bills.size(), 1u);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(Differences(webBills.begin()->second, bills.begin()->second, {"JournalTxnRef"}), std::vector<std::string>{});
  EXPECT_EQ(Differences(webPayments.begin()->second, payments.begin()->second, {"JournalTxnRef", "BillNumber"}),
            std::vector<std::string>{});
  // Each bill is paid by its own payment, in full.
  EXPECT_EQ(webBills.begin()->second.at("Total"), "22000");
  EXPECT_EQ(Records(profile, "Bills")[bills.begin()->first]["AmountPaid"], "22000");
  ExpectBooksAgree(profile);
}

TEST_F(PurchaseWindowsParityBrowserTest, APurchaseOrderEnteredInTheWindowAndInChromiumIsEqual) {
  AddWebUser("user@example.com", kLPrivUser);
  LInstallBusinessSetUp();
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    ASSERT_TRUE(LChangeMiscRecord(profile, kMiscPOrder, [](LDataRecord& settings) {
      settings.SetString("FirstTimeUse", "0");
    }));
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Get(items.c_str(), "BOLT");
    item.SetString("Description", "Bolt");
    item.SetInt64("Cost", 250);
    item.SetInt("ManageInventory", 1);
    item.SetDouble("Quantity", 5);
    ASSERT_TRUE(item.Commit());
    LDataRecord supplier;
    supplier.CreateIn(profile.m_suppliers->Folder());
    supplier.SetString("Name", "Acme");
    ASSERT_TRUE(supplier.Commit());
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("porder_parity.mjs", base, {});
  EXPECT_NE(seen.find("\"order\":\"recorded\""), std::string::npos) << seen;
  StopService();

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  const auto webOrders = Records(profile, "POrders");
  ASSERT_EQ(webOrders.size(), 1u);

  // The same order typed into the desktop's window: the supplier, the tracking reference, the
  // comment, and a grid row whose code, chosen, fills the item's description and cost.
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  LInstallProgressWindow();
  backend.ScriptModalStep([&] {
    auto* w = dynamic_cast<LPurchaseOrderWindow*>(Modal());
    ASSERT_TRUE(w);
    LHeadlessDriver::Settle();
    LComboBoxSetText(w, LPurchaseOrderWindow::kSupplier, "Acme");
    w->SendCommandNow(LPurchaseOrderWindow::kCmdSupplierChanged, 0);
    LSetControlText(w, LPurchaseOrderWindow::kTracking, "TRK-4");
    LSetControlText(w, LPurchaseOrderWindow::kNotes, "Deliver to the yard");
    LItemLinesEditor& lines = *w->Editor();
    lines.AddLine("", "", "", "", 1, 0);
    lines.OnCellChoice(kItemLinesList, 0, kLineCode, 0, "BOLT");
    LHeadlessDriver::Settle();
    lines.SaveLineCells(0);
    (void)lines.OnCellEditEnded(kItemLinesList, 0, kLineQuantity, "4");
    LHeadlessDriver::Settle();
    EXPECT_EQ(lines.CellText(0, kLineDescription), "Bolt");
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->BubbleTipText(), "");
    if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
  });
  (void)OpenPurchaseOrderWindow(nullptr, profile, "", "");
  LHeadlessDriver::Settle();
  LInstallBackend(nullptr);

  auto orders = Records(profile, "POrders");
  ASSERT_EQ(orders.size(), 2u);
  for (const auto& [number, fields] : webOrders) orders.erase(number);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(Differences(webOrders.begin()->second, orders.begin()->second, {}), std::vector<std::string>{});
  EXPECT_EQ(webOrders.begin()->second.at("Item1Code"), "BOLT");
  EXPECT_EQ(Records(profile, "POrdersDrafts").size(), 0u);
  // Each order raised the stock by four.
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord bolt;
  ASSERT_TRUE(bolt.Load(items.c_str(), "BOLT"));
  EXPECT_DOUBLE_EQ(bolt.GetDouble("Quantity"), 13);
}

}  // namespace
