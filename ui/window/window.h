#pragma once
// The window class chain of the window layer: LWindow -> LMacWindow -> LDialogBase ->
// LKeyHandlingDialog -> LResizableDialog. A window object is a plain object owned by whoever opened
// it; it owns a platform window (top-level) or a view inside its parent (embedded), tied to it by
// associations on the view. Every user action reaches it as a command ID handed to OnCommand;
// after each command UpdateCommandStates refreshes the enabled and checked states.
//
// None of LWindow, LMacWindow and LDialogBase is deleted through a base pointer (most windows are
// locals); the virtual destructor enters at LKeyHandlingDialog.
//
// Main thread only, except QueueCommand and PostCommand (any thread).

#include <cstdint>
#include <string>

#include "foundation/text/list.h"
#include "platform/views/window.h"
#include "platform/views/window_manager.h"
#include "platform/views/window_object.h"
#include "ui/layout/layout_engine.h"

class LCocoaTooltipImpl;

// The commands every window knows.
constexpr int kLCmdOK = 0x6F6B2020;      // 'ok  '
constexpr int kLCmdCancel = 0x6E6F7421;  // 'not!'
constexpr int kLCmdHelp = 0x61686C70;    // 'ahlp'
constexpr int kLCmdReady = 0x77726479;   // 'wrdy'
constexpr int kLCmdToggleToolBar = 9500;

// A measure in pixels or points rounded half up, as the windows place and size their controls (a
// negative measure rounds toward zero).
inline int LRoundHalfUp(double v) { return static_cast<int>(v + 0.5); }

// ---- The modal menu lock ----
// One process-wide count of modal levels (modal dialog runs, message boxes). While the main menu
// exists (its enabler is installed), the first level disables all its items and the end of the
// last enables them again.
void LEnterModalMenuLock();
void LLeaveModalMenuLock();
unsigned LModalLevelCount();
// Installed by the main window with its menu; null when the menu goes.
void LSetMainMenuEnabler(void (*enableAll)(bool enabled));

// How a dialog is declared: the size of its content in points, its title, whether it has a close
// box, and the callback that creates its controls and fills its layout table.
struct LDialogTemplate {
  using LayoutCallback = void (*)(class LWindow* window, int x, int y, bool withStandardButtons);
  int width = 0;
  int height = 0;
  char title[260] = {};
  bool closable = false;
  LayoutCallback layout = nullptr;

  // The title is copied, cut at a character boundary.
  static void Set(LDialogTemplate* t, const char* title, int width, int height,
                  LayoutCallback layout, bool closable);
};

// Where a window opens: 0 where it is, 1 centred over its owner, 2 centred on its screen.
enum LPlacement { kLPlaceAsIs = 0, kLPlaceOverOwner = 1, kLPlaceCentred = 2 };

// An object owned by a window, deleted when the window is destroyed.
class LWindowDeleteChildSafeListItemBase {
 public:
  virtual ~LWindowDeleteChildSafeListItemBase() = default;
  LWindowDeleteChildSafeListItemBase* next = nullptr;
};

// One row of a window's shortcut table: a key value, two flag bytes and the command it sends.
struct LShortcutRow {
  uint32_t key;
  uint8_t flags1;
  uint8_t flags2;
  int command;
};

class LWindow : public LViewWindow {
 public:
  LWindow();

  // ---- Virtual operations, in the order of their slots ----
  virtual void OnCreate() {}
  virtual void OnInitialUpdate() {}
  virtual void OnDestroy() {}
  virtual bool OnOK() { return true; }
  bool CanClose() override { return true; }
  void UpdateCommandStates() override {}
  virtual void EndDialog(int code) {}
  void OnClose() override { EndDialog(kLCmdCancel); }
  virtual void ReservedHook() {}

  // ---- Non-virtual operations ----
  // Posts command (extra detail 0) to the window that routes this window's commands: the owner
  // for a dialog over an owner or an embedded page; nothing when there is none. Any thread.
  void PostCommand(int command);
  double GetBackingScaleFactor() const;
  // Stores the owner window and its view as this view's command route; null clears both.
  void SetOwner(LWindow* owner);
  LWindow* Owner() const;
  // The window object of the top-level window this window's view is in, or null.
  LWindow* GetTopLevelWindow() const;
  // Tears the window down: view, platform window and manager go; the object can be opened again.
  void Destroy();
  void Show(bool show);
  void CenterOnScreen();
  // Centres the window over its owner's window, inside the visible frame of that screen.
  void PlaceOverOwner();
  // The opening sequence of top-level windows: OnCreate, 'wrdy' queued, placement unless
  // OnCreate placed the window, the state refresh, the layout, and showing.
  void OpenTopLevel(int placement, bool show);
  // Gives the controls of the top-level window this window is in the mnemonics they lack
  // (LAssignMnemonics, OK and Cancel first), unless that window keeps Alt with a letter for its
  // menu bar. Called when a window or an embedded page has made its controls.
  void AssignMnemonics();
  // False for a window whose Alt letters open its menus.
  virtual bool TakesMnemonics() const { return true; }
  // The letters the titles of the window's own menu bar underline, which its controls leave to
  // the menus (folded, as LFoldedMnemonic gives them); none without a menu bar.
  virtual std::string MenuBarLetters() const { return {}; }

  // ---- The bubble tip: the window's error balloon at one control ----
  void ShowBubbleTip(int controlId, const char* text) override;
  void HideBubbleTip() override;
  int BubbleTipTarget() const override { return m_bubbleTipShown ? m_bubbleTipControl : -1; }
  const std::string& BubbleTipText() const { return m_bubbleTipText; }
  // The balloon that shows the bubble tip (made on first use), or null.
  LCocoaTooltipImpl* BubbleTipPanel() const { return m_bubbleTip; }
  // The balloon's text, made on first use with the platform window as its parent; nothing while
  // the window is not open.
  void SetBubbleTipText(const char* text);
  // Points the balloon at its target control again: shown while the window is visible.
  void ShowBubbleTipAtTarget();
  // The balloon with text at a screen pixel, at no control: shown while the window is visible.
  void ShowBubbleTipAt(const char* text, int x, int y);
  // Maps a key value through the shortcut table to a command and sends it; true when handled.
  bool HandleShortcutKey(uint32_t keyValue);
  void SetShortcutTable(const LShortcutRow* rows, int count) {
    m_shortcuts = rows;
    m_shortcutCount = count;
  }
  // The content view's size in pixels (points times the backing scale, rounded); 0, 0 without
  // a content view.
  void GetClientSize(int* width, int* height) const;
  // Sizes the content view to width x height pixels and redraws it; a zero width or height is
  // taken from the client size of the owner window. Scrolling embedded windows size their
  // scrolled area instead (LEmbeddedWindow::SetContentSize).
  void SetContentSize(int width, int height);
  // Runs the event loop until the window is closed (no view, its view out of its window, or
  // closing) or ms milliseconds of the monotonic clock have passed; true when it is still open
  // afterwards. An already closed window returns false at once.
  bool WaitUntilClosed(int64_t ms);
  // A top-level window (or one without a scroll object) sizes its platform window's content to
  // width x height pixels; an embedded window goes through SetContentSize.
  void SetClientSize(int width, int height);
  // The smallest content size the user can drag the window to, in pixels of its scale.
  void SetMinimumSize(int width, int height);
  // Brings the window of the view to the front at the normal level: a top-most panel loses its
  // top-most mark first. Nothing for a view in no window.
  static void BringToFront(LCocoaView* view);
  // The control's rectangle in the window's pixels: its top-left corner in the content view,
  // rounded, below a tool bar when one shows; its size truncated. False (all zero) when the
  // window has no such control.
  bool GetControlRect(int id, int* x, int* y, int* width, int* height) const;
  // 24 average character widths in pixels, rounded: the unit of many column widths.
  int GetWidth24Chars() const { return static_cast<int>(24 * m_charWidthPixels + 0.5f); }
  // Adds an object the window deletes when it is destroyed.
  void AddChild(LWindowDeleteChildSafeListItemBase* child);
  // The objects added with AddChild, newest first.
  LWindowDeleteChildSafeListItemBase* FirstChild() const { return m_children.First(); }

  // ---- Placement in global screen pixels (ui/window/placement.cpp) ----
  // The top-left corner of the window's content frame; 0, 0 without a platform window.
  void GetWindowPosition(int* x, int* y) const;
  // The content frame's size in pixels (points times the window's scale, rounded half up).
  void GetWindowSize(int* width, int* height) const;
  // Places the window at a global pixel rectangle (placement state 3); an empty result changes
  // nothing. With keepOnScreen a frame that leaves its screen is shrunk and moved inside it.
  void SetWindowRect(int x, int y, int width, int height, bool keepOnScreen);
  // Restores the size and place saved under the settings section: clamped into the visible area
  // of the screen the saved rectangle lies on (the nearest screen when it lies on none), or zoomed
  // when it was saved maximised. Damaged values count as missing. Only while the window is open.
  void RestorePlacement(const char* section, int defaultWidth, int defaultHeight, int minimumWidth,
                        int minimumHeight, bool defaultMaximized);
  // Fills the visible frame of the window's screen, or gives the frame it had back.
  void Zoom();
  bool IsZoomed() const { return m_zoomed; }

  int m_placementState = 0;
  bool m_templateBuilt = false;
  bool m_ready = true;

 protected:
  ~LWindow();
  // Deletes the objects added with AddChild.
  void DeleteChildren();
  // The bubble tip's balloon goes (its parent window goes); the tip counts as hidden.
  void DropBubbleTip();

 private:

  LList<LWindowDeleteChildSafeListItemBase> m_children;
  void* m_platformReference = nullptr;
  bool m_bubbleTipShown = false;
  int m_bubbleTipControl = 0;
  std::string m_bubbleTipText;
  const LShortcutRow* m_shortcuts = nullptr;
  int m_shortcutCount = 0;
  bool m_zoomed = false;
  LPointRect m_unzoomedFrame;
  LCocoaTooltipImpl* m_bubbleTip = nullptr;
};

class LMacWindow : public LWindow {
 public:
  // Hides the tool bar at the top of the content when it shows and shows it when hidden, then
  // lays the client area out again; nothing without a tool bar.
  void ToggleToolBar();
  void OnCommand(int command, int extraDetail) override;
  // Opens the window's help topic (SetHelpTopic); nothing for a window that has none.
  virtual void OnHelp();
  // The topic OnHelp opens: a literal, or a text that outlives the window.
  void SetHelpTopic(const char* topic) { m_helpTopicName = topic; }
  void OnRestore() override {}
  void OnMinimize() override {}
  void OnActivate() override {}
  void OnDeactivate() override {}
  // Writes "Maximized", "X", "Y", "Width" and "Height" under the section (ui/window/placement.cpp).
  virtual void SavePlacement(const char* section);
  virtual void EnableMenuCommand(int command, bool enabled) {}
  virtual void EnableMenuCommandList(const int* commands, bool enabled) {}
  virtual void EnableMenuCommandRange(int first, int last, bool enabled) {}
  virtual void ReservedMenuHook() {}
  virtual void CheckMenuCommand(int command, bool checked) {}
  virtual void CheckMenuCommandInRange(int first, int last, int command) {}
  virtual void SetMenuCommandTitle(int command, const char* title) {}
  virtual void SetMenuItemText(int command, const char* title) {}
  virtual void SetMenuCommandTitleAndShortcut(int command, const char* title, uint32_t key) {}
  virtual void RemoveMenuCommand(int command) {}
  virtual void InsertMenuCommand(int command, const char* title, int beforeCommand) {}
  virtual void InsertMenuSeparator(void* menu) {}
  virtual void InsertMenuSeparatorBefore(int command) {}
  void OnHScroll(int position) override {}
  void OnVScroll(int position) override {}

  // Ends the window with a code: sets the closing flag; a window that runs no modal loop is
  // destroyed at once, otherwise the modal loop stops with the code.
  void EndDialog(int code) override;
  // Creates the platform window, manager and content view (see LCreateCocoaWindow).
  void CreateCocoaWindow(int widthPixels, int heightPixels, uint32_t styleMask, bool panel,
                         LCocoaView* ownerView);

 private:
  const char* m_helpTopicName = nullptr;
};

// The help of a window of pages: the help of the page shown (its OnHelp), or the topic "index"
// when page is null.
void LOpenPageHelp(LMacWindow* page);

class LDialogBase : public LMacWindow {
 public:
  LDialogBase();

  // Creates the dialog from the template and runs it over the window of the owner view (none:
  // centred on the main screen). True when it ended with OK.
  bool DoModal(LCocoaView* ownerView, const LDialogTemplate& t);
  // Creates the platform window and the controls from the template; always true. A dialog that
  // is already open is only brought to the front.
  bool CreateFromTemplate(const LDialogTemplate& t);
  // A fixed-size dialog of 2 x width by 2 x height points whose OnCreate builds its content.
  bool DoModalFixedSize(LCocoaView* ownerView, int width, int height);
  // Runs the created window modally over owner (may be null): opens it at the placement, makes
  // it a child of the owner's window, runs the modal loop until EndDialog, then destroys it.
  // True when it ended with OK. The owner's window takes no input meanwhile.
  virtual bool RunModal(LWindow* owner, int placement);
  // Lays the controls out again through the layout root table when it has rows.
  virtual void OnSize(int x, int y, int width, int height);
  virtual int GetBottomMargin();
  // A template dialog lays its table out above the bottom margin and places its button row.
  void RelayoutForClientSize(int widthPixels, int heightPixels) override;

  bool m_panel = false;
  LGUILayoutRootTableTemplate<LWindow> m_layout;

 protected:
  ~LDialogBase();
  // The minimum size of the layout table in pixels after measuring it at width class 2.0.
  void MeasureLayout(int* width, int* height);
};

class LKeyHandlingDialog : public LDialogBase, public LKeyHandler {
 public:
  LKeyHandlingDialog() = default;
  // Detaches the key handler from the view.
  virtual ~LKeyHandlingDialog();
  virtual bool OnShortcutKey(uint32_t keyValue) { return HandleShortcutKey(keyValue); }
  // Attaches this dialog's key handler to its content view (after creation).
  void AttachKeyHandler();

  // LKeyHandler: key down goes to the shortcut table; the other three stay unhandled.
  bool OnKeyDown(uint32_t keyValue) override { return OnShortcutKey(keyValue); }
};

class LResizableDialog : public LKeyHandlingDialog, public LResizableHandler {
 public:
  using LDialogBase::DoModal;
  // Runs the dialog modally over the owner view's window, centred, in a titled, closable and
  // resizable window of width x height character cells (no smaller than the minimum cells),
  // restoring the placement saved under the name (saved again when the window goes). A dialog
  // that is already open is only shown, and 0 returned. True when it ended with OK.
  bool DoModal(LCocoaView* ownerView, const char* placementName, int width, int height, int minimumWidth,
               int minimumHeight);
  // Saves the placement under the name DoModal was given (nothing without one) and lets the
  // window go; dialogs that override OnDestroy call it.
  void OnDestroy() override;
  const char* PlacementName() const { return m_placementName.c_str(); }

  virtual void OnResize(int width, int height) { OnSize(0, 0, width, height); }
  void OnClose() override { EndDialog(m_panel ? kLCmdOK : kLCmdCancel); }
  void OnSize(int x, int y, int width, int height) override { LDialogBase::OnSize(x, y, width, height); }

  // LResizableHandler. After each resize step with a sizing event set (0 or more), the window's
  // inter-window message handler hears it at once: data 1 the edge dragged (LSizingEdgeCode),
  // data 2 a pointer to the new frame as an LGlobalPixelRect, which the handler may change; a
  // changed rectangle becomes the window's frame. Then the window is laid out again.
  void OnDidResize(LCocoaWindow* window, const LPointRect& previousFrame) override;

  int m_sizingEvent = -1;
  bool ShouldZoom() override { return true; }
  void OnMiniaturize() override {}
  void FitToScreen() override;

 private:
  bool m_inSizingEvent = false;
  std::string m_placementName;
};

// The command of a key: the first shortcut row with the key value, else the built-in keys
// (Ctrl+comma 'pref', Ctrl+H 'hide', Ctrl+M 'mini', Ctrl+Q 'quit', Ctrl+W 'not!', Ctrl+Alt+H 'hido',
// Ctrl+Alt+M 'mina', Ctrl+Shift+slash help, Delete and Ctrl+Delete swapped through the table);
// 0 when the key has none. kLShortcutHelp means the window's OnHelp runs.
constexpr int kLShortcutHelp = -2;
int LShortcutCommand(uint32_t keyValue, const LShortcutRow* rows, int count);

// The window object of the view's window: the nearest view upwards (itself included) that is a
// window's content view; null when none is.
LWindow* LWindowOfView(LCocoaView* view);

// The view whose window receives this view's posted commands: its command-view association, else
// the nearest ancestor with a window association or that routes commands; null when none.
LCocoaView* LFindCommandView(LCocoaView* view);
