// Drops on views: the data holders, the drop target's steps, the reading of URI lists, then the
// view base's side, which turns what the screen reports into the drop target's steps.
#include "platform/views/drag_drop.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/text/scanning.h"
#include "platform/backend/list_peer.h"
#include "platform/views/mouse_dispatch.h"
#include "platform/views/view_base.h"
#include "platform/views/window_object.h"

// ---- Holders ----

LDropFileList::~LDropFileList() = default;

bool LDropFileList::Prepend(const std::string& path) {
  if (path.size() > 259) return false;
  Node* n = new Node;
  // The size plus one takes the closing zero along: a 259-byte path fills the 260 bytes of the
  // node exactly, which is why the check above stops there.
  memcpy(n->path, path.c_str(), path.size() + 1);
  m_nodes.PushFront(n);
  return true;
}

void LDropFileList::SortByPath() {
  (void)m_nodes.SortBy([](const Node& a, const Node& b) { return strcasecmp(a.path, b.path) < 0; });
}

int LDropFileList::Count() const { return static_cast<int>(m_nodes.Count()); }

std::vector<std::string> LDropFileList::Paths() const {
  std::vector<std::string> paths;
  for (const Node& node : m_nodes) paths.push_back(node.path);
  return paths;
}

// ---- The pasteboard ----

namespace {
// The type name without its parameters ("text/plain;charset=utf-8" is "text/plain").
std::string_view BareType(std::string_view type) {
  size_t semicolon = type.find(';');
  // Without a semicolon find gives npos, and substr then takes the whole name.
  std::string_view bare = type.substr(0, semicolon);
  while (!bare.empty() && bare.back() == ' ') bare.remove_suffix(1);
  return bare;
}

bool Conforms(const std::string& offered, const char* asked) {
  std::string_view a = BareType(offered), b = BareType(asked);
  // The sizes are compared first because strncasecmp looks no further than the count it is given:
  // an offered "text/plain" would otherwise pass for an asked "text/plain2".
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}
}  // namespace

bool LCopyPasteboardFlavorData(const LDragPasteboard* pasteboard, uint64_t item, const char* typeName,
                               std::string* out, bool testOnly) {
  // Items count from 1, so 0 is turned away before item - 1 could wrap round; item 1 is items[0].
  if (!pasteboard || !typeName || !*typeName || item < 1 || item > pasteboard->items.size()) return false;
  for (const LDragPasteboard::Flavor& f : pasteboard->items[item - 1].flavors) {
    if (!Conforms(f.type, typeName)) continue;
    if (testOnly) return true;
    // The first conforming flavor settles the answer: when it has no data, later flavors of the
    // same type are not tried.
    if (!f.hasData || !out) return false;
    *out = f.data;
    return true;
  }
  return false;
}

// ---- URI lists ----

namespace {
// The local path of one URI, or "" when it names none.
std::string LocalPathOf(std::string_view uri) {
  constexpr std::string_view kScheme = "file:";
  if (uri.size() < kScheme.size() || strncasecmp(uri.data(), kScheme.data(), kScheme.size()) != 0) return "";
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.substr(0, 2) == "//") {
    // An authority: only this machine, named by nothing or by "localhost".
    rest.remove_prefix(2);
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return "";
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !(host.size() == 9 && strncasecmp(host.data(), "localhost", 9) == 0)) return "";
    rest.remove_prefix(slash);
  }
  if (rest.empty() || rest[0] != '/') return "";
  // Looked for before decoding, so a file name that holds one of these characters has to bring it
  // escaped, as "%3F" or "%23".
  if (rest.find_first_of("?#") != std::string_view::npos) return "";
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '%') {
      // Both digits must lie inside the text: in "/a%4" the percent stands at 2, and 2 + 2 is not
      // below the size 4, so the URI is refused.
      int hi = i + 2 < rest.size() ? LHexDigitValue(rest[i + 1]) : -1;
      int lo = hi >= 0 ? LHexDigitValue(rest[i + 2]) : -1;
      if (lo < 0 || (hi == 0 && lo == 0)) return "";
      // "%41" gives 4 * 16 + 1 = 65, an "A". The result is not decoded again: "%2541" becomes
      // "%41" and stays that way.
      path += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      return "";
    } else {
      path += c;
    }
  }
  // The limit counts decoded bytes, so a longer URI may still fit. LDropFileList::Prepend has the
  // same limit, so Drop loses no path there.
  return path.size() <= 259 ? path : "";
}
}  // namespace

std::vector<std::string> LLocalPathsFromUriList(const std::string& uriList) {
  std::vector<std::string> paths;
  size_t start = 0;
  while (start < uriList.size()) {
    size_t end = uriList.find('\n', start);
    if (end == std::string::npos) end = uriList.size();
    std::string_view line(uriList.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Moved on before the line is judged, so the continue for blank and comment lines cannot meet
    // the same line again.
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::string path = LocalPathOf(line);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

// ---- The drop target ----

bool LDropTarget::DragEnter(const LDraggingInfo& info) {
  if (!m_window || !m_window->IsOpen() || !info.pasteboard) return false;
  // Files and data from other programs only for a target that asks for them.
  if (!info.fromThisProgram && m_kind != kLFileUrlTypeCode) return false;
  // Stays set even when no type is found below; PeerDragEntered answers a refusal with DragLeave,
  // which clears it.
  m_pasteboard = info.pasteboard;
  // Promised files (written by the source program only on request) do not exist here: a drag
  // offers its data directly or not at all.
  if (!FindAcceptedType()) return false;
  int x = 0, y = 0;
  GetDropPoint(info, &x, &y);
  OnDragEnter(x, y);
  return true;
}

bool LDropTarget::FindAcceptedType() {
  m_foundType = 0;
  m_itemIndex = 0;
  if (!m_pasteboard) return false;
  for (size_t i = 0; i < m_pasteboard->items.size(); ++i)
    for (const LDragPasteboard::Flavor& f : m_pasteboard->items[i].flavors) {
      LStringShortTemplate<char> name(std::string(BareType(f.type)).c_str());
      uint32_t code = LGetTypeCode(name.c_str());
      if (code != 0 && AcceptsType(code)) {
        m_foundType = code;
        // Counted from 1, as LCopyPasteboardFlavorData expects it in Drop; 0 stands for no item.
        m_itemIndex = i + 1;
        return true;
      }
    }
  return false;
}

void LDropTarget::GetDropPoint(const LDraggingInfo& info, int* x, int* y) const {
  *x = *y = 0;
  if (!m_window || !m_window->m_view) return;
  double px = info.x, py = info.y;
  // Without a view the point is taken as it comes, as a point of the content view.
  if (info.view) LConvertPoint(info.view, m_window->m_view, &px, &py);
  double s = LViewBackingScale(m_window->m_view);
  // Scaled before the cut to whole numbers, so half points count: 10.5 points at scale 2 become
  // pixel 21, not 20.
  if (s > 1) {
    px *= s;
    py *= s;
  }
  // The content view holds the tool bar, so its points already count the bar's height.
  *x = static_cast<int>(px);
  *y = static_cast<int>(py);
}

void LDropTarget::DragLeave() {
  m_pasteboard = nullptr;
  m_foundType = 0;
  m_itemIndex = 0;
}

const char* LDropTarget::FoundTypeName() const { return m_foundType ? LGetTypeName(m_foundType) : ""; }

bool LDropTarget::Drop(const LDraggingInfo& info) {
  // The type and item were found by the last DragEnter, so after DragLeave, or without an accepted
  // enter, nothing is handed on.
  if (!m_foundType || !info.pasteboard || !m_window || !m_window->IsOpen()) return false;
  const char* typeName = LGetTypeName(m_foundType);
  std::string bytes;
  if (!*typeName || !LCopyPasteboardFlavorData(info.pasteboard, m_itemIndex, typeName, &bytes, false)) return false;
  if (bytes.size() > kLMaxDropBytes) return false;
  int x = 0, y = 0;
  GetDropPoint(info, &x, &y);
  if (m_foundType == kLFileUrlTypeCode) {
    // Each path goes to the front, so the list ends in the reverse of the dragging order.
    LDropFileList files;
    for (const std::string& path : LLocalPathsFromUriList(bytes)) files.Prepend(path);
    if (!files.First()) return false;
    OnDrop(m_foundType, &files, x, y);
    return true;
  }
  LDropDataBlock block(std::move(bytes));
  OnDrop(m_foundType, &block, x, y);
  return true;
}

// ---- The view base's side ----

namespace {
// The one drag over a view of this program (a screen shows one pointer).
struct LCurrentDrag {
  LCocoaViewBase* view = nullptr;
  LDragPasteboard pasteboard;
  bool fromThisProgram = false;
};
LCurrentDrag& CurrentDrag() {
  // Made at first use and not destroyed at exit, so the reference stays good for as long as the
  // program runs.
  static LCurrentDrag* drag = new LCurrentDrag;
  return *drag;
}
LDraggingInfo InfoAt(LCocoaViewBase* view, double x, double y) {
  LCurrentDrag& d = CurrentDrag();
  LDraggingInfo info;
  info.pasteboard = &d.pasteboard;
  info.view = view;
  info.x = x;
  info.y = y;
  info.fromThisProgram = d.fromThisProgram;
  return info;
}
}  // namespace

void LCocoaViewBase::SetDropTarget(LDropTarget* target) {
  if (target == m_dropTarget) return;
  // Done while the old target is still set, so that it hears OnDragLeave before it is replaced.
  if (m_dropTarget && CurrentDrag().view == this) PeerDragExited();
  m_dropTarget = target;
  if (LViewPeer* peer = Peer()) peer->SetDropClient(target ? this : nullptr);
}

const char* LCocoaViewBase::PeerDragEntered(const char* const* types, int count, bool fromThisProgram, double x,
                                            double y) {
  LCurrentDrag& d = CurrentDrag();
  // All views share one drag record, so a drag still noted for another view is ended there before
  // this view takes the record over.
  if (d.view && d.view != this) d.view->PeerDragExited();
  if (!m_dropTarget || !IsEnabled()) return nullptr;
  // The record is filled before DragEnter, because InfoAt reads the pasteboard and the drag's
  // origin from it.
  d.view = this;
  d.fromThisProgram = fromThisProgram;
  d.pasteboard.items.assign(1, {});
  // Here a flavor is a type name without data; hasData stays false until PeerDropped brings the
  // bytes.
  for (int i = 0; types && i < count; ++i)
    if (types[i]) d.pasteboard.items[0].flavors.push_back({types[i], "", false});
  if (!m_dropTarget->DragEnter(InfoAt(this, x, y))) {
    m_dropTarget->DragLeave();
    d.view = nullptr;
    return nullptr;
  }
  return m_dropTarget->FoundTypeName();
}

void LCocoaViewBase::PeerDragMoved(double x, double y) {
  if (!m_dropTarget || CurrentDrag().view != this) return;
  int px = 0, py = 0;
  m_dropTarget->GetDropPoint(InfoAt(this, x, y), &px, &py);
  m_dropTarget->OnDragOver(px, py);
}

void LCocoaViewBase::PeerDragExited() {
  LCurrentDrag& d = CurrentDrag();
  if (d.view != this) return;
  // Cleared before the target is told, so a further exit coming in from OnDragLeave finds no drag
  // of this view and returns.
  d.view = nullptr;
  d.pasteboard.items.clear();
  if (!m_dropTarget) return;
  m_dropTarget->OnDragLeave();
  // Comes after OnDragLeave, so the target can still ask for the found type while it is being
  // told.
  m_dropTarget->DragLeave();
}

bool LCocoaViewBase::PeerDropped(const char* type, const void* data, size_t length, double x, double y) {
  LCurrentDrag& d = CurrentDrag();
  if (!m_dropTarget || d.view != this || !type || (!data && length)) return false;
  for (LDragPasteboard::Item& item : d.pasteboard.items)
    for (LDragPasteboard::Flavor& f : item.flavors)
      if (Conforms(f.type, type) && !f.hasData && length <= kLMaxDropBytes) {
        // The bytes go into the pasteboard because Drop reads them from there, not from this
        // call's arguments.
        f.data.assign(static_cast<const char*>(data), length);
        f.hasData = true;
      }
  bool taken = length <= kLMaxDropBytes && m_dropTarget->Drop(InfoAt(this, x, y));
  return taken;
}

// ---- Drags that start here ----

LDragSource::~LDragSource() {
  if (!m_view) return;
  if (m_listPeer)
    m_listPeer->CancelDrag(this);
  else if (LViewPeer* peer = m_view->Peer())
    peer->CancelDrag(this);
  Forget();
}

bool LDragSource::Begin(LCocoaView* view, const char* typeName, std::unique_ptr<LDragSourceDataProvider> data) {
  if (m_view || !view || !typeName || !*typeName || !data || data->ProvideDataForType(typeName).size() > kLMaxDropBytes)
    return false;
  if (!m_window || !m_window->IsOpen()) return false;
  m_type = typeName;
  m_data = std::move(data);
  m_view = view;
  // Balanced by the Release in Forget, which every failed start and every end of a drag goes
  // through.
  m_view->Retain();
  return true;
}

void LDragSource::Forget() {
  // The members are emptied first and the view is released last: the release may destroy the view,
  // and a source held by that view may go with it.
  LCocoaView* view = m_view;
  m_view = nullptr;
  m_listPeer = nullptr;
  m_data.reset();
  m_type.clear();
  m_listEnded = nullptr;
  if (view) view->Release();
}

bool LDragSource::BeginDrag(LCocoaViewBase* view, const char* typeName, std::unique_ptr<LDragSourceDataProvider> data) {
  if (!Begin(view, typeName, std::move(data))) return false;
  LViewPeer* peer = view->Peer();
  if (peer && peer->BeginDrag(m_type.c_str(), this)) return true;
  Forget();
  return false;
}

bool LDragSource::BeginListDrag(LCocoaView* list, LListPeer* peer, const char* typeName,
                                std::unique_ptr<LDragSourceDataProvider> data, std::function<void(bool dropped)> ended) {
  if (!peer || !Begin(list, typeName, std::move(data))) return false;
  // Set before the peer starts the drag, so that an end reported at once already finds the list's
  // peer and callback.
  m_listPeer = peer;
  m_listEnded = std::move(ended);
  if (peer->BeginDrag(m_type.c_str(), this)) return true;
  Forget();
  return false;
}

bool LDragSource::PeerDragData(const char* type, const void** data, size_t* length) {
  if (!m_data || !type) return false;
  // The caller gets a pointer into the provider's own bytes; it holds until Forget lets the
  // provider go.
  const std::string& bytes = m_data->ProvideDataForType(type);
  *data = bytes.data();
  *length = bytes.size();
  return true;
}

void LDragSource::PeerDragSessionEnded(bool dropped, double x, double y) {
  LCocoaView* view = m_view;
  if (!view) return;
  // Forget gives up the source's hold on the view, so this one keeps the view alive for the
  // release event below.
  view->Retain();
  const bool list = m_listPeer != nullptr;
  // Taken out before Forget, which empties the member; the callback then runs with the source
  // already free for a new drag.
  std::function<void(bool)> listEnded = std::move(m_listEnded);
  Forget();
  if (listEnded) listEnded(dropped);
  // The press that started the drag ends where the pointer was let go.
  if (!list)
    if (auto* base = dynamic_cast<LCocoaViewBase*>(view)) {
      LMouseEventData release;
      release.kind = kLMouseUp;
      release.x = x;
      release.y = y;
      base->DraggingSessionEnded(&release);
    }
  view->Release();
  OnDragEnded(dropped);
}
