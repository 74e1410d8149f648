// The item-lines editor in the headless backend: the list as it is created (the user's column
// order, the empty text, titles, buttons), AddLine's cells and totals, typed cells with their
// refusals, the tax drop-down, lines filled from items, the stock colour, deleting, moving rows
// with their tax values, the discount choices, the line dialog, the shortcut keys, and the lines
// read back for the totals that recording computes.
#include "ui/item_lines/item_lines_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/documents/invoice_recording.h"
#include "business/tax/document_totals.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/views/menu.h"
#include "platform/views/popup_button.h"
#include "tests/windows/sales/item_lines_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/item_lines/invoice_item_dialog.h"
#include "ui/item_lines/item_lines_business.h"

namespace {

using Cells = std::vector<std::string>;

TEST_F(ItemLinesTest, TheListShowsTheUserColumnOrderTheKindAndTheBusinessTitles) {
  const int order[] = {1, 0, 2, 3, 4, 6, 5};
  for (int i = 0; i < 7; ++i)
    (void)LSetCurrentUserSetting("InvoiceOption", ("ColumnHeader" + std::to_string(i)).c_str(),
                                 std::to_string(order[i]).c_str());
  SetMisc("Invoice", "QuantityColumnTitle", "Hours");
  LItemLinesEditor& editor = Editor("credit note");
  EXPECT_EQ(Peer()->ShownEmptyText(), "Click Add Item button to add items to this credit note.");
  std::vector<std::string> titles;
  for (const auto& column : Peer()->Columns())
    if (!column.hidden) titles.push_back(column.title);
  // The user's order, the discount column hidden by the business, the quantity under its title.
  EXPECT_EQ(titles, (std::vector<std::string>{"Item", "Hours", "Description", "Unit Price", "Total", "Tax"}));
  EXPECT_EQ(LFindListView(&editor, kItemLinesList)->ToolTip(),
            "This is the list of items on the credit note.  Click on Edit Item button to edit the selected item.");
  char text[260];
  EXPECT_STREQ(LGetControlText(&editor, kItemLinesDiscountCommand, text, sizeof text), "Add Discount...");

  // A damaged order falls back to the plain one rather than losing a column.
  (void)LSetCurrentUserSetting("InvoiceOption", "ColumnHeader3", "1");
  LItemLinesEditor other(&m_profile, "invoice", true, true, 1, false);
  EXPECT_EQ(std::vector<int>(other.ColumnOrder(), other.ColumnOrder() + 7), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(ItemLinesTest, AddLineWritesItsCellsAndTotal) {
  LItemLinesEditor& editor = Editor("invoice", false);
  struct Case {
    const char* code;
    const char* price;
    double quantity, discount;
    Cells cells;
  } cases[] = {
      {"W", "12.345", 2, 0, {"2", "W", "d", "12.345", "0%", "Default", "$24.69 "}},  // 24690 at 3 digits / 10
      {"", "", 0, 0, {"", "", "d", "", "0%", "Default", "$0.00 "}},
      {"", "5.00", 0, 0, {"", "", "d", "", "0%", "Default", "$0.00 "}},               // no quantity: no price
      {"W", "10.00", 3, 12.5, {"3", "W", "d", "10.00", "12.5%", "Default", "$26.25 "}},
      {"W", "-1.005", 1, 0, {"1", "W", "d", "-1.005", "0%", "Default", "-$1.01 "}},   // half away from zero
  };
  for (const Case& c : cases) {
    editor.DeleteAllLines();
    editor.AddLine(c.code, "d", "Default", c.price, c.quantity, c.discount);
    EXPECT_EQ(Row(0), c.cells) << c.price;
  }
  EXPECT_EQ(Changes(), 0);  // AddLine leaves the posting to its callers
}

TEST_F(ItemLinesTest, TypedCellsAreFormattedOrRefusedAndEveryChangeIsPosted) {
  LItemLinesEditor& editor = Editor("invoice", false);
  editor.AddLine("WIDGET", "Widget", "Default", "10.00", 1, 0);
  editor.AddLine("", "Note", "None", "", 0, 0);
  editor.AddLine("Discount", "Discount", "None", "-5.00", 1, 0);

  // Through the list as the user types into the cell.
  LHeadlessDriver::Settle();
  ASSERT_TRUE(Peer()->StartEdit(0, kLineQuantity));
  Peer()->TypeInEditor("2.000");
  Peer()->EndEdit();
  EXPECT_EQ(Cell(0, kLineQuantity), "2");
  EXPECT_EQ(Cell(0, kLineTotal), "$20.00 ");
  EXPECT_EQ(Changes(), 1);

  Type(0, kLineQuantity, "3.50");
  EXPECT_EQ(Cell(0, kLineQuantity), "3.5");
  EXPECT_EQ(Cell(0, kLineTotal), "$35.00 ");
  Type(0, kLinePrice, "$1,234.5");
  EXPECT_EQ(Cell(0, kLinePrice), "$1,234.50 ");
  EXPECT_EQ(Cell(0, kLineTotal), "$4,320.75 ");
  Type(0, kLineDiscount, "10");
  EXPECT_EQ(Cell(0, kLineDiscount), "10%");
  EXPECT_EQ(Cell(0, kLineTotal), "$3,888.68 ");  // 4320.75 less 10 %, half away from zero
  EXPECT_EQ(Changes(), 3);
  // A cell left as it was is not edited again.
  Type(0, kLineQuantity, "3.5");
  EXPECT_EQ(Changes(), 0);

  // Zero empties the quantity of a line without a code and shows it on a line with one.
  Type(1, kLineQuantity, "0");
  EXPECT_EQ(Cell(1, kLineQuantity), "");
  Type(0, kLineQuantity, "0");
  EXPECT_EQ(Cell(0, kLineQuantity), "0");

  // A currency the business does not use is pointed out, and the edit goes on.
  Type(0, kLinePrice, "EUR 3");
  EXPECT_EQ(Tip(), "If you want to change the default currency, use the Regional page of the Settings window.");
  EXPECT_EQ(Cell(0, kLinePrice), "$3.00 ");

  // The discount line refuses a positive price and any quantity, and any line a quantity whose
  // thousands symbols stand out of their groups; each keeps its text.
  struct Refusal {
    int row, column;
    const char* typed;
    const char* tip;
    const char* kept;
  } refusals[] = {{2, kLinePrice, "5", "Please enter a proper value. Discount should be negative", "-5.00"},
                  {2, kLineQuantity, "2", "Discount quantity must be 1", "1"},
                  {2, kLineQuantity, "1", "Discount quantity must be 1", "1"},
                  {0, kLineQuantity, "1,2,3", "Please enter a valid item quantity.", "0"},
                  {0, kLineQuantity, "12,34", "Please enter a valid item quantity.", "0"},
                  {0, kLineQuantity, "1.5,000", "Please enter a valid item quantity.", "0"}};
  Changes();
  for (const Refusal& r : refusals) {
    Type(r.row, r.column, r.typed);
    EXPECT_EQ(Tip(), r.tip) << r.typed;
    EXPECT_EQ(Cell(r.row, r.column), r.kept) << r.typed;
  }
  EXPECT_EQ(Changes(), 0);
  Type(0, kLineQuantity, "1,234.5");
  EXPECT_EQ(Cell(0, kLineQuantity), "1,234.5");
  EXPECT_EQ(Cell(0, kLineTotal), "$3,333.15 ");  // 1234.5 at $3.00 less 10 %
  Type(2, kLinePrice, "-7");
  EXPECT_EQ(Cell(2, kLineTotal), "-$7.00 ");

  // Bad input: control bytes and a huge quantity never break the row.
  Type(0, kLineQuantity, "1e20");
  Type(1, kLineDescription, std::string(10000, 'x').c_str());
  EXPECT_EQ(Cell(1, kLineDescription).size(), 10000u);
  Type(0, kLinePrice, "\xff\xfe\x01");
  EXPECT_EQ(Cell(0, kLineTotal), "$0.00 ");
}

TEST_F(ItemLinesTest, TheTaxDropDownOffersTheRatesAndSetupTaxesLeavesTheLineAlone) {
  WriteMisc("Tax", "TaxSystem=3&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8%2F0%2F0&TaxName2=alpha"
                   "&TaxRate2=5%2F0%2F0&TaxName3=Zed&TaxRate3=1%2F0%2F0");
  LItemLinesEditor& editor = Editor();
  editor.AddLine("WIDGET", "Widget", "Default", "10.00", 1, 0);
  LCocoaListViewManager* manager = LFindListManager(&editor, kItemLinesList);
  auto choices = [&] {
    std::vector<std::string> items;
    EXPECT_TRUE(manager->OpenPullDownCell(0, kLineTax));
    for (int i = 0; i < manager->OpenedPDL()->GetItemCount(); ++i) items.push_back(manager->OpenedPDL()->GetItemTitleAtIndex(i));
    return items;
  };
  EXPECT_EQ(choices(), (std::vector<std::string>{"Default", "None", "alpha", "Sales Tax", "Zed", "Setup Taxes..."}));
  manager->ChoosePullDownItem(2);
  EXPECT_EQ(Cell(0, kLineTax), "alpha");
  EXPECT_EQ(std::string(editor.ExtraValues().FindValue("Item1TaxName")), "alpha");
  EXPECT_EQ(std::string(editor.ExtraValues().FindValue("Item1TaxRate")), "0.000000/0.000000/0");
  EXPECT_EQ(Changes(), 1);

  (void)choices();
  manager->ChoosePullDownItem(5);  // "Setup Taxes...": the settings open a moment later
  EXPECT_EQ(Cell(0, kLineTax), "alpha");
  EXPECT_TRUE(editor.IsTimerArmed(201));
  EXPECT_EQ(Changes(), 0);

  WriteMisc("Tax", "TaxSystem=0");
  EXPECT_EQ(choices(), (std::vector<std::string>{"None", "Setup Taxes..."}));
  manager->ClosePullDownCell();
}

TEST_F(ItemLinesTest, AnItemFillsItsLineWithThePriceAtTheCurrencyDigitsAndItsTax) {
  AddItem("PREC", "Precise", "12345", {{"ValueDigits", "3"}, {"TaxRate", "3"}});
  AddItem("FREE", "Untaxed", "500", {{"TaxRate", "1"}});
  LItemLinesEditor& editor = Editor();
  editor.AddLine("", "", "Default", "", 2, 0);
  editor.AddLine("", "", "Default", "", 1, 0);
  editor.OnCellChoice(kItemLinesList, 0, kLineCode, 0, "PREC");
  EXPECT_EQ(Row(0), (Cells{"2", "PREC", "Precise", "$12.34 ", "0%", "Reduced", "$24.68 "}));
  editor.OnCellChoice(kItemLinesList, 1, kLineDescription, 0, "Untaxed");
  EXPECT_EQ(Cell(1, kLineCode), "FREE");
  EXPECT_EQ(Cell(1, kLineTax), "None");
  editor.OnCellChoice(kItemLinesList, 1, kLineCode, 0, "NOSUCH");
  EXPECT_EQ(Cell(1, kLineCode), "FREE");  // an unknown code leaves the line
  EXPECT_EQ(Changes(), 3);

  // An exempt customer's forced "None" reaches lines filled later, and its end restores the item's own.
  ApplyTaxChoiceToLines(editor, 1);
  editor.OnCellChoice(kItemLinesList, 0, kLineCode, 0, "WIDGET");
  EXPECT_EQ(Cell(0, kLineTax), "None");
  EXPECT_TRUE(LListViewIsColumnHidden(&editor, kItemLinesList, kLineTax));
  ApplyTaxChoiceToLines(editor, 0);
  EXPECT_EQ(Cell(0, kLineTax), "Sales Tax");
  EXPECT_EQ(Cell(1, kLineTax), "None");
  EXPECT_FALSE(LListViewIsColumnHidden(&editor, kItemLinesList, kLineTax));
}

TEST_F(ItemLinesTest, ALineTurnsDarkRedWhenItsItemWouldFallBelowItsWarningQuantity) {
  AddItem("BOLT", "Bolt", "100", {{"ManageInventory", "1"}, {"Quantity", "5"}, {"WarnQuantity", "3"}});
  LItemLinesEditor& editor = Editor();
  LCocoaListViewManager* manager = LFindListManager(&editor, kItemLinesList);
  editor.AddLine("BOLT", "Bolt", "Default", "1.00", 2, 0);
  struct Case {
    const char* quantity;
    double atOpen;
    bool red;
  } cases[] = {{"3", 0, true}, {"2", 0, false}, {"6", 4, false}, {"6", 3, true}};
  for (const Case& c : cases) {
    editor.QuantitiesAtOpen().clear();
    editor.SetQuantityAtOpen("BOLT", c.atOpen);
    Type(0, kLineQuantity, c.quantity);
    editor.UpdateStockWarning(0);
    EXPECT_EQ(manager->IsTextColorSet(0), c.red) << c.quantity << " at open " << c.atOpen;
  }
  // Credit notes show no stock colour.
  LItemLinesEditor& credit = Editor("credit note", true, false);
  credit.AddLine("BOLT", "Bolt", "Default", "1.00", 9, 0);
  credit.UpdateStockWarning(0);
  EXPECT_FALSE(LFindListManager(&credit, kItemLinesList)->IsTextColorSet(0));
}

TEST_F(ItemLinesTest, DeletingAsksUnlessTurnedOffAndKeepsTheFixedDiscountLineMarked) {
  LItemLinesEditor& editor = Editor();
  for (const char* code : {"A", "B", "C", "D"}) editor.AddLine(code, code, "Default", "1.00", 1, 0);
  editor.SetFixedPercentageDiscountLine(2);
  struct Case {
    std::vector<int> rows;
    int fixedAfter;
  } cases[] = {{{3}, 2}, {{0}, 1}, {{1}, -2}};
  for (const Case& c : cases) {
    LListViewSelectRow(&editor, kItemLinesList, -1);
    for (int r : c.rows) LListViewSetRowSelected(&editor, kItemLinesList, r, true);
    editor.DeleteSelectedLines();
    EXPECT_EQ(editor.GetFixedPercentageDiscountLine(), c.fixedAfter);
  }
  EXPECT_EQ(editor.GetLineCount(), 1);
  EXPECT_EQ(Cell(0, kLineCode), "B");
  EXPECT_TRUE(Backend()->ShownAlerts().empty());

  // Asked: Cancel keeps the rows; Delete with "Don't show this again" turns the question off.
  (void)LSetCurrentUserSetting("Settings", "InvoiceDeleteItemShowAgain", "0");
  LListViewSelectRow(&editor, kItemLinesList, 0);
  Backend()->ScriptAlertAnswer(1);  // "Cancel"
  editor.DeleteSelectedLines();
  EXPECT_EQ(editor.GetLineCount(), 1);
  ASSERT_EQ(Backend()->ShownAlerts().size(), 1u);
  EXPECT_EQ(Backend()->ShownAlerts()[0].informativeText, "Are you sure you want to delete the selected item(s) from the invoice?");
  EXPECT_EQ(Backend()->ShownAlerts()[0].buttons, (std::vector<std::string>{"Delete", "Cancel"}));
  Backend()->ScriptAlertAnswer(0, true);  // "Delete", not to be asked again
  HandleItemLinesShortcut(editor, kItemLinesDeleteKey);
  EXPECT_EQ(editor.GetLineCount(), 0);
  LShortString setting;
  (void)LGetSetting("Settings", "InvoiceDeleteItemShowAgain", "", &setting);
  EXPECT_EQ(std::string(setting.c_str()), "1");
  EXPECT_FALSE(HandleItemLinesShortcut(editor, kItemLinesEditKey));  // F2 without a selected line
  EXPECT_FALSE(HandleItemLinesShortcut(editor, 'x'));
}

TEST_F(ItemLinesTest, DraggedRowsTakeTheirStoredTaxRatesAndTheFixedLineWithThem) {
  LItemLinesEditor& editor = Editor();
  for (const char* code : {"A", "B", "C", "D"}) editor.AddLine(code, code, "Sales Tax", "1.00", 1, 0);
  editor.SetLineTaxRates(0, false, 7, 0);
  editor.SetLineTaxRates(1, true, 5, 9.975);
  editor.SetLineCombinedTaxName(1, "GST+QST");
  editor.SetFixedPercentageDiscountLine(3);
  auto codes = [&] {
    std::string s;
    for (int r = 0; r < editor.GetLineCount(); ++r) s += Cell(r, kLineCode);
    return s;
  };
  struct Case {
    std::vector<int> rows;
    int target;
    const char* order;
  } cases[] = {
      {{0, 1}, 4, "CDAB"},  // to the end
      {{3}, 0, "BCDA"},     // the last row to the top: B was row 3 of CDAB
      {{1, 2}, 2, "BCDA"},  // dropped onto one of themselves: they stay together where they were
  };
  for (const Case& c : cases) {
    LListViewSelectRow(&editor, kItemLinesList, -1);
    for (int r : c.rows) LListViewSetRowSelected(&editor, kItemLinesList, r, true);
    editor.MoveSelectedLines(c.target);
    EXPECT_EQ(codes(), c.order);
  }
  // Each line kept its own rates and combined name; the fixed line (D) is marked where it went.
  double r1 = 0, r2 = 0;
  bool compound = false;
  const int a = 3, b = 0;
  EXPECT_EQ(editor.GetLineTaxRate(a, &r1, &r2, &compound), -1);
  EXPECT_EQ(r1, 7);
  editor.GetLineTaxRates(b, &r1, &r2, &compound);
  EXPECT_TRUE(compound);
  EXPECT_EQ(r2, 9.975);
  LShortString name;
  editor.GetLineCombinedTaxName(b, name);
  EXPECT_EQ(std::string(name.c_str()), "GST+QST");
  EXPECT_EQ(editor.GetFixedPercentageDiscountLine(), 2);
  EXPECT_EQ(Cell(2, kLineCode), "D");
  EXPECT_EQ(Changes(), 3);

  // Through the list as the user drags.
  LListViewSelectRow(&editor, kItemLinesList, -1);
  Peer()->DragRows({0}, 300);
  EXPECT_EQ(codes(), "CDAB");
}

TEST_F(ItemLinesTest, DiscountsFlatPercentageAndLineByLine) {
  LItemLinesEditor& editor = Editor();
  editor.AddLine("WIDGET", "Widget", "Default", "123.45", 1, 0);
  struct Case {
    int mode;
    int64_t amount;
    double percent;
    Cells discountLine;
  } cases[] = {
      {0, -500, 0, {"1", "Discount", "Discount", "-$5.00", "0%", "None", "-$5.00 "}},
      {0, 0, 0, {"1", "Discount", "Discount", "", "0%", "None", "$0.00 "}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(editor.ApplyDiscountChoice(c.mode, c.amount, c.percent));
    EXPECT_EQ(Row(editor.GetLineCount() - 1), c.discountLine);
    EXPECT_EQ(Misc("Invoice", "DiscountType"), "0");
  }
  editor.DeleteAllLines();

  // 10 % of 12345 minor units is 1234.5: the whole part, negated.
  editor.AddLine("WIDGET", "Widget", "Default", "123.45", 1, 0);
  ASSERT_TRUE(editor.ApplyDiscountChoice(1, 0, 10));
  EXPECT_EQ(Row(1), (Cells{"1", "Discount", "Discount", "-$12.34 ", "10%", "None", "-$12.34 "}));
  EXPECT_EQ(editor.GetFixedPercentageDiscountLine(), 1);
  EXPECT_EQ(Misc("Invoice", "DiscountType"), "1");
  // Later changes keep it at its percentage of the other lines.
  Type(0, kLineQuantity, "2");
  EXPECT_EQ(Cell(1, kLineTotal), "-$24.69 ");
  // A second one is refused with a message, and the stored mode stays.
  SetMisc("Invoice", "DiscountType", "0");
  Backend()->ScriptAlertAnswer(0);
  EXPECT_FALSE(editor.ApplyDiscountChoice(1, 0, 5));
  ASSERT_EQ(Backend()->ShownAlerts().size(), 1u);
  EXPECT_EQ(Backend()->ShownAlerts()[0].messageText, "Fixed Percentage Discount Info");
  EXPECT_EQ(Backend()->ShownAlerts()[0].buttons, (std::vector<std::string>{"Cancel"}));
  EXPECT_EQ(Misc("Invoice", "DiscountType"), "0");
  EXPECT_EQ(editor.GetLineCount(), 2);
  // The fixed line's own cells refuse typing.
  Type(1, kLinePrice, "-1");
  EXPECT_EQ(Cell(1, kLinePrice), "-$24.69 ");

  // Line by line: the discount column shows, for this and every later window.
  ASSERT_TRUE(LListViewIsColumnHidden(&editor, kItemLinesList, kLineDiscount));
  ASSERT_TRUE(editor.ApplyDiscountChoice(2, 0, 0));
  EXPECT_FALSE(LListViewIsColumnHidden(&editor, kItemLinesList, kLineDiscount));
  EXPECT_FALSE(editor.IsDiscountHidden());
  EXPECT_EQ(Misc("Options", "DontShowDiscountColumn"), "0");
  EXPECT_EQ(Misc("Invoice", "DiscountType"), "2");
  EXPECT_TRUE(LListViewIsRowSelected(&editor, kItemLinesList, 0));
}

TEST_F(ItemLinesTest, TheLineDialogAddsEditsAndCancelsLines) {
  LItemLinesEditor& editor = Editor();
  // Add Item, cancelled: the list is as before and the change is still posted.
  WhileShown([](LWindow* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "Add Item");
    LHeadlessDriver::ClickControl(d, kLCmdCancel);
  });
  editor.OnCommand(kItemLinesAddCommand, 0);
  EXPECT_EQ(editor.GetLineCount(), 0);
  EXPECT_GE(Changes(), 1);

  // Add Item, filled from a typed code and saved.
  WhileShown([](LWindow* d) {
    auto* dialog = static_cast<LInvoiceItemDlg*>(d);
    LComboBoxSetText(d, LInvoiceItemDlg::kCodeCombo, "GADGET");
    d->OnCommand(LInvoiceItemDlg::kCmdCodeTyped, 0);
    LSetControlText(d, LInvoiceItemDlg::kQuantityInput, "4");
    LPullDownSelectText(d, LInvoiceItemDlg::kTaxPullDown, "Reduced");
    EXPECT_FALSE(dialog->m_createNewItems);
    LHeadlessDriver::ClickControl(d, kLCmdOK);
  });
  editor.OnCommand(kItemLinesAddCommand, 0);
  ASSERT_EQ(editor.GetLineCount(), 1);
  EXPECT_EQ(Row(0), (Cells{"4", "GADGET", "Gadget", "$2.50 ", "0%", "Reduced", "$10.00 "}));

  // F2 edits the selected line; the dialog shows it as it is.
  LListViewSelectRow(&editor, kItemLinesList, 0);
  WhileShown([](LWindow* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "Edit Item");
    char text[260];
    EXPECT_STREQ(LGetControlText(d, LInvoiceItemDlg::kQuantityInput, text, sizeof text), "4");
    EXPECT_STREQ(LPullDownGetSelectedText(d, LInvoiceItemDlg::kTaxPullDown, text), "Reduced");
    LSetControlText(d, LInvoiceItemDlg::kUnitValueInput, "3");
    LHeadlessDriver::ClickControl(d, kLCmdOK);
  });
  EXPECT_TRUE(HandleItemLinesShortcut(editor, kItemLinesEditKey));
  EXPECT_EQ(Cell(0, kLinePrice), "3");
  EXPECT_EQ(Cell(0, kLineTotal), "$12.00 ");

  // "Edit Item" is off for two lines and for the discount line.
  editor.AddLine("Discount", "Discount", "None", "-1.00", 1, 0);
  LListViewSetRowSelected(&editor, kItemLinesList, 1, true);
  editor.UpdateCommandStates();
  EXPECT_FALSE(LIsControlEnabled(&editor, kItemLinesEditCommand));
  EXPECT_TRUE(LIsControlEnabled(&editor, kItemLinesRemoveCommand));
  LListViewSelectRow(&editor, kItemLinesList, 1);
  editor.UpdateCommandStates();
  EXPECT_FALSE(LIsControlEnabled(&editor, kItemLinesEditCommand));
  editor.OnCommand(kItemLinesEditCommand, 0);  // runs no dialog
}

TEST_F(ItemLinesTest, ARightClickOnALineOffersAddAndRemove) {
  LItemLinesEditor& editor = Editor();
  LHeadlessDriver::MovePointer(window.m_platformWindow, 50, 50);
  editor.AddLine("WIDGET", "Widget", "Default", "1.00", 1, 0);
  // The menu's "Add Item" is chosen while it is open: the line dialog follows.
  Backend()->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(LCocoaMenuImpl::CurrentPopupMenuWindow(), kItemLinesAddCommand); });
  WhileShown([](LWindow* d) { LHeadlessDriver::ClickControl(d, kLCmdCancel); });
  auto* peer = static_cast<LHeadlessListPeer*>(LFindListView(&editor, kItemLinesList)->ListPeer());
  peer->ClickRow(0, 1, LHeadlessListPeer::kPressRightButton);
  LHeadlessDriver::Settle();
  ASSERT_EQ(Backend()->PoppedUpMenus().size(), 1u);
  EXPECT_EQ(editor.GetLineCount(), 1);
}

// The lines as the editor hands them to recording give the totals that the line source computes
// through the tax engine, for the cases that differ in how they tax.
TEST_F(ItemLinesTest, TheLinesGiveTheSameTotalsAsTheLineSourceForEveryKindOfTax) {
  struct Case {
    const char* name;
    std::string tax;
    bool exempt;
    const char* lineTax;
    int64_t total, taxAmount;
  } cases[] = {
      // 123.45 under the default 8.25 %, 5 x 2.00 under 5 %, 10 % off both: 111.11 and 9.00 taxed.
      {"exclusive", m_tax, false, "Default", 12011 + 917 + 45, 917 + 45},
      {"inclusive", m_tax + "&TaxInclusive=1", false, "Default", 12011, 847 + 43},
      {"exempt", m_tax, true, "Default", 12011, 0},
      {"sixth tax",
       "TaxSystem=6&DefaultRate=6&TaxName1=A&TaxRate1=1%2F0%2F0&TaxName2=B&TaxRate2=2%2F0%2F0&TaxName3=C"
       "&TaxRate3=3%2F0%2F0&TaxName4=D&TaxRate4=4%2F0%2F0&TaxName5=E&TaxRate5=5%2F0%2F0&TaxName6=Sixth"
       "&TaxRate6=6%2F0%2F0",
       false, "Sixth", 12011 + 667, 667},  // "Reduced" is no rate there: untaxed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteMisc("Tax", c.tax);
    LItemLinesEditor& editor = Editor();
    editor.AddLine("WIDGET", "Widget", c.lineTax, "123.45", 1, 0);
    editor.AddLine("GADGET", "Gadget", "Reduced", "2.00", 5, 0);
    editor.AddLine("", "Note", "None", "", 0, 0);
    ASSERT_TRUE(editor.ApplyDiscountChoice(1, 0, 10));
    if (c.exempt) ApplyTaxChoiceToLines(editor, 1);
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = "2026-01-05";
    values.taxExempt = c.exempt;
    editor.GetLines(values.lines, &values.fixedPercentageLine);
    LInvoiceTotals totals;
    LOperationOutcome outcome;
    ASSERT_TRUE(CalculateInvoiceValuesTotals(m_profile, values, totals, outcome)) << outcome.message.c_str();

    // The same lines stored into a record and loaded into a second editor total alike.
    LInvoiceRecord record;
    ASSERT_TRUE(StoreItemLines(editor, record, c.exempt ? 0 : 1));
    LItemLinesEditor second(&m_profile, "invoice", true, true, 1, false);
    second.CreateAt(&window, 380, 280);
    LoadItemLines(second, record);
    ASSERT_EQ(second.GetLineCount(), editor.GetLineCount());
    for (int r = 0; r < editor.GetLineCount(); ++r) {
      for (int col : {kLineQuantity, kLineCode, kLineDescription, kLineDiscount, kLineTotal})
        EXPECT_EQ(second.CellText(r, col), Cell(r, col)) << r << "," << col;
      EXPECT_EQ(second.GetLinePrice(r), editor.GetLinePrice(r)) << r;
    }
    EXPECT_EQ(second.GetFixedPercentageDiscountLine(), 3);
    LInvoiceValues again = values;
    second.GetLines(again.lines, &again.fixedPercentageLine);
    LInvoiceTotals totalsAgain;
    ASSERT_TRUE(CalculateInvoiceValuesTotals(m_profile, again, totalsAgain, outcome));
    EXPECT_EQ(totalsAgain.total, totals.total);
    second.Destroy();
    int64_t taxes = 0;
    for (const LInvoiceTaxRow& row : totals.taxes) taxes += row.amount;
    EXPECT_EQ(totals.total, c.total);
    EXPECT_EQ(taxes, c.taxAmount);
  }
}

TEST_F(ItemLinesTest, ValidateRefusesTheFirstFaultAtTheListAfterTrimmingEmptyLines) {
  SetMisc("Options", "DontShowDiscountColumn", "0");
  AddItem("BOLT", "Bolt", "100", {{"ManageInventory", "1"}, {"Quantity", "0"}});
  SetMisc("Options", "WarnAboutQty", "1");
  static const std::string hundred(100, 'c');
  struct Case {
    const char* code;
    const char* description;
    const char* price;
    double quantity, discount, atOpen;
    const char* tip;  // empty: passes
  } cases[] = {
      {"Discount", "", "-1.00", 1, 0, 0, ""},
      {"discount", "", "1.00", 1, 0, 0, "All items with a quantity must also have a Description."},
      {hundred.c_str(), "x", "1.00", 1, 0, 0, ""},
      {"W", "x", "1.00", -1, 0, 0, "Item quantity cannot be negative."},
      {"W", "x", "", 1, 5, 0, "All items with a discount must also have a unit value."},
      {"W", "x", "1.00", 1, 100, 0, ""},
      {"W", "x", "1.00", 1, 100.5, 0, "Item discount must be between 0 and 100 percent."},
      {"BOLT", "Bolt", "1.00", 2, 0, 2, ""},
      {"BOLT", "Bolt", "1.00", 3, 0, 2,
       "Managed item quantity is greater than current inventory quantity.\nBOLT [Bolt] 2.00 unit(s) left"},
  };
  for (const Case& c : cases) {
    LItemLinesEditor& editor = Editor("invoice", false);
    editor.AddLine(c.code, c.description, "Default", c.price, c.quantity, c.discount);
    editor.SetQuantityAtOpen(c.code, c.atOpen);
    editor.AddLine("", "", "Default", "", 1, 0);  // trailing empty rows go
    editor.AddLine("", "", "Default", "", 1, 0);
    EXPECT_EQ(ValidateItemLines(editor), !*c.tip) << c.code;
    EXPECT_EQ(editor.GetLineCount(), 1);
    if (*c.tip) {
      EXPECT_EQ(Tip(), c.tip);
      EXPECT_EQ(editor.BubbleTipTarget(), kItemLinesList);
    } else {
      EXPECT_EQ(editor.BubbleTipTarget(), -1);
    }
  }
  // Without the setting, or in a credit note, the stock is not checked.
  LItemLinesEditor& credit = Editor("credit note", false, false);
  credit.AddLine("BOLT", "Bolt", "Default", "1.00", 9, 0);
  EXPECT_TRUE(ValidateItemLines(credit));
  std::string longCode(101, 'c');
  LItemLinesEditor& editor = Editor();
  editor.AddLine(longCode.c_str(), "x", "Default", "1.00", 1, 0);
  EXPECT_FALSE(ValidateItemLines(editor));
  EXPECT_EQ(Tip(), "Please enter a shorter item code.");
}

TEST_F(ItemLinesTest, LoadingKeepsTheStoredRatesAndShowsDiscountsForGood) {
  LInvoiceRecord record;
  record.SetString("ItemCount", "3");
  record.SetString("Item1Code", "WIDGET");
  record.SetString("Item1Description", "Widget");
  record.SetString("Item1Qty", "2");
  record.SetString("Item1UnitValue", "12340");
  record.SetString("Item1UnitValueDigits", "3");  // a whole 12.34: shown at the currency's digits
  record.SetString("Item1TaxRate", "7.000000/0.000000/0");
  record.SetString("Item1TaxName", "Old Tax");
  record.SetString("Item2Code", "GADGET");
  record.SetString("Item2Description", "Gadget");
  record.SetString("Item2Qty", "1");
  record.SetString("Item2UnitValue", "12345");
  record.SetString("Item2UnitValueDigits", "3");  // significant extra decimals stay
  record.SetString("Item2TaxRate", "3");          // an index: rate 2
  record.SetString("Item2Discount", "5");
  record.SetString("Item3Code", "X");
  record.SetString("Item3Description", "x");
  record.SetString("Item3Qty", "1");
  record.SetString("Item3UnitValue", "7");
  record.SetString("Item3UnitValueDigits", "0");
  record.SetString("Item3TaxRate", "1");
  record.SetString("DefaultTaxName", "Old Tax");
  LItemLinesEditor& editor = Editor();
  LoadItemLines(editor, record);
  EXPECT_EQ(Row(0), (Cells{"2", "WIDGET", "Widget", "$12.34 ", "0%", "Old Tax", "$24.68 "}));
  EXPECT_EQ(Row(1), (Cells{"1", "GADGET", "Gadget", "$12.345 ", "5%", "Reduced", "$11.73 "}));
  EXPECT_EQ(Row(2), (Cells{"1", "X", "x", "$7.00 ", "0%", "None", "$7.00 "}));
  EXPECT_EQ(std::string(editor.ExtraValues().FindValue("Item1TaxRate")), "7.000000/0.000000/0");
  EXPECT_EQ(std::string(editor.ExtraValues().FindValue("Item2TaxRate")), "5.000000/0.000000/0");
  EXPECT_EQ(std::string(editor.ExtraValues().FindValue("DefaultTaxName")), "Old Tax");
  EXPECT_EQ(editor.QuantityAtOpen("WIDGET"), 2);
  EXPECT_FALSE(LListViewIsColumnHidden(&editor, kItemLinesList, kLineDiscount));
  EXPECT_EQ(Misc("Options", "DontShowDiscountColumn"), "0");
  EXPECT_EQ(editor.GetFixedPercentageDiscountLine(), -2);
}

TEST_F(ItemLinesTest, StoringPutsTheFixedLineLastAndGivesPricedLinesAQuantity) {
  LItemLinesEditor& editor = Editor();
  editor.AddLine("WIDGET", "Widget", "Default", "10.00", 1, 0);
  ASSERT_TRUE(editor.ApplyDiscountChoice(1, 0, 10));
  editor.AddLine("GADGET", "Gadget", "Reduced", "", 0, 0);
  editor.SetCellText(2, kLinePrice, "$2.00 ");
  LInvoiceRecord record;
  ASSERT_TRUE(StoreItemLines(editor, record, 1));
  EXPECT_EQ(Cell(2, kLineCode), "Discount");
  EXPECT_EQ(editor.GetFixedPercentageDiscountLine(), 2);
  EXPECT_EQ(record.GetInt("FixedPercentageDiscountItem", 0), 3);
  EXPECT_EQ(Cell(1, kLineQuantity), "1");
  EXPECT_EQ(record.GetDouble("Item2Qty"), 1);
  EXPECT_EQ(record.GetInt("ItemCount", 0), 3);
  EXPECT_EQ(Cell(2, kLineTotal), "-$1.20 ");  // 10 % of 10.00 + 2.00
  LShortString text;
  record.GetString("Item1TaxRate", "", text);
  EXPECT_EQ(std::string(text.c_str()), "8.250000/0.000000/0");
}

}  // namespace
