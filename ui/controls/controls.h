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
#include <cstdint>
#include <string>

#include "platform/views/edit_flags.h"

class LWindow;
class LCocoaView;
template <typename T>
class LStringLongTemplate;
class LCocoaControl;
class LViewWindow;

struct LPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
};
struct LPointRect;

// The pixel rectangle in the window's points (pixels divided by its backing scale factor).
LPointRect LPointsOfPixelRect(LWindow* window, const LPixelRect& rect);
// The same rounded to whole points: the backing-aligned rectangle of the creators.
LPointRect LAlignedPointsOfPixelRect(LWindow* window, const LPixelRect& rect);

// For the creators: adds a view the caller made, and holds the one reference to, to the window's
// content view, which takes that reference over (the view lives while the content view keeps it).
void LAddToContentView(LWindow* window, LCocoaView* view);

// The flags of a text input (LEditFlags): flag 1 password, flag 4 numbers only, flag 5
// read-only; the alignment 0 left, 1 centre, 2 right. Edit views read them as edit_flags.h says.
constexpr int kLEditPassword = 1;
constexpr int kLEditNumbersOnly = 4;
constexpr int kLEditReadOnly = 5;

// Control IDs with a fixed meaning.
constexpr int kLSeparatorId = 9501;

// ---- Lookup ----
// The direct subview of view with tag id, or the radio button with it inside a radio group
// among those subviews; null otherwise (also for a null view).
LCocoaView* LFindControl(LCocoaView* view, int id);
// The control with the ID in the window's content view, or null.
LCocoaControl* LFindControlOf(LWindow* window, int id);

// ---- Creators; each returns the view (owned by the content view) or null without one ----
LCocoaView* LCreateButton(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateCheckBox(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateRadioButton(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateStaticText(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateTextInput(LWindow* window, int id, const char* text, const LPixelRect& rect);
LCocoaView* LCreateTextInputWithFlags(LWindow* window, int id, const LEditFlags& flags,
                                      const LPixelRect& rect);
LCocoaView* LCreateGroupBox(LWindow* window, int id, const char* title, const LPixelRect& rect);
LCocoaView* LCreateSeparator(LWindow* window, int id, const LPixelRect& rect);
LCocoaView* LCreateProgressBar(LWindow* window, int id, const LPixelRect& rect);
LCocoaView* LCreateImageControl(LWindow* window, int id, const LPixelRect& rect);
// A new radio group as large as the content view; the radio buttons created next go into it.
// Group boxes start one as well.
void LStartRadioGroup(LWindow* window);

// Creators for the layout pass: each control waits at a placeholder frame above the visible area
// until the layout gives it its rectangle.
// The placeholder frame, in pixels, of a control of the size in points.
LPixelRect LLayoutPlaceholder(LWindow* window, double widthPoints, double heightPoints);
LCocoaView* LCreateLayoutStaticText(LWindow* window, int id, const char* text);
LCocoaView* LCreateLayoutTextInput(LWindow* window, int id, const LEditFlags& flags);
LCocoaView* LCreateLayoutButton(LWindow* window, int id, const char* text);
LCocoaView* LCreateLayoutCheckBox(LWindow* window, int id, const char* text);
LCocoaView* LCreateLayoutRadioButton(LWindow* window, int id, const char* text);
LCocoaView* LCreateLayoutGroupBox(LWindow* window, int id, const char* title);
LCocoaView* LCreateLayoutSeparator(LWindow* window, int id);
LCocoaView* LCreateLayoutProgressBar(LWindow* window, int id);
// The standard buttons: Help ('ahlp'), OK ('ok  ', the default button) and Cancel ('not!'), and
// the separator above them.
void LCreateStandardButtons(LWindow* window, bool withHelp = true);
// Makes the push button the one Return presses; the window's other buttons stop being it.
void LSetDefaultButton(LWindow* window, int id);

// Moves the control to the pixel rectangle.
void LSetControlRect(LWindow* window, int id, const LPixelRect& rect);
// Gives the control the width in pixels; its place and height stay.
void LSetControlWidth(LWindow* window, int id, int widthPixels);

// ---- Texts and numbers ----
// The texts the getters below give are cut to kLControlTextSize bytes with the terminator, never
// inside a UTF-8 character; the "Long" forms give texts of any length.
constexpr size_t kLControlTextSize = 260;
void LSetControlText(LWindow* window, int id, const char* text);
void LSetControlInt(LWindow* window, int id, int value);
// True when the ID names a text-bearing control (a text input, an edit view, a label, a button).
[[nodiscard]] bool LHasControlText(LWindow* window, int id);
// The control's text; empty when the ID names no text-bearing control.
[[nodiscard]] std::string LControlText(LWindow* window, int id);
// Clears buffer, then copies the control's text cut to size bytes with the terminator, never
// inside a UTF-8 character. Returns buffer, or null when the ID names no text-bearing control.
char* LGetControlText(LWindow* window, int id, char* buffer, size_t size);
// Texts of any length, for edit views above all: as LSetControlText and LGetControlText without
// the 260-byte limit. A long text without a buffer counts as empty; the long text read into is
// emptied first. False when the ID names no text-bearing control.
void LSetControlTextLong(LWindow* window, int id, const LStringLongTemplate<char>& text);
bool LGetControlTextLong(LWindow* window, int id, LStringLongTemplate<char>* out);
// The control's whole text; empty when the ID names no text-bearing control.
[[nodiscard]] std::string LControlTextLong(LWindow* window, int id);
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
// Makes the control the window's first responder; null when there is no such control.
LCocoaView* LFocusControl(LWindow* window, int id);

// ---- Text inputs ----
// The text with blanks taken off both ends.
[[nodiscard]] std::string LControlTextTrimmed(LWindow* window, int id);
// The same into a 260-byte buffer; null when the ID names no text-bearing control.
char* LGetControlTextTrimmed(LWindow* window, int id, char* buffer);
void LSetControlPrompt(LWindow* window, int id, const char* text);
void LTextInputSetDecimalFormat(LWindow* window, int id, bool on);
void LTextInputSetNumberOnly(LWindow* window, int id);
void LTextInputSetMaximumLength(LWindow* window, int id, unsigned length);
// A filter for a field without a number formatter: the filter sees every proposed text.
void LSetControlFilter(LWindow* window, int id, bool (*filter)(LViewWindow* window, const char* text));
// The user's paste into a text input; false when it was refused.
bool LPasteIntoControl(LWindow* window, int id, const char* text);

// ---- Event commands ----
// The view the event commands of the ID are kept on: the control, or the document view of a
// scroll view (an edit view, a list); null when there is none.
LCocoaView* LFindCommandTarget(LWindow* window, int id);
void LSetTextChangeCommand(LWindow* window, int id, int command);
void LSetFocusLostCommand(LWindow* window, int id, int command);
void LSetFocusCommand(LWindow* window, int id, int command);
void LSetContextMenuCommand(LWindow* window, int id, int command);
// A text input's click command; and a command that replaces pasting into it (a negative command
// lets pasting in again).
void LSetClickCommand(LWindow* window, int id, int command);
void LSetPasteCommand(LWindow* window, int id, int command);

// ---- Progress bars ----
// A fraction from 0 to 1.
void LProgressBarSetFraction(LWindow* window, int id, double fraction);
void LProgressBarStartIndeterminate(LWindow* window, int id);
void LProgressBarStopIndeterminate(LWindow* window, int id);

// ---- The bubble tip ----
// All do nothing while the window is not open (its view not in a superview, or closing).
// Shows text in the window's bubble tip at the control; a later change of another input hides it.
// An unknown ID hides the present balloon and shows nothing; a hidden window keeps it hidden.
void LShowBubbleTip(LWindow* window, int id, const char* text);
// The callers' form: the kind (0, 1 or 2) and the title (or null) are accepted and not read.
void LShowBubbleTip(LWindow* window, int id, const char* text, int kind, const char* title);
void LHideBubbleTip(LWindow* window);
void LSetBubbleTipText(LWindow* window, const char* text);
// Shows the balloon at its control again (while the window is visible).
void LShowBubbleTipAtTarget(LWindow* window);
// The window's balloon with text at the screen pixel (x, y).
void LShowBubbleTipAt(LWindow* window, const char* text, int x, int y);

// A plain tooltip panel kept by its owner: made on first use, deleted with the holder.
class LCocoaTooltipImpl;
struct LToolTip {
  LToolTip() = default;
  ~LToolTip();
  LToolTip(const LToolTip&) = delete;
  LToolTip& operator=(const LToolTip&) = delete;
  LCocoaTooltipImpl* m_tip = nullptr;
};
// The tooltip's text at the screen pixel (x, y) over the window: shown while the window is
// visible, hidden otherwise.
void LShowToolTipAt(LWindow* window, LToolTip* tip, const char* text, int x, int y);

// Releases the view-layer object in the slot, if any, and clears the slot.
class LCocoaObject;
void LReleaseAndClear(LCocoaObject** slot);
inline void LReleaseObjCMember(LCocoaObject** slot) { LReleaseAndClear(slot); }
inline void LReleaseAndClearCopy(LCocoaObject** slot) { LReleaseAndClear(slot); }

// ---- Measuring ----
// Pixel width of the text in the label font: ceil(scale x width).
int LMeasureLabelText(LWindow* window, const char* text);
// Pixel height of the text wrapped at a pixel width: with n lines of point size p,
// ceil(scale x (n x p + (n + 1) x floor(p / 3))); 0 for an empty text.
int LMeasureTextHeight(LWindow* window, const char* text, int widthPixels);

// The control's text (a button's title, a text's string) laid out in the label font at the pixel
// width, measured as LMeasureTextHeight does; 0 for a missing control or an empty text.
int LGetControlTextHeight(LWindow* window, int id, int widthPixels);

// ---- Button forms and the creators that take points ----
// How a button creator shapes the button: image mode 1 or 2 shows an image; flags[3] asks for
// the check-button form; text placement 0 aligns the text left, 2 puts it below the image.
struct LButtonOptions {
  int32_t imageMode = 0;
  uint8_t flags[8] = {};
  int32_t textPlacement = 1;
};
// The form: the help form for the Help ID, else the check-button form when asked, else the cool
// form. Then the picture and the text: without an image mode of 1 or 2, text placement 0 aligns
// the text left and any other shows no picture; with one, an empty title shows the picture alone,
// text placement 2 puts the text below it, and otherwise the picture stands left of the text
// (aligned left for placement 0).
void LApplyButtonOptions(LCocoaView* button, const LButtonOptions& options);

// Buttons for the layout pass, at the placeholder frame (0, -300, 500, 30) points: with the
// options applied; centred (placement 1); blank (no text, centred); with options and no text.
LCocoaView* LCreateLayoutButton(LWindow* window, int id, const char* text, const LButtonOptions& options);
LCocoaView* LCreateLayoutCentredButton(LWindow* window, int id, const char* text);
LCocoaView* LCreateBlankButton(LWindow* window, int id);
LCocoaView* LCreateLayoutButtonWithOptions(LWindow* window, int id, const LButtonOptions& options);
// A cool button that shows its picture alone, and the OK drop-down button (picture left of "OK");
// both with an empty frame until the layout places them.
LCocoaView* LCreateCoolImageButton(LWindow* window, int id);
LCocoaView* LCreateOKDropDownButton(LWindow* window);
// The button's picture: a resource number (0 or less takes it away).
void LSetButtonImage(LWindow* window, int id, int resource);
// A static text with no text yet, for the layout pass.
LCocoaView* LCreateLayoutEmptyStaticText(LWindow* window, int id);

// A button at the backing-aligned points of (x - 2, y, w + 4, h + 4): a cool button with the
// options, or with dropDown a cool button with a drop-down arrow part (options not applied).
LCocoaView* LCreateButton(LWindow* window, int id, const char* text, const LButtonOptions& options, double x,
                          double y, double w, double h, bool dropDown);
// The same in the push-button form (image mode 0, text centred).
LCocoaView* LCreatePushButton(LWindow* window, int id, const char* text, double x, double y, double w, double h);
// OK (the default button) and Cancel, 21 points high; Help, round, 21 x 21.
LCocoaView* LCreateOKButton(LWindow* window, double x, double y, double w);
LCocoaView* LCreateCancelButton(LWindow* window, double x, double y, double w);
LCocoaView* LCreateHelpButton(LWindow* window, double x, double y);
// A check box at exactly the points given.
LCocoaView* LCreateCheckBoxAt(LWindow* window, int id, const char* text, double x, double y, double w, double h);
void LSetButtonText(LWindow* window, int id, const char* text);
// The command a button sends when pressed (before its release sends the up command); a
// drop-down button takes it as the command of its arrow part. -1 removes it.
void LSetButtonDownCommand(LWindow* window, int id, int command);

// ---- Tooltips ----
struct LToolTipRow {
  int id;
  const char* text;
};
// The control's tooltip: "text (shortcut)" when a shortcut row sends the control's ID, cut to
// 259 bytes at a character boundary; else the plain text.
void LSetControlToolTipWithShortcut(LWindow* window, int id, const char* text, const struct LShortcutRow* shortcuts,
                                    int shortcutCount);
void LSetToolTips(LWindow* window, const LToolTipRow* rows, int count, const struct LShortcutRow* shortcuts,
                  int shortcutCount);

// ---- Views: state and place ----
// The view's enabled state when it has one, else true; setting it redraws the view.
bool LIsViewEnabled(LCocoaView* view);
void LEnableView(LCocoaView* view, bool enabled);
// The view is in a superview (or is a window's content) and neither it nor an ancestor is hidden.
bool LIsViewShown(LCocoaView* view);
// The view's window counts as on the screen: it is visible and not miniaturised. False without a
// view or a window. X11 reports no occlusion, so a window hidden under others still counts.
bool LIsWindowOnScreen(LCocoaView* view);
// Moves the control's top-left corner to the pixel point; nothing for an unknown ID.
void LSetControlOrigin(LWindow* window, int id, int x, int y);
// Moves the control by a pixel offset (callers hide a control 2,000 pixels to the left).
void LMoveControlBy(LWindow* window, int id, int dx, int dy);
// The text of a static text, hyperlink or button; empty for any other control.
[[nodiscard]] std::string LStaticText(LWindow* window, int id);
char* LGetStaticText(LWindow* window, int id, char* buffer);
// The text of a button; empty for any other control.
[[nodiscard]] std::string LButtonText(LWindow* window, int id);
char* LGetButtonText(LWindow* window, int id, char* buffer);
// The check box's label width plus round(3 character widths), in pixels; 0 for another control.
int LGetCheckBoxWidth(LWindow* window, int id);

// The cool buttons of one window: whether each shows its border only under the pointer, and the
// arrow command of its drop-down buttons. Every operation does nothing while no window is set,
// and for IDs that name no button of the fitting kind.
class LCoolButtonContainer {
 public:
  LCoolButtonContainer() = default;
  virtual ~LCoolButtonContainer() { m_window = nullptr; }
  LCoolButtonContainer(const LCoolButtonContainer&) = delete;
  LCoolButtonContainer& operator=(const LCoolButtonContainer&) = delete;
  // A hook for owners that draw their buttons themselves.
  virtual void CustomDraw() {}
  void SetWindow(LWindow* window) { m_window = window; }
  LWindow* Window() const { return m_window; }
  void SetBorderOnHover(int id, bool on);
  // For a drop-down button only: the border flag as above, and the command its arrow posts.
  void SetDropDownButton(int id, int command, bool borderOnHover);

 private:
  LWindow* m_window = nullptr;
};
