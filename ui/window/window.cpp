// LWindow's own operations and teardown, the default command table and EndDialog of LMacWindow,
// the dialog base's modal run and sizing, and the key and resize parts.
#include "ui/window/window.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/event_performer.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/toolbar.h"
#include "ui/controls/button_row.h"
#include "ui/window/menus.h"
#include "ui/window/placement.h"
#include "ui/window/window_services.h"
#include "platform/views/balloon_tip.h"
#include "ui/controls/controls.h"

// ---- The modal menu lock and templates ----

namespace {
unsigned g_modalLevels = 0;
void (*g_menuEnabler)(bool) = nullptr;
}  // namespace

void LSetMainMenuEnabler(void (*enableAll)(bool enabled)) { g_menuEnabler = enableAll; }
unsigned LModalLevelCount() { return g_modalLevels; }

void LEnterModalMenuLock() {
  // The count is kept only while the main menu exists.
  if (!g_menuEnabler) return;
  if (++g_modalLevels == 1) g_menuEnabler(false);
}

void LLeaveModalMenuLock() {
  if (!g_menuEnabler || g_modalLevels == 0) return;
  if (--g_modalLevels == 0) g_menuEnabler(true);
}

void LDialogTemplate::Set(LDialogTemplate* t, const char* title, int width, int height,
                          LayoutCallback layout, bool closable) {
  if (!t) return;
  t->width = width;
  t->height = height;
  LCopyUtf8Truncated(t->title, title ? title : "", sizeof t->title);
  t->layout = layout;
  t->closable = closable;
}

LWindow* LWindowOfView(LCocoaView* view) {
  for (LCocoaView* v = view; v; v = v->Superview())
    if (LViewWindow* w = LWindowOfContentView(v)) return static_cast<LWindow*>(w);
  return nullptr;
}

LWindow::LWindow() {
  // The cell until the window manager measures the system font: 8 x 17 points.
  double scale = 1.0;
  if (LBackend* b = LGetBackend()) scale = b->Screen(0).scale;
  m_charWidthPoints = 8;
  m_charHeightPoints = 17;
  m_charWidthPixels = static_cast<float>(8 * scale);
  m_charHeightPixels = static_cast<float>(17 * scale);
}

LWindow::~LWindow() {
  DeleteChildren();
  delete m_bubbleTip;
}

void LWindow::DeleteChildren() { m_children.RemoveAll(); }

void LWindow::AddChild(LWindowDeleteChildSafeListItemBase* child) { m_children.PushFront(child); }

void LWindow::DropBubbleTip() {
  delete m_bubbleTip;
  m_bubbleTip = nullptr;
  m_bubbleTipShown = false;
}

void LWindow::GetClientSize(int* width, int* height) const {
  int w = 0, h = 0;
  if (m_view) {
    double s = LViewBackingScale(m_view);
    w = static_cast<int>(std::lround(m_view->Frame().width * s));
    h = static_cast<int>(std::lround(m_view->Frame().height * s));
  }
  if (width) *width = w;
  if (height) *height = h;
}

void LWindow::SetContentSize(int width, int height) {
  if (!m_view) return;
  if (width == 0 || height == 0) {
    int ow = 0, oh = 0;
    if (LWindow* owner = Owner()) owner->GetClientSize(&ow, &oh);
    if (width == 0) width = ow;
    if (height == 0) height = oh;
  }
  double s = LViewBackingScale(m_view);
  const LPointRect& f = m_view->Frame();
  m_view->SetFrame({f.x, f.y, width / s, height / s});
  m_view->SetNeedsDisplay();
}

void LWindow::PostCommand(int command) {
  LCocoaView* view = CopyContentView();
  if (!view) return;
  if (LCocoaView* route = LFindCommandView(view)) {
    if (LViewWindow* target = LWindowOfContentView(route))
      route->PostCommandExtraDetailToWindow(command, 0, target);
  }
  view->Release();
}

double LWindow::GetBackingScaleFactor() const {
  double s = m_platformWindow ? m_platformWindow->BackingScaleFactor() : 1.0;
  return s < 1.0 ? 1.0 : s;
}

void LWindow::SetOwner(LWindow* owner) {
  if (!m_view) return;
  LAssociatedData::SetDataForObject(reinterpret_cast<uint64_t>(owner), m_view, &kLOwnerWindowKey);
  LAssociatedData::SetDataDirect(owner ? owner->m_view : nullptr, m_view, &kLCommandViewKey);
}

LWindow* LWindow::Owner() const {
  return reinterpret_cast<LWindow*>(LAssociatedData::GetDataForObject(m_view, &kLOwnerWindowKey));
}

LWindow* LWindow::GetTopLevelWindow() const {
  if (!m_view) return nullptr;
  LCocoaWindow* w = m_view->Window();
  if (!w || !w->ContentView()) return nullptr;
  return static_cast<LWindow*>(LWindowOfContentView(w->ContentView()));
}

void LWindow::Destroy() {
  m_created = false;
  delete m_bubbleTip;  // its parent window goes
  m_bubbleTip = nullptr;
  LWindow* owner = nullptr;
  if (m_view) {
    if (m_platformWindow) m_platformWindow->MakeFirstResponder(nullptr);
    OnDestroy();
    LCocoaApplication::Shared().Notifications().Post(kLMacWindowDestroyNotification, m_view);
    if (m_platformWindow && m_platformWindow->IsPanel()) {
      auto* panel = static_cast<LCocoaPanelImpl*>(m_platformWindow);
      LCocoaWindow* parent = panel->ParentWindow();
      if (parent && parent->IsPanel() && !panel->IsAutoCloseOnFocusLost())
        parent->MakeKeyAndOrderFront();
    }
    owner = Owner();
  }
  DeleteChildren();
  m_bubbleTipShown = false;  // the bubble goes with the window
  if (m_view) {
    LCocoaMouseCaptureImpl& capture = LCocoaMouseCaptureImpl::SharedMouseCapture();
    if (capture.CaptureView() && capture.CaptureView()->Window() == m_platformWindow)
      capture.ReleaseCapture();
    LSetWindowOfContentView(m_view, nullptr);
    SetOwner(nullptr);
  }
  if (m_manager) {
    if (m_topLevel) m_manager->CloseWindow();
    m_manager->Release();
  }
  SetContentView(nullptr);
  m_closing = false;
  m_manager = nullptr;
  m_platformWindow = nullptr;
  if (owner && owner->IsOpen() && owner->m_platformWindow) owner->m_platformWindow->SetEnabled(true);
}

void LWindow::Show(bool show) {
  if (m_topLevel) {
    if (!m_platformWindow) return;
    if (!show && m_manager && m_manager->IsWindowInFullScreen()) {
      m_manager->HideWindowOnExitingFullScreen();
      m_platformWindow->ToggleFullScreen();
      return;
    }
    if (show)
      m_platformWindow->MakeKeyAndOrderFront();
    else
      m_platformWindow->OrderOut();
  } else if (LCocoaView* v = m_scrollView ? m_scrollView : m_view) {
    v->SetHidden(!show);
  }
}

void LWindow::PlaceOverOwner() {
  LBackend* b = LGetBackend();
  LWindow* owner = Owner();
  if (!b || !m_platformWindow) return;
  if (!owner || !owner->m_platformWindow) {
    CenterOnScreen();
    return;
  }
  LPointRect o = owner->m_platformWindow->Frame();
  LPointRect f = m_platformWindow->Frame();
  LScreenInfo s = b->Screen(b->ScreenForRect(o));
  const LPointRect& v = s.visibleFrame;
  f.x = o.x + (o.width - f.width) / 2;
  f.y = o.y + (o.height - f.height) / 2;
  f.x = std::max(v.x, std::min(f.x, v.x + v.width - f.width));
  f.y = std::max(v.y, std::min(f.y, v.y + v.height - f.height));
  m_platformWindow->SetFrame(f);
  m_placementState = 1;
}

void LWindow::AssignMnemonics() {
  LWindow* top = GetTopLevelWindow();
  if (!top) top = this;
  // A part made while its window is being made leaves the letters to the window, which gives
  // them once all its controls exist (its OK and Cancel first).
  if (top != this && !top->m_created) return;
  if (top->TakesMnemonics() && top->m_view) LAssignMnemonics(top->m_view, kLCmdOK, kLCmdCancel, top->MenuBarLetters());
}

void LWindow::OpenTopLevel(int placement, bool show) {
  m_placementState = 0;
  if (m_platformWindow) m_platformWindow->SetCollectionBehavior(m_platformWindow->CollectionBehavior() | 2 | 4);
  OnCreate();
  if (!m_platformWindow) return;  // OnCreate ended the window
  AssignMnemonics();
  QueueCommand(kLCmdReady);
  if (m_placementState == 0) {
    if (placement == kLPlaceCentred)
      CenterOnScreen();
    else if (placement == kLPlaceOverOwner)
      PlaceOverOwner();
  }
  UpdateCommandStates();
  m_created = true;
  double s = GetBackingScaleFactor();
  LPointRect f = m_platformWindow->Frame();
  RelayoutForClientSize(static_cast<int>(f.width * s), static_cast<int>(f.height * s));
  if (show && m_platformWindow && !m_platformWindow->IsVisible()) Show(true);
}

void LWindow::ShowBubbleTip(int controlId, const char* text) {
  m_bubbleTipShown = true;
  m_bubbleTipControl = controlId;
  m_bubbleTipText = text ? text : "";
  if (!IsOpen() || !m_platformWindow) return;
  // One balloon per window, reused for every message, pointing at the control.
  if (!m_bubbleTip) m_bubbleTip = new LCocoaTooltipImpl("", true);
  m_bubbleTip->Hide();
  LCocoaView* control = LFindControl(m_view, controlId);
  m_bubbleTip->SetParentWindow(m_platformWindow);
  m_bubbleTip->SetText(m_bubbleTipText.c_str());
  if (IsVisible() && control) {
    m_bubbleTip->MoveToControl(control);
    m_bubbleTip->Show();
  }
}

void LWindow::SetBubbleTipText(const char* text) {
  if (!IsOpen() || !m_platformWindow) return;
  if (!m_bubbleTip) m_bubbleTip = new LCocoaTooltipImpl("", true);
  m_bubbleTipText = text ? text : "";
  m_bubbleTip->SetParentWindow(m_platformWindow);
  m_bubbleTip->SetText(m_bubbleTipText.c_str());
}

void LWindow::ShowBubbleTipAtTarget() {
  if (!IsOpen() || !m_platformWindow || !m_bubbleTip) return;
  LCocoaView* control = m_bubbleTipControl ? LFindControl(m_view, m_bubbleTipControl) : nullptr;
  if (!control) return;
  m_bubbleTip->SetParentWindow(m_platformWindow);
  if (IsVisible()) {
    m_bubbleTip->MoveToControl(control);
    m_bubbleTip->Show();
    m_bubbleTipShown = true;
  } else {
    m_bubbleTip->Hide();
    m_bubbleTipShown = false;
  }
}

void LWindow::ShowBubbleTipAt(const char* text, int x, int y) {
  if (!IsOpen() || !m_platformWindow) return;
  HideBubbleTip();
  m_bubbleTipControl = 0;
  SetBubbleTipText(text);
  m_bubbleTip->MoveToScreenPixel(x, y);
  if (IsVisible()) {
    m_bubbleTip->Show();
    m_bubbleTipShown = true;
  } else {
    m_bubbleTip->Hide();
  }
}

void LWindow::HideBubbleTip() {
  // The target stays, so the balloon can be shown at it again.
  m_bubbleTipShown = false;
  if (m_bubbleTip) m_bubbleTip->Hide();
}

void LWindow::CenterOnScreen() {
  LBackend* b = LGetBackend();
  if (!b || !m_platformWindow) return;
  LPointRect f = m_platformWindow->Frame();
  LScreenInfo s = b->Screen(b->ScreenForRect(f));
  f.x = s.visibleFrame.x + (s.visibleFrame.width - f.width) / 2;
  f.y = s.visibleFrame.y + (s.visibleFrame.height - f.height) / 2;
  m_platformWindow->SetFrame(f);
  m_placementState = 2;
}

bool LWindow::HandleShortcutKey(uint32_t keyValue) {
  // The main menu's shortcuts come first, whichever window is key, as a menu bar's do.
  if (LMainMenu::PerformKeyEquivalent(keyValue)) return true;
  int command = LShortcutCommand(keyValue, m_shortcuts, m_shortcutCount);
  if (command == kLShortcutHelp) command = kLCmdHelp;  // reaches OnHelp at once
  if (command == 0) return false;
  if (m_view) m_view->SendCommand(command, this);
  return true;
}

int LShortcutCommand(uint32_t keyValue, const LShortcutRow* rows, int count) {
  auto rowCommand = [&](uint32_t key) {
    for (int i = 0; rows && i < count; ++i)
      if (rows[i].key == key) return rows[i].command;
    return 0;
  };
  if (int command = rowCommand(keyValue)) return command;
  // The keys every window knows (Ctrl is the command modifier here). Escape is the platform's
  // cancel action, not a shortcut.
  switch (keyValue) {
    case 0x1002C: return 0x70726566;  // 'pref'
    case 0x10048: return 0x68696465;  // 'hide'
    case 0x1004D: return 0x6D696E69;  // 'mini'
    case 0x10051: return 0x71756974;  // 'quit'
    case 0x10057: return kLCmdCancel;
    case 0x90048: return 0x6869646F;  // 'hido'
    case 0x9004D: return 0x6D696E61;  // 'mina'
    case 0x3002F: return kLShortcutHelp;
    case 0x33000000: return rowCommand(0x33010000);  // Delete does what Ctrl+Delete is set to
    case 0x33010000: return rowCommand(0x33000000);
    default: return 0;
  }
}

bool LWindow::WaitUntilClosed(int64_t ms) {
  LRunLoopWaitUntil([this] { return !m_view || !m_view->HasSuperview() || m_closing; }, true, ms);
  return IsOpen();
}

void LWindow::SetClientSize(int width, int height) {
  if (!m_topLevel && m_scrollView) {
    SetContentSize(width, height);
    return;
  }
  if (!m_topLevel || !m_platformWindow) {
    SetContentSize(width, height);
    return;
  }
  double s = GetBackingScaleFactor();
  LPointRect f = m_platformWindow->Frame();
  m_platformWindow->SetFrame({f.x, f.y, std::max(width, 1) / s, std::max(height, 1) / s});
}

void LWindow::SetMinimumSize(int width, int height) {
  if (!m_platformWindow) return;
  double s = GetBackingScaleFactor();
  m_platformWindow->SetContentMinSize(width / s, height / s);
}

void LWindow::BringToFront(LCocoaView* view) {
  LCocoaWindow* w = view ? view->Window() : nullptr;
  if (!w) return;
  if (w->IsPanel()) {
    auto* panel = static_cast<LCocoaPanelImpl*>(w);
    if (panel->IsTopMost()) {
      panel->SetLevel(kLNormalWindowLevel);
      panel->SetIsTopMost(false);
    }
  } else {
    w->SetLevel(kLNormalWindowLevel);
  }
  w->MakeKeyAndOrderFront();
}

bool LWindow::GetControlRect(int id, int* x, int* y, int* width, int* height) const {
  int r[4] = {0, 0, 0, 0};
  LCocoaView* control = m_view ? LFindControl(m_view, id) : nullptr;
  if (control) {
    // The content view holds the tool bar too, so its coordinates already lie below it.
    double px = 0, py = 0, s = LViewBackingScale(m_view);
    LConvertPoint(control, m_view, &px, &py);
    r[0] = static_cast<int>(std::lround(px * s));
    r[1] = static_cast<int>(std::lround(py * s));
    r[2] = static_cast<int>(control->Frame().width * s);
    r[3] = static_cast<int>(control->Frame().height * s);
  }
  if (x) *x = r[0];
  if (y) *y = r[1];
  if (width) *width = r[2];
  if (height) *height = r[3];
  return control != nullptr;
}

// ---- LMacWindow ----

void LOpenPageHelp(LMacWindow* page) {
  if (page)
    page->OnHelp();
  else
    LOpenHelpTopic("index");
}

void LMacWindow::OnHelp() {
  if (m_helpTopicName) LOpenHelpTopic(m_helpTopicName);
}

void LMacWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kLCmdOK:
      // Ending editing first commits the text of the field being edited.
      if (m_platformWindow) m_platformWindow->MakeFirstResponder(nullptr);
      if (OnOK()) EndDialog(kLCmdOK);
      break;
    case kLCmdCancel:
      if (CanClose()) EndDialog(kLCmdCancel);
      break;
    case kLCmdHelp:
      OnHelp();
      return;
    case kLCmdReady:
      OnInitialUpdate();
      break;
    case kLCmdToggleToolBar:
      ToggleToolBar();
      break;
    default:
      break;
  }
  if (IsOpen() && IsVisible()) UpdateCommandStates();
}

void LMacWindow::ToggleToolBar() {
  LCocoaView* bar = m_view ? m_view->ViewWithTag(kLToolBarViewTag) : nullptr;
  if (!bar || bar->Superview() != m_view) return;
  bar->SetHidden(!bar->IsHidden());
  // The client area grows or shrinks by the bar: lay it out again at the content's pixel size.
  double s = GetBackingScaleFactor();
  LPointRect f = m_view->Frame();
  RelayoutForClientSize(static_cast<int>(f.width * s), static_cast<int>(f.height * s));
}

void LMacWindow::EndDialog(int code) {
  m_closing = true;
  LWindow* runner = this;
  if (!m_topLevel) {
    if (LWindow* top = GetTopLevelWindow()) runner = top;
  }
  if (!runner->m_modal) {
    Destroy();
    return;
  }
  LCocoaApplication::Shared().StopModalWithCode(code);
  m_modal = false;
  runner->m_modal = false;
}

void LMacWindow::CreateCocoaWindow(int widthPixels, int heightPixels, uint32_t styleMask,
                                   bool panel, LCocoaView* ownerView) {
  LCreateCocoaWindow(this, widthPixels, heightPixels, styleMask, panel, ownerView);
}

// ---- LDialogBase ----

LDialogBase::LDialogBase() { m_layout.m_responsive = 1; m_layout.BeginForWindow(this); }

LDialogBase::~LDialogBase() {
  if (m_panel && IsOpen()) Destroy();
}

bool LDialogBase::DoModal(LCocoaView* ownerView, const LDialogTemplate& t) {
  CreateFromTemplate(t);
  return RunModal(LWindowOfView(ownerView), kLPlaceCentred);
}

bool LDialogBase::CreateFromTemplate(const LDialogTemplate& t) {
  m_templateBuilt = true;
  if (m_view && m_view->HasSuperview() && !m_closing) {
    PlaceOverOwner();
    Show(true);
    return true;
  }
  int tableWidth = 0, tableHeight = 0;
  if (m_layout.HasRows()) MeasureLayout(&tableWidth, &tableHeight);
  double scale = 1.0;
  if (LBackend* b = LGetBackend()) scale = std::max(1.0, b->Screen(0).scale);
  int width = std::max(tableWidth, static_cast<int>(t.width * scale));
  int height = std::max(tableHeight + GetBottomMargin(), static_cast<int>(t.height * scale));
  // Titled; the close box only when the template asks for it.
  CreateCocoaWindow(width, height, t.closable ? kLStyleTitled | kLStyleClosable : kLStyleTitled,
                    m_panel, nullptr);
  if (!m_platformWindow) return true;
  if (t.layout) t.layout(this, 0, 0, true);
  // The rows the callback made decide the size as well: the window grows to hold them.
  if (m_layout.HasRows()) {
    MeasureLayout(&tableWidth, &tableHeight);
    int w = std::max(width, tableWidth), h = std::max(height, tableHeight + GetBottomMargin());
    if (w != width || h != height) {
      double s = GetBackingScaleFactor();
      LPointRect f = m_platformWindow->Frame();
      m_platformWindow->SetFrame({f.x, f.y, w / s, h / s});
      width = w;
      height = h;
    }
  }
  if (m_platformWindow->StyleMask() & kLStyleTitled) m_platformWindow->SetTitle(t.title);
  LPlaceBottomButtonRow(this, 0, 0, width, height);
  return true;
}

bool LDialogBase::DoModalFixedSize(LCocoaView* ownerView, int width, int height) {
  double scale = 1.0;
  if (LBackend* b = LGetBackend()) scale = std::max(1.0, b->Screen(0).scale);
  CreateCocoaWindow(static_cast<int>(2 * width * scale), static_cast<int>(2 * height * scale),
                    kLStyleTitled | kLStyleClosable, m_panel, nullptr);
  return RunModal(LWindowOfView(ownerView), kLPlaceCentred);
}

void LDialogBase::MeasureLayout(int* width, int* height) {
  m_layout.MeasureForClass(2.0);
  m_layout.Distribute(m_layout.m_geometry.minWidth);
  *width = m_layout.m_geometry.minWidth;
  *height = m_layout.m_geometry.minHeight;
}

void LDialogBase::RelayoutForClientSize(int widthPixels, int heightPixels) {
  if (m_templateBuilt) {
    OnSize(0, 0, widthPixels, heightPixels - GetBottomMargin());
    LPlaceBottomButtonRow(this, 0, 0, widthPixels, heightPixels);
  } else {
    OnSize(0, 0, widthPixels, heightPixels);
  }
}

bool LDialogBase::RunModal(LWindow* owner, int placement) {
  if (!m_platformWindow) return false;
  if (owner) SetOwner(owner);
  m_platformWindow->SetLevel(kLModalPanelWindowLevel);
  LCocoaWindow* ownerWindow = owner ? owner->m_platformWindow : nullptr;
  OpenTopLevel(placement, true);
  if (ownerWindow && m_platformWindow) {
    // The owner stays in sight with the dialog above it, and takes no input meanwhile.
    if (!ownerWindow->IsVisible()) ownerWindow->OrderFront();
    ownerWindow->AddChildWindow(m_platformWindow);
    ownerWindow->SetEnabled(false);
  }
  if (m_manager) m_manager->SetCloseWindowByEsc(true);
  int code = kLCmdCancel;
  LCocoaWindow* platform = m_platformWindow;
  if (platform && !m_closing) {
    platform->Retain();
    m_modal = true;
    LEnterModalMenuLock();
    code = LCocoaApplication::Shared().RunModalForWindow(platform);
    LLeaveModalMenuLock();
    if (ownerWindow) ownerWindow->RemoveChildWindow(platform);
    platform->Release();
  }
  m_modal = false;
  if (m_view) Destroy();
  if (ownerWindow && owner->IsOpen()) ownerWindow->SetEnabled(true);
  m_layout.ClearRows();
  return code == kLCmdOK;
}

void LDialogBase::OnSize(int x, int y, int width, int height) {
  if (m_layout.HasRows()) m_layout.Arrange(this, x, y, width, height);
}

int LDialogBase::GetBottomMargin() {
  float h = m_charHeightPixels;
  const int row = static_cast<int>(0.94f * h + 0.5f) + static_cast<int>(1.23f * h + 0.5f);
  // The separator stands a character height above the buttons (LPlaceBottomButtonRow): the
  // controls end a little above it, not on it.
  if (m_view && LFindControl(m_view, kLSeparatorId)) return row + static_cast<int>(1.35f * h + 0.5f);
  return row;
}

// ---- LKeyHandlingDialog and LResizableDialog ----

LKeyHandlingDialog::~LKeyHandlingDialog() {
  if (m_view && m_view->IsWindowContentView()) {
    auto* content = static_cast<LCocoaWindowContentView*>(m_view);
    if (content->KeyHandler() == this) content->SetKeyHandler(nullptr);
  }
  if (IsOpen()) Destroy();
}

void LKeyHandlingDialog::AttachKeyHandler() {
  if (m_view && m_view->IsWindowContentView())
    static_cast<LCocoaWindowContentView*>(m_view)->SetKeyHandler(this);
}

void LResizableDialog::OnDidResize(LCocoaWindow* window, const LPointRect& previousFrame) {
  if (!IsOpen() || window != m_platformWindow) return;
  LBackend* b = LGetBackend();
  if (m_sizingEvent >= 0 && !m_inSizingEvent && b && b->ScreenCount() > 0) {
    LPointRect frame = window->Frame();
    int screen = b->ScreenForRect(frame);
    LGlobalPixelRect rect = LScreenRectToGlobalPixels(screen, frame);
    LGlobalPixelRect asked = rect;
    int edge = LSizingEdgeCode(previousFrame, frame);
    LSendEventToWindow(m_view, m_sizingEvent, edge, reinterpret_cast<int64_t>(&rect));
    if (!(rect.left == asked.left && rect.top == asked.top && rect.right == asked.right && rect.bottom == asked.bottom) &&
        !rect.IsEmpty() && IsOpen()) {
      // The frame the handler asked for is applied without asking it again.
      m_inSizingEvent = true;
      int s = 0;
      window->SetFrame(LScreenRectFromPixels(rect, &s));  // lays the window out itself
      m_inSizingEvent = false;
      return;
    }
  }
  double s = GetBackingScaleFactor();
  OnResize(static_cast<int>(window->Frame().width * s), static_cast<int>(window->Frame().height * s));
}

bool LResizableDialog::DoModal(LCocoaView* ownerView, const char* placementName, int width, int height,
                               int minimumWidth, int minimumHeight) {
  if (IsOpen()) {
    Show(true);
    return false;
  }
  LWindow* owner = LWindowOfView(ownerView);
  m_placementName = placementName ? placementName : "";
  auto cells = [](int n, float cell) { return static_cast<int>(std::max(n, 1) * cell + 0.5f); };
  CreateCocoaWindow(cells(width, m_charWidthPixels), cells(height, m_charHeightPixels),
                    kLStyleTitled | kLStyleClosable | kLStyleResizable, m_panel, ownerView);
  if (!m_platformWindow) return false;
  AttachKeyHandler();
  int minW = cells(minimumWidth, m_charWidthPixels), minH = cells(minimumHeight, m_charHeightPixels);
  if (m_manager) m_manager->SetResizableHandler(this);
  SetMinimumSize(minW, minH);
  if (!m_placementName.empty())
    RestorePlacement(m_placementName.c_str(), cells(width, m_charWidthPixels), cells(height, m_charHeightPixels),
                     minW, minH, false);
  // The restored size is kept; the dialog opens centred on its screen.
  return RunModal(owner, kLPlaceCentred);
}

void LResizableDialog::OnDestroy() {
  if (m_manager && m_manager->ResizableHandler() == this) m_manager->SetResizableHandler(nullptr);
  if (!m_placementName.empty()) SavePlacement(m_placementName.c_str());
}

void LResizableDialog::FitToScreen() {
  if (!IsOpen() || !m_platformWindow) return;
  m_ready = false;
  OnDidResize(m_platformWindow, m_platformWindow->Frame());
  m_ready = true;
}

LCocoaView* LFindCommandView(LCocoaView* view) {
  if (!view) return nullptr;
  if (LCocoaObject* route = LAssociatedData::GetDataDirect(view, &kLCommandViewKey))
    return static_cast<LCocoaView*>(route);
  for (LCocoaView* v = view->Superview(); v; v = v->Superview())
    if (LWindowOfContentView(v) || v->CanRouteCommands()) return v;
  return nullptr;
}
