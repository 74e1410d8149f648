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

#include "platform/backend/view_peer.h"
#include "platform/cocoa/text_formatters.h"
#include "platform/cocoa/view.h"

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
  virtual void SetText(const char* utf8);
  bool AnswersEnabled() const override { return true; }
  bool IsEnabled() const override { return m_enabled; }
  void SetEnabled(bool enabled) override;
  // The window object whose content view holds the control, or null.
  LViewWindow* OwnerWindow() const;

  // LControlPeerClient: a click performs the control's click; an edit goes to the text input.
  void PeerClicked() override;
  void PeerTextEdited(const char* utf8) override {}

 protected:
  LControlPeer* ControlPeer() const { return static_cast<LControlPeer*>(Peer()); }

  LControlKind m_kind;
  std::string m_text;
  bool m_enabled = true;
};

// Push button, check box or radio button. State 0 off, 1 on, 2 mixed.
class LCocoaButtonImpl : public LCocoaControl {
 public:
  LCocoaButtonImpl(LControlKind kind, const LPointRect& frame) : LCocoaControl(kind, frame) {}
  bool IsRadio() const { return m_kind == kLControlRadioButton; }
  bool IsCheckBox() const { return m_kind == kLControlCheckBox; }
  int State() const { return m_state; }
  // Switching a radio button on switches off the other radio buttons of its superview.
  void SetState(int state);
  // A check box toggles, a radio button switches on; then the button posts its tag. Disabled or
  // hidden buttons take no click.
  bool PerformClick() override;
  // The button Return presses in its window.
  bool IsDefaultButton() const { return m_default; }
  void SetDefaultButton(bool isDefault);

 private:
  int m_state = 0;
  bool m_default = false;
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

 protected:
  // For texts of another kind that keep the static text's behaviour (hyperlinks).
  LCocoaTextStaticImpl(const LPointRect& frame, LControlKind kind) : LCocoaControl(kind, frame) {}

 private:
  int m_alignment = 0;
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
