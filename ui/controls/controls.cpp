// Controls by window and ID: lookup, creators, then the text, state and enabling accessors.
#include "ui/controls/controls.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/text/unicode.h"
#include "platform/cocoa/controls.h"
#include "platform/cocoa/window.h"
#include "ui/window/window.h"

namespace {

LPointRect PointsOf(LWindow* window, const LPixelRect& r) {
  double s = window->GetBackingScaleFactor();
  if (s < 1.0) s = 1.0;
  return {r.x / s, r.y / s, r.width / s, r.height / s};
}

LCocoaView* Place(LWindow* window, LCocoaControl* control, int id, const char* text) {
  control->SetTag(id);
  control->SetText(text);
  window->m_view->AddSubview(control);
  control->Release();  // the content view holds it now
  return control;
}

LCocoaButtonImpl* ButtonOf(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (!c) return nullptr;
  LControlKind k = c->Kind();
  if (k != kLControlPushButton && k != kLControlCheckBox && k != kLControlRadioButton) return nullptr;
  return static_cast<LCocoaButtonImpl*>(c);
}

LCocoaView* CreateButtonKind(LWindow* window, LControlKind kind, int id, const char* text,
                             const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return Place(window, new LCocoaButtonImpl(kind, PointsOf(window, rect)), id, text);
}

}  // namespace

LCocoaView* LFindControl(LCocoaView* view, int id) {
  if (!view) return nullptr;
  for (LCocoaView* v : view->Subviews())
    if (v->Tag() == id) return v;
  return nullptr;
}

LCocoaControl* LFindControlOf(LWindow* window, int id) {
  if (!window) return nullptr;
  LCocoaView* v = LFindControl(window->m_view, id);
  return v ? v->AsControl() : nullptr;
}

LCocoaView* LCreateButton(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  return CreateButtonKind(window, kLControlPushButton, id, text, rect);
}
LCocoaView* LCreateCheckBox(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  return CreateButtonKind(window, kLControlCheckBox, id, text, rect);
}
LCocoaView* LCreateRadioButton(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  return CreateButtonKind(window, kLControlRadioButton, id, text, rect);
}
LCocoaView* LCreateStaticText(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return Place(window, new LCocoaTextStaticImpl(PointsOf(window, rect)), id, text);
}
LCocoaView* LCreateTextInput(LWindow* window, int id, const char* text, const LPixelRect& rect) {
  if (!window || !window->m_view) return nullptr;
  return Place(window, new LCocoaTextInputImpl(PointsOf(window, rect)), id, text);
}

void LSetControlRect(LWindow* window, int id, const LPixelRect& rect) {
  if (LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr)
    v->SetFrame(PointsOf(window, rect));
}

void LSetControlText(LWindow* window, int id, const char* text) {
  if (LCocoaControl* c = LFindControlOf(window, id)) c->SetText(text);
}

void LSetControlInt(LWindow* window, int id, int value) {
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  LSetControlText(window, id, text);
}

char* LGetControlText(LWindow* window, int id, char* buffer, size_t size) {
  if (!buffer || size == 0) return nullptr;
  buffer[0] = 0;
  LCocoaControl* c = LFindControlOf(window, id);
  if (!c) return nullptr;
  LCopyUtf8Truncated(buffer, c->Text().c_str(), size);
  return buffer;
}

int LGetControlInt(LWindow* window, int id) {
  char text[260];
  if (!LGetControlText(window, id, text, sizeof text)) return 0;
  return static_cast<int>(strtol(text, nullptr, 10));
}

bool LIsControlTextChanged(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  return c && c->Kind() == kLControlTextInput && static_cast<LCocoaTextInputImpl*>(c)->TextChanged();
}

void LCheckBoxSetState(LWindow* window, int id, bool on) {
  if (LCocoaButtonImpl* b = ButtonOf(window, id)) b->SetState(on ? 1 : 0);
}

bool LCheckBoxGetState(LWindow* window, int id) {
  LCocoaButtonImpl* b = ButtonOf(window, id);
  return b && b->State() == 1;
}

void LRadioButtonSetState(LWindow* window, int id, bool on) { LCheckBoxSetState(window, id, on); }
bool LRadioButtonGetState(LWindow* window, int id) { return LCheckBoxGetState(window, id); }

void LEnableControl(LWindow* window, int id, bool enable) {
  LCocoaControl* c = LFindControlOf(window, id);
  if (!c) return;
  if (enable && window->m_platformWindow && !window->m_platformWindow->Enabled()) return;
  c->SetEnabled(enable);
  c->SetNeedsDisplay();
}

bool LIsControlEnabled(LWindow* window, int id) {
  LCocoaControl* c = LFindControlOf(window, id);
  return c && c->IsEnabled();
}

void LShowControl(LWindow* window, int id, bool show) {
  if (LCocoaView* v = window ? LFindControl(window->m_view, id) : nullptr) {
    v->SetHidden(!show);
    v->SetNeedsDisplay();
  }
}
