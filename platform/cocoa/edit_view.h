#pragma once
// LCocoaEditViewImpl: the multi-line text editor, and its single-line form, that lives as the
// document view of a scroll view carrying the control ID. The model keeps the text; every edit
// the user proposes passes its checks first (enabled and editable, the length limit in UTF-16
// code units, the case and digit filters, line ends in single-line mode), and every change is
// reported to the owning window through its event keys.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend/window_peer.h"
#include "platform/cocoa/controls.h"
#include "platform/cocoa/edit_flags.h"

// Event keys of the edit view besides those of controls.h (end editing, text changed, right
// mouse, focus) and the click key of field_editor.h (a single click).
extern const char kLTextLimitKey;        // an edit was refused at the length limit
extern const char kLDoubleClickKey;      // the second press of a double click
extern const char kLSelectionChangedKey;

class LCocoaEditViewImpl : public LCocoaControl, public LTimerCallback {
 public:
  LCocoaEditViewImpl(const LPointRect& frame, LViewWindow* window, const LEditFlags& flags);

  bool IsTextEditor() const override { return true; }
  // Text set by code: in single-line mode line ends become blanks. The change is reported when
  // the view has the keyboard focus or holds rich text (a plain view without the focus is not).
  void SetText(const char* utf8) override;
  void SetInt(int value);
  // The text cut to size bytes with the terminator, never inside a UTF-8 character.
  char* GetText(char* buffer, size_t size) const;

  bool IsTextChanged() const { return m_textChanged; }
  void SetTextChanged(bool changed) { m_textChanged = changed; }
  // An edit is refused when the text would reach this many UTF-16 code units.
  uint32_t MaximumTextLength() const { return m_maxLength; }
  void SetMaximumTextLength(uint32_t limit) { m_maxLength = limit; }
  void SetReadonly(bool readOnly);
  bool IsReadonly() const { return m_readOnly; }
  void SetEnabled(bool enabled) override;
  const std::string& Prompt() const { return m_prompt; }
  void SetPrompt(const char* utf8);
  bool IsSingleLine() const { return m_singleLine; }
  bool IsRichText() const { return m_richText; }
  bool DetectsLinks() const { return m_detectLinks; }
  bool ResizesWithScrollView() const { return m_resizes; }
  int Alignment() const { return m_alignment; }

  // ---- Lines, counted at line feeds; indexes are UTF-16 code units ----
  // 0 for an empty text; a line feed at the very end starts no further line.
  int LineCount() const;
  // Where the line starts; 0 for line 0, an empty text and a line past the end.
  int CharIndexOfLine(int line) const;
  // The line that holds the index; 0 when none does.
  int LineOfCharIndex(int index) const;

  // ---- The user's side ----
  // The user proposes to replace length bytes at start with utf8: the text to put there
  // instead, or null when refused (see the file comment).
  const char* PeerTextProposed(size_t start, size_t length, const char* utf8) override;
  void PeerTextEdited(const char* utf8) override;
  void PeerInputFocused() override;
  void PeerMouse(const LMouseEventData& event) override;
  // With a right-mouse command registered the view sends it instead of showing a context menu.
  bool PeerTakesRightClick() override { return m_enabled && GetCommandId(&kLRightMouseKey) >= 0; }
  // The view's own undo: a run of typing (or of deleting backwards) is one step; text set by code
  // starts afresh. At most kUndoSteps are kept.
  void Undo() override;
  void Redo() override;
  bool CanUndo() const { return !m_undo.empty(); }
  bool CanRedo() const { return !m_redo.empty(); }
  static constexpr size_t kUndoSteps = 100;
  void DidBecomeFirstResponder() override;
  void DidResignFirstResponder() override;
  void OnTimer(uint64_t timerId) override;

  // How long a single click waits for a second press before it is reported (backend clock).
  static constexpr int64_t kDoubleClickMs = 500;
  static constexpr uint32_t kSingleLineLimit = 32767;

 protected:
  ~LCocoaEditViewImpl() override;

 private:
  // Sends the key's command to the owning window; with fallback, the scroll view's control ID
  // when no command is registered. True when something was sent.
  bool SendKey(const void* key, bool fallback);
  void ReportChange();
  bool HasFocus() const;

  LViewWindow* m_window;
  bool m_upper = false, m_lower = false, m_digits = false;
  bool m_singleLine = false, m_richText = false, m_detectLinks = false, m_resizes = false;
  bool m_readOnly = false;
  bool m_textChanged = false;
  bool m_reporting = false;
  int m_alignment = 0;
  uint32_t m_maxLength = UINT32_MAX;
  std::string m_prompt;
  std::string m_answer;  // the last answer to a proposal
  // The edit the last proposal allowed (byte offsets), to tell whether the next one goes on with
  // the same run of typing; m_runOpen is false after code or undo changed the text.
  size_t m_editStart = 0, m_editRemoved = 0, m_editInserted = 0;
  bool m_runOpen = false, m_pendingContinues = false;
  std::vector<std::string> m_undo, m_redo;
  void ReplaceFromUndo(std::vector<std::string>& from, std::vector<std::string>& to);
  uint64_t m_clickTimer = 0;
};

// The edit view inside a scroll view, or null.
LCocoaEditViewImpl* LEditViewOfScrollView(LCocoaView* view);
