// The sales order and quote lists driven headless: what the filters list and keep, the status
// texts and the footer, delete with its question, the quote list's keyword, Create Order through
// the order window (also when another process converted the quote first: one order), the select
// mode the invoice window's Create From uses, the recurring lists' New and Edit, and the books
// after a quote went through an order into an invoice, read back by the journal tool.
#include "windows/sales/sales_document_list_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "business/documents/document_conversion.h"
#include "business/documents/payment_links.h"
#include "foundation/settings/settings_store.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/item_lines/item_lines_editor.h"
#include "windows/preview/document_preview.h"
#include "windows/preview/recurring_lists.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_window.h"

namespace {

namespace SalesListIds = LSalesListIds;

class SalesDocumentListWindowTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "SameAsBillingAddress");
    for (const char* kind : {"Order", "Quote", "Invoice"}) SetMisc(kind, "FirstTimeUse", "0");
  }
  void During(LDocumentKind kind, const std::function<void(LSalesDocumentListWindow*)>& step) {
    ScriptModal<LSalesDocumentListWindow>(step);
    if (kind == LDocumentKind::kOrder)
      ShowSalesOrderList(nullptr, m_profile);
    else
      ShowQuoteList(nullptr, m_profile);
  }
  std::string RecordedOrder(const char* customer, const char* qty) {
    LSalesDocumentResult result;
    const LOperationOutcome outcome =
        RecordSalesOrder(m_profile, Values({SalesLine(qty, "WIDGET", "Widget", "12.50")}, customer), LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.number.c_str();
  }
  static std::vector<std::string> Column(LWindow* w, int column) { return LTestListColumn(w, SalesListIds::kList, column); }
  static void Pick(LWindow* w, int id, int command, int index) {
    LPullDownSelect(w, id, index);
    w->SendCommandNow(command, 0);
  }
  static void Select(LWindow* w, const std::string& number) {
    LListViewSelectRow(w, SalesListIds::kList, LListViewFindRow(w, SalesListIds::kList, 1, number.c_str(), 0));
    w->SendCommandNow(SalesListIds::kCmdSelection, 0);
  }
  // The preview that follows a recorded document, closed at once.
  void ClosePreview() {
    ScriptModal<LDocumentPreviewWindow>([](LDocumentPreviewWindow* p) { p->SendCommandNow(kLCmdCancel, 0); });
  }
};

TEST_F(SalesDocumentListWindowTest, TheOrderListFiltersCountsAndDeletesAndKeepsItsFilters) {
  const std::string acme = RecordedOrder("Acme", "2");
  const std::string bolt = RecordedOrder("Bolt", "3");
  LSalesDocumentValues draft = Values({SalesLine("1", "GADGET", "Gadget", "5.00")}, "Bolt");
  draft.exitAction = LSalesExitAction::kDraft;
  LSalesDocumentResult saved;
  ASSERT_TRUE(RecordSalesOrder(m_profile, draft, LAnswers(), saved).IsSaved());
  ASSERT_EQ(Status("Orders", acme.c_str()), 0);
  During(LDocumentKind::kOrder, [&](LSalesDocumentListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Sales Orders");
    EXPECT_EQ(Column(w, 1), (std::vector<std::string>{acme, bolt}));
    EXPECT_EQ(Column(w, 5), (std::vector<std::string>{"Open", "Open"}));
    EXPECT_EQ(w->Footer(), "2 Orders. Total $67.65");
    Pick(w, SalesListIds::kType, SalesListIds::kCmdType, 2);
    EXPECT_EQ(LListViewGetRowCount(w, SalesListIds::kList), 3);
    Pick(w, SalesListIds::kFilter, SalesListIds::kCmdFilter, LPullDownFindItem(w, SalesListIds::kFilter, "Bolt"));
    EXPECT_EQ(Column(w, 1), (std::vector<std::string>{bolt, saved.number.c_str()}));
    // Delete asks, then gives the open order's stock back.
    Select(w, bolt);
    EXPECT_TRUE(w->IsCommandEnabled(SalesListIds::kCmdConvert));
    m_backend->ScriptAlertAnswer(0);
    w->SendCommandNow(SalesListIds::kCmdDelete, 0);
    EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "Are you sure you want to delete the selected order?");
    EXPECT_EQ(Column(w, 1), std::vector<std::string>{saved.number.c_str()});
  });
  EXPECT_EQ(Count("Orders"), 1u);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 8);
  EXPECT_EQ(Field("Misc", "Options", "OrderListFilterCustomer"), "Bolt");
  EXPECT_EQ(Field("Misc", "Options", "OrderListFilterType"), "All");
  During(LDocumentKind::kOrder, [&](LSalesDocumentListWindow* w) {
    EXPECT_EQ(LPullDownGetSelection(w, SalesListIds::kType), 2);
    EXPECT_EQ(Column(w, 1), std::vector<std::string>{saved.number.c_str()});
  });
}

// The keyword takes a customer in any case, a line's code or description only as typed; an
// ordered quote can still be invoiced but not ordered again.
TEST_F(SalesDocumentListWindowTest, TheQuoteListsKeywordAndTheConversionsStates) {
  const std::string acme = RecordedQuote("Acme", "2");
  const std::string bolt = RecordedQuote("Bolt", "1", "GADGET");
  ASSERT_TRUE(SetDocumentsStatus(m_profile, LDocumentKind::kQuote, bolt.c_str(), 1));
  During(LDocumentKind::kQuote, [&](LSalesDocumentListWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "Quotes");
    EXPECT_EQ(Column(w, 4), (std::vector<std::string>{"Open", "Ordered"}));
    LSetControlText(w, SalesListIds::kFilter, "acme");
    w->SendCommandNow(SalesListIds::kCmdFilter, 0);
    EXPECT_EQ(Column(w, 1), std::vector<std::string>{acme});
    LSetControlText(w, SalesListIds::kFilter, "GADGET");
    w->SendCommandNow(SalesListIds::kCmdFilter, 0);
    EXPECT_EQ(Column(w, 1), std::vector<std::string>{bolt});
    LSetControlText(w, SalesListIds::kFilter, "gadget");
    w->SendCommandNow(SalesListIds::kCmdFilter, 0);
    EXPECT_EQ(LListViewGetRowCount(w, SalesListIds::kList), 0);
    EXPECT_EQ(w->Footer(), "0 Quotes. Total $0.00");
    LSetControlText(w, SalesListIds::kFilter, "");
    w->SendCommandNow(SalesListIds::kCmdFilter, 0);
    Select(w, bolt);
    EXPECT_FALSE(w->IsCommandEnabled(SalesListIds::kCmdConvert));
    EXPECT_TRUE(w->IsCommandEnabled(SalesListIds::kCmdQuoteInvoice));
    Select(w, acme);
    EXPECT_TRUE(w->IsCommandEnabled(SalesListIds::kCmdConvert));
  });
}

// Create Order opens the order window filled from the quote; while it is open another process
// converts the same quote: the window's OK is refused and the books hold one order.
TEST_F(SalesDocumentListWindowTest, AQuoteConvertedByAnotherProcessWhileItsOrderWindowIsOpenMakesOneOrder) {
  const std::string quote = RecordedQuote("Acme", "3");
  During(LDocumentKind::kQuote, [&](LSalesDocumentListWindow* w) {
    Select(w, quote);
    ScriptModal<LSalesDocumentWindow>(
        [&](LSalesDocumentWindow* order) {
          EXPECT_EQ(order->Editor()->GetLineCount(), 1);
          LTestWriteFile(m_business + "/go", "");
          EXPECT_EQ(LTestRun({LTestHelperPath("quote_converter"), m_business, quote, Today(), "order"}), 0);
          m_backend->ScriptAlertAnswer(0);
          LHeadlessDriver::ChooseCommand(order, kLCmdOK);
          EXPECT_TRUE(order->IsOpen());
          EXPECT_EQ(m_backend->ShownAlerts().back().informativeText,
                    "The quote " + quote + " was already converted.");
        },
        [this](LSalesDocumentWindow* order) {
          m_backend->ScriptAlertAnswer(2);  // Discard
          LHeadlessDriver::ChooseCommand(order, kLCmdCancel);
        });
    w->SendCommandNow(SalesListIds::kCmdConvert, 0);
    EXPECT_EQ(Column(w, 4), std::vector<std::string>{"Ordered"});
  });
  EXPECT_EQ(Count("Orders"), 1u);
  EXPECT_EQ(Count("OrdersDrafts"), 0u);
  EXPECT_EQ(Status("Quotes", quote.c_str()), 1);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 7);
}

// A quote goes through an order into an invoice on the desktop: Create Order in the quote list,
// the order recorded in its window, the invoice window's Create From picking the order in the
// order list. Each source is marked once, the stock moves once, and the journal tool reads the
// books as the program keeps them.
TEST_F(SalesDocumentListWindowTest, AQuoteBecomesAnOrderAndAnInvoiceAndTheJournalToolAgrees) {
  const std::string quote = RecordedQuote("Acme", "4");
  During(LDocumentKind::kQuote, [&](LSalesDocumentListWindow* w) {
    Select(w, quote);
    ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* order) {
      ClosePreview();
      LHeadlessDriver::ChooseCommand(order, kLCmdOK);
      EXPECT_FALSE(order->IsOpen()) << order->BubbleTipText();
    });
    w->SendCommandNow(SalesListIds::kCmdConvert, 0);
  });
  ASSERT_EQ(Count("Orders"), 1u);
  EXPECT_EQ(Status("Quotes", quote.c_str()), 1);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 6);

  ScriptModal<LInvoiceWindow>([&](LInvoiceWindow* invoice) {
    ScriptModal<LSalesDocumentListWindow>([&](LSalesDocumentListWindow* list) {
      EXPECT_EQ(list->m_platformWindow->Title(), "Sales Orders");
      Select(list, "10000");
      list->SendCommandNow(SalesListIds::kCmdDoubleClick, 0);
      EXPECT_FALSE(list->IsOpen());
    });
    LPullDownSelect(invoice, LInvoiceWindow::kCreateFrom, 3);  // "Order..."
    invoice->UpdateCommandStates();
    EXPECT_TRUE(LHeadlessDriver::ChooseCommand(invoice, LInvoiceWindow::kCreateFromButton));
    EXPECT_EQ(invoice->Editor()->GetLineCount(), 1);
    LInvoiceValues values;
    invoice->GatherValues(values);
    EXPECT_STREQ(values.sourceOrder.c_str(), "10000");
    EXPECT_STREQ(values.customer.c_str(), "Acme");
    LHeadlessDriver::ChooseCommand(invoice, kLCmdOK);
    EXPECT_FALSE(invoice->IsOpen()) << invoice->BubbleTipText();
  });
  (void)ShowInvoiceWindow(nullptr, m_profile, "", "", kLInvoiceWindowPlain);
  ASSERT_EQ(Count("Invoices"), 1u);
  EXPECT_EQ(Status("Orders", "10000"), 1);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 6) << "the order's stock went to the invoice";
  // The order is invoiced: another conversion of it makes nothing.
  LInvoiceResult again;
  EXPECT_TRUE(ConvertOrderToInvoice(m_profile, "10000", Today().c_str(), LAnswers(), again).IsRefused());
  EXPECT_EQ(Count("Invoices"), 1u);
  ExpectLedgerInvariants();

  if (access("/usr/bin/hledger", X_OK) != 0) GTEST_SKIP() << "hledger is not installed";
  std::map<std::string, int64_t> oracle;
  ASSERT_TRUE(OracleBalances(oracle));
  const int64_t total = std::stoll(Field("Invoices", "10000", "Total"));
  EXPECT_EQ(oracle["1210"], total);
  int64_t sum = 0;
  for (const auto& [account, amount] : oracle) sum += amount;
  EXPECT_EQ(sum, 0);
  EXPECT_EQ(oracle["2410"], -std::stoll(Field("Invoices", "10000", "TaxAmount1")));
}

// Several orders become one invoice (what the order list's conversion opens): every order is
// claimed and marked invoiced with it. When another process converted one of them meanwhile the
// recording is refused whole: no second invoice, the other order still open.
TEST_F(SalesDocumentListWindowTest, AnInvoiceFromSeveralOrdersClaimsEveryOrder) {
  AddAccount("1010", "Bank Account", 1, 0, true);  // the invoice's deposit account
  {
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "WIDGET");
    item.SetString("ManageInventory", "1");
    item.SetString("Quantity", "100");
    ASSERT_TRUE(item.Commit());
  }
  for (bool raced : {false, true}) {
    SCOPED_TRACE(raced ? "converted meanwhile" : "alone");
    const double stock = atof(Field("Items", "WIDGET", "Quantity").c_str());
    const std::string first = RecordedOrder("Acme", "1");
    const std::string second = RecordedOrder("Acme", "2");
    const size_t invoices = Count("Invoices");
    const std::string list = first + "," + second;
    ScriptModal<LInvoiceWindow>(
        [&](LInvoiceWindow* invoice) {
          EXPECT_EQ(invoice->Editor()->GetLineCount(), 2);
          if (raced) {
            LTestWriteFile(m_business + "/go", "");
            EXPECT_EQ(LTestRun({LTestHelperPath("quote_converter"), m_business, first, Today(), "invoice-order"}), 0);
          }
          LHeadlessDriver::ChooseCommand(invoice, kLCmdOK);
          EXPECT_EQ(invoice->IsOpen(), raced) << invoice->BubbleTipText();
          if (raced) {
            EXPECT_EQ(invoice->Editor()->BubbleTipText(), "The order " + first + " was already converted.");
          }
        },
        [this](LInvoiceWindow* invoice) {
          m_backend->ScriptAlertAnswer(2);  // Discard
          LHeadlessDriver::ChooseCommand(invoice, kLCmdCancel);
        });
    (void)ShowInvoiceWindow(nullptr, m_profile, list.c_str(), "", kLInvoiceWindowFromOrders);
    EXPECT_EQ(Count("Invoices"), invoices + 1);
    EXPECT_EQ(Status("Orders", first.c_str()), 1);
    EXPECT_EQ(Status("Orders", second.c_str()), raced ? 0 : 1);
    // The invoice took the three the orders had taken, and both orders gave theirs back.
    if (!raced) {
      EXPECT_DOUBLE_EQ(atof(Field("Items", "WIDGET", "Quantity").c_str()), stock - 3);
    }
  }
}

// The recurring lists' New and Edit open the document windows their runners name.
TEST_F(SalesDocumentListWindowTest, TheRecurringOrderListsNewAndEditOpenTheOrderWindow) {
  LRecurringDocumentWindows windows;
  windows.newOrder = [](LWindow* owner, LProfile& profile) { (void)NewRecurringOrderWindow(owner, profile); };
  windows.editOrder = [](LWindow* owner, LProfile& profile, const char* number) {
    (void)OpenRecurringOrderWindow(owner, profile, number, true);
  };
  LSetRecurringDocumentWindows(windows);
  ScriptModal<LRecurringListWindow>([&](LRecurringListWindow* list) {
    ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* order) {
      EXPECT_EQ(order->ExitAction(), LSalesExitAction::kRecurring);
      LComboBoxSetText(order, LSalesDocumentWindow::kCustomer, "Bolt");
      LHeadlessDriver::ChooseCommand(order, order->Traits().cmdCustomerChosen);
      order->SetLines({SalesLine("1", "GADGET", "Gadget", "5.00")});
      ScriptModal<LWindow>([](LWindow* schedule) { LHeadlessDriver::ChooseCommand(schedule, kLCmdOK); });
      LHeadlessDriver::ChooseCommand(order, kLCmdOK);
      EXPECT_FALSE(order->IsOpen()) << order->BubbleTipText();
    });
    list->SendCommandNow(kLCmdRecurringNew, 0);
    ASSERT_EQ(LListViewGetRowCount(list, kLRecurringListControl), 1);
    LListViewSelectRow(list, kLRecurringListControl, 0);
    list->SendCommandNow(kLCmdRecurringSelection, 0);
    ScriptModal<LSalesDocumentWindow>([&](LSalesDocumentWindow* order) {
      EXPECT_EQ(order->m_platformWindow->Title(), "Edit Order [RCR1]");
      LSetControlText(order, LSalesDocumentWindow::kNotes, "Every month");
      ScriptModal<LWindow>([](LWindow* schedule) { LHeadlessDriver::ChooseCommand(schedule, kLCmdOK); });
      LHeadlessDriver::ChooseCommand(order, kLCmdOK);
      EXPECT_FALSE(order->IsOpen()) << order->BubbleTipText();
    });
    list->SendCommandNow(kLCmdRecurringEdit, 0);
  });
  ShowRecurringList(m_profile, LDocumentKind::kOrder, nullptr);
  LSetRecurringDocumentWindows(LRecurringDocumentWindows());
  EXPECT_EQ(Count("OrdersRecurring"), 1u);
  EXPECT_EQ(Field("OrdersRecurring", "RCR1", "Notes"), "Every month");
}

}  // namespace
