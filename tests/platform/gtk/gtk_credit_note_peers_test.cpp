// The credit note window of the real quillmere program on the Xvfb display, used with keys only
// (the Sales menu's New Credit Note by its mnemonics, the customer typed, Tab from field to field,
// Space on Add Item and the item dialog filled with Tab, Alt+R to record, Return on the question
// how to apply the credit, Escape on the preview), and the same credit note entered in headless
// Chromium on the web page of the real `quillmere -service` on the same data folder: the two
// records are equal field for field but their numbers, each moves the same postings, stock and
// balance, and the independent journal tool agrees with the accounts. Screenshots are kept in
// QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "business/setup/new_business.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/platform/gtk/invoice_business.h"
#include "tests/platform/gtk/test_display.h"
#include "tests/platform/gtk/x_windows.h"

namespace {

constexpr int kCreditNotePeersPatienceMs = 60000;  // a sanitized program on a loaded machine; not a measurement

class CreditNotePeersBrowserTest : public LServiceBrowserTest {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
    LServiceBrowserTest::SetUp();
    for (const char* key : {"Maximized", "X", "Y", "Width", "Height"}) {
      (void)LDeleteSettingAndShadow("MainWindow", key);
      (void)LDeleteSettingAndShadow("CreditNoteWindow", key);
    }
    ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  }

  // The program's set-up with a bank, receivable, income and tax accounts, two tax rates (Sales
  // Tax 8.25 % the default, Reduced 5 %), the customer Harbour Cafe, the stocked items OAK (12.50
  // at Sales Tax) and BOLT (1.25 at Reduced), and the web user. The credit note's first recording
  // asks no "Record Option".
  void SetUpBusiness() {
    AddWebUser("user@example.com", kLPrivUser);
    LInstallBusinessSetUp();
    for (auto [account, description, type] :
         {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4},
          {"2410", "Sales Tax Collected", 2}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, std::string(account) == "1110");
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    ASSERT_NO_FATAL_FAILURE(
        LTestSetUpInvoicing(profile, "Sales Tax", "8.250000/0.000000/0", "Reduced", "5.000000/0.000000/0"));
    ASSERT_TRUE(LChangeMiscRecord(profile, kMiscCreditNote, [](LDataRecord& r) { r.SetString("FirstTimeUse", "0"); }));
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Harbour Cafe");
    customer.SetInt64("Balance", 0);
    customer.SetString("Active", "1");
    ASSERT_TRUE(customer.Commit());
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    for (auto [code, description, value, tax] :
         {std::tuple{"OAK", "Oak board", 1250, 2}, {"BOLT", "Steel bolt", 125, 3}}) {
      LDataRecord item;
      item.Bind(items.c_str(), code);
      item.SetString("Description", description);
      item.SetInt64("Value", value);
      item.SetInt("TaxRate", tax);
      item.SetString("ManageInventory", "1");
      item.SetInt("Quantity", 100);
      ASSERT_TRUE(item.Commit());
    }
  }

  static void In(const std::string& window, std::vector<std::string> commands) { LTestXdoIn(window, commands); }
  static void Keys(const std::string& window, std::vector<std::string> keys) { LTestXdoKeys(window, std::move(keys)); }
  static void Type(const std::string& window, const std::string& text) { LTestXdoType(window, text); }
  void Screenshot(const std::string& window, const std::string& name) { LTestScreenshotWindow(window, Folder(), name); }

  // One line through the item dialog opened by Space on the focused Add Item button: the
  // quantity, Tab, the code, Tab, Tab past the description the item filled in; Return saves.
  void AddLine(const std::string& window, const char* quantity, const char* code) {
    Keys(window, {"space"});
    const std::string dialog = LTestWaitForWindow("Add Item", kCreditNotePeersPatienceMs);
    ASSERT_FALSE(dialog.empty()) << m_desktop.text;
    Type(dialog, quantity);
    Keys(dialog, {"Tab"});
    Type(dialog, code);
    Keys(dialog, {"Tab", "Tab"});
    Keys(dialog, {"Return"});
    ASSERT_TRUE(LTestWaitForNoWindow("Add Item", kCreditNotePeersPatienceMs)) << "the dialog refused the line";
  }

  // The credit note of two lines typed with keys only in the program's window, recorded, its
  // credit kept on the customer's account, its preview closed.
  void TypeCreditNote(const char* screenshot) {
    Start(m_desktop, {});
    const std::string main = LTestWaitForWindow("Quillmere", kCreditNotePeersPatienceMs);
    ASSERT_FALSE(main.empty()) << m_desktop.text;
    // Sales > New Credit Note.
    Keys(main, {"alt+s"});
    Keys(main, {"c"});
    const std::string window = LTestWaitForWindow("New Credit Note", kCreditNotePeersPatienceMs);
    ASSERT_FALSE(window.empty()) << m_desktop.text;
    // The focus opens in the customer. Tab past the customer list's button, Edit, the date, the
    // salesperson, the address, the tax and the deposit account and the lines to Add Item.
    Type(window, "Harbour Cafe");
    Keys(window, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
    ASSERT_NO_FATAL_FAILURE(AddLine(window, "2", "OAK"));
    ASSERT_NO_FATAL_FAILURE(AddLine(window, "3", "BOLT"));
    Screenshot(window, screenshot);
    // Alt with Record's underlined letter records (Return would press the focused Add Item);
    // Return keeps the credit on the account.
    Keys(window, {"alt+r"});
    const std::string question = LTestWaitForWindow("Applying Credit", kCreditNotePeersPatienceMs);
    ASSERT_FALSE(question.empty()) << "the credit note was not recorded";
    Screenshot(question, std::string(screenshot) + "-apply-question");
    Keys(question, {"Return"});
    ASSERT_TRUE(LTestWaitForNoWindow("New Credit Note", kCreditNotePeersPatienceMs));
    // Record opens the recorded credit note's print preview.
    const std::string preview = LTestWaitForWindow("Preview", kCreditNotePeersPatienceMs);
    ASSERT_FALSE(preview.empty()) << "no preview";
    Screenshot(preview, std::string(screenshot) + "-preview");
    Keys(preview, {"Escape"});
    ASSERT_TRUE(LTestWaitForNoWindow("Preview", kCreditNotePeersPatienceMs));
    Keys(main, {"ctrl+q"});
    EXPECT_EQ(m_desktop.Wait(kCreditNotePeersPatienceMs), 0) << m_desktop.text;
  }

  static std::set<std::string> Numbers(LProfile& profile) {
    std::set<std::string> numbers;
    LDataTableScan scan(profile.m_creditNotes->Folder());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) numbers.insert(scan.Record().Key());
    return numbers;
  }
  static std::string NewNumber(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::vector<std::string> added;
    for (const std::string& n : after)
      if (!before.count(n)) added.push_back(n);
    EXPECT_EQ(added.size(), 1u);
    return added.empty() ? "" : added[0];
  }
  static std::map<std::string, std::string> Fields(LProfile& profile, const std::string& number) {
    std::map<std::string, std::string> fields;
    LCreditNoteRecord note;
    EXPECT_TRUE(note.Load(profile.m_creditNotes->Folder(), number.c_str())) << number;
    for (const LDataField* f = note.FirstField(); f; f = f->m_next)
      if (f->IsLive()) fields[f->m_name] = f->m_value.c_str();
    return fields;
  }

  // Every account's balance by the journal tool, the items' stock and the customer's balance.
  struct Books {
    std::map<std::string, int64_t> accounts;
    std::map<std::string, double> stock;
    int64_t balance = 0;
  };
  Books Snapshot(const char* name) {
    Books books;
    EXPECT_TRUE(LTestJournalBalances(shared, Folder() + "/" + name + ".journal", books.accounts));
    LProfile profile;
    EXPECT_TRUE(profile.Open(""));
    LShortString items;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    for (const char* code : {"OAK", "BOLT"}) {
      LDataRecord item;
      books.stock[code] = item.Load(items.c_str(), code) ? item.GetDouble("Quantity") : -1;
    }
    LDataRecord customer;
    books.balance = customer.Load(profile.m_customers->Folder(), "Harbour Cafe") ? customer.GetInt64("Balance", 0) : -1;
    return books;
  }
  static Books Change(const Books& before, const Books& after) {
    Books change;
    for (const auto& [account, amount] : after.accounts) {
      auto was = before.accounts.find(account);
      const int64_t moved = amount - (was == before.accounts.end() ? 0 : was->second);
      if (moved) change.accounts[account] = moved;
    }
    for (const auto& [code, quantity] : after.stock) change.stock[code] = quantity - before.stock.at(code);
    change.balance = after.balance - before.balance;
    return change;
  }

  LTestChild m_desktop;
};

TEST_F(CreditNotePeersBrowserTest, ACreditNoteTypedWithKeysInTheWindowAndEnteredInChromiumAgree) {
  const Books atStart = Snapshot("start");
  ASSERT_NO_FATAL_FAILURE(TypeCreditNote("credit-note-peers-window"));
  const Books afterWindow = Snapshot("window");
  std::string typed;
  std::set<std::string> numbers;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    numbers = Numbers(profile);
    ASSERT_EQ(numbers.size(), 1u);
    typed = *numbers.begin();
  }

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("credit_note_peers.mjs", base, {});
  EXPECT_NE(seen.find("\"recorded\":1,\"refusals\":[]"), std::string::npos) << seen;
  StopService();
  const Books afterBrowser = Snapshot("browser");
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  const std::string inBrowser = NewNumber(numbers, Numbers(profile));
  ASSERT_FALSE(inBrowser.empty());

  // The records but what names them or their posting; and the deposit account, which the web page
  // does not show (a credit note posts nothing to it).
  std::map<std::string, std::string> records[2] = {Fields(profile, typed), Fields(profile, inBrowser)};
  for (auto& fields : records)
    for (const char* own : {"JournalTxnRef", "Number", "DepositAccount"}) fields.erase(own);
  std::string differences;
  std::set<std::string> keys;
  for (const auto& fields : records)
    for (const auto& [k, v] : fields) keys.insert(k);
  for (const std::string& k : keys) {
    auto x = records[0].find(k), y = records[1].find(k);
    const std::string l = x == records[0].end() ? "<none>" : x->second, r = y == records[1].end() ? "<none>" : y->second;
    if (l != r) differences += k + ": " + l + " | " + r + "\n";
  }
  EXPECT_EQ(differences, "") << "the window against Chromium";
  // 2 x 12.50 at 8.25 % and 3 x 1.25 at 5 %: 25.00 + 2.06 + 3.75 + 0.19.
  EXPECT_EQ(records[0]["Total"], "3100");

  const Books one = Change(atStart, afterWindow);
  EXPECT_EQ(one.balance, -3100);
  EXPECT_EQ(one.stock.at("OAK"), 2);
  EXPECT_EQ(one.stock.at("BOLT"), 3);
  const Books two = Change(afterWindow, afterBrowser);
  EXPECT_EQ(two.accounts, one.accounts);
  EXPECT_EQ(two.stock, one.stock);
  EXPECT_EQ(two.balance, one.balance);
  ExpectBooksAgree(profile);
}

// The same window at this display's scale, typed with keys only; its record read back.
TEST_F(CreditNotePeersBrowserTest, ACreditNoteTypedWithKeysOnlyIsRecorded) {
  ASSERT_NO_FATAL_FAILURE(TypeCreditNote("credit-note-keys"));
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  const std::set<std::string> numbers = Numbers(profile);
  ASSERT_EQ(numbers.size(), 1u);
  const auto fields = Fields(profile, *numbers.begin());
  EXPECT_EQ(fields.at("Customer"), "Harbour Cafe");
  EXPECT_EQ(fields.at("Item1Code"), "OAK");
  EXPECT_EQ(fields.at("Item2Qty"), "3.000000");
  EXPECT_EQ(fields.at("Total"), "3100");
}

}  // namespace
