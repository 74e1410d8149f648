// No control that looks enabled does nothing, on real GTK windows under Xvfb. The main window's
// every enabled menu item, command bar button, explorer bar link and task panel block, and in each
// window they open every enabled tool bar item and inner button, is pressed in turn; each press
// must bring up something of its own (a window of the program, a message box, a print or file
// panel, a pop-up menu, a page in the browser) or change something (its window's controls, the
// business's records, the window closed). What came up is noted by its title and dismissed, so the
// next press starts from the same window again. The list windows are walked too with a row
// selected, their right click included, and every enabled item of each list's context menu is
// chosen in turn, in the list windows and in the windows whose lines answer a right click. Every
// check box and radio button of the windows is pressed too: it must change something else at once
// or show as it was left once its window was stored and opened again. A press that only moves the
// focus, repaints or writes a record again as it was counts as nothing; windows planted with such
// controls show that the walks report them.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <sys/stat.h>

#include <functional>
#include <iostream>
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
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/settings_dialog.h"
#include "ui/window/tool_bar.h"
#include "ui/window/tool_window.h"
#include "platform/views/outline_view.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_transaction.h"
#include "platform/views/controls.h"
#include "windows/ledger/account_dialogs.h"
#include "windows/ledger/account_list_window.h"
#include "windows/ledger/cash_entry_dialog.h"
#include "windows/ledger/general_ledger_window.h"
#include "windows/ledger/journal_entry_dialog.h"
#include "windows/ledger/reconcile_window.h"
#include "windows/options/options_sheet.h"
#include "windows/preview/recurring_lists.h"
#include "windows/purchases/purchase_order_link_dialog.h"
#include "windows/purchases/purchase_order_window.h"
#include "windows/sales/cash_sale_window.h"
#include "windows/sales/credit_note_window.h"
#include "windows/sales/invoice_window.h"
#include "windows/sales/sales_document_window.h"
#include "windows/ledger/budget_windows.h"
#include "windows/ledger/cheque_list_window.h"
#include "windows/ledger/journal_list_window.h"
#include "windows/ledger/mileage_windows.h"
#include "windows/purchases/bill_entry_window.h"
#include "windows/purchases/bill_list_window.h"
#include "windows/purchases/purchase_order_list_window.h"
#include "windows/purchases/supplier_list_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/customer_group_list_window.h"
#include "windows/sales/salesperson_windows.h"
#include "windows/sales/customer_list_window.h"
#include "windows/sales/customer_window.h"
#include "windows/purchases/supplier_window.h"
#include "windows/sales/invoice_list_window.h"
#include "windows/sales/item_list_window.h"
#include "windows/sales/payment_list_window.h"
#include "windows/sales/sales_document_list_window.h"

namespace {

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
    std::vector<std::pair<std::string, std::string>> records = {
                  {"Misc/Payment.dat", "FirstTimeUse=0"},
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
                                         "&InvoiceNumber=1001&InvoiceAmounts=4250"}};
    AddRecords(records);
    OpenBusiness("gtk-dead-controls", records);
  }
  // The records a test adds to the business laid for it.
  virtual void AddRecords(std::vector<std::pair<std::string, std::string>>&) {}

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
// state, each list's rows, selection and ticks, and the balloon of each window part.
void DeadControlsLookOf(LCocoaView* view, std::ostringstream& out, bool choices = true) {
  const LPointRect& f = view->Frame();
  // A window part (a page of a sheet) shows its own balloon.
  if (auto* part = dynamic_cast<LWindow*>(LWindowOfContentView(view)))
    out << "tip" << part->BubbleTipTarget() << part->BubbleTipText();
  out << view->Tag() << '@' << f.x << ',' << f.y << ',' << f.width << ',' << f.height << (view->IsHidden() ? 'h' : '-')
      << (view->IsEnabled() ? 'e' : '-');
  // A list shows its rows and which are chosen.
  if (auto* list = dynamic_cast<LCocoaOutlineViewImpl*>(view)) {
    out << '[' << list->NumberOfRows();
    for (int row : list->SelectedRows()) out << ',' << row;
    // and which rows are ticked, in a list with a tick column
    for (int row = 0; row < list->NumberOfRows() && row < 500; ++row) out << (list->PeerRowChecked(row) ? 'x' : '.');
    out << ']';
  }
  if (LCocoaControl* c = view->AsControl()) {
    out << '"' << c->Text() << '"';
    const bool choice = c->Kind() == kLControlCheckBox || c->Kind() == kLControlRadioButton;
    if ((choice && choices) || c->Kind() == kLControlPushButton) out << static_cast<LCocoaButtonImpl*>(c)->State();
  }
  out << '(';
  for (LCocoaView* child : view->Subviews()) DeadControlsLookOf(child, out, choices);
  out << ')';
}
// The window's look; without choices, what its check boxes and radio buttons show is left out
// (what a choice changes at once in the rest of the window).
std::string DeadControlsLook(LWindow* w, bool choices = true) {
  std::ostringstream out;
  if (!w) return "";
  if (LCocoaWindow* p = w->m_platformWindow)
    out << (p->IsVisible() ? 'v' : '-') << (p->IsMiniaturized() ? 'm' : '-') << (w->IsZoomed() ? 'z' : '-');
  if (w->m_view) DeadControlsLookOf(w->m_view, out, choices);
  return out.str();
}

// The records of the business the main window has open: each file's path and what it holds (a
// file written again as it was is not a change).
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
      out << path << ':' << std::hash<std::string>{}(LTestReadFile(path)) << '\n';
  }
  g_dir_close(dir);
}
std::string DeadControlsRecords(const std::string& business = "") {
  LShortString folder;
  if (business.empty() && !LResolveBusinessFolder("", folder)) return "";
  std::ostringstream out;
  DeadControlsFilesOf(business.empty() ? folder.c_str() : business, out);
  return out.str();
}

// What a press may change, taken before it: the print panels and browser pages shown so far,
// the window's look, the records (of the business folder given, else the main window's) and
// the windows mapped. Something followed the press when what the watcher dismissed, a print
// panel, a page opened, the window closed or changed, a balloon or other window shown, or the
// records changed.
// Without choices, the window's look leaves its check boxes' and radio buttons' states out.
struct LDeadControlsBefore {
  int panels = 0;
  size_t addresses = 0;
  std::string look, records, folder;
  std::set<GtkWidget*> tops;
  bool choices = true;

  static LDeadControlsBefore Take(LWindow* w, int panels, size_t addresses, const std::string& folder = "",
                                  bool choices = true) {
    return {panels,  addresses, DeadControlsLook(w, choices), DeadControlsRecords(folder), folder,
            DeadControlsMappedTops(), choices};
  }
  bool Followed(LWindow* w, bool closed, bool seen, int panelsNow, size_t addressesNow) const {
    bool shown = false;
    for (GtkWidget* top : DeadControlsMappedTops()) shown = shown || !tops.count(top);
    return seen || closed || shown || panelsNow != panels || addressesNow != addresses ||
           DeadControlsLook(w, choices) != look || DeadControlsRecords(folder) != records;
  }
};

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

// The check boxes and radio buttons of a window that take clicks, each by its tag and caption.
void DeadControlsChoicesOf(LCocoaView* view, std::vector<std::pair<LDeadControlButton, LCocoaButtonImpl*>>& out) {
  for (LCocoaView* child : view->Subviews()) {
    if (child->IsHidden()) continue;
    if (LCocoaControl* c = child->AsControl())
      if ((c->Kind() == kLControlCheckBox || c->Kind() == kLControlRadioButton) && c->IsEnabled())
        out.push_back({{c->Tag(), c->Text()}, static_cast<LCocoaButtonImpl*>(c)});
    DeadControlsChoicesOf(child, out);
  }
}

// Types text into the shown field of the tag, as a person does; false when the window shows none.
bool DeadControlsTypeInto(LCocoaView* view, int tag, const char* text) {
  for (LCocoaView* child : view->Subviews()) {
    if (child->IsHidden()) continue;
    if (LCocoaControl* c = child->AsControl(); c && c->Tag() == tag) {
      c->PeerTextEdited(text);
      return true;
    }
    if (DeadControlsTypeInto(child, tag, text)) return true;
  }
  return false;
}

// A window with dead controls planted beside live ones, to show that the walks find them: a list
// whose menu holds items that do nothing, only move the focus, or write a record again as it was
// (dead), and one that ticks every row (live); check boxes that do nothing, only move the focus or
// write a record again as it was (dead), one that enables another control and one kept when the
// window is stored (live). The record is the file given.
class DeadControlsPlantedDialog : public LDialogBase {
 public:
  enum {
    kList = 101, kInput, kNothing, kFocus, kRewrite, kEnables, kEnabled, kKept,
    kMenu = 200, kItemNothing, kItemFocus, kItemRewrite, kItemTick
  };
  explicit DeadControlsPlantedDialog(std::string record) : m_record(std::move(record)) {}
  void Run() {
    LDialogTemplate t;
    LDialogTemplate::Set(&t, "Planted", 420, 330, [](LWindow* w, int, int, bool withStandardButtons) {
      const double s = w->GetBackingScaleFactor();
      auto rect = [s](double x, double y, double width, double height) {
        return LPixelRect{int(x * s), int(y * s), int(width * s), int(height * s)};
      };
      LCreateTextInput(w, kInput, "", rect(12, 12, 200, 22));
      LCreateCheckBox(w, kNothing, "Does nothing", rect(12, 42, 300, 21));
      LCreateCheckBox(w, kFocus, "Moves the focus", rect(12, 66, 300, 21));
      LCreateCheckBox(w, kRewrite, "Writes the record again", rect(12, 90, 300, 21));
      LCreateCheckBox(w, kEnables, "Enables the next", rect(12, 114, 300, 21));
      LCreateCheckBox(w, kEnabled, "Enabled by the one before", rect(12, 138, 300, 21));
      LCreateCheckBox(w, kKept, "Kept when stored", rect(12, 162, 300, 21));
      LCreateListView(w, kList, LListFlags(), rect(12, 190, 396, 90));
      if (withStandardButtons) LCreateStandardButtons(w, false);
    }, false);
    CreateFromTemplate(t);
    (void)RunModal(nullptr, kLPlaceCentred);
  }
  void OnCreate() override {
    static const LVColDynamicGlobal kColumns[] = {{"Name", 20, 0, true}, {nullptr, 0, 0, false}};
    LListViewAddCheckboxColumn(this, kList);
    LListViewSetColumns(this, kList, kColumns, nullptr);
    const char* row[] = {"First"};
    (void)LListViewAddRowTexts(this, kList, row, 1);
    if (LCocoaListViewManager* manager = LFindListManager(this, kList)) manager->SetRightClickCommand(kMenu);
    LCheckBoxSetState(this, kKept, s_kept);
    LEnableControl(this, kEnabled, false);
  }
  bool OnOK() override {
    s_kept = LCheckBoxGetState(this, kKept);
    return true;
  }
  void OnCommand(int command, int extraDetail) override {
    switch (command) {
      case kFocus:
      case kItemFocus: (void)LFocusControl(this, kInput); break;
      case kRewrite:
      case kItemRewrite: LTestWriteFile(m_record, LTestReadFile(m_record)); break;
      case kEnables: LEnableControl(this, kEnabled, LCheckBoxGetState(this, kEnables)); break;
      case kItemTick: LListViewSetRowChecked(this, kList, 0, !LListViewIsRowChecked(this, kList, 0)); break;
      case kMenu: {
        LMenu menu;
        LMenu::Create(&menu, this, "");
        menu.AddItem(kItemNothing, "Nothing");
        menu.AddItem(kItemFocus, "Focus");
        menu.AddItem(kItemRewrite, "Rewrite");
        menu.AddItem(kItemTick, "Tick");
        LMenu::PopUpAtMouse(this, &menu, false);
        break;
      }
      default: LDialogBase::OnCommand(command, extraDetail); return;
    }
  }
  static inline bool s_kept = false;

 private:
  std::string m_record;
};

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

  using Before = LDeadControlsBefore;
  Before Take(LWindow* w) {
    return LDeadControlsBefore::Take(w, m_printPanel.m_shown, m_walk->OpenedAddresses().size());
  }
  bool Followed(const Before& before, LWindow* w, bool closed, bool seen) {
    return before.Followed(w, closed, seen, m_printPanel.m_shown, m_walk->OpenedAddresses().size());
  }

  // Each press of a window by its name, with what readies the window for it (a sheet shows the
  // page of the control) and the press itself (false: the control is gone or off).
  struct Press {
    std::string name;
    std::function<void()> ready;
    std::function<bool()> press;
  };
  // The presses of every enabled tool bar item and push button or link of the window (of each
  // page of a sheet); OK, Cancel and Help aside.
  std::vector<Press> PressesOf(LWindow* w) {
    std::vector<Press> presses;
    if (auto* tools = dynamic_cast<LToolbarWindow*>(w))
      for (const LToolBarItemCopy& item : tools->m_toolBar.ItemList()) {
        const int command = item.row.commandId;
        if (command <= 0 || command == kLToolBarHelpCommand) continue;
        presses.push_back({"tool bar " + std::to_string(command), [] {}, [tools, command] {
                             tools->UpdateCommandStates();
                             if (!tools->m_toolBar.IsCommandEnabled(command)) return false;
                             tools->SendCommandNow(command, 0);
                             return true;
                           }});
      }
    // A sheet's pages one after the other, each with the buttons it shows.
    const int pages = PagesOf(w);
    for (int page = 0; page < pages; ++page) {
      std::function<void()> ready = [this, w, page] { ShowPage(w, page); };
      ready();
      std::vector<std::pair<LDeadControlButton, LCocoaControl*>> buttons;
      DeadControlsButtonsOf(w->m_view, buttons);
      const std::string where = pages > 1 ? "page " + std::to_string(page) + " " : "";
      for (const auto& [key, control] : buttons)
        presses.push_back({where + "\"" + key.text + "\" (" + std::to_string(key.tag) + ")", ready, [w, key] {
                             std::vector<std::pair<LDeadControlButton, LCocoaControl*>> now;
                             DeadControlsButtonsOf(w->m_view, now);
                             for (const auto& [k, c] : now)
                               if (!(k < key) && !(key < k)) return c->PerformClick();
                             return false;
                           }});
    }
    return presses;
  }

  // Presses every enabled tool bar item and inner button of the window shown (inside its loop);
  // notes each press after which nothing followed, as "window: control". A window that a press
  // opens is walked the same way, down to the depth given, before it is closed again.
  void PressEverythingIn(LWindow* w, const std::string& title, int depth = 2) {
    const size_t opened = title.rfind(" > ");
    if (!m_walked.insert(opened == std::string::npos ? title : title.substr(opened + 3)).second) return;
    std::vector<Press> presses = PressesOf(w);
    LDeadControlWatcher watcher;
    if (depth > 1)
      watcher.visit = [this, &title, depth](LWindow* inner) {
        PressEverythingIn(inner, title + " > " + inner->m_platformWindow->Title(), depth - 1);
      };
    for (Press& press : presses) {
      if (!w->IsOpen() || LCocoaApplication::Shared().ModalWindow() != w->m_platformWindow) break;
      press.ready();
      const Before before = Take(w);
      watcher.Start(w);
      const bool pressed = press.press();
      Settle();
      watcher.Stop();
      const bool closed = !w->IsOpen() || LCocoaApplication::Shared().ModalWindow() != w->m_platformWindow;
      if (pressed && !Followed(before, closed ? nullptr : w, closed, !watcher.seen.empty()))
        m_dead.push_back(title + ": " + press.name);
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
    // The commands of the main window's table that no control above reaches (a window opened
    // only from another program's road, or by a key): each given to the main window directly,
    // as the fit and letter walks give every command of the table, so that its window is walked too.
    std::set<int> reached;
    for (const MainControl& control : controls) reached.insert(LCanonicalMainCommand(control.command));
    std::vector<std::string> unreached;
    for (int command : LWindowWalk::Commands())
      if (reached.insert(LCanonicalMainCommand(command)).second) {
        unreached.push_back(std::to_string(command));
        controls.push_back({command, "command " + std::to_string(command) + " (no control shows it)",
                            [&main, command] { (void)LDispatchMainCommand(main, command); }});
      }
    std::ostringstream list;
    for (const std::string& command : unreached) list << ' ' << command;
    RecordProperty("UnreachedCommands", list.str());
    std::cout << "commands no control of the main window reaches:" << list.str() << std::endl;
    return controls;
  }

  // Opens the main window on a walk of its own and hands each of the slice (of count) of its
  // enabled controls to visit.
  void WalkMainControls(int slice, int count, const std::function<void(LWindowWalk&, const MainControl&)>& visit) {
    LWindowWalk walk;
    m_walk = &walk;
    ASSERT_TRUE(walk.Open(true));
    walk.Main().UpdateCommandStates();
    Settle();
    const std::vector<MainControl> controls = MainControls();
    ASSERT_GT(controls.size(), 60u);
    for (size_t i = 0; i < controls.size(); ++i) {
      if (static_cast<int>(i % count) != slice) continue;
      SCOPED_TRACE(controls[i].name);
      visit(walk, controls[i]);
    }
    m_walk = nullptr;
  }

  // Walks the slice (of count) of the main window's enabled controls, and every window they open.
  void WalkSlice(int slice, int count) {
    WalkMainControls(slice, count, [this](LWindowWalk& walk, const MainControl& control) {
      // The commands that bring windows to the front have something to do: the main window is
      // minimised first, and off the screen before the press. The window manager iconifies it in
      // its own time and reports it then; a report that came after the press had brought the
      // window back would mark it minimised again, and the press would look as if it did nothing.
      if (control.command == kLCmdBringAllToFront || control.command == kLCmdArrangeInFront) {
        walk.Main().OnCommand(kLCmdMinimize, 0);
        const uint64_t xid = walk.Main().m_platformWindow->Peer()->NativeId();
        EXPECT_TRUE(WaitFor([&] { return !LXWindowViewable(xid); })) << control.name;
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
    });
    EXPECT_EQ(m_dead, std::vector<std::string>{}) << "controls after whose press nothing followed";
  }

  // The number of pages of the window (a sheet's), and the page shown for a press.
  static int PagesOf(LWindow* w) {
    auto* sheet = dynamic_cast<LSettingsDialog*>(w);
    return sheet ? sheet->PageCount() : 1;
  }
  void ShowPage(LWindow* w, int page) {
    auto* sheet = dynamic_cast<LSettingsDialog*>(w);
    if (!sheet || sheet->CurrentPage() == static_cast<unsigned>(page)) return;
    sheet->SelectPageOfTreeItem(sheet->PageAt(page)->TreeItem());
    Settle();
  }
  static std::string ChoiceName(int page, const LDeadControlButton& key) {
    return (page ? "page " + std::to_string(page) + " " : "") + "\"" + key.text + "\" (" + std::to_string(key.tag) + ")";
  }
  // What every check box and radio button of the window's pages shows, by name.
  std::map<std::string, int> ChoicesOf(LWindow* w) {
    std::map<std::string, int> states;
    for (int page = 0; page < PagesOf(w); ++page) {
      ShowPage(w, page);
      std::vector<std::pair<LDeadControlButton, LCocoaButtonImpl*>> choices;
      DeadControlsChoicesOf(w->m_view, choices);
      for (const auto& [key, button] : choices) states[ChoiceName(page, key)] = button->State();
    }
    return states;
  }
  // The fields a record's window needs before OK keeps it, each typed in on the page that shows it.
  struct Field {
    int tag;
    const char* text;
  };
  // The windows whose check boxes and radio buttons the walk leaves alone, and why.
  struct LeftAloneChoices {
    const char* title;
    const char* reason;
  };
  static constexpr LeftAloneChoices kLeftAloneChoices[] = {
      {"Customer", "a new record's window: walked with a name typed in, and read back in the record's window"},
      {"Supplier", "a new record's window: walked with a name typed in, and read back in the record's window"},
      {"New Credit Note", "\"Save changes to this customer\" acts when the credit note is recorded, on its customer"},
      {"Payment", "\"Show paid invoices\" lists the paid invoices of the customer chosen: a new payment has none yet"},
      {"Set Up Web Access", "a wizard: the choice decides the page that follows"},
      {"Customer Statements", "the radios choose what OK does with the statements, Check All ticks the customers "
                              "listed: the walk's books have no customer with a statement to send"},
      {"Select Report Value to Sort By", "the choice orders the report that OK runs; it is not kept"},
      {"Select Period with Sort for the Report", "the choice orders the report that OK runs; it is not kept"},
      {"Select Period and Customers for the Report",
       "the choices order the report that OK runs and tick its customers: the walk's books have none to report"},
      {"Report Items per Customer",
       "the choice orders the report that OK runs, which needs a customer chosen: the walk's books have none"},
      {"Mileage Reports", "the radios choose the report that OK runs, which needs a vehicle: the walk's books have none"},
      {"Tax Rate", "a new rate's window: walked from the tax rates page with a rate typed in, and read back with Edit"},
      {"User Account", "a new user's window: walked from the web access page with a user typed in, and read back with Edit"},
      {"Email Settings", "OK with SMTP chosen (the last radio pressed) keeps the settings only once a test mail "
                         "has gone through the server named: the walk runs none"},
      {"Email Address", "\"Remember this email address\" is kept with the customer once OK has sent the document "
                        "to the address typed, through a mail server the walk does not run"},
      {"Fax Number", "\"Remember this fax number\" is kept with the customer once OK has sent the fax to the number "
                     "typed, through a fax gateway the walk does not run"},
  };
  static bool ChoicesLeftAlone(const std::string& title) {
    for (const LeftAloneChoices& left : kLeftAloneChoices)
      if (title == left.title) return true;
    return false;
  }

  // Presses each check box of the window's pages, and each radio button not chosen, in turn. A
  // press after which something followed beside the choices' own states (another control enabled
  // or disabled, a list or text changed, a message or window, the records) is live at once; the
  // states the others were left in are returned by name, to be read back once the window was
  // stored and opened again.
  std::map<std::string, int> PressChoicesIn(LWindow* w) {
    std::set<std::string> waiting;
    LDeadControlWatcher watcher;
    auto open = [w] { return w->IsOpen() && LCocoaApplication::Shared().ModalWindow() == w->m_platformWindow; };
    for (int page = 0; page < PagesOf(w) && open(); ++page) {
      ShowPage(w, page);
      std::vector<std::pair<LDeadControlButton, LCocoaButtonImpl*>> listed;
      DeadControlsChoicesOf(w->m_view, listed);
      for (const auto& [key, unused] : listed) {
        if (!open()) break;
        ShowPage(w, page);
        // Found again: a press may build the window's controls anew.
        std::vector<std::pair<LDeadControlButton, LCocoaButtonImpl*>> now;
        DeadControlsChoicesOf(w->m_view, now);
        LCocoaButtonImpl* button = nullptr;
        for (const auto& [k, b] : now)
          if (!(k < key) && !(key < k)) button = b;
        if (!button || (button->Kind() == kLControlRadioButton && button->State() != 0)) continue;
        const Before before =
            LDeadControlsBefore::Take(w, m_printPanel.m_shown, m_walk->OpenedAddresses().size(), "", false);
        watcher.Start(w);
        (void)button->PerformClick();
        Settle();
        watcher.Stop();
        const bool closed = !open();
        if (!before.Followed(closed ? nullptr : w, closed, !watcher.seen.empty(), m_printPanel.m_shown,
                             m_walk->OpenedAddresses().size()))
          waiting.insert(ChoiceName(page, key));
      }
    }
    std::map<std::string, int> left;
    if (!open()) return left;
    const std::map<std::string, int> shown = ChoicesOf(w);
    for (const std::string& name : waiting)
      if (shown.count(name)) left[name] = shown.at(name);
    return left;
  }

  // Stores the window as a person does, where its choices were left (left, by name): with OK,
  // where it has one (else it is closed). A window that OK did not end keeps nothing: each of left
  // is noted, and left is emptied.
  void StoreChoices(LWindow* w, const std::string& title, std::map<std::string, int>& left,
                    const std::vector<Field>& fields = {}) {
    if (left.empty()) return;
    for (const Field& field : fields) {
      bool typed = false;
      for (int page = 0; page < PagesOf(w) && !typed; ++page) {
        ShowPage(w, page);
        typed = DeadControlsTypeInto(w->m_view, field.tag, field.text);
      }
      if (!typed) m_dead.push_back(title + ": no field " + std::to_string(field.tag) + " to fill");
      Settle();
    }
    LCocoaControl* ok = LFindControlOf(w, kLCmdOK);
    if (!ok || !ok->IsEnabled() || ok->IsHiddenOrHasHiddenAncestor()) return;
    LDeadControlWatcher watcher;
    watcher.Start(w);
    (void)ok->PerformClick();
    Settle();
    watcher.Stop();
    if (w->IsOpen() && LCocoaApplication::Shared().ModalWindow() == w->m_platformWindow) {
      for (const auto& [name, state] : left) m_dead.push_back(title + ": " + name + " (OK did not end the window)");
      left.clear();
    }
  }
  // Whether the choices of the window shown are walked: not yet walked, not the options sheet
  // (whose own test reads its choices back) nor a window left alone.
  bool WalksChoicesOf(LWindow* w, const std::string& title, std::set<std::string>& walked) {
    return !dynamic_cast<LOptionsSheet*>(w) && !ChoicesLeftAlone(title) && walked.insert(title).second;
  }
  // Notes each choice of left that read does not show as it was left.
  void CompareChoices(const std::string& title, const std::map<std::string, int>& left,
                      const std::map<std::string, int>& read) {
    for (const auto& [name, state] : left)
      if (!read.count(name) || read.at(name) != state) m_dead.push_back(title + ": " + name);
  }

  // Presses each tool bar item and push button of the window shown, and walks the choices of each window a press
  // opens as WalkChoicesOf does, that window opened again by the same press to read them back.
  void WalkInnerChoices(LWindow* w, std::set<std::string>& walked) {
    auto open = [w] { return w->IsOpen() && LCocoaApplication::Shared().ModalWindow() == w->m_platformWindow; };
    for (const Press& press : PressesOf(w)) {
      if (!open()) return;
      std::string title;
      std::map<std::string, int> left;
      LDeadControlWatcher watcher;
      watcher.visit = [&](LWindow* inner) {
        const std::string shown = inner->m_platformWindow->Title();
        if (!title.empty() || !WalksChoicesOf(inner, shown, walked)) return;
        title = shown;
        left = PressChoicesIn(inner);
        StoreChoices(inner, title, left);
      };
      press.ready();
      watcher.Start(w);
      (void)press.press();
      Settle();
      watcher.Stop();
      if (left.empty() || !open()) continue;
      std::map<std::string, int> read;
      watcher.visit = [&](LWindow* inner) {
        if (inner->m_platformWindow->Title() == title && read.empty()) read = ChoicesOf(inner);
      };
      press.ready();
      watcher.Start(w);
      (void)press.press();
      Settle();
      watcher.Stop();
      CompareChoices(title, left, read);
    }
  }

  // Opens a window with press (the main window's command given, when null) and presses each of
  // its check boxes and radio buttons (when WalksChoicesOf); what changed nothing else at once
  // must show as it was left once the window was stored (StoreChoices) and opened again by the
  // same press. With inner, the windows its push buttons open are walked so too, first. Notes
  // each choice that was not kept, as "window: choice".
  // A record's window, whose fields are filled before OK and which reopen opens again on the
  // record stored (the same press would open a new record's window).
  void WalkChoicesOf(LWindowWalk& walk, int command, const std::function<void()>& press, std::set<std::string>& walked,
                     bool inner = false, const std::vector<Field>& fields = {},
                     const std::function<void()>& reopen = nullptr) {
    std::string title;
    std::map<std::string, int> left;
    walk.Press(command, [&](const LWalkedWindow& shown) {
      if (!shown.model || !title.empty()) return;
      const bool own = reopen ? walked.insert(shown.title).second : WalksChoicesOf(shown.model, shown.title, walked);
      if (inner) WalkInnerChoices(shown.model, walked);
      if (!own || !shown.model->IsOpen() || LCocoaApplication::Shared().ModalWindow() != shown.window) return;
      title = shown.title;
      left = PressChoicesIn(shown.model);
      StoreChoices(shown.model, title, left, fields);
    }, press);
    if (left.empty()) return;
    std::map<std::string, int> read;
    bool found = false;
    walk.Press(command, [&](const LWalkedWindow& shown) {
      if (!shown.model || shown.title != title || found) return;
      found = true;
      read = ChoicesOf(shown.model);
    }, reopen ? reopen : press);
    CompareChoices(title, left, read);
  }

  // Presses the enabled push button of the tag in the window shown, with visit handed each window
  // of the program that comes up over it; false when the window shows no such button.
  bool PressButtonOf(LWindow* w, int tag, const std::function<void(LWindow*)>& visit) {
    std::vector<std::pair<LDeadControlButton, LCocoaControl*>> buttons;
    DeadControlsButtonsOf(w->m_view, buttons);
    for (const auto& [key, control] : buttons)
      if (key.tag == tag) {
        LDeadControlWatcher watcher;
        watcher.visit = visit;
        watcher.Start(w);
        (void)control->PerformClick();
        Settle();
        watcher.Stop();
        return true;
      }
    return false;
  }
  // The window of a new record that the add button of the options sheet's page opens: its choices
  // pressed, its fields filled and kept with OK, then read back in the window that the edit button
  // opens on the record stored, once the page's list has selected it (the row whose first column
  // is named).
  void WalkAddedRecordChoices(LWindowWalk& walk, unsigned page, int add, int list, int edit, const std::vector<Field>& fields,
                              const char* named, std::set<std::string>& walked) {
    LProfile& business = walk.Main().Business();
    walk.Press(1, [&](const LWalkedWindow& shown) {
      auto* sheet = dynamic_cast<LSettingsDialog*>(shown.model);
      if (!sheet) return;
      std::string title;
      std::map<std::string, int> left;
      EXPECT_TRUE(PressButtonOf(sheet, add, [&](LWindow* inner) {
        if (!title.empty()) return;
        title = inner->m_platformWindow->Title();
        walked.insert(title);
        left = PressChoicesIn(inner);
        StoreChoices(inner, title, left, fields);
      })) << "no button " << add;
      if (left.empty()) return;
      LWindow* part = sheet->PageAt(static_cast<int>(sheet->CurrentPage()));
      int row = -1;
      for (int r = 0; r < LListViewGetRowCount(part, list); ++r)
        if (LListViewItemText(part, list, r, 0) == std::string(named)) row = r;
      std::string rows;
      for (int r = 0; r < LListViewGetRowCount(part, list); ++r) rows += " \"" + LListViewItemText(part, list, r, 0) + "\"";
      ASSERT_GE(row, 0) << named << " is not listed after OK, which lists" << rows;
      LListViewSelectRow(part, list, row);
      part->UpdateCommandStates();
      std::map<std::string, int> read;
      EXPECT_TRUE(PressButtonOf(sheet, edit, [&](LWindow* inner) {
        if (read.empty() && inner->m_platformWindow->Title() == title) read = ChoicesOf(inner);
      })) << "no button " << edit;
      CompareChoices(title, left, read);
    }, [&] { (void)ShowOptionsSheet(business, nullptr, page); });
  }

  // The check boxes and radio buttons of every window that the slice (of count) of the main
  // window's enabled controls opens, and of the windows their buttons open.
  void WalkChoices(int slice, int count) {
    std::set<std::string> walked;
    WalkMainControls(slice, count, [&](LWindowWalk& walk, const MainControl& control) {
      if (control.command != kLCmdBringAllToFront && control.command != kLCmdArrangeInFront)
        WalkChoicesOf(walk, control.command, control.press, walked, true);
    });
    EXPECT_GT(walked.size(), 10u);
    EXPECT_EQ(m_dead, std::vector<std::string>{})
        << "check boxes and radio buttons whose press changed nothing else and was not kept";
  }

  LTestAcceptingPrintPanel m_printPanel;
  LWindowWalk* m_walk = nullptr;
  std::set<std::string> m_walked;  // the windows already walked, by title
  std::vector<std::string> m_dead;
};

// The context menus of the lists: every list of each window, list windows and the lists inside
// windows alike, right-clicked with its first row selected, and each enabled item of its menu
// chosen in turn; the window is opened again when an item closed it.
class GtkDeadControlsMenusTest : public GtkDeadControlsTest {
 protected:
  struct Opened {
    const char* name;
    std::function<void(LProfile&)> open;
    bool enabledItems = true;  // false: a new document, whose lines' menu has nothing to act on yet
  };

  // The purchases' and the books' own records beside the sales.
  void AddRecords(std::vector<std::pair<std::string, std::string>>& records) override {
    // Every linked account set, so that no window asks for them first.
    for (auto& [path, text] : records)
      if (path == "Misc/Options.dat")
        text += "&DefAccount1Number=1110&DefAccount2Number=1210&DefAccount3Number=4000&DefAccount4Number=4900"
                "&DefAccount5Number=2200&DefAccount6Number=2210&DefAccount7Number=2110&DefAccount8Number=6900"
                "&DefAccount9Number=6110";
    // Each document with a line, so that its lines' menu has a row to act on.
    const std::string line = "&ItemCount=1&Item1Code=OAK&Item1Description=Oak%20board&Item1Qty=1&Item1UnitValue=5000"
                             "&Item1TaxName=None";
    for (auto& [path, text] : records)
      if (path.rfind("Quotes/", 0) == 0 || path.rfind("Orders/", 0) == 0 || path.rfind("CreditNotes/", 0) == 0)
        text += line;
    records.insert(records.end(),
                   {{"Invoices/1002.dat", "Customer=Harbour%20Cafe&Date=2026-11-06&Total=5000" + line},
                    {"POrders/PO1002.dat", "Supplier=Quay%20Timber&Date=2026-11-01&Total=5000&Status=1" + line},
                    {"InvoicesRecurring/RCR1.dat", "Customer=Harbour%20Cafe&Total=5000" + line},
                    {"OrdersRecurring/RCR2.dat", "Customer=Harbour%20Cafe&Total=5000" + line},
                    {"Bills/B-7.dat", "Supplier=Quay%20Timber&Date=2026-11-06&Total=5000&ItemCount=1"
                                      "&Item1Account=6110&Item1Qty=1&Item1UnitValue=5000"},
                    {"Accounts/2110.dat", "Description=Accounts%20Payable&Type=2"},
                    {"Accounts/2200.dat", "Description=Sales%20Tax%20Collected&Type=2"},
                    {"Accounts/2210.dat", "Description=Sales%20Tax%20Paid&Type=2"},
                    {"Accounts/4900.dat", "Description=Freight%20Collected&Type=4"},
                    {"Accounts/6900.dat", "Description=Freight%20Paid&Type=5"},
                    {"Accounts/6110.dat", "Description=Rent&Type=5"},
                    {"Suppliers/1.dat", "Name=Quay%20Timber&Phone=555-0140"},
                    {"POrders/PO1001.dat", "Supplier=Quay%20Timber&Date=2026-11-01&Total=5000&Status=1"},
                    {"CustomerGroups/Wholesale.dat", "Type=0"},
                    {"Vehicles/Van.dat", "Description=Delivery%20van"},
                    {"Checks/500.dat", "CheckNumber=PMT10000&JournalTxnRef=PMT10000&Date=2026-11-02"
                                       "&Customer=Quay%20Timber&Total=11000&Account=1110&AccountAllocCount=1"
                                       "&AccountAlloc1Code=6110&AccountAlloc1UnitValue=11000"}});
  }
  void SetUp() override {
    GtkDeadControlsTest::SetUp();
    if (IsSkipped()) return;
    LDataRecord person;
    person.CreateIn(m_business.m_salesPeople->Folder());
    person.SetKey("Alma Rita");
    ASSERT_TRUE(person.Commit());
    // The windows the program gives its lists (a recurring list's New and Edit).
    LRegisterMainDialogCommands();
    // A journal entry of two lines on the bank account: the journal entry, the ledger and the
    // reconciliation show them.
    LLedgerTransaction entry("2026-11-02", "GJ10000", "General");
    entry.AddLine("6110", "Workshop rent", 12000, "clerk", "", "");
    entry.AddLine("1110", "Workshop rent", -12000, "clerk", "", "");
    LShortString error;
    ASSERT_TRUE(PostLedgerTransaction(m_business, entry, error)) << error.c_str();
  }

  // The lists shown in the window that answer a right click.
  static void ListsOf(LCocoaView* view, std::vector<LCocoaOutlineViewImpl*>& out) {
    for (LCocoaView* child : view->Subviews()) {
      if (child->IsHidden()) continue;
      auto* list = dynamic_cast<LCocoaOutlineViewImpl*>(child);
      const bool menu = list && ((list->Manager() && list->Manager()->RightClickCommand() >= 0) ||
                                 list->GetCommandId(&kLRightMouseKey) >= 0);
      if (menu && list->IsEnabled()) out.push_back(list);
      ListsOf(child, out);
    }
  }
  // The list's right click as a person makes it, on its first row when it has one.
  void RightClick(LCocoaOutlineViewImpl* list) {
    const int row = list->NumberOfRows() > 0 ? 0 : -1;
    if (row == 0) list->SelectRowIndexes({0}, false);
    list->PeerRowClicked(row, 1, true);
    Settle();
  }

  // Chooses every enabled item of the context menu of every list in the window opened; notes each
  // after which nothing followed, and each list whose right click brought no menu up.
  void WalkMenusOf(const Opened& opened) {
    std::vector<std::vector<LDeadControlMenuItem>> menus;  // each list's items, from the first opening
    bool listed = false;
    size_t list = 0, next = 0;
    while (!listed || list < menus.size()) {
      bool shown = false;
      std::function<void(LWindow*)> step = [&](LWindow* w) {
        LDeadControlWatcher watcher;
        std::vector<LCocoaOutlineViewImpl*> lists;
        ListsOf(w->m_view, lists);
        // A window that comes up first (a question before the list) is not the one walked.
        if (lists.empty() && !listed) {
          m_dead.push_back(std::string(opened.name) + ": \"" + w->m_platformWindow->Title() + "\" came up");
          w->EndDialog(kLCmdCancel);
          WhenShown(nullptr, step);
          return;
        }
        shown = true;
        if (!listed) {
          listed = true;
          for (LCocoaOutlineViewImpl* l : lists) {
            menus.emplace_back();
            watcher.Start(w);
            watcher.items = &menus.back();
            RightClick(l);
            watcher.Stop();
            if (watcher.items) m_dead.push_back(std::string(opened.name) + ": no menu on the list " +
                                                std::to_string(l->Tag()));
          }
        }
        while (list < menus.size() && w->IsOpen() && list < lists.size()) {
          if (next >= menus[list].size()) {
            ++list;
            next = 0;
            continue;
          }
          const LDeadControlMenuItem& item = menus[list][next++];
          const LDeadControlsBefore before = LDeadControlsBefore::Take(w, m_printPanel.m_shown, 0, m_folder);
          watcher.Start(w);
          watcher.choose = item.place;
          watcher.chosen = false;
          RightClick(lists[list]);
          watcher.Stop();
          const bool closed = !w->IsOpen() || LCocoaApplication::Shared().ModalWindow() != w->m_platformWindow;
          if (!watcher.chosen)
            m_dead.push_back(std::string(opened.name) + ": no menu for " + item.title);
          else if (!before.Followed(closed ? nullptr : w, closed, !watcher.seen.empty(), m_printPanel.m_shown, 0))
            m_dead.push_back(std::string(opened.name) + ": " + item.title);
          if (closed) return;
          // A press may build the window's lists anew.
          lists.clear();
          ListsOf(w->m_view, lists);
        }
        if (list < menus.size() && list >= lists.size()) list = menus.size();
        if (w->IsOpen()) w->EndDialog(kLCmdCancel);
      };
      WhenShown(nullptr, step);
      opened.open(m_business);
      Settle();
      if (!shown) {
        ADD_FAILURE() << opened.name << " did not come up";
        return;
      }
    }
    size_t items = 0;
    for (const auto& menu : menus) items += menu.size();
    if (opened.enabledItems) {
      EXPECT_GT(items, 0u) << opened.name << " shows no list with a menu that has an enabled item";
    }
  }
  void WalkMenus(const std::vector<Opened>& windows) {
    for (const Opened& opened : windows) WalkMenusOf(opened);
    EXPECT_EQ(m_dead, std::vector<std::string>{}) << "menu items after whose choice nothing followed";
  }

  std::vector<std::string> m_dead;
};

// The menus walk reports what it should of a list planted with dead and live items.
TEST_F(GtkDeadControlsMenusTest, TheMenusWalkFindsPlantedDeadItems) {
  const std::string record = m_folder + "/Misc/Options.dat";
  WalkMenusOf({"Planted", [&](LProfile&) { DeadControlsPlantedDialog(record).Run(); }});
  EXPECT_EQ(m_dead, (std::vector<std::string>{"Planted: _Nothing", "Planted: _Focus", "Planted: _Rewrite"}));
  m_dead.clear();
}

TEST_F(GtkDeadControlsMenusTest, EveryItemOfTheSalesListsMenusDoesWhatItSays) {
  WalkMenus({{"Payments", [](LProfile& p) { ShowPaymentList(nullptr, p, false); }},
             {"Refunds", [](LProfile& p) { ShowPaymentList(nullptr, p, true); }},
             {"Invoices", [](LProfile& p) { ShowInvoiceList(nullptr, p); }},
             {"Quotes", [](LProfile& p) { ShowQuoteList(nullptr, p); }},
             {"Sales Orders", [](LProfile& p) { ShowSalesOrderList(nullptr, p); }},
             {"Credit Notes", [](LProfile& p) { ShowCreditNoteList(nullptr, p); }}});
}

TEST_F(GtkDeadControlsMenusTest, EveryItemOfTheContactAndItemListsMenusDoesWhatItSays) {
  WalkMenus({{"Customers", [](LProfile& p) { ShowCustomerList(nullptr, p); }},
             {"Customer Groups", [](LProfile& p) { (void)RunCustomerGroupList(nullptr, p, false); }},
             {"Items", [](LProfile& p) { ShowItemList(nullptr, p); }},
             {"Sales People", [](LProfile& p) { ShowSalesPersonList(nullptr, p); }},
             {"Suppliers", [](LProfile& p) { ShowSupplierList(nullptr, p); }}});
}

TEST_F(GtkDeadControlsMenusTest, EveryItemOfThePurchaseListsMenusDoesWhatItSays) {
  WalkMenus({{"Bills", [](LProfile& p) { ShowBillList(nullptr, p, LBillListKind::kBills); }},
             {"Unpaid Bills", [](LProfile& p) { ShowBillList(nullptr, p, LBillListKind::kUnpaidBills); }},
             {"Bill Payments", [](LProfile& p) { ShowBillList(nullptr, p, LBillListKind::kBillPayments); }},
             {"Purchase Orders", [](LProfile& p) { ShowPurchaseOrderList(nullptr, p); }},
             {"Cheques", [](LProfile& p) { ShowChequeList(nullptr, p); }}});
}

TEST_F(GtkDeadControlsMenusTest, EveryItemOfTheBooksListsMenusDoesWhatItSays) {
  WalkMenus({{"Accounts", [](LProfile& p) { ShowChartOfAccounts(nullptr, p); }},
             {"Journal", [](LProfile& p) { ShowJournalList(nullptr, p); }},
             {"Budgets", [](LProfile& p) { ShowBudgetList(nullptr, p); }},
             {"Vehicles", [](LProfile& p) { ShowVehicleList(nullptr, p); }},
             {"Mileage", [](LProfile& p) { ShowMileageList(nullptr, p); }}});
}

TEST_F(GtkDeadControlsMenusTest, EveryItemOfTheLinesMenusOfTheDocumentWindowsDoesWhatItSays) {
  WalkMenus({{"Invoice", [](LProfile& p) { (void)ShowInvoiceWindow(nullptr, p, "1002", "", kLInvoiceWindowPlain); }},
             {"Quote", [](LProfile& p) { (void)OpenQuoteWindow(nullptr, p, "Q-7", "", false, true); }},
             {"Sales Order", [](LProfile& p) { (void)OpenSalesOrderWindow(nullptr, p, "SO-7", "", false, true); }},
             {"Credit Note",
              [](LProfile& p) {
                LCreditNoteWindowOpening opening;
                opening.number = "CN-7";
                (void)ShowCreditNoteWindow(nullptr, p, opening);
              }},
             {"Cash Sale", [](LProfile& p) { (void)ShowCashSaleWindow(nullptr, p); }},
             {"Purchase Order", [](LProfile& p) { (void)OpenPurchaseOrderWindow(nullptr, p, "PO1002", ""); }},
             {"Link Purchase Orders",
              [](LProfile& p) { RunPurchaseOrderLinkDialog(nullptr, p, "Quay Timber", {"PO1002"}); }},
             {"Bill", [](LProfile& p) { (void)ShowBillWindow(nullptr, p, "B-7"); }},
             {"New Bill", [](LProfile& p) { ShowNewBillWindow(nullptr, p); }, false}});
}

TEST_F(GtkDeadControlsMenusTest, EveryItemOfTheLinesMenusOfTheBooksWindowsDoesWhatItSays) {
  WalkMenus({{"Journal Entry", [](LProfile& p) { (void)OpenJournalEntryDialog(nullptr, p, "GJ10000", "2026-11-02", "General"); }},
             {"Payment", [](LProfile& p) { (void)EditChequeInCashDialog(nullptr, p, "PMT10000"); }},
             {"New Receipt",
              [](LProfile& p) {
                LCashEntryOpening opening;
                opening.payment = false;
                (void)OpenCashTransactionDialog(nullptr, p, opening);
              },
              false},
             {"Reconcile", [](LProfile& p) { (void)OpenReconcileWindow(nullptr, p, "Checking Account"); }},
             {"General Ledger",
              [](LProfile& p) { ShowLedgerTransactionsForAccount(nullptr, p, "1110", "2026-01-01", "2026-12-31"); }},
             {"New Account", [](LProfile& p) { RunAddNewAccountDialog(nullptr, p, nullptr); }},
             {"Recurring Invoices", [](LProfile& p) { ShowRecurringList(p, LDocumentKind::kInvoice, nullptr); }},
             {"Recurring Orders", [](LProfile& p) { ShowRecurringList(p, LDocumentKind::kOrder, nullptr); }}});
}

// The choices walk in two parts, so that the test shards spread it.
TEST_F(GtkDeadControlsWalkTest, EveryCheckBoxAndRadioButtonOfTheWindowsFirstPart) { WalkChoices(0, 2); }
TEST_F(GtkDeadControlsWalkTest, EveryCheckBoxAndRadioButtonOfTheWindowsSecondPart) { WalkChoices(1, 2); }

// The windows of a new record, whose OK needs a name first: the name is typed in before OK, and
// the choices are read back in the window of the record stored.
TEST_F(GtkDeadControlsWalkTest, EveryCheckBoxAndRadioButtonOfTheNewRecordWindowsIsKept) {
  LWindowWalk walk;
  m_walk = &walk;
  ASSERT_TRUE(walk.Open(true));
  Settle();
  LProfile& business = walk.Main().Business();
  std::set<std::string> walked;
  LShortString customer, supplier;
  WalkChoicesOf(walk, 1, [&] { (void)ShowCustomerDialog(nullptr, business, customer); }, walked, false,
                {{LCustomerWindowIds::kName, "Walk Customer"}},
                [&] { (void)ShowCustomerDialog(nullptr, business, customer); });
  EXPECT_STREQ(customer.c_str(), "Walk Customer");
  WalkChoicesOf(walk, 1, [&] { (void)ShowSupplierSheet(nullptr, business, supplier); }, walked, false,
                {{LSupplierWindowIds::kName, "Walk Supplier"}},
                [&] { (void)ShowSupplierSheet(nullptr, business, supplier); });
  EXPECT_FALSE(supplier.IsEmpty());
  // The options sheet's tax rates and web users, added with their page's Add and read back with its Edit.
  WalkAddedRecordChoices(walk, kOptionsTaxRates, 10004, 10002, 10005, {{105, "Walk Tax"}, {108, "5"}}, "Walk Tax", walked);
  WalkAddedRecordChoices(walk, kOptionsWebAccess, 10030, 10028, 10032,
                         {{102, "walker"}, {104, "walker@example.com"}, {106, "Walk-pass-2026"}, {108, "Walk-pass-2026"}},
                         "walker@example.com", walked);
  m_walk = nullptr;
  EXPECT_EQ(walked, (std::set<std::string>{"Customer", "Supplier", "Tax Rate", "User Account"}));
  EXPECT_EQ(m_dead, std::vector<std::string>{})
      << "check boxes and radio buttons whose press changed nothing else and was not kept";
}

// The choices walk reports what it should of a window planted with dead and live choices.
TEST_F(GtkDeadControlsWalkTest, TheChoicesWalkFindsPlantedDeadChoices) {
  LWindowWalk walk;
  m_walk = &walk;
  LShortString business;
  ASSERT_TRUE(LResolveBusinessFolder("", business));
  const std::string record = std::string(business.c_str()) + "/planted.dat";
  LTestWriteFile(record, "Planted=1");
  std::set<std::string> walked;
  WalkChoicesOf(walk, 1, [&] { DeadControlsPlantedDialog(record).Run(); }, walked);
  m_walk = nullptr;
  EXPECT_EQ(m_dead, (std::vector<std::string>{"Planted: \"Does nothing\" (103)", "Planted: \"Moves the focus\" (104)",
                                              "Planted: \"Writes the record again\" (105)"}));
  EXPECT_TRUE(DeadControlsPlantedDialog::s_kept);
  DeadControlsPlantedDialog::s_kept = false;
  m_dead.clear();
}

// The walk in four parts, each on a fresh main window, so that the test shards spread it.
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsFirstPart) { WalkSlice(0, 4); }
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsSecondPart) { WalkSlice(1, 4); }
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsThirdPart) { WalkSlice(2, 4); }
TEST_F(GtkDeadControlsWalkTest, EveryEnabledControlOfTheMainWindowAndItsWindowsFourthPart) { WalkSlice(3, 4); }

}  // namespace
