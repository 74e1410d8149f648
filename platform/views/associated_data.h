#pragma once
// Associated data: window-layer values attached to view-layer objects under private keys (each key
// the address of a private one-byte variable; keys compare by address), the look-up of the window
// object that owns a view, and the process-wide registry of drag type names and their codes.
//
// Associations may be read from any thread (see object.h); the type-code registry is main thread
// only.

#include <cstdint>

#include "foundation/text/list.h"
#include "foundation/text/string.h"
#include "platform/views/object.h"

class LViewWindow;
class LCocoaView;

// The keys of the spine.
extern const char kLWindowKey;           // content view -> its window object (64-bit value)
extern const char kLOwnerWindowKey;      // view or menu -> the window that owns it
extern const char kLCommandViewKey;      // content view -> the view that receives its posts (direct)
extern const char kLBackgroundPainterKey;
extern const char kLDefaultCursorKey;    // view -> the cursor id shown over it (64-bit value)
extern const char kLEventMonitorKey;     // content view -> 1: its mouse handlers use a monitor
extern const char kLFieldEditorKey;      // direct

class LAssociatedData : public LCocoaObject {
 public:
  explicit LAssociatedData(uint64_t data) : m_data(data) {}
  uint64_t Data() const { return m_data; }
  void SetData(uint64_t data) { m_data = data; }

  // Attaches a new holder of value under key (0 is stored, not removed); nothing for null.
  static void SetDataForObject(uint64_t value, LCocoaObject* object, const void* key);
  // The stored value; 0 for null, no association, or a direct association that is no holder.
  static uint64_t GetDataForObject(LCocoaObject* object, const void* key);
  // Attaches the object itself (retained); null removes the association.
  static void SetDataDirect(LCocoaObject* value, LCocoaObject* object, const void* key);
  // The attached object (no reference taken; main thread), or null.
  static LCocoaObject* GetDataDirect(LCocoaObject* object, const void* key);
  // The same with one private default key.
  static void SetDataForObject(uint64_t value, LCocoaObject* object);
  static uint64_t GetDataForObject(LCocoaObject* object);

  LAssociatedData* AsAssociatedData() override { return this; }

 private:
  uint64_t m_data;
};

// The window object stored on a view under the window key, or null.
LViewWindow* LWindowOfContentView(LCocoaObject* view);
void LSetWindowOfContentView(LCocoaObject* view, LViewWindow* window);

// Starting at the view's superview (not the view itself), the first window object found under the
// window key; null when the chain ends without one.
LViewWindow* LFindWindowOfView(LCocoaView* view);

// ---- Type codes ----

struct LTypeCodeEntry {
  LTypeCodeEntry* next = nullptr;
  LStringShortTemplate<char> name;
  uint32_t code = 0;
};
struct LTypeCodeList {
  LList<LTypeCodeEntry> entries;
};

constexpr uint32_t kLFileUrlTypeCode = 0x68667320;  // "hfs "
// The type name that stands for a list of file addresses on this desktop.
constexpr const char* kLFileUrlTypeName = "text/uri-list";

LTypeCodeList& LGetTypeCodeList();
// The name's code: its registered non-zero code, or the next value of the counter (from 1).
// kLFileUrlTypeName is registered as kLFileUrlTypeCode from the start.
uint32_t LGetTypeCode(const char* typeName);
// Updates the code of the entry with the name, or adds an entry (the name cut to 259 bytes).
void LSetTypeCode(LTypeCodeList& list, const char* typeName, uint32_t code);
// The registered name, or "" for 0 and unknown codes; kLFileUrlTypeCode always gives the file
// address type name.
const char* LGetTypeName(uint32_t code);
