/*
 * Turns constant topic and link tables into a drawn, scrolling column and handles the mouse over
 * it. Create copies the tables into m_topics, reads the saved open states and binds the scroll
 * view, then FitColumn runs Layout, which stores the rectangles of visible titles and links.
 * Painting and hit tests read those rectangles, so a change of text, visibility or open state goes
 * through Redraw, which lays out before it asks for a repaint. Positions are in column pixels; hit
 * tests add the scroll offset m_y to the pointer's y.
 */
#include "app/desktop/explorer_bar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/desktop/main_window.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/format.h"
#include "foundation/text/string.h"
#include "graphics/paint_context.h"
#include "graphics/text.h"
#include "ui/controls/paint_controls.h"
#include "ui/window/window.h"

namespace {

// Halves round up: 8.5 gives 9 and 8.4 gives 8.
int N(double v) { return static_cast<int>(std::floor(v + 0.5)); }
// Channels are 16 bits wide with the familiar 8-bit value in the high byte, so 0xEE00 stands for
// 0xEE; alpha stays on the 8-bit scale.
LGuiColorAlpha Rgb16(int r, int g, int b) {
  return LGuiColorAlpha{LRGBColor{static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b)}, 255};
}

// A title's position here is the topic number used by the link rows and by the saved "Topic%d"
// settings, so inserting or reordering titles means renumbering the rows and shifts users' saved
// open states.
const char* const kAccountsTopics[] = {"To-Do",   "Transactions",  "Sales",           "Purchases", "Banking",
                                       "Reports", "Configuration", "Mileage Tracking", nullptr};
// Within a topic, links appear in the order of their rows. The row with the null title has to stay
// last, because Create reads until it finds one.
const LExplorerBarLinkRow kAccountsLinks[] = {{0, 4043, "View tutorials"},
                                              {0, 1041, "Create first invoice"},
                                              {0, 3215, "Enter your first payment"},
                                              {0, 1042, "Configuration Settings"},
                                              {0, 4031, "Back up data"},
                                              {0, 4036, "Run recurring orders"},
                                              {0, 4021, "Run recurring invoices"},
                                              {0, 4022, "Run statements"},
                                              {0, 4050, "Set Up Web Access"},
                                              {1, 3202, "Make a payment"},
                                              {1, 3203, "Receive a payment"},
                                              {1, 3204, "Manual journal entry"},
                                              {1, 3201, "View journal"},
                                              {1, 3205, "Reconcile account"},
                                              {1, 3206, "Recalculate Customers' Balances"},
                                              {2, 1001, "Create New Invoice"},
                                              {2, 1002, "Apply Customer's Payment"},
                                              {3, 1035, "Create new order"},
                                              {3, 1037, "Enter New Accounts Payable"},
                                              {3, 1038, "Enter payments of accounts payable"},
                                              {4, 3216, "Bank reconciliation"},
                                              {4, 3214, "Account transfer"},
                                              {5, 3302, "Income Statement"},
                                              {5, 3301, "Balance Sheet"},
                                              {6, 4000, "Chart Of Accounts"},
                                              {6, kLCmdPreferences, "Settings"},
                                              {7, 3019, "Mileage List"},
                                              {7, 3018, "Vehicle List"},
                                              {0, 0, nullptr}};

// To-Do rows shared by the four tables below. They carry topic number 0, so a table using them
// needs "To-Do" as its first title; the last row has no comma, which the using table supplies.
#define QM_TODO                                                                                          \
  {0, 1041, "Create first invoice"}, {0, 1042, "Configuration options"}, {0, 4031, "Back up data"},     \
      {0, 4036, "Run recurring orders"}, {0, 4021, "Run recurring invoices"}, {0, 4022, "Run statements"}

const char* const kSalesTopics[] = {"To-Do",         "Simple sale", "Quotes", "Invoices", "Invoice items",
                                    "Customers",     "Sales reports", nullptr};
const LExplorerBarLinkRow kSalesLinks[] = {QM_TODO,
                                           {1, 1039, "Enter non-invoiced cash sale"},
                                           {2, 1033, "Create New Quote"},
                                           {2, 1032, "Create new sales order"},
                                           {2, 3033, "View or convert quotes"},
                                           {3, 1001, "Create New Invoice"},
                                           {3, 1002, "Apply customer payment"},
                                           {3, 3001, "View invoices"},
                                           {4, 3022, "Add new item"},
                                           {4, 3004, "View items"},
                                           {5, 3021, "Add new customer"},
                                           {5, 3002, "View customers"},
                                           {6, 4001, "Unpaid Accounts Report"},
                                           {6, 3302, "Income Statement"},
                                           {0, 0, nullptr}};
const char* const kPurchasesTopics[] = {"To-Do",     "Enter payments",    "Accounts payable", "Orders",
                                        "Suppliers", "Purchases reports", nullptr};
const LExplorerBarLinkRow kPurchasesLinks[] = {QM_TODO,
                                               {1, 3202, "Enter payments of direct payments"},
                                               {1, 1038, "Enter payments of accounts payable"},
                                               {2, 1037, "Enter New Accounts Payable"},
                                               {2, 3009, "View accounts payable"},
                                               {3, 1035, "Create New Purchase Order"},
                                               {4, 3023, "Add new supplier"},
                                               {4, 3007, "View supplier list"},
                                               {5, 4011, "Accounts Payable Report"},
                                               {5, 3302, "Income Statement"},
                                               {0, 0, nullptr}};
const char* const kBankingTopics[] = {"To-Do", "Banking", "Reports", nullptr};
const LExplorerBarLinkRow kBankingLinks[] = {QM_TODO,
                                             {1, 3216, "Bank reconciliation"},
                                             {1, 3214, "Account transfer"},
                                             {2, 3302, "Income Statement"},
                                             {2, 3301, "Balance Sheet"},
                                             {2, 3305, "Account Enquiry"},
                                             {0, 0, nullptr}};
const char* const kReportsTopics[] = {"To-Do", "Reports", nullptr};
const LExplorerBarLinkRow kReportsLinks[] = {QM_TODO,
                                             {1, 3301, "Balance Sheet"},
                                             {1, 3303, "Chart Of Accounts"},
                                             {1, 3302, "Income Statement"},
                                             {1, 4013, "Income Statement Analysis"},
                                             {1, 3305, "Account Enquiry"},
                                             {1, 3306, "Cash Flow Statement"},
                                             {1, 3307, "Trial Balance"},
                                             {1, 4001, "Unpaid Accounts Report"},
                                             {1, 4002, "Invoices Report"},
                                             {1, 4033, "Quotes Report"},
                                             {1, 4007, "Orders Report"},
                                             {1, 4003, "Sales Invoice Payment Report"},
                                             {1, 4004, "Salesperson Report"},
                                             {1, 4005, "Item Sales Report"},
                                             {1, 4018, "Items Per Customer"},
                                             {1, 4016, "Customers Report"},
                                             {1, 4017, "Customer Sales Report"},
                                             {1, 4008, "Inventory Report"},
                                             {1, 4012, "Reconciliation Report"},
                                             {1, 4015, "Sales Tax Report"},
                                             {1, 4011, "Accounts Payable Report"},
                                             {1, 4014, "Payments Of Accounts Payable Report"},
                                             {1, 4010, "Consolidated Reports"},
                                             {1, 4019, "Mileage Reports"},
                                             {1, 4051, "Accounts Receivable Aging Report"},
                                             {1, 4052, "Budget Reports"},
                                             {1, 4053, "Custom Reports"},
                                             {0, 0, nullptr}};

}  // namespace

// Bar numbers without a case of their own, 300 and 305 among them, get the accounts titles. The
// cases must match those of LMainExplorerBarLinks, since link rows refer to titles by index.
const char* const* LMainExplorerBarTopics(int bar) {
  switch (bar) {
    case 301: return kSalesTopics;
    case 302: return kPurchasesTopics;
    case 303: return kBankingTopics;
    case 304: return kReportsTopics;
    default: return kAccountsTopics;
  }
}

const LExplorerBarLinkRow* LMainExplorerBarLinks(int bar) {
  switch (bar) {
    case 301: return kSalesLinks;
    case 302: return kPurchasesLinks;
    case 303: return kBankingLinks;
    case 304: return kReportsLinks;
    default: return kAccountsLinks;
  }
}

// The order matters: topics come before links, which are filed by topic index, and the open states
// and the scroll view binding come before the first FitColumn.
bool LExplorerBar::Create(LWindow* window, int barNumber, const char* const* topics, const LExplorerBarLinkRow* links,
                          const LPixelRect& rect) {
  if (!window || !window->m_view) return false;
  m_window = window;
  m_bar = barNumber;
  // Fonts are created in pixels, so the sizes are multiplied by the backing scale: at scale 2 the
  // title font is 26 and the link font 28. A scale below 1 counts as 1.
  const double s = std::max(1.0, window->GetBackingScaleFactor());
  m_titleFont.CreateFont("", true, false, 0, static_cast<float>(13 * s));
  m_linkFont.CreateFont("", false, false, 0, static_cast<float>(14 * s));
  m_topics.clear();
  // Each topic takes two consecutive numbers, title first: topic 0 gets 550 and 551, topic 1 gets
  // 552 and 553.
  int nextId = 550;
  for (const char* const* t = topics; t && *t; ++t) {
    LExplorerBarTopic topic;
    topic.title = *t;
    topic.titleId = nextId++;
    topic.triangleId = nextId++;
    m_topics.push_back(std::move(topic));
  }
  for (const LExplorerBarLinkRow* row = links; row && row->title; ++row) {
    // A row whose topic number has no title is dropped, which also keeps the index into m_topics
    // below in range.
    if (row->topic < 0 || row->topic >= static_cast<int>(m_topics.size())) continue;
    LExplorerBarLink link;
    link.title = LShortString(row->title).c_str();
    link.command = row->command;
    m_topics[row->topic].links.push_back(std::move(link));
  }
  LShortString section;
  LFormatShortText(section, "ExplorerBar%d", m_bar);
  for (size_t k = 0; k < m_topics.size(); ++k) {
    LShortString key, value;
    LFormatShortText(key, "Topic%d", static_cast<int>(k));
    (void)LGetSetting(section.c_str(), key.c_str(), "0", &value);
    // The setting records "closed", so the default "0" and any text other than exactly "1" leave
    // the topic open.
    m_topics[k].open = strcmp(value.c_str(), "1") != 0;
  }
  LCustomCocoaScrollView* scroll = LCreateScrollingPaintControl(window, barNumber, this, rect, std::max(1, rect.width),
                                                                std::max(1, rect.height));
  if (!scroll) return false;
  scroll->SetHasScrollers(kLVerticalScroller);
  // FitColumn sets the scrolled size only while the bar is bound, so the binding has to come
  // first.
  BindToScrollView(window, scroll, scroll->DocumentView());
  FitColumn();
  return true;
}

// The scroll view stops reporting to the bar; the paint control's own end detaches its view.
LExplorerBar::~LExplorerBar() { Unbind(); }

// Does nothing before Create has stored the window. The control is moved first so that FitColumn
// measures the new frame.
void LExplorerBar::Place(const LPixelRect& rect) {
  if (!m_window) return;
  LSetControlRect(m_window, m_bar, rect);
  FitColumn();
}

// Works in up to two passes, because whether the scroller takes up width depends on a height that
// is known only after a layout. While the bar is unbound it stops after the first pass and leaves
// the scroll state alone.
void LExplorerBar::FitColumn() {
  int x = 0, y = 0, width = m_pixelWidth, height = m_pixelHeight;
  if (IsBound()) GetFrame(&x, &y, &width, &height);
  Layout(width);
  if (!IsBound()) return;
  // The column is too tall, so it is laid out again without the scroller's width, which is given
  // in points and scaled to pixels here. The narrower links may wrap onto more lines, hence the
  // fresh m_laidOutHeight used below.
  if (m_laidOutHeight > height) {
    const double s = m_window ? m_window->GetBackingScaleFactor() : 1.0;
    Layout(std::max(1, width - static_cast<int>(std::lround(LCustomCocoaScrollView::kScrollerWidth * s))));
  }
  SetScrollSize(m_laidOutWidth, m_laidOutHeight);
  // After a topic closes or the bar grows, the old offset may lie past the end. With a column of
  // 600 in a bar of 400, an offset of 250 is pulled back to 200; a column that fits goes back to
  // 0.
  if (m_y > 0 && m_y > m_laidOutHeight - height) ScrollToY(std::max(0, m_laidOutHeight - height));
}

// Scrolling needs no new layout, because the stored rectangles are relative to the column and not
// to its visible part.
void LExplorerBar::OnScroll(int, int) {
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Hidden topics are written too, so the index in each key stays equal to the position in m_topics.
void LExplorerBar::SaveState() {
  LShortString section;
  LFormatShortText(section, "ExplorerBar%d", m_bar);
  for (size_t k = 0; k < m_topics.size(); ++k) {
    LShortString key;
    LFormatShortText(key, "Topic%d", static_cast<int>(k));
    (void)LSetCurrentUserSetting(section.c_str(), key.c_str(), m_topics[k].open ? "0" : "1");
  }
}

// The count rises with each call, even when there is no view to repaint. Layout runs before the
// repaint request so that OnPaint finds current rectangles.
void LExplorerBar::Redraw() {
  ++m_redraws;
  FitColumn();
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// An index out of range, or a topic already in the requested state, returns false without a
// redraw. Hiding leaves the open flag untouched, so a topic shown again comes back open or closed
// as it was.
bool LExplorerBar::ShowTopic(int topic, bool hide) {
  if (topic < 0 || topic >= static_cast<int>(m_topics.size()) || m_topics[topic].shown == !hide) return false;
  m_topics[topic].shown = !hide;
  Redraw();
  return true;
}

// Applies to each link that carries the command, in whatever topic, and redraws once at the end. A
// link needs changing when its shown flag equals hide: shown and to be hidden, or hidden and to be
// shown.
bool LExplorerBar::ShowLink(int command, bool hide) {
  bool changed = false;
  for (LExplorerBarTopic& topic : m_topics)
    for (LExplorerBarLink& link : topic.links)
      if (link.command == command && link.shown == hide) {
        link.shown = !hide;
        changed = true;
      }
  if (changed) Redraw();
  return changed;
}

// A null text becomes an empty title. The changed title no longer equals measuredTitle, so the
// layout inside Redraw measures the link again.
void LExplorerBar::SetLinkText(int command, const char* text) {
  for (LExplorerBarTopic& topic : m_topics)
    for (LExplorerBarLink& link : topic.links)
      if (link.command == command) link.title = LShortString(text ? text : "").c_str();
  Redraw();
}

// An index out of range is ignored. The new state is saved at once and does not wait for a later
// SaveState.
void LExplorerBar::ToggleTopic(int topic) {
  if (topic < 0 || topic >= static_cast<int>(m_topics.size())) return;
  m_topics[topic].open = !m_topics[topic].open;
  SaveState();
  Redraw();
}

// Returns the first match in topic order, hidden or disabled links included, or null. The pointer
// refers into m_topics and stays good until Create fills the topics again.
const LExplorerBarLink* LExplorerBar::FindLink(int command) const {
  for (const LExplorerBarTopic& topic : m_topics)
    for (const LExplorerBarLink& link : topic.links)
      if (link.command == command) return &link;
  return nullptr;
}

// Needs the link shown and its topic both shown and open. The enabled state and the scroll
// position play no part, so a link scrolled out of view still counts as visible.
bool LExplorerBar::IsLinkVisible(int command) const {
  for (const LExplorerBarTopic& topic : m_topics)
    for (const LExplorerBarLink& link : topic.links)
      if (link.command == command && link.shown && topic.shown && topic.open) return true;
  return false;
}

// Walks down the column with top as the running y and stores positions as it goes. Hidden topics,
// hidden links and the links of closed topics keep their old rectangles, so every reader must test
// those flags before using one.
void LExplorerBar::Layout(int width) {
  // Without a window, a character cell of 8 by 17 pixels is assumed.
  const double w = m_window ? m_window->m_charWidthPixels : 8, h = m_window ? m_window->m_charHeightPixels : 17;
  const int column = N(w);
  // The maximum keeps the width from going negative: with a character width of 8 the indent is 30,
  // so a bar of 200 leaves 170 for text and a bar of 20 leaves 0.
  const int textWidth = std::max(width, N(3.75 * w)) - N(3.75 * w);
  int top = N(h);
  for (LExplorerBarTopic& topic : m_topics) {
    if (!topic.shown) continue;
    // The panel begins a quarter of a line above the title. The same offset ends the previous
    // panel at blockBottom, so neighbouring panels meet without a gap.
    topic.blockTop = top - N(0.25 * h);
    topic.triangleX = column;
    topic.triangleY = top;
    topic.triangleSize = N(0.9 * h);
    topic.titleX = column + topic.triangleSize + N(0.3 * w);
    topic.titleY = top;
    topic.titleWidth = std::max(width - column - topic.triangleSize, 0);
    // The title's height depends on its text alone, not on the bar's width, so it is measured once
    // and again only after the title changes.
    if (topic.measuredHeight < 0 || topic.measuredTitle != topic.title) {
      float tw = 0, th = 0;
      LMeasureText(m_titleFont, topic.title.c_str(), 0, 0, 0, 0, LDrawTextFormat{}, &tw, &th);
      topic.measuredTitle = topic.title;
      topic.measuredHeight = static_cast<int>(std::ceil(th));
    }
    // With a cell height of 17 the triangle is 15 pixels, so a title measured at 14 still gets a
    // row of 15, and the next item starts 9 pixels below it.
    topic.titleHeight = std::max(topic.triangleSize, topic.measuredHeight);
    top += topic.titleHeight + N(0.5 * h);
    if (topic.open) {
      for (LExplorerBarLink& link : topic.links) {
        if (!link.shown) continue;
        // The wrapping width is part of the cache test below, since the same title can need more
        // lines in a narrower bar. It is kept at 1 or more for bars narrower than the indent.
        const int wrapAt = std::max(1, textWidth);
        if (link.measuredAt != wrapAt || link.measuredTitle != link.title) {
          LDrawTextFormat format;
          format.wrap = 1;
          float lw = 0, lh = 0;
          // The height limit of a million pixels is there so that a title wrapped onto many lines
          // is measured in full. Sizes are rounded up so that no fraction of a pixel is lost.
          LMeasureText(m_linkFont, link.title.c_str(), 0, 0, static_cast<float>(wrapAt), 1e6f, format, &lw, &lh);
          link.width = static_cast<int>(std::ceil(lw));
          link.height = static_cast<int>(std::ceil(lh));
          link.measuredTitle = link.title;
          link.measuredAt = wrapAt;
        }
        link.x = topic.titleX;
        link.y = top;
        top += link.height + N(0.59 * h);
      }
      // Extra space below the links of an open topic: with a cell height of 17 this is 17 - 9 = 8
      // pixels.
      top += N(h) - N(0.5 * h);
    }
    topic.blockBottom = top - N(0.25 * h);
  }
  m_laidOutWidth = width;
  m_laidOutHeight = top + N(0.59 * h);
}

// Draws only from the rectangles of the last Layout and changes none of them. The background
// covers the larger of bar and column, so a short column leaves no unpainted strip below it.
void LExplorerBar::OnPaint(LPaintContext& c) {
  // The document is drawn whole, in its own pixels; the scroll view shows its visible part.
  const int width = m_laidOutWidth, height = std::max(m_pixelHeight, m_laidOutHeight);
  c.FillGradientRect(Rgb16(0xDF00, 0xE400, 0xEA00), Rgb16(0x9C00, 0x9C00, 0x9C00), 0, 0, 0, width, height);
  const int side = N(m_window ? m_window->m_charWidthPixels : 8);
  for (const LExplorerBarTopic& topic : m_topics) {
    if (!topic.shown) continue;
    c.FillRect(LGuiSolidBrush(Rgb16(0xF600, 0xF600, 0xF600)), static_cast<float>(side),
               static_cast<float>(topic.blockTop), static_cast<float>(width - 2 * side),
               static_cast<float>(topic.blockBottom - topic.blockTop));
    // The disclosure triangle: pointing down while open, right while closed.
    const int size = topic.triangleSize, x0 = topic.triangleX, y0 = topic.triangleY;
    const LGuiSolidBrush grey(Rgb16(0x6000, 0x6000, 0x6000));
    // The triangle is built from one-pixel strips, each two pixels shorter than the one before.
    // For size 15, i runs from 0 to 6 and the strips shrink from 15 to 3, as rows going down when
    // open or columns going right when closed.
    for (int i = 0; i < size / 2; ++i) {
      if (topic.open)
        c.FillRect(grey, static_cast<float>(x0 + i), static_cast<float>(y0 + size / 4 + i),
                   static_cast<float>(size - 2 * i), 1);
      else
        c.FillRect(grey, static_cast<float>(x0 + size / 4 + i), static_cast<float>(y0 + i), 1,
                   static_cast<float>(size - 2 * i));
    }
    // Font and colour are state of the paint context and the links below change both, so they are
    // set again for each topic.
    c.m_font = m_titleFont;
    c.m_textColor = Rgb16(0x2000, 0x2000, 0x2000);
    c.DrawFormattedText(topic.title.c_str(), 0, 1, 0, 3, static_cast<float>(topic.titleX),
                        static_cast<float>(topic.titleY), static_cast<float>(std::max(1, width - topic.titleX - side)),
                        static_cast<float>(topic.titleHeight), true);
    if (!topic.open) continue;
    c.m_font = m_linkFont;
    for (const LExplorerBarLink& link : topic.links) {
      if (!link.shown) continue;
      // Disabled is tested before hovered, so a link that is disabled while the pointer rests on
      // it turns grey at once. Hover is kept as a command number, so links sharing a command light
      // up together.
      c.m_textColor = !link.enabled ? Rgb16(0x8C00, 0x8C00, 0x8C00)
                      : link.command == m_hovered ? Rgb16(0, 0, 0) : Rgb16(0, 0, 0xEE00);
      c.DrawFormattedText(link.title.c_str(), 0, 0, 1, 3, static_cast<float>(link.x), static_cast<float>(link.y),
                          static_cast<float>(std::max(1, width - link.x - side)), static_cast<float>(link.height + 2),
                          true);
    }
  }
}

// The enabled test must not be null, while offReason may be. Only a change of enabled state causes
// a redraw; a new reason alone needs none, because reasons appear only in the tool tip.
void LExplorerBar::SetCommandStates(bool (*enabled)(int command), const char* (*offReason)(int command)) {
  bool changed = false;
  for (LExplorerBarTopic& topic : m_topics)
    for (LExplorerBarLink& link : topic.links) {
      // A link with command 0 has nothing to ask about and stays enabled, though OnLButtonUp posts
      // no command for it.
      const bool on = link.command == 0 || enabled(link.command);
      changed |= on != link.enabled;
      link.enabled = on;
      // The reason is fetched only for a disabled link and cleared once the link is enabled, so an
      // old explanation does not linger. A null reason is stored as empty text, which shows no
      // tip.
      const char* reason = !on && offReason ? offReason(link.command) : nullptr;
      link.offReason = reason ? reason : "";
    }
  if (changed) Redraw();
}

// Only the measured text rectangle counts, not the whole row. Right and bottom edges are
// exclusive: a link at x 25 with width 100 takes x from 25 to 124. With m_y at 200, a pointer at y
// 50 is tested at 250.
const LExplorerBarLink* LExplorerBar::AnyLinkAt(int x, int y) const {
  y += m_y;  // the pointer in the visible area, moved into the column
  for (const LExplorerBarTopic& topic : m_topics) {
    if (!topic.shown || !topic.open) continue;
    for (const LExplorerBarLink& link : topic.links)
      if (link.shown && x >= link.x && x < link.x + link.width && y >= link.y && y < link.y + link.height) return &link;
  }
  return nullptr;
}

// Returns -1 both over no link and over a disabled one; callers that must tell these apart use
// AnyLinkAt.
int LExplorerBar::LinkAt(int x, int y) const {
  const LExplorerBarLink* link = AnyLinkAt(x, y);
  return link && link->enabled ? link->command : -1;
}

// Acts only when the text changes, so the tip stays where it first appeared while the pointer
// moves within one link, and repeated empty texts cost nothing.
void LExplorerBar::ShowToolTip(const std::string& text, int x, int y) {
  if (text == m_toolTipText || !m_window) return;
  m_toolTipText = text;
  int sx = 0, sy = 0, fx = 0, fy = 0, fw = 0, fh = 0;
  m_window->GetWindowPosition(&sx, &sy);
  if (IsBound()) GetFrame(&fx, &fy, &fw, &fh);
  const int below = static_cast<int>(std::lround(20 * m_window->GetBackingScaleFactor()));
  // The position adds up the window's position, the bar's frame in the window and the pointer in
  // the bar. The tip opens 20 points below the pointer, which is 40 pixels at scale 2.
  LShowToolTipAt(m_window, &m_toolTip, text.c_str(), sx + fx + x, sy + fy + y + below);
}

// The whole title row counts, from the triangle's left edge to the column's right edge. The result
// is an index into m_topics with hidden topics counted, as ToggleTopic expects, or -1.
int LExplorerBar::TopicAt(int x, int y) const {
  y += m_y;
  for (size_t k = 0; k < m_topics.size(); ++k) {
    const LExplorerBarTopic& topic = m_topics[k];
    if (!topic.shown) continue;
    if (x >= topic.triangleX && y >= topic.titleY && y < topic.titleY + topic.titleHeight && x < m_laidOutWidth)
      return static_cast<int>(k);
  }
  return -1;
}

void LExplorerBar::OnMouseMove(int x, int y) {
  m_hovered = LinkAt(x, y);
  // Looked up separately because LinkAt gives -1 over a disabled link, the one kind that shows a
  // tool tip.
  const LExplorerBarLink* link = AnyLinkAt(x, y);
  ShowToolTip(link && !link->enabled ? link->offReason : "", x, y);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Clears hover and tool tip but keeps the pressed item, so a press that leaves the bar and comes
// back can still complete as a click.
void LExplorerBar::OnMouseLeave() {
  m_hovered = -1;
  ShowToolTip("", 0, 0);
  if (m_paintView) m_paintView->SetNeedsDisplay();
}

// Only remembers what was pressed; OnLButtonUp does the work. A link takes precedence, so at most
// one of the two fields is set.
void LExplorerBar::OnLButtonDown(int x, int y) {
  m_downLink = LinkAt(x, y);
  m_downTopic = m_downLink < 0 ? TopicAt(x, y) : -1;
}

// A click counts only if the button is released over the item it was pressed on, so dragging away
// cancels it. The tests for >= 0 matter because -1 on both sides would otherwise compare equal.
void LExplorerBar::OnLButtonUp(int x, int y) {
  const int link = LinkAt(x, y), topic = link < 0 ? TopicAt(x, y) : -1;
  if (link >= 0 && link == m_downLink && m_window && link != 0) m_window->QueueCommand(link);
  if (topic >= 0 && topic == m_downTopic) ToggleTopic(topic);
  // Forgets the press whatever happened, so a later release without its own press does nothing.
  m_downLink = m_downTopic = -1;
}
