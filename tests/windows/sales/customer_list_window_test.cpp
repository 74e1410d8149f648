// The customer list driven headless: the rows from the kept figures and their sorts, the group and
// inactive filters, deleting with the outstanding-balance question, the salesperson and group of
// the selection and of a cell, Find over name, salesperson and phone, select mode, the refresh
// when another writer changes a customer (reading that record alone), the balances recalculated,
// and the group list's add, rename and delete.
#include "windows/sales/customer_list_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "contacts/customer_list_rows.h"
#include "foundation/settings/settings_store.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/controls/views.h"
#include "ui/window/text_prompts.h"
#include "windows/sales/customer_group_list_window.h"
#include "windows/sales/sales_document_window.h"

namespace {

namespace CustomerListIds = LCustomerListIds;

// Every test starts with six customers, five active and one inactive, two groups and two
// salespeople. A test drives the window inside During and reads records back with CustomerField,
// so it can tell what the list shows from what was stored.
class CustomerListWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    // The fixture's Acme and Bolt owe nothing; four more with figures of their own.
    StoreCustomer("Carver & Sons", {{"Balance", "99900"}, {"OldestDue", "2026-11-30"}, {"LastInvoice", "1009"},
                                    {"SalesPerson", "Dana"}, {"Group", "Wholesale"}, {"Phone", "555-0100"}});
    // These figures sit beside Carver's so that a sort by text would show: as text "998" comes
    // after "1009" and "$999.00" after "$1,000.00". The lowercase name does the same for case,
    // since by bytes it would follow "Echo Ltd".
    StoreCustomer("delta dairy", {{"Balance", "100000"}, {"OldestDue", "2026-02-01"}, {"LastInvoice", "998"},
                                  {"Phone", "555-0199"}});
    // A negative balance is a credit; it must sort below the customers who owe nothing.
    StoreCustomer("Echo Ltd", {{"Balance", "-2500"}, {"Group", "Wholesale"}});
    StoreCustomer("Gone Gmbh", {{"Balance", "0"}, {"Active", "0"}});
    StoreRecord("CustomerGroups", "Wholesale", {{"Type", "0"}});
    StoreRecord("CustomerGroups", "Retail", {{"Type", "0"}});
    StoreRecord("SalesPerson", "Dana", {});
    StoreRecord("SalesPerson", "Lee", {});
  }
  // Updates the record if the key exists and creates it otherwise, so fields not named here keep
  // what an earlier call stored. A failed ASSERT leaves only this helper; the test itself runs on.
  void StoreRecord(const char* table, const char* key, std::initializer_list<std::pair<const char*, const char*>> fields) {
    LShortString folder;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(folder, table));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key)) {
      record.CreateIn(folder.c_str());
      record.SetKey(key);  // a new key: saved even without fields
    }
    for (const auto& [field, value] : fields) record.SetString(field, value);
    ASSERT_TRUE(record.Commit());
  }
  void StoreCustomer(const char* name, std::initializer_list<std::pair<const char*, const char*>> fields) {
    StoreRecord("Customers", name, fields);
  }
  std::string CustomerField(const char* name, const char* field) { return Field("Customers", name, field); }

  // Runs the list while step works it, then closes it; the chosen customer afterwards.
  std::string During(const std::function<void(LCustomerListWindow*)>& step, bool selectMode = false) {
    // Queued before Run, which does not return until the window closes: step works the open
    // window, and the second function ends it with Cancel.
    ScriptModal<LCustomerListWindow>(step, [](LCustomerListWindow* w) { w->EndDialog(kLCmdCancel); });
    LCustomerListWindow window(m_profile, selectMode);
    window.Run(nullptr);
    // Copied into a std::string while the window still exists. Empty when nothing was chosen.
    return window.ChosenName().c_str();
  }
  // Reads the cells from the top row down, so the result also shows the current sort. The group
  // list's tests pass their own window here, which works only while both windows use the same
  // control id for their list.
  static std::vector<std::string> Column(LWindow* w, int column) {
    std::vector<std::string> cells;
    // One buffer serves all rows; each text becomes a std::string before the next read overwrites
    // it.
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, CustomerListIds::kList); ++row)
      cells.push_back(LListViewGetItemText(w, CustomerListIds::kList, row, column, text));
    return cells;
  }
  // Matches the whole first cell, case included, and gives -1 if no row has it. The number holds
  // only until the list is sorted, filtered or refreshed, so look it up again after such a step.
  static int RowOf(LWindow* w, const char* name) {
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, CustomerListIds::kList); ++row)
      if (std::string(LListViewGetItemText(w, CustomerListIds::kList, row, 0, text)) == name) return row;
    return -1;
  }
  // All cells of one customer, from the first column through kColPhone. An unlisted name gives an
  // empty vector, so a caller that indexes the result needs the row to be showing.
  static std::vector<std::string> Row(LWindow* w, const char* name) {
    std::vector<std::string> cells;
    char text[260];
    const int row = RowOf(w, name);
    for (int column = 0; row >= 0 && column <= CustomerListIds::kColPhone; ++column)
      cells.push_back(LListViewGetItemText(w, CustomerListIds::kList, row, column, text));
    return cells;
  }
  // Sets the state of every row, so the selection ends up as exactly these names and anything
  // selected before is dropped. A name that is not listed is passed over without an error.
  static void Select(LWindow* w, std::initializer_list<const char*> names) {
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, CustomerListIds::kList); ++row) {
      const std::string name = LListViewGetItemText(w, CustomerListIds::kList, row, 0, text);
      bool chosen = false;
      for (const char* n : names) chosen = chosen || name == n;
      LListViewSetRowSelected(w, CustomerListIds::kList, row, chosen);
    }
  }
  // Scripts the next text prompt: typed into its entry, then OK.
  void ScriptPrompt(const char* title, const char* typed) {
    // The prompt opens after this function has returned, so the step captures its own copies of
    // both texts. Call this before the command that opens the prompt.
    const std::string expected = title, text = typed;
    ScriptModal<LWindow>([expected, text](LWindow* prompt) {
      EXPECT_EQ(prompt->m_platformWindow->Title(), expected);
      LSetControlText(prompt, LTextPromptDialog::kInputId, text.c_str());
      EXPECT_TRUE(LHeadlessDriver::ClickControl(prompt, kLCmdOK));
      LHeadlessDriver::Settle();
    });
  }
  // The alerts pile up over the whole test; this takes the newest, or "" when none was shown.
  std::string LastAlert() const {
    return m_backend->ShownAlerts().empty() ? "" : m_backend->ShownAlerts().back().informativeText;
  }
};

TEST_F(CustomerListWindowTest, RowsShowTheKeptFiguresAndSortByAmountDateAndNumber) {
  During([&](LCustomerListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Customers");
    // Five of the six customers: "Gone Gmbh" has Active=0.
    EXPECT_EQ(Column(w, CustomerListIds::kColCustomer),
              (std::vector<std::string>{"Acme", "Bolt", "Carver & Sons", "delta dairy", "Echo Ltd"}))
        << "names sort without case; the inactive customer is left out";
    // Balances are stored in cents, so 99900 shows as "$999.00 "; the trailing space belongs to
    // the cell's text.
    EXPECT_EQ(Row(w, "Carver & Sons"), (std::vector<std::string>{"Carver & Sons", "$999.00 ", "2026-11-30", "1009",
                                                                 "Dana", "Wholesale", "555-0100"}));
    EXPECT_EQ(Row(w, "Acme")[CustomerListIds::kColGroup], "Default") << "a customer without a group is in Default";
    // $999.00 before $1,000.00; February before November; invoice 998 before 1009.
    LListViewSortByColumn(w, CustomerListIds::kList, CustomerListIds::kColBalance, true);
    // Ascending in cents: -2500, 0, 0, 99900, 100000. Acme and Bolt tie at zero and stand in name
    // order.
    EXPECT_EQ(Column(w, CustomerListIds::kColCustomer),
              (std::vector<std::string>{"Echo Ltd", "Acme", "Bolt", "Carver & Sons", "delta dairy"}));
    LListViewSortByColumn(w, CustomerListIds::kList, CustomerListIds::kColDue, false);
    EXPECT_EQ(Column(w, CustomerListIds::kColCustomer)[0], "Carver & Sons");
    // Descending by number puts 1009 above 998; by text 998 would lead.
    LListViewSortByColumn(w, CustomerListIds::kList, CustomerListIds::kColLastInvoice, false);
    EXPECT_EQ(Column(w, CustomerListIds::kColCustomer)[0], "Carver & Sons");
    LListViewSortByColumn(w, CustomerListIds::kList, CustomerListIds::kColCustomer, true);
    // The inactive customer shows once asked for.
    LHeadlessDriver::ClickControl(w, CustomerListIds::kInactive);
    LHeadlessDriver::Settle();
    // Six: the fixture's two and the four stored in SetUp.
    EXPECT_EQ(LListViewGetRowCount(w, CustomerListIds::kList), 6);
    EXPECT_GE(RowOf(w, "Gone Gmbh"), 0);
  });
}

TEST_F(CustomerListWindowTest, TheGroupFilterListsItsGroupAndIsKeptForTheNextOpening) {
  During([&](LCustomerListWindow* w) {
    char text[260];
    EXPECT_STREQ(LPullDownGetSelectedText(w, CustomerListIds::kGroup, text), "All");
    LPullDownSelectText(w, CustomerListIds::kGroup, "Wholesale");
    // The pull-down's text is set first, so that the handler of this command finds the new group.
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdGroupChanged);
    LHeadlessDriver::Settle();
    EXPECT_EQ(Column(w, CustomerListIds::kColCustomer), (std::vector<std::string>{"Carver & Sons", "Echo Ltd"}));
  });
  // A new window object, so the group can only come from the stored setting, not from the window
  // before.
  During([&](LCustomerListWindow* w) {
    char text[260];
    EXPECT_STREQ(LPullDownGetSelectedText(w, CustomerListIds::kGroup, text), "Wholesale");
    EXPECT_EQ(LListViewGetRowCount(w, CustomerListIds::kList), 2);
  });
  // A kept group that no longer exists shows "All".
  ASSERT_TRUE(LSetCurrentUserSetting("CustomerGroup", "LastSelect", "Vanished"));
  During([&](LCustomerListWindow* w) {
    char text[260];
    EXPECT_STREQ(LPullDownGetSelectedText(w, CustomerListIds::kGroup, text), "All");
  });
}

// Five selected, the third owing: Cancel at its question keeps it and the two after it.
TEST_F(CustomerListWindowTest, DeletingStopsAtTheFirstOutstandingBalanceThatIsNotConfirmed) {
  // Turns Acme's zero into a credit, so that the run covers a negative, a zero and two positive
  // balances.
  StoreCustomer("Acme", {{"Balance", "-100"}});
  During([&](LCustomerListWindow* w) {
    Select(w, {"Acme", "Bolt", "Carver & Sons", "delta dairy", "Echo Ltd"});
    // Answers are used in the order the alerts appear: 0 confirms the deletion as a whole, then
    // Acme (-100) and Bolt (0) go without a question, and 1 answers the one for Carver & Sons
    // (99900).
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    m_backend->ScriptAlertAnswer(1);  // "Cancel" for Carver & Sons
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdDelete);
    EXPECT_EQ(Column(w, CustomerListIds::kColCustomer), (std::vector<std::string>{"Carver & Sons", "delta dairy", "Echo Ltd"}));
  });
  // Exactly two alerts also shows that delta dairy, which owes 100000, was never asked about: the
  // Cancel ended the whole run, not just Carver's turn.
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u) << "a negative balance asks nothing";
  EXPECT_EQ(m_backend->ShownAlerts()[0].informativeText, "Are you sure you want to delete the selected customer(s)?");
  EXPECT_EQ(m_backend->ShownAlerts()[1].informativeText,
            "Carver & Sons has an outstanding balance.  Are you sure you want to delete this customer?");
  EXPECT_EQ(CustomerField("Acme", "Balance"), "<none>");
}

TEST_F(CustomerListWindowTest, TheSelectionsGroupAndACellsSalespersonAreStoredAtOnce) {
  During([&](LCustomerListWindow* w) {
    Select(w, {"Acme", "delta dairy"});
    // The dialog runs inside the command below, so its script has to be waiting before the command
    // is sent.
    ScriptModal<LEntryDialog>([](LEntryDialog* dialog) {
      EXPECT_EQ(dialog->m_platformWindow->Title(), "Change Customer Group");
      LPullDownSelectText(dialog, LEntryDialog::kPullDownId, "Retail");
      dialog->SendCommandNow(kLCmdOK, 0);
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdChangeGroup);
    LHeadlessDriver::Settle();
    EXPECT_EQ(Row(w, "Acme")[CustomerListIds::kColGroup], "Retail");
    EXPECT_EQ(Row(w, "delta dairy")[CustomerListIds::kColGroup], "Retail");
    // The salesperson cell of Bolt: the empty choice (a blank) first, then the salespeople.
    LCocoaListViewManager* manager = LFindListManager(w, CustomerListIds::kList);
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->OpenPullDownCell(RowOf(w, "Bolt"), CustomerListIds::kColSalesPerson));
    ASSERT_TRUE(manager->OpenedPDL());
    // Three items: the blank, Dana and Lee.
    ASSERT_EQ(manager->OpenedPDL()->GetItemCount(), 3);
    EXPECT_EQ(std::string(manager->OpenedPDL()->GetItemTitleAtIndex(0)), " ");
    // Picks Lee by title, so the test does not depend on the order in which the salespeople are
    // listed.
    manager->ChoosePullDownItem(std::string(manager->OpenedPDL()->GetItemTitleAtIndex(1)) == "Lee" ? 1 : 2);
    LHeadlessDriver::Settle();
    EXPECT_EQ(Row(w, "Bolt")[CustomerListIds::kColSalesPerson], "Lee");
  });
  // During closes the window with Cancel, so values found in the records were written when chosen,
  // not on closing.
  EXPECT_EQ(CustomerField("Acme", "Group"), "Retail");
  EXPECT_EQ(CustomerField("delta dairy", "Group"), "Retail");
  // Never selected, so its group must stay as it was.
  EXPECT_EQ(CustomerField("Carver & Sons", "Group"), "Wholesale");
  EXPECT_EQ(CustomerField("Bolt", "SalesPerson"), "Lee");
}

TEST_F(CustomerListWindowTest, FindLooksAtNameSalespersonAndPhoneAndStartsAgainAfterTheLast) {
  During([&](LCustomerListWindow* w) {
    // Typed with spaces around it and in capitals: the search must trim the text and ignore case
    // to reach "Dana". The alert below quotes it trimmed but still in capitals.
    ScriptPrompt("Find Customer", " DANA ");
    w->SendCommandNow(CustomerListIds::kCmdFind, 0);
    EXPECT_EQ(w->SelectedNames(), std::vector<std::string>{"Carver & Sons"}) << "found by its salesperson";
    // Dana is on one customer only, so the next search runs off the end and shows an alert, which
    // needs its answer ready.
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(CustomerListIds::kCmdFindNext, 0);
    EXPECT_EQ(LastAlert(), "No more customer matching 'DANA' could be found.");
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Search Complete");
    w->SendCommandNow(CustomerListIds::kCmdFindNext, 0);
    EXPECT_EQ(w->SelectedNames(), std::vector<std::string>{"Carver & Sons"}) << "the next search starts at the top";
    ScriptPrompt("Find Customer", "0199");
    w->SendCommandNow(CustomerListIds::kCmdFind, 0);
    EXPECT_EQ(w->SelectedNames(), std::vector<std::string>{"delta dairy"}) << "found by its phone";
    m_backend->ScriptAlertAnswer(0);
    // A first search without a hit has its own message, different from the "No more" of a repeated
    // one.
    ScriptPrompt("Find Customer", "zebra");
    w->SendCommandNow(CustomerListIds::kCmdFind, 0);
    EXPECT_EQ(LastAlert(), "No customer matching 'zebra' could be found.");
  });
}

TEST_F(CustomerListWindowTest, SelectModeGivesTheDoubleClickedNameAndAsksForASelection) {
  const std::string chosen = During(
      [&](LCustomerListWindow* w) {
        EXPECT_FALSE(w->IsCommandEnabled(CustomerListIds::kCmdInvoice) && !w->SelectedNames().empty());
        // OK without a selection must leave the window open and say why in a tip.
        w->SendCommandNow(kLCmdOK, 0);
        LHeadlessDriver::Settle();
        EXPECT_TRUE(w->IsOpen());
        EXPECT_EQ(w->BubbleTipText(), "Please select a customer");
        Select(w, {"Echo Ltd"});
        LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdDoubleClick);
        EXPECT_FALSE(w->IsOpen());
      },
      true);
  EXPECT_EQ(chosen, "Echo Ltd");
  EXPECT_EQ(During([](LCustomerListWindow*) {}, true), "") << "closed without a choice";
}

// Cmd-Q in the list makes a quote for the selected customer (it does not quit), Cmd-O an order.
TEST_F(CustomerListWindowTest, QuoteAndOrderOpenTheirWindowsForTheSelectedCustomer) {
  During([&](LCustomerListWindow* w) {
    Select(w, {"Echo Ltd"});
    // Each command opens its own document window, so a fresh script is queued on every pass.
    for (int command : {CustomerListIds::kCmdQuote, CustomerListIds::kCmdOrder}) {
      ScriptModal<LSalesDocumentWindow>([](LSalesDocumentWindow* document) {
        char text[260] = {};
        EXPECT_STREQ(LComboBoxGetText(document, LSalesDocumentWindow::kCustomer, text), "Echo Ltd");
      });
      LHeadlessDriver::ChooseCommand(w, command);
      EXPECT_TRUE(w->IsOpen());
    }
  });
}

// Another writer changes one customer and adds one: the list reads those two records alone and keeps
// the selection.
TEST_F(CustomerListWindowTest, AChangeByAnotherWriterIsShownKeepingTheSelection) {
  During([&](LCustomerListWindow* w) {
    Select(w, {"delta dairy"});
    // Written straight to the records, not through the window, so the list can learn of both saves
    // only from its watch.
    StoreCustomer("Carver & Sons", {{"Balance", "123456"}});
    StoreCustomer("Foxtrot", {{"Balance", "700"}});
    // The watch posts from its own thread: the queue is run until its news arrived (within a
    // generous bound, for a loaded machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Ends at the first refresh. If none comes before the deadline the loop gives up, and the
    // checks below fail instead of the test hanging.
    while (w->WatchRefreshes() == 0 && std::chrono::steady_clock::now() < deadline) {
      LHeadlessDriver::Settle();
      std::this_thread::yield();
    }
    // The two saves may be reported separately; this runs whatever is still queued after the first
    // refresh.
    LHeadlessDriver::Settle();
    EXPECT_EQ(Row(w, "Carver & Sons")[CustomerListIds::kColBalance], "$1,234.56 ");
    EXPECT_GE(RowOf(w, "Foxtrot"), 0);
    EXPECT_EQ(w->SelectedNames(), std::vector<std::string>{"delta dairy"});
  });
  // A separate set of rows, used without a window, because Refresh reports how many records it
  // read.
  LCustomerListRows rows;
  int read = 0;
  EXPECT_TRUE(rows.Refresh(m_profile, &read));
  // The first refresh reads everything: the six customers of SetUp, the inactive one included, and
  // Foxtrot.
  EXPECT_EQ(read, 7);
  EXPECT_FALSE(rows.Refresh(m_profile, &read)) << "nothing changed: nothing read";
  EXPECT_EQ(read, 0);
  StoreCustomer("Echo Ltd", {{"Phone", "555-0123"}});
  EXPECT_TRUE(rows.Refresh(m_profile, &read));
  EXPECT_EQ(read, 1);
  EXPECT_EQ(rows.Find("Echo Ltd")->phone, "555-0123");
  ASSERT_TRUE(LDeleteRecord(m_profile.m_customers->Folder(), "Echo Ltd"));
  // The result says whether the rows changed, not whether anything was read: a deleted record
  // gives true with a count of 0.
  EXPECT_TRUE(rows.Refresh(m_profile, &read));
  EXPECT_EQ(read, 0);
  EXPECT_EQ(rows.Find("Echo Ltd"), nullptr);
}

TEST_F(CustomerListWindowTest, RecalculatingRebuildsTheSelectedBalancesFromTheDocuments) {
  // The stored 555 is deliberately wrong. Acme has no documents here, so the rebuilt balance is
  // the opening balance alone: 1000 cents, "$10.00 ".
  StoreCustomer("Acme", {{"Balance", "555"}, {"OpeningBalance", "1000"}});
  StoreCustomer("Bolt", {{"Balance", "777"}});
  During([&](LCustomerListWindow* w) {
    Select(w, {"Acme"});
    m_backend->ScriptAlertAnswer(0);  // "Recalculate"
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdRecalculate);
    EXPECT_EQ(Row(w, "Acme")[CustomerListIds::kColBalance], "$10.00 ");
  });
  EXPECT_EQ(m_backend->ShownAlerts().front().informativeText,
            "Are you sure you want to recalculate the balance for the selected customer(s)?");
  EXPECT_EQ(CustomerField("Acme", "Balance"), "1000");
  EXPECT_EQ(CustomerField("Bolt", "Balance"), "777") << "only the selection is recalculated";
}

// The printed list holds the rows as the list shows them: the filter's customers in its order.
TEST_F(CustomerListWindowTest, TheListSavedAsCsvAndPdfHoldsTheRowsTheListShows) {
  LRegisterDocumentComposers();
  const std::string csv = LTestHome() + "/customers-report.csv", pdf = LTestHome() + "/customers-report.pdf";
  During([&](LCustomerListWindow* w) {
    LPullDownSelectText(w, CustomerListIds::kGroup, "Wholesale");
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdGroupChanged);
    LHeadlessDriver::Settle();
    // By name Carver & Sons comes first; by balance Echo Ltd does (-2500 before 99900). The order
    // in the file therefore shows that the list's sort was followed.
    LListViewSortByColumn(w, CustomerListIds::kList, CustomerListIds::kColBalance, true);
    // The panel's answer, accept and this path, must be queued before the command that opens it.
    m_backend->ScriptFilePanel(true, csv);
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdSaveReportCsv);
    m_backend->ScriptFilePanel(true, pdf);
    LHeadlessDriver::ChooseCommand(w, CustomerListIds::kCmdSaveReportPdf);
  });
  const std::string text = LTestReadFile(csv);
  EXPECT_NE(text.find("\"Customer\",\"Balance \",\"Due Date\",\"Last Invoice\",\"Salesperson\",\"Phone\""),
            std::string::npos)
      << text;
  // The second search takes in the next cell too, so it also checks that name and balance stand
  // side by side in one row.
  const size_t echo = text.find("\"Echo Ltd\""), carver = text.find("\"Carver & Sons\",\"$999.00 \"");
  EXPECT_NE(echo, std::string::npos) << text;
  EXPECT_NE(carver, std::string::npos) << text;
  EXPECT_LT(echo, carver) << "in the list's order";
  EXPECT_EQ(text.find("Acme"), std::string::npos) << "only what the filter shows";
  std::string shown;
  // Needs pdftotext at this path; the final "-" sends the extracted text to standard output, where
  // it is captured.
  ASSERT_EQ(LTestRun({"/usr/bin/pdftotext", "-layout", pdf, "-"}, &shown), 0);
  EXPECT_NE(shown.find("Customers"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Carver & Sons"), std::string::npos) << shown;
  // Takes back the registration made at the start of the test.
  LSetDocumentComposers(nullptr);
}

// Reuses the stored customers and the list helpers. Its During hides the base class's and leaves
// the chosen group in m_chosen instead of returning it.
class CustomerGroupListTest : public CustomerListWindowTest {
 protected:
  void During(const std::function<void(LCustomerGroupListWindow*)>& step, bool selectMode = false) {
    ScriptModal<LCustomerGroupListWindow>(step, [](LCustomerGroupListWindow* w) { w->EndDialog(kLCmdCancel); });
    LShortString chosen;
    // Set on every run, to "" when the list reports no choice, so nothing carries over from an
    // earlier During.
    m_chosen = RunCustomerGroupList(nullptr, m_profile, selectMode, &chosen) ? chosen.c_str() : "";
  }
  std::string m_chosen;
};

TEST_F(CustomerGroupListTest, AddRenameAndDeleteKeepTheCustomersGroupsWhole) {
  During([&](LCustomerGroupListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Customer Groups");
    // The spaces around the name must be gone in the list below.
    ScriptPrompt("Enter New Group Name", "  Trade  ");
    LHeadlessDriver::ChooseCommand(w, LCustomerGroupListIds::kCmdAdd);
    EXPECT_EQ(Column(w, 0), (std::vector<std::string>{"Retail", "Trade", "Wholesale"}));
    // A name on file asks to try again; Cancel ends it.
    ScriptPrompt("Enter New Group Name", "Retail");
    m_backend->ScriptAlertAnswer(1);
    LHeadlessDriver::ChooseCommand(w, LCustomerGroupListIds::kCmdAdd);
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Existing Group");
    // Wholesale renamed: its two customers follow after "Confirm replace".
    Select(w, {"Wholesale"});
    ScriptPrompt("Enter New Group Name", "Trade Plus");
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, LCustomerGroupListIds::kCmdEdit);
    EXPECT_EQ(m_backend->ShownAlerts().back().title, "Confirm replace");
    EXPECT_EQ(Column(w, 0), (std::vector<std::string>{"Retail", "Trade", "Trade Plus"}));
    // Deleting a group in use is refused by its message; the unused one goes.
    Select(w, {"Trade", "Trade Plus"});
    // Two alerts come from one command: the question for the whole selection, then the refusal for
    // Trade Plus, which Carver & Sons and Echo Ltd still use. Trade has no customers and is
    // deleted.
    m_backend->ScriptAlertAnswer(0);  // "Delete"
    m_backend->ScriptAlertAnswer(0);  // the refusal's OK
    LHeadlessDriver::ChooseCommand(w, LCustomerGroupListIds::kCmdDelete);
    EXPECT_EQ(Column(w, 0), (std::vector<std::string>{"Retail", "Trade Plus"}));
  });
  // Each customer's record holds the group's name as text, so the rename had to rewrite these
  // records as well as the group's own.
  EXPECT_EQ(CustomerField("Carver & Sons", "Group"), "Trade Plus");
  EXPECT_EQ(CustomerField("Echo Ltd", "Group"), "Trade Plus");
  During(
      [&](LCustomerGroupListWindow* w) {
        Select(w, {"Retail"});
        LHeadlessDriver::ChooseCommand(w, LCustomerGroupListIds::kCmdDoubleClick);
      },
      true);
  EXPECT_EQ(m_chosen, "Retail");
}

}  // namespace
