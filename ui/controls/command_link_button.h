#pragma once
// The command-link button: a large flat choice button with a main text, a smaller note below it,
// a round bullet and a rounded border. Hovering highlights it and underlines the main text; a
// click (press and release on the button) posts its control ID to the window. LCommandLinkButton
// paints it and takes its pointer events; the view LCocoaCommandLinkButton owns it.
//
// Main thread only.

#include <string>

#include "graphics/font.h"
#include "platform/views/paint_control.h"

class LWindow;

class LCommandLinkButton final : public LPaintControl {
 public:
  // Copies the texts (each cut to 259 bytes) and binds the button to the control's view; nothing
  // when the window has no such control.
  void SetTexts(LWindow* window, int id, const char* mainText, const char* note);
  // The size the texts need in pixels; 0 x 0 without a window.
  void GetIdealSize(int* width, int* height);
  // The same from the window's text units (u, v pixels) and the measured one-line width and
  // wrapped height of the main text and of the note.
  static void IdealSize(double u, double v, float mainWidth, float mainHeight, float noteWidth, float noteHeight,
                        int* width, int* height);

  void OnPaint(LPaintContext& context) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;

  bool Hovered() const { return m_hover; }
  bool Pressed() const { return m_pressed; }

 private:
  struct Metrics {
    int m = 0, p = 0, a = 0, i = 0, limit = 0, g = 0;
    float w1 = 0, h1 = 0, wn = 0, hn = 0, wrap = 0;
  };
  Metrics Measure();
  void Redraw();

  LWindow* m_owner = nullptr;
  int m_id = 0;
  bool m_hover = false, m_pressed = false;
  std::string m_main, m_note;
  LGuiFont m_mainFont, m_noteFont;
};

// The view of a command-link button; it deletes its button when it goes.
class LCocoaCommandLinkButton final : public LCocoaPaintControlImpl {
 public:
  LCocoaCommandLinkButton(const LPointRect& frame, int id) : LCocoaPaintControlImpl(frame, id) {}
  LCommandLinkButton* CmdLinkBtn() const { return m_button; }
  // Takes ownership of the button (the previous one is deleted).
  void SetCmdLinkBtn(LCommandLinkButton* button);

 protected:
  ~LCocoaCommandLinkButton() override;

 private:
  LCommandLinkButton* m_button = nullptr;
};

// Creates the button with the control ID for the layout pass (a placeholder 500 x 30 points)
// with its texts; null without a content view.
LCocoaCommandLinkButton* LCreateCommandLinkButton(LWindow* window, int id, const char* mainText, const char* note);
// The ideal size of the command-link button of the ID; 0 x 0 for any other control.
void LGetCommandLinkButtonSize(LWindow* window, int id, int* width, int* height);
