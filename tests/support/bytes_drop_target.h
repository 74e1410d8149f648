#pragma once
// A drop target for the tests of drags that start in the program: it takes one type, from this
// program only, and keeps the bytes of the last drop and how often a drag entered. Then another
// open window with one view that carries such a target.

#include <cstdint>
#include <string>

#include "platform/views/associated_data.h"
#include "platform/views/drag_drop.h"
#include "platform/views/paint_control.h"
#include "tests/support/recording_window.h"
#include "ui/controls/paint_controls.h"

class LTestBytesDropTarget : public LDropTarget {
 public:
  LTestBytesDropTarget(LViewWindow* window, const char* typeName)
      : LDropTarget(window, 0), m_type(LGetTypeCode(typeName)) {}
  bool AcceptsType(uint32_t code) override { return code == m_type; }
  void OnDragEnter(int, int) override { ++entered; }
  void OnDrop(uint32_t code, LDropData* data, int, int) override {
    if (auto* block = dynamic_cast<LDropDataBlock*>(data); block && code == m_type) bytes.assign(block->Data(), block->Length());
  }
  int entered = 0;
  std::string bytes;

 private:
  uint32_t m_type;
};

struct LTestDropWindow {
  explicit LTestDropWindow(const char* typeName) : target(&window, typeName) {
    window.Open();
    view = LCreatePaintControl(&window, 30, &control, {0, 0, 200, 200});
    view->SetDropTarget(&target);
  }
  ~LTestDropWindow() {
    if (view) view->SetDropTarget(nullptr);
    if (window.m_view) window.Destroy();
  }
  RecordingWindow window;
  LPaintControl control;
  LCocoaPaintControlImpl* view = nullptr;
  LTestBytesDropTarget target;
};
