#pragma once
// LHeadlessBackend: the backend without a display, for tests and for machines with no screen.
//
// - Time is virtual: NowMs starts at 0 and moves only when the loop is idle, jumping straight to
//   the next timer or to the end of a timed wait. Nothing sleeps for real, except an untimed wait
//   with nothing scheduled, which blocks on the main queue's eventfd for work from real threads.
// - Input is scripted: the driver (platform/backend/headless/headless_driver.h) queues events; the loop hands
//   them to the window peers' clients one per turn, as a screen would.
// - A modal loop that runs out of work takes the next scripted step; when there is none, the
//   window was not expected: the unscripted-modal handler reports it and the loop ends with
//   kModalAbandoned, so a test fails instead of hanging.
// - Screens are virtual, at any scale (1x and 2x in the tests).
//
// Main thread only, except the queue's Post.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/formats/rich_text.h"
#include "platform/backend/backend.h"
#include "platform/backend/choice_peer.h"
#include "platform/backend/list_peer.h"
#include "platform/backend/main_queue.h"
#include "platform/backend/menu_peer.h"
#include "platform/backend/peer_types.h"
#include "platform/backend/toolbar_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"

class LHeadlessWindowPeer;
class LHeadlessViewPeer;

struct LHeadlessInput {
  enum Kind { kKeyDown, kKeyUp, kModifiers, kClose, kMouseDown, kFocus, kUnfocus, kFrame,
              kMiniaturize, kDeminiaturize, kViewMouse, kViewScroll, kScreenMouse };
  Kind kind = kKeyDown;
  LHeadlessWindowPeer* window = nullptr;  // null: belongs to no window
  LKeyEventData key;
  LPointRect frame;
  // kViewMouse: a pointer event of the view; kViewScroll: the user moved a scroll view's
  // scrollers to (mouse.x, mouse.y); kScreenMouse: a pointer event of the window as the
  // program's mouse monitor sees it (mouse.x, mouse.y in screen points), sent before the
  // window's own handling of it.
  LHeadlessViewPeer* view = nullptr;
  LMouseEventData mouse;

  static LHeadlessInput Of(Kind kind, LHeadlessWindowPeer* window) {
    LHeadlessInput input;
    input.kind = kind;
    input.window = window;
    return input;
  }
};

// The drag this program started in the headless backend (one at a time; source null when none).
// The test driver drops it on a view or ends it nowhere.
struct LHeadlessDrag {
  std::string type;
  LDragSourcePeerClient* source = nullptr;
};
LHeadlessDrag& LHeadlessCurrentDrag();
// Starts the program's drag unless one runs; ends the source's drag (see LViewPeer::BeginDrag).
bool LHeadlessBeginDrag(const char* type, LDragSourcePeerClient* source);
void LHeadlessCancelDrag(LDragSourcePeerClient* source);

class LHeadlessBackend : public LBackend {
 public:
  static constexpr int kModalAbandoned = -1000;
  // How long an untimed wait with nothing scheduled blocks on real work before it reports a hang.
  static constexpr int kIdleSafetyMs = 60000;

  LHeadlessBackend();
  ~LHeadlessBackend() override;

  const char* Name() override { return "headless"; }
  int64_t NowMs() override { return m_now; }
  bool RunOnce(int64_t limitMs) override;
  void PumpPendingEvents(LWindowPeer* modalWindow) override;
  uint64_t AddTimer(int64_t delayMs, LTimerCallback* callback) override;
  // Fired by AdvanceMs, a timed wait, or on the way to another timer; an untimed wait with only
  // poll timers left is idle (a modal loop then takes its next scripted step).
  uint64_t AddPollTimer(int64_t delayMs, LTimerCallback* callback) override;
  void CancelTimer(uint64_t timerId) override;
  int RunModal(LWindowPeer* window) override;
  void StopModal(int code) override;
  // A watched descriptor that is readable ends a timed wait of the loop at once (the clock does
  // not move); an untimed wait blocks on the watched descriptors and the queue for real.
  uint64_t WatchDescriptor(int fd) override;
  void UnwatchDescriptor(uint64_t id) override;
  int ScreenCount() override { return static_cast<int>(m_screens.size()); }
  LScreenInfo Screen(int index) override;
  int ScreenForRect(const LPointRect& rect) override;
  const LKeyboardLayoutTable* KeyboardLayout() override { return m_layout; }
  LWindowPeer* CreateWindowPeer(LWindowPeerClient* client, const LWindowPeerParams& params) override;
  LViewPeer* CreateViewPeer(const LPointRect& frame) override;
  LControlPeer* CreateControlPeer(LControlKind kind, LControlPeerClient* client,
                                  const LPointRect& frame) override;
  LToolbarPeer* CreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) override;
  LAlertResult RunAlert(const LAlertParams& params, LWindowPeer* parent) override;
  bool RunColorChooser(LWindowPeer* parent, const double initial[3], double chosen[3]) override;
  bool RunPrintPanel(const LPrintPanelRequest& request, LWindowPeer* parent, LPrintPanelAnswer* answer) override;
  bool RunFilePanel(const LFilePanelRequest& request, LWindowPeer* parent, LFilePanelAnswer* answer) override;
  LMainQueue& Queue() override { return m_queue; }
  // Lists and choices: headless_list_peer.h.
  LListPeer* CreateListPeer(LListPeerClient* client, const LPointRect& frame) override;
  LChoicePeer* CreateChoicePeer(bool comboBox, LChoicePeerClient* client, const LPointRect& frame) override;
  bool HasCursor(int id) override { return m_cursors.count(id) != 0; }
  bool MakeCursor(int id, const LCursorImage& image) override;
  void SetCursor(int id) override { m_cursor = m_cursors.count(id) ? id : kLArrowCursorId; }
  void SetCursorHidden(bool hidden) override { m_cursorHidden = hidden; }
  void SetMouseMonitor(LMouseMonitorClient* monitor) override { m_mouseMonitor = monitor; }
  // Where the driver last put the pointer.
  bool MouseLocation(double* x, double* y) override {
    *x = m_mouseX;
    *y = m_mouseY;
    return true;
  }
  // The pointer event reaches the monitor now (and moves the pointer there); window may be null.
  void MonitorMouse(LHeadlessWindowPeer* window, const LMouseEventData& screenEvent);
  // Menus and tips: recording peers. A context menu runs the next scripted modal step, if any,
  // while it is open (the step chooses an item through its peer's Choose).
  LMenuPeer* CreateMenuPeer() override;
  LMenuItemPeer* CreateMenuItemPeer(LMenuItemPeerClient* client, bool separator) override;
  void SetMenuBar(LWindowPeer* window, LMenuPeer* bar) override { m_menuBars[window] = bar; }
  void PopUpMenu(LMenuPeer* menu, LWindowPeer* window, double x, double y) override;
  LTipPeer* CreateTipPeer() override;
  // Notifications: a recording peer. Each delivery and removal is kept in order; the driver
  // ends the notification on show as a click or a dismissal through EndNotification.
  LNotificationPeer* CreateNotificationPeer(LNotificationPeerClient* client) override;
  struct NotificationEvent {
    bool delivered = false;  // false: a removal
    LNotificationContent content;
  };
  const std::vector<NotificationEvent>& NotificationEvents() const { return m_notificationEvents; }
  // Whether a delivered notification is on show now (none after a removal).
  bool NotificationShown() const { return m_notificationShown; }
  // Without a server every delivery fails, as on a desktop without a notification daemon.
  void SetNotificationServer(bool present) { m_notificationServer = present; }
  // The user clicks (kLNotificationClicked) or closes (kLNotificationDismissed) the notification
  // on show; false when none is shown.
  bool EndNotification(int how);
  LMenuPeer* MenuBarOf(LWindowPeer* window) const {
    auto found = m_menuBars.find(window);
    return found == m_menuBars.end() ? nullptr : found->second;
  }
  struct PoppedUpMenu {
    LMenuPeer* menu;
    LWindowPeer* window;
    double x, y;
  };
  const std::vector<PoppedUpMenu>& PoppedUpMenus() const { return m_poppedUp; }

  // What a screen would show: the current cursor's id, whether it is hidden, and the pictures
  // made (with the hot spot as the backend keeps it).
  struct RecordedCursor {
    int32_t width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels;
  };
  int CurrentCursor() const { return m_cursor; }
  bool CursorHidden() const { return m_cursorHidden; }
  const RecordedCursor* Cursor(int id) const {
    auto found = m_cursors.find(id);
    return found == m_cursors.end() ? nullptr : &found->second;
  }

  // An alert as it was shown, kept for the test to read.
  struct ShownAlert {
    int style = 1;
    std::string title;
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;
    bool showCheckBox = false;
    std::string checkBoxCaption;
    bool checkBoxStateShown = false;
    LWindowPeer* parent = nullptr;
  };
  // The answer the next alert gets (answers are taken in order): the button index or -1, the
  // check box state the user leaves, and work done while the alert is up (a nested alert, say).
  void ScriptAlertAnswer(int button, bool checkBoxState = false,
                         std::function<void()> whileShown = {}) {
    m_alertScript.push_back({button, checkBoxState, std::move(whileShown)});
  }
  size_t ScriptedAlertsLeft() const { return m_alertScript.size(); }
  // The colour chooser's answers in order: a colour chosen (components 0 to 1), or cancel. The
  // chooser remembers the colour it was started from and the parent it was shown above.
  struct ColorAnswer {
    bool chosen = true;
    double rgb[3] = {0, 0, 0};
  };
  void ScriptColorAnswer(const ColorAnswer& answer) { m_colorScript.push_back(answer); }
  const double* LastColorShown() const { return m_colorShown; }
  LWindowPeer* LastColorParent() const { return m_colorParent; }
  const std::vector<ShownAlert>& ShownAlerts() const { return m_shownAlerts; }

  // Print panels, scripted like alerts: each panel takes the next answer in order (print with
  // the values, or cancel); an unscripted panel is reported and cancelled. The requests shown are
  // kept, with the paper name copied.
  struct ShownPrintPanel {
    LPrintPanelRequest request;
    std::string paperName;
    LWindowPeer* parent = nullptr;
  };
  void ScriptPrintPanel(bool print, const LPrintPanelAnswer& answer = {}) {
    m_printScript.push_back({print, answer});
  }
  const std::vector<ShownPrintPanel>& ShownPrintPanels() const { return m_shownPrintPanels; }

  // Save and folder panels, scripted the same way: each takes the next answer (a path and group,
  // or a cancel); the requests shown are kept.
  void ScriptFilePanel(bool choose, const std::string& path = "", int group = 0) {
    m_fileScript.push_back({choose, {path, group}});
  }
  const std::vector<LFilePanelRequest>& ShownFilePanels() const { return m_shownFilePanels; }

  // Set-up by tests and the driver.
  void SetScreens(std::vector<LScreenInfo> screens) { m_screens = std::move(screens); }
  // Null means the input source has no layout table.
  void SetKeyboardLayout(const LKeyboardLayoutTable* layout);
  void SetTextMetrics(LTextMetrics* metrics);  // not owned; null restores the built-in one
  // A step the next modal loop runs when it has nothing else to do; steps run in order.
  void ScriptModalStep(std::function<void()> step) { m_script.push_back(std::move(step)); }
  size_t ScriptedStepsLeft() const { return m_script.size(); }
  // While held (the driver's Settle), the modal loops already running take no scripted step, only
  // queued work, input and timers: a step that settles its own window must not hand the next step,
  // meant for the window that comes after, to the one still open. A modal window that the settling
  // opens takes its steps as always.
  void HoldScript(bool hold) {
    if (hold)
      m_scriptHeldAt.push_back(m_modal.size());
    else if (!m_scriptHeldAt.empty())
      m_scriptHeldAt.pop_back();
  }
  // Called with the modal window when a modal loop finds no scripted step.
  void SetUnscriptedModalHandler(std::function<void(LWindowPeer*)> handler) {
    m_unscripted = std::move(handler);
  }
  void QueueInput(const LHeadlessInput& input) { m_input.push_back(input); }
  size_t PendingInput() const { return m_input.size(); }
  // Advances the virtual clock, firing the timers that fall due on the way.
  void AdvanceMs(int64_t ms);
  int ModalDepth() const { return static_cast<int>(m_modal.size()); }
  LHeadlessWindowPeer* KeyWindow() const { return m_key; }
  const std::vector<LHeadlessWindowPeer*>& Windows() const { return m_windows; }

  // Used by the peers.
  void PeerMadeKey(LHeadlessWindowPeer* peer);
  void PeerGone(LHeadlessWindowPeer* peer);
  void ViewPeerGone(LHeadlessViewPeer* peer);
  void PeerHidden(LHeadlessWindowPeer* peer);

 private:
  struct Timer {
    uint64_t id;
    LTimerCallback* callback;
  };
  struct ModalLevel {
    LWindowPeer* window;
    bool stopped = false;
    int code = 0;
  };
  void Dispatch(const LHeadlessInput& input);
  // The next scripted answer of a panel: true with the answer filled when it chooses.
  template <typename Answer>
  bool TakePanelStep(std::deque<std::pair<bool, Answer>>& script, LWindowPeer* parent, Answer* answer);
  bool FireNextTimerBefore(int64_t deadline);

  struct AlertAnswer {
    int button;
    bool checkBoxState;
    std::function<void()> whileShown;
  };
  std::deque<AlertAnswer> m_alertScript;
  std::deque<ColorAnswer> m_colorScript;
  double m_colorShown[3] = {-1, -1, -1};
  LWindowPeer* m_colorParent = nullptr;
  std::deque<std::pair<bool, LPrintPanelAnswer>> m_printScript;
  std::vector<ShownPrintPanel> m_shownPrintPanels;
  std::deque<std::pair<bool, LFilePanelAnswer>> m_fileScript;
  std::vector<LFilePanelRequest> m_shownFilePanels;
  std::vector<ShownAlert> m_shownAlerts;
  int64_t m_now = 0;
  uint64_t m_nextTimerId = 1;
  std::multimap<int64_t, Timer> m_timers;
  std::multimap<int64_t, Timer> m_pollTimers;
  std::map<uint64_t, int> m_watched;
  uint64_t m_nextWatchId = 1;
  std::deque<LHeadlessInput> m_input;
  std::deque<std::function<void()>> m_script;
  std::vector<size_t> m_scriptHeldAt;  // the modal depths at each hold
  std::function<void(LWindowPeer*)> m_unscripted;
  std::vector<ModalLevel> m_modal;
  std::vector<LScreenInfo> m_screens;
  std::vector<LHeadlessWindowPeer*> m_windows;
  LHeadlessWindowPeer* m_key = nullptr;
  const LKeyboardLayoutTable* m_layout;
  std::map<int, RecordedCursor> m_cursors;
  int m_cursor = kLArrowCursorId;
  bool m_cursorHidden = false;
  LMouseMonitorClient* m_mouseMonitor = nullptr;
  double m_mouseX = 0, m_mouseY = 0;
  std::map<LWindowPeer*, LMenuPeer*> m_menuBars;
  std::vector<PoppedUpMenu> m_poppedUp;
  friend class LHeadlessNotificationPeer;
  std::vector<NotificationEvent> m_notificationEvents;
  class LHeadlessNotificationPeer* m_notificationPeer = nullptr;  // the one on show
  bool m_notificationShown = false;
  bool m_notificationServer = true;
  LTextMetrics* m_builtInMetrics;
  LMainQueue m_queue;
};

// One peer class serves plain views and controls headless: it records what it was told, and the
// driver plays the user through Click and Type.
class LHeadlessViewPeer : public LControlPeer {
 public:
  explicit LHeadlessViewPeer(const LPointRect& frame) : m_frame(frame) {}
  LHeadlessViewPeer(LControlKind kind, LControlPeerClient* client, const LPointRect& frame)
      : m_frame(frame), m_isControl(true), m_kind(kind), m_client(client) {}
  ~LHeadlessViewPeer() override;
  void SetFrame(const LPointRect& frame) override { m_frame = frame; }
  void SetHidden(bool hidden) override { m_hidden = hidden; }
  void AddChild(LViewPeer* child) override;
  void RemoveFromParent() override;
  void SetNeedsDisplay() override { ++m_redraws; }
  LPointRect ShownFrame() override { return m_frame; }
  void SetText(const char* utf8) override { m_text = utf8 ? utf8 : ""; }
  void SetState(int state) override { m_state = state; }
  void SetEnabled(bool enabled) override { m_enabled = enabled; }
  void SetPlaceholder(const char* utf8) override { m_placeholder = utf8 ? utf8 : ""; }
  void SetEditable(bool editable) override { m_editable = editable; }
  void SetDefaultButton(bool isDefault) override { m_default = isDefault; }
  void SetToolTip(const char* utf8) override { m_toolTip = utf8 ? utf8 : ""; }
  const std::string& ToolTip() const { return m_toolTip; }
  void SetAccessible(AccessibleRole role, const char* name) override {
    m_accessibleRole = role;
    m_accessibleName = name ? name : "";
  }
  AccessibleRole AccessibleRoleShown() const { return m_accessibleRole; }
  const std::string& AccessibleName() const { return m_accessibleName; }
  void SetSlider(double minimum, double maximum, double value, int tickMarks) override {
    m_sliderValue = value;
    m_tickMarks = tickMarks;
  }
  double SliderValue() const { return m_sliderValue; }
  void SetScroller(double value, double knobProportion) override {
    m_scrollerValue = value;
    m_knobProportion = knobProportion;
  }
  double ScrollerValue() const { return m_scrollerValue; }
  double KnobProportion() const { return m_knobProportion; }
  // Scroll bars: the user moves the knob to value with the part (LScrollerPart); nothing on a
  // disabled or hidden scroll bar.
  bool MoveScroller(double value, int part);
  int TickMarks() const { return m_tickMarks; }
  // Sliders: the user presses the knob, drags it through the values and lets go; nothing on a
  // disabled or hidden slider.
  bool DragSlider(const double* values, int count);
  void SetDropClient(LControlPeerClient* client) override { m_dropClient = client; }
  // A drag starts unless one runs or the view is hidden.
  bool BeginDrag(const char* type, LDragSourcePeerClient* source) override;
  void CancelDrag(LDragSourcePeerClient* source) override;
  LControlPeerClient* DropClient() const { return m_dropClient; }
  void SetProgress(double value, bool indeterminate) override {
    m_progress = value;
    m_indeterminate = indeterminate;
  }

  // The user's side: a click, or typing a whole new text into a text input. Both do nothing on
  // a disabled or hidden control (and typing nothing into a read-only input), as on a screen.
  // Into a text view, Type adds the text at the end.
  bool Click();
  // Buttons: the press at (x, y) points of the control, then the click.
  bool ClickAt(double x, double y);
  bool Type(const char* utf8);
  void SetButtonLook(int look) override { m_look = look; }
  int ButtonLook() const { return m_look; }
  void SetBorderOnHover(bool on) override { m_borderOnHover = on; }
  bool BorderOnHover() const { return m_borderOnHover; }
  // Text views: the user replaces length bytes at start with utf8 (typing over a selection, a
  // paste, a deletion), offered to the model first as a screen does.
  bool Replace(size_t start, size_t length, const char* utf8);
  // Text views: the rich text shown last (its plain text is Text()), the selection shown, the
  // margins; the user selecting bytes [start, end) and clicking the character at offset.
  void SetRichText(const LRichText& text) override;
  const LRichText* RichText() const { return m_rich.get(); }
  void SetSelection(size_t start, size_t end) override {
    m_selStart = start;
    m_selEnd = end;
  }
  void SetSelectionLook(SelectionLook look) override { m_selectionLook = look; }
  SelectionLook SelectionLookShown() const { return m_selectionLook; }
  size_t SelectionStart() const { return m_selStart; }
  size_t SelectionEnd() const { return m_selEnd; }
  void SetMargins(double left, double right) override {
    m_leftMargin = left;
    m_rightMargin = right;
  }
  double LeftMargin() const { return m_leftMargin; }
  double RightMargin() const { return m_rightMargin; }
  void Select(size_t start, size_t end) {
    if (m_client) m_client->PeerSelectionChanged(start, end);
  }
  void ClickCharacter(size_t offset) {
    if (m_client) m_client->PeerCharacterClicked(offset);
  }
  void SetAlignment(int alignment) override { m_alignment = alignment; }
  void SetBordered(bool bordered) override { m_bordered = bordered; }
  void SetWraps(bool wraps) override { m_wraps = wraps; }
  void SetLinkStyle(const double rgb[3], bool underline) override {
    for (int i = 0; i < 3; ++i) m_linkColor[i] = rgb[i];
    m_underline = underline;
  }
  // The font shown, its family copied; the colours as set (HasTextColor false for the theme's).
  struct ShownFont {
    std::string family;
    double points = 0;
    bool bold = false, italic = false, underline = false, strikeOut = false;
  };
  void SetFont(const LControlFontStyle& font) override {
    m_font = {font.family ? font.family : "", font.points, font.bold, font.italic, font.underline, font.strikeOut};
  }
  const ShownFont& Font() const { return m_font; }
  void SetButtonImage(const char* path, int position) override {
    m_imagePath = path ? path : "";
    m_imagePosition = position;
  }
  const std::string& ImagePath() const { return m_imagePath; }
  int ImagePosition() const { return m_imagePosition; }
  void SetTextColor(const double* rgb) override { SetColor(rgb, &m_hasTextColor, m_textColor); }
  void SetBackgroundColor(const double* rgb) override { SetColor(rgb, &m_hasBackground, m_background); }
  bool HasTextColor() const { return m_hasTextColor; }
  const double* TextColor() const { return m_textColor; }
  bool HasBackground() const { return m_hasBackground; }
  const double* Background() const { return m_background; }
  int Alignment() const { return m_alignment; }
  bool Bordered() const { return m_bordered; }
  bool Wraps() const { return m_wraps; }
  const double* LinkColor() const { return m_linkColor; }
  bool Underline() const { return m_underline; }
  bool HasHorizontalScroller() const { return m_hScroller; }
  bool HasVerticalScroller() const { return m_vScroller; }

  // Owner-drawn and scroll views: what the screen shows and does. Draw runs the model's paint
  // pass into cr; Mouse and Scrolled deliver a pointer event or a scroller move (the driver
  // queues them as input).
  bool PointerInside() override { return m_pointerInside; }
  void SetPointerInside(bool inside) { m_pointerInside = inside; }
  void SetDocument(LViewPeer* document) override { m_document = static_cast<LHeadlessViewPeer*>(document); }
  void SetScrollPosition(double x, double y) override {
    m_scrollX = x;
    m_scrollY = y;
  }
  void SetScrollers(LScrollers scrollers) override {
    m_hScroller = (scrollers & kLHorizontalScroller) != 0;
    m_vScroller = (scrollers & kLVerticalScroller) != 0;
  }
  void Draw(cairo_t* cr) {
    if (m_client) m_client->PeerDraw(cr);
  }
  void Mouse(const LMouseEventData& event) {
    if (m_client) m_client->PeerMouse(event);
  }
  void Scrolled(double x, double y) {
    if (m_client) m_client->PeerScrolled(x, y);
  }
  LHeadlessViewPeer* Document() const { return m_document; }
  double ScrollX() const { return m_scrollX; }
  double ScrollY() const { return m_scrollY; }

  bool IsControl() const { return m_isControl; }
  LControlKind Kind() const { return m_kind; }
  const std::string& Text() const { return m_text; }
  int State() const { return m_state; }
  bool Enabled() const { return m_enabled; }
  bool Hidden() const { return m_hidden; }
  const std::string& Placeholder() const { return m_placeholder; }
  bool Editable() const { return m_editable; }
  bool IsDefaultButton() const { return m_default; }
  double Progress() const { return m_progress; }
  bool Indeterminate() const { return m_indeterminate; }
  int Redraws() const { return m_redraws; }
  LHeadlessViewPeer* Parent() const { return m_parent; }
  const std::vector<LHeadlessViewPeer*>& Children() const { return m_children; }

 private:
  LPointRect m_frame;
  bool m_hidden = false;
  int m_redraws = 0;
  bool m_isControl = false;
  LControlKind m_kind = kLControlPushButton;
  LControlPeerClient* m_client = nullptr;
  LControlPeerClient* m_dropClient = nullptr;
  double m_sliderValue = 0;
  int m_tickMarks = 0;
  std::string m_text;
  std::unique_ptr<LRichText> m_rich;
  size_t m_selStart = 0, m_selEnd = 0;
  double m_leftMargin = 0, m_rightMargin = 0;
  int m_state = 0;
  bool m_enabled = true;
  std::string m_placeholder;
  std::string m_toolTip;
  std::string m_accessibleName;
  double m_scrollerValue = 0, m_knobProportion = 0;
  AccessibleRole m_accessibleRole = kLAccessibleDefault;
  SelectionLook m_selectionLook = kLSelectionFocused;
  int m_look = 0;
  bool m_editable = true;
  bool m_default = false;
  double m_progress = 0;
  bool m_indeterminate = false;
  LHeadlessViewPeer* m_parent = nullptr;
  std::vector<LHeadlessViewPeer*> m_children;
  bool m_pointerInside = false;
  LHeadlessViewPeer* m_document = nullptr;
  double m_scrollX = 0, m_scrollY = 0;
  bool m_hScroller = false, m_vScroller = false;
  int m_alignment = 0;
  bool m_bordered = false, m_wraps = true, m_underline = false;
  double m_linkColor[3] = {0, 0, 0};
  ShownFont m_font;
  std::string m_imagePath;
  int m_imagePosition = 0;
  bool m_borderOnHover = false;
  bool m_hasTextColor = false, m_hasBackground = false;
  double m_textColor[3] = {0, 0, 0}, m_background[3] = {0, 0, 0};
  static void SetColor(const double* rgb, bool* has, double* into) {
    *has = rgb != nullptr;
    for (int i = 0; rgb && i < 3; ++i) into[i] = rgb[i];
  }
};

// A tool bar: records its items and their states; the driver clicks an item by index.
class LHeadlessToolbarPeer : public LToolbarPeer {
 public:
  LHeadlessToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame)
      : m_client(client), m_view(new LHeadlessViewPeer(frame)) {}
  LViewPeer* View() override { return m_view; }
  void SetItems(const LToolbarItemLayout* items, int count) override;
  void SetItemEnabled(int index, bool enabled) override {
    if (index >= 0 && index < static_cast<int>(m_items.size())) m_items[index].enabled = enabled;
  }
  double BarHeight() override { return 56; }
  void SetOverflow(int firstHidden) override { m_overflowFrom = firstHidden; }
  // The first item not shown for want of room (the item count when all show).
  int OverflowFrom() const { return m_overflowFrom; }
  // The user clicks the overflow button at the bar's right end; false when it is not shown.
  bool ClickOverflow();

  struct Item {
    std::string label, toolTip;
    int iconId = 0;
    std::string iconPath;
    double width = 0;
    int dropDown = 0;
    bool enabled = true;
    bool flexibleSpace = false;
  };
  const std::vector<Item>& Items() const { return m_items; }
  // The user clicks the item at index (its arrow part); nothing on a disabled item.
  bool Click(int index, bool arrow = false);

 private:
  LToolbarPeerClient* m_client;
  LHeadlessViewPeer* m_view;
  std::vector<Item> m_items;
  int m_overflowFrom = 0;
};

class LHeadlessWindowPeer : public LWindowPeer {
 public:
  LHeadlessWindowPeer(LHeadlessBackend* backend, LWindowPeerClient* client,
                      const LWindowPeerParams& params);
  ~LHeadlessWindowPeer() override;
  void SetFrame(const LPointRect& contentFrame) override { m_frame = contentFrame; }
  void SetTitle(const char* utf8) override { m_title = utf8 ? utf8 : ""; }
  void Show() override { m_visible = true; }
  void Hide() override;
  void MakeKey() override { m_backend->PeerMadeKey(this); }
  void SetModal(bool modal) override { m_modal = modal; }
  void SetParent(LWindowPeer* parent) override {
    m_parent = static_cast<LHeadlessWindowPeer*>(parent);
  }
  uint64_t NativeId() override { return 0; }
  LPointRect ShownFrame() override { return m_frame; }
  // The title bar the test says the window manager drew (0 until set).
  double TitleBarHeight() override { return m_titleBar; }
  void SetTitleBarHeight(double points) { m_titleBar = points; }

  LWindowPeerClient* Client() const { return m_client; }
  const std::string& Title() const { return m_title; }
  bool Visible() const { return m_visible; }
  bool Modal() const { return m_modal; }
  uint32_t StyleMask() const { return m_styleMask; }
  bool Panel() const { return m_panel; }
  LHeadlessViewPeer* Content() const { return m_content; }
  LHeadlessWindowPeer* Parent() const { return m_parent; }

 private:
  LHeadlessBackend* m_backend;
  LWindowPeerClient* m_client;
  LPointRect m_frame;
  std::string m_title;
  uint32_t m_styleMask;
  bool m_panel;
  bool m_visible = false;
  bool m_modal = false;
  LHeadlessViewPeer* m_content;
  LHeadlessWindowPeer* m_parent = nullptr;
  double m_titleBar = 0;
};

// Menus and tips as a screen would hold them; the test plays the user through Choose.
class LHeadlessMenuItemPeer;
class LHeadlessMenuPeer : public LMenuPeer {
 public:
  ~LHeadlessMenuPeer() override;
  void Insert(LMenuItemPeer* item, int index) override;
  void Remove(LMenuItemPeer* item) override;
  const std::vector<LHeadlessMenuItemPeer*>& Items() const { return m_items; }

 private:
  std::vector<LHeadlessMenuItemPeer*> m_items;
};

class LHeadlessMenuItemPeer : public LMenuItemPeer {
 public:
  LHeadlessMenuItemPeer(LMenuItemPeerClient* client, bool separator) : m_client(client), m_separator(separator) {}
  ~LHeadlessMenuItemPeer() override;
  void SetTitle(const char* utf8, int mnemonic) override {
    m_title = utf8 ? utf8 : "";
    m_mnemonic = mnemonic;
  }
  void SetEnabled(bool enabled) override { m_enabled = enabled; }
  void SetChecked(bool checked) override { m_checked = checked; }
  void SetShortcut(uint32_t keysym, uint32_t modifiers) override {
    m_keysym = keysym;
    m_modifiers = modifiers;
  }
  void SetToolTip(const char* utf8) override { m_toolTip = utf8 ? utf8 : ""; }
  void SetSubmenu(LMenuPeer* submenu) override { m_submenu = static_cast<LHeadlessMenuPeer*>(submenu); }
  // The user's choice; nothing on a disabled item, a separator or a submenu's title.
  bool Choose();

  const std::string& Title() const { return m_title; }
  int Mnemonic() const { return m_mnemonic; }
  bool Enabled() const { return m_enabled; }
  bool Checked() const { return m_checked; }
  bool Separator() const { return m_separator; }
  uint32_t Keysym() const { return m_keysym; }
  uint32_t Modifiers() const { return m_modifiers; }
  const std::string& ToolTip() const { return m_toolTip; }
  LHeadlessMenuPeer* Submenu() const { return m_submenu; }
  LHeadlessMenuPeer* Menu() const { return m_menu; }

 private:
  friend class LHeadlessMenuPeer;
  LMenuItemPeerClient* m_client;
  bool m_separator;
  int m_mnemonic = -1;
  std::string m_title, m_toolTip;
  bool m_enabled = true, m_checked = false;
  uint32_t m_keysym = 0, m_modifiers = 0;
  LHeadlessMenuPeer* m_submenu = nullptr;
  LHeadlessMenuPeer* m_menu = nullptr;
};

class LHeadlessTipPeer : public LTipPeer {
 public:
  void SetContent(const LTipPeerContent& c) override {
    m_content = c;
    m_text = c.utf8 ? c.utf8 : "";
    m_content.utf8 = m_text.c_str();
  }
  void SetFrame(const LPointRect& frame) override { m_frame = frame; }
  void Show(LWindowPeer* parent) override {
    m_shown = true;
    m_parent = parent;
  }
  void Hide() override { m_shown = false; }
  const LTipPeerContent& Content() const { return m_content; }
  const LPointRect& Frame() const { return m_frame; }
  bool Shown() const { return m_shown; }
  LWindowPeer* Parent() const { return m_parent; }

 private:
  LTipPeerContent m_content;
  std::string m_text;
  LPointRect m_frame;
  bool m_shown = false;
  LWindowPeer* m_parent = nullptr;
};
