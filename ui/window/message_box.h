#pragma once
// Message and question boxes: LMessageBox, the one modal alert record, and the fixed wrappers
// built on it. A box shown for a view is attached above that view's top-level window, which is
// shown first when it was hidden; the modal menu lock holds while it is up.
//
// Main thread only; each box blocks its caller in a modal loop until a button is pressed.

#include "foundation/text/string.h"

class LCocoaView;
class LWindow;

// Alert styles.
constexpr int kLAlertWarning = 0;
constexpr int kLAlertInformational = 1;
constexpr int kLAlertCritical = 2;

class LMessageBox {
 public:
  // Style informational, first button "OK", no other button, no check box. The message text is
  // cut to 259 bytes at a character boundary.
  LMessageBox(LCocoaView* ownerView, const char* informativeText, const char* messageText);

  // Runs the box: 1 for the first button, 3 for the third, 2 for the second and any other end.
  // The check-box state is written back (false when no check box was shown).
  int Show();

  LCocoaView* m_ownerView;
  int64_t m_style = kLAlertInformational;
  bool m_showCheckBox = false;
  char m_checkBoxCaption[260] = {};
  bool m_checkBoxState = false;
  LStringLongTemplate<char> m_informativeText;
  char m_messageText[260] = {};
  char m_firstButton[260] = "OK";
  char m_secondButton[260] = {};
  char m_thirdButton[260] = {};
};

// Sets one of the 260-byte text fields, cut at a character boundary.
void LSetMessageBoxText(char (&field)[260], const char* text);

// The product name the plain error and warning boxes carry as their caption.
constexpr const char* kLProductName = "Quillmere";

void LShowErrorMessage(LWindow* window, const char* text);
void LShowWarningMessage(LWindow* window, const char* text);
void LShowInfoMessage(LWindow* window, const char* text, const char* caption);
void LShowErrorBox(LWindow* window, const char* text, const char* caption);
void LShowMessageForView(LCocoaView* view, const char* text, const char* caption);
void LShowErrorMessageUnowned(const char* text, const char* caption);
// True when the first button was pressed.
bool AskWithTwoButtons(LCocoaView* view, const char* text, const char* caption, const char* first,
                       const char* second);
bool ConfirmWithTwoButtons(LCocoaView* view, const char* text, const char* caption,
                           const char* first, const char* second);
bool LAskFirstOfTwo(LCocoaView* view, const char* text, const char* caption, const char* first,
                    const char* second);
// Captions in the order second, first; true unless the first button was pressed.
bool LAskSecondOfTwo(LCocoaView* view, const char* text, const char* caption, const char* second,
                     const char* first);
// Warning style; true when the first button was pressed.
bool QueryWithTwoButtons(LCocoaView* view, const char* text, const char* caption,
                         const char* first, const char* second);
bool AskWithTwoButtonsAndCheckBox(LCocoaView* view, const char* text, const char* caption,
                                  const char* checkBoxCaption, bool* checkBoxState,
                                  const char* first, const char* second);
// Captions in the order first, third, second; 1, 2 or 3 as LMessageBox::Show.
int LShowThreeButtonBox(LCocoaView* view, const char* text, const char* caption, const char* first,
                        const char* third, const char* second);
