#pragma once
// LCocoaEditViewImpl: the multi-line text editor, and its single-line form, that lives as the
// document view of a scroll view carrying the control ID. The model keeps the text; every edit
// the user proposes passes its checks first (enabled and editable, the length limit in UTF-16
// code units, the case and digit filters, line ends in single-line mode), and every change is
// reported to the owning window through its event keys. The text is rich text (character runs
// and paragraph attributes, foundation/formats/rich_text.h) in every view; only a rich-text view
// shows the attributes, reports text set by code without the focus and detects links. The
// view's own undo keeps whole earlier states, so undoing a formatting change gives back exactly
// the attributes there were.
//
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/formats/rich_text.h"
#include "foundation/text/string.h"
#include "platform/backend/window_peer.h"
#include "platform/views/controls.h"
#include "platform/views/edit_flags.h"

// Event keys of the edit view besides those of controls.h (end editing, text changed, right
// mouse, focus) and the click key of field_editor.h (a single click).
extern const char kLTextLimitKey;        // an edit was refused at the length limit
extern const char kLDoubleClickKey;      // the second press of a double click
extern const char kLSelectionChangedKey;

// A range of the text in UTF-16 code units.
struct LTextRange {
  size_t location = 0;
  size_t length = 0;
  bool operator==(const LTextRange&) const = default;
};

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
  void GetTextLong(LStringLongTemplate<char>& out) const { out.AssignText(m_text.c_str()); }
  const LRichText& RichText() const { return m_rich; }

  // ---- Text from RTF and from files ----
  // Each replaces the whole text and reports the change, or refuses, keeping the text as it was
  // and leaving the reason in RefusalText(): an RTF document that cannot be read (see
  // foundation/formats/rtf.h), a path that is not a regular file, a file larger than the limit,
  // a text file that is not UTF-8. Text from a file passes the view's filters for text set by
  // code (line ends, control characters; blanks for line feeds in single-line mode).
  bool SetRTFText(const char* bytes, size_t length);
  bool SetTextFromFile(const char* path);
  bool SetRTFTextFromFile(const char* path);
  const std::string& RefusalText() const { return m_refusal; }
  static constexpr uint64_t kMaxFileBytes = 16u << 20;
  // The whole text as RTF; appended to out after emptying it, as the window layer reads it.
  std::string GetRTFText() const;
  void GetRTFTextLong(LStringLongTemplate<char>& out) const;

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
  // The length, line feed included, of the line that holds the index (0 past the end).
  int LineLength(int index) const;
  // Lines as laid out at the view's width less its margins, in its font; 0 for an empty text.
  int WrappedLineCount() const;
  // The text keeps left points of room at its left and right at its right.
  void SetLeftMargin(double left, double right);
  double LeftMargin() const { return m_leftMargin; }
  double RightMargin() const { return m_rightMargin; }

  // ---- Selection ----
  // The selection as it is; set by code it is cut to the text.
  LTextRange SelectedRange() const;
  void SetSelectedRange(LTextRange range);
  // The selection formatting queries read: an empty selection in a non-empty text widens to the
  // character before the caret (the first one at the start).
  LTextRange GetSelectionRange() const;
  // Whether the selection is drawn, and on which background (the focused one or light grey).
  void ShowSelection(LControlPeer::SelectionLook look);
  bool SelectionShown() const { return m_showSelection; }
  bool SelectionFocused() const { return m_selectionFocus; }
  // True when the whole selection has one set of character attributes.
  bool IsSelectionSameCharProperties() const;
  // The selection saved when the view lost the focus, while it is still to be restored.
  bool HasSavedSelection() const { return m_savedValid; }

  // ---- Character formatting: an empty range sets or reads the typing attributes (what the next
  // typed character takes); a range must lie inside the text, else nothing happens and getters
  // answer false, 0 or black. A change of a range is one undo step that restores the exact
  // attributes the range had before. ----
  void SetBold(bool on, LTextRange range);
  void SetItalic(bool on, LTextRange range);
  void SetUnderline(bool on, LTextRange range);
  void SetStrikeOut(bool on, LTextRange range);
  // Sizes above 0 up to 10,000 points; others are ignored.
  void SetFontSize(double points, LTextRange range);
  using LCocoaControl::SetFont;
  void SetFont(const char* family, LTextRange range);
  // Null is black over a range and no colour for the typing attributes. A change of the colour at
  // the range's start is reported as a text change.
  void SetFontColor(const LRichColor* color, LTextRange range);
  // Null removes the background.
  void SetBackColor(const LRichColor* color, LTextRange range);
  bool GetBoldForRange(LTextRange range) const;
  bool GetItalicForRange(LTextRange range) const;
  bool GetUnderlineForRange(LTextRange range) const;
  double GetFontSizeForRange(LTextRange range) const;
  LRichColor GetFontColorForRange(LTextRange range) const;
  // False when there is no background.
  bool GetBackColorForRange(LTextRange range, LRichColor* color) const;
  // The family cut to the 260-byte buffer; false when none or when the range holds two.
  bool GetFontForRange(LTextRange range, char* family) const;

  // ---- Paragraph formatting over the paragraphs the range touches (the caret's paragraph for an
  // empty range); values must be finite and at most 10,000 points, alignments 0 left, 1 centre,
  // 2 right (others left). Each change is one undo step. ----
  void SetFirstLineHeadIndent(float points, LTextRange range);
  float GetFirstLineHeadIndent(LTextRange range) const;
  void SetParagraphSpaceBefore(float points, LTextRange range);
  float GetParagraphSpaceBefore(LTextRange range) const;
  void SetParagraphSpaceAfter(float points, LTextRange range);
  float GetParagraphSpaceAfter(LTextRange range) const;
  void SetAlignmentX(int alignment, LTextRange range);
  // 0 left (also justified), 1 centre, 2 right; 0 for an empty text.
  int GetAlignmentX(LTextRange range) const;

  // ---- Links: in a view that detects them, web and mail addresses typed or set become links; a
  // click on a link opens its address through the program's URL opener, which checks it. ----
  void PeerCharacterClicked(size_t offset) override;

  // ---- The user's side ----
  // The user proposes to replace length bytes at start with utf8: the text to put there
  // instead, or null when refused (see the file comment).
  const char* PeerTextProposed(size_t start, size_t length, const char* utf8) override;
  void PeerTextEdited(const char* utf8) override;
  bool PeerProposalMade() override;
  void PeerInputFocused() override;
  void PeerSelectionChanged(size_t start, size_t end) override;
  void PeerMouse(const LMouseEventData& event) override;
  // A key release forgets the saved selection; the key goes on to the window.
  bool HandleKeyUp(const LKeyEventData& key) override;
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
  // The whole rich text replaced by code: peer, undo start afresh, selection cut, links found.
  void TakeRichText(LRichText text);
  // Shows the model's text on the peer (runs and paragraphs in a rich view); the second form
  // puts the selection back on the screen as well.
  void ShowText();
  void ShowTextKeepingSelection();
  bool m_showPending = false;  // a ShowTextKeepingSelection is queued
  // The byte range of a unit range, false when it does not lie inside the text (an empty range
  // at the end does).
  bool ByteRange(LTextRange range, size_t* start, size_t* end) const;
  // The attributes the next typed character takes.
  LCharAttributes TypingAttributes() const;
  // Keeps before as an undo step (formatting and text edits alike) and drops the redo steps.
  void PushUndo(LRichText before);
  // Applies change to the attributes of a non-empty range as one undo step, or to the typing
  // attributes for an empty one.
  template <typename F>
  void ChangeCharacters(LTextRange range, F change);
  template <typename F>
  void ChangeParagraphs(LTextRange range, F change);
  // Of the runs over a non-empty range inside the text; false outside.
  template <typename F>
  bool EveryRun(LTextRange range, F test) const;
  const LParagraphAttributes* FirstParagraph(LTextRange range) const;
  // A paragraph measure in points (member of LParagraphAttributes): set on every paragraph the
  // range touches, ignored when not finite or beyond 10,000 either way; read from the first
  // paragraph, 0 outside the text.
  void SetParagraphPoints(float LParagraphAttributes::*member, float points, LTextRange range);
  float ParagraphPoints(float LParagraphAttributes::*member, LTextRange range) const;
  // Marks web and mail addresses as links; true when a run changed.
  bool DetectLinks();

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
  bool m_proposalOpen = false;  // a proposal was answered and its edit not yet reported
  bool m_wraps = true;
  std::vector<LRichText> m_undo, m_redo;
  void ReplaceFromUndo(std::vector<LRichText>& from, std::vector<LRichText>& to);
  // Replaces removed bytes at start of the text with inserted (an edit the screen made) as one
  // undo step or part of the one open, in the attributes typed text takes, and reports the change.
  void ApplyEdit(size_t start, size_t removed, const std::string& inserted);
  LRichText m_rich;
  LCharAttributes m_typing;
  bool m_typingSet = false;
  size_t m_selStart = 0, m_selEnd = 0;  // bytes
  size_t m_savedStart = 0, m_savedEnd = 0;
  bool m_savedValid = false;
  bool m_showSelection = true, m_selectionFocus = true;
  double m_leftMargin = 0, m_rightMargin = 0;
  std::string m_refusal;
  uint64_t m_clickTimer = 0;
  bool m_resignedSincePress = false;  // the focus went elsewhere after the last single press
};

// The edit view inside a scroll view, or null.
LCocoaEditViewImpl* LEditViewOfScrollView(LCocoaView* view);
