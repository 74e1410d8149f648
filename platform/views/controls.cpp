// The control base and buttons first, then radio groups, text inputs (guard, formatter, undo,
// event commands), the simple controls, and the mouse capture.
#include "platform/views/controls.h"

#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/text/string.h"
#include "graphics/resources.h"

#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"
#include "platform/backend/mnemonics.h"
#include "platform/backend/view_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/field_editor.h"
#include "platform/views/run_later.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// Only the addresses of these four serve as event keys, so their equal values do not matter. Each
// must stay an object of its own, since merging two would merge the commands registered under
// them.
const char kLEndEditingKey = 0;
const char kLTextChangedKey = 0;
const char kLRightMouseKey = 0;
const char kLFocusKey = 0;

namespace {
// Null when there is no backend. A control then still keeps its whole state, which is why the
// methods below test ControlPeer() before they show anything.
LViewPeer* MakeControlPeer(LControlKind kind, LControlPeerClient* client, const LPointRect& frame) {
  LBackend* backend = LGetBackend();
  return backend ? backend->CreateControlPeer(kind, client, frame) : nullptr;
}
}  // namespace

// The peer is made while the arguments of the base constructor are evaluated, before the base and
// the members exist. A backend may store the client pointer here but must not call through it yet.
LCocoaControl::LCocoaControl(LControlKind kind, const LPointRect& frame)
    : LCocoaView(frame, MakeControlPeer(kind, this, frame)), m_kind(kind) {}

void LCocoaControl::SetText(const char* utf8) {
  // Read before the text is replaced, because the offset belongs to the old text and may lie past
  // the end of the new one.
  const char letter = m_mnemonic >= 0 ? LFoldedMnemonic(m_text[m_mnemonic]) : 0;
  m_text = utf8 ? utf8 : "";
  if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
  // Every mnemonic character but the old letter is passed as taken, so the search can only find
  // that letter again. With S held in "Save", the text "Close" gives offset 3 and "Open" gives
  // none. A control without a mnemonic skips this and stays without one.
  if (letter) {
    std::string others;
    for (char c = '0'; c <= 'z'; ++c)
      if (LIsMnemonicCharacter(c) && c != letter) others += c;
    SetMnemonic(LFreeMnemonic(m_text, others));
  }
}

void LCocoaControl::SetMnemonic(int offset) {
  // The range test comes first so that the index is valid: "OK" takes offsets 0 and 1, while 2 or
  // -1 ends as -1.
  const bool fits = offset >= 0 && static_cast<size_t>(offset) < m_text.size() && LIsMnemonicCharacter(m_text[offset]);
  m_mnemonic = fits ? offset : -1;
  if (LControlPeer* peer = ControlPeer()) peer->SetMnemonic(m_mnemonic);
}

namespace {
// The controls under view that take a mnemonic, in the order they were made: buttons with a
// text, check boxes, radio buttons, and labels of a field (a static text that ends with ':').
void CollectMnemonicControls(LCocoaView* view, std::vector<LCocoaControl*>& out) {
  // Depth first, a control before its own subviews. Hidden and disabled controls are collected
  // too, so they hold their letters against the visible ones.
  for (LCocoaView* child : view->Subviews()) {
    LCocoaControl* c = child->AsControl();
    // A plain view takes no mnemonic itself, but the controls inside it share the letters of the
    // same window.
    if (!c) {
      CollectMnemonicControls(child, out);
      continue;
    }
    const std::string& text = c->Text();
    bool takes = false;
    switch (c->Kind()) {
      case kLControlPushButton: {
        auto* button = static_cast<LCocoaButtonImpl*>(c);
        // A button that shows its picture alone has no visible text to mark a letter in.
        takes = button->ImagePosition() != LCocoaButtonImpl::kImageOnly && !button->IsTypeHelpButton();
        break;
      }
      case kLControlCheckBox:
      case kLControlRadioButton: takes = true; break;
      case kLControlStaticText: takes = !text.empty() && text.back() == ':'; break;
      default: break;
    }
    if (takes && !text.empty()) out.push_back(c);
    CollectMnemonicControls(child, out);
  }
}
}  // namespace

// Works in two stages: a greedy pass gives each control the first letter still free, then two
// sharing passes move letters given in this call to help controls left without one. With OK as
// firstId and a label "Output:", OK takes O and the label takes u at offset 1.
void LAssignMnemonics(LCocoaView* root, int firstId, int secondId, const std::string& reserved) {
  if (!root) return;
  std::vector<LCocoaControl*> controls;
  CollectMnemonicControls(root, controls);
  // Letters already held count as taken from the start, so a repeated call after controls were
  // added leaves the earlier ones unchanged.
  std::string used = reserved;
  std::vector<LCocoaControl*> given;  // the controls that held a letter before
  for (LCocoaControl* c : controls)
    if (c->Mnemonic() >= 0) {
      used += LFoldedMnemonic(c->Text()[c->Mnemonic()]);
      given.push_back(c);
    }
  // The two standard buttons choose first, so OK and Cancel keep their own first letters; the
  // other push buttons next, so that a window's many field labels leave them a letter.
  auto rank = [&](LCocoaControl* c) {
    // Rank 0 is matched by control ID whatever the kind. Rank 2 holds check boxes and radio
    // buttons as well as field labels.
    if (c->Tag() == firstId || c->Tag() == secondId) return 0;
    return c->Kind() == kLControlPushButton ? 1 : 2;
  };
  // The sort must be stable: within a rank, the controls keep the order in which they were made.
  std::stable_sort(controls.begin(), controls.end(),
                   [&](LCocoaControl* a, LCocoaControl* b) { return rank(a) < rank(b); });
  for (LCocoaControl* c : controls) {
    if (c->Mnemonic() >= 0) continue;
    const int offset = LFreeMnemonic(c->Text(), used);
    // Left at -1 for now; the sharing passes below may still find it a letter.
    if (offset < 0) continue;
    used += LFoldedMnemonic(c->Text()[offset]);
    c->SetMnemonic(offset);
  }
  // A control whose letters all went to others takes one that another given now can change for
  // a letter of its own: a push button from any, a field label only from another label, so that
  // a button's letter, which a user presses, never moves for a label's.
  if (std::none_of(controls.begin(), controls.end(), [](LCocoaControl* c) { return c->Mnemonic() < 0; })) return;
  // These three run parallel to controls, index by index. The views point into the controls' own
  // texts, which stay unchanged until the end of the function.
  std::vector<std::string_view> texts;
  std::vector<int> at;
  std::vector<bool> movable;
  for (size_t i = 0; i < controls.size(); ++i) {
    const bool label = rank(controls[i]) == 2;
    // In the first pass a rank 2 control without a letter is given an empty text, so it cannot
    // claim one and only push buttons gain.
    texts.push_back(label && controls[i]->Mnemonic() < 0 ? std::string_view() : std::string_view(controls[i]->Text()));
    at.push_back(controls[i]->Mnemonic());
    // The two standard buttons and the controls that had a letter before this call never move.
    movable.push_back(rank(controls[i]) > 0 && std::find(given.begin(), given.end(), controls[i]) == given.end());
  }
  LShareOutMnemonics(texts, at, movable, reserved);
  // The second pass restores the full texts and lets only rank 2 controls move, so the letters of
  // push buttons are now fixed.
  for (size_t i = 0; i < controls.size(); ++i) {
    texts[i] = controls[i]->Text();
    movable[i] = movable[i] && rank(controls[i]) == 2;
  }
  LShareOutMnemonics(texts, at, movable, reserved);
  // The passes work on the offsets in at; a control and its peer hear only of a real change.
  for (size_t i = 0; i < controls.size(); ++i)
    if (at[i] != controls[i]->Mnemonic()) controls[i]->SetMnemonic(at[i]);
}

void LCocoaControl::SetEnabled(bool enabled) {
  m_enabled = enabled;
  if (LControlPeer* peer = ControlPeer()) peer->SetEnabled(enabled);
}

LControlFontStyle LCocoaControl::FontStyle() const {
  LControlFontStyle style;
  // Points into m_font, so the style must be used before the next SetFont.
  style.family = m_font.family.c_str();
  style.points = m_font.pointSize;
  style.bold = m_font.bold;
  style.italic = m_font.italic;
  style.underline = m_font.underline;
  style.strikeOut = m_font.strikeOut;
  return style;
}

void LCocoaControl::SetFont(const LViewFontInfo& font) {
  m_font = font;
  if (LControlPeer* peer = ControlPeer()) peer->SetFont(FontStyle());
}

void LCocoaTextStaticImpl::SetTextColor(const double rgb[3]) {
  m_hasTextColor = true;
  std::copy(rgb, rgb + 3, m_textColor);
  if (LControlPeer* peer = ControlPeer()) peer->SetTextColor(m_textColor);
}

void LCocoaTextStaticImpl::SetEnabled(bool enabled) {
  LCocoaControl::SetEnabled(enabled);
  if (m_kind != kLControlStaticText) return;  // links keep their own colours
  // The grey is recognised by value, which is exact because SetTextColor copies the numbers
  // unchanged. Disabling a label without a colour stores 160/255 three times; enabling it finds
  // that grey, clears the flag and hands the peer null for the theme's colour. An owner's colour
  // equal to this grey is treated the same way.
  bool grey = m_hasTextColor && std::equal(m_textColor, m_textColor + 3, kDisabledGrey);
  if (m_hasTextColor && !grey) return;
  if (enabled) {
    m_hasTextColor = false;
    if (LControlPeer* peer = ControlPeer()) peer->SetTextColor(nullptr);
  } else {
    SetTextColor(kDisabledGrey);
  }
}

void LCocoaTextStaticImpl::SetBackground(const double rgb[3], bool drawn) {
  m_hasBackground = drawn;
  // Copied even when not drawn, so rgb must point to three values in both cases.
  std::copy(rgb, rgb + 3, m_background);
  if (LControlPeer* peer = ControlPeer()) peer->SetBackgroundColor(drawn ? m_background : nullptr);
}

LViewWindow* LCocoaControl::OwnerWindow() const {
  // Starts at the control itself and climbs until a view is the content view of a window. Null
  // while the control is in no window, and the commands sent through it are then dropped.
  for (const LCocoaView* v = this; v; v = v->Superview())
    if (LViewWindow* window = LWindowOfContentView(const_cast<LCocoaView*>(v))) return window;
  return nullptr;
}

void LCocoaControl::PeerClicked() {
  if (m_enabled) PerformClick();
}

// ---- Buttons ----

void LCocoaButtonImpl::SetState(int state) {
  // Any value out of range counts as on: -1 and 5 both become 1.
  if (state < 0 || state > 2) state = 1;
  m_state = state;
  if (LControlPeer* peer = ControlPeer()) peer->SetState(state);
  // Siblings are set to 0, which fails the test for 1, so the recursion ends after one level. Only
  // direct subviews of the same superview are reached, so separate groups need separate
  // superviews. No command is sent for the buttons switched off.
  if (IsRadio() && state == 1 && Superview()) {
    for (LCocoaView* sibling : Superview()->Subviews()) {
      LCocoaControl* c = sibling->AsControl();
      if (c && c != this && c->Kind() == kLControlRadioButton)
        static_cast<LCocoaButtonImpl*>(c)->SetState(0);
    }
  }
}

LCocoaButtonImpl::LCocoaButtonImpl(LControlKind kind, const LPointRect& frame) : LCocoaControl(kind, frame) {
  if (kind == kLControlCheckBox) m_buttonType = kTypeSwitch;
  if (kind == kLControlRadioButton) m_buttonType = kTypeRadio;
}

bool LCocoaButtonImpl::PerformClick() {
  if (!m_enabled || IsHiddenOrHasHiddenAncestor()) return false;
  // The press was already handled as an arrow press, so the click that follows is used up here: it
  // counts as handled but sends nothing.
  if (m_pressTaken) {
    m_pressTaken = false;
    return true;
  }
  LoseEditControlFocus();
  // A mixed button goes to on, so 2 becomes 1, and a click never produces the mixed state. The
  // state changes before the command is posted, so the window reads the new one.
  if (IsCheckBox() || IsTypeCheckButton() || IsTypeDisclosureTriangle()) SetState(m_state == 1 ? 0 : 1);
  else if (IsRadio()) SetState(1);
  SendCommandUp();
  return true;
}

void LCocoaButtonImpl::SetForm(uint64_t type, int bezel, int look) {
  // The form is separate from m_kind: a push button in the check button form toggles on a click,
  // yet IsCheckBox() stays false.
  m_buttonType = type;
  m_bezel = bezel;
  if (LControlPeer* peer = ControlPeer(); peer && look >= 0) peer->SetButtonLook(look);
}

void LCocoaButtonImpl::SetShowsBorderOnlyWhileMouseInside(bool on) {
  m_borderOnHover = on;
  if (LControlPeer* peer = ControlPeer()) peer->SetBorderOnHover(on);
}

void LCocoaButtonImpl::SetImageWithResourceID(int resource) {
  m_imageResource = resource > 0 ? resource : 0;
  ShowImage();
}

void LCocoaButtonImpl::SetImagePosition(int position) {
  m_imagePosition = position >= kImageNone && position <= kImageAbove ? position : kImageNone;
  ShowImage();
}

void LCocoaButtonImpl::SetTextAlignment(int alignment) {
  m_textAlignment = alignment == 0 ? 0 : 1;
  if (LControlPeer* peer = ControlPeer()) peer->SetAlignment(m_textAlignment);
}

void LCocoaButtonImpl::ShowImage() {
  LControlPeer* peer = ControlPeer();
  if (!peer) return;
  LShortString path;
  // The resource number is the file name: 120 looks for the png resource "120". A missing or
  // unreadable file gives an empty path, while the position is still passed on.
  bool found = m_imageResource > 0 && LMakeResourcePath(path, std::to_string(m_imageResource).c_str(), "png") &&
               access(path.c_str(), R_OK) == 0;
  peer->SetButtonImage(found ? path.c_str() : "", m_imagePosition);
}

void LCocoaButtonImpl::SetID(int id) {
  SetTag(id);
  m_commandUp = id;
}

void LCocoaButtonImpl::SetCommandUp(int command) {
  // Without a down command, -1 would leave the button with no command, so the present one stays.
  // With a down command, -1 makes the release silent.
  if (command == -1 && m_commandDown == -1) return;
  m_commandUp = command;
}

void LCocoaButtonImpl::SetCommandDown(int command) { m_commandDown = command; }

void LCocoaButtonImpl::SendCommandUp() {
  if (!m_enabled) return;
  LViewWindow* window = OwnerWindow();
  if (!window) return;
  // Posted: the window hears it in a later turn of the loop, after the click is over.
  int up = m_commandUp == -1 && m_commandDown == -1 ? Tag() : m_commandUp;
  if (up != -1) PostCommandExtraDetailToWindow(up, 0, window);
  if (Tag() != up && Tag() != m_commandDown && m_commandUp != -1) PostCommandExtraDetailToWindow(Tag(), 0, window);
}

void LCocoaButtonImpl::SendCommandDown() {
  if (!m_enabled || m_commandDown == -1) return;
  // Sent directly during the press, unlike the up command, which is posted.
  if (LViewWindow* window = OwnerWindow()) SendCommand(m_commandDown, window);
}

void LCocoaButtonImpl::PeerButtonPressed(double, double) {
  if (!m_enabled || IsHiddenOrHasHiddenAncestor()) return;
  LoseEditControlFocus();
  SendCommandDown();
}

LCocoaButtonDropDownImpl::LCocoaButtonDropDownImpl(const LPointRect& frame)
    : LCocoaButtonImpl(kLControlPushButton, frame) {
  // This shows the plain cool button look, so the drop-down look has to be set after it.
  SetTypeCoolButton();
  if (LControlPeer* peer = ControlPeer()) peer->SetButtonLook(5);
}

void LCocoaButtonDropDownImpl::SetDropDownCommand(int command) {
  m_dropDownCommand = command;
  // The call must name the base class: SetCommandDown is overridden to call this method, and an
  // unqualified call would recurse without end.
  LCocoaButtonImpl::SetCommandDown(-1);
}

void LCocoaButtonDropDownImpl::PeerButtonPressed(double x, double y) {
  if (!m_enabled || IsHiddenOrHasHiddenAncestor()) return;
  // A frame 120 wide has its arrow from x = 100 on. The limit is cut to a whole number, so a width
  // of 120.5 also gives 100.
  if (x < static_cast<int>(Frame().width - 20)) {
    LCocoaButtonImpl::PeerButtonPressed(x, y);
    return;
  }
  // The arrow part: the command runs now, while the button shows pressed; its click is dropped.
  m_pressTaken = true;
  // Set just for the time of the command, so that the window can ask IsArrowClicked() while it
  // handles it.
  m_arrowClicked = true;
  SetState(1);
  LoseEditControlFocus();
  if (LViewWindow* window = OwnerWindow(); window && m_dropDownCommand != -1) SendCommand(m_dropDownCommand, window);
  // m_pressTaken stays set on purpose of the coming click, which clears it in PerformClick.
  m_arrowClicked = false;
  SetState(0);
}

bool LCocoaButtonDropDownImpl::PerformClick() { return LCocoaButtonImpl::PerformClick(); }

void LCocoaButtonImpl::SetDefaultButton(bool isDefault) {
  m_default = isDefault;
  if (LControlPeer* peer = ControlPeer()) peer->SetDefaultButton(isDefault);
}

// ---- Radio groups ----

void LCocoaRadioButtonGroupImpl::SetEnabled(bool enabled) {
  // A repeated call must not pass the state down again, since m_disabledChildren is what tells
  // buttons disabled on their own from those disabled by the group.
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  PassEnabledToSubviews(enabled, LEnabledSubviews::kControls, m_disabledChildren);
  SetNeedsDisplay();
}

// ---- Text inputs ----

LCocoaTextInputImpl::LCocoaTextInputImpl(LControlKind kind, const LPointRect& frame)
    : LCocoaControl(kind, frame), m_formatter(new LCocoaTextFieldFormatter) {}

std::string LCocoaTextInputImpl::CleanProposedText(const char* utf8) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
  while (*p) {
    unsigned char c = *p;
    if (c < 0x80) {
      // Each of these becomes one blank, so a carriage return with a line feed gives two. Other
      // ASCII control characters and DEL vanish.
      if (c == '\t' || c == '\n' || c == '\r')
        out += ' ';
      else if (c >= 0x20 && c != 0x7F)
        out += static_cast<char>(c);
      ++p;
      continue;
    }
    // A whole, well-formed multi-byte character is kept; anything else goes byte by byte.
    char32_t code;
    // A length of 0 means a malformed sequence: one byte is skipped and decoding starts afresh at
    // the next, so a stray 0xC3 before "a" goes and the "a" stays. U+0085 is dropped as a whole,
    // both bytes; U+00A0 is the first code kept.
    if (int len = LDecodeUtf8Char(reinterpret_cast<const char*>(p), &code)) {
      // C1 control characters (U+0080 to U+009F) go as well.
      if (code > 0x9F) out.append(reinterpret_cast<const char*>(p), len);
      p += len;
    } else {
      ++p;
    }
  }
  return out;
}

void LCocoaTextInputImpl::SetText(const char* utf8) {
  LCocoaControl::SetText(utf8);
  // Cleared before the command and the notifications go out, so their receivers already see the
  // text as unchanged by the user. The undo and redo lists are left as they are.
  m_textChanged = false;
  // Text set by code is reported like typed text.
  LCocoaApplication::Shared().Notifications().Post(kLTextInputSetText, this);
  SendEventCommand(&kLTextChangedKey);
  LCocoaApplication::Shared().Notifications().Post(kLTextInputChanged, this);
}

void LCocoaTextInputImpl::SetEnabled(bool enabled) {
  LCocoaControl::SetEnabled(enabled);
  // The screen takes edits only when all three hold, so enabling an input with the read-only flag
  // does not open it.
  if (LControlPeer* peer = ControlPeer()) peer->SetEditable(enabled && !m_readOnlyFlag && m_editable);
  SetNeedsDisplay();
}

void LCocoaTextInputImpl::SetEditable(bool editable) {
  m_editable = editable;
  if (LControlPeer* peer = ControlPeer()) peer->SetEditable(editable && m_enabled);
}

void LCocoaTextInputImpl::SetPrompt(const char* utf8) {
  m_prompt = utf8 ? utf8 : "";
  if (LControlPeer* peer = ControlPeer()) peer->SetPlaceholder(m_prompt.c_str());
  SetNeedsDisplay();
}

void LCocoaTextInputImpl::SetMaximumTextLength(uint64_t limit) {
  if (m_formatter && m_formatter->Kind() != kLFormatterFilter) m_formatter->SetMaximumTextLength(limit);
}

void LCocoaTextInputImpl::SetNumberOnly() {
  // Read first, because the old formatter is destroyed when the new one is moved in.
  uint64_t limit = m_formatter ? m_formatter->MaximumTextLength() : 0;
  auto number = std::make_unique<LNumberValueFormatter>();
  number->SetMaximumTextLength(limit);
  m_formatter = std::move(number);
}

void LCocoaTextInputImpl::SetFormatDecimal(bool decimal) {
  auto number = std::make_unique<LNumberValueFormatter>();
  number->SetDecimalFormat(decimal);
  m_formatter = std::move(number);
}

void LCocoaTextInputImpl::PeerTextEdited(const char* utf8) {
  if (!ProposeText(utf8)) {
    // The screen shows what the user tried: put the model's text back.
    if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
  }
}

// The order is guard, formatter, comparison with the present text, history, then the change
// itself. A refusal returns before the text, the history or the window is touched.
bool LCocoaTextInputImpl::ProposeText(const char* utf8) {
  if (!m_enabled || !m_editable) return false;
  std::string proposed = CleanProposedText(utf8);
  std::string error;
  if (m_formatter && !m_formatter->IsPartialStringValid(proposed.c_str(), &error)) {
    if (!error.empty()) {
      // Shown once the edit has been refused, in a later turn, as the platform does.
      LRunLater(this, [this, error] {
        // The window is looked up when this runs, not when the edit was refused, since the control
        // may have left it by then.
        if (LViewWindow* window = OwnerWindow()) window->ShowBubbleTip(Tag(), error.c_str());
      });
    }
    return false;
  }
  // An edit that leaves nothing new after the guard counts as accepted, but makes no undo step and
  // sends no command.
  if (proposed == m_text) {
    // The guard may have changed what the screen shows.
    if (proposed != (utf8 ? utf8 : ""))
      if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
    return true;
  }
  // A password is never kept for undo, so no earlier password stays in memory.
  if (m_kind != kLControlPasswordInput) m_undo.push_back(m_text);
  // The redo texts led on from a state that this edit replaces.
  m_redo.clear();
  TakeText(proposed, true);
  // Needed when the guard changed the text, as with a tab turned into a blank. m_text is shown
  // rather than proposed, because the window may have set another text while TakeText told it of
  // the change.
  if (proposed != (utf8 ? utf8 : ""))
    if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
  return true;
}

bool LCocoaTextInputImpl::Paste(const char* utf8) {
  // The pasted text is judged together with the present one: "12" with "3a" pasted proposes
  // "123a", and a whole-number formatter refuses it all, leaving "12".
  std::string whole = m_text + (utf8 ? utf8 : "");
  bool taken = ProposeText(whole.c_str());
  // Shown in both cases, since the paste did not come through the peer.
  if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
  return taken;
}

void LCocoaTextInputImpl::TakeText(const std::string& text, bool fromUser) {
  // Stored before the command is sent, because the window handles it at once and may read the
  // text.
  m_text = text;
  if (fromUser) m_textChanged = true;
  LViewWindow* window = OwnerWindow();
  // A bubble at another control (or at none) goes; one at this input stays while it is edited.
  if (window) {
    int target = window->BubbleTipTarget();
    if (target != -1 && target != Tag()) window->HideBubbleTip();
  }
  SendEventCommand(&kLTextChangedKey);
  LCocoaApplication::Shared().Notifications().Post(kLTextInputChanged, this);
}

void LCocoaTextInputImpl::StepHistory(std::vector<std::string>& from, std::vector<std::string>& to) {
  if (from.empty() || !m_enabled || !m_editable) return;
  // If "a" became "ab" and then "abc", undo holds "a", "ab". One Undo puts "abc" on redo and makes
  // "ab" the text, leaving "a"; Redo reverses this. The guard and the formatter are not asked
  // again.
  to.push_back(m_text);
  // Taken off the list before TakeText, whose command may lead the window to change the history.
  std::string text = std::move(from.back());
  from.pop_back();
  TakeText(text, true);
  if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
}

void LCocoaTextInputImpl::Undo() { StepHistory(m_undo, m_redo); }

void LCocoaTextInputImpl::Redo() { StepHistory(m_redo, m_undo); }

void LCocoaTextInputImpl::PeerInputFocused() {
  LCocoaWindow* w = Window();
  // The first test keeps an input that already is first responder from being made so again when
  // its peer reports the focus.
  if (w && w->FirstResponder() != this && IsEnabled()) w->MakeFirstResponder(this);
}

void LCocoaTextInputImpl::PeerInputPressed() {
  if (IsEnabled())
    if (LCocoaTextInputFieldEditor* editor = LCocoaTextInputFieldEditor::EditorOf(this)) editor->MouseDown();
}

void LCocoaTextInputImpl::EndEditing() {
  SendEventCommand(&kLEndEditingKey);
  LCocoaApplication::Shared().Notifications().Post(kLTextDidEndEditing, this);
}

void LCocoaTextInputImpl::SendEventCommand(const void* key) {
  LViewWindow* window = OwnerWindow();
  if (!window) return;
  int command = GetCommandId(key);
  // Command 0 counts as registered; only a negative result falls back to the control ID.
  SendCommand(command >= 0 ? command : Tag(), window);
}

void LCocoaTextInputPasswdImpl::SendEventCommand(const void* key) {
  // There is no fallback to the control ID here, unlike in the base class.
  if (LViewWindow* window = OwnerWindow()) SendCommandWithKey(key, window);
}

// ---- Simple controls ----

void LCocoaImageControlImpl::SetImage(const char* name, double width, double height) {
  SetText(name);
  const LPointRect& f = Frame();
  // One zero side is enough to take both from the image: a frame at 10, 20 with no size and a 64 x
  // 48 image becomes 64 x 48 at the same place. An image without a size leaves the frame alone.
  if ((f.width == 0 || f.height == 0) && width > 0 && height > 0)
    SetFrame({f.x, f.y, width, height});
  if (LControlPeer* peer = ControlPeer()) {
    LShortString path;
    const bool found = name && *name && LMakeResourcePath(path, name, "png") && access(path.c_str(), R_OK) == 0;
    // Frame() is read again here, so a size just taken from the image counts.
    peer->SetImageFile(found ? path.c_str() : "", width > 0 ? width : Frame().width,
                       height > 0 ? height : Frame().height);
  }
  SetNeedsDisplay();
}

void LCocoaProgressBarImpl::SetDoubleValue(double value) {
  m_value = value < 0 ? 0 : value > 100 ? 100 : value;
  if (LControlPeer* peer = ControlPeer()) peer->SetProgress(m_value, m_indeterminate);
}

void LCocoaProgressBarImpl::EnableIndeterminate(bool on) {
  m_indeterminate = on;
  // The value is kept and passed along, so switching back shows the earlier progress.
  if (LControlPeer* peer = ControlPeer()) peer->SetProgress(m_value, m_indeterminate);
}

// ---- Mouse capture ----

LCocoaMouseCaptureImpl& LCocoaMouseCaptureImpl::SharedMouseCapture() {
  static LCocoaMouseCaptureImpl capture;  // made once, also under concurrent first use
  return capture;
}

void LCocoaMouseCaptureImpl::SetCapture(LMouseHandler* handler, LCocoaView* view) {
  // The former view's reference is given up before the members are overwritten. The handler is not
  // retained, so its owner has to release the capture before it goes.
  ReleaseCapture();
  m_handler = handler;
  m_view = view;
  if (m_view) m_view->Retain();
}

void LCocoaMouseCaptureImpl::ReleaseCapture() {
  m_handler = nullptr;
  if (LCocoaView* v = m_view) {
    // Cleared before Release, which may destroy the view: a ReleaseCapture reached from there
    // finds nothing left to release.
    m_view = nullptr;
    v->Release();
  }
}
