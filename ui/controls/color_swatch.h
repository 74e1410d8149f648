#pragma once
// LColorSwatch: an owner-drawn control that shows one colour in a 1-pixel border and calls its
// owner back on a click (a press and a release inside it); LColorSwatchButton is a swatch whose
// click opens the colour picker near it and, when a colour is chosen, keeps it, redraws and
// calls its change callback. The Options pages use them.
//
// Main thread only.

#include "graphics/color.h"
#include "platform/views/paint_control.h"

class LCocoaView;

class LColorSwatch : public LPaintControl {
 public:
  using ClickCallback = void (*)(void* owner, LCocoaView* view, int x, int y);
  using ChangeCallback = void (*)(void* owner, LCocoaView* view);

  // The border takes the system's light grey.
  LColorSwatch();
  // Detaches the control from its view; the mouse capture goes when the swatch holds it.
  ~LColorSwatch() override;

  void SetClickCallback(ClickCallback callback, void* owner) {
    m_click = callback;
    m_clickOwner = owner;
  }
  void SetChangeCallback(ChangeCallback callback, void* owner) {
    m_change = callback;
    m_changeOwner = owner;
  }
  void SetColor(const LRGBColor& color);
  const LRGBColor& Color() const { return m_color; }
  const LRGBColor& BorderColor() const { return m_border; }

  void OnMouseLeave() override;
  void OnMouseMove(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnPaint(LPaintContext& context) override;

  // True while the swatch holds the mouse capture.
  bool HoldsCapture() const;

 protected:
  LCocoaView* View() const;
  ClickCallback m_click = nullptr;
  void* m_clickOwner = nullptr;
  LRGBColor m_color;
  LRGBColor m_border;
  ChangeCallback m_change = nullptr;
  void* m_changeOwner = nullptr;
};

class LColorSwatchButton : public LColorSwatch {
 public:
  // The click goes to the button's own colour choice.
  LColorSwatchButton();
  // Opens the colour picker when the button's view is enabled; a chosen colour is kept, the
  // swatch redrawn and the change callback called. True when a colour was chosen.
  bool ChooseColor();
  // False while the view is disabled.
  bool AcceptsClicks() const;

 private:
  static void Clicked(void* owner, LCocoaView* view, int x, int y);
};
