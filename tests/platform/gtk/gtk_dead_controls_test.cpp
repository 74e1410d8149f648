// No control that looks enabled does nothing: the list windows opened in turn as real GTK windows
// under Xvfb, in one process, each with a row selected; every enabled item of the tool bar and the
// right click of the list are pressed, and each press must bring up something of its own: a window
// of the program, a message box, a print or file panel, or a pop-up menu. What came up is noted by
// its title and dismissed, so the next press starts from the list again.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "graphics/print.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "tests/support/accepting_print_panel.h"
#include "ui/controls/list_view.h"
#include "ui/window/tool_bar.h"
#include "ui/window/tool_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/item_list_window.h"
#include "windows/sales/payment_list_window.h"
#include "windows/sales/sales_document_list_window.h"

namespace {

// The mapped top-level GTK windows now.
std::set<GtkWidget*> DeadControlsMappedTops() {
  std::set<GtkWidget*> tops;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) tops.insert(GTK_WIDGET(l->data));
  g_list_free(all);
  return tops;
}

// Notes what a press brought up over the list and dismisses it: the program's own modal window is
// cancelled, a GTK dialog (message box, print or file panel) answered Cancel, a pop-up menu
// cancelled. Runs on a timer, so it acts inside the loop that the press ran.
struct LDeadControlWatcher : LTimerCallback {
  ~LDeadControlWatcher() {
    if (timer && LGetBackend()) LGetBackend()->CancelTimer(timer);
  }
  void Start(LWindow* over) {
    list = over;
    before = DeadControlsMappedTops();
    seen.clear();
    if (!timer) timer = LGetBackend()->AddTimer(50, this);
  }
  void Stop() {
    if (timer) LGetBackend()->CancelTimer(timer);
    timer = 0;
  }
  void OnTimer(uint64_t) override {
    timer = LGetBackend()->AddTimer(50, this);
    if (LWindow* modal = LGtkDriver::ModalShownNow(); modal && modal != list) {
      seen.push_back(modal->m_platformWindow->Title());
      modal->EndDialog(kLCmdCancel);
      return;
    }
    for (GtkWidget* top : DeadControlsMappedTops()) {
      if (before.count(top)) continue;
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(top));
      if (child && GTK_IS_MENU(child)) {
        seen.push_back("menu");
        gtk_menu_shell_cancel(GTK_MENU_SHELL(child));
        return;
      }
      if (GTK_IS_DIALOG(top) && gtk_window_is_active(GTK_WINDOW(top))) {
        const char* title = gtk_window_get_title(GTK_WINDOW(top));
        seen.push_back(title && *title ? title : "dialog");
        gtk_dialog_response(GTK_DIALOG(top), GTK_RESPONSE_CANCEL);
        return;
      }
    }
  }
  LWindow* list = nullptr;
  std::set<GtkWidget*> before;
  std::vector<std::string> seen;
  uint64_t timer = 0;
};

class GtkDeadControlsTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    // The documents are drawn as in the program; the print panel is a user who cancels it (GTK's
    // own panel needs the system bus that the print tests bring).
    LRegisterDocumentComposers();
    m_printPanel.m_cancel = true;
    LSetPrintPanel(&m_printPanel);
    OpenBusiness("gtk-dead-controls",
                 {{"Misc/Payment.dat", "FirstTimeUse=0"},
                  {"Misc/Invoice.dat", "AccountsReceivable=Accounts%20Receivable"},
                  {"Misc/Options.dat", "InvoiceListFilterType=All"},
                  {"Accounts/1110.dat", "Description=Checking%20Account&Type=1&Cash=1"},
                  {"Accounts/1210.dat", "Description=Accounts%20Receivable&Type=1"},
                  {"Accounts/4000.dat", "Description=General%20Sales&Type=4"},
                  {"Customers/Harbour Cafe.dat", "Active=1"},
                  {"Items/OAK.dat", "Description=Oak%20board&Value=1250&Cost=800&Quantity=14.000000"},
                  {"Invoices/1001.dat", "Customer=Harbour%20Cafe&Date=2026-11-02&Total=12000&AmountPaid=4250"},
                  {"Quotes/Q-7.dat", "Customer=Harbour%20Cafe&Date=2026-11-03&Total=5000"},
                  {"Orders/SO-7.dat", "Customer=Harbour%20Cafe&Date=2026-11-04&Total=5000"},
                  {"CreditNotes/CN-7.dat", "Customer=Harbour%20Cafe&Date=2026-11-05&Total=1000"},
                  {"Payments/10000.dat", "Customer=Harbour%20Cafe&Date=2026-12-01&Amount=4250&PaymentMethod=Cash"
                                         "&InvoiceNumber=1001&InvoiceAmounts=4250"}});
  }

  void TearDown() override {
    LSetDocumentComposers(nullptr);
    LSetPrintPanel(nullptr);
    GtkWindowTest::TearDown();
  }

  // Presses every enabled tool bar item of the list and its right click, with the first row
  // selected before each; the presses that brought nothing up, by command.
  std::vector<int> PressEverything(LToolbarWindow* w, int listId, int menuCommand) {
    std::vector<int> commands;
    for (const LToolBarItemCopy& item : w->m_toolBar.ItemList())
      if (item.row.commandId > 0 && item.row.commandId != kLToolBarHelpCommand) commands.push_back(item.row.commandId);
    commands.push_back(menuCommand);
    std::vector<int> dead;
    LDeadControlWatcher watcher;
    for (int command : commands) {
      if (!w->IsOpen()) break;
      LListViewSelectRow(w, listId, 0);
      w->UpdateCommandStates();
      if (command != menuCommand && !w->m_toolBar.IsCommandEnabled(command)) continue;
      watcher.Start(w);
      const int panels = m_printPanel.m_shown;
      w->SendCommandNow(command, 0);
      Settle();
      watcher.Stop();
      if (watcher.seen.empty() && m_printPanel.m_shown == panels) dead.push_back(command);
    }
    return dead;
  }

  LTestAcceptingPrintPanel m_printPanel;
};

TEST_F(GtkDeadControlsTest, EveryEnabledCommandOfTheListsBringsUpWhatItIsFor) {
  struct Walked {
    const char* title;
    int list;
    int menu;
    std::function<void(LProfile&)> open;
  };
  const Walked windows[] = {
      {"Payments", LPaymentListIds::kList, LPaymentListIds::kCmdMenu,
       [](LProfile& p) { ShowPaymentList(nullptr, p, false); }},
      {"Items", LItemListIds::kList, LItemListIds::kCmdMenu, [](LProfile& p) { ShowItemList(nullptr, p); }},
      {"Refunds", LPaymentListIds::kList, LPaymentListIds::kCmdMenu,
       [](LProfile& p) { ShowPaymentList(nullptr, p, true); }},
      {"Invoices", LInvoiceListIds::kList, LInvoiceListIds::kCmdMenu,
       [](LProfile& p) { ShowInvoiceList(nullptr, p); }},
      {"Quotes", LSalesListIds::kList, LSalesListIds::kCmdMenu, [](LProfile& p) { ShowQuoteList(nullptr, p); }},
      {"Sales Orders", LSalesListIds::kList, LSalesListIds::kCmdMenu,
       [](LProfile& p) { ShowSalesOrderList(nullptr, p); }},
      {"Credit Notes", LCreditNoteListIds::kList, LCreditNoteListIds::kCmdMenu,
       [](LProfile& p) { ShowCreditNoteList(nullptr, p); }},
      {"Customers", LCustomerListIds::kList, LCustomerListIds::kCmdMenu,
       [](LProfile& p) { ShowCustomerList(nullptr, p); }},
  };
  for (const Walked& walked : windows) {
    SCOPED_TRACE(walked.title);
    std::vector<int> dead = {-1};
    WhenShown(walked.title, [&](LWindow* shown) {
      auto* w = dynamic_cast<LToolbarWindow*>(shown);
      ASSERT_TRUE(w);
      dead = PressEverything(w, walked.list, walked.menu);
      if (w->IsOpen()) w->EndDialog(kLCmdCancel);
    });
    walked.open(m_business);
    EXPECT_EQ(dead, std::vector<int>{}) << "commands that brought nothing up";
  }
}

}  // namespace
