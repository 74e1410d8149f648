#pragma once
// Controls by (window, control ID): the creators that place a control in a window's content view,
// the lookup, and the accessors for texts, numbers, states, enabling and showing. Window code never
// holds control objects; each accessor finds the view by its tag, checks its class and does
// nothing (returning the neutral value) when the class does not fit.
//
// Rectangles are window pixels: points times the window's backing scale factor.
//
// Main thread only.

#include <cstddef>

class LWindow;
class LCocoaView;
class LCocoaControl;

struct LPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// ---- Lookup ----
// The direct subview of view with tag id, or null (also for a null view).
LCocoaView* LFindControl(LCocoaView* view, int id);
// The control with the ID in the window's content view, or null.
LCocoaControl* LFindControlOf(LWindow* window, int id);

// ---- Creators; each returns the view (owned by the content view) or null without one ----
LCocoaView* LCreateButton(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateCheckBox(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateRadioButton(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateStaticText(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateTextInput(LWindow* window, int id, const char* text, const LPixelRect& rect);
// Moves the control to the pixel rectangle.
void LSetControlRect(LWindow* window, int id, const LPixelRect& rect);

// ---- Texts and numbers ----
void LSetControlText(LWindow* window, int id, const char* text);
void LSetControlInt(LWindow* window, int id, int value);
// Clears buffer, then copies the control's text cut to size bytes with the terminator, never
// inside a UTF-8 character. Returns buffer, or null when the ID names no text-bearing control.
char* LGetControlText(LWindow* window, int id, char* buffer, size_t size);
// The text as a base-10 integer: leading blanks and a sign accepted, stops at the first
// non-digit, 0 without digits.
int LGetControlInt(LWindow* window, int id);
// True when the user changed a text input's text since code last set it.
bool LIsControlTextChanged(LWindow* window, int id);

// ---- States ----
void LCheckBoxSetState(LWindow* window, int id, bool on);
// True for a button whose state is on; false otherwise, the mixed state included.
bool LCheckBoxGetState(LWindow* window, int id);
void LRadioButtonSetState(LWindow* window, int id, bool on);
bool LRadioButtonGetState(LWindow* window, int id);
// Enabling is refused while the window's platform window is disabled; disabling always goes.
void LEnableControl(LWindow* window, int id, bool enable);
bool LIsControlEnabled(LWindow* window, int id);
void LShowControl(LWindow* window, int id, bool show);
