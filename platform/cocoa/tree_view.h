#pragma once
// The tree view: the outline view of outline_view.h shown as a hierarchy, with the view flags of
// a tree. The window layer finds tree controls by this class.
//
// Main thread only.

#include <cstdint>

#include "platform/cocoa/outline_view.h"

class LCocoaTreeViewImpl : public LCocoaOutlineViewImpl {
 public:
  LCocoaTreeViewImpl(const LPointRect& frame, LViewWindow* window) : LCocoaOutlineViewImpl(frame, window) {
    hierarchical = true;
  }
  // Editable with bit 3 (0x8) of the flags, check boxes with bit 8 (0x100); always hierarchical.
  void SetDefaultSettingsAndFlags(uint32_t flags) {
    editable = (flags & 0x8) != 0;
    hasCheckboxes = (flags & 0x100) != 0;
    hierarchical = true;
  }
};
