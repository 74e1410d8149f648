// LMessageBox::Show, then the wrappers in the order of the header.
#include "ui/window/message_box.h"

#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"
#include "platform/backend/window_peer.h"
#include "platform/views/window.h"
#include "ui/window/window.h"

void LSetMessageBoxText(char (&field)[260], const char* text) {
  LCopyUtf8Truncated(field, text ? text : "", sizeof field);
}

LMessageBox::LMessageBox(LCocoaView* ownerView, const char* informativeText, const char* messageText)
    : m_ownerView(ownerView), m_informativeText(informativeText ? informativeText : "") {
  LSetMessageBoxText(m_messageText, messageText);
}

int LMessageBox::Show() {
  LBackend* backend = LGetBackend();
  bool shownCheckBox = m_showCheckBox;
  if (!backend) {
    m_checkBoxState = false;
    return 2;
  }
  LAlertParams params;
  params.style = static_cast<int>(m_style);
  // The box's window is titled with its caption, or with the program's name when it has none.
  params.title = m_messageText[0] ? m_messageText : kLProductName;
  params.messageText = m_messageText;
  params.informativeText = m_informativeText.c_str();
  params.buttons[0] = m_firstButton;
  params.buttonCount = 1;
  // Empty captions leave their buttons out.
  if (m_secondButton[0]) params.buttons[params.buttonCount++] = m_secondButton;
  if (m_thirdButton[0]) params.buttons[params.buttonCount++] = m_thirdButton;
  params.showCheckBox = shownCheckBox;
  params.checkBoxCaption = m_checkBoxCaption;
  params.checkBoxState = m_checkBoxState;

  // The box stands above the top-level window of the owner view, shown first when hidden.
  LCocoaWindow* parent = nullptr;
  if (m_ownerView && m_ownerView->Window()) {
    LWindow* owner = LWindowOfView(m_ownerView);
    if (owner && !owner->m_topLevel) owner = owner->GetTopLevelWindow();
    if (owner && owner->m_platformWindow) {
      if (!owner->m_platformWindow->IsVisible() || !owner->m_platformWindow->IsKeyWindow())
        owner->Show(true);
      parent = owner->m_platformWindow;
    } else {
      parent = m_ownerView->Window();
    }
  }
  LEnterModalMenuLock();
  LAlertResult result = backend->RunAlert(params, parent ? parent->Peer() : nullptr);
  LLeaveModalMenuLock();
  m_checkBoxState = shownCheckBox && result.checkBoxState;
  if (result.button == 0) return 1;
  if (result.button == 2) return 3;
  return 2;
}

namespace {
int Box(LCocoaView* view, const char* text, const char* caption, int style, const char* first,
        const char* second = nullptr, const char* third = nullptr) {
  LMessageBox box(view, text, caption);
  box.m_style = style;
  LSetMessageBoxText(box.m_firstButton, first);
  LSetMessageBoxText(box.m_secondButton, second);
  LSetMessageBoxText(box.m_thirdButton, third);
  return box.Show();
}
LCocoaView* ViewOf(LWindow* window) { return window ? window->m_view : nullptr; }
}  // namespace

void LShowErrorMessage(LWindow* window, const char* text) {
  Box(ViewOf(window), text, kLProductName, kLAlertCritical, "OK");
}
void LShowWarningMessage(LWindow* window, const char* text) {
  Box(ViewOf(window), text, kLProductName, kLAlertWarning, "OK");
}
void LShowInfoMessage(LWindow* window, const char* text, const char* caption) {
  Box(ViewOf(window), text, caption, kLAlertInformational, "OK");
}
void LShowErrorBox(LWindow* window, const char* text, const char* caption) {
  Box(ViewOf(window), text, caption, kLAlertCritical, "OK");
}
void LShowMessageForView(LCocoaView* view, const char* text, const char* caption) {
  Box(view, text, caption, kLAlertInformational, "OK");
}
void LShowErrorMessageUnowned(const char* text, const char* caption) {
  Box(nullptr, text, caption, kLAlertCritical, "OK");
}
bool AskWithTwoButtons(LCocoaView* view, const char* text, const char* caption, const char* first,
                       const char* second) {
  return Box(view, text, caption, kLAlertInformational, first, second) == 1;
}
bool ConfirmWithTwoButtons(LCocoaView* view, const char* text, const char* caption,
                           const char* first, const char* second) {
  return AskWithTwoButtons(view, text, caption, first, second);
}
bool LAskFirstOfTwo(LCocoaView* view, const char* text, const char* caption, const char* first,
                    const char* second) {
  return AskWithTwoButtons(view, text, caption, first, second);
}
bool LAskSecondOfTwo(LCocoaView* view, const char* text, const char* caption, const char* second,
                     const char* first) {
  return Box(view, text, caption, kLAlertInformational, first, second) != 1;
}
bool QueryWithTwoButtons(LCocoaView* view, const char* text, const char* caption,
                         const char* first, const char* second) {
  return Box(view, text, caption, kLAlertWarning, first, second) == 1;
}
bool AskWithTwoButtonsAndCheckBox(LCocoaView* view, const char* text, const char* caption,
                                  const char* checkBoxCaption, bool* checkBoxState,
                                  const char* first, const char* second) {
  LMessageBox box(view, text, caption);
  LSetMessageBoxText(box.m_firstButton, first);
  LSetMessageBoxText(box.m_secondButton, second);
  box.m_showCheckBox = true;
  LSetMessageBoxText(box.m_checkBoxCaption, checkBoxCaption);
  box.m_checkBoxState = checkBoxState && *checkBoxState;
  int result = box.Show();
  if (checkBoxState) *checkBoxState = box.m_checkBoxState;
  return result == 1;
}
int LShowThreeButtonBox(LCocoaView* view, const char* text, const char* caption, const char* first,
                        const char* third, const char* second) {
  return Box(view, text, caption, kLAlertInformational, first, second, third);
}
