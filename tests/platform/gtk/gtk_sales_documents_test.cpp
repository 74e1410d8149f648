// A sales order and a quote typed with keys only in the real quillmere program on the Xvfb display
// with openbox: Ctrl+D opens a new order, Ctrl+U the quote list, whose Ctrl+N opens a new quote,
// Ctrl+S the order list;
// the customer, Tab from field to field, Space on Add Item with the item dialog filled by keys,
// Alt with Record's letter to record, Escape to close the preview that follows. The stored documents are read back
// field by field. Beside headless Chromium on the real `quillmere -service` over the same data
// folder: the same order and quote entered on the web pages give equal records but their numbers,
// and a quote the desktop converts in its order window while Chromium converts it makes one
// order. Screenshots are kept in QM_SCREENSHOT_DIR.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/order_recording.h"
#include "business/records/document_record.h"
#include "business/setup/new_business.h"
#include "foundation/files/data_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/platform/gtk/invoice_business.h"
#include "tests/platform/gtk/test_display.h"
#include "tests/platform/gtk/x_windows.h"

namespace {

constexpr int kSalesDocumentsPatienceMs = 30000;  // a sanitized program on a loaded machine; not a measurement

class GtkSalesDocumentsTest : public LServiceBrowserTest {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    LServiceBrowserTest::SetUp();
    AddWebUser("user@example.com", kLPrivUser);
    for (const char* window : {"MainWindow", "OrderWindow", "QuoteWindow", "QuoteList"})
      for (const char* key : {"Maximized", "X", "Y", "Width", "Height"}) (void)LDeleteSettingAndShadow(window, key);
    LInstallBusinessSetUp();
    LShortString shared;
    ASSERT_TRUE(LResolveBusinessFolder("", shared));
    for (auto [account, description, type] :
         {std::tuple{"1110", "Cheque Account", 1}, {"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4},
          {"2410", "Sales Tax Collected", 2}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, std::string(account) == "1110");
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    ASSERT_NO_FATAL_FAILURE(
        LTestSetUpInvoicing(profile, "Sales Tax", "8.250000/0.000000/0", "Reduced", "5.000000/0.000000/0"));
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(profile, misc));
    for (const char* kind : {"Order", "Quote"}) {
      LDataRecord settings;
      settings.Get(misc.c_str(), kind);
      settings.SetString("FirstTimeUse", "0");
      ASSERT_TRUE(settings.Commit());
    }
    // The item on the first rate, Sales Tax, with 10 in stock.
    ASSERT_NO_FATAL_FAILURE(LTestAddHarbourCafeAndLamp(profile, "1 Quay Street\r\nPortmouth", 2, "10"));
  }

  static void In(const std::string& window, std::vector<std::string> commands) { LTestXdoIn(window, commands); }
  static void Keys(const std::string& window, std::vector<std::string> keys) {
    keys.insert(keys.begin(), {"key", "--clearmodifiers"});
    In(window, keys);
  }
  static void Tabs(const std::string& window, int count) { Keys(window, std::vector<std::string>(count, "Tab")); }
  static void Type(const std::string& window, const std::string& text) { LTestXdoType(window, text); }
  static void Screenshot(const std::string& window, const std::string& name) {
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    const char* scale = getenv("GDK_SCALE");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/" + name +
                       (scale && std::string(scale) == "2" ? "-2x" : "") + ".png";
    EXPECT_EQ(LTestRun({"import", "-window", window, path}), 0) << path;
  }

  // The customer typed into the focused customer box, then Tab on to Add Item (tabs), one line of
  // the known item LAMP through the item dialog, Alt+R to record and Escape on the preview.
  void EnterAndRecord(const std::string& window, const char* title, int tabs, const char* shot) {
    Type(window, "Harbour Cafe");
    Tabs(window, tabs);
    Screenshot(window, std::string(shot) + "-header");
    Keys(window, {"space"});
    const std::string dialog = LTestWaitForWindow("Add Item", kSalesDocumentsPatienceMs);
    ASSERT_FALSE(dialog.empty()) << m_desktop.text;
    Type(dialog, "3");
    Keys(dialog, {"Tab"});
    Type(dialog, "LAMP");
    Keys(dialog, {"Tab", "Tab"});
    Keys(dialog, {"Return"});
    ASSERT_TRUE(LTestWaitForNoWindow("Add Item", kSalesDocumentsPatienceMs)) << "the dialog refused the line";
    Screenshot(window, std::string(shot) + "-lines");
    // Alt with Record's underlined letter records; Return would press the focused Add Item.
    Keys(window, {"alt+r"});
    ASSERT_TRUE(LTestWaitForNoWindow(title, kSalesDocumentsPatienceMs)) << "the document was not recorded";
    // Record shows the document's preview, which Escape closes.
    const std::string preview = LTestWaitForWindow("Preview", kSalesDocumentsPatienceMs);
    ASSERT_FALSE(preview.empty()) << m_desktop.text;
    Screenshot(preview, std::string(shot) + "-preview");
    Keys(preview, {"Escape"});
    ASSERT_TRUE(LTestWaitForNoWindow("Preview", kSalesDocumentsPatienceMs));
  }

  // Every field of each record of a table but those that name the record or its moment.
  static std::vector<std::map<std::string, std::string>> Records(LProfile& profile, const char* table) {
    std::vector<std::map<std::string, std::string>> out;
    LShortString folder;
    if (!profile.m_dataStore->OpenTable(folder, table)) return out;
    for (LDataTableScan scan(folder.c_str()); scan.Record().IsBound(); scan.Next()) {
      std::map<std::string, std::string> fields;
      for (const LDataField* f = scan.Record().FirstField(); f; f = f->m_next)
        if (f->IsLive()) fields[f->m_name] = f->m_value.c_str();
      for (const char* own : {"Created", "Modified", "CreationTime", "ModificationTime", "UserName", "LastModified"})
        fields.erase(own);
      out.push_back(std::move(fields));
    }
    return out;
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
  // True once count visible top-level windows have this title.
  static bool WaitForWindows(const std::string& title, size_t count) {
    for (int i = 0; i < kSalesDocumentsPatienceMs / 100; ++i) {
      std::string out;
      (void)LTestRun({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &out);
      size_t lines = 0;
      for (char c : out) lines += c == '\n';
      if (lines >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  static bool Click(const std::string& window, int x, int y) {
    std::vector<std::string> argv = {"xdotool", "windowactivate", "--sync", window, "mousemove", "--window", window,
                                     std::to_string(x), std::to_string(y), "click", "1"};
    return LTestRun(argv) == 0;
  }

  std::string Stored(LProfile& profile, const char* table, const char* field) {
    LShortString folder;
    if (!profile.m_dataStore->OpenTable(folder, table)) return "<no table>";
    LDataTableScan scan(folder.c_str());
    if (!scan.Record().IsBound()) return "<none>";
    LLongString value;
    scan.Record().GetLongString(field, "", value);
    return value.c_str();
  }

  LTestChild m_desktop;
};

TEST_F(GtkSalesDocumentsTest, AnOrderAndAQuoteTypedWithKeysOnlyAreStored) {
  Start(m_desktop, {});
  const std::string main = LTestWaitForWindow("Quillmere", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(main.empty()) << m_desktop.text;

  Keys(main, {"ctrl+d"});
  const std::string order = LTestWaitForWindow("New Sales Order", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(order.empty()) << m_desktop.text;
  Screenshot(order, "gtk-order-new");
  // From the customer: the customer list button, Edit, Date, Terms, Days, Salesperson, Bill To,
  // Same as billing, Tax, Customer PO, Ship By, Tracking, the lines, Add Item.
  ASSERT_NO_FATAL_FAILURE(EnterAndRecord(order, "New Sales Order", 14, "gtk-order"));

  Keys(main, {"ctrl+u"});
  const std::string quotes = LTestWaitForWindow("Quotes", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(quotes.empty()) << m_desktop.text;
  Keys(quotes, {"ctrl+n"});
  const std::string quote = LTestWaitForWindow("New Quote", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(quote.empty()) << m_desktop.text;
  // From the customer: the customer list button, Edit, Date, Salesperson, Bill To, Same as
  // billing, Tax, the lines, Add Item.
  ASSERT_NO_FATAL_FAILURE(EnterAndRecord(quote, "New Quote", 9, "gtk-quote"));
  Screenshot(quotes, "gtk-quote-list");
  Keys(quotes, {"Escape"});
  ASSERT_TRUE(LTestWaitForNoWindow("Quotes", kSalesDocumentsPatienceMs));
  // The order list (Ctrl+S) shows the order recorded.
  Keys(main, {"ctrl+s"});
  const std::string orders = LTestWaitForWindow("Sales Orders", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(orders.empty()) << m_desktop.text;
  Screenshot(orders, "gtk-order-list");
  Keys(orders, {"Escape"});
  ASSERT_TRUE(LTestWaitForNoWindow("Sales Orders", kSalesDocumentsPatienceMs));
  Keys(main, {"ctrl+q"});
  EXPECT_EQ(m_desktop.Wait(kSalesDocumentsPatienceMs), 0) << m_desktop.text;

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  // 3 x 45.00 at 8.25 %: 135.00 + 11.14.
  for (const char* table : {"Orders", "Quotes"}) {
    EXPECT_EQ(Stored(profile, table, "Customer"), "Harbour Cafe") << table;
    EXPECT_EQ(Stored(profile, table, "Item1Code"), "LAMP") << table;
    EXPECT_EQ(Stored(profile, table, "Item1Qty"), "3.000000") << table;
    EXPECT_EQ(Stored(profile, table, "Total"), "14614") << table;
    EXPECT_EQ(Stored(profile, table, "Address").rfind("1 Quay Street", 0), 0u) << table;
  }
  // The order took its stock, the quote none.
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord lamp;
  ASSERT_TRUE(lamp.Load(items.c_str(), "LAMP"));
  EXPECT_DOUBLE_EQ(lamp.GetDouble("Quantity"), 7);
}

class OrderQuotePeersBrowserTest : public GtkSalesDocumentsTest {};

TEST_F(OrderQuotePeersBrowserTest, AnOrderAndAQuoteTypedInTheWindowsAndEnteredInChromiumAgree) {
  Start(m_desktop, {});
  const std::string main = LTestWaitForWindow("Quillmere", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(main.empty()) << m_desktop.text;
  Keys(main, {"ctrl+d"});
  const std::string order = LTestWaitForWindow("New Sales Order", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(order.empty()) << m_desktop.text;
  ASSERT_NO_FATAL_FAILURE(EnterAndRecord(order, "New Sales Order", 14, "sales-peers-window-order"));
  Keys(main, {"ctrl+u"});
  const std::string quotes = LTestWaitForWindow("Quotes", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(quotes.empty()) << m_desktop.text;
  Keys(quotes, {"ctrl+n"});
  const std::string quote = LTestWaitForWindow("New Quote", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(quote.empty()) << m_desktop.text;
  ASSERT_NO_FATAL_FAILURE(EnterAndRecord(quote, "New Quote", 9, "sales-peers-window-quote"));
  Keys(quotes, {"Escape"});
  ASSERT_TRUE(LTestWaitForNoWindow("Quotes", kSalesDocumentsPatienceMs));
  Keys(main, {"ctrl+q"});
  EXPECT_EQ(m_desktop.Wait(kSalesDocumentsPatienceMs), 0) << m_desktop.text;

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("order_quote_peers.mjs", base, {"enter"});
  EXPECT_NE(seen.find("\"recorded\":[\"order\",\"quote\"]"), std::string::npos) << seen;
  StopService();

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  for (const char* table : {"Orders", "Quotes"}) {
    const auto records = Records(profile, table);
    ASSERT_EQ(records.size(), 2u) << table;
    EXPECT_EQ(Differences(records[0], records[1]), "") << table << ": the window's against Chromium's";
    EXPECT_EQ(records[0].at("Total"), "14614") << table;
  }
  // Each order took its three lamps; the quotes none.
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord lamp;
  ASSERT_TRUE(lamp.Load(items.c_str(), "LAMP"));
  EXPECT_DOUBLE_EQ(lamp.GetDouble("Quantity"), 4);
}

TEST_F(OrderQuotePeersBrowserTest, AQuoteConvertedOnTheDesktopWhileChromiumConvertsItMakesOneOrder) {
  std::string number;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    LSalesDocumentValues values;
    values.customer = "Harbour Cafe";
    values.chosenCustomer = "Harbour Cafe";
    values.date = Today().c_str();
    LInvoiceLine line;
    line.quantity = "3";
    line.code = "LAMP";
    line.description.AssignText("Brass desk lamp");
    line.unitPrice = "45.00";
    line.taxName = "Sales Tax";
    values.lines.push_back(line);
    LSalesDocumentResult result;
    ASSERT_TRUE(RecordQuote(profile, values, LAnswers(), result).IsSaved());
    number = result.number.c_str();
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  Start(m_desktop, {});
  const std::string main = LTestWaitForWindow("Quillmere", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(main.empty()) << m_desktop.text;
  // The quote list: its row, then the tool bar's Order.
  Keys(main, {"ctrl+u"});
  const std::string quotes = LTestWaitForWindow("Quotes", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(quotes.empty()) << m_desktop.text;
  // The first row, under the one line of filters.
  ASSERT_TRUE(Click(quotes, 113, 135));
  ASSERT_TRUE(Click(quotes, 246, 30));
  const std::string order = LTestWaitForWindow("New Sales Order", kSalesDocumentsPatienceMs);
  ASSERT_FALSE(order.empty()) << m_desktop.text;
  Screenshot(order, "sales-peers-order-from-quote");

  // Chromium converts the quote while the order window shows it.
  const std::string seen = RunBrowser("order_quote_peers.mjs", base, {"convert", number});
  EXPECT_NE(seen.find("\"afterCreateOrder\":\"/orderlist\""), std::string::npos) << seen;
  // The desktop's Record is refused: the quote was converted.
  Keys(order, {"Return"});
  ASSERT_TRUE(WaitForWindows("Quillmere", 2)) << "no refusal came";
  Screenshot(order, "sales-peers-order-refused");
  m_desktop.Signal(SIGTERM);
  (void)m_desktop.Wait(kSalesDocumentsPatienceMs);
  StopService();

  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  EXPECT_EQ(Records(profile, "Orders").size(), 1u);
  EXPECT_EQ(Records(profile, "OrdersDrafts").size(), 0u);
  EXPECT_EQ(Stored(profile, "Quotes", "Status"), "1");
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord lamp;
  ASSERT_TRUE(lamp.Load(items.c_str(), "LAMP"));
  EXPECT_DOUBLE_EQ(lamp.GetDouble("Quantity"), 7);
}

}  // namespace
