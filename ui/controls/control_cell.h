#pragma once
// Layout cells that place one control of the window, by its ID, at the rectangle the layout
// gives it (window pixels, through LSetControlRect): the plain control cell and the text-line
// cell, which keeps its control one text line high whatever height its row has.

#include "ui/controls/controls.h"
#include "ui/layout/layout_engine.h"

class LGUILayoutControlElement : public LGUILayoutElement {
 public:
  LGUILayoutControlElement(int id, int minWidth, int minHeight, int hStretch = 0, int vStretch = 0)
      : m_id(id) {
    m_geometry.minWidth = minWidth;
    m_geometry.minHeight = minHeight;
    m_geometry.hStretch = hStretch;
    m_geometry.vStretch = vStretch;
  }
  LGUILayoutControlElement(int id, const LGUILayoutGeometry& geometry) : m_id(id) {
    m_geometry = geometry;
  }
  int ControlId() override { return m_id; }
  LGUILayoutElement* FindById(int id) override { return id == m_id ? this : nullptr; }
  void Arrange(LWindow* window, int x, int y, int w, int h) override {
    LSetControlRect(window, m_id, {x, y, w, h});
  }
  void Show(LWindow* window, bool show) override { LShowControl(window, m_id, show); }
  // The control is in the window's view tree and neither it nor an ancestor is hidden.
  bool AnyControlVisible(LWindow* window) override;
  LGUILayoutElement* Clone() override { return CopyBase(new LGUILayoutControlElement(m_id, 0, 0)); }

 protected:
  int m_id;
};

class LGUILayoutTextLineCell : public LGUILayoutControlElement {
 public:
  using LGUILayoutControlElement::LGUILayoutControlElement;
  // At y + 1, one text line (1.23 character heights) high.
  void Arrange(LWindow* window, int x, int y, int w, int h) override;
  LGUILayoutElement* Clone() override { return CopyBase(new LGUILayoutTextLineCell(m_id, 0, 0)); }
};
