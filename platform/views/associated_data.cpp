/*
 * Hangs values on view-layer objects under address keys, and keeps the list that pairs drag type
 * names with codes. A number or plain pointer is wrapped in a counted holder before it is
 * attached, while the direct calls attach an object itself. The window look-ups are built on the
 * holder form and walk up the superviews. The type-code functions share one list and one counter,
 * and a name keeps the code it was first given until LSetTypeCode changes it.
 */
#include "platform/views/associated_data.h"

#include <cstring>

#include "platform/views/view.h"

// The header's extern declarations give these constants external linkage. Without that include
// each would be local to this file and other users would not link.
const char kLWindowKey = 0;
const char kLOwnerWindowKey = 0;
const char kLCommandViewKey = 0;
const char kLBackgroundPainterKey = 0;
const char kLDefaultCursorKey = 0;
const char kLEventMonitorKey = 0;
const char kLFieldEditorKey = 0;

namespace {
const char kDefaultKey = 0;
}  // namespace

void LAssociatedData::SetDataForObject(uint64_t value, LCocoaObject* object, const void* key) {
  if (!object) return;
  LAssociatedData* holder = new LAssociatedData(value);
  object->SetAssociation(key, holder);
  // The association keeps its own reference, so the creator's is given up here and the holder goes
  // when it is replaced.
  holder->Release();
}

uint64_t LAssociatedData::GetDataForObject(LCocoaObject* object, const void* key) {
  if (!object) return 0;
  // This takes a reference, so the holder stays alive while it is read even if another thread
  // replaces the association.
  LCocoaObject* found = object->CopyAssociation(key);
  if (!found) return 0;
  // A direct association of another kind of object holds no value.
  LAssociatedData* holder = found->AsAssociatedData();
  uint64_t value = holder ? holder->Data() : 0;
  found->Release();
  return value;
}

void LAssociatedData::SetDataDirect(LCocoaObject* value, LCocoaObject* object, const void* key) {
  if (!object) return;
  object->SetAssociation(key, value);
}

LCocoaObject* LAssociatedData::GetDataDirect(LCocoaObject* object, const void* key) {
  if (!object) return nullptr;
  return object->Association(key);
}

void LAssociatedData::SetDataForObject(uint64_t value, LCocoaObject* object) {
  SetDataForObject(value, object, &kDefaultKey);
}

uint64_t LAssociatedData::GetDataForObject(LCocoaObject* object) {
  return GetDataForObject(object, &kDefaultKey);
}

LViewWindow* LWindowOfContentView(LCocoaObject* view) {
  return reinterpret_cast<LViewWindow*>(LAssociatedData::GetDataForObject(view, &kLWindowKey));
}

void LSetWindowOfContentView(LCocoaObject* view, LViewWindow* window) {
  // The window is stored as a bare number and is not retained.
  LAssociatedData::SetDataForObject(reinterpret_cast<uint64_t>(window), view, &kLWindowKey);
}

LViewWindow* LFindWindowOfView(LCocoaView* view) {
  for (LCocoaView* v = view ? view->Superview() : nullptr; v; v = v->Superview())
    if (LViewWindow* w = LWindowOfContentView(v)) return w;
  return nullptr;
}

// ---- Type codes ----

namespace {
uint32_t g_nextTypeCode = 1;

// The name is cut the same way as the stored ones; otherwise an overlong name would never match
// its entry.
LTypeCodeEntry* FindEntry(LTypeCodeList& list, const char* name) {
  LStringShortTemplate<char> cut(name);
  for (LTypeCodeEntry& e : list.entries)
    if (strcmp(e.name.c_str(), cut.c_str()) == 0) return &e;
  return nullptr;
}
}  // namespace

LTypeCodeList& LGetTypeCodeList() {
  // Lives for the whole process and never shrinks. The file address list is 'hfs ' from the
  // start, so a drag's file list is known by that code whichever side names it first.
  static LTypeCodeList* list = [] {
    auto* l = new LTypeCodeList;
    // The new list is passed in directly, since calling LGetTypeCodeList here would re-enter its
    // own initialisation.
    LSetTypeCode(*l, kLFileUrlTypeName, kLFileUrlTypeCode);
    return l;
  }();
  return *list;
}

void LSetTypeCode(LTypeCodeList& list, const char* typeName, uint32_t code) {
  if (LTypeCodeEntry* e = FindEntry(list, typeName)) {
    e->code = code;
    return;
  }
  list.entries.PushFront(new LTypeCodeEntry{nullptr, LStringShortTemplate<char>(typeName), code});
}

uint32_t LGetTypeCode(const char* typeName) {
  LTypeCodeList& list = LGetTypeCodeList();
  // An entry with code 0 counts as having none and gets the next counter value. A null name is
  // taken as the empty name.
  if (LTypeCodeEntry* e = FindEntry(list, typeName ? typeName : ""))
    if (e->code != 0) return e->code;
  uint32_t code = g_nextTypeCode++;
  LSetTypeCode(list, typeName ? typeName : "", code);
  return code;
}

const char* LGetTypeName(uint32_t code) {
  LTypeCodeList& list = LGetTypeCodeList();
  if (code == kLFileUrlTypeCode) LSetTypeCode(list, kLFileUrlTypeName, code);
  if (code == 0) return "";
  // The pointer returned refers to the entry's own text, which later code changes leave alone.
  for (const LTypeCodeEntry& e : list.entries)
    if (e.code == code) return e.name.c_str();
  return "";
}
