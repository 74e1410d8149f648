// The invoice window of the real quillmere program on the Xvfb display, used as its user uses it
// (xdotool keys and clicks: Ctrl+N, the customer typed, Add Item and its dialog, cells, Add
// Discount, the shipping page, Record), next to headless Chromium recording through the real
// `quillmere -service` on the same data folder. Twenty invoices each at the same time: every
// invoice has a number of its own, the customers' balances and the stock are exact, and the
// independent journal tool agrees with the accounts. One invoice three ways (the window,
// InvoiceWindowOK from the same values, Chromium): the three records are equal field for field
// but their numbers, and each adds the same postings, stock and balance.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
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
#include "windows/sales/window_ok.h"

namespace {

constexpr int kInvoicePeersPatienceMs = 60000;  // a sanitized program on a loaded machine; not a measurement

class InvoicePeersBrowserTest : public LServiceBrowserTest {
 protected:
  void SetUp() override {
    QM_SKIP_WITHOUT_TEST_DISPLAY();
    if (access(kLJournalTool, X_OK) != 0) GTEST_SKIP() << "the journal tool is not installed";
    LServiceBrowserTest::SetUp();
    for (const char* key : {"Maximized", "X", "Y", "Width", "Height"}) {
      (void)LDeleteSettingAndShadow("MainWindow", key);
      (void)LDeleteSettingAndShadow("InvoiceWindow", key);
    }
  }

  // The business of the program's set-up with a bank, receivable, income, freight and tax
  // accounts, two tax rates (Sales Tax 8.25 % the default, Reduced 5 %), the customers Acme and Harbour Cafe, the stocked item BOLT (untaxed,
  // $1.25, 1,000 in stock) and the web user.
  void SetUpBusiness() {
    AddWebUser("user@example.com", kLPrivUser);
    LInstallBusinessSetUp();
    for (auto [account, description, type] :
         {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4},
          {"4210", "Freight Collected", 4}, {"2410", "Sales Tax Collected", 2}})
      LTestAddAccount(shared.c_str(), account, description, type, 0, std::string(account) == "1110");
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    ASSERT_NO_FATAL_FAILURE(
        LTestSetUpInvoicing(profile, "Sales Tax", "8.250000/0.000000/0", "Reduced", "5.000000/0.000000/0"));
    for (const char* name : {"Acme", "Harbour Cafe"}) {
      LDataRecord customer;
      customer.Bind(profile.m_customers->Folder(), name);
      customer.SetInt64("Balance", 0);
      ASSERT_TRUE(customer.Commit());
    }
    AddItem(profile, "BOLT", "Steel bolt", 125, 1, 1000);
  }
  static void AddItem(LProfile& profile, const char* code, const char* description, int64_t value, int taxRate,
                      int stock) {
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), code);
    item.SetString("Description", description);
    item.SetInt64("Value", value);
    item.SetInt("TaxRate", taxRate);
    item.SetString("ManageInventory", stock >= 0 ? "1" : "0");
    if (stock >= 0) item.SetInt("Quantity", stock);
    ASSERT_TRUE(item.Commit());
  }

  // ---- The desktop through the X server ----

  static std::string WaitForWindow(const std::string& title) { return LTestWaitForWindow(title, kInvoicePeersPatienceMs); }
  static bool WaitForNoWindow(const std::string& title) { return LTestWaitForNoWindow(title, kInvoicePeersPatienceMs); }
  // A window's client area: where it lies on the screen and its size.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  static Geometry GeometryOf(const std::string& window) {
    std::string out;
    EXPECT_EQ(LTestRun({"xdotool", "getwindowgeometry", "--shell", window}, &out), 0);
    out.insert(0, "\n");
    auto field = [&](const char* name) {
      const size_t at = out.find(name);
      return at == std::string::npos ? 0 : atoi(out.c_str() + at + strlen(name));
    };
    return {field("\nX="), field("\nY="), field("\nWIDTH="), field("\nHEIGHT=")};
  }
  static std::pair<int, int> SizeOf(const std::string& window) {
    const Geometry g = GeometryOf(window);
    return {g.width, g.height};
  }
  // Activates the window, then runs the xdotool commands (mousemove, click, key, type ...) in it.
  static bool In(const std::string& window, std::vector<std::string> commands) {
    std::vector<std::string> argv = {"xdotool", "windowactivate", "--sync", window};
    argv.insert(argv.end(), commands.begin(), commands.end());
    return LTestRun(argv) == 0;
  }
  // A click at x, y of the window's client area.
  static bool Click(const std::string& window, int x, int y) {
    return In(window, {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
  }
  // A click at x, y of the window's client area, then text typed over what the field held
  // (xdotool's type takes the rest of its arguments, so it ends the call).
  static bool ClickAndType(const std::string& window, int x, int y, const std::string& text) {
    return In(window, {"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1", "key",
                       "End", "shift+Home", "BackSpace", "type", "--delay", "15", text});
  }

  // The window as shown, kept as name.png in QM_SCREENSHOT_DIR (else the test's folder).
  void Screenshot(const std::string& window, const std::string& name) {
    const char* dir = getenv("QM_SCREENSHOT_DIR");
    const std::string path = (dir && *dir ? std::string(dir) : Folder()) + "/" + name + ".png";
    EXPECT_EQ(LTestRun({"import", "-window", window, path}), 0) << path;
  }

  // Waits until the window stands still and is drawn: the same place and size and the same pixels
  // twice in a row. Until then a click at its coordinates can meet another window, or a part of
  // this one that is still being laid out.
  static bool WaitUntilSettled(const std::string& window) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kInvoicePeersPatienceMs);
    Geometry last{-1, -1, -1, -1};
    std::string lastPixels;
    while (std::chrono::steady_clock::now() < end) {
      const Geometry now = GeometryOf(window);
      const std::string pixels =
          now.width > 0 && now.height > 0 ? LTestWindowPixels(window, 0, 0, now.width, now.height) : "";
      if (!pixels.empty() && pixels == lastPixels && now.x == last.x && now.y == last.y &&
          now.width == last.width && now.height == last.height)
        return true;
      last = now;
      lastPixels = pixels;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // One line through the window's Add Item button and the item dialog: the quantity and the item
  // code typed, the dialog's Save. False when a step did not come.
  static bool AddLine(const std::string& invoice, const std::string& quantity, const std::string& code) {
    const auto [width, height] = SizeOf(invoice);
    (void)width;
    if (!Click(invoice, 133, height - 220)) return false;
    const std::string dialog = WaitForWindow("Add Item");
    if (dialog.empty() || !WaitUntilSettled(dialog)) return false;
    const auto [dw, dh] = SizeOf(dialog);
    // Where the dialog shows (client coordinates) the Item field with its frame, and the Unit
    // Price field's text.
    constexpr int kCodeX = 296, kCodeY = 43, kCodeWidth = 148, kCodeHeight = 33;
    constexpr int kPriceX = 306, kPriceY = 174, kPriceWidth = 160, kPriceHeight = 14;
    if (!ClickAndType(dialog, 447, 24, quantity)) return false;
    // The code is typed once the Item field has the keys (its frame drawn in the focus colour).
    const std::string codeField = LTestWindowPixels(dialog, kCodeX, kCodeY, kCodeWidth, kCodeHeight);
    if (!Click(dialog, 388, 57) ||
        !LTestWaitForPixels(dialog, kCodeX, kCodeY, kCodeWidth, kCodeHeight, codeField, false, kInvoicePeersPatienceMs))
      return false;
    const std::string price = LTestWindowPixels(dialog, kPriceX, kPriceY, kPriceWidth, kPriceHeight);
    if (!In(dialog, {"key", "End", "shift+Home", "BackSpace", "type", "--delay", "15", code})) return false;
    // Leaving the code fills the line from the item (its price shown); then Save.
    return Click(dialog, 447, 24) &&
           LTestWaitForPixels(dialog, kPriceX, kPriceY, kPriceWidth, kPriceHeight, price, false, kInvoicePeersPatienceMs) &&
           Click(dialog, dw - 65, dh - 28) && WaitForNoWindow("Add Item");
  }
  // A click on the invoice window's Record button (left of its arrow); true when the window closed.
  static bool Record(const std::string& invoice) {
    const auto [width, height] = SizeOf(invoice);
    return Click(invoice, width - 120, height - 27) && WaitForNoWindow("New Invoice");
  }
  // A new invoice from the main window (Ctrl+N) with the customer typed; its window or "".
  static std::string NewInvoice(const std::string& main, const std::string& customer) {
    if (!In(main, {"key", "--clearmodifiers", "ctrl+n"})) return "";
    const std::string invoice = WaitForWindow("New Invoice");
    if (invoice.empty() || !In(invoice, {"type", "--delay", "15", customer})) return "";
    return invoice;
  }

  // ---- What the books hold ----

  struct Recorded {
    std::set<std::string> numbers;
    size_t count = 0;
    std::map<std::string, int64_t> totalOf;  // customer -> sum of invoice totals
  };
  static Recorded Invoices(LProfile& profile) {
    Recorded out;
    LDataTableScan scan(profile.m_invoices->Folder());
    for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
      ++out.count;
      out.numbers.insert(scan.Record().Key());
      LShortString customer;
      scan.Record().GetString("Customer", "", customer);
      out.totalOf[customer.c_str()] += scan.Record().GetInt64("Total", 0);
    }
    return out;
  }
  static int64_t Balance(LProfile& profile, const char* customer) {
    LDataRecord record;
    return record.Load(profile.m_customers->Folder(), customer) ? record.GetInt64("Balance", 0) : -1;
  }
  static double Stock(LProfile& profile, const char* code) {
    LShortString items;
    EXPECT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    return item.Load(items.c_str(), code) ? item.GetDouble("Quantity") : -1;
  }

  // Every account's balance by the journal tool, the stock of the items and the customer's
  // balance: what one invoice changes is the difference of two of these.
  struct Books {
    std::map<std::string, int64_t> accounts;
    std::map<std::string, double> stock;
    int64_t balance = 0;
  };
  Books Snapshot(const char* customer, const std::vector<const char*>& codes, const char* name) {
    Books books;
    EXPECT_TRUE(LTestJournalBalances(shared, Folder() + "/" + name + ".journal", books.accounts));
    LProfile profile;
    EXPECT_TRUE(profile.Open(""));
    for (const char* code : codes) books.stock[code] = Stock(profile, code);
    books.balance = Balance(profile, customer);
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
  // The stored fields of an invoice but those that name the record itself or its moment.
  static std::map<std::string, std::string> Fields(LProfile& profile, const std::string& number) {
    std::map<std::string, std::string> fields;
    LInvoiceRecord invoice;
    EXPECT_TRUE(invoice.Load(profile.m_invoices->Folder(), number.c_str())) << number;
    for (const LDataField* f = invoice.FirstField(); f; f = f->m_next)
      if (f->IsLive()) fields[f->m_name] = f->m_value.c_str();
    return fields;
  }
  static std::set<std::string> Numbers(LProfile& profile) { return Invoices(profile).numbers; }
  static std::string NewNumber(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::vector<std::string> added;
    for (const std::string& n : after)
      if (!before.count(n)) added.push_back(n);
    EXPECT_EQ(added.size(), 1u);
    return added.empty() ? "" : added[0];
  }

  LTestChild m_desktop;
};

// Each desktop invoice types its customer as soon as the window is up: a window opens with the
// focus in its first text, the Customer field, before the customer list is filled.
TEST_F(InvoicePeersBrowserTest, TheDesktopAndChromiumRecordTwentyInvoicesEachAtOnce) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  Start(m_desktop, {});
  const std::string main = WaitForWindow("Quillmere");
  ASSERT_FALSE(main.empty()) << m_desktop.text;

  constexpr int kEach = 20;
  std::string seen;
  std::thread browser([&] { seen = RunBrowser("invoice_peers.mjs", base, {"many", std::to_string(kEach), "Harbour Cafe", "BOLT"}); });
  // The desktop's twenty meanwhile; the first step that did not come ends them.
  int desktopRecorded = 0;
  int64_t desktopQuantity = 0;
  std::string failed;
  for (int i = 0; i < kEach && failed.empty(); ++i) {
    const int quantity = i % 4 + 1;
    const std::string invoice = NewInvoice(main, "Acme");
    if (invoice.empty())
      failed = "no invoice window";
    else if (!AddLine(invoice, std::to_string(quantity), "BOLT"))
      failed = "the line was not added";
    else if (!Record(invoice))
      failed = "the window did not record";
    if (!failed.empty()) {
      failed += " (invoice " + std::to_string(i) + ")";
      Screenshot("root", "invoice-peers-stopped");
      break;
    }
    ++desktopRecorded;
    desktopQuantity += quantity;
  }
  browser.join();
  ASSERT_TRUE(failed.empty()) << failed;
  EXPECT_NE(seen.find("\"recorded\":20,\"refusals\":[]"), std::string::npos) << seen;
  EXPECT_EQ(desktopRecorded, kEach);
  m_desktop.Signal(SIGTERM);
  EXPECT_EQ(m_desktop.Wait(kInvoicePeersPatienceMs), 0) << m_desktop.text;
  StopService();

  int64_t browserQuantity = 0;
  for (int i = 0; i < kEach; ++i) browserQuantity += i % 3 + 1;
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  const Recorded recorded = Invoices(profile);
  EXPECT_EQ(recorded.count, size_t(2 * kEach));
  EXPECT_EQ(recorded.numbers.size(), size_t(2 * kEach));
  EXPECT_EQ(recorded.totalOf.at("Acme"), desktopQuantity * 125);
  EXPECT_EQ(recorded.totalOf.at("Harbour Cafe"), browserQuantity * 125);
  EXPECT_EQ(Balance(profile, "Acme"), desktopQuantity * 125);
  EXPECT_EQ(Balance(profile, "Harbour Cafe"), browserQuantity * 125);
  EXPECT_EQ(Stock(profile, "BOLT"), double(1000 - desktopQuantity - browserQuantity));
  ExpectBooksAgree(profile);
}

TEST_F(InvoicePeersBrowserTest, OneInvoiceTypedInTheWindowRecordedByItsOperationAndEnteredInChromiumAgree) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  const std::vector<const char*> codes = {"OAK", "PINE", "LABOUR", "BOLT", "SAND"};
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    // Tax choices: 1 none, 2 the first rate (Sales Tax), 3 the second (Reduced).
    AddItem(profile, "OAK", "Oak board", 1250, 2, 100);
    AddItem(profile, "PINE", "Pine board", 725, 2, 100);
    AddItem(profile, "LABOUR", "Labour, per hour", 4500, 1, -1);
    AddItem(profile, "BOLT", "Steel bolt", 125, 3, 1000);
    AddItem(profile, "SAND", "Sandpaper", 999, 2, 100);
  }
  const Books atStart = Snapshot("Harbour Cafe", codes, "start");
  std::set<std::string> numbers;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    numbers = Numbers(profile);
  }

  // The window: four lines through the item dialog, the fifth's quantity changed in its cell, ten
  // per cent off through Add Discount, shipping with its tax on the shipping page.
  Start(m_desktop, {});
  const std::string main = WaitForWindow("Quillmere");
  ASSERT_FALSE(main.empty()) << m_desktop.text;
  const std::string invoice = NewInvoice(main, "Harbour Cafe");
  ASSERT_FALSE(invoice.empty());
  const char* quantities[] = {"2", "3", "1", "4", "1"};
  for (size_t i = 0; i < codes.size(); ++i) ASSERT_TRUE(AddLine(invoice, quantities[i], codes[i])) << codes[i];
  const auto [width, height] = SizeOf(invoice);
  (void)height;
  // The fifth line's quantity cell: the lines are 23 points high from 257 down.
  ASSERT_TRUE(ClickAndType(invoice, 46, 257 + 23 * 4, "1.5"));
  ASSERT_TRUE(In(invoice, {"key", "Return"}));
  ASSERT_TRUE(Click(invoice, width - 136, height - 220));
  const std::string discount = WaitForWindow("Apply Discount");
  ASSERT_FALSE(discount.empty());
  ASSERT_TRUE(Click(discount, 30, 81));
  ASSERT_TRUE(ClickAndType(discount, 260, 108, "10"));
  ASSERT_TRUE(Click(discount, 415, 182));
  ASSERT_TRUE(WaitForNoWindow("Apply Discount"));
  // The shipping page: the cost, then its tax, the choice below None in the drop-down. A click
  // on the page's field waits until the field is drawn where the billing page was (until then
  // the click would land on the page laid out before), the keys in the drop-down until it is drawn over the lines' header,
  // and the Record button until it is gone from there again.
  const std::string billing = LTestWindowPixels(invoice, 160, 183, 210, 24);
  ASSERT_TRUE(Click(invoice, 140, 31));
  ASSERT_TRUE(LTestWaitForPixels(invoice, 160, 183, 210, 24, billing, false, kInvoicePeersPatienceMs));
  ASSERT_TRUE(ClickAndType(invoice, 265, 193, "12.00"));
  const Geometry at = GeometryOf(invoice);
  const int left = at.x, top = at.y;
  const std::string header = LTestWindowPixels("root", left + 400, top + 215, 180, 30);
  ASSERT_TRUE(Click(invoice, 490, 193));
  ASSERT_TRUE(LTestWaitForPixels("root", left + 400, top + 215, 180, 30, header, false, kInvoicePeersPatienceMs));
  ASSERT_TRUE(LTestRun({"xdotool", "key", "Down", "Return"}) == 0);
  ASSERT_TRUE(LTestWaitForPixels("root", left + 400, top + 215, 180, 30, header, true, kInvoicePeersPatienceMs));
  Screenshot(invoice, "invoice-peers-window");
  ASSERT_TRUE(Record(invoice));
  m_desktop.Signal(SIGTERM);
  EXPECT_EQ(m_desktop.Wait(kInvoicePeersPatienceMs), 0) << m_desktop.text;
  const Books afterWindow = Snapshot("Harbour Cafe", codes, "window");
  std::string typed, byOperation, inBrowser;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    const std::set<std::string> now = Numbers(profile);
    typed = NewNumber(numbers, now);
    numbers = now;

    // The same values handed to the window's operation.
    LInvoiceValues values;
    values.customer = "Harbour Cafe";
    values.date = Today().c_str();
    values.useNextNumber = true;
    values.depositAccount = "Bank";
    const char* prices[] = {"12.50", "7.25", "45.00", "1.25", "9.99"};
    const char* descriptions[] = {"Oak board", "Pine board", "Labour, per hour", "Steel bolt", "Sandpaper"};
    const char* taxes[] = {"Sales Tax", "Sales Tax", "None", "Reduced", "Sales Tax"};
    for (size_t i = 0; i < codes.size(); ++i) {
      LInvoiceLine line;
      line.quantity = i == 4 ? "1.5" : quantities[i];
      line.code = codes[i];
      line.description.AssignText(descriptions[i]);
      line.unitPrice = prices[i];
      line.taxName = taxes[i];
      values.lines.push_back(line);
    }
    // Ten per cent of each taxed line (25.00, 21.75, 14.99) and of the untaxed 45.00, each
    // truncated, and of 5.00 at Reduced: what the window and the page show for the line.
    LInvoiceLine cut;
    cut.quantity = "1";
    cut.code = "Discount";
    cut.description.AssignText("Discount");
    cut.unitPrice = "-11.16";
    cut.discount = "10";
    cut.taxName = "None";
    values.lines.push_back(cut);
    values.fixedPercentageLine = 5;
    values.shippingCost = "12.00";
    values.shippingTaxName = "Sales Tax";
    // The note and foot comments the window showed: the business's invoice texts.
    values.commonNotes = "Please contact us for more information about invoice options.";
    values.commonFootNotes = "Thank you for your business.";
    LInvoiceResult result;
    const LOperationOutcome outcome = InvoiceWindowOK(profile, values, LAnswers(), result);
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    byOperation = result.number.c_str();
    numbers = Numbers(profile);
  }
  const Books afterOperation = Snapshot("Harbour Cafe", codes, "operation");

  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string seen = RunBrowser("invoice_peers.mjs", base, {"one"});
  EXPECT_NE(seen.find("\"recorded\":1,\"refusals\":[]"), std::string::npos) << seen;
  StopService();
  const Books afterBrowser = Snapshot("Harbour Cafe", codes, "browser");
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  inBrowser = NewNumber(numbers, Numbers(profile));
  ASSERT_FALSE(typed.empty());
  ASSERT_FALSE(byOperation.empty());
  ASSERT_FALSE(inBrowser.empty());

  // The records but their keys and what names them or their moment. The note and foot comments,
  // which the web page does not show, are the business's invoice texts in all three.
  std::map<std::string, std::string> records[3] = {Fields(profile, typed), Fields(profile, byOperation),
                                                   Fields(profile, inBrowser)};
  for (auto& fields : records)
    for (const char* own : {"JournalTxnRef", "Number", "Created", "Modified", "UserName"}) fields.erase(own);
  auto differences = [](const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    std::string out;
    std::set<std::string> keys;
    for (const auto& [k, v] : a) keys.insert(k);
    for (const auto& [k, v] : b) keys.insert(k);
    for (const std::string& k : keys) {
      auto x = a.find(k), y = b.find(k);
      const std::string l = x == a.end() ? "<none>" : x->second, r = y == b.end() ? "<none>" : y->second;
      if (l != r) out += k + ": " + l + " | " + r + "\n";
    }
    return out;
  };
  EXPECT_EQ(differences(records[1], records[0]), "") << "InvoiceWindowOK against the window";
  EXPECT_EQ(differences(records[2], records[0]), "") << "Chromium against the window";
  EXPECT_EQ(records[2]["CommonNotes"], "Please contact us for more information about invoice options.");
  EXPECT_EQ(records[2]["CommonFootNotes"], "Thank you for your business.");
  const int64_t total = atoll(records[0]["Total"].c_str());
  EXPECT_GT(total, 0);

  const Books one = Change(atStart, afterWindow);
  EXPECT_EQ(one.balance, total);
  EXPECT_EQ(one.stock.at("SAND"), -1.5);
  EXPECT_EQ(one.stock.at("BOLT"), -4);
  EXPECT_FALSE(one.accounts.empty());
  for (const Books* other : {&afterOperation, &afterBrowser}) {
    const Books& before = other == &afterOperation ? afterWindow : afterOperation;
    const Books change = Change(before, *other);
    EXPECT_EQ(change.accounts, one.accounts);
    EXPECT_EQ(change.stock, one.stock);
    EXPECT_EQ(change.balance, one.balance);
  }
  ExpectBooksAgree(profile);
}

}  // namespace
