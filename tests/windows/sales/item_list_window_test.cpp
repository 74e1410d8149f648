// The item list driven headless: the rows as the list shows them and the amount sort, every
// column's sort both ways, the find text's filter beside Find's search ignoring case, adding
// through the item window, a deletion stopped by a recurring invoice, the tax cell, and select
// mode's chosen code.
#include "windows/sales/item_list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/text_prompts.h"
#include "windows/sales/item_window.h"

namespace {

namespace ItemListIds = LItemListIds;

// Each test here works a modal item list through During and then checks both what the list's cells
// read and what the Items table holds. The two forms differ: StoreItem and Field deal in raw field
// text such as "950", while Column and Row give the shown text, "$9.50 " with its closing space.
// SetUp leaves four items, ANCHOR, BOLT, GADGET and WIDGET, and the expected rows and counts build
// on them. The window lives only as long as During runs, so checks on its cells belong inside the
// step.
class ItemListWindowTest : public LSalesWindowTest {
 protected:
  // The base SetUp has to come first, because StoreItem writes through m_profile's data store.
  void SetUp() override {
    LSalesWindowTest::SetUp();
    AddAccount("4000", "General Sales", 4);
    AddAccount("5000", "General Products Purchased", 5);
    // The fixture's WIDGET and GADGET cost 10.00; a third item of its own digits.
    StoreItem("BOLT", {{"Description", "Bolt, zinc"}, {"Value", "950"}, {"Cost", "0"}, {"TaxRate", "1"},
                       {"Quantity", "1200.000000"}, {"LastUsed", "2026-11-02"}});
    // ValueDigits says where the decimal point goes: 1234567 with 5 reads $12.34567, while BOLT's
    // 950 without the field reads $9.50. TaxRate 3 reads "Reduced" and BOLT's 1 reads "None".
    // Quantity and LastUsed are left out, so those cells read "0" and empty.
    StoreItem("ANCHOR", {{"Description", "wall anchor"}, {"Value", "1234567"}, {"ValueDigits", "5"},
                         {"Cost", "400"}, {"TaxRate", "3"}});
  }
  // Writes the fields as raw text straight into the table, past the item window and its checks, so
  // a test can store a quantity such as -3. A failed ASSERT ends this helper only; the calling
  // test goes on.
  void StoreItem(const char* code, std::initializer_list<std::pair<const char*, const char*>> fields) {
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), code);
    for (const auto& [field, value] : fields) item.SetString(field, value);
    ASSERT_TRUE(item.Commit());
  }
  // Runs the list while step works it, then closes it; the chosen code afterwards.
  std::string During(const std::function<void(LItemListWindow*)>& step, bool selectMode = false) {
    // The step has to be scripted before Run, because Run returns only once the dialog has ended.
    // The second function cancels the list, so a step that leaves it open does not hang the test.
    ScriptModal<LItemListWindow>(step, [](LItemListWindow* w) { w->EndDialog(kLCmdCancel); });
    LItemListWindow window(m_profile, selectMode);
    window.Run(nullptr);
    // Copied into the returned string while the window still exists; it is destroyed on return.
    return window.ChosenName().c_str();
  }
  // Gives the cells in the order now shown, so the result reflects both the sort and the find
  // text's filter.
  static std::vector<std::string> Column(LWindow* w, int column) {
    std::vector<std::string> cells;
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, ItemListIds::kList); ++row)
      cells.push_back(LListViewGetItemText(w, ItemListIds::kList, row, column, text));
    return cells;
  }
  // Finds the row by its exact code, case included. A code that is not listed gives an empty
  // vector, so a test that indexes the result needs the item to be in the list.
  static std::vector<std::string> Row(LWindow* w, const char* code) {
    std::vector<std::string> cells;
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, ItemListIds::kList); ++row) {
      if (std::string(LListViewGetItemText(w, ItemListIds::kList, row, 0, text)) != code) continue;
      for (int column = 0; column <= ItemListIds::kColLastUsed; ++column)
        cells.push_back(LListViewGetItemText(w, ItemListIds::kList, row, column, text));
    }
    return cells;
  }
  // Gives a code only when exactly one row is selected; none and several both give "".
  static std::string Selected(LWindow* w) {
    char text[260] = {};
    return LListViewGetSelectedCount(w, ItemListIds::kList) == 1 && LListViewGetSelectedText(w, ItemListIds::kList, text) ? text : "";
  }
  // Sets each row on or off, so the codes given replace the earlier selection instead of adding to
  // it. A code that is not listed is passed over.
  void Select(LWindow* w, std::initializer_list<const char*> codes) {
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, ItemListIds::kList); ++row) {
      const std::string code = LListViewGetItemText(w, ItemListIds::kList, row, 0, text);
      bool chosen = false;
      for (const char* c : codes) chosen = chosen || code == c;
      LListViewSetRowSelected(w, ItemListIds::kList, row, chosen);
    }
  }
};

TEST_F(ItemListWindowTest, RowsShowTheItemsAsStoredAndAmountsSortAsAmounts) {
  // Set before the list opens, to show that a business's own title for the code column leaves the
  // window's title at "Items".
  SetMisc("Invoice", "ItemcodeColumnTitle", "Rate Code");
  During([&](LItemListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Items");
    // Read before a sort is asked for, so this is the order the list opens with.
    EXPECT_EQ(Column(w, ItemListIds::kColCode), (std::vector<std::string>{"ANCHOR", "BOLT", "GADGET", "WIDGET"}));
    // The stored quantity 1200.000000 loses its zeros and gains a thousands separator.
    EXPECT_EQ(Row(w, "BOLT"), (std::vector<std::string>{"BOLT", "Bolt, zinc", "None", "$9.50 ", "", "1,200",
                                                        "2026-11-02"}))
        << "a cost of 0 leaves its cell empty";
    EXPECT_EQ(Row(w, "ANCHOR"), (std::vector<std::string>{"ANCHOR", "wall anchor", "Reduced", "$12.34567 ", "$4.00 ",
                                                          "0", ""}));
    EXPECT_EQ(Row(w, "WIDGET")[ItemListIds::kColTax], "Default");
    // $9.50 < $10.00 < $12.34567, which text order would not give.
    LListViewSortByColumn(w, ItemListIds::kList, ItemListIds::kColPrice, true);
    // As text, "$10.00 " and "$12.34567 " both come before "$9.50 ", which would put BOLT last.
    // Rows 1 and 2 tie at $10.00 and are left out of the check.
    EXPECT_EQ(Column(w, ItemListIds::kColCode)[0], "BOLT");
    EXPECT_EQ(Column(w, ItemListIds::kColCode)[3], "ANCHOR");
  });
}

// Every column sorts each way by what its cells show (amounts and quantities by their numbers,
// codes by their digits' values), equal cells keeping the order they had; and the find text
// matches the description as it reads, not as it is stored.
TEST_F(ItemListWindowTest, EachColumnSortsBothWaysByWhatItShows) {
  // In a record's text "&" parts the fields and "%" starts an escape, so this description is
  // stored differently from how it reads. The negative price and the five-figure cost test the
  // sign and the thousands separator.
  StoreItem("CLAMP", {{"Description", "Grip & 100% clamp"}, {"Value", "-250"}, {"Cost", "1234500"}, {"TaxRate", "2"},
                      {"Quantity", "2.5"}, {"LastUsed", "2025-01-31"}});
  // With item10 below, this tells number order from text order: by characters "item10" comes
  // before "item9", by the value of the digits 9 comes before 10. The small letters also have to
  // sort between GADGET and WIDGET, not after the capitals.
  StoreItem("item9", {{"Description", "nine"}, {"Value", "5"}, {"Quantity", "-3"}, {"LastUsed", "2026-03-05"}});
  StoreItem("item10", {{"Description", "ten"}, {"Value", "7"}, {"TaxRate", "1"}, {"Quantity", "0.000001"}});
  // A descending list is not the ascending one reversed, because ties stay in code order both
  // ways. By price, GADGET and WIDGET tie: ascending ends GADGET, WIDGET, ANCHOR and descending
  // starts ANCHOR, GADGET, WIDGET. Empty cells tie too, as the costs of BOLT, GADGET, item9,
  // item10 and WIDGET do.
  const struct {
    int column;
    std::vector<std::string> ascending, descending;  // the codes in order
  } cases[] = {
      {ItemListIds::kColCode,
       {"ANCHOR", "BOLT", "CLAMP", "GADGET", "item9", "item10", "WIDGET"},
       {"WIDGET", "item10", "item9", "GADGET", "CLAMP", "BOLT", "ANCHOR"}},
      {ItemListIds::kColDescription,
       {"BOLT", "GADGET", "CLAMP", "item9", "item10", "ANCHOR", "WIDGET"},
       {"WIDGET", "ANCHOR", "item10", "item9", "CLAMP", "GADGET", "BOLT"}},
      {ItemListIds::kColTax,
       {"GADGET", "item9", "WIDGET", "BOLT", "item10", "ANCHOR", "CLAMP"},
       {"CLAMP", "ANCHOR", "BOLT", "item10", "GADGET", "item9", "WIDGET"}},
      {ItemListIds::kColPrice,
       {"CLAMP", "item9", "item10", "BOLT", "GADGET", "WIDGET", "ANCHOR"},
       {"ANCHOR", "GADGET", "WIDGET", "BOLT", "item10", "item9", "CLAMP"}},
      {ItemListIds::kColCost,
       {"BOLT", "GADGET", "item9", "item10", "WIDGET", "ANCHOR", "CLAMP"},
       {"CLAMP", "ANCHOR", "BOLT", "GADGET", "item9", "item10", "WIDGET"}},
      {ItemListIds::kColQuantity,
       {"item9", "ANCHOR", "item10", "CLAMP", "GADGET", "WIDGET", "BOLT"},
       {"BOLT", "WIDGET", "GADGET", "CLAMP", "item10", "ANCHOR", "item9"}},
      {ItemListIds::kColLastUsed,
       {"ANCHOR", "GADGET", "item10", "WIDGET", "CLAMP", "item9", "BOLT"},
       {"BOLT", "item9", "CLAMP", "ANCHOR", "GADGET", "item10", "WIDGET"}},
  };
  During([&](LItemListWindow* w) {
    // A cell found before its row was shown reads as the row will show it.
    LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdFindChanged);
    // Each text is in one item's cell only, so the row found can be told by its code.
    const struct {
      int column;
      const char* text;
      const char* code;
    } found[] = {{ItemListIds::kColPrice, "$12.34567 ", "ANCHOR"}, {ItemListIds::kColCost, "$12,345.00 ", "CLAMP"},
                 {ItemListIds::kColQuantity, "0.000001", "item10"}, {ItemListIds::kColQuantity, "1,200", "BOLT"},
                 {ItemListIds::kColTax, "Sales Tax", "CLAMP"},      {ItemListIds::kColDescription, "ten", "item10"}};
    for (const auto& f : found) {
      const int row = LListViewFindRow(w, ItemListIds::kList, f.column, f.text, 0);
      char text[260] = {};
      // A miss gives a negative row, which becomes "" here, so the check fails with the text
      // looked for and no cell is read at that row.
      EXPECT_EQ(row < 0 ? "" : LListViewGetItemText(w, ItemListIds::kList, row, ItemListIds::kColCode, text), std::string(f.code))
          << f.text;
    }
    EXPECT_EQ(Row(w, "CLAMP"), (std::vector<std::string>{"CLAMP", "Grip & 100% clamp", "Sales Tax", "-$2.50 ",
                                                         "$12,345.00 ", "2.5", "2025-01-31"}));
    for (const auto& c : cases) {
      for (const bool ascending : {true, false}) {
        // Rows filled anew, whose texts are not made yet, each sort reading its column alone.
        LListViewSortByColumn(w, ItemListIds::kList, ItemListIds::kColCode, true);
        LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdFindChanged);
        // The code sort above sets the order that ties must keep, so a case does not depend on the
        // one run before it.
        LListViewSortByColumn(w, ItemListIds::kList, c.column, ascending);
        EXPECT_EQ(Column(w, ItemListIds::kColCode), ascending ? c.ascending : c.descending)
            << "column " << c.column << (ascending ? " ascending" : " descending");
      }
    }
    // Would find nothing if the filter read the escaped record text.
    LSetControlText(w, ItemListIds::kFind, "& 100%");
    LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdFindChanged);
    EXPECT_EQ(Column(w, ItemListIds::kColCode), std::vector<std::string>{"CLAMP"});
    // Part of a code is enough for a match, and item9 drops out.
    LSetControlText(w, ItemListIds::kFind, "item1");
    LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdFindChanged);
    EXPECT_EQ(Column(w, ItemListIds::kColCode), std::vector<std::string>{"item10"});
    // The sort is kept for the next opening: the one a list starts with.
    LListViewSortByColumn(w, ItemListIds::kList, ItemListIds::kColCode, true);
  });
}

TEST_F(ItemListWindowTest, TheFindTextFiltersByCaseWhileFindIgnoresIt) {
  During([&](LItemListWindow* w) {
    LSetControlText(w, ItemListIds::kFind, "anchor");
    LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdFindChanged);
    EXPECT_EQ(Column(w, ItemListIds::kColCode), std::vector<std::string>{"ANCHOR"}) << "the description matches, the code not";
    // Clearing brings all four items back; BOLT has to be listed again before the search below can
    // select it.
    LHeadlessDriver::ChooseCommand(w, ItemListIds::kClear);
    EXPECT_EQ(LListViewGetRowCount(w, ItemListIds::kList), 4);
    // Scripted before kCmdFind is sent, because the prompt runs modally inside that command.
    ScriptModal<LWindow>([](LWindow* prompt) {
      EXPECT_EQ(prompt->m_platformWindow->Title(), "Find Item");
      // The spaces are trimmed, as the alert below quotes 'ZINC' without them, and the capitals
      // still match "Bolt, zinc".
      LSetControlText(prompt, LTextPromptDialog::kInputId, " ZINC ");
      EXPECT_TRUE(LHeadlessDriver::ClickControl(prompt, kLCmdOK));
      LHeadlessDriver::Settle();
    });
    w->SendCommandNow(ItemListIds::kCmdFind, 0);
    EXPECT_EQ(Selected(w), "BOLT");
    // Queued first, because the alert comes up while kCmdFindNext runs. BOLT is the only match, so
    // the next search has nothing left to find.
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(ItemListIds::kCmdFindNext, 0);
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Search Complete");
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "No more items matching 'ZINC' could be found.");
  });
}

TEST_F(ItemListWindowTest, AddingOpensTheItemWindowAndSelectsTheNewItem) {
  During([&](LItemListWindow* w) {
    // The item window opens inside kCmdAdd, so the steps that fill it in are scripted before the
    // command is chosen.
    ScriptModal<LPropertySheet>([](LPropertySheet* sheet) {
      LWindow* page = sheet->PageAt(0);
      LSetControlText(page, LItemWindowIds::kCode, "CLAMP");
      LSetControlTextLong(page, LItemWindowIds::kDescription, LLongString("G clamp"));
      LSetControlText(page, LItemWindowIds::kPrice, "4");
      LSetControlText(page, LItemWindowIds::kCost, "2");
      sheet->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
      // A refused entry keeps the sheet open, and its tip then tells in the failure message what
      // was wrong.
      EXPECT_FALSE(sheet->IsOpen()) << sheet->PageAt(0)->BubbleTipText();
    });
    LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdAdd);
    EXPECT_EQ(Selected(w), "CLAMP");
    EXPECT_EQ(LListViewGetRowCount(w, ItemListIds::kList), 5);
  });
  // A price typed without decimals is stored with two: "4" becomes 400.
  EXPECT_EQ(Field("Items", "CLAMP", "Value"), "400");
}

// Deleting three items of which the second is on a recurring invoice deletes the first and stops
// at the second with its message.
TEST_F(ItemListWindowTest, ARecurringInvoiceStopsTheDeletionAtItsItem) {
  LDataRecord recurring;
  // Puts a recurring invoice with one line for BOLT into the business's recurring invoice folder,
  // which is enough to make the item count as referenced.
  recurring.Bind(m_profile.m_recurringInvoices->Folder(), "RCR1");
  recurring.SetString("ItemCount", "1");
  recurring.SetString("Item1Code", "BOLT");
  ASSERT_TRUE(recurring.Commit());
  During([&](LItemListWindow* w) {
    // Deleted in the order shown, whatever sort an earlier list in this process kept.
    LListViewSortByColumn(w, ItemListIds::kList, ItemListIds::kColCode, true);
    Select(w, {"ANCHOR", "BOLT", "GADGET"});
    // Both answers are queued before the command, since the question and the refusal come up
    // within the one deletion.
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    m_backend->ScriptAlertAnswer(0);  // "OK"
    LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdDelete);
    // GADGET was selected too but comes after BOLT, so it is not reached. ANCHOR was deleted
    // before the stop and is not brought back.
    EXPECT_EQ(Column(w, ItemListIds::kColCode), (std::vector<std::string>{"BOLT", "GADGET", "WIDGET"}));
  });
  // One question covers all three items and one refusal follows. An ASSERT, because the lines
  // below index both alerts.
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].title, "Delete Items");
  EXPECT_EQ(m_backend->ShownAlerts()[0].informativeText, "Are you sure you want to delete the selected item(s)?");
  EXPECT_EQ(m_backend->ShownAlerts()[1].informativeText,
            "You can not delete Item BOLT because it may be referenced by Recurring Invoices.");
  EXPECT_EQ(Field("Items", "ANCHOR", "Description"), "<none>");
}

TEST_F(ItemListWindowTest, ChoosingNoneInTheTaxCellStoresTaxRateOne) {
  During([&](LItemListWindow* w) {
    LCocoaListViewManager* manager = LFindListManager(w, ItemListIds::kList);
    ASSERT_TRUE(manager);
    // The row is looked up by code because its place depends on the sort the list opened with.
    // WIDGET has to be listed for the loop to end.
    int row = 0;
    char text[260];
    while (std::string(LListViewGetItemText(w, ItemListIds::kList, row, 0, text)) != "WIDGET") ++row;
    ASSERT_TRUE(manager->OpenPullDownCell(row, ItemListIds::kColTax));
    // Entries count from 0, so 1 is "None", and the same number is what the TaxRate field gets.
    manager->ChoosePullDownItem(1);
    EXPECT_EQ(Selected(w), "WIDGET");
    EXPECT_EQ(Row(w, "WIDGET")[ItemListIds::kColTax], "None");
  });
  // The list was closed with kLCmdCancel, so the rate must have been stored at the moment it was
  // chosen.
  EXPECT_EQ(Field("Items", "WIDGET", "TaxRate"), "1");
}

TEST_F(ItemListWindowTest, SelectModeGivesTheDoubleClickedCodeAndAsksForASelection) {
  const std::string chosen = During(
      [&](LItemListWindow* w) {
        // OK with nothing selected must keep the list open and show the tip, not return an empty
        // code.
        w->SendCommandNow(kLCmdOK, 0);
        LHeadlessDriver::Settle();
        EXPECT_TRUE(w->IsOpen());
        EXPECT_EQ(w->BubbleTipText(), "Please select an item");
        Select(w, {"GADGET"});
        LHeadlessDriver::ChooseCommand(w, ItemListIds::kCmdDoubleClick);
        // The double click ends the dialog itself, before During's cancel.
        EXPECT_FALSE(w->IsOpen());
      },
      true);
  EXPECT_EQ(chosen, "GADGET");
}

// Items changed by another process while the list is open: within a second the list shows them as
// stored, the selected items that are left stay selected.
TEST_F(ItemListWindowTest, ItemsChangedByAnotherProcessAreShownWithTheSelectionKept) {
  During([&](LItemListWindow* w) {
    Select(w, {"BOLT", "WIDGET"});
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord bolt;
    // Written straight to the store, without telling the list, in place of the other process.
    ASSERT_TRUE(bolt.Load(items.c_str(), "BOLT"));
    bolt.SetString("Description", "Bolt, brass");
    ASSERT_TRUE(bolt.Commit());
    StoreItem("CLAMP", {{"Description", "Pipe clamp"}, {"Value", "250"}});
    ASSERT_TRUE(LDeleteRecord(items.c_str(), "WIDGET"));
    // Moves the backend's clock on by one refresh interval, so the test does not have to wait in
    // real time.
    m_backend->AdvanceMs(LListRefresh::kIntervalMs);
    std::vector<std::string> codes = Column(w, ItemListIds::kColCode);
    // Sorted here because the shown order depends on the sort the list opened with; only the set
    // of codes matters.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<std::string>{"ANCHOR", "BOLT", "CLAMP", "GADGET"}));
    EXPECT_EQ(Row(w, "BOLT")[1], "Bolt, brass");
    // Selected gives a code for a single selected row only, so this also shows that neither the
    // new CLAMP nor a neighbour took over the deleted WIDGET's selection.
    EXPECT_EQ(Selected(w), "BOLT");
  });
}

// The Report button runs the inventory report the program registered, over the list, and stays
// off without one.
LWindow* g_reportOwner = nullptr;
// The registered report is a lambda without captures, so it passes what it was given back to the
// test through these globals.
LProfile* g_reportBusiness = nullptr;

TEST_F(ItemListWindowTest, TheReportButtonRunsTheRegisteredInventoryReportOverTheList) {
  // Checked in a list of its own, opened before a report is registered.
  During([&](LItemListWindow* w) { EXPECT_FALSE(w->IsCommandEnabled(ItemListIds::kCmdReport)); });
  LSetInventoryReportCommand([](LWindow* owner, LProfile& business) {
    g_reportOwner = owner;
    g_reportBusiness = &business;
  });
  // Keeps the address for the comparison after the list is gone; it must not be dereferenced
  // there.
  LWindow* list = nullptr;
  During([&](LItemListWindow* w) {
    list = w;
    ASSERT_TRUE(w->IsCommandEnabled(ItemListIds::kCmdReport));
    w->SendCommandNow(ItemListIds::kCmdReport, 0);
  });
  // The registration outlasts this test, so it is taken back for the tests that run later in the
  // same process.
  LSetInventoryReportCommand(nullptr);
  EXPECT_EQ(g_reportOwner, list);
  EXPECT_EQ(g_reportBusiness, &m_profile);
}

}  // namespace
