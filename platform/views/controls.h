#pragma once
// The control views of the view layer, in this order: the control base; buttons (push, check
// box, radio; LCocoaButtonImpl) and the radio group that holds radio buttons; static texts;
// one-line text inputs and password inputs with their formatters, undo and paste guard; group
// boxes, separators, images and progress bars; and the shared mouse capture. Each holds its
// state itself and shows it through a control peer; the user's clicks and edits come back through
// the peer client.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "platform/backend/view_peer.h"
#include "platform/views/text_formatters.h"
#include "platform/views/view.h"

// Event keys under which a control keeps the command it sends for an event (-1 when none).
extern const char kLEndEditingKey;   // editing ended or focus lost
extern const char kLTextChangedKey;  // each change of the text
extern const char kLRightMouseKey;   // right mouse-down
extern const char kLFocusKey;        // became first responder

// Notification names posted by text inputs, with the input as object.
constexpr const char* kLTextInputSetText = "LCocoaTextInputSetText";
constexpr const char* kLTextInputChanged = "LCocoaTextInputChanged";
constexpr const char* kLTextDidEndEditing = "TextDidEndEditing";

class LCocoaControl : public LCocoaView, public LControlPeerClient {
 public:
  LCocoaControl(LControlKind kind, const LPointRect& frame);
  LCocoaControl* AsControl() override { return this; }
  LControlKind Kind() const { return m_kind; }

  const std::string& Text() const { return m_text; }
  // A new text keeps the mnemonic letter where the text still has it (a word's first letter
  // before any other), and loses it otherwise.
  virtual void SetText(const char* utf8);
  // The byte in Text() where the mnemonic letter starts, -1 for none; see LAssignMnemonics.
  int Mnemonic() const { return m_mnemonic; }
  // Makes the ASCII letter or digit at the byte offset the mnemonic (-1 or any other character:
  // none).
  void SetMnemonic(int offset);
  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override { return m_enabled; }
  void SetEnabled(bool enabled) override;
  // The font the text is shown in; a point size of 0 is the label font at the system size.
  const LViewFontInfo& Font() const { return m_font; }
  void SetFont(const LViewFontInfo& font);
  // The font as the peers and text measures take it; valid while the font is unchanged.
  LControlFontStyle FontStyle() const;
  // The window object whose content view holds the control, or null.
  LViewWindow* OwnerWindow() const;

  // LControlPeerClient: a click performs the control's click; an edit goes to the text input.
  void PeerClicked() override;
  void PeerTextEdited(const char* utf8) override {}

 protected:
  LControlPeer* ControlPeer() const { return static_cast<LControlPeer*>(Peer()); }

  LControlKind m_kind;
  std::string m_text;
  int m_mnemonic = -1;
  bool m_enabled = true;
  LViewFontInfo m_font;
};

// Push button, check box or radio button, in one of the button forms below. State 0 off, 1 on,
// 2 mixed. A click sends the up command (the control ID unless another is set); with a down
// command set, the press sends the down command and the release the up command.
class LCocoaButtonImpl : public LCocoaControl {
 public:
  // The platform button types and bezel styles of the forms.
  enum : uint64_t { kTypeMomentaryLight = 0, kTypePushOnOff = 1, kTypeSwitch = 3, kTypeRadio = 4, kTypeOnOff = 6,
                    kTypeMomentaryPushIn = 7 };
  enum { kBezelRounded = 1, kBezelSquare = 2, kBezelDisclosure = 5, kBezelHelp = 9 };
  static constexpr int kHelpId = 0x61686C70;

  LCocoaButtonImpl(LControlKind kind, const LPointRect& frame);
  bool IsRadio() const { return m_kind == kLControlRadioButton; }
  bool IsCheckBox() const { return m_kind == kLControlCheckBox; }
  int State() const { return m_state; }
  // Switching a radio button on switches off the other radio buttons of its superview.
  void SetState(int state);
  // A check box and a check button toggle, a radio button switches on; then the button sends
  // its up command. Disabled or hidden buttons take no click.
  bool PerformClick() override;
  // The button Return presses in its window.
  bool IsDefaultButton() const { return m_default; }
  void SetDefaultButton(bool isDefault);

  // ---- Forms ----
  void SetTypePushButton() { SetForm(kTypeMomentaryLight, kBezelRounded, 0); }
  void SetTypeCheckButton() { SetForm(kTypePushOnOff, kBezelSquare, 4); }
  void SetTypeCheckBox() { SetForm(kTypeSwitch, m_bezel, -1); }
  void SetTypeRadioButton() { SetForm(kTypeRadio, m_bezel, -1); }
  void SetTypeDisclosureTriangle() { SetForm(kTypeOnOff, kBezelDisclosure, 3); }
  void SetTypeCoolButton() { SetForm(kTypeMomentaryPushIn, kBezelSquare, 1); }
  void SetTypeHelpButton() { SetForm(kTypeMomentaryLight, kBezelHelp, 2); }
  uint64_t ButtonType() const { return m_buttonType; }
  // A cool button may show its border only while the pointer is inside it.
  void SetShowsBorderOnlyWhileMouseInside(bool on);
  bool ShowsBorderOnlyWhileMouseInside() const { return m_borderOnHover; }
  int BezelStyle() const { return m_bezel; }
  bool IsTypePushButton() const { return m_buttonType == kTypeMomentaryLight && m_bezel == kBezelRounded; }
  bool IsTypeCheckButton() const { return m_buttonType == kTypePushOnOff; }
  bool IsTypeCheckBox() const { return m_buttonType == kTypeSwitch; }
  bool IsTypeRadioButton() const { return m_buttonType == kTypeRadio; }
  bool IsTypeDisclosureTriangle() const { return m_buttonType == kTypeOnOff && m_bezel == kBezelDisclosure; }
  bool IsTypeCoolButton() const { return m_buttonType == kTypeMomentaryPushIn; }
  bool IsTypeHelpButton() const {
    return m_buttonType == kTypeMomentaryLight && m_bezel == kBezelHelp && Tag() == kHelpId;
  }

  // ---- Picture and text placement ----
  // Where the picture shows: none, alone, left of the text, or above it (the text below).
  enum { kImageNone = 0, kImageOnly = 1, kImageLeft = 2, kImageAbove = 3 };
  // The picture of a resource number (0 or less: none; a number without a picture shows none).
  void SetImageWithResourceID(int resource);
  int ImageResource() const { return m_imageResource; }
  void SetImagePosition(int position);
  int ImagePosition() const { return m_imagePosition; }
  void SetTextBelowImage() { SetImagePosition(kImageAbove); }
  // 0 the text at the left edge, 1 centred.
  void SetTextAlignment(int alignment);
  int TextAlignment() const { return m_textAlignment; }

  // ---- Commands ----
  // The tag, the up command, and the button as its own target.
  void SetID(int id);
  // -1 is ignored unless a down command is set.
  void SetCommandUp(int command);
  // -1 removes the down command.
  virtual void SetCommandDown(int command);
  int CommandUp() const { return m_commandUp; }
  int CommandDown() const { return m_commandDown; }
  // Only while enabled: the up command to the window, then the control ID as well when it
  // differs from both commands.
  void SendCommandUp();
  void SendCommandDown();
  // The user pressed the button at (x, y) points.
  void PeerButtonPressed(double x, double y) override;

 protected:
  // Stores the form, and shows the look (-1 keeps the look the kind gives).
  void SetForm(uint64_t type, int bezel, int look);
  // True while a press was taken whole (the arrow of a drop-down button): its click is dropped.
  bool m_pressTaken = false;

 private:
  int m_state = 0;
  bool m_default = false;
  bool m_borderOnHover = false;
  uint64_t m_buttonType = kTypeMomentaryLight;
  int m_bezel = kBezelRounded;
  int m_commandUp = -1;
  int m_commandDown = -1;
  int m_imageResource = 0;
  int m_imagePosition = kImageNone;
  int m_textAlignment = 1;
  void ShowImage();
};

// A cool button with a drop-down arrow part at its right end: a press there (x at least the
// frame width less 20 points) sends the drop-down command at once, the button shown on while the
// window handles it; a press elsewhere is a plain button's. A disabled button takes no press.
class LCocoaButtonDropDownImpl : public LCocoaButtonImpl {
 public:
  explicit LCocoaButtonDropDownImpl(const LPointRect& frame);
  // The drop-down command; the base down command goes.
  void SetDropDownCommand(int command);
  int DropDownCommand() const { return m_dropDownCommand; }
  // The value becomes the drop-down command.
  void SetCommandDown(int command) override { SetDropDownCommand(command); }
  bool IsArrowClicked() const { return m_arrowClicked; }
  void PeerButtonPressed(double x, double y) override;
  bool PerformClick() override;

 private:
  int m_dropDownCommand = -1;
  bool m_arrowClicked = false;
};

// A transparent view as large as the content view that holds one group of radio buttons: only
// one of them is on. Disabling the group disables its buttons; enabling it again leaves the
// buttons that were disabled before disabled.
class LCocoaRadioButtonGroupImpl : public LCocoaView {
 public:
  explicit LCocoaRadioButtonGroupImpl(const LPointRect& frame) : LCocoaView(frame) {}
  bool IsRadioGroup() const override { return true; }
  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override { return m_enabled; }
  void SetEnabled(bool enabled) override;

 private:
  bool m_enabled = true;
  std::vector<LCocoaView*> m_disabledChildren;  // not retained; compared only
};

class LCocoaTextStaticImpl : public LCocoaControl {
 public:
  explicit LCocoaTextStaticImpl(const LPointRect& frame)
      : LCocoaControl(kLControlStaticText, frame) {}
  // 0 left, 1 right, 2 centre.
  int Alignment() const { return m_alignment; }
  void SetAlignment(int alignment) { m_alignment = alignment; }
  // The text colour (red, green, blue from 0 to 1), and a background behind the text; the
  // theme's colours until set. A background with alpha 0 is not drawn.
  void SetTextColor(const double rgb[3]);
  bool HasTextColor() const { return m_hasTextColor; }
  const double* TextColor() const { return m_textColor; }
  void SetBackground(const double rgb[3], bool drawn);
  bool HasBackground() const { return m_hasBackground; }
  const double* Background() const { return m_background; }
  // A label in the theme's text colour (or the disabled grey) turns grey while disabled and back
  // when enabled; a colour the owner set stays in both states.
  void SetEnabled(bool enabled) override;
  static constexpr double kDisabledGrey[3] = {160 / 255.0, 160 / 255.0, 160 / 255.0};

 protected:
  // For texts of another kind that keep the static text's behaviour (hyperlinks).
  LCocoaTextStaticImpl(const LPointRect& frame, LControlKind kind) : LCocoaControl(kind, frame) {}

 private:
  int m_alignment = 0;
  bool m_hasTextColor = false, m_hasBackground = false;
  double m_textColor[3] = {0, 0, 0}, m_background[3] = {1, 1, 1};
};

// A one-line text input. Every proposed text (typed, pasted or set by the peer) passes the paste
// guard (control characters become blanks or go, broken UTF-8 goes) and then the formatter; a
// refused text leaves the input as it was. An accepted change is kept for undo, marks the text
// changed, hides a bubble tip shown at another control and sends the text-changed command (the
// control ID when none is registered) to the window at once.
class LCocoaTextInputImpl : public LCocoaControl {
 public:
  explicit LCocoaTextInputImpl(const LPointRect& frame)
      : LCocoaTextInputImpl(kLControlTextInput, frame) {}
  bool IsTextEditor() const override { return true; }

  // Text set by code: no formatter, no undo step, but reported like typed text.
  void SetText(const char* utf8) override;
  void SetEnabled(bool enabled) override;
  // True once the user changed the text since it was last set by code.
  bool TextChanged() const { return m_textChanged; }
  void ClearTextChanged() { m_textChanged = false; }
  void SetTextChanged(bool changed) { m_textChanged = changed; }

  // ---- Formatters ----
  LTextFormatter* Formatter() const { return m_formatter.get(); }
  void SetFormatter(std::unique_ptr<LTextFormatter> formatter) { m_formatter = std::move(formatter); }
  // Passed to a length or number formatter; other formatters ignore it.
  void SetMaximumTextLength(uint64_t limit);
  // Whole numbers only, keeping the present length limit.
  void SetNumberOnly();
  // A new number formatter (decimal or whole numbers); the length limit is not carried over.
  void SetFormatDecimal(bool decimal);

  // ---- Prompt and read-only state ----
  const std::string& Prompt() const { return m_prompt; }
  void SetPrompt(const char* utf8);
  bool IsEditable() const { return m_editable; }
  void SetEditable(bool editable);
  // Kept read-only: enabling does not make the input editable again.
  bool ReadOnlyFlag() const { return m_readOnlyFlag; }
  void SetReadOnlyFlag(bool flag) { m_readOnlyFlag = flag; }
  void SetReadOnly() { SetEditable(false); }

  // ---- Editing ----
  // The user's proposal for the whole text; false when it was refused.
  bool ProposeText(const char* utf8);
  // Inserts pasted text at the end of the present text, through the guard and the formatter.
  bool Paste(const char* utf8);
  bool RespondsToEditAction(LEditAction action) override { return action == kLEditSelectAll; }
  bool PerformEditAction(LEditAction action) override { return action == kLEditSelectAll; }
  void Undo() override;
  void Redo() override;
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  // Editing ended: the end-editing command (the control ID when none is registered).
  void EndEditing() override;
  void PeerTextEdited(const char* utf8) override;
  // The screen focused the input: it becomes its window's first responder, and its field editor
  // starts editing. A press in it goes to the field editor (its click command).
  void PeerInputFocused() override;
  void PeerInputPressed() override;

  // The text the guard makes of a proposal: tabs and line ends become blanks, other control
  // characters and bytes that are no UTF-8 go.
  static std::string CleanProposedText(const char* utf8);

 protected:
  LCocoaTextInputImpl(LControlKind kind, const LPointRect& frame);
  // Sends the command of key, or the control ID when none is registered and the input falls
  // back to it.
  virtual void SendEventCommand(const void* key);
  void TakeText(const std::string& text, bool fromUser);
  // Undo and Redo: the last text of from becomes the text (as the user's), and the text it
  // replaces goes onto to; nothing when from is empty or the input is disabled or not editable.
  void StepHistory(std::vector<std::string>& from, std::vector<std::string>& to);

  std::unique_ptr<LTextFormatter> m_formatter;
  std::string m_prompt;
  bool m_textChanged = false;
  bool m_editable = true;
  bool m_readOnlyFlag = false;
  std::vector<std::string> m_undo;
  std::vector<std::string> m_redo;
};

// A password input: shows bullets; sends only the commands registered for its events (with none,
// the window only refreshes its command states).
class LCocoaTextInputPasswdImpl : public LCocoaTextInputImpl {
 public:
  explicit LCocoaTextInputPasswdImpl(const LPointRect& frame)
      : LCocoaTextInputImpl(kLControlPasswordInput, frame) {}
  // A password is never kept for undo.
  void Undo() override {}
  void Redo() override {}

 protected:
  void SendEventCommand(const void* key) override;
};

// A titled frame. An empty title shows no title line.
class LCocoaGroupImpl : public LCocoaControl {
 public:
  explicit LCocoaGroupImpl(const LPointRect& frame) : LCocoaControl(kLControlGroupBox, frame) {}
};

class LCocoaSeparatorImpl : public LCocoaControl {
 public:
  explicit LCocoaSeparatorImpl(const LPointRect& frame)
      : LCocoaControl(kLControlSeparator, frame) {}
};

// A picture, named by a resource number or name; the image is drawn by the graphics layer. A
// zero-sized view takes the image's size when one is set.
class LCocoaImageControlImpl : public LCocoaControl {
 public:
  explicit LCocoaImageControlImpl(const LPointRect& frame)
      : LCocoaControl(kLControlImage, frame) {}
  const std::string& ImageName() const { return m_text; }
  // Sets the image by name with its size in points (0 x 0 when no file was found).
  void SetImage(const char* name, double width, double height);
};

// A progress bar from 0 to 100; an indeterminate bar animates.
class LCocoaProgressBarImpl : public LCocoaControl {
 public:
  explicit LCocoaProgressBarImpl(const LPointRect& frame)
      : LCocoaControl(kLControlProgressBar, frame) {}
  double Value() const { return m_value; }
  // Values outside 0 to 100 are taken as the nearest end.
  void SetDoubleValue(double value);
  bool IsIndeterminate() const { return m_indeterminate; }
  void EnableIndeterminate(bool on);

 private:
  double m_value = 0;
  bool m_indeterminate = false;
};

// Gives each button, check box, radio button and field label (a static text ending with ':')
// under root that has no mnemonic yet one its neighbours do not hold: the first free first
// letter of its words, else its first free letter or digit; a control whose letters are all
// taken gets none. The controls with the IDs firstId and secondId choose before the others (the
// window's OK and Cancel), then the other push buttons, then the rest, each in the order they
// were made. Mnemonics already given stay; one given now may move to another of its letters so
// that a control whose letters were all taken gets one. No control takes a letter of reserved
// (the window's menu bar holds them).
void LAssignMnemonics(LCocoaView* root, int firstId, int secondId, const std::string& reserved = {});

// What holds the mouse capture: a mouse handler of the window layer, opaque here.
class LMouseHandler;

// The shared mouse capture: while a handler holds it, the mouse events of the program go to the
// handler's view. Windows release it when they resign key or are destroyed.
class LCocoaMouseCaptureImpl {
 public:
  static LCocoaMouseCaptureImpl& SharedMouseCapture();
  // Releases a present holder first, then captures for handler and view.
  void SetCapture(LMouseHandler* handler, LCocoaView* view);
  LMouseHandler* GetCapture() const { return m_handler; }
  LCocoaView* CaptureView() const { return m_view; }
  void ReleaseCapture();

 private:
  LMouseHandler* m_handler = nullptr;
  LCocoaView* m_view = nullptr;  // retained while captured
};
