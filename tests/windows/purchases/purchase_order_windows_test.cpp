// The purchase order window, its list and the purchase order link dialog driven headless: what a
// new order opens with, recording through the window stores what the operation stores for the
// values it gathers, the Record Option choice offered once, the refusals at their controls with
// nothing written, the draft question on Cancel, an order kept at its old tax rates only shown;
// the supplier Info page's order rows opening an order; the list's filters, totals, Find and
// check-box mode; and the link dialog's working copies, which Finish writes over the orders (stock
// and totals following) and Cancel removes, with the bill entry window's link of open orders
// through both.
#include "windows/purchases/purchase_order_link_dialog.h"
#include "windows/purchases/purchase_order_list_window.h"
#include "windows/purchases/purchase_order_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "business/context/document_index.h"
#include "business/documents/payment_links.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/purchase_forms.h"
#include "business/documents/purchase_records.h"
#include "business/documents/supplier_balance.h"
#include "foundation/store/record_file.h"
#include "platform/views/toolbar.h"
#include "tests/helpers/window_test_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/item_lines_editor.h"
#include "ui/window/choice_dialog.h"
#include "ui/window/property_sheet.h"
#include "ui/window/text_prompts.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/supplier_window.h"

namespace {

using OrderW = LPurchaseOrderWindow;
namespace O = LPurchaseOrderListIds;

// Edits a cell as the user does: the row's editing begins, the text is typed, editing ends.
void ItemLinesType(LItemLinesEditor& editor, int row, int column, const char* text) {
  editor.SaveLineCells(row);
  (void)editor.OnCellEditEnded(kItemLinesList, row, column, text);
}

class PurchaseOrderWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    SetMisc("POrder", "FirstTimeUse", "0");
    SetMisc("Company", "ShippingAddress", "1 Dock Road");
    m_acme = AddSupplier("Acme Supplies", "12 High Street", false);
    m_imports = AddSupplier("Exempt Imports", "Harbour 3", true);
  }

  std::string AddSupplier(const char* name, const char* address, bool exempt) {
    LDataRecord supplier;
    supplier.CreateIn(m_profile.m_suppliers->Folder());
    supplier.SetString("Name", name);
    supplier.SetString("Address", address);
    supplier.SetInt("Tax", exempt ? 1 : 0);
    EXPECT_TRUE(supplier.Commit());
    return supplier.Key();
  }

  // Opens the window, runs step while it is up; Cancel then, with "Discard" should the draft
  // question come. The opening's answer.
  bool During(const std::function<void(OrderW*)>& step, const char* number = "", const char* preset = "") {
    ScriptModal<OrderW>(step, [this](OrderW* w) {
      m_backend->ScriptAlertAnswer(2);
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    });
    return OpenPurchaseOrderWindow(nullptr, m_profile, number, preset);
  }

  static void Supplier(OrderW* w, const char* name) {
    LComboBoxSetText(w, OrderW::kSupplier, name);
    LHeadlessDriver::ChooseCommand(w, OrderW::kCmdSupplierChanged);
  }
  static std::vector<LInvoiceLine> Lines() {
    return {SalesLine("2", "WIDGET", "Widget", "12.50"), SalesLine("1", "GADGET", "Gadget", "40.00", "Reduced")};
  }
  static std::string Caption(OrderW* w) { return LGetButtonText(w, kLCmdOK, std::array<char, 260>{}.data()); }

  // A recorded order of supplier with the lines, straight through the operation; its number.
  std::string Recorded(const char* supplier, const std::vector<LInvoiceLine>& lines) {
    LPurchaseOrderValues values;
    values.supplier = supplier;
    values.date = Today().c_str();
    values.lines = lines;
    EXPECT_TRUE(RecordPurchaseOrder(m_profile, values, LAnswers()).IsSaved());
    return values.number.c_str();
  }

  std::string m_acme, m_imports;
};

TEST_F(PurchaseOrderWindowTest, ANewOrderOpensWithTheBusinessAndSupplierDefaults) {
  SetMisc("POrder", "PreferredMethod", "2");
  struct Case {
    const char* preset;
    const char* caption;
    const char* address;
    int tax;
  };
  for (const Case& c : {Case{"", "Record and Email", "", 0}, Case{"Exempt Imports", "Record Only", "Harbour 3", 1}}) {
    During([&](OrderW* w) {
      EXPECT_EQ(w->m_platformWindow->Title(), "New Purchase Order");
      EXPECT_EQ(Caption(w), c.caption) << c.preset;
      char shown[260] = {};
      EXPECT_STREQ(LComboBoxGetText(w, OrderW::kSupplier, shown), c.preset);
      EXPECT_EQ(LTestLongText(w, OrderW::kAddress), c.address);
      EXPECT_EQ(LTestLongText(w, OrderW::kShipTo), "1 Dock Road");
      EXPECT_EQ(LPullDownGetSelection(w, OrderW::kTax), c.tax) << c.preset;
      EXPECT_FALSE(LIsControlEnabled(w, kLCmdOK));
      EXPECT_FALSE(LIsControlEnabled(w, OrderW::kSaveAndPreview));
      EXPECT_EQ(LIsControlEnabled(w, OrderW::kEditSupplierButton), *c.preset != 0);
      w->SetLines(Lines());
      EXPECT_TRUE(LIsControlEnabled(w, kLCmdOK));
      // A supplier typed on past a known one takes its address and tax option away.
      Supplier(w, "Acme Supplies");
      EXPECT_EQ(LTestLongText(w, OrderW::kAddress), "12 High Street");
      EXPECT_EQ(LPullDownGetSelection(w, OrderW::kTax), 0);
      Supplier(w, "Acme Supplies Ltd");
      EXPECT_EQ(LTestLongText(w, OrderW::kAddress), "");
    }, "", c.preset);
  }
  EXPECT_EQ(Count("POrdersDrafts") + Count("POrders"), 0u) << "a discarded new order leaves nothing";
}

// What the window records is what the operation records for the values it gathers. A new supplier
// is made with the address typed, and the order raises the stock.
TEST_F(PurchaseOrderWindowTest, RecordingFromTheWindowStoresWhatTheOperationStores) {
  LPurchaseFormValues gathered;
  std::string number;
  ASSERT_TRUE(During([&](OrderW* w) {
    Supplier(w, "Nova Parts");
    LSetControlText(w, OrderW::kAddress, "7 Mill Lane");
    LComboBoxSetText(w, OrderW::kShipBy, "Courier");
    LSetControlText(w, OrderW::kTracking, "TRK-1");
    LSetControlText(w, OrderW::kNotes, "Deliver before noon");
    w->SetLines(Lines());
    EXPECT_NE(w->Totals().m_totalValue.c_str(), std::string("")) << "the totals show as lines are entered";
    w->GatherForm(gathered);
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
    number = w->Number();
  }));
  ASSERT_EQ(Count("POrders"), 1u);
  EXPECT_EQ(Count("POrdersDrafts"), 0u);
  EXPECT_EQ(Field("POrders", number.c_str(), "Supplier"), "Nova Parts");
  EXPECT_EQ(Field("POrders", number.c_str(), "ShipBy"), "Courier");
  EXPECT_EQ(Field("POrders", number.c_str(), "TrackingRef"), "TRK-1");
  EXPECT_EQ(Field("POrders", number.c_str(), "Notes"), "Deliver before noon");
  LPurchaseOrderValues direct;
  PurchaseOrderValuesOfForm(m_profile, gathered, direct);
  ASSERT_TRUE(RecordPurchaseOrder(m_profile, direct, LAnswers()).IsSaved());
  for (const char* field : {"Supplier", "Date", "Address", "ShippingAddress", "Total", "TaxAmount1", "TaxAmount2",
                            "Item1Qty", "Item2UnitValue", "Item2TaxName", "Notes", "TaxRate"})
    EXPECT_EQ(Field("POrders", number.c_str(), field), Field("POrders", direct.number.c_str(), field)) << field;
  EXPECT_NE(Field("POrders", number.c_str(), "Total"), "0");
  // One new supplier (the second recording found it), with the address typed.
  EXPECT_EQ(Count("Suppliers"), 3u);
  LShortString key;
  ASSERT_TRUE(FindSupplierKey(m_profile, "Nova Parts", key));
  EXPECT_EQ(Field("Suppliers", key.c_str(), "FullAddress"), "7 Mill Lane");
  EXPECT_EQ(Field("Suppliers", key.c_str(), "LastMethod"), "4");
  // Two orders of two widgets each.
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 14);
  // The Ship By entry is offered again next time.
  During([&](OrderW* w) { EXPECT_EQ(LComboBoxGetCount(w, OrderW::kShipBy), 1); });
}

// The first Record offers the Record Option choice; closing it records nothing and the choice is
// not offered again.
TEST_F(PurchaseOrderWindowTest, TheFirstRecordOffersTheRecordOptionOnce) {
  SetMisc("POrder", "FirstTimeUse", "1");
  ASSERT_TRUE(During([&](OrderW* w) {
    EXPECT_EQ(Caption(w), "Record Select...");
    Supplier(w, "Acme Supplies");
    w->SetLines(Lines());
    int rows = 0;
    m_backend->ScriptModalStep([&] {
      auto* chooser = dynamic_cast<LChoiceDialog*>(LTestModal());
      ASSERT_TRUE(chooser);
      EXPECT_EQ(chooser->m_platformWindow->Title(), "Record Option");
      rows = chooser->RowCount();
      chooser->SendCommandNow(kLCmdCancel, 0);
    });
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_EQ(rows, 5);
    EXPECT_TRUE(w->IsOpen());
    EXPECT_EQ(Count("POrders"), 0u);
    EXPECT_EQ(Caption(w), "Record Only");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(Count("POrders"), 1u);
  EXPECT_EQ(Field("Misc", "POrder", "FirstTimeUse"), "0");
}

TEST_F(PurchaseOrderWindowTest, RefusalsShowAtTheirControlsAndWriteNothing) {
  struct Case {
    const char* supplier;
    size_t notes;
    int control;
    const char* tip;
  };
  for (const Case& c : {Case{"  ", 0, OrderW::kSupplier, "Please enter the supplier name."},
                        Case{"Acme Supplies", 1025, OrderW::kNotes, "Notes text is too long."},
                        Case{"Acme Supplies", 1024, -1, ""}}) {
    During([&](OrderW* w) {
      Supplier(w, c.supplier);
      w->SetLines(Lines());
      LSetControlText(w, OrderW::kNotes, std::string(c.notes, 'n').c_str());
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
      EXPECT_EQ(w->IsOpen(), c.control != -1) << c.tip;
      if (c.control == -1) return;
      EXPECT_EQ(w->BubbleTipTarget(), c.control);
      EXPECT_EQ(w->BubbleTipText(), c.tip);
    });
  }
  EXPECT_EQ(Count("POrders"), 1u) << "notes of 1024 bytes record";
  EXPECT_EQ(Count("POrdersDrafts"), 0u);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 12);
}

// Cancel on a new order with lines asks whether to keep it as a draft; Save as Draft of a recorded
// order makes a draft copy and leaves the recorded order as it was.
TEST_F(PurchaseOrderWindowTest, DraftsAreKeptOnAskingAndARecordedOrderIsCopied) {
  for (int answer : {2, 0}) {
    ScriptModal<OrderW>([&](OrderW* w) {
      Supplier(w, "Acme Supplies");
      w->SetLines(Lines());
      m_backend->ScriptAlertAnswer(answer);
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
      EXPECT_FALSE(w->IsOpen());
    });
    (void)OpenPurchaseOrderWindow(nullptr, m_profile, "", "");
    EXPECT_EQ(Count("POrdersDrafts"), answer == 0 ? 1u : 0u) << "answer " << answer;
  }
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 10) << "a draft takes no stock";
  const std::string number = Recorded("Acme Supplies", Lines());
  const std::string total = Field("POrders", number.c_str(), "Total");
  SetMisc("POrder", "PreferredMethod", "2");
  During([&](OrderW* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Edit Order [" + number + "]");
    w->SetLines({SalesLine("9", "WIDGET", "Widget", "12.50")});
    LHeadlessDriver::ChooseCommand(w, OrderW::kCmdRecordBase + 5);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }, number.c_str());
  EXPECT_EQ(Count("POrdersDrafts"), 2u);
  EXPECT_EQ(Field("Misc", "POrder", "PreferredMethod"), "2") << "a draft keeps the preferred exit";
  EXPECT_EQ(Field("POrders", number.c_str(), "Total"), total);
  EXPECT_DOUBLE_EQ(std::stod(Field("POrders", number.c_str(), "Item1Qty")), 2);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 12);
}

// An order recorded at other tax rates may keep them: the window then only shows it, and OK
// closes it without saving.
TEST_F(PurchaseOrderWindowTest, AnOrderKeptAtItsOldTaxRatesIsOnlyShown) {
  const std::string number = Recorded("Acme Supplies", Lines());
  const std::string total = Field("POrders", number.c_str(), "Total");
  // Orders of earlier versions keep each line's rates themselves.
  {
    LDataRecord order;
    ASSERT_TRUE(order.Load(m_profile.m_pOrders->Folder(), number.c_str()));
    order.SetString("Item1TaxRate", "8.250000/0.000000/0");
    order.SetString("Item2TaxRate", "5.000000/0.000000/0");
    ASSERT_TRUE(order.Commit());
  }
  WriteMisc(m_business, "Tax",
            "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=9.250000%2F0.000000%2F0"
            "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0");
  m_backend->ScriptAlertAnswer(0);  // Use Old
  During([&](OrderW* w) {
    EXPECT_TRUE(w->UsesOldTaxRates());
    for (int id : {int(OrderW::kSupplier), int(OrderW::kDate), int(OrderW::kTax), int(kLCmdOK)})
      EXPECT_FALSE(LIsControlEnabled(w, id)) << id;
    EXPECT_TRUE(w->OnOK());
  }, number.c_str());
  EXPECT_EQ(Field("POrders", number.c_str(), "Total"), total);
  EXPECT_EQ(Count("POrdersDrafts"), 0u);
}

// The supplier window's Info page lists the supplier's orders; a double click opens one.
TEST_F(PurchaseOrderWindowTest, TheSupplierInfoPageOpensAnOrderWithADoubleClick) {
  const std::string number = Recorded("Acme Supplies", Lines());
  namespace I = LSupplierWindowIds;
  LShortString key(m_acme.c_str());
  std::string opened;
  ScriptModal<LPropertySheet>([&](LPropertySheet* sheet) {
    const LTestSheet s{sheet};
    s.Tab(1);
    LWindow* info = s.Page(1);
    LHeadlessDriver::ChooseCommand(info, I::kSearch);
    ASSERT_EQ(LTestListColumn(info, I::kOrders, 1), (std::vector<std::string>{number}));
    LListViewSelectRow(info, I::kOrders, 0);
    ScriptModal<OrderW>([&](OrderW* w) { opened = w->m_platformWindow->Title(); });
    LHeadlessDriver::ChooseCommand(info, I::kCmdOpenOrder);
  });
  (void)ShowSupplierSheet(nullptr, m_profile, key);
  EXPECT_EQ(opened, "Edit Order [" + number + "]");
}

// ---- The list ----

class PurchaseOrderListTest : public PurchaseOrderWindowTest {
 protected:
  void SetUp() override {
    PurchaseOrderWindowTest::SetUp();
    m_first = Recorded("Acme Supplies", {SalesLine("1", "WIDGET", "Widget", "10.00", "None")});
    m_second = Recorded("Acme Supplies", {SalesLine("2", "WIDGET", "Widget", "10.00", "None")});
    m_received = Recorded("Exempt Imports", {SalesLine("3", "WIDGET", "Widget", "10.00", "None")});
    ASSERT_TRUE(SetDocumentsStatus(m_profile, LDocumentKind::kPurchaseOrder, m_received.c_str(), 1));
    LPurchaseOrderValues draft;
    draft.supplier = "Acme Supplies";
    draft.saveAsDraft = true;
    draft.lines = {SalesLine("5", "WIDGET", "Widget", "10.00", "None")};
    ASSERT_TRUE(RecordPurchaseOrder(m_profile, draft, LAnswers()).IsSaved());
    m_draft = draft.number.c_str();
  }
  static void Choose(LPurchaseOrderListWindow* w, int pullDown, int index, int command) {
    LPullDownSelect(w, pullDown, index);
    LHeadlessDriver::ChooseCommand(w, command);
  }
  std::string m_first, m_second, m_received, m_draft;
};

TEST_F(PurchaseOrderListTest, TheFiltersTotalsAndFindAnswerAsTheyShould) {
  // A web form's working draft is its own: no list shows it.
  {
    LDataRecord working;
    working.Get(m_profile.m_draftPOrders->Folder(), "DFT900");
    working.SetString("Supplier", "Acme Supplies");
    working.SetString(kLWorkingDraftField, "session-1");
    working.SetInt64("Total", 999);
    ASSERT_TRUE(working.Commit());
  }
  ScriptModal<LPurchaseOrderListWindow>([&](LPurchaseOrderListWindow* w) {
    EXPECT_EQ(LTestListColumn(w, O::kList, O::kColOrder).size(), 3u);
    EXPECT_EQ(w->Footer(), "3 Orders. Total $60.00");
    Choose(w, O::kStatus, 1, O::kCmdStatusFilter);
    EXPECT_EQ(LTestListColumn(w, O::kList, O::kColStatus), (std::vector<std::string>{"Open", "Open"}));
    Choose(w, O::kStatus, 2, O::kCmdStatusFilter);
    EXPECT_EQ(LTestListColumn(w, O::kList, O::kColOrder), (std::vector<std::string>{m_received}));
    Choose(w, O::kStatus, 0, O::kCmdStatusFilter);
    // All lists the recorded orders and the drafts.
    Choose(w, O::kKind, 2, O::kCmdKind);
    const std::vector<std::string> all = LTestListColumn(w, O::kList, O::kColOrder);
    EXPECT_EQ(all.size(), 4u);
    EXPECT_NE(std::find(all.begin(), all.end(), m_draft), all.end());
    Choose(w, O::kKind, 0, O::kCmdKind);
    Choose(w, O::kSupplier, LPullDownFindItem(w, O::kSupplier, "Exempt Imports"), O::kCmdSupplierFilter);
    EXPECT_EQ(LTestListColumn(w, O::kList, O::kColOrder), (std::vector<std::string>{m_received}));
    Choose(w, O::kSupplier, 0, O::kCmdSupplierFilter);
    // Several rows selected: their total and what of it is not received.
    for (int row = 0; row < 3; ++row) LListViewSetRowSelected(w, O::kList, row, true);
    LHeadlessDriver::ChooseCommand(w, O::kCmdSelection);
    EXPECT_EQ(w->Footer(), "Selected 3 Orders. Total $60.00 ($30.00 unpaid)");
    // Find by supplier, then Find Next finds no second one.
    ScriptModal<LWindow>([&](LWindow* prompt) {
      LSetControlText(prompt, LTextPromptDialog::kInputId, " exempt ");
      EXPECT_TRUE(LHeadlessDriver::ClickControl(prompt, kLCmdOK));
      LHeadlessDriver::Settle();
    });
    LHeadlessDriver::ChooseCommand(w, O::kCmdFind);
    ASSERT_EQ(LListViewGetSelectedCount(w, O::kList), 1);
    char text[260];
    EXPECT_STREQ(LListViewGetItemText(w, O::kList, LListViewGetSelectedRow(w, O::kList), O::kColOrder, text),
                 m_received.c_str());
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(w, O::kCmdFindNext);
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Search Complete");
    // Edit opens the order selected.
    ScriptModal<OrderW>([&](OrderW* order) { EXPECT_EQ(order->m_platformWindow->Title(), "Edit Order [" + m_received + "]"); });
    LHeadlessDriver::ChooseCommand(w, O::kCmdEdit);
  });
  ShowPurchaseOrderList(nullptr, m_profile);
  EXPECT_EQ(Field("Misc", "Options", "POrderListFilterType"), "Recorded");
  EXPECT_EQ(Field("Misc", "Options", "POrderListFilterSupplier"), "All");
}

TEST_F(PurchaseOrderListTest, CheckBoxModeHandsBackTheOpenOrdersChosen) {
  std::string nothing = "unset";
  ScriptModal<LPurchaseOrderListWindow>([&](LPurchaseOrderListWindow* w) {
    EXPECT_TRUE(w->IsCheckBoxMode());
    EXPECT_FALSE(LIsControlEnabled(w, O::kStatus));
    // The list's tools but New, Delete and Print, in the list's order (the window's own items
    // follow them).
    std::vector<int> tools;
    for (const LCocoaToolbarItemImpl& item : w->m_toolBar.Delegate()->Items()) tools.push_back(item.commandId);
    tools.resize(std::min<size_t>(tools.size(), 7));
    EXPECT_EQ(tools, (std::vector<int>{O::kCmdSelect, O::kCmdEdit, O::kCmdPreview, O::kCmdEmail, O::kCmdFax, O::kCmdPdf,
                                       O::kCmdConvert}));
    // Only the supplier's open recorded orders.
    EXPECT_EQ(LTestListColumn(w, O::kList, O::kColOrder), (std::vector<std::string>{m_first, m_second}));
    LHeadlessDriver::ChooseCommand(w, O::kCmdSelect);
    EXPECT_TRUE(w->IsOpen()) << "Select without a row does nothing";
  });
  nothing = ChooseOpenPurchaseOrders(nullptr, m_profile, "Acme Supplies");
  EXPECT_EQ(nothing, "");
  ScriptModal<LPurchaseOrderListWindow>([&](LPurchaseOrderListWindow* w) {
    for (int row = 0; row < 2; ++row) LListViewSetRowChecked(w, O::kList, row, true);
    LHeadlessDriver::ChooseCommand(w, O::kCmdChecked);
    EXPECT_EQ(LListViewGetSelectedCount(w, O::kList), 2);
    LHeadlessDriver::ChooseCommand(w, O::kCmdSelect);
    EXPECT_FALSE(w->IsOpen());
  });
  EXPECT_EQ(ChooseOpenPurchaseOrders(nullptr, m_profile, "Acme Supplies"), m_first + "," + m_second);
}

// ---- The link dialog ----

TEST_F(PurchaseOrderListTest, TheLinkDialogEditsWorkingCopiesThatFinishAppliesAndCancelRemoves) {
  const double before = Stock("WIDGET");
  const std::vector<std::string> numbers{m_first, m_second};
  // Cancel: the copies made before the dialog shows are gone, the orders as they were.
  ScriptModal<POrderLinkDialog>([&](POrderLinkDialog* d) {
    EXPECT_EQ(d->m_platformWindow->Title(), "Link Purchase Orders");
    EXPECT_EQ(d->CopyKeys().size(), 2u);
    EXPECT_EQ(Count("POrdersDrafts"), 3u);
    ItemLinesType(*d->Editor(), 0, kLineQuantity, "7");
    LHeadlessDriver::Settle();
  });
  RunPurchaseOrderLinkDialog(nullptr, m_profile, "Acme Supplies", numbers);
  EXPECT_EQ(Count("POrdersDrafts"), 1u);
  EXPECT_DOUBLE_EQ(std::stod(Field("POrders", m_first.c_str(), "Item1Qty")), 1);
  // Finish: the second order's quantity from 2 to 1 lowers its total and the stock by one.
  ScriptModal<POrderLinkDialog>([&](POrderLinkDialog* d) {
    LPullDownSelect(d, POrderLinkDialog::kNumber, 1);
    LHeadlessDriver::ChooseCommand(d, POrderLinkDialog::kCmdOrderChosen);
    EXPECT_EQ(d->Editor()->CellText(0, kLineQuantity), "2");
    ItemLinesType(*d->Editor(), 0, kLineQuantity, "1");
    LHeadlessDriver::Settle();
    LHeadlessDriver::ChooseCommand(d, kLCmdOK);
  });
  RunPurchaseOrderLinkDialog(nullptr, m_profile, "Acme Supplies", numbers);
  EXPECT_EQ(Count("POrdersDrafts"), 1u);
  EXPECT_DOUBLE_EQ(std::stod(Field("POrders", m_second.c_str(), "Item1Qty")), 1);
  EXPECT_EQ(Field("POrders", m_second.c_str(), "Total"), "1000");
  EXPECT_DOUBLE_EQ(std::stod(Field("POrders", m_first.c_str(), "Item1Qty")), 1);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), before - 1);
}

// The bill entry window offers the supplier's open orders; the ones chosen in the list (through
// the link dialog) become the bill's amount and are received when the bill is recorded.
TEST_F(PurchaseOrderListTest, ABillLinksTheOrdersChosenInTheList) {
  AddAccount("2110", "Accounts Payable", 2);
  AddAccount("6110", "Rent", 5);
  SetMisc("Options", "DefAccount7Number", "2110");
  SetMisc("Options", "TrackTaxPaid", "0");
  SetMisc("Options", "LastAccountPurchases", "Rent");
  ScriptModal<LBillEntryWindow>([&](LBillEntryWindow* bill) {
    m_backend->ScriptAlertAnswer(0);  // Link
    ScriptModal<LPurchaseOrderListWindow>([&](LPurchaseOrderListWindow* list) {
      LListViewSetRowChecked(list, O::kList, 1, true);
      LHeadlessDriver::ChooseCommand(list, O::kCmdChecked);
      LHeadlessDriver::ChooseCommand(list, O::kCmdSelect);
      // The link dialog follows once the list has closed.
      ScriptModal<POrderLinkDialog>([&](POrderLinkDialog* d) {
        EXPECT_EQ(d->Numbers(), (std::vector<std::string>{m_second}));
        LHeadlessDriver::ChooseCommand(d, kLCmdOK);
      });
    });
    LComboBoxSetText(bill, LBillEntryIds::kSupplier, "Acme Supplies");
    LHeadlessDriver::ChooseCommand(bill, LBillEntryIds::kCmdSupplierChanged);
    EXPECT_EQ(bill->LinkedOrders(), (std::vector<std::string>{m_second}));
    EXPECT_EQ(LTestText(bill, LBillEntryIds::kAmount), "20.00");
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(bill, kLCmdOK);
  });
  ShowNewBillWindow(nullptr, m_profile);
  EXPECT_EQ(Status("POrders", m_second.c_str()), 1);
  EXPECT_EQ(Status("POrders", m_first.c_str()), 0);
  EXPECT_EQ(Count("POrdersDrafts"), 1u);
}

}  // namespace
