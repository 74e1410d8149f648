#pragma once
// LInfoBar: the yellow message strip of tool windows and the main window (control 9599), above
// the status bar. It stays hidden until a window shows a message in it, with up to three small
// buttons that each send a command and a close box; using any of them hides the strip. Showing
// and hiding fit the window again, so its client area makes room for the strip or takes it back.
// Sizes are window pixels.
//
// Main thread only.

#include <string>

#include "graphics/font.h"
#include "platform/views/paint_control.h"

class LWindow;

constexpr int kLInfoBarId = 9599;

class LInfoBar final : public LPaintControl {
 public:
  static constexpr int kButtons = 3;
  static constexpr int kCloseBox = kButtons;  // the item index of the close box

  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  };
  struct Button {
    std::string caption;  // empty: no button
    int command = -1;
    bool enabled = true;
    Box box;
  };

  explicit LInfoBar(LWindow* owner) : m_owner(owner) {}

  // Creates control 9599 in the owner at an empty rectangle, hooks the bar to it and hides it.
  bool Create();
  // The message and up to three buttons (a null caption gives none), then the close box's
  // command (-1 gives 0, which sends nothing). Texts are cut to 259 bytes at a character
  // boundary. A hidden bar is shown and the window fitted again.
  void Show(const char* message, const char* caption1, int command1, const char* caption2, int command2,
            const char* caption3, int command3, int closeCommand);
  void Show(const char* message, int closeCommand = 0) {
    Show(message, nullptr, -1, nullptr, -1, nullptr, -1, closeCommand);
  }
  // A shown bar is hidden and the window fitted again.
  void Hide();
  void EnableButton(int index, bool enabled);

  bool IsShown() const { return m_shown; }
  const std::string& Message() const { return m_message; }
  const Button& ButtonAt(int index) const { return m_buttons[index]; }
  const Box& CloseBox() const { return m_closeBox; }
  const Box& MessageBox() const { return m_messageBox; }
  int Hovered() const { return m_hovered; }
  // The height the bar takes in the window: round(2.375 character heights).
  int BarHeight() const;
  // Computes the rectangles of the buttons, the close box and the message for the bar's size.
  void Layout();
  // The item under the pixel: a button index, kCloseBox, or -1.
  int HitTest(int x, int y) const;

  void OnPaint(LPaintContext& context) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;

 private:
  void Fit();
  void Redraw();

  LWindow* m_owner;
  bool m_shown = false;
  std::string m_message;
  Button m_buttons[kButtons];
  Box m_closeBox;
  int m_closeCommand = 0;
  Box m_messageBox;
  bool m_messageWraps = false;
  int m_hovered = -1, m_pressed = -1;
  int m_closeX = 0, m_closeY = 0, m_closeSize = 0;
  LGuiFont m_font;
};
