// No control that looks enabled does nothing, on real GTK windows under Xvfb. The main window's
// every enabled menu item, command bar button, explorer bar link and task panel block, and in each
// window they open every enabled tool bar item and inner button, is pressed in turn; each press
// must bring up something of its own (a window of the program, a message box, a print or file
// panel, a pop-up menu, a page in the browser) or change something (its window's controls, the
// business's records, the window closed). What came up is noted by its title and dismissed, so the
// next press starts from the same window again. The list windows are walked too with a row
// selected, their right click included.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <sys/stat.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/print.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "platform/views/run_later.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "tests/platform/gtk/window_walk.h"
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
    // A window of the program shown modal over the list (the key window or not: one that a window
    // opens while it is being made comes up before its owner is shown).
    if (LCocoaWindow* shown = LCocoaApplication::Shared().ModalWindow();
        shown && shown->Peer() && shown->Peer()->ShownFrame().width > 0) {
      auto* modal = static_cast<LWindow*>(LWindowOfContentView(shown->ContentView()));
      if (modal && modal != list) {
        seen.push_back(shown->Title());
        modal->EndDialog(kLCmdCancel);
        return;
      }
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


// What a press may change in a window, as one text: whether it is shown, minimised or zoomed,
// every view's tag, frame, hidden and enabled state, each control's text and (for a button) its
// state, and the balloon of each window part.
void DeadControlsLookOf(LCocoaView* view, std::ostringstream& out) {
  const LPointRect& f = view->Frame();
  // A window part (a page of a sheet) shows its own balloon.
  if (auto* part = dynamic_cast<LWindow*>(LWindowOfContentView(view)))
    out << "tip" << part->BubbleTipTarget() << part->BubbleTipText();
  out << view->Tag() << '@' << f.x << ',' << f.y << ',' << f.width << ',' << f.height << (view->IsHidden() ? 'h' : '-')
      << (view->IsEnabled() ? 'e' : '-');
  if (LCocoaControl* c = view->AsControl()) {
    out << '"' << c->Text() << '"';
    if (c->Kind() == kLControlCheckBox || c->Kind() == kLControlRadioButton || c->Kind() == kLControlPushButton)
      out << static_cast<LCocoaButtonImpl*>(c)->State();
  }
  out << '(';
  for (LCocoaView* child : view->Subviews()) DeadControlsLookOf(child, out);
  out << ')';
}
std::string DeadControlsLook(LWindow* w) {
  std::ostringstream out;
  if (!w) return "";
  if (LCocoaWindow* p = w->m_platformWindow)
    out << (p->IsVisible() ? 'v' : '-') << (p->IsMiniaturized() ? 'm' : '-') << (w->IsZoomed() ? 'z' : '-');
  if (w->m_view) DeadControlsLookOf(w->m_view, out);
  return out.str();
}

// The records of the business the main window has open: each file's path, size and time.
void DeadControlsFilesOf(const std::string& folder, std::ostringstream& out) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  while (const char* name = g_dir_read_name(dir)) {
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      DeadControlsFilesOf(path, out);
    else
      out << path << ':' << st.st_size << ':' << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec << '\n';
  }
  g_dir_close(dir);
}
std::string DeadControlsRecords() {
  LShortString folder;
  if (!LResolveBusinessFolder("", folder)) return "";
  std::ostringstream out;
  DeadControlsFilesOf(folder.c_str(), out);
  return out.str();
}

// A push button or link of a window that takes clicks, by its tag and text (a press may build
// the window's controls anew, so each is found again before it is pressed).
struct LDeadControlButton {
  int tag;
  std::string text;
  bool operator<(const LDeadControlButton& o) const { return tag != o.tag ? tag < o.tag : text < o.text; }
};
void DeadControlsButtonsOf(LCocoaView* view, std::vector<std::pair<LDeadControlButton, LCocoaControl*>>& out) {
  for (LCocoaView* child : view->Subviews()) {
    if (child->IsHidden()) continue;
    if (LCocoaControl* c = child->AsControl()) {
      const bool link = c->Kind() == kLControlHyperlink;
      bool button = c->Kind() == kLControlPushButton;
      // OK and Cancel end the window (the walk ends each window with Cancel); Help opens the help.
      if (button)
        button = c->Tag() != kLCmdOK && c->Tag() != kLCmdCancel && c->Tag() != LCocoaButtonImpl::kHelpId &&
                 !static_cast<LCocoaButtonImpl*>(c)->IsTypeHelpButton();
      if ((link || button) && c->IsEnabled()) out.push_back({{c->Tag(), c->Text()}, c});
    }
    DeadControlsButtonsOf(child, out);
  }
}

class GtkDeadControlsWalkTest : public GtkTest {
 protected:
  void SetUp() override {
    GtkTest::SetUp();
    if (IsSkipped()) return;
    LRegisterDocumentComposers();
    m_printPanel.m_cancel = true;
    LSetPrintPanel(&m_printPanel);
  }
  void TearDown() override {
    LSetDocumentComposers(nullptr);
    LSetPrintPanel(nullptr);
    GtkTest::TearDown();
  }

  // Something followed the press: what the watcher dismissed, a print panel, a page opened, the
  // window closed or changed, a balloon or other window shown, the records changed.
  struct Before {
    int panels;
    size_t addresses;
    std::string look, records;
    std::set<GtkWidget*> tops;
  };
  Before Take(LWindow* w) {
    return {m_printPanel.m_shown, m_walk->OpenedAddresses().size(), DeadControlsLook(w), DeadControlsRecords(),
            DeadControlsMappedTops()};
  }
  bool Followed(const Before& before, LWindow* w, bool closed, bool seen) {
    bool shown = false;
    for (GtkWidget* top : DeadControlsMappedTops()) shown = shown || !before.tops.count(top);
    return seen || closed || shown || m_printPanel.m_shown != before.panels ||
           m_walk->OpenedAddresses().size() != before.addresses || DeadControlsLook(w) != before.look ||
           DeadControlsRecords() != before.records;
  }

  // Presses every enabled tool bar item and inner button of the window shown (inside its loop);
  // notes each press after which nothing followed, as "window: control".
  void PressEverythingIn(LWindow* w, const std::string& title) {
    if (!m_walked.insert(title).second) return;
    std::vector<std::pair<std::string, std::function<bool()>>> presses;  // name, press (false: gone)
    if (auto* tools = dynamic_cast<LToolbarWindow*>(w))
      for (const LToolBarItemCopy& item : tools->m_toolBar.ItemList()) {
        const int command = item.row.commandId;
        if (command <= 0 || command == kLToolBarHelpCommand) continue;
        presses.push_back({"tool bar " + std::to_string(command), [tools, command] {
                             tools->UpdateCommandStates();
                             if (!tools->m_toolBar.IsCommandEnabled(command)) return false;
                             tools->SendCommandNow(command, 0);
                             return true;
                           }});
      }
    std::vector<std::pair<LDeadControlButton, LCocoaControl*>> buttons;
    DeadControlsButtonsOf(w->m_view, buttons);
    for (const auto& [key, control] : buttons)
      presses.push_back({"\"" + key.text + "\" (" + std::to_string(key.tag) + ")", [w, key] {
                           std::vector<std::pair<LDeadControlButton, LCocoaControl*>> now;
                           DeadControlsButtonsOf(w->m_view, now);
                           for (const auto& [k, c] : now)
                             if (!(k < key) && !(key < k)) return c->PerformClick();
                           return false;
                         }});
    LDeadControlWatcher watcher;
    for (auto& [name, press] : presses) {
      if (!w->IsOpen() || LCocoaApplication::Shared().ModalWindow() != w->m_platformWindow) break;
      const Before before = Take(w);
      watcher.Start(w);
      const bool pressed = press();
      Settle();
      watcher.Stop();
      const bool closed = !w->IsOpen() || LCocoaApplication::Shared().ModalWindow() != w->m_platformWindow;
      if (pressed && !Followed(before, closed ? nullptr : w, closed, !watcher.seen.empty()))
        m_dead.push_back(title + ": " + name);
      if (closed) break;
    }
  }

  // A control of the main window that looks enabled, with its press as a person makes it.
  struct MainControl {
    int command;
    std::string name;
    std::function<void()> press;
  };
  // The main window's controls that look enabled, one for each command (a drop-down button of the
  // command bar on its own, as its press pops its menu): the menu bar's items, the command bar's
  // buttons and share icons, each tab's explorer bar links and task panel blocks.
  std::vector<MainControl> MainControls() {
    std::vector<MainControl> controls;
    std::set<int64_t> taken;
    auto add = [&](int64_t key, MainControl control) {
      if (!LWindowWalk::LeftAlone(control.command) && taken.insert(key).second)
        controls.push_back(std::move(control));
    };
    MainDialog& main = m_walk->Main();
    std::function<void(LCocoaMenu*, const std::string&)> menu = [&](LCocoaMenu* m, const std::string& path) {
      for (LCocoaMenuItem* item : m->Items()) {
        if (item->IsSeparator()) continue;
        const std::string here = path + " > " + LStripMnemonics(item->Title().c_str());
        if (item->Submenu())
          menu(item->Submenu(), here);
        else if (item->IsEnabled() && item->Tag() > 0)
          add(item->Tag(), {item->Tag(), "menu" + here, [item] { item->PeerMenuItemChosen(); }});
      }
    };
    if (LMainMenu::Get().m_menu) menu(LMainMenu::Get().m_menu, "");
    LHomePage& home = main.HomePage();
    LTabbedToolBarPrivate& bar = home.Bar();
    for (size_t t = 0; t < bar.Tabs().size(); ++t) {
      LTabbedToolBarTab& tab = bar.Tabs()[t];
      if (!tab.Shown()) continue;
      for (size_t i = 0; i < tab.buttons.size(); ++i) {
        const LTabbedToolBarButton& button = *tab.buttons[i];
        if (!button.enabled || button.hidden || button.command <= 0 || (button.style & (kLBarSeparator | kLBarGap)))
          continue;
        const bool dropDown = button.style & kLBarDropDown;
        // Clicked where the bar draws it, on its tab.
        add(dropDown ? (int64_t{1} << 32) | button.command : button.command,
            {button.command, "command bar " + tab.title + " > " + button.caption, [&bar, t, i] {
               bar.SetCurrentTab(static_cast<int>(t));
               bar.LayOut();
               const LTabbedToolBarButton& b = *bar.Tabs()[t].buttons[i];
               const int x = b.x + b.width / 4, y = b.top + b.height / 2;
               bar.OnLButtonDown(x, y);
               bar.OnLButtonUp(x, y);
             }});
      }
    }
    for (const LTabbedToolBarShareIcon& icon : bar.ShareIcons())
      if (icon.enabled && icon.command > 0)
        add(icon.command, {icon.command, "share icon " + icon.label, [&main, c = icon.command] { main.OnCommand(c, 0); }});
    for (int tab = 0; tab < 6; ++tab) {
      for (const LExplorerBarTopic& topic : home.Explorer(tab).Topics())
        for (const LExplorerBarLink& link : topic.links)
          if (link.shown && link.enabled && link.command > 0)
            add(link.command, {link.command, "explorer bar " + topic.title + " > " + link.title,
                               [&main, c = link.command] { main.OnCommand(c, 0); }});
      for (const auto& block : home.Panel(tab == 5 ? 0 : tab).Blocks())
        if (!block->unavailable && block->command > 0)
          add(block->command, {block->command, "task panel > " + block->caption,
                               [&main, c = block->command] { main.OnCommand(c, 0); }});
    }
    return controls;
  }

  // Walks the slice (of count) of the main window's enabled controls, and every window they open.
  void WalkSlice(int slice, int count) {
    LWindowWalk walk;
    m_walk = &walk;
    ASSERT_TRUE(walk.Open(true));
    walk.Main().UpdateCommandStates();
    Settle();
    const std::vector<MainControl> controls = MainControls();
    ASSERT_GT(controls.size(), 60u);
    for (size_t i = 0; i < controls.size(); ++i) {
      if (static_cast<int>(i % count) != slice) continue;
      const MainControl& control = controls[i];
      SCOPED_TRACE(control.name);
      // The commands that bring windows to the front have something to do: the main window is
      // minimised first.
      if (control.command == kLCmdBringAllToFront || control.command == kLCmdArrangeInFront) {
        walk.Main().OnCommand(kLCmdMinimize, 0);
        Settle();
      }
      const Before before = Take(&walk.Main());
      bool seen = false;
      walk.Press(control.command, [&](const LWalkedWindow& shown) {
        seen = true;
        if (shown.model) PressEverythingIn(shown.model, shown.title);
      }, control.press);
      if (!Followed(before, &walk.Main(), false, seen))
        m_dead.push_back(control.name + " (" + std::to_string(control.command) + ")");
      // A main window minimised by its press comes back for the next.
      if (walk.Main().m_platformWindow->IsMiniaturized()) walk.Main().OnCommand(kLCmdMaximize, 0);
    }
    m_walk = nullptr;
    EXPECT_EQ(m_dead, std::vector<std::string>{}) << "controls after whose press nothing followed";
  }

  LTestAcceptingPrintPanel m_printPanel;
  LWindowWalk* m_walk = nullptr;
  std::set<std::string> m_walked;  // the windows already walked, by title
  std::vector<std::string> m_dead;
};

// The walk in four parts, each on a fresh main window, so that the test shards spread it.
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsFirstPart) { WalkSlice(0, 4); }
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsSecondPart) { WalkSlice(1, 4); }
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsThirdPart) { WalkSlice(2, 4); }
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsFourthPart) { WalkSlice(3, 4); }

}  // namespace
