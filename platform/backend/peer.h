#pragma once
// The peer interface: the one door through which the view layer (platform/cocoa) reaches a screen.
// The view layer's objects hold all state and behaviour; a backend only shows them and reports
// what the user did. Two backends implement it: the headless backend (platform/backend/headless),
// which runs on a virtual clock with scripted input, and the GTK 3 backend (platform/gtk).
//
// Rules every backend keeps, so both run one body of code:
// - Geometry is in points (device-independent units), origin at the top left of the primary
//   screen, y downwards. A view's frame is relative to its parent view. Pixels are points times
//   the screen's scale.
// - A peer never decides anything itself: user actions reach the model only through the client
//   interfaces below (LWindowPeerClient), and the model then calls the peer back.
// - Every call happens on the main thread, except LMainQueue::Post.
//
// Later window-layer work (controls, menus, lists) adds peer kinds beside LViewPeer; keep each
// one as narrow as this.

#include <atomic>
#include <cstddef>
#include <cstdint>

class LMainQueue;

struct LPointRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LPointRect&) const = default;
};

// One screen: its whole area, the part windows may use (without panels and docks), and its scale.
struct LScreenInfo {
  LPointRect frame;
  LPointRect visibleFrame;
  double scale = 1.0;
};

// Modifier bits of a key event, as the desktop names them.
enum LKeyModifier : uint32_t {
  kKeyModShift = 1u << 0,
  kKeyModCtrl = 1u << 1,
  kKeyModAlt = 1u << 2,
  kKeyModSuper = 1u << 3,
  kKeyModCapsLock = 1u << 4,
};

// A key press or release as the backend saw it. Key symbols are X11/GDK key values; `keysym` is
// the symbol the key typed with the modifiers held, `baseKeysym` the symbol of the same key with
// no modifier (level 0 of the current layout).
struct LKeyEventData {
  uint32_t keysym = 0;
  uint32_t baseKeysym = 0;
  uint32_t modifiers = 0;  // LKeyModifier bits
  bool isRepeat = false;
};

// The character table of the current keyboard layout: for each key number of the key-value
// scheme (see platform/cocoa/key_values.h), the character it types without and with Shift.
struct LKeyboardLayoutTable {
  static constexpr int kKeys = 128;
  uint16_t plain[kKeys] = {};
  uint16_t shifted[kKeys] = {};
  uint16_t withCommand[kKeys] = {};  // what the key types with the command modifier held
};

// What a window's content reports to its model. Implemented by the view layer's window class.
class LWindowPeerClient {
 public:
  // The close box (or the window manager's close action) was used. The model decides.
  virtual void PeerCloseRequested() = 0;
  virtual void PeerBecameKey() = 0;
  virtual void PeerResignedKey() = 0;
  // True when the model handled the key.
  virtual bool PeerKeyDown(const LKeyEventData& key) = 0;
  virtual bool PeerKeyUp(const LKeyEventData& key) = 0;
  // Modifier keys changed while the window is key; the model only notes it.
  virtual void PeerModifiersChanged(uint32_t modifiers) = 0;
  // The user (or the window manager) moved or resized the window's content to this frame.
  virtual void PeerFrameChanged(const LPointRect& contentFrame) = 0;
  // The window now lies on a screen with another scale.
  virtual void PeerScaleChanged(double oldScale, double newScale) = 0;
  virtual void PeerMiniaturized() = 0;
  virtual void PeerDeminiaturized() = 0;

 protected:
  ~LWindowPeerClient() = default;
};

class LControlPeerClient;

// A plain view: a rectangle inside its parent that places its children at their model frames.
class LViewPeer {
 public:
  virtual ~LViewPeer() = default;
  virtual void SetFrame(const LPointRect& frame) = 0;
  virtual void SetHidden(bool hidden) = 0;
  // Makes child a child of this view (taking it from its previous parent).
  virtual void AddChild(LViewPeer* child) = 0;
  virtual void RemoveFromParent() = 0;
  virtual void SetNeedsDisplay() = 0;
  // Gives the view the keyboard focus of its window (the model's first responder); views that
  // take no focus ignore it.
  virtual void Focus() {}
  // A plain view paints its background through client->PeerDraw (points, under its children)
  // while a client is set; null gives the view its default background again.
  virtual void SetPaintClient(LControlPeerClient* client) {}
  // What the screen gave the view, in points relative to its parent; the model frame in the
  // headless backend.
  virtual LPointRect ShownFrame() = 0;
};

// The kinds of native control a backend makes.
enum LControlKind {
  kLControlPushButton,
  kLControlCheckBox,
  kLControlRadioButton,
  kLControlStaticText,
  kLControlTextInput,
  kLControlPasswordInput,  // a text input that shows bullets
  kLControlGroupBox,       // a titled frame drawn behind other controls
  kLControlSeparator,      // a horizontal line
  kLControlProgressBar,
  kLControlImage,          // a picture; the image itself is drawn by the graphics layer
  kLControlPaintView,      // an owner-drawn view: the model paints it and takes its mouse events
  kLControlScrollView,     // a scroll view around one document view
  kLControlTextView,       // a text of many lines, scrolled inside its own frame
  kLControlHyperlink,      // a text drawn as a link that takes clicks
};

// ---- Owner-drawn views and scroll views ----

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

enum LMouseEventKind {
  kLMouseDown,
  kLMouseUp,
  kLMouseMoved,    // no button held
  kLMouseDragged,  // a button held since a press in this view
  kLMouseEntered,
  kLMouseExited,
  kLMouseScroll,
};

// A pointer event as the backend saw it over a view. The position is in points relative to the
// view's own top-left corner (for a scroll view's document view: to the document's corner).
struct LMouseEventData {
  LMouseEventKind kind = kLMouseMoved;
  int button = 0;      // 0 left, 1 right
  int clickCount = 1;  // presses and releases: 2 for the second press of a double click
  double x = 0, y = 0;
  uint32_t modifiers = 0;  // LKeyModifier bits
  // Scroll events: lines (wheel mice) or points (devices with precise deltas); positive down/right.
  double deltaX = 0, deltaY = 0;
  bool preciseDeltas = false;
};

// What a control reports to its model. Implemented by the view layer's control classes.
class LControlPeerClient {
 public:
  // The user clicked the control (a button, check box or radio button).
  virtual void PeerClicked() = 0;
  // The user changed the text of a text input; utf8 is the whole new text.
  virtual void PeerTextEdited(const char* utf8) = 0;
  // Text inputs: the screen gave the input the keyboard focus (a click, Tab, the window
  // manager); the user pressed a mouse button in it (before the input places its caret).
  virtual void PeerInputFocused() {}
  virtual void PeerInputPressed() {}
  // Owner-drawn views: a pointer event, and a paint pass into cr (points, origin at the view's
  // top left; the device scale already set).
  virtual void PeerMouse(const LMouseEventData& event) {}
  virtual void PeerDraw(cairo_t* cr) {}
  // Scroll views: the user scrolled the document to this position (points).
  virtual void PeerScrolled(double x, double y) {}
  // Text views: before an edit is made, the user proposes to replace `length` bytes at byte
  // offset `start` of the text with utf8. The answer is what to put there instead (utf8 itself
  // when the proposal stands; valid until the next call on the client), or null when the edit is
  // refused. Once an edit is made, PeerTextEdited reports the whole text.
  virtual const char* PeerTextProposed(size_t start, size_t length, const char* utf8) { return utf8; }
  // Text views: whether the client answers a right press itself; the platform's context menu
  // then stays shut.
  virtual bool PeerTakesRightClick() { return false; }

 protected:
  ~LControlPeerClient() = default;
};

// A native control: a view that shows a text, an on/off state and whether it is enabled. The
// model holds the values; the peer only shows them and reports clicks and edits.
class LControlPeer : public LViewPeer {
 public:
  virtual void SetText(const char* utf8) = 0;
  // 0 off, 1 on, 2 mixed; ignored by controls without a state.
  virtual void SetState(int state) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Text inputs: the grey hint of an empty input, and whether the user may type.
  virtual void SetPlaceholder(const char* utf8) {}
  virtual void SetEditable(bool editable) {}
  // Push buttons: the button Return presses.
  virtual void SetDefaultButton(bool isDefault) {}
  // Progress bars: value 0 to 100; an indeterminate bar animates and ignores the value.
  virtual void SetProgress(double value, bool indeterminate) {}
  // Owner-drawn views: whether the pointer is over the view now.
  virtual bool PointerInside() { return false; }
  // Scroll views: the document shown inside (a view peer, not owned), its scroll position in
  // points, and which scrollers may show (each hides itself while the document fits).
  virtual void SetDocument(LViewPeer* document) {}
  virtual void SetScrollPosition(double x, double y) {}
  virtual void SetScrollers(bool horizontal, bool vertical) {}
  // Text views and hyperlinks: 0 left, 1 centre, 2 right. Text views: a bezel around the text.
  virtual void SetAlignment(int alignment) {}
  virtual void SetBordered(bool bordered) {}
  // Text views: lines wrap at the frame's width (else the text scrolls sideways); one line:
  // Return and Tab go to the window instead of into the text.
  virtual void SetWraps(bool wraps) {}
  virtual void SetSingleLine(bool singleLine) {}
  // Hyperlinks: the colour of the text (red, green, blue from 0 to 1) and its underline.
  virtual void SetLinkStyle(const double rgb[3], bool underline) {}
};

// ---- Lists ----
// A multi-column list of rows in its own scroll container. The list never holds the rows: it
// asks its client for the row count at each Reload and for each cell's text when it shows the
// cell, so a model of many rows is shown without copying it. Rows are visible rows counted
// from 0; columns are display columns (the order the list shows).
struct LListColumnLayout {
  const char* title = "";
  double width = 100;     // points
  double minWidth = 20;   // points
  int alignment = 0;      // 0 left, 1 right, 2 centre
  bool editable = false;  // its text cells may be edited in place
  bool checkBox = false;  // the column shows each row's check box instead of a text
  bool hidden = false;
  bool resizable = true;
  bool images = false;    // its text cells may show an image before the text (PeerCellImage)
  // The cells' control: 0 text, 1 a pull-down list, 2 a combo box (a list and a typed text),
  // 3 editable text, 4 a button.
  int kind = 0;
};

// What a list reports to its model, and the questions it asks while it shows rows.
class LListPeerClient {
 public:
  virtual int PeerRowCount() = 0;
  // The text of a cell; the pointer stays valid until the next call on the client.
  virtual const char* PeerCellText(int row, int column) = 0;
  virtual bool PeerRowChecked(int row) = 0;
  // The colour a row's text or background is drawn in (red, green, blue from 0 to 1); false
  // where the row keeps the theme's own.
  virtual bool PeerRowTextColor(int row, double rgb[3]) { return false; }
  virtual bool PeerRowBackgroundColor(int row, double rgb[3]) { return false; }
  // The image a cell of a column with images shows before its text, or null for none. The
  // surface stays the client's; it lives as long as the client's image list.
  virtual cairo_surface_t* PeerCellImage(int row, int column) { return nullptr; }
  // The user changed the selection to these rows (ascending).
  virtual void PeerSelectionChanged(const int* rows, int count) = 0;
  // A press on a row, after the selection it made (count 1 or 2; right for the other button).
  virtual void PeerRowClicked(int row, int clickCount, bool right) = 0;
  virtual void PeerHeaderClicked(int column) = 0;
  virtual void PeerCheckBoxClicked(int row) = 0;
  virtual void PeerColumnResized(int column, double width) = 0;
  // In-place editing of a text cell: the editor opened with text, its text changed, it closed
  // with the final text (commit false: the user cancelled it).
  virtual void PeerEditBegan(int row, int column, const char* text) = 0;
  virtual void PeerEditChanged(int row, int column, const char* text) = 0;
  virtual void PeerEditEnded(int row, int column, const char* text, bool commit) = 0;
  // A row drag: it began on these rows, moved, and ended at a point in the list's row area
  // (points from the top of the first row; y may be negative or below the last row).
  virtual void PeerDragBegan(const int* rows, int count) = 0;
  virtual void PeerDragMoved(double x, double y) = 0;
  virtual void PeerDragEnded(double x, double y) = 0;
  virtual void PeerListFocused() = 0;
  // Cells with a list (pull-down and combo-box columns): the user opens a cell's list, which the
  // client fills; it answers the number of entries, then each entry's title and the entry shown
  // as chosen (-1: none). The list closes with the entry the user chose (-1: none).
  virtual int PeerCellListOpened(int row, int column) { return 0; }
  virtual const char* PeerCellListEntry(int index) { return ""; }
  virtual int PeerCellListChosenEntry() { return -1; }
  virtual void PeerCellListClosed(int index) {}
  // Combo-box cells: the user ended typing or choosing with this text.
  virtual void PeerCellTextEntered(int row, int column, const char* text) {}
  // Button cells: the user clicked the cell's button (which does not select the row).
  virtual void PeerCellButtonClicked(int row, int column) {}

 protected:
  ~LListPeerClient() = default;
};

class LListPeer {
 public:
  // The list's view peer, made with it: the caller places it in the view tree, deletes this list
  // peer first and the view peer after it.
  virtual ~LListPeer() = default;
  virtual LViewPeer* View() = 0;
  virtual void SetColumns(const LListColumnLayout* columns, int count) = 0;
  // The model changed as a whole: rowCount rows now, nothing selected.
  virtual void Reload(int rowCount) = 0;
  // One row's cells changed.
  virtual void ReloadRow(int row) = 0;
  virtual void SetSelection(const int* rows, int count) = 0;
  virtual void SetMultipleSelection(bool multiple) = 0;
  virtual void ScrollToRow(int row) = 0;
  // The header shows the sort arrow on column (-1: none).
  virtual void SetSortIndicator(int column, bool ascending) = 0;
  virtual void SetHeaderVisible(bool visible) = 0;
  virtual void SetListEnabled(bool enabled) = 0;
  // Opens the in-place editor on a text cell of an editable column.
  virtual void BeginEdit(int row, int column) = 0;
  // The background of rows without a colour of their own: rgb (red, green, blue from 0 to 1) or
  // the theme's when null, every other row a shade darker when alternating.
  virtual void SetRowsBackground(const double* rgb, bool alternating) = 0;
  // The text shown while the list has no rows (empty: none), dark grey and centred, 20 points
  // below the top of the shown rows.
  virtual void SetEmptyText(const char* utf8) = 0;
  // The height of every row in points.
  virtual double RowHeight() = 0;
  // The height of the column header in points (0 while it is hidden).
  virtual double HeaderHeight() = 0;
  // Where a point of the row area (points from the top left of the first row) lies in the list's
  // view (points from the view's top left): less the scroll position, below the header and
  // inside any frame the list draws around its rows.
  virtual void RowAreaPointToView(double x, double y, double* viewX, double* viewY) = 0;
  // The part of the row area shown: x and y are the scroll position (points from the left edge
  // and the top of the first row), width and height the size of the shown part.
  virtual LPointRect VisibleRowArea() = 0;
  // Scrolls the rows so that the shown part starts y points below the top of the first row
  // (kept within the rows).
  virtual void ScrollRowAreaTo(double y) = 0;
};

// ---- Pull-down lists and combo boxes ----
// A pull-down list (a button that opens a fixed list of choices) or a combo box (a text input
// with a list of suggestions). Entries are shown in order; separators show as lines and cannot
// be chosen. Positions count every entry, separators included.
class LChoicePeerClient {
 public:
  // The user chose the entry at position from the open list.
  virtual void PeerChoiceChosen(int position) = 0;
  // Combo boxes: the user changed the text; utf8 is the whole new text.
  virtual void PeerChoiceTextEdited(const char* utf8) = 0;
  // The list opened (true) or closed.
  virtual void PeerChoicePopup(bool open) = 0;

 protected:
  ~LChoicePeerClient() = default;
};

class LChoicePeer {
 public:
  // As with LListPeer: the caller deletes this peer first and View() after it.
  virtual ~LChoicePeer() = default;
  virtual LViewPeer* View() = 0;
  virtual void SetEntries(const char* const* titles, const bool* separators, int count) = 0;
  // Shows the entry at position as chosen (-1: none); a pull-down shows its title on the button.
  virtual void SetChosen(int position, const char* title) = 0;
  // Combo boxes: the text of the input.
  virtual void SetChoiceText(const char* utf8) = 0;
  virtual void SetChoiceEnabled(bool enabled) = 0;
};

// ---- Tab strips ----
// The row of tabs along the top of a tab view; the pages below it are the tab view's own
// subviews, which the model shows and hides.
class LTabStripPeerClient {
 public:
  // The user chose the tab at index.
  virtual void PeerTabChosen(int index) = 0;

 protected:
  ~LTabStripPeerClient() = default;
};

class LTabStripPeer {
 public:
  // As with LListPeer: the caller deletes this peer first and View() after it.
  virtual ~LTabStripPeer() = default;
  virtual LViewPeer* View() = 0;
  // The tabs' labels in order, and the one shown as selected (-1: none).
  virtual void SetTabs(const char* const* labels, int count, int selected) = 0;
  // The height the strip takes, in points.
  virtual double StripHeight() = 0;
};

// ---- Tool bars ----
// A row of buttons along the top of a window, each with its caption under its icon; drop-down
// items have an arrow part. The model holds the items and their states; the peer shows them in
// order and reports clicks.
struct LToolbarItemLayout {
  const char* label = "";
  const char* toolTip = "";
  int iconId = 0;          // 0 for none
  const char* iconPath = "";  // the icon's picture file, "" when there is none
  double width = 48;       // points
  int dropDown = 0;        // 0 a plain button, 1 split (an arrow part at the right), 2 whole
  bool enabled = true;
  bool flexibleSpace = false;  // a gap that takes the width left over
};

class LToolbarPeerClient {
 public:
  // The user clicked the item at index; arrow: on the arrow part of a drop-down item.
  virtual void PeerToolbarItemClicked(int index, bool arrow) = 0;

 protected:
  ~LToolbarPeerClient() = default;
};

class LToolbarPeer {
 public:
  // As with LListPeer: the caller deletes this peer first and View() after it.
  virtual ~LToolbarPeer() = default;
  virtual LViewPeer* View() = 0;
  virtual void SetItems(const LToolbarItemLayout* items, int count) = 0;
  virtual void SetItemEnabled(int index, bool enabled) = 0;
  // The height the bar takes, in points.
  virtual double BarHeight() = 0;
};

// A standard alert: a bold message, a smaller informative text, one to three buttons (the first
// is the default and stands rightmost, the others to its left in order) and an optional check
// box. Texts are UTF-8.
struct LAlertParams {
  int style = 1;  // 0 warning, 1 informational, 2 critical
  const char* messageText = "";
  const char* informativeText = "";
  const char* buttons[3] = {"OK", nullptr, nullptr};
  int buttonCount = 1;
  bool showCheckBox = false;
  const char* checkBoxCaption = "";
  bool checkBoxState = false;
};

// How an alert ended: the index of the button pressed (0, 1, 2), or -1 when it ended otherwise
// (closed by the window manager, Escape without a Cancel button); the check box as left.
struct LAlertResult {
  int button = -1;
  bool checkBoxState = false;
};

struct LWindowPeerParams {
  LPointRect contentFrame;  // in screen points
  uint32_t styleMask = 0;   // 1 titled, 2 closable, 4 miniaturisable, 8 resizable
  bool panel = false;
  LViewPeer* content = nullptr;  // the content view's peer, shown inside the window
};

class LWindowPeer {
 public:
  // Destroying the peer removes the native window; the client hears nothing more.
  virtual ~LWindowPeer() = default;
  virtual void SetFrame(const LPointRect& contentFrame) = 0;
  virtual void SetTitle(const char* utf8) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void MakeKey() = 0;
  // Keeps the other windows of the program from taking input while set.
  virtual void SetModal(bool modal) = 0;
  // Places this window above parent and keeps it there; null detaches it.
  virtual void SetParent(LWindowPeer* parent) = 0;
  // The screen's native window id (the X11 window in GTK), 0 when there is none.
  virtual uint64_t NativeId() = 0;
  // What the screen gave the window's content, in screen points.
  virtual LPointRect ShownFrame() = 0;
};

// A fixed measure of text in the system font, in points. The drawing layer installs the real one;
// until then each backend answers from its own means.
class LTextMetrics {
 public:
  virtual ~LTextMetrics() = default;
  // Width and height of the UTF-8 text in the system font at the system font size.
  virtual void MeasureSystemText(const char* utf8, double* width, double* height) = 0;
};

// A cursor picture handed to the backend: premultiplied 32-bit words 0xAARRGGBB, row after row
// without padding, and the hot spot in pixels from the top left.
struct LCursorImage {
  int32_t width = 0;
  int32_t height = 0;
  const uint32_t* pixels = nullptr;
  int32_t hotX = 0;
  int32_t hotY = 0;
};

// Sees every pointer event of the program's windows before the window handles it: presses,
// releases, moves, drags and the wheel, with the position in screen points (the primary
// screen's top left is 0, 0). window is the client of the window the event belongs to (the view
// layer's platform window), null when it belongs to none of the program's windows.
class LMouseMonitorClient {
 public:
  virtual void PeerScreenMouse(LWindowPeerClient* window, const LMouseEventData& event) = 0;

 protected:
  ~LMouseMonitorClient() = default;
};

// The id of the arrow cursor, the one shown when nothing else is.
inline constexpr int kLArrowCursorId = 0;

// A callback the backend runs later on the main thread (timers).
class LTimerCallback {
 public:
  virtual void OnTimer(uint64_t timerId) = 0;

 protected:
  ~LTimerCallback() = default;
};

// ---- Menus and tips ----
// A menu is a list of item peers; an item shows a title, an enabled and a checked state, a
// shortcut (shown only: the model handles the keys itself) and may open a submenu. The model
// owns every peer; an item peer is in at most one menu at a time.
class LMenuPeer;

class LMenuItemPeerClient {
 public:
  // The user chose the item (a click, or Return on the highlighted item).
  virtual void PeerMenuItemChosen() = 0;

 protected:
  ~LMenuItemPeerClient() = default;
};

class LMenuItemPeer {
 public:
  virtual ~LMenuItemPeer() = default;
  virtual void SetTitle(const char* utf8) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  virtual void SetChecked(bool checked) = 0;
  // A desktop key symbol and LKeyModifier bits; keysym 0 shows none.
  virtual void SetShortcut(uint32_t keysym, uint32_t modifiers) = 0;
  virtual void SetToolTip(const char* utf8) {}
  // Null removes the submenu. The menu peer stays the caller's.
  virtual void SetSubmenu(LMenuPeer* submenu) = 0;
};

class LMenuPeer {
 public:
  virtual ~LMenuPeer() = default;
  virtual void Insert(LMenuItemPeer* item, int index) = 0;
  virtual void Remove(LMenuItemPeer* item) = 0;
};

// A floating tip: a text next to a point of the screen, in a balloon with an arrow or a plain
// rectangle. The model computes the size, the place and the lines; the peer only draws them.
struct LTipPeerContent {
  const char* utf8 = "";  // the lines, separated by '\n'
  bool balloon = true;
  int arrowSide = 0;       // 0 none, 1 top, 2 top-right, 3 top-left, 4 bottom, 5 bottom-right,
                           // 6 bottom-left, 7 left, 8 right
  double arrowSize = 7, textMargin = 5, cornerRadius = 3;
  LPointRect textRect;     // where the text goes, in the tip's own points
};

class LTipPeer {
 public:
  virtual ~LTipPeer() = default;
  virtual void SetContent(const LTipPeerContent& content) = 0;
  // The tip's frame in screen points.
  virtual void SetFrame(const LPointRect& frame) = 0;
  // Shows the tip above every window without taking the focus from parent.
  virtual void Show(LWindowPeer* parent) = 0;
  virtual void Hide() = 0;
};

class LBackend {
 public:
  virtual ~LBackend() = default;
  virtual const char* Name() = 0;
  // A number that no other backend of this process had or will have. Caches that belong to one
  // backend are keyed by it, not by the backend's address, which a backend made after another
  // was deleted may be given again.
  uint64_t InstanceId() const { return m_instanceId; }

  // Run loop. Now: a monotonic clock in milliseconds (virtual in the headless backend).
  virtual int64_t NowMs() = 0;
  // Runs the loop once: waits at most limitMs (-1 = no limit) for a source, handles the first
  // one (queued main-thread tasks count as one), and returns true, or false when the limit passed.
  virtual bool RunOnce(int64_t limitMs) = 0;
  // Handles every input event already waiting, without waiting. While modalWindow is set, key and
  // mouse input of other windows is dropped.
  virtual void PumpPendingEvents(LWindowPeer* modalWindow) = 0;
  // One-shot timers on the main thread.
  virtual uint64_t AddTimer(int64_t delayMs, LTimerCallback* callback) = 0;
  virtual void CancelTimer(uint64_t timerId) = 0;
  // A nested main loop for a modal window; returns the code given to StopModal for the
  // innermost loop.
  virtual int RunModal(LWindowPeer* window) = 0;
  virtual void StopModal(int code) = 0;

  // Screens; index 0 is the primary (main) screen.
  virtual int ScreenCount() = 0;
  virtual LScreenInfo Screen(int index) = 0;
  // The screen that holds most of the rectangle (screen points); 0 when none does.
  virtual int ScreenForRect(const LPointRect& rect) = 0;

  // Null when the current layout has no table.
  virtual const LKeyboardLayoutTable* KeyboardLayout() = 0;
  // Counts layout changes; a cache compares it to know when to reload.
  virtual uint64_t KeyboardLayoutGeneration() = 0;
  virtual LTextMetrics* TextMetrics() = 0;

  virtual LWindowPeer* CreateWindowPeer(LWindowPeerClient* client,
                                        const LWindowPeerParams& params) = 0;
  virtual LViewPeer* CreateViewPeer(const LPointRect& frame) = 0;
  virtual LControlPeer* CreateControlPeer(LControlKind kind, LControlPeerClient* client,
                                          const LPointRect& frame) = 0;
  // A list with its scroll container; null when the backend shows no lists.
  virtual LListPeer* CreateListPeer(LListPeerClient* client, const LPointRect& frame) {
    return nullptr;
  }
  // A pull-down list, or with comboBox a combo box; null when the backend shows none.
  virtual LChoicePeer* CreateChoicePeer(bool comboBox, LChoicePeerClient* client,
                                        const LPointRect& frame) {
    return nullptr;
  }

  // The tab strip of a tab view; null when the backend shows none.
  virtual LTabStripPeer* CreateTabStripPeer(LTabStripPeerClient* client, const LPointRect& frame) {
    return nullptr;
  }

  // A window's tool bar; null when the backend shows none.
  virtual LToolbarPeer* CreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) {
    return nullptr;
  }

  // Runs an alert modally above parent (null: free-standing, centred on the main screen) and
  // returns how it ended. Mouse and key input of other windows is held off meanwhile.
  virtual LAlertResult RunAlert(const LAlertParams& params, LWindowPeer* parent) = 0;

  // The queue of work for the main thread; the loop runs it as one source.
  virtual LMainQueue& Queue() = 0;

  // Cursors. The backend keeps every cursor made, under the caller's id (a resource id above
  // 0), for its whole life: HasCursor tells whether an id was made, MakeCursor makes one (false
  // when the picture is empty or refused; an id already made is kept as it is), SetCursor shows
  // one over every window of the program (kLArrowCursorId or an unknown id: the arrow).
  // While hidden, no cursor shows until SetCursorHidden(false).
  virtual bool HasCursor(int id) { return false; }
  virtual bool MakeCursor(int id, const LCursorImage& image) { return false; }
  virtual void SetCursor(int id) {}
  virtual void SetCursorHidden(bool hidden) {}

  // The pointer: the one monitor of the program's pointer events (null removes it), and where
  // the pointer is now in screen points (false when the backend cannot tell).
  virtual void SetMouseMonitor(LMouseMonitorClient* monitor) {}
  virtual bool MouseLocation(double* x, double* y) { return false; }

  // Menus (null where the backend has none): menu and item peers, the menu bar of a window (null
  // takes it away), and a context menu shown at a point of the screen (points) over window, which
  // returns once the menu has closed (after the chosen item's client heard of it).
  virtual LMenuPeer* CreateMenuPeer() { return nullptr; }
  virtual LMenuItemPeer* CreateMenuItemPeer(LMenuItemPeerClient* client, bool separator) { return nullptr; }
  virtual void SetMenuBar(LWindowPeer* window, LMenuPeer* bar) {}
  virtual void PopUpMenu(LMenuPeer* menu, LWindowPeer* window, double x, double y) {}
  // Floating tips.
  virtual LTipPeer* CreateTipPeer() { return nullptr; }

 private:
  static uint64_t NextInstanceId() {
    static std::atomic<uint64_t> next{0};
    return ++next;
  }
  const uint64_t m_instanceId = NextInstanceId();
};

// The backend the process uses. Installing one makes the calling thread the main thread; the
// caller keeps ownership and uninstalls (null) before deleting it.
void LInstallBackend(LBackend* backend);
LBackend* LGetBackend();
// True on the thread that installed the backend (the main thread).
bool LIsMainThread();
