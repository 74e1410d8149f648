#pragma once
// LExplorerBar: the left strip of the main window's home page, a column of topics, each a title
// with a disclosure triangle and, while the topic is open, a list of links. A link is a command
// of the window: a click posts its command exactly as a menu item would. Topics and links can be
// hidden by the data of the business (the home page's visibility rules); a change redraws the
// bar, an unchanged request does nothing. Each bar remembers which topics are open under the
// current user's settings "ExplorerBar<bar number>"/"Topic<index>" ("1" closed, anything else or
// nothing open), written whenever a topic is toggled and when the bar is saved.
//
// The bar is one drawn control in a scroll view: triangles, titles and links are drawn and
// hit-tested by the bar itself, and a column taller than the bar's place scrolls. Sizes follow the window's character cell (w, h: its character width and height in
// pixels; n() rounds to the nearest whole pixel).
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "ui/controls/controls.h"
#include "ui/controls/views.h"

class LWindow;

struct LExplorerBarLinkRow {
  int topic;
  int command;
  const char* title;  // null ends the table
};

struct LExplorerBarLink {
  std::string title;
  int command = 0;
  bool shown = true;
  bool enabled = true;  // its command is enabled: drawn as a link, takes clicks
  std::string offReason;  // while disabled: why, the tool tip over it
  // Laid out: the text rectangle (pixels of the bar).
  int x = 0, y = 0, width = 0, height = 0;
  // The title and the wrapping width it was last measured at (-1: never): a layout measures again
  // only a link whose title or width changed.
  std::string measuredTitle;
  int measuredAt = -1;
};

struct LExplorerBarTopic {
  std::string title;
  int triangleId = 0, titleId = 0;
  bool shown = true;
  bool open = true;
  std::vector<LExplorerBarLink> links;
  int triangleX = 0, triangleY = 0, triangleSize = 0;
  int titleX = 0, titleY = 0, titleWidth = 0, titleHeight = 0;
  int blockTop = 0, blockBottom = 0;
  std::string measuredTitle;  // the title its height was last measured for
  int measuredHeight = -1;
};

class LExplorerBar : public LPaintControl, public LScrollView {
 public:
  LExplorerBar() = default;
  ~LExplorerBar() override;

  // Creates the bar's view in the window with the bar number as control ID at the rectangle,
  // its topics (titles ended by a null) and links; reads the saved open state. False without
  // a window.
  bool Create(LWindow* window, int barNumber, const char* const* topics, const LExplorerBarLinkRow* links,
              const LPixelRect& rect);
  // Writes "Topic%d" of every topic.
  void SaveState();
  // hide true hides a shown item, false shows a hidden one; true when something changed (the
  // bar is then laid out and redrawn).
  bool ShowTopic(int topic, bool hide);
  bool ShowLink(int command, bool hide);
  void SetLinkText(int command, const char* text);
  // Enables each link whose command the test accepts and disables the others (drawn grey, no
  // hover, no click, with offReason's text of the command as the tool tip over it when one is
  // given); redraws when something changed.
  void SetCommandStates(bool (*enabled)(int command), const char* (*offReason)(int command) = nullptr);
  // The tool tip shown now over a disabled link; empty when none is.
  const std::string& ToolTipText() const { return m_toolTipText; }
  // Toggles a topic (as a click on its triangle or title does) and saves the state.
  void ToggleTopic(int topic);

  int BarNumber() const { return m_bar; }
  const std::vector<LExplorerBarTopic>& Topics() const { return m_topics; }
  const LExplorerBarLink* FindLink(int command) const;
  bool IsLinkVisible(int command) const;
  int HoveredLink() const { return m_hovered; }
  int LaidOutHeight() const { return m_laidOutHeight; }
  // Counts the redraws the bar asked for (tests check that unchanged requests cause none).
  int RedrawRequests() const { return m_redraws; }

  void Layout(int width);
  void OnPaint(LPaintContext& context) override;
  // Places the bar at a pixel rectangle of the window and lays it out there: the column as wide as
  // the bar, less the vertical scroller when the column is taller than the bar.
  void Place(const LPixelRect& rect);
  void OnSize(int width, int height) override { FitColumn(); }
  void OnScroll(int x, int y) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;

 private:
  void Redraw();
  // Lays the column out for the bar's present size and sizes the scrolled area to it.
  void FitColumn();
  int LinkAt(int x, int y) const;
  // The link under the pointer, enabled or not; null over none.
  const LExplorerBarLink* AnyLinkAt(int x, int y) const;
  // Shows text as the tool tip at the pointer (bar pixels); an empty text hides it.
  void ShowToolTip(const std::string& text, int x, int y);
  int TopicAt(int x, int y) const;

  LWindow* m_window = nullptr;
  int m_bar = 0;
  std::vector<LExplorerBarTopic> m_topics;
  LGuiFont m_titleFont, m_linkFont;
  int m_hovered = -1;
  int m_downLink = -1, m_downTopic = -1;
  int m_laidOutWidth = 0, m_laidOutHeight = 0;
  int m_redraws = 0;
  LToolTip m_toolTip;
  std::string m_toolTipText;
};

// The main window's six bars (300 to 305): topic titles and link tables.
const char* const* LMainExplorerBarTopics(int bar);
const LExplorerBarLinkRow* LMainExplorerBarLinks(int bar);
