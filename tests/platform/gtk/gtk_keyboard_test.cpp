// The keyboard in a window of real GTK widgets under Xvfb, driven by real keys (XTest, through
// xdotool): Tab and Shift+Tab go through the controls in the order they were made, whatever their
// places, out of a text of many lines too, ending each edit they leave; the focused entry keeps
// Ctrl+A and the other editing keys even where the window has a shortcut on them; a focused check
// box takes Space; Alt with a menu's underlined letter opens that menu, and Alt with a dialog's
// underlined letter moves to the labelled field, checks the box or presses the button.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/views/edit_view.h"
#include "platform/gtk/gtk_text_views.h"
#include "tests/platform/gtk/gtk_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/menus.h"
#include "ui/window/message_box.h"

namespace {

constexpr int kLower = 10, kUpper = 11, kNotes = 12, kKeyboardCheck = 13, kButton = 14;
constexpr int kLowerLeft = 20, kSelectAllCommand = 700, kNew = 101, kKeyboardAbout = 301;
constexpr int kNameLabel = 30, kName = 31, kAmountLabel = 32, kAmount = 33;

class GtkKeyboardTest : public GtkTest {
 protected:
  std::string Text(int id) {
    char buffer[260];
    return LGetControlText(&window, id, buffer, sizeof buffer) ? buffer : "(null)";
  }
  void Keys(std::initializer_list<std::string> keys) {
    std::vector<std::string> argv = {"xdotool", "key", "--clearmodifiers"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    EXPECT_EQ(Run(argv), 0);
  }
  void Type(const std::string& text) { EXPECT_EQ(Run({"xdotool", "type", "--delay", "20", text}), 0); }
  int Commands(int command) {
    return static_cast<int>(std::count(window.log.begin(), window.log.end(), "cmd:" + std::to_string(command)));
  }
  // The model view whose widget holds GTK's focus now.
  bool FocusIsIn(int id) {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(
        LGtkWidgetOfPeer(window.m_view->Peer()))));
    LCocoaView* view = LFindControl(window.m_view, id);
    if (!view) view = LFindEditView(&window, id);
    GtkWidget* widget = view ? LGtkWidgetOfPeer(view->Peer()) : nullptr;
    return focus && widget && (focus == widget || gtk_widget_is_ancestor(focus, widget));
  }
};

TEST_F(GtkKeyboardTest, TabFollowsTheOrderOfMakingAndTheEntryKeepsItsEditingKeys) {
  OpenAndWaitForFocus();
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  // Made in this order: the lower input first, then one above it, a text of many lines, a check
  // box and a button; the input at the bottom left is made last.
  LCreateTextInput(&window, kLower, "", {px(10), px(200), px(180), px(21)});
  LCreateTextInput(&window, kUpper, "", {px(10), px(10), px(180), px(21)});
  LEditFlags notes;
  notes.flags[kLEditViewBorder] = true;
  LCreateEditView(&window, kNotes, notes, {px(10), px(40), px(300), px(60)});
  LCreateCheckBox(&window, kKeyboardCheck, "Taxable", {px(10), px(110), px(150), px(21)});
  LCreateButton(&window, kButton, "Apply", {px(200), px(110), px(100), px(24)});
  LCreateTextInput(&window, kLowerLeft, "", {px(10), px(240), px(180), px(21)});
  LSetFocusLostCommand(&window, kLower, 600);
  // The window's own shortcut on Ctrl+A must not take the key from a focused entry.
  const LShortcutRow shortcuts[] = {{kLKeyCommand | 'A', 0, 0, kSelectAllCommand}};
  window.SetShortcutTable(shortcuts, 1);
  LPumpPendingEvents();
  LFocusControl(&window, kLower);
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kLower); }));
  window.log.clear();

  Type("first");
  Keys({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kUpper); })) << "Tab goes to the next control made, above it";
  EXPECT_TRUE(WaitFor([&] { return Commands(600) == 1; })) << "the edit Tab left ended: " << window.Log();
  Type("second");
  Keys({"Tab"});
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kNotes); }));
  Type("line one");
  Keys({"Return"});
  Type("line two");
  Keys({"Tab"});  // out of the text of many lines: no tab typed
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kKeyboardCheck); }));
  EXPECT_EQ(Text(kNotes), "line one\nline two");
  EXPECT_EQ(LCheckBoxGetState(&window, kKeyboardCheck), false);
  Keys({"space"});
  EXPECT_TRUE(WaitFor([&] { return LCheckBoxGetState(&window, kKeyboardCheck); })) << "Space checks the focused check box";
  Keys({"Tab", "Tab"});
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kLowerLeft); }));
  Keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"});
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kUpper); })) << "Shift+Tab goes back the same way";
  EXPECT_EQ(Text(kUpper), "second");
  EXPECT_EQ(Text(kLower), "first");
  Screenshot("keyboard-tab-order");

  // Ctrl+A selects the whole text, and what is typed next replaces it.
  Keys({"ctrl+a"});
  Type("5000");
  EXPECT_TRUE(WaitFor([&] { return Text(kUpper) == "5000"; })) << Text(kUpper);
  // Ctrl+Home and Shift+End select from the start; Ctrl+X cuts it and Ctrl+V puts it back after
  // the text of the other input.
  Keys({"ctrl+Home", "shift+End", "ctrl+x"});
  EXPECT_TRUE(WaitFor([&] { return Text(kUpper).empty(); })) << Text(kUpper);
  Keys({"shift+Tab"});
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kLower); }));
  Keys({"End", "ctrl+v"});
  EXPECT_TRUE(WaitFor([&] { return Text(kLower) == "first5000"; })) << Text(kLower);
  Settle();
  EXPECT_EQ(Commands(kSelectAllCommand), 0) << window.Log();
}

// Tab reaches a pull-down, a combo box and a tab strip in their order and passes over a disabled
// pull-down, which GTK shows insensitive; the focus a window sets moves GTK's focus with it.
TEST_F(GtkKeyboardTest, TabReachesPullDownsCombosAndTabsAndPassesOverADisabledPullDown) {
  OpenAndWaitForFocus();
  enum { kFirst = 40, kKind, kSupplier, kTabs, kOff, kLast };
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  LCreateTextInput(&window, kFirst, "", {px(10), px(10), px(180), px(21)});
  LCreatePullDown(&window, kKind, {px(10), px(40), px(180), px(26)});
  const char* const kinds[] = {"Invoice", "Quote", nullptr};
  LPullDownAddItems(&window, kKind, kinds);
  LCreateComboBox(&window, kSupplier, px(10), px(75), px(180));
  LComboBoxAddItem(&window, kSupplier, "Quay Timber");
  LCreateTabView(&window, kTabs, {px(10), px(110), px(300), px(60)});
  const char* const tabs[] = {"General", "Payment", nullptr};
  LTabViewAddTabs(&window, kTabs, tabs);
  LCreatePullDown(&window, kOff, {px(10), px(180), px(180), px(26)});
  LPullDownAddItems(&window, kOff, kinds);
  LCreateTextInput(&window, kLast, "", {px(10), px(215), px(180), px(21)});
  LEnableControl(&window, kOff, false);
  LPumpPendingEvents();
  EXPECT_FALSE(LIsControlEnabled(&window, kOff));
  GtkWidget* off = LGtkWidgetOfPeer(LFindControl(window.m_view, kOff)->Peer());
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(gtk_widget_is_sensitive(off)) << "a disabled pull-down is insensitive";

  LFocusControl(&window, kFirst);
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kFirst); }));
  for (int id : {kKind, kSupplier, kTabs, kLast}) {
    Keys({"Tab"});
    EXPECT_TRUE(WaitFor([&] { return FocusIsIn(id); })) << "Tab reaches control " << id;
  }
  Screenshot("keyboard-choices-tab-order");
  // The focus set by the window is GTK's focus, for a pull-down and a tab strip as for a text.
  for (int id : {kKind, kTabs, kSupplier, kFirst}) {
    LFocusControl(&window, id);
    EXPECT_TRUE(WaitFor([&] { return FocusIsIn(id); })) << "focus set on control " << id;
  }
  // Enabled again, the pull-down is sensitive and in the Tab order once more.
  LEnableControl(&window, kOff, true);
  EXPECT_TRUE(gtk_widget_is_sensitive(off));
  LFocusControl(&window, kTabs);
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kTabs); }));
  Keys({"Tab"});
  EXPECT_TRUE(WaitFor([&] { return FocusIsIn(kOff); }));
}

TEST_F(GtkKeyboardTest, AltWithADialogsUnderlinedLetterMovesToItsFieldOrPressesItsButton) {
  OpenAndWaitForFocus();
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  // The name's field lies below its label; the amount's lies at its label's right but was made
  // after the check box.
  LCreateStaticText(&window, kNameLabel, "Name:", {px(10), px(10), px(80), px(21)});
  LCreateTextInput(&window, kName, "", {px(10), px(35), px(180), px(21)});
  LCreateStaticText(&window, kAmountLabel, "Amount:", {px(10), px(70), px(80), px(21)});
  LCreateCheckBox(&window, kKeyboardCheck, "Taxable", {px(10), px(110), px(150), px(21)});
  LCreateTextInput(&window, kAmount, "", {px(100), px(70), px(120), px(21)});
  LCreateButton(&window, kButton, "Apply", {px(200), px(110), px(100), px(24)});
  window.AssignMnemonics();
  LPumpPendingEvents();
  GtkWidget* amountLabel = LGtkWidgetOfPeer(LFindControl(window.m_view, kAmountLabel)->Peer());
  EXPECT_TRUE(gtk_label_get_use_underline(GTK_LABEL(amountLabel)));
  // The button chooses before the labels: "Apply" takes A, so "Amount:" takes M.
  EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(amountLabel)), static_cast<guint>(GDK_KEY_m));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(amountLabel)), "Amount:") << "the mark is not shown as text";
  // A label's letter finds its field by where GTK has laid the controls out: the keys are pressed
  // once the new controls are drawn at their places, as a person sees them.
  ASSERT_TRUE(WaitFor([&] {
    for (int id : {kName, kAmountLabel, kKeyboardCheck, kAmount, kButton}) {
      GtkWidget* widget = LGtkWidgetOfPeer(LFindControl(window.m_view, id)->Peer());
      GtkAllocation a;
      gtk_widget_get_allocation(widget, &a);
      if (!gtk_widget_is_drawable(widget) || a.width <= 1 || a.x < 0) return false;
    }
    return true;
  }));
  LFocusControl(&window, kName);
  ASSERT_TRUE(WaitFor([&] { return FocusIsIn(kName); }));
  window.log.clear();

  Keys({"alt+m"});
  EXPECT_TRUE(WaitFor([&] { return FocusIsIn(kAmount); })) << "to the field on the label's line";
  Type("12");
  Keys({"alt+n"});
  EXPECT_TRUE(WaitFor([&] { return FocusIsIn(kName); })) << "to the field after the label";
  Keys({"alt+t"});
  EXPECT_TRUE(WaitFor([&] { return LCheckBoxGetState(&window, kKeyboardCheck); }));
  Keys({"alt+a"});  // "Apply"
  EXPECT_TRUE(WaitFor([&] { return Commands(kButton) == 1; })) << window.Log();
  EXPECT_EQ(Text(kAmount), "12");
  Screenshot("keyboard-mnemonics");
}

// Return and Space press the focused button once; Return in an entry or on a check box presses
// the default button, and Space ticks the box.
TEST_F(GtkKeyboardTest, ReturnPressesTheFocusedButtonAndAnEntryHandsItToTheDefaultButton) {
  OpenAndWaitForFocus();
  double s = window.GetBackingScaleFactor();
  auto px = [&](int points) { return static_cast<int>(points * s); };
  constexpr int kRecord = 15;
  LCreateTextInput(&window, kName, "", {px(10), px(10), px(180), px(21)});
  LCreateButton(&window, kButton, "Add", {px(10), px(40), px(100), px(24)});
  LCreateButton(&window, kRecord, "Record", {px(120), px(40), px(100), px(24)});
  LCreateCheckBox(&window, kKeyboardCheck, "Taxable", {px(10), px(70), px(150), px(21)});
  LSetDefaultButton(&window, kRecord);
  LPumpPendingEvents();
  struct Case {
    int focus;
    const char* key;
    int adds, records;  // counted from the start
    bool ticked;
  } cases[] = {{kName, "Return", 0, 1, false},         {kButton, "Return", 1, 1, false},
               {kButton, "space", 2, 1, false},        {kButton, "KP_Enter", 3, 1, false},
               {kRecord, "Return", 3, 2, false},       {kName, "KP_Enter", 3, 3, false},
               {kKeyboardCheck, "Return", 3, 4, false}, {kKeyboardCheck, "space", 3, 4, true}};
  window.log.clear();
  for (const Case& c : cases) {
    LFocusControl(&window, c.focus);
    ASSERT_TRUE(WaitFor([&] { return FocusIsIn(c.focus); })) << "code moves the GTK focus to " << c.focus;
    Keys({c.key});
    EXPECT_TRUE(WaitFor([&] { return Commands(kButton) == c.adds && Commands(kRecord) == c.records; }))
        << c.key << " on " << c.focus << ": " << window.Log();
    Settle();
    EXPECT_EQ(Commands(kButton), c.adds) << c.key << " on " << c.focus << " acts once";
    EXPECT_EQ(Commands(kRecord), c.records) << c.key << " on " << c.focus << " acts once";
    EXPECT_EQ(LCheckBoxGetState(&window, kKeyboardCheck), c.ticked) << c.key << " on " << c.focus;
  }
}

// Once the message box is on the screen, presses Alt with the letter.
struct AltOnMessageBox : LTimerCallback {
  explicit AltOnMessageBox(GtkKeyboardTest* test, const char* key) : m_test(test), m_key(key) {}
  void OnTimer(uint64_t) override {
    bool shown = false;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) shown |= GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data));
    g_list_free(tops);
    if (!shown) {
      LGetBackend()->AddTimer(50, this);
      return;
    }
    EXPECT_EQ(m_test->Run({"xdotool", "key", "--clearmodifiers", m_key}), 0);
  }
  GtkKeyboardTest* m_test;
  const char* m_key;
};

TEST_F(GtkKeyboardTest, AltWithAMessageBoxsUnderlinedLetterPressesItsButton) {
  OpenAndWaitForFocus();
  // "Yes, Delete" takes Y and Cancel C: Alt+C answers the second button, Alt+Y the first.
  for (const auto& [key, first] : {std::pair<const char*, bool>{"alt+c", false}, {"alt+y", true}}) {
    AltOnMessageBox press(this, key);
    backend->AddTimer(50, &press);
    EXPECT_EQ(AskWithTwoButtons(window.m_view, "Delete the business?", "Confirm Delete", "Yes, Delete", "Cancel"), first)
        << key;
  }
}

TEST_F(GtkKeyboardTest, AltWithTheUnderlinedLetterOpensItsMenu) {
  const LMenuTableRow table[] = {
      {-1, "&File", 0}, {kNew, "&New Invoice", 0}, {-1, nullptr, 0},
      {-1, "&Help", 0}, {kKeyboardAbout, "&About Quillmere", 0}, {-1, nullptr, 0},
  };
  OpenAndWaitForFocus();
  LMainMenu::SetOwner(&window);
  LMainMenu::BuildFromTable(table, std::size(table), nullptr, 0);
  LPumpPendingEvents();
  // The bar's titles carry GTK's underline mark before their letters.
  GtkWidget* bar = static_cast<GtkWidget*>(g_object_get_data(
      G_OBJECT(gtk_widget_get_toplevel(LGtkWidgetOfPeer(window.m_view->Peer()))), "qm-menu-bar"));
  ASSERT_TRUE(bar);
  GList* items = gtk_container_get_children(GTK_CONTAINER(bar));
  ASSERT_EQ(g_list_length(items), 2u);
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(g_list_nth_data(items, 1))), "_Help");
  g_list_free(items);
  window.log.clear();
  Keys({"alt+h"});
  Keys({"a"});  // the item's own letter in the open menu
  EXPECT_TRUE(WaitFor([&] { return Commands(kKeyboardAbout) == 1; })) << window.Log();
  EXPECT_EQ(Commands(kNew), 0);
  LMainMenu::SetOwner(nullptr);
}

}  // namespace
