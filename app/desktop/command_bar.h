#pragma once
// The main window's command bar: one drawn control across the top of the window with a strip of
// tabs (the home tabs), the large buttons of the current tab with their icons and captions, the
// help button at the right end of the strip and the share icons beside it. Choosing a tab sends
// its command to the window at once; a button posts its command; a drop-down button posts its
// command on the press and pops the menu that the registered menu source gives for it; buttons
// that do not fit leave the row for the overflow menu. Tooltips name the keyboard shortcut of
// the button's command ("Invoice ... (Ctrl+N)").
//
// Units: s is the window's backing scale (at least 1), cw and ch the window's character width
// and height in pixels; every position is a pixel of the control, y downwards.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/color.h"
#include "graphics/font.h"
#include "graphics/image.h"
#include "ui/controls/controls.h"
#include "ui/controls/views.h"
#include "ui/window/menus.h"
#include "ui/window/timer_owner.h"

class LWindow;

// One button of a tab's table: kind 0 plain, 16 drop-down, 6 separator (the other kinds give
// the toggles, split buttons and gaps of the style table).
struct LToolBarItem {
  uint8_t kind;
  int command;
  int image;
  const char* caption;
  const char* tooltip;
};

// One tab of the bar's table; the table ends with an entry whose title is null.
struct LToolBarTabEntry {
  int command;
  const char* title;
  const LToolBarItem* buttons;
  int count;
};

// The menu a drop-down button pops (the Reports menu for 103, the View menus for 3000, 5001 and
// 5002), or null for none. The menu stays the source's.
using LCommandBarMenuSource = LMenu* (*)(int command);
void SetCommandBarMenuSource(LCommandBarMenuSource source);

// The main window's tab table (six tabs, 1300 to 1305), with "VAT Returns" on the Accounts tab
// where the country is GB.
const LToolBarTabEntry* LMainCommandBarTabs(bool greatBritain);

// Button styles.
enum : uint32_t {
  kLBarPlain = 1,
  kLBarToggle = 2,
  kLBarRadio = 4,
  kLBarSplit = 8,
  kLBarDropDown = 16,
  kLBarSeparator = 32,
  kLBarGap = 64,
};
uint32_t LCommandBarStyleOfKind(uint8_t kind);

struct LTabbedToolBarButton {
  virtual ~LTabbedToolBarButton() = default;
  int command = 0;
  int secondCommand = 0;
  int image = 0;
  std::string caption, tooltip;
  int x = 0, width = 0, top = 0, height = 0;
  LGuiCocoaImage icon;
  bool iconLoaded = false;
  uint32_t style = kLBarPlain;
  bool hovered = false, pressed = false, arrowPressed = false, tooltipShown = false, enabled = true, shown = false,
       hidden = false, compact = false, clicked = false, checked = false, greyed = false;
  uint32_t shortcut = 0;
  std::string shortcutName;
  bool Inside(int px, int py) const { return px >= x && px < x + width && py >= top && py < top + height; }
};

struct LTabbedToolBarTab {
  enum : uint8_t { kHiddenForRoom = 1, kNeverShown = 2, kDisabled = 8, kMayHide = 16, kPressed = 32 };
  int command = 0;
  std::string title;
  std::string tooltip;
  std::vector<std::unique_ptr<LTabbedToolBarButton>> buttons;
  int x = 0, width = 0, shrink = 0;
  uint8_t flags = 0;
  bool Shown() const { return !(flags & (kHiddenForRoom | kNeverShown)); }
};

struct LTabbedToolBarShareIcon {
  int command = 0;
  int image = 0;
  int xOffset = 0, yOffset = 0;
  bool hovered = false, pressed = false, enabled = true;
  std::unique_ptr<LGuiCocoaImage> icon;  // loaded on the first paint
  std::string label;
};

class LTabbedToolBarPrivate : public LPaintControl, public LTimerOwner {
 public:
  static constexpr int kFeedbackTimer = 1;
  static constexpr int64_t kFeedbackMs = 300;

  LTabbedToolBarPrivate() = default;
  ~LTabbedToolBarPrivate() override;

  // Builds the bar: a never-shown first record "File", one record per table entry (its buttons,
  // then the suite button 98, a flexible gap and the hidden overflow button), the control's view
  // with the control ID, the fonts, the share icons and the shortcuts. False without a window.
  bool Create(LWindow* window, const LToolBarTabEntry* tabs, const LShortcutRow* shortcuts, int shortcutCount,
              int controlId);
  // Every button with the command gets it as its second command.
  void SetMenuCommand(int command);
  // Places the control at (0, *y) across width and adds its height to *y.
  void Relayout(int* y, int width);
  // Makes the record current and sends its command (records 1 to 6 are the home tabs 0 to 5).
  void SelectTab(int index);
  // The current record made current without a command (the window switched tab itself).
  void SetCurrentTab(int index);
  bool FindButton(int command, int* tab, int* button) const;
  void SetShortcuts(const LShortcutRow* shortcuts, int count);
  void ShowShareIcons();
  void HideShareIcons();
  // Enables each button and share icon whose command the test accepts and disables the others
  // (drawn grey, no press); redraws when something changed.
  void SetCommandStates(bool (*enabled)(int command));
  void OnScaleChanged();

  // ---- Metrics and layout (recomputed at each paint) ----
  void ComputeMetrics();
  // Tabs, share area and the current row, as each paint and each mouse event lays them out.
  void LayOut();
  void LayoutTabs();
  void LayoutShareArea();
  void LayoutButtons();
  int MeasureButton(const LTabbedToolBarButton& button);

  // ---- Paint-control operations ----
  void OnPaint(LPaintContext& context) override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override { OnLButtonDown(x, y); }
  void OnLButtonUp(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  void OnMouseLeave() override { ResetHover(); }
  void OnBackingScaleChanged(double) override { OnScaleChanged(); }
  void OnSize(int, int) override { LayOut(); }
  void OnTimer(int timerId) override;
  void ResetHover();

  // ---- Queries ----
  double Scale() const;
  int ControlId() const { return m_id; }
  int CurrentTab() const { return m_current; }
  int StripHeight() const { return m_stripHeight; }
  int ButtonRowHeight() const { return m_rowHeight; }
  int Height() const { return m_stripHeight + m_rowHeight; }
  std::vector<LTabbedToolBarTab>& Tabs() { return m_tabs; }
  LTabbedToolBarTab& Current() { return m_tabs[m_current]; }
  bool ShareIconsShown() const { return m_shareShown; }
  const std::vector<LTabbedToolBarShareIcon>& ShareIcons() const { return m_share; }
  int ShareRight() const { return m_shareRight; }
  int ShareTop() const { return m_shareTop; }
  int IconBox() const { return m_box; }
  int HelpX() const { return m_helpX; }
  int HelpY() const { return m_helpY; }
  int TabAreaWidth() const { return m_tabAreaWidth; }
  const std::string& ToolTipShown() const { return m_toolTipText; }
  LMenu& ShareMenu() { return m_shareMenu; }
  // The entries the overflow menu would hold: command and caption.
  std::vector<std::pair<int, std::string>> OverflowEntries();

 private:
  void LoadImages();
  void DrawTab(LPaintContext& c, const LTabbedToolBarTab& tab, int look);
  void DrawButton(LPaintContext& c, LTabbedToolBarButton& b);
  void DrawFrame(LPaintContext& c, const LTabbedToolBarButton& b, bool pressed);
  void DrawArrow(LPaintContext& c, int cx, int cy);
  void SetToolTip(const std::string& text, int x, int y);
  void PopOverflowMenu();
  void Send(int command, bool now);
  int TitleWidth(const LTabbedToolBarTab& tab);
  int TextWidth(const LGuiFont& font, const std::string& text);
  int Cw(double v) const;

  LWindow* m_window = nullptr;
  int m_id = 0;
  std::vector<LTabbedToolBarTab> m_tabs;
  LGuiFont m_tabFont, m_buttonFont;
  int m_current = 1;
  int m_hoveredTab = -1;
  int m_pressedTab = -1;
  int m_stripHeight = 25, m_tabTop = 2, m_tabHeight = 23, m_minTabWidth = 55, m_tabGap = 0, m_rowHeight = 50;
  int m_box = 16, m_margin = 4;
  int m_helpX = 0, m_helpY = 0;
  bool m_helpHovered = false, m_helpPressed = false, m_helpInside = false, m_helpTipShown = false;
  int m_tabAreaWidth = 0;
  LTabbedToolBarButton* m_pressedButton = nullptr;
  std::vector<LTabbedToolBarShareIcon> m_share;
  bool m_shareShown = true, m_shareWanted = true, m_shareHiddenForRoom = false;
  int m_shareRight = 0, m_shareTop = 0, m_shareWidth = 0, m_shareHovered = -1, m_sharePressed = -1;
  double m_shareScale = 1.0;
  LMenu m_shareMenu;
  LGuiCocoaImage m_helpImage;
  LToolTip m_toolTip;
  std::string m_toolTipText;
  int64_t m_overflowClosedMs = -1000;
  bool m_mouseDown = false;
};

