// The headless backend: virtual clock and timers, the scripted input queue, modal loops fed by
// scripted steps, virtual screens, then the window and view peers.
#include "platform/backend/headless/headless_backend.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/backend/keyboard_tables.h"
#include "platform/backend/menu_peer.h"
#include "platform/backend/toolbar_peer.h"
#include "platform/backend/view_peer.h"
#include "platform/backend/window_peer.h"

namespace {

// Every character is 7 points wide and a line 16 points high: a fixed, round cell.
class LFixedTextMetrics : public LTextMetrics {
 public:
  // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte
  // "é" counts once and "né" measures 14 by 16. Null measures like an empty text: width 0, height
  // still 16.
  void MeasureSystemText(const char* utf8, double* width, double* height) override {
    size_t chars = 0;
    for (const char* p = utf8; p && *p; ++p)
      if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++chars;
    *width = 7.0 * static_cast<double>(chars);
    *height = 16.0;
  }
};

// Area shared by two rectangles, 0 when they are apart or only touch. Both sides must be positive,
// since two negative ones would multiply to a positive area. {0, 0, 100, 100} and {60, 80, 100,
// 100} share 40 by 20, so 800.
double Overlap(const LPointRect& a, const LPointRect& b) {
  double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return (w > 0 && h > 0) ? w * h : 0;
}

}  // namespace

// Starts with one screen at scale 1 whose top 30 points lie outside the visible frame (30 + 1050 =
// 1080).
LHeadlessBackend::LHeadlessBackend()
    : m_layout(&LUsKeyboardLayout()), m_builtInMetrics(new LFixedTextMetrics) {
  m_metrics = m_builtInMetrics;
  LScreenInfo main;
  main.frame = {0, 0, 1920, 1080};
  main.visibleFrame = {0, 30, 1920, 1050};
  main.scale = 1.0;
  m_screens.push_back(main);
}

// Deletes the built-in metrics but not metrics given to SetTextMetrics, which stay the caller's.
LHeadlessBackend::~LHeadlessBackend() {
  m_queue.Shutdown();
  delete m_builtInMetrics;
}

// The generation rises on every call, even for the same table, so a cache that compares it reloads
// each time.
void LHeadlessBackend::SetKeyboardLayout(const LKeyboardLayoutTable* layout) {
  m_layout = layout;
  ++m_layoutGeneration;
}

// Null goes back to the built-in metrics. The pointer is kept as given, so the object must live
// until it is replaced.
void LHeadlessBackend::SetTextMetrics(LTextMetrics* metrics) {
  m_metrics = metrics ? metrics : m_builtInMetrics;
}

// An index out of range answers the primary screen, or a default LScreenInfo when there are no
// screens.
LScreenInfo LHeadlessBackend::Screen(int index) {
  if (index < 0 || index >= ScreenCount()) return m_screens.empty() ? LScreenInfo{} : m_screens[0];
  return m_screens[index];
}

// The strict comparison gives a tie to the lower index, and a rectangle with no area on any screen
// gets 0. With two 1920-wide screens side by side, a rectangle at x 1800 that is 400 wide has 120
// points on the first and 280 on the second, so the answer is 1.
int LHeadlessBackend::ScreenForRect(const LPointRect& rect) {
  int best = 0;
  double bestArea = 0;
  for (int i = 0; i < ScreenCount(); ++i) {
    double area = Overlap(rect, m_screens[i].frame);
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  return best;
}

// Timers are sorted by due time on the virtual clock; those due at the same moment keep the order
// they were added in. A negative delay counts as 0.
uint64_t LHeadlessBackend::AddTimer(int64_t delayMs, LTimerCallback* callback) {
  uint64_t id = m_nextTimerId++;
  m_timers.emplace(m_now + std::max<int64_t>(delayMs, 0), Timer{id, callback});
  return id;
}

// Ids come from the same counter as plain timers, so CancelTimer can look through both maps for
// one id. The separate map is what lets FireNextTimerBefore leave poll timers out when it picks
// how far an untimed wait may go.
uint64_t LHeadlessBackend::AddPollTimer(int64_t delayMs, LTimerCallback* callback) {
  uint64_t id = m_nextTimerId++;
  m_pollTimers.emplace(m_now + std::max<int64_t>(delayMs, 0), Timer{id, callback});
  return id;
}

// Searches by id because the maps are keyed by due time. An id that already fired or was cancelled
// is not found, and nothing happens.
void LHeadlessBackend::CancelTimer(uint64_t timerId) {
  for (auto* timers : {&m_timers, &m_pollTimers})
    for (auto it = timers->begin(); it != timers->end(); ++it) {
      if (it->second.id == timerId) {
        timers->erase(it);
        return;
      }
    }
}

// Fires at most one timer due by the deadline (negative: none given) and tells whether it did.
// Without a deadline, a plain timer due at 500 and a poll timer due at 200 make the poll timer
// fire at 200 and the next call fire the plain one. With no plain timer the bound is -1, so a poll
// timer alone does not move the clock.
bool LHeadlessBackend::FireNextTimerBefore(int64_t deadline) {
  // Without a deadline the clock goes as far as the next plain timer, and a poll timer due on the
  // way fires first.
  const int64_t until = deadline >= 0 ? deadline : m_timers.empty() ? -1 : m_timers.begin()->first;
  std::multimap<int64_t, Timer>* timers = nullptr;
  if (!m_timers.empty() && m_timers.begin()->first <= until) timers = &m_timers;
  // A poll timer must be strictly earlier to go first; on a tie the plain timer wins.
  if (!m_pollTimers.empty() && m_pollTimers.begin()->first <= until &&
      (!timers || m_pollTimers.begin()->first < timers->begin()->first))
    timers = &m_pollTimers;
  if (!timers) return false;
  auto it = timers->begin();
  // An overdue timer must not turn the clock back.
  m_now = std::max(m_now, it->first);
  // Copied and erased before the callback, which may add or cancel timers; the timer is one-shot,
  // so its id is already gone when OnTimer runs.
  Timer timer = it->second;
  timers->erase(it);
  timer.callback->OnTimer(timer.id);
  return true;
}

// Fires the timers due on the way one by one, each with the clock at its own due time, including
// those that callbacks add within the span. From 100, AdvanceMs(50) fires a timer due at 120 and
// ends at 150; one due at 160 waits. A callback that adds itself again needs a delay above 0, or
// the loop does not end.
void LHeadlessBackend::AdvanceMs(int64_t ms) {
  int64_t deadline = m_now + ms;
  while (FireNextTimerBefore(deadline)) {
  }
  // A callback may itself have moved the clock past the deadline, so it is not set back.
  m_now = std::max(m_now, deadline);
}

// Turns one queued input into a call on the window's client. Input without a window is dropped,
// view input too, even when its view is set.
void LHeadlessBackend::Dispatch(const LHeadlessInput& input) {
  LHeadlessWindowPeer* w = input.window;
  if (!w) return;
  LWindowPeerClient* c = w->Client();
  switch (input.kind) {
    case LHeadlessInput::kKeyDown: c->PeerKeyDown(input.key); break;
    case LHeadlessInput::kKeyUp: c->PeerKeyUp(input.key); break;
    case LHeadlessInput::kModifiers: c->PeerModifiersChanged(input.key.modifiers); break;
    case LHeadlessInput::kClose: c->PeerCloseRequested(); break;
    case LHeadlessInput::kMouseDown: break;  // controls take clicks through the driver
    case LHeadlessInput::kFocus: c->PeerBecameKey(); break;
    case LHeadlessInput::kUnfocus: c->PeerResignedKey(); break;
    case LHeadlessInput::kFrame: {
      // The old scale must be read before SetFrame replaces the shown frame. The client hears the
      // new frame first, then the scale, and the latter only when the move led to a screen of
      // another scale, such as from 1 to 2.
      double oldScale = Screen(ScreenForRect(w->ShownFrame())).scale;
      w->SetFrame(input.frame);
      c->PeerFrameChanged(input.frame);
      double newScale = Screen(ScreenForRect(input.frame)).scale;
      if (newScale != oldScale) c->PeerScaleChanged(oldScale, newScale);
      break;
    }
    case LHeadlessInput::kMiniaturize: c->PeerMiniaturized(); break;
    case LHeadlessInput::kDeminiaturize: c->PeerDeminiaturized(); break;
    case LHeadlessInput::kViewMouse:
      if (input.view) input.view->Mouse(input.mouse);
      break;
    case LHeadlessInput::kViewScroll:
      if (input.view) input.view->Scrolled(input.mouse.x, input.mouse.y);
      break;
    case LHeadlessInput::kScreenMouse: MonitorMouse(w, input.mouse); break;
  }
}

// The position is stored before the monitor is called, so it is current while the monitor runs.
// The monitor gets a null client for a pointer event over no window.
void LHeadlessBackend::MonitorMouse(LHeadlessWindowPeer* window, const LMouseEventData& screenEvent) {
  m_mouseX = screenEvent.x;
  m_mouseY = screenEvent.y;
  if (m_mouseMonitor) m_mouseMonitor->PeerScreenMouse(window ? window->Client() : nullptr, screenEvent);
}

// Each input is copied and taken off the queue before it is handled, because a handler may queue
// more; that input is handled in this same loop.
void LHeadlessBackend::PumpPendingEvents(LWindowPeer* modalWindow) {
  while (!m_input.empty()) {
    LHeadlessInput input = m_input.front();
    m_input.pop_front();
    bool userInput = input.kind == LHeadlessInput::kKeyDown || input.kind == LHeadlessInput::kKeyUp ||
                     input.kind == LHeadlessInput::kMouseDown || input.kind == LHeadlessInput::kClose ||
                     input.kind == LHeadlessInput::kViewMouse || input.kind == LHeadlessInput::kViewScroll ||
                     input.kind == LHeadlessInput::kScreenMouse;
    // Dropped for good, not kept until the modal window closes. Focus, frame, modifier and
    // miniaturize events are not in the list above, so other windows still get them.
    if (modalWindow && userInput && input.window != modalWindow) continue;
    Dispatch(input);
  }
}

// Handles one source per call, in a fixed order: queued tasks, input, timers, then a scripted step
// for a modal loop, then watched descriptors. Script steps therefore run only once the work before
// them has settled.
bool LHeadlessBackend::RunOnce(int64_t limitMs) {
  if (m_queue.HasPending()) {
    m_queue.RunPending();
    return true;
  }
  if (!m_input.empty()) {
    LHeadlessInput input = m_input.front();
    m_input.pop_front();
    Dispatch(input);
    return true;
  }
  // Turns the relative limit into a point on the clock: at 1000 with a limit of 250, timers due up
  // to 1250 may fire. A negative limit is passed on as no deadline.
  if (FireNextTimerBefore(limitMs < 0 ? -1 : m_now + limitMs)) return true;
  if (!m_modal.empty() && !m_modal.back().stopped) {
    // While the script is held at a depth, only a modal loop nested deeper takes steps: held at 1,
    // the first loop gets none and a second one inside it does.
    if (!m_script.empty() && (m_scriptHeldAt.empty() || m_modal.size() > m_scriptHeldAt.back())) {
      // Taken off the script before it runs, since the step may open another modal loop that takes
      // the steps after it.
      std::function<void()> step = std::move(m_script.front());
      m_script.pop_front();
      step();
      return true;
    }
    if (limitMs < 0) {
      // Nothing will ever end this loop: the window was not expected.
      LWindowPeer* window = m_modal.back().window;
      if (m_unscripted)
        m_unscripted(window);
      else
        fprintf(stderr, "headless backend: a modal window ran with no scripted step\n");
      // Marks the innermost level stopped, so RunModal returns kModalAbandoned instead of turning
      // forever. A turn with a limit does not come here; it goes on to the wait below.
      StopModal(kModalAbandoned);
      return true;
    }
  }
  // Watched descriptors are real: one that is readable now ends the wait.
  std::vector<pollfd> polled;
  for (const auto& [id, fd] : m_watched) polled.push_back({fd, POLLIN, 0});
  // A timeout of 0 only looks. Nothing is read from the descriptor, so it counts again on the next
  // turn until its owner has read it.
  if (!polled.empty() && poll(polled.data(), polled.size(), 0) > 0) return true;
  if (limitMs >= 0) {
    // The wait passes in one jump with no real sleep. No timer is skipped, because one due within
    // the limit would have fired above.
    m_now += limitMs;
    return false;
  }
  // Untimed and idle: only another thread or a watched descriptor can bring work now.
  polled.push_back({m_queue.WakeDescriptor(), POLLIN, 0});
  // The wake descriptor is the last entry; if it is negative and nothing is watched, there is
  // nothing to poll and the wait is skipped. Otherwise this waits in real time, for kIdleSafetyMs
  // at most.
  int n = polled.back().fd >= 0 || polled.size() > 1 ? poll(polled.data(), polled.size(), kIdleSafetyMs) : 0;
  if (n <= 0) {
    fprintf(stderr, "headless backend: an untimed wait found nothing to wait for\n");
    return false;
  }
  // Either kind of descriptor may have ended the wait, so tasks posted meanwhile are run here in
  // both cases.
  m_queue.RunPending();
  return true;
}

// A negative descriptor is refused with 0, the id that stands for no watch.
uint64_t LHeadlessBackend::WatchDescriptor(int fd) {
  if (fd < 0) return 0;
  uint64_t id = m_nextWatchId++;
  m_watched[id] = fd;
  return id;
}

void LHeadlessBackend::UnwatchDescriptor(uint64_t id) { m_watched.erase(id); }

// Turns the loop until this level is stopped. A nested call pushes its own level and pops it
// before it returns, so this level is the last one again when its own loop ends.
int LHeadlessBackend::RunModal(LWindowPeer* window) {
  m_modal.push_back(ModalLevel{window});
  // Kept as an index, since m_modal grows and shrinks while nested loops run.
  size_t level = m_modal.size() - 1;
  while (!m_modal[level].stopped) RunOnce(-1);
  int code = m_modal[level].code;
  m_modal.pop_back();
  return code;
}

// Only marks the innermost level; its loop ends once the current turn returns. A second call
// before then replaces the code and does not reach the outer loop. Without a modal loop the call
// is ignored.
void LHeadlessBackend::StopModal(int code) {
  if (m_modal.empty()) return;
  m_modal.back().stopped = true;
  m_modal.back().code = code;
}

// The backend lists the window but does not own it; the peer's destructor takes it off the list
// through PeerGone.
LWindowPeer* LHeadlessBackend::CreateWindowPeer(LWindowPeerClient* client,
                                                const LWindowPeerParams& params) {
  auto* peer = new LHeadlessWindowPeer(this, client, params);
  m_windows.push_back(peer);
  return peer;
}

LViewPeer* LHeadlessBackend::CreateViewPeer(const LPointRect& frame) {
  return new LHeadlessViewPeer(frame);
}

// Controls and plain views share one peer class; the driver methods, such as ClickAt, check
// m_isControl to tell them apart.
LControlPeer* LHeadlessBackend::CreateControlPeer(LControlKind kind, LControlPeerClient* client,
                                                  const LPointRect& frame) {
  return new LHeadlessViewPeer(kind, client, frame);
}

// Shows nothing and runs no loop: it records what the alert would show, then takes the next
// scripted answer.
LAlertResult LHeadlessBackend::RunAlert(const LAlertParams& params, LWindowPeer* parent) {
  ShownAlert shown;
  shown.style = params.style;
  shown.title = params.title ? params.title : "";
  shown.messageText = params.messageText ? params.messageText : "";
  shown.informativeText = params.informativeText ? params.informativeText : "";
  // Records three buttons at most; a null caption becomes an empty one, so the positions still
  // match.
  for (int i = 0; i < params.buttonCount && i < 3; ++i)
    shown.buttons.push_back(params.buttons[i] ? params.buttons[i] : "");
  shown.showCheckBox = params.showCheckBox;
  shown.checkBoxCaption = params.checkBoxCaption ? params.checkBoxCaption : "";
  shown.checkBoxStateShown = params.checkBoxState;
  shown.parent = parent;
  // Recorded before the answer is taken, so whileShown can already find this alert in the list.
  m_shownAlerts.push_back(shown);
  LAlertResult result;
  if (m_alertScript.empty()) {
    // An alert nobody expected: report it and end it as if closed.
    if (m_unscripted) m_unscripted(parent);
    result.checkBoxState = params.checkBoxState;
    return result;
  }
  // Taken off the script first, because whileShown may run another alert that needs the answer
  // after it.
  AlertAnswer answer = std::move(m_alertScript.front());
  m_alertScript.pop_front();
  if (answer.whileShown) answer.whileShown();
  // A scripted button the alert does not have becomes -1: with two buttons, 1 stays 1 and 2 turns
  // into -1.
  result.button = answer.button < params.buttonCount ? answer.button : -1;
  // A check box that was not shown reports false, whatever the script says.
  result.checkBoxState = params.showCheckBox && answer.checkBoxState;
  return result;
}

// The shared end of the print and file panels. The first half of a step tells whether the user
// accepted; on cancel the caller's answer stays untouched.
template <typename Answer>
bool LHeadlessBackend::TakePanelStep(std::deque<std::pair<bool, Answer>>& script, LWindowPeer* parent,
                                     Answer* answer) {
  if (script.empty()) {
    // A panel nobody expected: report it and end it as cancelled.
    if (m_unscripted) m_unscripted(parent);
    return false;
  }
  auto step = std::move(script.front());
  script.pop_front();
  if (step.first) *answer = step.second;
  return step.first;
}

// Records the starting colour and parent of the latest call, even when no answer is scripted. The
// chosen array is written only when a colour was chosen.
bool LHeadlessBackend::RunColorChooser(LWindowPeer* parent, const double initial[3], double chosen[3]) {
  for (int i = 0; i < 3; ++i) m_colorShown[i] = initial[i];
  m_colorParent = parent;
  if (m_colorScript.empty()) {
    // A chooser nobody expected: report it and end it as if cancelled.
    if (m_unscripted) m_unscripted(parent);
    return false;
  }
  ColorAnswer answer = m_colorScript.front();
  m_colorScript.pop_front();
  if (!answer.chosen) return false;
  for (int i = 0; i < 3; ++i) chosen[i] = answer.rgb[i];
  return true;
}

LHeadlessDrag& LHeadlessCurrentDrag() {
  // Never deleted, so the drag can still be reached by code that runs while the process exits.
  static LHeadlessDrag* drag = new LHeadlessDrag;
  return *drag;
}

// One drag at a time for the whole process; a set source means one is under way, and a second
// start is refused until it is cleared.
bool LHeadlessBeginDrag(const char* type, LDragSourcePeerClient* source) {
  LHeadlessDrag& drag = LHeadlessCurrentDrag();
  if (drag.source || !source || !type) return false;
  drag.type = type;
  drag.source = source;
  return true;
}

// Clears the drag only for the source that began it, so another view cannot end it by mistake.
void LHeadlessCancelDrag(LDragSourcePeerClient* source) {
  LHeadlessDrag& drag = LHeadlessCurrentDrag();
  if (drag.source == source) drag = LHeadlessDrag();
}

bool LHeadlessViewPeer::BeginDrag(const char* type, LDragSourcePeerClient* source) {
  return !m_hidden && LHeadlessBeginDrag(type, source);
}

void LHeadlessViewPeer::CancelDrag(LDragSourcePeerClient* source) { LHeadlessCancelDrag(source); }

// Acts as the user would, so it returns false for a scroll bar that is hidden or disabled. The
// value goes to the client and is not stored here.
bool LHeadlessViewPeer::MoveScroller(double value, int part) {
  if (!m_isControl || m_kind != kLControlScrollBar || !m_enabled || m_hidden || !m_client) return false;
  m_client->PeerScrollerMoved(value, part);
  return true;
}

// Reports a whole drag: tracking on, each value in turn, tracking off. With a count of 0 the
// client still hears the start and the end. The peer must live through all these calls.
bool LHeadlessViewPeer::DragSlider(const double* values, int count) {
  if (!m_isControl || m_kind != kLControlSlider || !m_enabled || m_hidden || !m_client) return false;
  m_client->PeerSliderTracking(true);
  for (int i = 0; i < count; ++i) m_client->PeerSliderMoved(values[i]);
  m_client->PeerSliderTracking(false);
  return true;
}

bool LHeadlessBackend::RunPrintPanel(const LPrintPanelRequest& request, LWindowPeer* parent,
                                     LPrintPanelAnswer* answer) {
  ShownPrintPanel shown;
  shown.request = request;
  // The request holds the paper name as a pointer to the caller's text. The record keeps its own
  // string and points the copied request at a constant, so it does not depend on the caller's text
  // after the call.
  shown.paperName = request.paperName ? request.paperName : "";
  shown.request.paperName = "";
  shown.parent = parent;
  m_shownPrintPanels.push_back(shown);
  return TakePanelStep(m_printScript, parent, answer);
}

bool LHeadlessBackend::RunFilePanel(const LFilePanelRequest& request, LWindowPeer* parent, LFilePanelAnswer* answer) {
  // The request owns its strings, so a plain copy is a complete record.
  m_shownFilePanels.push_back(request);
  return TakePanelStep(m_fileScript, parent, answer);
}

// Clicks the middle in the view's own coordinates: (40, 12) for a view of 80 by 24.
bool LHeadlessViewPeer::Click() { return ClickAt(m_frame.width / 2, m_frame.height / 2); }

// Returns false where a user could not click: a hidden or disabled control, or a kind that takes
// no clicks. The peer changes no state of its own; that is left to the client.
bool LHeadlessViewPeer::ClickAt(double x, double y) {
  if (!m_isControl || !m_enabled || m_hidden || !m_client) return false;
  if (m_kind != kLControlPushButton && m_kind != kLControlCheckBox &&
      m_kind != kLControlRadioButton && m_kind != kLControlHyperlink)
    return false;
  // Hyperlinks get the click alone; the other kinds first hear where the button was pressed.
  if (m_kind != kLControlHyperlink) m_client->PeerButtonPressed(x, y);
  m_client->PeerClicked();
  return true;
}

// Edits a text view as the user would: the client sees the proposal first and may change the text
// or refuse it with null. Offsets and lengths are in bytes.
bool LHeadlessViewPeer::Replace(size_t start, size_t length, const char* utf8) {
  if (!m_isControl || !m_enabled || m_hidden || !m_client || !m_editable || m_kind != kLControlTextView) return false;
  // The start is cut to the text before the length, so the subtraction below cannot wrap around.
  // In "hello", start 3 with length 9 becomes length 2; start 9 becomes 5 with length 0, an
  // append.
  if (start > m_text.size()) start = m_text.size();
  if (length > m_text.size() - start) length = m_text.size() - start;
  const char* answer = m_client->PeerTextProposed(start, length, utf8 ? utf8 : "");
  if (!answer) return false;
  m_text.replace(start, length, answer);
  // A copy is passed on, because the client may change m_text during the call and so invalidate a
  // pointer into it.
  std::string whole = m_text;
  m_client->PeerTextEdited(whole.c_str());
  return true;
}

LToolbarPeer* LHeadlessBackend::CreateToolbarPeer(LToolbarPeerClient* client, const LPointRect& frame) {
  return new LHeadlessToolbarPeer(client, frame);
}

void LHeadlessToolbarPeer::SetItems(const LToolbarItemLayout* items, int count) {
  m_items.clear();
  // New items start with none in the overflow, so a limit set for the earlier items does not carry
  // over.
  m_overflowFrom = count;
  for (int i = 0; i < count; ++i) {
    const LToolbarItemLayout& l = items[i];
    m_items.push_back({l.label, l.toolTip, l.iconId, l.iconPath, l.width, l.dropDown, l.enabled, l.flexibleSpace});
  }
}

// The index counts all items, but those from m_overflowFrom on are not on the bar: with 6 items
// and an overflow from 4, index 3 can be clicked and 4 returns false.
bool LHeadlessToolbarPeer::Click(int index, bool arrow) {
  int shown = std::min(m_overflowFrom, static_cast<int>(m_items.size()));
  if (index < 0 || index >= shown || !m_items[index].enabled) return false;
  m_client->PeerToolbarItemClicked(index, arrow);
  return true;
}

// Returns false when every item fits. The client gets a point at the bottom of the bar, the
// overflow button's width in from the right edge.
bool LHeadlessToolbarPeer::ClickOverflow() {
  if (m_overflowFrom >= static_cast<int>(m_items.size())) return false;
  const LPointRect f = m_view->ShownFrame();
  m_client->PeerToolbarOverflowClicked(f.width - kLToolbarOverflowWidth, BarHeight());
  return true;
}

// Keeps its own copy of the styled text, and the plain text in m_text, which Replace and Type work
// on.
void LHeadlessViewPeer::SetRichText(const LRichText& text) {
  m_rich = std::make_unique<LRichText>(text);
  m_text = text.Text();
}

// A text view gets the text added at its end, through Replace, so the client can refuse it. For
// the one-line inputs it is the whole new content: Type("c") on "ab" leaves "abc" in a text view
// and "c" in an input.
bool LHeadlessViewPeer::Type(const char* utf8) {
  if (m_kind == kLControlTextView) return Replace(m_text.size(), 0, utf8);
  if (!m_isControl || !m_enabled || m_hidden || !m_client || !m_editable) return false;
  if (m_kind != kLControlTextInput && m_kind != kLControlPasswordInput) return false;
  m_text = utf8 ? utf8 : "";
  m_client->PeerTextEdited(m_text.c_str());
  return true;
}

// The old window's unfocus is queued before the new one's focus. m_key changes at once, so making
// the same window key again queues nothing.
void LHeadlessBackend::PeerMadeKey(LHeadlessWindowPeer* peer) {
  if (m_key == peer) return;
  // Focus changes reach the model as events, in a later turn, as on a real screen.
  if (m_key) QueueInput(LHeadlessInput::Of(LHeadlessInput::kUnfocus, m_key));
  m_key = peer;
  QueueInput(LHeadlessInput::Of(LHeadlessInput::kFocus, peer));
}

// Hiding the key window leaves no key window; none is picked in its place.
void LHeadlessBackend::PeerHidden(LHeadlessWindowPeer* peer) {
  if (m_key == peer) {
    QueueInput(LHeadlessInput::Of(LHeadlessInput::kUnfocus, peer));
    m_key = nullptr;
  }
}

// Removes what the backend still holds of a dying window. No unfocus is queued for it, and windows
// that had it as parent stay alive without one.
void LHeadlessBackend::PeerGone(LHeadlessWindowPeer* peer) {
  if (m_key == peer) m_key = nullptr;
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), peer), m_windows.end());
  // Input still queued for the window has nowhere to go.
  m_input.erase(std::remove_if(m_input.begin(), m_input.end(),
                               [peer](const LHeadlessInput& i) { return i.window == peer; }),
                m_input.end());
  for (LHeadlessWindowPeer* w : m_windows)
    if (w->Parent() == peer) w->SetParent(nullptr);
}

void LHeadlessBackend::ViewPeerGone(LHeadlessViewPeer* peer) {
  m_input.erase(std::remove_if(m_input.begin(), m_input.end(),
                               [peer](const LHeadlessInput& i) { return i.view == peer; }),
                m_input.end());
}

LHeadlessViewPeer::~LHeadlessViewPeer() {
  // Input still queued for the view has nowhere to go.
  LBackend* b = LGetBackend();
  // Plain views skip this step. The name is checked before the cast because the installed backend
  // may be of another kind, or none may be installed.
  if (m_isControl && b && strcmp(b->Name(), "headless") == 0) static_cast<LHeadlessBackend*>(b)->ViewPeerGone(this);
  RemoveFromParent();
  // Children belong to their creators and are not deleted. Clearing their parent keeps their own
  // destructors from reaching into this one.
  for (LHeadlessViewPeer* child : m_children) child->m_parent = nullptr;
}

// Leaves the old parent first, so a view is in one child list at a time; adding it again to the
// same parent moves it to the end.
void LHeadlessViewPeer::AddChild(LViewPeer* child) {
  auto* c = static_cast<LHeadlessViewPeer*>(child);
  c->RemoveFromParent();
  c->m_parent = this;
  m_children.push_back(c);
}

// Does nothing without a parent, so AddChild and the destructor can call it unconditionally.
void LHeadlessViewPeer::RemoveFromParent() {
  if (!m_parent) return;
  auto& siblings = m_parent->m_children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  m_parent = nullptr;
}

LHeadlessWindowPeer::LHeadlessWindowPeer(LHeadlessBackend* backend, LWindowPeerClient* client,
                                         const LWindowPeerParams& params)
    : m_backend(backend),
      m_client(client),
      m_frame(params.contentFrame),
      m_styleMask(params.styleMask),
      m_panel(params.panel),
      m_content(static_cast<LHeadlessViewPeer*>(params.content)) {}

// Calls the backend, which must therefore outlive its window peers.
LHeadlessWindowPeer::~LHeadlessWindowPeer() { m_backend->PeerGone(this); }

void LHeadlessWindowPeer::Hide() {
  m_visible = false;
  m_backend->PeerHidden(this);
}

// An id already made answers true and keeps its first picture. The checks come before the map
// entry is created, so a refused picture leaves no trace in HasCursor's sense of an id made.
bool LHeadlessBackend::MakeCursor(int id, const LCursorImage& image) {
  if (m_cursors.count(id)) return true;
  if (id == kLArrowCursorId || image.width <= 0 || image.height <= 0 || !image.pixels) return false;
  RecordedCursor& cursor = m_cursors[id];
  cursor.width = image.width;
  cursor.height = image.height;
  cursor.hotX = image.hotX;
  cursor.hotY = image.hotY;
  // Copies the pixels, so the caller may free the picture afterwards. The width is widened before
  // multiplying to keep the product out of int range; 32 by 32 gives 1024 pixels.
  cursor.pixels.assign(image.pixels, image.pixels + static_cast<size_t>(image.width) * image.height);
  return true;
}

// ---- Menus and tips ----

LMenuPeer* LHeadlessBackend::CreateMenuPeer() { return new LHeadlessMenuPeer; }

LMenuItemPeer* LHeadlessBackend::CreateMenuItemPeer(LMenuItemPeerClient* client, bool separator) {
  return new LHeadlessMenuItemPeer(client, separator);
}

// Records the menu, then runs the next scripted step as what the user does while it is open, and
// returns as if it had closed. The steps come from the same script that modal loops use.
void LHeadlessBackend::PopUpMenu(LMenuPeer* menu, LWindowPeer* window, double x, double y) {
  m_poppedUp.push_back({menu, window, x, y});
  if (m_script.empty()) return;
  std::function<void()> step = std::move(m_script.front());
  m_script.pop_front();
  step();
}

LTipPeer* LHeadlessBackend::CreateTipPeer() { return new LHeadlessTipPeer; }

// Records deliveries and removals in the backend; the driver's EndNotification reaches the client
// of the peer whose notification is on show.
class LHeadlessNotificationPeer : public LNotificationPeer {
 public:
  LHeadlessNotificationPeer(LHeadlessBackend* backend, LNotificationPeerClient* client)
      : m_backend(backend), m_client(client) {}
  ~LHeadlessNotificationPeer() override {
    // Another peer may have delivered since; its notification must stay on show when this peer
    // goes.
    if (m_backend->m_notificationPeer == this) {
      m_backend->m_notificationPeer = nullptr;
      m_backend->m_notificationShown = false;
    }
  }
  // Without a notification server nothing is recorded and the answer is false. Otherwise this peer
  // takes the place of whichever one was on show.
  bool Deliver(const LNotificationContent& content) override {
    if (!m_backend->m_notificationServer) return false;
    m_backend->m_notificationEvents.push_back({true, content});
    m_backend->m_notificationPeer = this;
    m_backend->m_notificationShown = true;
    return true;
  }
  void RemoveDelivered() override {
    // The removal is recorded even when nothing of this peer is on show.
    m_backend->m_notificationEvents.push_back({false, {}});
    if (m_backend->m_notificationPeer == this) {
      m_backend->m_notificationPeer = nullptr;
      m_backend->m_notificationShown = false;
    }
  }
  LNotificationPeerClient* Client() const { return m_client; }

 private:
  LHeadlessBackend* m_backend;
  LNotificationPeerClient* m_client;
};

LNotificationPeer* LHeadlessBackend::CreateNotificationPeer(LNotificationPeerClient* client) {
  return new LHeadlessNotificationPeer(this, client);
}

bool LHeadlessBackend::EndNotification(int how) {
  if (!m_notificationShown || !m_notificationPeer) return false;
  // Cleared before the client is called, so a notification it delivers from the callback stays
  // marked as shown. A second call without a new delivery returns false.
  m_notificationShown = false;
  m_notificationPeer->Client()->OnNotificationEnded(how);
  return true;
}

// Items are not deleted with their menu; they are unlinked, so their destructors do not call back
// into it.
LHeadlessMenuPeer::~LHeadlessMenuPeer() {
  for (LHeadlessMenuItemPeer* item : m_items) item->m_menu = nullptr;
}

// The item leaves its old menu before the index is clamped, as that may be this same menu, now one
// shorter. Moving the first of 3 items to index 3 leaves 2 others, so the index becomes 2, the
// end. A negative index inserts at the front.
void LHeadlessMenuPeer::Insert(LMenuItemPeer* item, int index) {
  auto* i = static_cast<LHeadlessMenuItemPeer*>(item);
  if (i->m_menu) i->m_menu->Remove(i);
  index = std::clamp(index, 0, static_cast<int>(m_items.size()));
  m_items.insert(m_items.begin() + index, i);
  i->m_menu = this;
}

// An item that is not in this menu is left as it is, its link to another menu included.
void LHeadlessMenuPeer::Remove(LMenuItemPeer* item) {
  auto* i = static_cast<LHeadlessMenuItemPeer*>(item);
  auto found = std::find(m_items.begin(), m_items.end(), i);
  if (found == m_items.end()) return;
  m_items.erase(found);
  i->m_menu = nullptr;
}

LHeadlessMenuItemPeer::~LHeadlessMenuItemPeer() {
  if (m_menu) m_menu->Remove(this);
}

// Separators, disabled items and items that open a submenu cannot be chosen and return false
// without a call to the client.
bool LHeadlessMenuItemPeer::Choose() {
  if (m_separator || !m_enabled || m_submenu || !m_client) return false;
  m_client->PeerMenuItemChosen();
  return true;
}
