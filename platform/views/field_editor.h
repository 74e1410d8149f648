#pragma once
// The helpers of text inputs: LCocoaTextInputFieldEditor, the editor of one text input while it
// has the keyboard focus (focus, click and paste commands, Tab moving the focus instead of
// typing a tab, the prompt's place, the selection collapsed when the focus goes), and
// LCocoaTextViewDelegate, which can keep an input to decimal digits.
//
// Main thread only.

#include <cstddef>

#include "platform/backend/peer_types.h"
#include "platform/views/object.h"

class LCocoaTextInputImpl;
class LCocoaView;
class LCocoaWindow;
class LViewWindow;

// Event keys of text inputs, beside those of controls.h: the input was clicked; a command that
// replaces pasting.
extern const char kLClickKey;
extern const char kLPasteKey;

class LCocoaTextInputFieldEditor : public LCocoaObject {
 public:
  LCocoaTextInputFieldEditor(LCocoaTextInputImpl* parentView, LViewWindow* window);

  // The input's own editor, made on its first use and kept with the input (associated).
  static LCocoaTextInputFieldEditor* EditorOf(LCocoaTextInputImpl* input);

  LCocoaTextInputImpl* ParentView() const { return m_parent; }
  // Editing starts: the input's focus-key command goes to the window.
  void BecomeFirstResponder();
  // Editing ends here: the selection collapses to the start.
  void ResignFirstResponder();
  // A click into the input: its click-key command.
  void MouseDown();
  // Tab and Shift-Tab: the focus moves to the next or previous text input of the window (in the
  // order the controls were made, wrapping around); no tab character is ever typed.
  void InsertTab();
  void InsertBacktab();
  // A paste: with pasting replaced, the paste-key command goes to the window and nothing is
  // pasted (false); otherwise the text is pasted through the input's guard and formatter.
  bool ReadSelectionFromPasteboard(const char* utf8);
  bool ReadFromPasteboardDisabled() const { return m_pasteDisabled; }
  void SetReadFromPasteboardDisabled(bool disabled) { m_pasteDisabled = disabled; }
  // Editing ended: the window the input is in is redrawn.
  void HandleEndEditing();

  // Where an empty input shows its prompt in its bounds: x + 7, the bounds' width and height,
  // and y moved down by half of what a line of the font (its size times the line-height ratio,
  // rounded) leaves free. A ratio of 0 counts as 17/13.
  static LPointRect PromptRect(const LPointRect& bounds, double fontSize, double lineHeightRatio);

  // The selection as the editor keeps it (bytes of the input's text).
  size_t SelectionStart() const { return m_selStart; }
  size_t SelectionLength() const { return m_selLength; }
  void SetSelection(size_t start, size_t length) {
    m_selStart = start;
    m_selLength = length;
  }

 private:
  void MoveFocus(int direction);

  LCocoaTextInputImpl* m_parent;  // not retained: the input keeps the editor
  LViewWindow* m_window;
  bool m_pasteDisabled = false;
  size_t m_selStart = 0;
  size_t m_selLength = 0;
};

class LCocoaTextViewDelegate {
 public:
  bool AllowsPositiveIntegersOnly() const { return m_digitsOnly; }
  void SetAllowsPositiveIntegersOnly(bool flag) { m_digitsOnly = flag; }
  // Whether the replacement text (UTF-8) may take the place of the range: always without the
  // flag; with it only decimal digits, every byte 0-9. An empty replacement, a deletion, may.
  bool ShouldChangeText(size_t location, size_t length, const char* replacementUtf8) const;

 private:
  bool m_digitsOnly = false;
};
