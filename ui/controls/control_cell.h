#pragma once
// A layout cell that places one control of the window, by its ID, at the rectangle the layout
// gives it (window pixels, through LSetControlRect).

#include "ui/controls/controls.h"
#include "ui/layout/layout_engine.h"

class LGUILayoutControlCell : public LGUILayoutItem {
 public:
  LGUILayoutControlCell(int id, int minWidth, int minHeight, int hStretch = 0, int vStretch = 0)
      : m_id(id) {
    m_geometry.minWidth = minWidth;
    m_geometry.minHeight = minHeight;
    m_geometry.hStretch = hStretch;
    m_geometry.vStretch = vStretch;
  }
  int ControlId() override { return m_id; }
  void Arrange(LWindow* window, int x, int y, int w, int h) override {
    LSetControlRect(window, m_id, {x, y, w, h});
  }
  LGUILayoutItem* Clone() override { return CopyBase(new LGUILayoutControlCell(m_id, 0, 0)); }

 private:
  int m_id;
};
