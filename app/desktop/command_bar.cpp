/*
 * Draws and operates a two-part command bar: a strip with tabs, share icons and a help button, and
 * below it the button row of the current tab. Static tables describe the tabs, and Create turns
 * them into button objects that hold the hover, pressed and enabled state. Geometry is recomputed
 * from the window's scale and the bar's width before each paint and mouse press, move or release,
 * so drawing and hit testing agree. Mouse presses mark an item and releases mostly act on it, by
 * sending a command to the window. Buttons that do not fit move to an overflow menu. Create must
 * succeed before the bar can paint or send anything.
 */
#include "app/desktop/command_bar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/desktop/main_window.h"
#include "graphics/paint_context.h"
#include "graphics/text.h"
#include "ui/controls/paint_controls.h"
#include "ui/window/keys.h"
#include "ui/window/run_loop.h"
#include "ui/window/window.h"

namespace {

// Supplies the menu for a drop-down or split button. While it is null, such a button just sends
// its command.
LCommandBarMenuSource g_menuSource = nullptr;

// The fields are kind, command, image, caption and tooltip. Create turns the kind into style bits
// through LCommandBarStyleOfKind.
#define QM_SETTINGS_BUTTON {0, kLCmdPreferences, 360, "Settings", "Adjust settings and Settings"}
#define QM_JOURNAL_BUTTON {0, 3201, 419, "Journal", "View Journal"}
#define QM_REPORTS_BUTTON {16, 103, 377, "Reports", "View Reports"}
#define QM_VIEW_BUTTON {16, 3000, 378, "View", "View lists of invoices, customers, items, payments, etc."}
#define QM_INVOICE_BUTTON {0, 1001, 374, "Invoice", "Create a new invoice"}
#define QM_SEPARATOR {6, 0, 0, nullptr, nullptr}

// The separator and Settings must stay the last two entries, because LMainCommandBarTabs inserts
// an item by counting back from the end.
const LToolBarItem kAccounts[] = {QM_INVOICE_BUTTON,
                                  {0, 1002, 375, "Receipt", "Apply a payment received"},
                                  QM_JOURNAL_BUTTON,
                                  QM_REPORTS_BUTTON,
                                  QM_VIEW_BUTTON,
                                  QM_SEPARATOR,
                                  QM_SETTINGS_BUTTON};
const LToolBarItem kCommandBarSales[] = {
    QM_INVOICE_BUTTON,
    {0, 1002, 375, "Receipt", "Apply a payment received"},
    {0, 1033, 369, "Quote", "Create New Quote"},
    {0, 1032, 368, "Sales", "Create new sales order"},
    QM_JOURNAL_BUTTON,
    QM_REPORTS_BUTTON,
    {16, 5001, 378, "View", "View lists of invoices, customers, items, payments, etc."},
    QM_SEPARATOR,
    QM_SETTINGS_BUTTON};
const LToolBarItem kCommandBarPurchases[] = {
    {0, 3202, 421, "Payment", "Enter a purchase related payment made"},
    {0, 1037, 422, "Enter Payable", "Enter a bill you have received for payment at a later date "},
    {0, 1038, 423, "Pay Payable", "Enter Payments of accounts payable"},
    QM_JOURNAL_BUTTON,
    QM_REPORTS_BUTTON,
    {16, 5002, 378, "View", "View lists of purchase orders, suppliers, items, etc."},
    QM_SEPARATOR,
    QM_SETTINGS_BUTTON};
const LToolBarItem kCommandBarBanking[] = {QM_INVOICE_BUTTON,
                                 {0, 3205, 371, "Reconcile", "Reconcile bank or credit card accounts."},
                                 {0, 3214, 425, "Transfer", "Transfer a balance between banking or credit accounts."},
                                 QM_JOURNAL_BUTTON,
                                 QM_REPORTS_BUTTON,
                                 QM_VIEW_BUTTON,
                                 QM_SEPARATOR,
                                 QM_SETTINGS_BUTTON};
const LToolBarItem kReports[] = {
    QM_INVOICE_BUTTON,
    {0, 1002, 375, "Payment", "Apply a payment received"},
    {0, 1037, 422, "Enter Payable", "Enter a bill you have received for payment at a later date"},
    {0, 1038, 423, "Pay Payable", "Enter payments of accounts payable"},
    QM_JOURNAL_BUTTON,
    QM_REPORTS_BUTTON,
    QM_VIEW_BUTTON,
    QM_SEPARATOR,
    QM_SETTINGS_BUTTON};
const LToolBarItem kSuite[] = {
    {0, 4201, 346, "Tessivane", "Click to install and run Tessivane invoicing software"},
    {0, 4202, 347, "Marrowfen", "Click to install and run Marrowfen payroll software"},
    {0, 4203, 348, "Pellmorrow", "Click to install and run Pellmorrow stock management software"},
    {0, 4207, 350, "Ostlegate", "Click to install and run Ostlegate time clock software"},
    {0, 4208, 435, "Cindrel", "Click to install and run Cindrel label maker software"}};

// Works on real arrays only; given a pointer it would yield a wrong count.
#define QM_COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))
// The number of a tab is the command sent when the user selects it. The last row, with a null
// title, ends the loop in Create.
const LToolBarTabEntry kTabs[] = {{1300, "Accounts", kAccounts, QM_COUNT(kAccounts)},
                                  {1301, "Sales", kCommandBarSales, QM_COUNT(kCommandBarSales)},
                                  {1302, "Purchases", kCommandBarPurchases, QM_COUNT(kCommandBarPurchases)},
                                  {1303, "Banking", kCommandBarBanking, QM_COUNT(kCommandBarBanking)},
                                  {1304, "Reports", kReports, QM_COUNT(kReports)},
                                  {1305, "Suite", kSuite, QM_COUNT(kSuite)},
                                  {0, nullptr, nullptr, 0}};
struct ShareRow {
  int command;
  int image;
  const char* label;
};
// From right to left.
const ShareRow kShareRows[] = {{9316, 321, "Share Quillmere on LinkedIn"},
                               {9311, 320, "Share Quillmere on Twitter"},
                               {9310, 318, "Share Quillmere on Facebook"},
                               {9320, 319, "Like Varnholt Software on Facebook"}};

// Cuts towards zero. Callers that want the nearest pixel add 0.5 first, or subtract it for
// negative values.
inline int Trunc(double v) { return static_cast<int>(v); }
LGuiColorAlpha Rgb(int r, int g, int b) { return LGuiColorAlpha{LMakeRGBColor(r, g, b), 255}; }

struct Look {
  LGuiColorAlpha outline, fill;
};
const Look kCurrentLook{Rgb(114, 122, 125), Rgb(255, 255, 255)};
const Look kHoveredLook{Rgb(0, 137, 255), Rgb(85, 170, 255)};
const LGuiColorAlpha kPen = Rgb(114, 122, 125);
// The desktop's control background, as the drawn controls take it.
const LGuiColorAlpha kControlBackground = Rgb(236, 236, 236);

// Scales a colour's brightness. The shift by 8 brings the stored components back to the 0 to 255
// range that Rgb takes: 236 times 0.87 gives 205. The result is opaque, whatever the alpha of the
// input.
LGuiColorAlpha Times(const LGuiColorAlpha& c, double f) {
  return Rgb(Trunc((c.rgb.red >> 8) * f), Trunc((c.rgb.green >> 8) * f), Trunc((c.rgb.blue >> 8) * f));
}

void Line(LPaintContext& c, const LGuiColorAlpha& color, int x1, int y1, int x2, int y2) {
  c.SetStrokeColor(color);
  c.SetLineWidth(1);
  c.DrawLine(x1, y1, x2, y2);
}

// Draws nothing for an empty or negative size, so callers need not check widths they computed.
void Fill(LPaintContext& c, const LGuiColorAlpha& color, int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return;
  c.FillRect(LGuiSolidBrush(color), static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
             static_cast<float>(h));
}

}  // namespace

void SetCommandBarMenuSource(LCommandBarMenuSource source) { g_menuSource = source; }

// Without the GB item the constant table is returned as it is. Otherwise a changed copy is built
// on the first call and kept in static storage, so the returned pointer stays valid for later
// callers.
const LToolBarTabEntry* LMainCommandBarTabs(bool greatBritain) {
  if (!greatBritain) return kTabs;
  // Where the country is GB, "VAT Returns" stands before the Accounts tab's separator.
  static std::vector<LToolBarItem> accounts;
  static std::vector<LToolBarTabEntry> tabs;
  if (tabs.empty()) {
    accounts.assign(kAccounts, kAccounts + QM_COUNT(kAccounts));
    // Two back from the end is the place before the separator. The Accounts table has seven items,
    // so the new one lands at index 5, after View, and the count becomes 8.
    accounts.insert(accounts.end() - 2, LToolBarItem{0, 1003, 434, "VAT Returns", "Submit and Retrieve VAT returns"});
    // The copy includes the terminating row, which Create needs to stop.
    tabs.assign(kTabs, kTabs + QM_COUNT(kTabs));
    // Taken after the insertion, since inserting may move the vector's storage.
    tabs[0].buttons = accounts.data();
    tabs[0].count = static_cast<int>(accounts.size());
  }
  return tabs.data();
}

// Translates the kind byte of a table row into the style bits that layout, drawing and mouse
// handling test. Kinds without a case, 0 among them, become plain buttons.
uint32_t LCommandBarStyleOfKind(uint8_t kind) {
  switch (kind) {
    case 5: return kLBarGap;
    case 6: return kLBarSeparator;
    case 7:
    case 14: return 6;
    case 8: return 14;
    case 9: return 22;
    case 3:
    case 11: return 8;
    case 10:
    case 15: return 2;
    case 16: return 16;
    case 17: return 10;
    case 18: return 18;
    default: return kLBarPlain;
  }
}

// Stops a running feedback timer, which would otherwise call into a destroyed object.
LTabbedToolBarPrivate::~LTabbedToolBarPrivate() { KillAllTimers(); }

// Not less than 1, and 1 without a window, so sizes derived from it do not collapse.
double LTabbedToolBarPrivate::Scale() const {
  double s = m_window ? m_window->GetBackingScaleFactor() : 1.0;
  return s < 1.0 ? 1.0 : s;
}

// Converts character widths to whole pixels, rounded. At 8 pixels a character, 0.4 gives 3 and
// 1.875 gives 15. The 8 also serves while there is no window.
int LTabbedToolBarPrivate::Cw(double v) const {
  return Trunc(v * (m_window ? m_window->m_charWidthPixels : 8) + 0.5);
}

// Builds the tabs and buttons, then the control, fonts, share icons and share menu. It returns
// false without a window that has a view, or when the control cannot be created.
bool LTabbedToolBarPrivate::Create(LWindow* window, const LToolBarTabEntry* tabs, const LShortcutRow* shortcuts,
                                   int shortcutCount, int controlId) {
  if (!window || !window->m_view) return false;
  m_window = window;
  m_id = controlId;
  ComputeMetrics();
  m_tabs.clear();
  // Index 0 is a tab that is not shown. The table's tabs therefore start at 1, and SelectTab and
  // SetCurrentTab refuse 0.
  m_tabs.emplace_back();
  m_tabs.back().title = "File";
  m_tabs.back().flags = LTabbedToolBarTab::kNeverShown;
  for (const LToolBarTabEntry* e = tabs; e && e->title; ++e) {
    LTabbedToolBarTab tab;
    tab.command = e->command;
    tab.title = e->title;
    for (int i = 0; i < e->count; ++i) {
      // Buttons live on the heap, so their addresses survive when the vectors grow or move.
      // m_pressedButton depends on that.
      auto b = std::make_unique<LTabbedToolBarButton>();
      const LToolBarItem& item = e->buttons[i];
      b->command = item.command;
      b->image = std::abs(item.image);
      // Separator rows have null texts, which must not reach std::string.
      b->caption = item.caption ? item.caption : "";
      b->tooltip = item.tooltip ? item.tooltip : "";
      b->style = LCommandBarStyleOfKind(item.kind);
      tab.buttons.push_back(std::move(b));
    }
    // Three entries follow the table's own in each tab: the suite button, the gap and the overflow
    // button. LayoutButtons counts on this order, with the left group before the gap and the right
    // group after it.
    auto suite = std::make_unique<LTabbedToolBarButton>();
    suite->command = 98;
    suite->image = 303;
    suite->caption = "Varnholt Suite";
    suite->tooltip = "Browse the other products that Varnholt produces";
    tab.buttons.push_back(std::move(suite));
    auto gap = std::make_unique<LTabbedToolBarButton>();
    gap->style = kLBarGap;
    tab.buttons.push_back(std::move(gap));
    auto overflow = std::make_unique<LTabbedToolBarButton>();
    overflow->tooltip = "Show the hidden options";
    // Starts hidden; LayoutButtons shows it when the left group runs out of room. The compact mark
    // is how the other methods recognise it.
    overflow->hidden = true;
    overflow->compact = true;
    tab.buttons.push_back(std::move(overflow));
    m_tabs.push_back(std::move(tab));
  }
  // The size is a placeholder until Relayout sets the real one.
  if (!LCreatePaintControl(window, controlId, this, {0, 0, 1, 1})) return false;
  const double s = Scale();
  m_tabFont.CreateFont("", false, false, 0, static_cast<float>(13 * s));
  m_buttonFont.CreateFont("", false, false, 0, static_cast<float>(13 * 0.9 * s));
  m_share.clear();
  // Offsets count back from the right edge of the share area. With a box of 16 and a margin of 4
  // they are -20, -40, -60 and -80, so the first row stands furthest right.
  int running = 0;
  for (const ShareRow& row : kShareRows) {
    LTabbedToolBarShareIcon icon;
    icon.command = row.command;
    icon.image = row.image;
    icon.label = row.label;
    running += m_box + m_margin;
    icon.xOffset = -running;
    m_share.push_back(std::move(icon));
  }
  // The 4 is the number of rows in kShareRows and must change with it.
  m_shareWidth = (m_box + m_margin) * 4;
  // Records the scale the offsets belong to, so that OnScaleChanged can convert them.
  m_shareScale = s;
  LMenu::Create(&m_shareMenu, window, "Share Options");
  m_shareMenu.AddItem(9320, "Like Varnholt Software on Facebook");
  m_shareMenu.AddSeparator();
  m_shareMenu.AddItem(9310, "Share Quillmere on Facebook");
  m_shareMenu.AddItem(9311, "Share Quillmere on Twitter");
  m_shareMenu.AddItem(9316, "Share Quillmere on LinkedIn");
  m_shareMenu.AddSeparator();
  m_shareMenu.AddItem(9301, "Hide share icons");
  m_shareMenu.AddItem(9302, "Show share icons");
  // Of the Hide and Show items one is enabled at a time. HideShareIcons and ShowShareIcons swap
  // them.
  m_shareMenu.EnableItem(9302, false);
  // Shortcuts are matched against the buttons' commands, so the buttons must exist by now.
  if (shortcuts) SetShortcuts(shortcuts, shortcutCount);
  return true;
}

// Derives the fixed sizes from the scale and the window's character size. At scale 1 the strip is
// 26 pixels, the row 32 + 26 + 1 = 59, and a tab 24 high, starting at 2. At 1.5 the strip is 39
// and the row 88.
void LTabbedToolBarPrivate::ComputeMetrics() {
  if (!m_window) return;
  const double s = Scale();
  m_stripHeight = Trunc(26 * s);
  m_rowHeight = Trunc(32 * s + Trunc(26 * s) + 1);
  m_tabTop = Trunc(2 * s);
  m_tabHeight = m_stripHeight - m_tabTop;
  m_minTabWidth = Trunc(74 * s);
  m_tabGap = Trunc(4 * s);
  m_box = Trunc(m_window->m_charHeightPixels * 16 / 17 + 0.5);
  m_margin = Cw(0.5);
}

// Marks the buttons with this command as having a menu. OnLButtonDown asks the menu source only
// when secondCommand equals the command it sends, and for a drop-down button that is its main
// command.
void LTabbedToolBarPrivate::SetMenuCommand(int command) {
  for (LTabbedToolBarTab& tab : m_tabs)
    for (auto& b : tab.buttons)
      if (b->command == command) b->secondCommand = command;
}

// Places the bar at *y over the given width, then moves *y down by the bar's height for whatever
// is stacked below. The metrics are refreshed first, so the height matches the current scale.
void LTabbedToolBarPrivate::Relayout(int* y, int width) {
  ComputeMetrics();
  if (m_window) LSetControlRect(m_window, m_id, {0, *y, width, Height()});
  *y += Height();
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Asks the callback about each button that has a command of its own and about the share icons. The
// callback must not be null. The bar is redrawn once at the end, and only if a state changed.
void LTabbedToolBarPrivate::SetCommandStates(bool (*enabled)(int command)) {
  bool changed = false;
  for (LTabbedToolBarTab& tab : m_tabs)
    for (auto& b : tab.buttons) {
      // A drop-down's menu carries the states of its own items.
      if (b->command <= 0 || (b->style & (kLBarSeparator | kLBarGap | kLBarDropDown))) continue;
      const bool on = enabled(b->command);
      changed |= on != b->enabled;
      b->enabled = on;
      // A button disabled under the pointer would otherwise keep its highlighted or pressed look.
      if (!on) b->hovered = b->pressed = b->arrowPressed = false;
    }
  for (LTabbedToolBarShareIcon& icon : m_share) {
    const bool on = enabled(icon.command);
    changed |= on != icon.enabled;
    icon.enabled = on;
  }
  if (changed && m_paintView) m_paintView->SetNeedsDisplay();
}

// With now set, the command is handed to the window at once; otherwise it is queued and runs after
// the current event handling. Tabs and share icons use the first way, buttons the second.
void LTabbedToolBarPrivate::Send(int command, bool now) {
  if (!m_window) return;
  if (now)
    m_window->SendCommandNow(command, 0);
  else
    m_window->QueueCommand(command);
}

// The user's way of changing tabs: it sends the tab's command. Choosing the current tab, a hidden
// one or an index out of range sends nothing and just redraws.
void LTabbedToolBarPrivate::SelectTab(int index) {
  if (index > 0 && index < static_cast<int>(m_tabs.size()) && m_window && index != m_current &&
      m_tabs[index].Shown()) {
    // Set before sending, so the command's handler already sees the new tab.
    m_current = index;
    Send(m_tabs[index].command, true);
  }
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Switches the tab without sending its command, so it can follow a change made elsewhere without
// triggering that change again.
void LTabbedToolBarPrivate::SetCurrentTab(int index) {
  if (index > 0 && index < static_cast<int>(m_tabs.size())) m_current = index;
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// The search starts at the tab passed in *tab, with negative values taken as 0, so the caller must
// set it. On success both outputs give the position; on failure they stay as they were.
bool LTabbedToolBarPrivate::FindButton(int command, int* tab, int* button) const {
  for (int t = std::max(0, *tab); t < static_cast<int>(m_tabs.size()); ++t)
    for (size_t i = 0; i < m_tabs[t].buttons.size(); ++i)
      if (m_tabs[t].buttons[i]->command == command) {
        *tab = t;
        *button = static_cast<int>(i);
        return true;
      }
  return false;
}

void LTabbedToolBarPrivate::SetShortcuts(const LShortcutRow* shortcuts, int count) {
  // Runs from the last row to the first, so when several rows name the same command the earliest
  // one wins by being written last.
  for (int i = count - 1; i >= 0; --i) {
    LShortString name;
    LKeyShortcutText(LKey(shortcuts[i].key), name);
    for (LTabbedToolBarTab& tab : m_tabs)
      for (auto& b : tab.buttons)
        if (b->command == shortcuts[i].command && b->command != 0) {
          b->shortcut = shortcuts[i].key;
          b->shortcutName = name.c_str();
        }
  }
}

void LTabbedToolBarPrivate::ShowShareIcons() {
  // Wanted is the user's choice, and shown is what is drawn now. LayoutShareArea may clear the
  // second for lack of room while the first stays set.
  m_shareShown = m_shareWanted = true;
  m_shareHiddenForRoom = false;
  m_shareMenu.EnableItem(9301, true);
  m_shareMenu.EnableItem(9302, false);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

void LTabbedToolBarPrivate::HideShareIcons() {
  // Clearing the wish too keeps LayoutShareArea from bringing the icons back when the bar gets
  // wider.
  m_shareShown = m_shareWanted = false;
  m_shareMenu.EnableItem(9301, false);
  m_shareMenu.EnableItem(9302, true);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Brings everything that depends on the scale up to date: the share offsets, metrics, fonts and
// button pictures.
void LTabbedToolBarPrivate::OnScaleChanged() {
  const double s = Scale();
  if (m_shareScale > 0 && s != m_shareScale) {
    for (LTabbedToolBarShareIcon& icon : m_share) {
      // The x offsets are negative and Trunc cuts towards zero, so subtracting 0.5 rounds to the
      // nearest pixel: -25 at 1.5 times the scale is -37.5, minus 0.5, which gives -38. An offset
      // of 0 stays 0.
      icon.xOffset = Trunc(icon.xOffset * s / m_shareScale - 0.5);
      icon.yOffset = Trunc(icon.yOffset * s / m_shareScale - 0.5);
    }
    m_shareScale = s;
  }
  // Must come before the share width, which uses the box and margin set here.
  ComputeMetrics();
  m_shareWidth = (m_box + m_margin) * 4;
  m_tabFont.CreateFont("", false, false, 0, static_cast<float>(13 * s));
  m_buttonFont.CreateFont("", false, false, 0, static_cast<float>(13 * 0.9 * s));
  // Makes LoadImages fetch the button pictures again at the next paint of their tab.
  for (LTabbedToolBarTab& tab : m_tabs)
    for (auto& b : tab.buttons) b->iconLoaded = false;
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

int LTabbedToolBarPrivate::TextWidth(const LGuiFont& font, const std::string& text) {
  if (text.empty()) return 0;
  // Rounded up, so that a box of this width does not cut off the last part of a pixel.
  return static_cast<int>(std::ceil(LMeasureTextWidth(font, text.c_str())));
}

int LTabbedToolBarPrivate::TitleWidth(const LTabbedToolBarTab& tab) { return TextWidth(m_tabFont, tab.title); }

// Works out the tab positions in four steps: natural widths, a valid current tab, hiding and
// shrinking for lack of room, then placing from left to right. It starts from unshrunk widths on
// each call, so tabs grow back when the bar does.
void LTabbedToolBarPrivate::LayoutTabs() {
  const double s = Scale();
  const int width = m_pixelWidth;
  for (LTabbedToolBarTab& tab : m_tabs) tab.shrink = 0;
  // The natural width is the title plus padding, with a minimum. At scale 1 with 8-pixel
  // characters, a 50-pixel title gives 6 + 74 = 80 and a 90-pixel title gives 6 + 98 = 104.
  auto widthOf = [&](LTabbedToolBarTab& tab) {
    return 2 * Cw(0.4) + std::max(m_minTabWidth, TitleWidth(tab) + Trunc(8 * s)) - tab.shrink;
  };
  for (LTabbedToolBarTab& tab : m_tabs) tab.width = widthOf(tab);
  m_box = Trunc((m_window ? m_window->m_charHeightPixels : 17) * 16 / 17 + 0.5);
  m_margin = Cw(0.5);
  // The help button takes the right end of the strip. For a bar 800 wide, with box 16 and margin
  // 4, it starts at 780 and leaves the first 776 pixels for tabs and share icons.
  m_helpX = width - (m_box + 2 * m_margin) + m_margin;
  m_helpY = (m_stripHeight - m_box) / 2;
  m_tabAreaWidth = width - (m_box + 2 * m_margin);
  const int count = static_cast<int>(m_tabs.size());
  // If the current tab is no longer visible, the nearest shown tab to its right takes over, or
  // else the nearest to its left. No command is sent for this change.
  if (!m_tabs[m_current].Shown() || (m_tabs[m_current].flags & LTabbedToolBarTab::kNeverShown)) {
    int next = -1;
    for (int i = m_current + 1; i < count && next < 0; ++i)
      if (m_tabs[i].Shown()) next = i;
    for (int i = m_current - 1; i >= 0 && next < 0; --i)
      if (m_tabs[i].Shown()) next = i;
    if (next > 0) m_current = next;
  }
  // Sums the shown tabs and the gaps between them. It is evaluated again after each hidden tab.
  auto total = [&]() {
    int sum = 0, shown = 0;
    for (LTabbedToolBarTab& tab : m_tabs)
      if (tab.Shown()) {
        sum += tab.width;
        ++shown;
      }
    return sum + std::max(0, shown - 1) * m_tabGap;
  };
  // Tabs that may hide go first, from the right, and the loop stops as soon as the others fit.
  // Shrinking deals with what is left.
  if (total() > m_tabAreaWidth) {
    for (int i = count - 1; i >= 0 && total() > m_tabAreaWidth; --i)
      if (m_tabs[i].flags & LTabbedToolBarTab::kMayHide) m_tabs[i].flags |= LTabbedToolBarTab::kHiddenForRoom;
  }
  int excess = total() - m_tabAreaWidth;
  for (int i = count - 1; i >= 0 && excess > 0; --i) {
    LTabbedToolBarTab& tab = m_tabs[i];
    if (!tab.Shown()) continue;
    // A tab gives up its spare width but keeps its title plus 8 pixels. For an excess of 30 and
    // tabs 80 wide with 50-pixel titles, the last tab gives 22 and the one before it 8.
    const int give = std::min(excess, std::max(0, tab.width - (TitleWidth(tab) + 8)));
    tab.shrink = give;
    tab.width -= give;
    excess -= give;
  }
  int x = m_tabGap;
  for (LTabbedToolBarTab& tab : m_tabs) {
    if (!tab.Shown()) continue;
    tab.x = x;
    x += tab.width + m_tabGap;
  }
}

// Needs the tab positions and the tab area width from LayoutTabs, so it must run after it.
void LTabbedToolBarPrivate::LayoutShareArea() {
  m_shareRight = m_tabAreaWidth - m_margin;
  m_shareTop = (m_stripHeight - m_box) / 2;
  int tabsRight = 0;
  for (LTabbedToolBarTab& tab : m_tabs)
    if (tab.Shown()) tabsRight = tab.x + tab.width;
  // The icons need a free gap after the last shown tab. With a right edge of 772 and a width of 80
  // they start at 692, so with a gap of 4 the tabs may reach 688.
  const bool room = m_shareRight - m_shareWidth >= tabsRight + m_tabGap;
  // The icons give way to the tabs. They return only if room was the reason they went and the user
  // still wants them.
  if (m_shareShown && !room) {
    m_shareShown = false;
    m_shareHiddenForRoom = true;
  } else if (!m_shareShown && m_shareHiddenForRoom && m_shareWanted && room) {
    m_shareShown = true;
    m_shareHiddenForRoom = false;
  }
}

// Returns the width a button needs. Separators and gaps are 10 points and the overflow button 22;
// others fit their caption but do not go below the icon plus four character widths.
int LTabbedToolBarPrivate::MeasureButton(const LTabbedToolBarButton& b) {
  const double s = Scale();
  if (b.style & (kLBarSeparator | kLBarGap)) return Trunc(10 * s);
  if (b.compact) return Trunc(22 * s);
  const int p = Cw(2), t = TextWidth(m_buttonFont, b.caption);
  // At scale 1 with 8-pixel characters the minimum is 32 + 32 = 64, so a 40-pixel caption gives 64
  // and a 70-pixel one 86. The arrow part is 15.
  const int w = std::max(t + p, Trunc(32 * s) + Cw(4)), a = Cw(1.875);
  // The arrow of a split button first uses up spare room beside the caption. For a 40-pixel
  // caption the spare is 64 - 16 - 40 = 8, so the width is 64 + 15 - 8 = 71, where a drop-down
  // takes 79.
  if (b.style & kLBarSplit) return w + a - std::max(0, std::min(w - p - t, Cw(2.5)));
  if (b.style & kLBarDropDown) return w + a;
  return w;
}

// Lays out the current tab's row: it settles the separators, places the group left of the gap from
// the left and the rest from the right, shows the overflow button if needed, and marks which
// buttons fit. Hidden means a button takes no part in the row; shown means it is drawn and can be
// clicked.
void LTabbedToolBarPrivate::LayoutButtons() {
  auto& buttons = Current().buttons;
  const int n = static_cast<int>(buttons.size());
  if (n == 0) return;
  // Separators show only with a shown button between them and the next separator or gap.
  bool seen = false;
  // Runs from right to left, so that at a separator it is already known whether a visible button
  // follows it.
  for (int i = n - 1; i >= 0; --i) {
    LTabbedToolBarButton& b = *buttons[i];
    if (b.style & kLBarGap) {
      seen = false;
    } else if (b.style & kLBarSeparator) {
      b.hidden = !seen;
      seen = false;
    } else if (!b.hidden) {
      seen = true;
    }
  }
  int firstShown = -1;
  for (int i = 0; i < n && firstShown < 0; ++i)
    if (!buttons[i]->hidden && !(buttons[i]->style & (kLBarSeparator | kLBarGap))) firstShown = i;
  // Only the first visible separator is checked. It is hidden when no button precedes it, since it
  // would divide nothing.
  for (int i = 0; i < n; ++i)
    if (buttons[i]->style & kLBarSeparator && !buttons[i]->hidden) {
      if (firstShown < 0 || i < firstShown) buttons[i]->hidden = true;
      break;
    }
  LTabbedToolBarButton* overflow = nullptr;
  for (auto& b : buttons)
    if (b->compact) overflow = b.get();
  // Hidden at the start, so the test for room is made without the overflow button taking space
  // itself.
  if (overflow) overflow->hidden = true;
  // Stays n when the row has no gap; all buttons then belong to the left group.
  int gap = n;
  for (int i = 0; i < n; ++i)
    if (buttons[i]->style & kLBarGap) {
      gap = i;
      break;
    }
  int x = 0;
  // The gap is placed too, so its x is the right end of the left group, which the tests for room
  // below use.
  for (int i = 0; i <= gap && i < n; ++i) {
    LTabbedToolBarButton& b = *buttons[i];
    b.top = m_stripHeight;
    b.height = m_rowHeight - 2;
    b.x = x;
    b.width = b.hidden ? 0 : MeasureButton(b);
    x += b.width;
  }
  // A helper because it runs a second time once the overflow button is visible and needs its
  // width.
  auto placeRight = [&]() {
    int right = m_pixelWidth - 1;
    for (int i = n - 1; i > gap; --i) {
      LTabbedToolBarButton& b = *buttons[i];
      b.top = m_stripHeight;
      b.height = m_rowHeight;
      b.width = b.hidden ? 0 : MeasureButton(b);
      right -= b.width;
      b.x = right;
    }
  };
  placeRight();
  int firstRight = -1;
  for (int i = gap + 1; i < n && firstRight < 0; ++i)
    if (!buttons[i]->hidden) firstRight = i;
  // The left group has reached the visible buttons on the right, so the overflow button is shown.
  // The next branch covers a right side with nothing visible, where the bar's own edge is the
  // border.
  if (gap < n && firstRight >= 0 && buttons[gap]->x >= buttons[firstRight]->x && overflow) {
    overflow->hidden = false;
    placeRight();
  } else if (gap < n && firstRight < 0 && overflow && buttons[gap]->x >= m_pixelWidth - 1) {
    overflow->hidden = false;
    placeRight();
  }
  // The x that left buttons must stay below. With a bar 400 wide and a left group ending at 430,
  // the 22-pixel overflow button stands at 377, and buttons ending at 377 or later move into its
  // menu.
  int limit = 0;
  for (int i = gap + 1; i < n; ++i)
    if (!buttons[i]->hidden || buttons[i]->compact) {
      limit = buttons[i]->hidden ? m_pixelWidth : buttons[i]->x;
      break;
    }
  // Nothing follows the gap, so the whole width is available.
  if (limit == 0) limit = m_pixelWidth;
  for (int i = 0; i < n; ++i) {
    LTabbedToolBarButton& b = *buttons[i];
    if (b.hidden || (b.style & kLBarGap)) {
      b.shown = false;
      continue;
    }
    // Buttons after the gap are not tested, because they were placed from the right edge.
    b.shown = i > gap || b.x + b.width < limit;
    // A button pushed into the menu must not come back later still highlighted.
    if (!b.shown) b.hovered = b.pressed = false;
  }
}

// Loads pictures when they are first needed: the help picture, those of the current tab and the
// share icons. Other tabs wait until they are painted.
void LTabbedToolBarPrivate::LoadImages() {
  if (m_helpImage.IsEmpty()) (void)m_helpImage.LoadIconResource("338");
  for (auto& b : Current().buttons) {
    if (b->iconLoaded || b->image == 0) continue;
    // Set before the attempt, so a missing picture is not looked for again at each paint.
    b->iconLoaded = true;
    const std::string name = std::to_string(b->image);
    // Tries an icon resource first, then a plain image. If both fail, the image is released and
    // DrawButton draws the caption alone.
    if (!b->icon.LoadIconResource(name.c_str()) && !b->icon.LoadResource(name.c_str())) b->icon.Release();
  }
  for (LTabbedToolBarShareIcon& icon : m_share)
    if (!icon.icon) {
      icon.icon = std::make_unique<LGuiCocoaImage>();
      (void)icon.icon->LoadIconResource(std::to_string(icon.image).c_str());
    }
}

// The order matters: the share area builds on the tab positions. Mouse handlers call this first,
// so they test against the same geometry that painting uses.
void LTabbedToolBarPrivate::LayOut() {
  if (m_tabs.empty()) return;
  LayoutTabs();
  LayoutShareArea();
  LayoutButtons();
}

// Paints from back to front: strip, tabs, help button, button row, share icons. It runs the layout
// steps itself, because the size may have changed since the last call.
void LTabbedToolBarPrivate::OnPaint(LPaintContext& c) {
  const int width = m_pixelWidth;
  const double s = Scale();
  Fill(c, Rgb(211, 213, 215), 0, 0, width, m_stripHeight);
  // Drawn before the tabs, so that the current and the hovered tab can paint over it.
  Line(c, kPen, 0, m_stripHeight - 1, width, m_stripHeight - 1);
  LayoutTabs();
  LayoutShareArea();
  LoadImages();
  for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
    const LTabbedToolBarTab& tab = m_tabs[i];
    if (!tab.Shown()) continue;
    int look = 0;
    if (i == m_current)
      look = 1;
    else if (i == m_hoveredTab && !(tab.flags & LTabbedToolBarTab::kDisabled))
      look = 2;
    DrawTab(c, tab, look);
  }
  // The picture is scaled by its width to fill the box, whatever its own size.
  if (!m_helpImage.IsEmpty() && m_helpImage.Width() > 0)
    c.DrawImage(m_helpImage, m_helpX, m_helpY, static_cast<double>(m_box) / m_helpImage.Width());
  else {
    // No picture: a ring with a question mark.
    c.FillEllipse(LGuiSolidBrush(m_helpPressed && m_helpInside ? Rgb(60, 110, 170) : Rgb(90, 140, 200)),
                  static_cast<float>(m_helpX), static_cast<float>(m_helpY), static_cast<float>(m_box),
                  static_cast<float>(m_box));
    c.m_font = m_tabFont;
    c.m_textColor = Rgb(255, 255, 255);
    c.DrawFormattedText("?", 1, 1, 0, 1, static_cast<float>(m_helpX), static_cast<float>(m_helpY),
                        static_cast<float>(m_box), static_cast<float>(m_box), true);
  }
  // The button row.
  c.FillGradientRect(Rgb(255, 255, 255), Times(kControlBackground, 0.87), 1, 0, m_stripHeight, width, m_rowHeight);
  Line(c, Rgb(0, 0, 0), 0, m_stripHeight + m_rowHeight - 1, width, m_stripHeight + m_rowHeight - 1);
  LayoutButtons();
  auto& buttons = Current().buttons;
  // Runs from last to first, so where neighbours meet the left button is painted on top.
  for (int i = static_cast<int>(buttons.size()) - 1; i >= 0; --i)
    if (buttons[i]->shown) DrawButton(c, *buttons[i]);
  if (m_shareShown) {
    for (size_t i = 0; i < m_share.size(); ++i) {
      const LTabbedToolBarShareIcon& icon = m_share[i];
      const int x = m_shareRight + icon.xOffset, y = m_shareTop + icon.yOffset;
      if (icon.icon && !icon.icon->IsEmpty() && icon.icon->Width() > 0) {
        c.DrawImage(*icon.icon, x, y, static_cast<double>(m_box) / icon.icon->Width());
      } else {
        static const LGuiColorAlpha kColours[] = {Rgb(0, 119, 181), Rgb(29, 161, 242), Rgb(59, 89, 152),
                                                  Rgb(59, 89, 152)};
        LGuiColorAlpha colour = icon.enabled ? kColours[i % 4] : Rgb(160, 160, 160);
        if (icon.pressed) colour = Times(colour, 0.7);
        Fill(c, colour, x, y, m_box, m_box);
      }
    }
  }
  (void)s;
}

// Look 0 draws the title alone, 1 the current tab and 2 the hovered one.
void LTabbedToolBarPrivate::DrawTab(LPaintContext& c, const LTabbedToolBarTab& tab, int look) {
  const int u = Trunc(Scale());
  if (look) {
    const Look& l = look == 1 ? kCurrentLook : kHoveredLook;
    // The fill reaches over the line at the bottom of the strip: at scale 1 it covers y 3 to 26
    // and the line is at 25. The tab thus looks joined to the button row.
    Fill(c, l.fill, tab.x + u, 3 * u, tab.width - u, m_tabHeight);
    Line(c, l.outline, tab.x, m_tabHeight, tab.x, m_tabTop);
    Line(c, l.outline, tab.x, m_tabTop, tab.x + tab.width, m_tabTop);
    Line(c, l.outline, tab.x + tab.width, m_tabTop, tab.x + tab.width, m_tabHeight + u);
  }
  const int t = Cw(0.4);
  c.m_font = m_tabFont;
  c.m_textColor = (tab.flags & LTabbedToolBarTab::kDisabled) ? Rgb(144, 144, 144) : Rgb(0, 0, 0);
  c.DrawFormattedText(tab.title.c_str(), 1, 1, 0, 3, static_cast<float>(tab.x + t),
                      static_cast<float>(m_stripHeight - m_tabHeight + t), static_cast<float>(tab.width - 2 * t),
                      static_cast<float>(m_tabHeight - 2 * t), true);
}

// Draws a button's background and its outline with cut corners. The pressed form adds a dark edge
// at the top and left and a black outline.
void LTabbedToolBarPrivate::DrawFrame(LPaintContext& c, const LTabbedToolBarButton& b, bool pressed) {
  const int x = b.x, t = b.top, w = b.width, h = b.height;
  if (pressed) {
    c.FillGradientRect(Rgb(255, 255, 255), Rgb(136, 155, 171), 1, x + 2, t + 4, w - 3, h - 8);
    c.FillGradientRect(Rgb(136, 155, 171), Rgb(255, 255, 255), 1, x + 2, t + 4, w - 3, 3);
    Fill(c, Rgb(136, 155, 171), x + 2, t + 4, 1, h - 8);
  } else {
    c.FillGradientRect(Rgb(255, 255, 255), Rgb(154, 176, 194), 1, x + 2, t + 4, w - 3, h - 8);
  }
  const LGuiColorAlpha outline = pressed ? Rgb(0, 0, 0) : kPen;
  // The first point is repeated at the end, so nine points give eight lines and a closed shape.
  const int pts[][2] = {{x + 3, t + 3},         {x + w - 3, t + 3}, {x + w - 1, t + 5}, {x + w - 1, t + h - 6},
                        {x + w - 3, t + h - 4}, {x + 3, t + h - 4}, {x + 1, t + h - 6}, {x + 1, t + 5},
                        {x + 3, t + 3}};
  for (int i = 0; i + 1 < 9; ++i) Line(c, outline, pts[i][0], pts[i][1], pts[i + 1][0], pts[i + 1][1]);
}

// Draws a triangle pointing down, one row at a time, each two pixels narrower than the last. At
// scale 1 the rows are 7, 5, 3 and 1 pixels wide.
void LTabbedToolBarPrivate::DrawArrow(LPaintContext& c, int cx, int cy) {
  const int n = Trunc(7 * Scale());
  int left = cx - n / 2, right = left + n, y = cy - n / 4;
  while (right > left) {
    Fill(c, Rgb(0, 0, 0), left, y, right - left, 1);
    ++left;
    --right;
    ++y;
  }
}

// Separators and the overflow button have drawings of their own and return early. Other buttons
// get a frame for their state, then picture, arrow and caption.
void LTabbedToolBarPrivate::DrawButton(LPaintContext& c, LTabbedToolBarButton& b) {
  const double s = Scale();
  if (b.hidden || (b.style & kLBarGap)) return;
  if (b.style & kLBarSeparator) {
    Line(c, kPen, b.x + b.width / 2, b.top + Trunc(4 * s), b.x + b.width / 2, b.top + b.height - Trunc(4 * s));
    return;
  }
  if (b.compact) {
    if (b.pressed)
      DrawFrame(c, b, true);
    else if (b.hovered)
      DrawFrame(c, b, false);
    const int cx = b.x + b.width / 2, cy = b.top + b.height / 2, e = Cw(0.4), f = Cw(0.5);
    const LGuiColorAlpha colours[] = {Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(96, 96, 128)};
    // Two arrowheads side by side, drawn three times, one pixel further right each time, in white,
    // black and grey. This gives them a light and a dark edge.
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 2; ++j) {
        const int x0 = cx - f + j * f + k;
        Line(c, colours[k], x0 - e / 2, cy - e, x0 + e / 2, cy);
        Line(c, colours[k], x0 + e / 2, cy, x0 - e / 2, cy + e);
      }
    return;
  }
  const int e = Trunc(32 * s);
  const int a = (b.style & (kLBarSplit | kLBarDropDown)) ? Cw(1.875) : 0;
  // The picture is centred in the part left of the arrow, not in the whole button.
  int iconX = b.x + (b.width - a) / 2 - e / 2, iconY = b.top + Trunc(8 * s);
  const bool disabled = !b.enabled || b.greyed;
  const bool down = b.pressed || b.checked;
  if (!disabled) {
    if ((b.style & kLBarDropDown) && b.pressed) {
      c.FillGradientRect(Rgb(160, 160, 160), Rgb(210, 210, 210), 1, iconX - Trunc(4 * s), iconY - Trunc(4 * s),
                         e + Trunc(16 * s), e + Trunc(6 * s));
    } else if (down) {
      DrawFrame(c, b, true);
      // Moves the picture with the pressed frame, so the button seems to sink. The caption moves
      // by one pixel below for the same reason.
      iconX += Trunc(s);
      iconY += Trunc(s);
    } else if (b.hovered) {
      DrawFrame(c, b, false);
    }
  }
  if (!b.icon.IsEmpty() && b.icon.Width() > 0) {
    // The paint context is shared with what is drawn next, so its alpha is put back after the
    // dimmed picture.
    const float saved = c.m_alpha;
    if (disabled) c.m_alpha = 0.4f;
    c.DrawImage(b.icon, iconX, iconY, static_cast<double>(e) / b.icon.Width());
    c.m_alpha = saved;
  }
  if (b.style & kLBarDropDown) DrawArrow(c, b.x + b.width / 2 + Trunc(19 * s), iconY + e / 2);
  if (!b.caption.empty()) {
    float cwidth = 0, cheight = 0;
    LMeasureText(m_buttonFont, b.caption.c_str(), 0, 0, 0, 0, LDrawTextFormat{}, &cwidth, &cheight);
    const int ch = static_cast<int>(std::ceil(cheight));
    // Places the caption by its measured height, a quarter of a character height above the
    // button's bottom: 4 pixels for a height of 17.
    const int top = b.top + b.height - Trunc(0.25 * (m_window ? m_window->m_charHeightPixels : 17) + 0.5) - ch;
    c.m_font = m_buttonFont;
    c.m_textColor = disabled ? Rgb(128, 128, 128) : Rgb(0, 0, 0);
    const int shift = down ? 1 : 0;
    // A split button centres its caption beside the arrow part; a drop-down uses its full width.
    const int boxWidth = (b.style & kLBarSplit) ? b.width - a : b.width;
    c.DrawFormattedText(b.caption.c_str(), 1, 0, 0, 3, static_cast<float>(b.x + shift), static_cast<float>(top + shift),
                        static_cast<float>(boxWidth), static_cast<float>(ch + 2), true);
  }
}

// Does nothing while the text stays the same, so moving within one button does not show the tip
// anew at each step. Callers pass an empty text on leaving, after which the same tip can appear
// again.
void LTabbedToolBarPrivate::SetToolTip(const std::string& text, int x, int y) {
  if (text == m_toolTipText) return;
  m_toolTipText = text;
  if (!m_window) return;
  int sx = 0, sy = 0;
  m_window->GetWindowPosition(&sx, &sy);
  LShowToolTipAt(m_window, &m_toolTip, text.c_str(), sx + x, sy + y + Trunc(20 * Scale()));
}

// Updates the hover state and tooltip. A held button comes first, then the highlighted button, the
// tabs, the help button, the row and the share icons; several of these end the search when they
// match.
void LTabbedToolBarPrivate::OnMouseMove(int x, int y) {
  LayOut();
  auto redraw = [&]() {
    if (m_paintView) m_paintView->SetNeedsDisplay();
  };
  // While a button is held, the pointer only decides whether it looks pressed. Leaving it clears
  // the mark, and a release outside then sends nothing.
  if (m_pressedButton) {
    const bool inside = m_pressedButton->Inside(x, y);
    if (inside != m_pressedButton->pressed) {
      m_pressedButton->pressed = inside;
      redraw();
    }
    return;
  }
  auto& buttons = Current().buttons;
  for (auto& b : buttons) {
    if (!(b->hovered || b->pressed || b->arrowPressed)) continue;
    if (b->pressed || b->arrowPressed) b->hovered = false;
    // Still over the same button, so its highlight and tooltip stay as they are.
    if (b->Inside(x, y)) return;
    b->hovered = false;
    // A clicked drop-down or split button keeps its pressed look until the feedback timer ends it.
    if (!b->clicked) b->pressed = false;
    redraw();
  }
  const bool inBand = y >= m_stripHeight - m_tabHeight && y < m_stripHeight;
  if (inBand) {
    int hovered = -1;
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i)
      if (m_tabs[i].Shown() && x >= m_tabs[i].x && x < m_tabs[i].x + m_tabs[i].width && x < m_tabAreaWidth)
        hovered = i;
    // The current tab has its own look and is not treated as hovered.
    if (hovered == m_current) hovered = -1;
    if (hovered != m_hoveredTab) {
      m_hoveredTab = hovered;
      redraw();
    }
    SetToolTip(hovered > 0 ? m_tabs[hovered].tooltip : std::string(), x, y);
  } else if (m_hoveredTab != -1) {
    m_hoveredTab = -1;
    redraw();
    SetToolTip("", x, y);
  }
  const bool onHelp = x >= m_helpX && x < m_helpX + m_box && y >= m_helpY && y < m_helpY + m_box;
  if (m_helpPressed) {
    if (onHelp != m_helpInside) {
      m_helpInside = onHelp;
      redraw();
    }
  } else if (onHelp != m_helpHovered) {
    m_helpHovered = onHelp;
    redraw();
  }
  if (onHelp) {
    LShortString name;
    LKeyShortcutText(LKey(kLKeyCommand | kLKeyShift | '/'), name);
    SetToolTip(std::string("Show the program help pages (") + name.c_str() + ")", x, y);
    // Remembered so that the help tip is cleared once, on the first move away from the button.
    m_helpTipShown = true;
    return;
  }
  if (m_helpTipShown) {
    m_helpTipShown = false;
    SetToolTip("", x, y);
  }
  const bool buttonDown = m_mouseDown;
  LTabbedToolBarButton* tip = nullptr;
  for (auto& b : buttons) {
    if (!b->shown || b->hidden || (b->style & (kLBarSeparator | kLBarGap))) continue;
    if (b->Inside(x, y)) {
      // No new highlight starts while the mouse button is down. Disabled buttons get none either,
      // but still show their tooltip.
      if (!buttonDown && !b->pressed && !b->hovered && b->enabled) {
        b->hovered = true;
        redraw();
      }
      if (!tip) tip = b.get();
    } else {
      b->tooltipShown = false;
    }
  }
  if (tip) {
    tip->tooltipShown = true;
    // The shortcut's text, where there is one, follows the tooltip in brackets.
    SetToolTip(tip->shortcutName.empty() ? tip->tooltip : tip->tooltip + " (" + tip->shortcutName + ")", x, y);
    return;
  }
  if (m_shareShown) {
    int hovered = -1;
    for (size_t i = 0; i < m_share.size(); ++i) {
      const int ix = m_shareRight + m_share[i].xOffset, iy = m_shareTop + m_share[i].yOffset;
      if (x >= ix && x < ix + m_box && y >= iy && y < iy + m_box) hovered = static_cast<int>(i);
    }
    if (hovered != m_shareHovered) {
      m_shareHovered = hovered;
      redraw();
    }
    if (hovered >= 0) {
      SetToolTip(m_share[hovered].label, x, y);
      return;
    }
  }
  // Inside the tab band the tooltip was already set above, so it is cleared only outside it.
  if (!inBand) SetToolTip("", x, y);
}

// Finds what was pressed. Tabs, the help button, plain buttons and share icons are only marked
// here and act in OnLButtonUp; drop-downs, split arrows and the overflow button act at once.
void LTabbedToolBarPrivate::OnLButtonDown(int x, int y) {
  LayOut();
  m_mouseDown = true;
  if (!m_window) return;
  auto redraw = [&]() {
    if (m_paintView) m_paintView->SetNeedsDisplay();
  };
  m_hoveredTab = -1;
  m_helpHovered = false;
  if (x < m_tabAreaWidth && y >= m_stripHeight - m_tabHeight && y < m_stripHeight) {
    for (int i = 0; i < static_cast<int>(m_tabs.size()); ++i) {
      LTabbedToolBarTab& tab = m_tabs[i];
      if (tab.Shown() && x >= tab.x && x < tab.x + tab.width) {
        // Only noted here. OnLButtonUp selects the tab, so dragging away before the release
        // cancels it.
        tab.flags |= LTabbedToolBarTab::kPressed;
        m_pressedTab = i;
        return;
      }
    }
  }
  if (x >= m_helpX && x < m_helpX + m_box && y >= m_helpY && y < m_helpY + m_box) {
    m_helpPressed = m_helpInside = true;
    redraw();
    return;
  }
  for (auto& b : Current().buttons) {
    if (!b->shown || !b->enabled || b->hidden || (b->style & (kLBarSeparator | kLBarGap))) continue;
    if (!b->Inside(x, y)) continue;
    if (b->compact) {
      PopOverflowMenu();
      return;
    }
    // The arrow of a split button starts 19 pixels right of its centre. A press there sends
    // secondCommand, while one further left counts as a normal press.
    const bool arrowPart = (b->style & kLBarSplit) && x >= b->x + b->width / 2 + 19;
    if ((b->style & kLBarDropDown) || arrowPart) {
      const int command = (b->style & kLBarDropDown) ? b->command : b->secondCommand;
      if (arrowPart)
        b->arrowPressed = true;
      else
        b->pressed = true;
      // Together with the timer this keeps the pressed look for kFeedbackMs, after which
      // ResetHover clears it. Such a button does not wait for a release.
      b->clicked = true;
      redraw();
      SetTimer(kFeedbackTimer, kFeedbackMs);
      Send(command, false);
      // A split arrow passes this test by itself, since it sends secondCommand. A drop-down passes
      // once SetMenuCommand has marked it.
      if (g_menuSource && b->secondCommand == command) {
        if (LMenu* menu = g_menuSource(command)) {
          int wx = 0, wy = 0, ww = 0, wh = 0;
          m_window->GetControlRect(m_id, &wx, &wy, &ww, &wh);
          // The button's position is relative to the bar, so the bar's own origin is added to put
          // the menu under the button.
          LMenu::PopUpAt(menu, m_window, nullptr, false, wx + b->x, wy + b->top + b->height);
        }
      }
      return;
    }
    b->pressed = true;
    // Ordinary buttons are remembered here, and OnMouseMove and OnLButtonUp finish the click.
    m_pressedButton = b.get();
    redraw();
    return;
  }
  if (m_shareShown) {
    for (size_t i = 0; i < m_share.size(); ++i) {
      const int ix = m_shareRight + m_share[i].xOffset, iy = m_shareTop + m_share[i].yOffset;
      if (x >= ix && x < ix + m_box && y >= iy && y < iy + m_box && m_share[i].enabled) {
        m_share[i].pressed = true;
        m_sharePressed = static_cast<int>(i);
        redraw();
        return;
      }
    }
  }
}

// Completes what OnLButtonDown marked, checking tab, share icon, help button and row button in
// that order. The layout runs first, so the release is tested against current positions.
void LTabbedToolBarPrivate::OnLButtonUp(int x, int y) {
  LayOut();
  m_mouseDown = false;
  if (!m_window) return;
  auto redraw = [&]() {
    if (m_paintView) m_paintView->SetNeedsDisplay();
  };
  if (m_pressedTab >= 0) {
    const int index = m_pressedTab;
    // Cleared before SelectTab, which sends a command at once. Its handler then finds no press
    // still pending.
    m_pressedTab = -1;
    for (LTabbedToolBarTab& tab : m_tabs) tab.flags &= ~LTabbedToolBarTab::kPressed;
    const LTabbedToolBarTab& tab = m_tabs[index];
    // A release up to one character width outside the tab still counts. Beyond that the press is
    // dropped and the code goes on to the other items.
    const int tol = Cw(1);
    if (x >= tab.x - tol && x < tab.x + tab.width + tol && y >= -tol && y < m_stripHeight + tol) {
      SelectTab(index);
      return;
    }
  }
  if (m_sharePressed >= 0) {
    const LTabbedToolBarShareIcon& icon = m_share[m_sharePressed];
    const int ix = m_shareRight + icon.xOffset, iy = m_shareTop + icon.yOffset;
    // The mark is removed before the command goes out, because Send runs it immediately here.
    m_share[m_sharePressed].pressed = false;
    m_sharePressed = -1;
    redraw();
    if (x >= ix && x < ix + m_box && y >= iy && y < iy + m_box) Send(icon.command, true);
    return;
  }
  if (m_helpPressed) {
    const bool inside = x >= m_helpX && x < m_helpX + m_box && y >= m_helpY && y < m_helpY + m_box;
    m_helpPressed = m_helpInside = false;
    redraw();
    if (inside)
      if (auto* help = dynamic_cast<LMacWindow*>(m_window)) help->OnHelp();
    return;
  }
  auto& buttons = Current().buttons;
  for (auto& b : buttons) {
    // The pressed mark ties the release to the button that was pressed. Drop-downs are left out
    // because they acted on the press.
    if (!b->shown || !b->enabled || !b->pressed || (b->style & (kLBarDropDown | kLBarSeparator))) continue;
    if (!b->Inside(x, y)) continue;
    if ((b->style & kLBarToggle) && (b->style & kLBarRadio)) {
      // A button with both style bits belongs to a group in which one is checked at a time. The
      // whole tab forms that group, separators or not.
      for (auto& other : buttons)
        if ((other->style & kLBarRadio) && other.get() != b.get()) other->checked = false;
      b->checked = true;
    } else if (b->style & kLBarToggle) {
      b->checked = !b->checked;
    }
    b->pressed = false;
    b->clicked = true;
    // Queued, so the command runs after this handler has finished with the button.
    if (b->command >= 1) Send(b->command, false);
    break;
  }
  // Also runs when the release was elsewhere, so that a later move does not follow an old press.
  if (m_pressedButton) {
    m_pressedButton->pressed = false;
    m_pressedButton->clicked = false;
    m_pressedButton = nullptr;
  }
  redraw();
}

void LTabbedToolBarPrivate::OnRButtonDown(int x, int y) {
  LayOut();
  if (!m_window || !m_shareShown) return;
  // The test covers the whole share area, including the margins between the icons. While the icons
  // are hidden, a right click does nothing.
  if (x >= m_shareRight - m_shareWidth && x < m_shareRight && y >= m_shareTop && y < m_shareTop + m_box) {
    SetToolTip("", x, y);
    int wx = 0, wy = 0, ww = 0, wh = 0;
    m_window->GetControlRect(m_id, &wx, &wy, &ww, &wh);
    LMenu::PopUpAt(&m_shareMenu, m_window, nullptr, false, wx + x, wy + y);
  }
}

// Returns tabs, buttons and help to their resting look and clears the tooltip. OnTimer calls it to
// end the feedback of a click.
void LTabbedToolBarPrivate::ResetHover() {
  m_hoveredTab = -1;
  for (LTabbedToolBarTab& tab : m_tabs) tab.flags &= ~LTabbedToolBarTab::kPressed;
  // Guards the access to the current tab while the bar has no tabs yet.
  if (m_current < static_cast<int>(m_tabs.size()))
    for (auto& b : Current().buttons) {
      b->hovered = false;
      if (!b->clicked) b->pressed = b->arrowPressed = false;
      b->clicked = false;
      b->pressed = b->arrowPressed = false;
      b->tooltipShown = false;
    }
  m_helpHovered = m_helpTipShown = false;
  m_shareHovered = -1;
  SetToolTip("", 0, 0);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

void LTabbedToolBarPrivate::OnTimer(int timerId) {
  if (timerId == kFeedbackTimer) ResetHover();
}

// Lists what LayoutButtons could not fit, in row order, so it depends on the last layout. Buttons
// hidden for other reasons are left out.
std::vector<std::pair<int, std::string>> LTabbedToolBarPrivate::OverflowEntries() {
  std::vector<std::pair<int, std::string>> entries;
  bool pendingSeparator = false;
  for (auto& b : Current().buttons) {
    if (b->shown || b->hidden || (b->style & kLBarGap) || b->compact) continue;
    if (b->style & kLBarSeparator) {
      // A separator is held back until another entry follows, so the menu neither starts nor ends
      // with one. If Settings and its separator are the first to be cut off, the menu begins with
      // Settings.
      pendingSeparator = !entries.empty();
      continue;
    }
    // Command 0 with an empty caption stands for a separator; PopOverflowMenu tests for this pair.
    if (pendingSeparator) entries.emplace_back(0, "");
    pendingSeparator = false;
    if (b->style & kLBarSplit)
      entries.emplace_back(b->secondCommand, b->caption + "...");
    else
      entries.emplace_back(b->command, b->caption);
  }
  return entries;
}

void LTabbedToolBarPrivate::PopOverflowMenu() {
  const int64_t now = LGetBackend() ? LGetBackend()->NowMs() : 0;
  // A press within 2 ms of the menu's closing is ignored, so the click that closes the menu does
  // not open it again.
  if (now < m_overflowClosedMs + 2) return;
  const auto entries = OverflowEntries();
  if (entries.empty()) return;
  LMenu menu;
  LMenu::Create(&menu, m_window, "");
  for (const auto& [command, caption] : entries) {
    if (command == 0 && caption.empty()) {
      menu.AddSeparator();
      continue;
    }
    // The entries hold only command and caption, so the shortcut is looked up among the buttons
    // again. It stays 0 when no button has that command.
    uint32_t key = 0;
    for (auto& b : Current().buttons)
      if (b->command == command) key = b->shortcut;
    menu.AddItemWithShortcut(command, caption.c_str(), key);
  }
  int wx = 0, wy = 0, ww = 0, wh = 0;
  m_window->GetControlRect(m_id, &wx, &wy, &ww, &wh);
  // Opens at the bar's lower right corner, where the overflow button stands.
  LMenu::PopUpAt(&menu, m_window, nullptr, false, wx + ww, wy + wh);
  // Taken after the menu call returns, as the starting point for the 2 ms check above.
  m_overflowClosedMs = LGetBackend() ? LGetBackend()->NowMs() : 0;
}
