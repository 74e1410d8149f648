// One customer, one item and one payment entered twice: in the desktop's customer, item and
// payment windows as real GTK windows on the Xvfb display (the texts typed with xdotool), and in
// headless Chromium through the web pages of the real `quillmere -service` on the same books. The
// records are equal field for field but their keys and what names their moment or their user;
// the two payments post the same lines, and the independent journal tool agrees with the ledger
// afterwards.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/setup/new_business.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "platform/views/run_later.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "tests/platform/gtk/test_display.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/property_sheet.h"
#include "windows/sales/customer_payment_window.h"
#include "windows/sales/customer_window.h"
#include "windows/sales/item_window.h"

namespace {

namespace CustomerWindowIds = LCustomerWindowIds;
namespace ItemWindowIds = LItemWindowIds;
namespace CustomerPaymentIds = LCustomerPaymentIds;

class SalesPeersBrowserTest : public LServiceBrowserTest, public LGtkDriver {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
    LServiceBrowserTest::SetUp();
    backend = new LGtkBackend;
    ASSERT_TRUE(backend->Usable());
    LInstallBackend(backend);
  }
  void TearDown() override {
    if (backend) {
      LPumpPendingEvents();
      LInstallBackend(nullptr);
      delete backend;
      backend = nullptr;
    }
    LServiceBrowserTest::TearDown();
  }

  // The business of the program's set-up with its checking account (the payments' default), receivable, income and purchases accounts,
  // the customer Acme with an invoice of 150.00 and the web user.
  std::string SetUpBusiness() {
    AddWebUser("user@example.com", kLPrivUser);
    LInstallBusinessSetUp();
    for (auto [account, description, type] :
         {std::tuple{"1110", "Checking Account", 1}, {"1210", "Accounts Receivable", 1}, {"4000", "General Sales", 4},
          {"4110", "Sales", 4}, {"5000", "General Products Purchased", 5}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, std::string(account) == "1110");
    LProfile profile;
    EXPECT_TRUE(profile.Open(""));
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetInt64("Balance", 0);
    EXPECT_TRUE(customer.Commit());
    EXPECT_TRUE(LChangeMiscRecord(profile, "Payment", [](LDataRecord& r) { r.SetString("FirstTimeUse", "0"); }));
    return RecordAcmeInvoice(profile, "2", "Consulting", "75.00");
  }

  // The stored fields of a record but those that name it, its moment or its user; defaults are
  // what a field missing from the record reads as.
  static std::map<std::string, std::string> Fields(const char* folder, const std::string& key,
                                                   std::map<std::string, std::string> defaults = {}) {
    std::map<std::string, std::string> fields = std::move(defaults);
    LDataRecord record;
    EXPECT_TRUE(record.Load(folder, key.c_str())) << key;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next)
      if (f->IsLive()) fields[f->m_name] = f->m_value.c_str();
    for (const char* own : {"Number", "JournalTxnRef", "Created", "Modified", "UserName", "LastModified"})
      fields.erase(own);
    return fields;
  }
  static std::string Differences(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
    std::set<std::string> keys;
    for (const auto& [k, v] : a) keys.insert(k);
    for (const auto& [k, v] : b) keys.insert(k);
    std::string out;
    for (const std::string& k : keys) {
      auto x = a.find(k), y = b.find(k);
      const std::string l = x == a.end() ? "<none>" : x->second, r = y == b.end() ? "<none>" : y->second;
      if (l != r) out += k + ": " + l + " | " + r + "\n";
    }
    return out;
  }
  // Today as the records store a date.
  static std::string Today() {
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[16];
    strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
  }
  static std::set<std::string> Keys(const char* folder) {
    std::set<std::string> keys;
    for (LDataTableScan scan(folder); scan.Record().IsBound(); scan.Next()) keys.insert(scan.Record().Key());
    return keys;
  }
  // Every account's balance by the journal tool.
  std::map<std::string, int64_t> Balances(const char* name) {
    std::map<std::string, int64_t> accounts;
    EXPECT_TRUE(LTestJournalBalances(shared, Folder() + "/" + name + ".journal", accounts));
    return accounts;
  }
  static std::map<std::string, int64_t> Moved(const std::map<std::string, int64_t>& before,
                                               const std::map<std::string, int64_t>& after) {
    std::map<std::string, int64_t> moved;
    for (const auto& [account, amount] : after) {
      auto was = before.find(account);
      const int64_t change = amount - (was == before.end() ? 0 : was->second);
      if (change) moved[account] = change;
    }
    return moved;
  }

  // A property sheet once the window manager has mapped it.
  LPropertySheet* ShownSheet(const char* title = nullptr) { return dynamic_cast<LPropertySheet*>(ShownModal(title)); }
  // Presses Return in the sheet or window and waits for it to close.
  void ReturnCloses(LWindow* w, const char* shot) {
    ScreenshotOf(XidOf(w->m_platformWindow), shot);
    Key("Return");
    EXPECT_TRUE(WaitFor([&] { return !w->IsOpen(); })) << w->BubbleTipText();
    if (w->IsOpen()) w->EndDialog(kLCmdCancel);
  }
};

TEST_F(SalesPeersBrowserTest, ACustomerAnItemAndAPaymentEnteredInTheWindowsAndInChromiumAreEqual) {
  const std::string invoice = SetUpBusiness();
  ASSERT_FALSE(invoice.empty());
  LShortString items, payments;
  std::set<std::string> receipts;
  std::set<std::string> windowDays;  // the days the window's payment was entered on
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    ASSERT_TRUE(profile.m_dataStore->OpenTable(payments, "Payments"));
  }
  const auto atStart = Balances("start");

  // ---- The windows, their texts typed ----
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LRunLater(nullptr, [&] {
      LPropertySheet* sheet = ShownSheet();
      ASSERT_TRUE(sheet);
      LWindow* page = sheet->PageAt(0);
      for (auto [control, text] : {std::pair{CustomerWindowIds::kName, "Brook & Sons"}, {CustomerWindowIds::kContact, "Ann Brook"},
                                   {CustomerWindowIds::kPhone, "555 0101"}, {CustomerWindowIds::kEmail, "accounts@brook.example"}}) {
        FocusForTyping(page, control);
        Type(text);
      }
      ReturnCloses(sheet, "sales-peers-customer");
    });
    LShortString name;
    EXPECT_TRUE(ShowCustomerDialog(nullptr, profile, name));
    EXPECT_STREQ(name.c_str(), "Brook & Sons");

    LRunLater(nullptr, [&] {
      LPropertySheet* sheet = ShownSheet("Item");
      ASSERT_TRUE(sheet);
      LWindow* page = sheet->PageAt(0);
      for (auto [control, text] : {std::pair{ItemWindowIds::kCode, "BOLT"}, {ItemWindowIds::kDescription, "Steel bolt, 10 mm"},
                                   {ItemWindowIds::kPrice, "2.50"}}) {
        FocusForTyping(page, control);
        Type(text);
      }
      Key("Tab");
      Type("1.00");
      ReturnCloses(sheet, "sales-peers-item");
    });
    LShortString code;
    EXPECT_TRUE(ShowItemDialog(nullptr, profile, code));
    EXPECT_STREQ(code.c_str(), "BOLT");

    // The invoice list's Apply Payment: the window for Acme with the invoice chosen.
    windowDays.insert(Today());
    LRunLater(nullptr, [&] {
      LWindow* w = ShownModal("Payment");
      ASSERT_TRUE(w);
      FocusForTyping(w, CustomerPaymentIds::kAmount);
      Key("ctrl+a");
      Type("40.00");
      Key("Tab");
      FocusForTyping(w, CustomerPaymentIds::kReference);
      Type("CHQ 881");
      EXPECT_EQ(LListViewGetRowCount(w, CustomerPaymentIds::kInvoices), 1) << "the invoice paid";
      ReturnCloses(w, "sales-peers-payment");
    });
    LShortString key;
    EXPECT_TRUE(RunCustomerPaymentDlg(nullptr, profile, key, "Acme", invoice.c_str(), false));
    windowDays.insert(Today());
    receipts = Keys(payments.c_str());
    ASSERT_EQ(receipts.size(), 1u);
  }
  const auto afterWindow = Balances("window");

  // ---- Chromium on the service ----
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  std::set<std::string> browserDays = {Today()};
  const std::string seen = RunBrowser("sales_peers.mjs", base, {invoice});
  browserDays.insert(Today());
  for (const char* expected : {"\"customer\":\"saved\"", "\"item\":\"saved\"", "\"payment\":\"saved\""})
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << "\n" << seen;
  StopService();
  const auto afterBrowser = Balances("browser");

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  EXPECT_EQ(Differences(Fields(profile.m_customers->Folder(), "Brook & Sons"),
                        Fields(profile.m_customers->Folder(), "Brook & Sons Web")),
            "");
  // A new item whose Inventory page was not opened stores no stock fields: not managed.
  EXPECT_EQ(Differences(Fields(items.c_str(), "BOLT", {{"ManageInventory", "0"}}), Fields(items.c_str(), "BOLT2")), "");
  std::set<std::string> now = Keys(payments.c_str());
  ASSERT_EQ(now.size(), 2u);
  for (const std::string& r : receipts) now.erase(r);
  // Each payment is dated the day it was entered: a run that passes midnight enters the two on
  // two days.
  auto windowPayment = Fields(payments.c_str(), *receipts.begin()), browserPayment = Fields(payments.c_str(), *now.begin());
  EXPECT_TRUE(windowDays.count(windowPayment["Date"])) << windowPayment["Date"];
  EXPECT_TRUE(browserDays.count(browserPayment["Date"])) << browserPayment["Date"];
  windowPayment.erase("Date");
  browserPayment.erase("Date");
  EXPECT_EQ(Differences(windowPayment, browserPayment), "");
  EXPECT_EQ(Fields(payments.c_str(), *now.begin())["Amount"], "4000");
  EXPECT_EQ(Moved(atStart, afterWindow), Moved(afterWindow, afterBrowser));
  EXPECT_FALSE(Moved(atStart, afterWindow).empty());
  ExpectBooksAgree(profile);
}

}  // namespace
