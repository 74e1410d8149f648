/*
 * Turns each input, size, show and command callback into a short text token, and Record joins the
 * tokens with single spaces into the one string that Log returns. Painting only raises a counter,
 * so repaints leave that string unchanged, and pointer moves enter it only while recordMoves is
 * set.
 */
#pragma once
// An owner-drawn control that records every operation its view calls, in order, and paints its
// left half red and its right half blue (a 2-pixel green frame around all), so a picture of it
// shows where each pixel came from.

#include <cstdio>
#include <string>

#include "graphics/paint_context.h"
#include "platform/views/paint_control.h"

class RecordingPaintControl : public LPaintControl {
 public:
  void OnMouseEnter() override { Record("enter"); }
  void OnMouseLeave() override { Record("leave"); }
  void OnLButtonDown(int x, int y) override { Record("down", x, y); }
  void OnLButtonDblClk(int x, int y) override { Record("dbl", x, y); }
  void OnLButtonUp(int x, int y) override { Record("up", x, y); }
  void OnRButtonDown(int x, int y) override { Record("rdown", x, y); }
  void OnRButtonUp(int x, int y) override { Record("rup", x, y); }
  void OnMouseMove(int x, int y) override {
    if (recordMoves) Record("move", x, y);
  }
  // The position is dropped: a delta of -3 gives "wheel:-3" wherever the pointer is.
  void OnMouseWheel(int x, int y, int delta) override { Record("wheel:" + std::to_string(delta)); }
  void OnMouseHWheel(int x, int y, int delta) override { Record("hwheel:" + std::to_string(delta)); }
  bool OnKeyDown(uint32_t key) override {
    Record("keydown:" + Hex(key));
    // The key is logged whichever answer is given; repeats and releases always answer true.
    return takeKeyDown;
  }
  bool OnKeyRepeat(uint32_t key) override {
    Record("repeat:" + Hex(key));
    return true;
  }
  bool OnKeyUp(uint32_t key) override {
    Record("keyup:" + Hex(key));
    return true;
  }
  bool OnChar(char c) override {
    Record(std::string("char:") + c);
    return true;
  }
  void OnCommand(int command, int extra) override { Record("cmd:" + std::to_string(command)); }
  void OnSize(int w, int h) override { Record("size:" + std::to_string(w) + "x" + std::to_string(h)); }
  void OnShow(bool shown) override { Record(shown ? "show" : "hide"); }
  void OnPaint(LPaintContext& context) override {
    ++paints;
    int w = m_pixelWidth, h = m_pixelHeight;
    // Green must go first, since the two halves are painted over it. With w = 101, red covers
    // columns 2 to 49 and blue 50 to 98; blue takes the odd column.
    context.FillRect(LGuiSolidBrush(LMakeColorAlpha(0, 160, 0)), 0, 0, w, h);
    context.FillRect(LGuiSolidBrush(LMakeColorAlpha(255, 0, 0)), 2, 2, w / 2 - 2, h - 4);
    context.FillRect(LGuiSolidBrush(LMakeColorAlpha(0, 0, 255)), w / 2, 2, w - w / 2 - 2, h - 4);
  }

  std::string Log() const { return log; }
  // Leaves paints as it is, so compare that count with an earlier reading.
  void Clear() { log.clear(); }

  std::string log;
  bool recordMoves = false;
  bool takeKeyDown = false;
  int paints = 0;

 private:
  // Lowercase without a prefix: 0x1004E becomes "1004e".
  static std::string Hex(uint32_t v) {
    char b[16];
    snprintf(b, sizeof b, "%x", v);
    return b;
  }
  void Record(const std::string& what) { log += (log.empty() ? "" : " ") + what; }
  void Record(const char* what, int x, int y) {
    Record(std::string(what) + "@" + std::to_string(x) + "," + std::to_string(y));
  }
};
