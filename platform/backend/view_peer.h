#pragma once
// The window-content peers: what a window's content reports to its model (LWindowPeerClient), the
// plain view every other view peer sits in (LViewPeer), and the native controls (LControlPeer):
// buttons, texts, owner-drawn and scroll views.
// Main thread only; who makes and deletes the peers: platform/backend/backend.h.

#include <cstdint>

#include "platform/backend/peer_types.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

class LControlPeerClient;
class LRichText;

// The side of a drag that starts in this program. Asked for the data of the type it offered when
// a receiver drops it (the bytes stay valid until the drag ends; false gives the receiver
// nothing), and told once when the drag ended: dropped or not, with the pointer in points of the
// view the drag started from.
class LDragSourcePeerClient {
 public:
  virtual bool PeerDragData(const char* type, const void** data, size_t* length) = 0;
  virtual void PeerDragSessionEnded(bool dropped, double x, double y) = 0;

 protected:
  ~LDragSourcePeerClient() = default;
};

class LViewPeer;

// What a window's content reports to its model. Implemented by the view layer's window class.
class LWindowPeerClient {
 public:
  // The close box (or the window manager's close action) was used. The model decides.
  virtual void PeerCloseRequested() = 0;
  virtual void PeerBecameKey() = 0;
  virtual void PeerResignedKey() = 0;
  // True when the model handled the key.
  virtual bool PeerKeyDown(const LKeyEventData& key) = 0;
  virtual bool PeerKeyUp(const LKeyEventData& key) = 0;
  // Modifier keys changed while the window is key; the model only notes it.
  virtual void PeerModifiersChanged(uint32_t modifiers) = 0;
  // The user (or the window manager) moved or resized the window's content to this frame.
  virtual void PeerFrameChanged(const LPointRect& contentFrame) = 0;
  // The window now lies on a screen with another scale.
  virtual void PeerScaleChanged(double oldScale, double newScale) = 0;
  virtual void PeerMiniaturized() = 0;
  virtual void PeerDeminiaturized() = 0;
  // The screen moved the keyboard focus into view (the innermost view holding the focused widget;
  // null when no view of the model holds it), by Tab, a click or on its own.
  virtual void PeerFocusMoved(LViewPeer* view) {}

 protected:
  ~LWindowPeerClient() = default;
};

// A plain view: a rectangle inside its parent that places its children at their model frames.
class LViewPeer {
 public:
  virtual ~LViewPeer() = default;
  virtual void SetFrame(const LPointRect& frame) = 0;
  virtual void SetHidden(bool hidden) = 0;
  // Makes child a child of this view (taking it from its previous parent).
  virtual void AddChild(LViewPeer* child) = 0;
  virtual void RemoveFromParent() = 0;
  virtual void SetNeedsDisplay() = 0;
  // Gives the view the keyboard focus of its window (the model's first responder); views that
  // take no focus ignore it.
  virtual void Focus() {}
  // Whether Tab stops at the view (a view that takes no keys of its own, such as the arrows of
  // a stepper beside its field, is passed over); the mouse is not affected.
  virtual void SetTakesFocus(bool takes) {}
  // A plain view paints its background through client->PeerDraw (points, under its children)
  // while a client is set; null gives the view its default background again.
  virtual void SetPaintClient(LControlPeerClient* client) {}
  // The text the screen shows while the pointer rests on the view; empty for none.
  virtual void SetToolTip(const char* utf8) {}
  // What a screen reader calls the view, and the kind of control it says it is (an owner-drawn
  // view has neither of its own).
  enum AccessibleRole { kLAccessibleDefault, kLAccessibleDateEditor };
  virtual void SetAccessible(AccessibleRole role, const char* name) {}
  // Drags over the view (from this program or another) are offered to client's Peer*Drag*
  // operations while a client is set; null makes the view refuse every drag again.
  virtual void SetDropClient(LControlPeerClient* client) {}
  // Starts a drag from the view, offering one type (a MIME name) for copy or move, while a
  // button pressed in the view is held; source is asked for the data and told of the end (see
  // LDragSourcePeerClient). False when the screen starts none (no press, another drag running).
  virtual bool BeginDrag(const char* type, LDragSourcePeerClient* source) { return false; }
  // Ends the drag of source at once, as if dropped nowhere, without telling source.
  virtual void CancelDrag(LDragSourcePeerClient* source) {}
  // What the screen gave the view, in points relative to its parent; the model frame in the
  // headless backend.
  virtual LPointRect ShownFrame() = 0;
};

// The kinds of native control a backend makes.
enum LControlKind {
  kLControlPushButton,
  kLControlCheckBox,
  kLControlRadioButton,
  kLControlStaticText,
  kLControlTextInput,
  kLControlPasswordInput,  // a text input that shows bullets
  kLControlGroupBox,       // a titled frame drawn behind other controls
  kLControlSeparator,      // a horizontal line
  kLControlProgressBar,
  kLControlImage,          // a picture; the image itself is drawn by the graphics layer
  kLControlPaintView,      // an owner-drawn view: the model paints it and takes its mouse events
  kLControlScrollView,     // a scroll view around one document view
  kLControlTextView,       // a text of many lines, scrolled inside its own frame
  kLControlHyperlink,      // a text drawn as a link that takes clicks
  kLControlSlider,         // a horizontal track bar with a knob and tick marks
  kLControlScrollBar,      // a scroller alone: vertical, or horizontal when wider than high
};

// The part of a scroller the user used, as a scroll bar reports it.
enum LScrollerPart {
  kLScrollerNoPart = 0,
  kLScrollerDecrementPage = 1,
  kLScrollerKnob = 2,
  kLScrollerIncrementPage = 3,
  kLScrollerDecrementLine = 4,
  kLScrollerIncrementLine = 5,
  kLScrollerKnobSlot = 6,
};

// The font a control shows its text in: a family ("" for the system font), a size in points (0
// for the system font size) and the traits. The strings belong to the caller.
struct LControlFontStyle {
  const char* family = "";
  double points = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
};

// What a control reports to its model. Implemented by the view layer's control classes.
class LControlPeerClient {
 public:
  // The user clicked the control (a button, check box or radio button).
  virtual void PeerClicked() = 0;
  // The user changed the text of a text input; utf8 is the whole new text.
  virtual void PeerTextEdited(const char* utf8) = 0;
  // Text inputs: the screen gave the input the keyboard focus (a click, Tab, the window
  // manager); the user pressed a mouse button in it (before the input places its caret).
  virtual void PeerInputFocused() {}
  virtual void PeerInputPressed() {}
  // Buttons: the user pressed the left mouse button at (x, y) points of the button, before the
  // click (if the release completes one) is reported.
  virtual void PeerButtonPressed(double x, double y) {}
  // Owner-drawn views: a pointer event, and a paint pass into cr (points, origin at the view's
  // top left; the device scale already set).
  virtual void PeerMouse(const LMouseEventData& event) {}
  virtual void PeerDraw(cairo_t* cr) {}
  // Scroll views: the user scrolled the document to this position (points).
  virtual void PeerScrolled(double x, double y) {}
  // Text views: before an edit is made, the user proposes to replace `length` bytes at byte
  // offset `start` of the text with utf8. The answer is what to put there instead (utf8 itself
  // when the proposal stands; valid until the next call on the client), or null when the edit is
  // refused. Once an edit is made, PeerTextEdited reports the whole text.
  virtual const char* PeerTextProposed(size_t start, size_t length, const char* utf8) { return utf8; }
  // Text views: the edit last proposed was made just as the answer had it. True when the client
  // took it so; false asks for the whole text through PeerTextEdited instead.
  virtual bool PeerProposalMade() { return false; }
  // Text views: whether the client answers a right press itself; the platform's context menu
  // then stays shut.
  virtual bool PeerTakesRightClick() { return false; }
  // Drops (see LViewPeer::SetDropClient), at x, y points of the view: a drag offering the types
  // (MIME names) entered the view; the answer is the type whose data a drop would need, or null
  // when the view refuses the drag. The pointer moved over it, the drag left it (also once after
  // a drop), and the drag was dropped with the data of the type asked for; true when taken.
  virtual const char* PeerDragEntered(const char* const* types, int count, bool fromThisProgram, double x,
                                      double y) {
    return nullptr;
  }
  // Sliders: the user pressed the knob or track (true) or let go (false), and moved the knob to
  // the value.
  virtual void PeerSliderTracking(bool started) {}
  virtual void PeerSliderMoved(double value) {}
  // Scroll bars: the user moved the knob to value (0 at the top or left end, 1 at the other)
  // with the part (an LScrollerPart).
  virtual void PeerScrollerMoved(double value, int part) {}
  virtual void PeerDragMoved(double x, double y) {}
  virtual void PeerDragExited() {}
  virtual bool PeerDropped(const char* type, const void* data, size_t length, double x, double y) { return false; }

  // Text views: the user moved the caret or the selection to the bytes [start, end) of the text;
  // the user clicked (pressed and released without dragging) the character at byte offset.
  virtual void PeerSelectionChanged(size_t start, size_t end) {}
  virtual void PeerCharacterClicked(size_t offset) {}

 protected:
  ~LControlPeerClient() = default;
};

// A native control: a view that shows a text, an on/off state and whether it is enabled. The
// model holds the values; the peer only shows them and reports clicks and edits.
class LControlPeer : public LViewPeer {
 public:
  virtual void SetText(const char* utf8) = 0;
  // Buttons, check boxes, radio buttons and field labels: the byte in the text last set where the
  // mnemonic letter starts (-1: none). The screen underlines it, and Alt with the letter presses
  // the button or moves the focus to the control that follows the label.
  virtual void SetMnemonic(int offset) {}
  // 0 off, 1 on, 2 mixed; ignored by controls without a state.
  virtual void SetState(int state) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Text inputs: the grey hint of an empty input, and whether the user may type.
  virtual void SetPlaceholder(const char* utf8) {}
  virtual void SetEditable(bool editable) {}
  // Push buttons: the button Return presses.
  virtual void SetDefaultButton(bool isDefault) {}
  // Buttons: 0 a bordered push button, 1 a flat (cool) button, 2 a round help button, 3 a
  // disclosure triangle, 4 a toggle that stays pressed while on, 5 a flat button with a
  // drop-down arrow part at its right end.
  virtual void SetButtonLook(int look) {}
  // Flat buttons (looks 1 and 5): the border shows only while the pointer is over the button;
  // otherwise always.
  virtual void SetBorderOnHover(bool on) {}
  // Progress bars: value 0 to 100; an indeterminate bar animates and ignores the value.
  virtual void SetProgress(double value, bool indeterminate) {}
  // Owner-drawn views: whether the pointer is over the view now.
  virtual bool PointerInside() { return false; }
  // Scroll views: the document shown inside (a view peer, not owned), its scroll position in
  // points, and which scrollers may show (each hides itself while the document fits).
  virtual void SetDocument(LViewPeer* document) {}
  virtual void SetScrollPosition(double x, double y) {}
  virtual void SetScrollers(LScrollers scrollers) {}
  // Text views, hyperlinks and buttons: 0 left, 1 centre, 2 right. Text views: a bezel around
  // the text.
  virtual void SetAlignment(int alignment) {}
  virtual void SetBordered(bool bordered) {}
  // Text views: lines wrap at the frame's width (else the text scrolls sideways); one line:
  // Return and Tab go to the window instead of into the text.
  virtual void SetWraps(bool wraps) {}
  virtual void SetSingleLine(bool singleLine) {}
  // Sliders: the range, the value shown and the number of tick marks (0 for none).
  virtual void SetSlider(double minimum, double maximum, double value, int tickMarks) {}
  // Scroll bars: the knob's place (0 to 1) and its length as a share of the bar (0 to 1).
  virtual void SetScroller(double value, double knobProportion) {}
  // Text views: the text with its character runs and paragraph attributes (in place of SetText
  // for rich text); the selection as bytes [start, end) of the text; room left and right of the
  // text in points.
  virtual void SetRichText(const LRichText& text) {}
  virtual void SetSelection(size_t start, size_t end) {}
  // Text views: how the selection is drawn: kLSelectionHidden with no background,
  // kLSelectionFocused in the theme's colours, kLSelectionUnfocused on light grey.
  enum SelectionLook { kLSelectionHidden, kLSelectionFocused, kLSelectionUnfocused };
  virtual void SetSelectionLook(SelectionLook look) {}
  virtual void SetMargins(double left, double right) {}
  // Hyperlinks: the colour of the text (red, green, blue from 0 to 1) and its underline.
  virtual void SetLinkStyle(const double rgb[3], bool underline) {}
  // Buttons: the picture file shown on the button ("" for none) and where: 0 no picture, 1 the
  // picture alone, 2 left of the text, 3 above the text.
  virtual void SetButtonImage(const char* path, int position) {}
  // Image controls: the picture file shown ("" for none), drawn at the given size in points.
  virtual void SetImageFile(const char* path, double widthPt, double heightPt) {}
  // Texts and buttons: the font of the text (the default style gives the system font back).
  virtual void SetFont(const LControlFontStyle& font) {}
  // Static texts: the text colour, and a background filled behind the whole frame (red, green,
  // blue from 0 to 1; null gives the theme's colour back).
  virtual void SetTextColor(const double* rgb) {}
  virtual void SetBackgroundColor(const double* rgb) {}
};
