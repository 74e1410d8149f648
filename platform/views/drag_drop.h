#pragma once
// Drops on views. LDragPasteboard is what a drag offers (items, each with data of named types);
// LDropTarget is the window layer's receiver of the drags over one view: it chooses the type it
// takes, hears the pointer in window pixels, and gets the dropped data in a holder
// (LDropFileList for files, LDropDataBlock for any other type). Then the reading of a dropped
// URI list into local paths.
//
// Drags that start in this program: LDragSource, held by a view (LCocoaViewBase::SetDragSource)
// or a list, starts one drag at a time, offering one type whose bytes its
// LDragSourceDataProvider serves.
//
// Files arrive as a URI list ("text/uri-list", type code 'hfs '). Only local files are taken:
// "file:" URIs without a host (or "localhost"), percent escapes decoded once; nothing dropped is
// ever opened or run by the drop itself.
//
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/text/list.h"
#include "platform/backend/view_peer.h"
#include "platform/views/associated_data.h"

class LViewWindow;
class LCocoaView;
class LCocoaViewBase;
class LListPeer;

// The data of a drag: items counted from 1, each offering its data under type names (MIME
// names). Data may be absent until the drop (a screen hands over only the type it is asked for).
struct LDragPasteboard {
  struct Flavor {
    std::string type;
    std::string data;
    bool hasData = false;
  };
  struct Item {
    std::vector<Flavor> flavors;
  };
  std::vector<Item> items;
};

// Where a drag is and what it carries: the pasteboard, the view under the pointer and the point
// in that view (points), and whether the drag started in this program.
struct LDraggingInfo {
  const LDragPasteboard* pasteboard = nullptr;
  LCocoaView* view = nullptr;
  double x = 0, y = 0;
  bool fromThisProgram = false;
};

// What a drop hands to LDropTarget::OnDrop; it lives only for the call.
class LDropData {
 public:
  virtual ~LDropData() = default;
};

// Dropped files: a list of local paths, each at most 259 bytes.
class LDropFileList : public LDropData {
 public:
  struct Node {
    Node* next = nullptr;
    char path[260] = {};
  };
  LDropFileList() = default;
  LDropFileList(const LDropFileList&) = delete;
  LDropFileList& operator=(const LDropFileList&) = delete;
  ~LDropFileList() override;
  // Puts the path at the front; false (nothing added) for a path longer than 259 bytes.
  bool Prepend(const std::string& path);
  // Sorts by path, ascending, ignoring letter case.
  void SortByPath();
  const Node* First() const { return m_nodes.First(); }
  int Count() const;
  std::vector<std::string> Paths() const;

 private:
  LList<Node> m_nodes;
};

// Dropped bytes of one type.
class LDropDataBlock : public LDropData {
 public:
  explicit LDropDataBlock(std::string bytes) : m_bytes(std::move(bytes)) {}
  const char* Data() const { return m_bytes.data(); }
  size_t Length() const { return m_bytes.size(); }

 private:
  std::string m_bytes;
};

// The largest drop taken: bigger data is refused whole.
constexpr size_t kLMaxDropBytes = 64u << 20;

// Receives the drags over one view (LCocoaViewBase::SetDropTarget; the view does not own it).
// Points are window pixels: the view point in the window's content view, times the backing scale.
class LDropTarget {
 public:
  // A kind of kLFileUrlTypeCode ('hfs ') also takes drags from other programs; any other kind
  // only drags that start in this program.
  LDropTarget(LViewWindow* window, uint32_t kind) : m_window(window), m_kind(kind) {}
  virtual ~LDropTarget() = default;

  // ---- What the window layer implements ----
  virtual bool AcceptsType(uint32_t typeCode) { return false; }
  virtual void OnDragEnter(int x, int y) {}
  virtual void OnDragOver(int x, int y) {}
  virtual void OnDragLeave() {}
  // The data lives only for the call.
  virtual void OnDrop(uint32_t typeCode, LDropData* data, int x, int y) {}

  // ---- What the view layer calls ----
  // Whether the view takes the drag: false without an open window, for a drag from another
  // program unless the kind is 'hfs ', or when no item offers a type AcceptsType takes; else
  // OnDragEnter is told and the answer is true.
  bool DragEnter(const LDraggingInfo& info);
  // The first item and type (in the pasteboard's order) that AcceptsType takes; stored as the
  // found type and item index. False when there is none.
  bool FindAcceptedType();
  void GetDropPoint(const LDraggingInfo& info, int* x, int* y) const;
  // Forgets the drag: the pasteboard, the found type and the item index.
  void DragLeave();
  // Hands the dropped data of the found type to OnDrop: files as an LDropFileList (the local
  // paths of the URI list, in the reverse of their order in the list), other types as an
  // LDropDataBlock. False, and OnDrop is not called, when the data is missing, bigger than
  // kLMaxDropBytes, or a URI list that names no local file.
  bool Drop(const LDraggingInfo& info);

  uint32_t Kind() const { return m_kind; }
  uint32_t FoundType() const { return m_foundType; }
  uint64_t ItemIndex() const { return m_itemIndex; }
  // The type name of the found type, for the screen to fetch its data; "" when none.
  const char* FoundTypeName() const;

 private:
  LViewWindow* m_window;
  uint32_t m_kind;
  const LDragPasteboard* m_pasteboard = nullptr;
  uint32_t m_foundType = 0;
  uint64_t m_itemIndex = 0;
};

// Serves a fixed block of bytes for whatever type a drag's receiver asks.
class LDragSourceDataProvider {
 public:
  LDragSourceDataProvider(const void* bytes, size_t length)
      : m_data(static_cast<const char*>(bytes), bytes ? length : 0) {}
  const std::string& ProvideDataForType(const char* type) const { return m_data; }

 private:
  std::string m_data;
};

// Starts and follows the drags of one window's view (or list). While a drag runs the source keeps
// the view it started from and the provider of its data; both are let go when the drag ends.
// Destroying the source ends its drag at once.
class LDragSource : public LDragSourcePeerClient {
 public:
  explicit LDragSource(LViewWindow* window) : m_window(window) {}
  virtual ~LDragSource();
  LDragSource(const LDragSource&) = delete;
  LDragSource& operator=(const LDragSource&) = delete;

  // Starts a drag of the data under the type name (a MIME name) from the view, inside a press
  // with the button held. False, nothing kept, without a view in an open window, with a drag of
  // this source running, an empty type, data over kLMaxDropBytes, or when the screen starts none.
  bool BeginDrag(LCocoaViewBase* view, const char* typeName, std::unique_ptr<LDragSourceDataProvider> data);
  // The same from a list's rows (see LListPeer::BeginDrag); list is the list's view.
  // ended hears the end before OnDragEnded.
  bool BeginListDrag(LCocoaView* list, LListPeer* peer, const char* typeName,
                     std::unique_ptr<LDragSourceDataProvider> data, std::function<void(bool dropped)> ended);
  bool Dragging() const { return m_view != nullptr; }
  LViewWindow* Window() const { return m_window; }

  // The drag ended, dropped on a view that took it or not.
  virtual void OnDragEnded(bool dropped) {}

  // ---- LDragSourcePeerClient ----
  bool PeerDragData(const char* type, const void** data, size_t* length) override;
  // Forgets the drag, ends the press of the view it started from (a left release at the
  // pointer), then OnDragEnded.
  void PeerDragSessionEnded(bool dropped, double x, double y) override;

 private:
  bool Begin(LCocoaView* view, const char* typeName, std::unique_ptr<LDragSourceDataProvider> data);
  void Forget();

  LViewWindow* m_window;
  LCocoaView* m_view = nullptr;   // retained while the drag runs
  LListPeer* m_listPeer = nullptr;  // the list's peer for a row drag
  std::string m_type;
  std::unique_ptr<LDragSourceDataProvider> m_data;
  std::function<void(bool)> m_listEnded;
};

// Finds the first type of the item (counted from 1) that conforms to the type name (equal
// ignoring case and any ";parameters"); with testOnly it only tells whether there is one,
// otherwise it copies that type's data into out. False for a null pasteboard, an empty name, an
// item out of range, or a type without data.
bool LCopyPasteboardFlavorData(const LDragPasteboard* pasteboard, uint64_t item, const char* typeName,
                               std::string* out, bool testOnly);

// The local paths a URI list names, in its order. Lines are CR LF (or LF) separated; comments
// ("#") and blank lines are skipped. A URI is taken only with the "file" scheme, no host other
// than "localhost", an absolute path, well-formed percent escapes (none of them NUL) and a
// decoded length of at most 259 bytes; every other line is left out.
std::vector<std::string> LLocalPathsFromUriList(const std::string& uriList);
