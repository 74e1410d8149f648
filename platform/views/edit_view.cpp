// The edit view: creation from the flags, text set and read by code (plain, RTF, files), the
// checks of the user's proposals, undo, change and focus reports, the selection and its saving
// across focus changes, clicks and links, line queries, then character and paragraph formatting.
#include "platform/views/edit_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/formats/rtf.h"
#include "foundation/text/scanning.h"
#include "graphics/font.h"
#include "graphics/font_config.h"
#include "graphics/text.h"
#include "platform/views/hyperlink.h"
#include "platform/views/run_later.h"

#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/views/field_editor.h"
#include "platform/views/scroll_view.h"
#include "platform/views/window.h"
#include "platform/views/window_object.h"

// Keeps UTF-8 text with its attributes as the model of a text view, with a control peer as its
// screen side. What the user types arrives in PeerTextProposed, which filters and limits it;
// PeerTextEdited or PeerProposalMade then passes it to ApplyEdit, which records undo, finds links
// and reports the change. Text set by code goes through TakeRichText, which drops the undo
// history. m_text repeats the characters of m_rich, so the two must change together. Inside,
// positions are byte offsets; an LTextRange counts UTF-16 units and is converted on the way in and
// out.
const char kLTextLimitKey = 0;
// SendKey looks a command up by the address of such a constant, not by its value, so the equal
// zeros do not clash.
const char kLDoubleClickKey = 0;
const char kLSelectionChangedKey = 0;

namespace {

// UTF-16 code units of n bytes of UTF-8: one per character, two for those beyond the BMP.
size_t Utf16Units(const char* text, size_t n) {
  size_t units = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Continuation bytes count nothing; a lead byte from 0xF0 up opens a four-byte character,
    // which takes two units. "a", "é" and an emoji are 1 + 2 + 4 bytes and 1 + 1 + 2 units.
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// What an edit may bring in: well-formed UTF-8 without control characters other than tab and
// line feed (a carriage return, alone or before a line feed, becomes one line feed); in single-
// line mode line feeds become blanks.
// Bytes that stand as they are go over in whole runs, so a 1 MB text costs a few copies, not a
// million appends.
std::string CleanText(const char* utf8, bool singleLine) {
  const char* text = utf8 ? utf8 : "";
  std::string out;
  out.reserve(strlen(text));
  const char* p = text;
  const char* kept = p;  // start of the run of bytes kept as they are
  while (*p) {
    unsigned char c = static_cast<unsigned char>(*p);
    int len = 1;
    if (c < 0x80) {
      if (c == '\t' || (c >= 0x20 && c != 0x7F)) {
        ++p;
        continue;
      }
    } else {
      char32_t code;
      len = LDecodeUtf8Char(p, &code);
      // A length of 0 stands for bytes that do not decode, and codes up to 0x9F are control
      // characters here. Both fall through and are left out.
      if (len && code > 0x9F) {
        p += len;
        continue;
      }
    }
    out.append(kept, p);
    // In "a\r\nb" the carriage return writes nothing and the line feed after it writes the one
    // break, giving "a\nb", or "a b" in single-line mode. A lone carriage return writes the break
    // itself; other control characters leave nothing.
    if ((c == '\n' || c == '\r') && !(c == '\r' && p[1] == '\n')) out += singleLine ? ' ' : '\n';
    // At least one byte is passed over, so a byte that does not decode cannot hold the loop in
    // place.
    p += len ? len : 1;
    kept = p;
  }
  out.append(kept, p);
  return out;
}

// ASCII case mapping keeps every other character as it is: the byte offsets the peer knows stay
// the offsets of the model.
std::string Filtered(const std::string& text, bool upper, bool lower, bool digits) {
  std::string out;
  for (char ch : text) {
    // The ctype functions are defined for unsigned char values; a plain char from a non-ASCII
    // character may be negative.
    unsigned char c = static_cast<unsigned char>(ch);
    if (upper)
      out += static_cast<char>(c < 0x80 ? toupper(c) : c);
    else if (lower)
      out += static_cast<char>(c < 0x80 ? tolower(c) : c);
    else if (digits) {
      if (c >= '0' && c <= '9') out += ch;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

LCocoaEditViewImpl::LCocoaEditViewImpl(const LPointRect& frame, LViewWindow* window, const LEditFlags& flags)
    : LCocoaControl(kLControlTextView, frame), m_window(window) {
  const bool* f = flags.flags;
  m_singleLine = f[kLEditViewSingleLine];
  m_maxLength = m_singleLine ? kSingleLineLimit : UINT32_MAX;
  m_resizes = f[kLEditViewResizes] && !m_singleLine;
  m_richText = f[kLEditViewRichText];
  m_detectLinks = m_richText && f[kLEditViewDetectLinks];
  m_upper = f[kLEditViewUpperCase];
  m_lower = f[kLEditViewLowerCase];
  m_digits = f[kLEditViewDigitsOnly];
  // An alignment outside 0 to 2 counts as left.
  m_alignment = flags.alignment >= 0 && flags.alignment <= 2 ? flags.alignment : 0;
  // Set here too, not just with the peer below, because WrappedLineCount reads it even when the
  // view has no peer.
  m_wraps = !(f[kLEditViewHScroller] || m_singleLine);
  if (LControlPeer* peer = ControlPeer()) {
    bool horizontal = f[kLEditViewHScroller] || m_singleLine;
    m_wraps = !horizontal;
    peer->SetScrollers((horizontal ? kLHorizontalScroller : kLNoScrollers) |
                       (f[kLEditViewVScroller] && !m_singleLine ? kLVerticalScroller : kLNoScrollers));
    peer->SetWraps(!horizontal);
    peer->SetSingleLine(m_singleLine);
    peer->SetBordered(f[kLEditViewBorder]);
    peer->SetAlignment(m_alignment);
  }
  SetReadonly(f[kLEditViewReadOnly]);
}

LCocoaEditViewImpl::~LCocoaEditViewImpl() {
  if (m_clickTimer)
    if (LBackend* b = LGetBackend()) b->CancelTimer(m_clickTimer);
}

LCocoaEditViewImpl* LEditViewOfScrollView(LCocoaView* view) {
  if (!view || !view->IsScrollView()) return nullptr;
  LCocoaView* doc = static_cast<LCustomCocoaScrollView*>(view)->DocumentView();
  LCocoaControl* c = doc ? doc->AsControl() : nullptr;
  // The kind is checked before the cast, since the document of a scroll view may be some other
  // control, or none.
  return c && c->Kind() == kLControlTextView ? static_cast<LCocoaEditViewImpl*>(c) : nullptr;
}

void LCocoaEditViewImpl::SetText(const char* utf8) {
  // The case and digit filters and the length limit are not applied here; they act on the user's
  // edits, in PeerTextProposed.
  TakeRichText(LRichText(CleanText(utf8, m_singleLine), LCharAttributes()));
  // Set by code: a plain view without the focus keeps quiet, as the platform's text view does.
  if (HasFocus() || m_richText) ReportChange();
}

void LCocoaEditViewImpl::TakeRichText(LRichText text) {
  m_rich = std::move(text);
  m_text = m_rich.Text();
  // The undo steps are whole earlier texts, so they would bring back what this new text replaces.
  // Clearing m_runOpen makes the next keystroke open a step of its own.
  m_undo.clear();
  m_redo.clear();
  m_runOpen = false;
  m_typingSet = false;
  // The new text may be shorter than the old one, and an offset past its end would be out of range
  // for the later conversions.
  m_selStart = std::min(m_selStart, m_text.size());
  m_selEnd = std::min(m_selEnd, m_text.size());
  // Runs before ShowText, so the peer receives the found links together with the text.
  DetectLinks();
  ShowText();
}

void LCocoaEditViewImpl::ShowText() {
  LControlPeer* peer = ControlPeer();
  if (!peer) return;
  if (m_richText)
    peer->SetRichText(m_rich);
  else
    peer->SetText(m_text.c_str());
}

void LCocoaEditViewImpl::ShowTextKeepingSelection() {
  ShowText();
  if (LControlPeer* peer = ControlPeer()) peer->SetSelection(m_selStart, m_selEnd);
}

bool LCocoaEditViewImpl::SetRTFText(const char* bytes, size_t length) {
  LRichText text;
  LRtfResult result = LReadRtf(bytes, length, &text);
  // On a failed read the view keeps its text and undo history; just the reason is stored in
  // m_refusal.
  if (result != kLRtfOk) {
    m_refusal = LRtfResultText(result);
    return false;
  }
  m_refusal.clear();
  if (m_singleLine) {
    // One line: each paragraph end becomes a blank, the runs kept.
    LRichText line;
    size_t pos = 0;
    // A line feed and a blank are one byte each, so the run lengths still fit after the exchange,
    // and pos walks the text run by run.
    for (const LRichRun& run : text.Runs()) {
      std::string piece = text.Text().substr(pos, run.length);
      std::replace(piece.begin(), piece.end(), '\n', ' ');
      line.Append(piece, run.attributes);
      pos += run.length;
    }
    // The joined line has a single paragraph, which takes the attributes of the first one.
    line.SetLastParagraph(text.Paragraph(0));
    text = std::move(line);
  }
  TakeRichText(std::move(text));
  if (HasFocus() || m_richText) ReportChange();
  return true;
}

namespace {

// Reads a regular file of at most maxBytes into *out, or says why not in *why.
bool ReadFileForView(const char* path, uint64_t maxBytes, std::string* out, std::string* why) {
  struct stat info;
  if (!path || !*path || stat(path, &info) != 0) {
    *why = "The file cannot be found or read.";
    return false;
  }
  // Checked before the file is opened, because reading a pipe, for instance, could wait without
  // end.
  if (!S_ISREG(info.st_mode)) {
    *why = "Only a regular file can be opened here.";
    return false;
  }
  // The message below names its limit in words while the limit itself comes from the caller, so
  // the two have to be changed together.
  if (static_cast<uint64_t>(info.st_size) > maxBytes) {
    *why = "The file is too large to open here (at most 16 MB).";
    return false;
  }
  LStringLongTemplate<char> bytes;
  if (!LReadWholeFile(path, bytes, maxBytes)) {
    *why = "The file cannot be read.";
    return false;
  }
  out->assign(bytes.c_str(), bytes.Length());
  return true;
}

}  // namespace

bool LCocoaEditViewImpl::SetTextFromFile(const char* path) {
  std::string bytes;
  if (!ReadFileForView(path, kMaxFileBytes, &bytes, &m_refusal)) return false;
  // A leading UTF-8 byte order mark is not part of the text. A file shorter than three bytes
  // compares unequal and stays whole.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  // A zero byte is valid UTF-8 but is refused as well: SetText takes a C string and would stop at
  // it.
  if (!LIsValidUtf8(bytes.data(), bytes.size()) || bytes.find('\0') != std::string::npos) {
    m_refusal = "The file does not hold UTF-8 text.";
    return false;
  }
  m_refusal.clear();
  SetText(bytes.c_str());
  return true;
}

bool LCocoaEditViewImpl::SetRTFTextFromFile(const char* path) {
  std::string bytes;
  if (!ReadFileForView(path, kMaxFileBytes, &bytes, &m_refusal)) return false;
  return SetRTFText(bytes.data(), bytes.size());
}

std::string LCocoaEditViewImpl::GetRTFText() const { return LWriteRtf(m_rich); }

void LCocoaEditViewImpl::GetRTFTextLong(LStringLongTemplate<char>& out) const { out.AssignText(GetRTFText().c_str()); }

void LCocoaEditViewImpl::SetInt(int value) {
  // Long enough for the longest int, "-2147483648", which takes 11 characters and the closing
  // zero.
  char text[16];
  snprintf(text, sizeof text, "%d", value);
  SetText(text);
}

char* LCocoaEditViewImpl::GetText(char* buffer, size_t size) const {
  if (!buffer || size == 0) return buffer;
  LCopyUtf8Truncated(buffer, m_text.c_str(), size);
  return buffer;
}

void LCocoaEditViewImpl::SetReadonly(bool readOnly) {
  m_readOnly = readOnly;
  // The peer is editable when the view is both enabled and not read-only. SetEnabled combines the
  // same two, so neither setter can undo the other.
  if (LControlPeer* peer = ControlPeer()) peer->SetEditable(!readOnly && m_enabled);
}

void LCocoaEditViewImpl::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  LCocoaControl::SetEnabled(enabled);
  if (LControlPeer* peer = ControlPeer()) peer->SetEditable(!m_readOnly && enabled);
  SetNeedsDisplay();
}

void LCocoaEditViewImpl::SetPrompt(const char* utf8) {
  m_prompt = utf8 ? utf8 : "";
  if (LControlPeer* peer = ControlPeer()) peer->SetPlaceholder(m_prompt.c_str());
  SetNeedsDisplay();
}

bool LCocoaEditViewImpl::HasFocus() const {
  LCocoaWindow* w = Window();
  return w && w->FirstResponder() == this;
}

bool LCocoaEditViewImpl::SendKey(const void* key, bool fallback) {
  if (!m_window) return false;
  int command = GetCommandId(key);
  // A command stored under the key goes first. The fallback is the tag of the scroll view when the
  // view sits directly in one, else the view's own tag; a negative number means there is no
  // command.
  if (command < 0 && fallback) command = Superview() && Superview()->IsScrollView() ? Superview()->Tag() : Tag();
  if (command < 0) return false;
  SendCommand(command, m_window);
  return true;
}

void LCocoaEditViewImpl::ReportChange() {
  // A handler that changes the text while it is being told gets no second report, which could
  // otherwise go round without end.
  if (m_reporting) return;
  m_textChanged = true;
  m_reporting = true;
  // A bubble tip at another control goes once this text changes, as with text inputs.
  if (m_window) {
    int target = m_window->BubbleTipTarget();
    // The same choice of tag as a control's identity as in SendKey, so a bubble tip at this very
    // view stays up.
    int own = Superview() ? Superview()->Tag() : Tag();
    if (target != -1 && target != own) m_window->HideBubbleTip();
  }
  SendKey(&kLTextChangedKey, true);
  m_reporting = false;
}

const char* LCocoaEditViewImpl::PeerTextProposed(size_t start, size_t length, const char* utf8) {
  if (!m_enabled || m_readOnly || IsHiddenOrHasHiddenAncestor()) return nullptr;
  // The start is clamped first; the next line subtracts it from the size and would wrap round for
  // a start past the end.
  if (start > m_text.size()) start = m_text.size();
  if (length > m_text.size() - start) length = m_text.size() - start;
  std::string replacement = Filtered(CleanText(utf8, m_singleLine), m_upper, m_lower, m_digits);
  // A UTF-8 text has no more UTF-16 units than bytes: only a text that might reach the limit is
  // counted.
  size_t bytes = m_text.size() - length + replacement.size();
  // When the bytes are already below the limit the units must be too, so the byte count serves.
  // Otherwise the result is old units less removed units plus new units, without building the new
  // text.
  size_t units = bytes < m_maxLength ? bytes
                                     : Utf16Units(m_text.data(), m_text.size()) - Utf16Units(m_text.data() + start, length) +
                                           Utf16Units(replacement.data(), replacement.size());
  // The new text has to stay below the limit, not reach it. A refusal sends the limit command, if
  // one is set, and answers null.
  if (units >= m_maxLength) {
    SendKey(&kLTextLimitKey, false);
    return nullptr;
  }
  // Typing on at the end of the last insertion, or deleting backwards from the start of the last
  // deletion, goes on with the same undo step.
  bool typingOn = length == 0 && !replacement.empty() && m_editRemoved == 0 && start == m_editStart + m_editInserted;
  // After "ab" went in at 3, the next insertion goes on at 3 + 2 = 5. After the byte at 4 was
  // deleted, the next backward deletion covers 3 to 4 and ends where the last one began. Replacing
  // a selection is neither, so it starts a new step.
  bool deletingOn = replacement.empty() && m_editInserted == 0 && length > 0 && start + length == m_editStart;
  // Just noted here: the undo stack is not touched until ApplyEdit, as the peer may still not
  // carry out the proposal.
  m_pendingContinues = m_runOpen && (typingOn || deletingOn);
  m_editStart = start;
  m_editRemoved = length;
  m_editInserted = replacement.size();
  m_answer = std::move(replacement);
  m_proposalOpen = true;
  // The pointer leads into m_answer, so it holds until the next accepted proposal replaces that
  // string.
  return m_answer.c_str();
}

void LCocoaEditViewImpl::ReplaceFromUndo(std::vector<LRichText>& from, std::vector<LRichText>& to) {
  if (from.empty() || !m_enabled || m_readOnly) return;
  // The current text moves to the other stack and the top of this one becomes current, so undo
  // followed by redo gives back the same text with its formatting.
  to.push_back(std::move(m_rich));
  m_rich = std::move(from.back());
  from.pop_back();
  m_text = m_rich.Text();
  m_selStart = std::min(m_selStart, m_text.size());
  m_selEnd = std::min(m_selEnd, m_text.size());
  // Typing after an undo must not be joined to the step before it.
  m_runOpen = false;
  ShowText();
  ReportChange();
}

void LCocoaEditViewImpl::Undo() { ReplaceFromUndo(m_undo, m_redo); }

void LCocoaEditViewImpl::Redo() { ReplaceFromUndo(m_redo, m_undo); }

void LCocoaEditViewImpl::PushUndo(LRichText before) {
  m_undo.push_back(std::move(before));
  // The oldest step goes once there are more than kUndoSteps. A new step also ends what could be
  // redone, since redo would skip over it.
  if (m_undo.size() > kUndoSteps) m_undo.erase(m_undo.begin());
  m_redo.clear();
}

void LCocoaEditViewImpl::PeerTextEdited(const char* utf8) {
  // Closed before any return, so that one proposal cannot be used for two edits and selection
  // reports are heard again.
  bool proposed = m_proposalOpen;
  m_proposalOpen = false;
  if (!m_enabled || m_readOnly) {
    // The screen shows what the model refused: put the model's text back.
    ShowText();
    return;
  }
  std::string text = CleanText(utf8, m_singleLine);
  if (text == m_text) return;
  // The edit is the last proposal when it explains the new text, else what differs.
  size_t start, removed, inserted;
  // The proposal explains the text when the sizes add up and the three parts agree: the bytes
  // before it, the answer itself and the bytes after what was removed.
  if (proposed && m_editStart + m_editRemoved <= m_text.size() &&
      text.size() == m_text.size() - m_editRemoved + m_answer.size() &&
      text.compare(0, m_editStart, m_text, 0, m_editStart) == 0 &&
      text.compare(m_editStart, m_answer.size(), m_answer) == 0 &&
      text.compare(m_editStart + m_answer.size(), std::string::npos, m_text, m_editStart + m_editRemoved,
                   std::string::npos) == 0) {
    start = m_editStart;
    removed = m_editRemoved;
    inserted = m_answer.size();
  } else {
    // Finds the edit as what lies between a common beginning and a common end. From "cat" to
    // "cart" the prefix is 2 and the suffix 1: nothing is removed and "r" goes in at 2. The prefix
    // then steps back to a character's start, as "é" and "è" share their first byte.
    size_t prefix = 0, limit = std::min(text.size(), m_text.size());
    while (prefix < limit && text[prefix] == m_text[prefix]) ++prefix;
    while (prefix > 0 && (static_cast<unsigned char>(text[prefix]) & 0xC0) == 0x80) --prefix;
    // Limited to what the prefix left over, so the two cannot overlap: from "aa" to "aaa" the
    // prefix takes 2, the suffix 0, and one "a" is inserted at 2. A suffix that would begin inside
    // a character is shortened.
    size_t suffix = 0;
    while (suffix < limit - prefix && text[text.size() - 1 - suffix] == m_text[m_text.size() - 1 - suffix]) ++suffix;
    while (suffix > 0 && (static_cast<unsigned char>(text[text.size() - suffix]) & 0xC0) == 0x80) --suffix;
    start = prefix;
    removed = m_text.size() - prefix - suffix;
    inserted = text.size() - prefix - suffix;
    // What PeerTextProposed noted was about another edit, so this one gets its own undo step.
    m_pendingContinues = false;
  }
  ApplyEdit(start, removed, text.substr(start, inserted));
}

bool LCocoaEditViewImpl::PeerProposalMade() {
  // Here the peer says that the proposal was made without sending the text. False means that no
  // proposal fits, so nothing was applied.
  if (!m_proposalOpen || !m_enabled || m_readOnly || m_editStart + m_editRemoved > m_text.size()) return false;
  m_proposalOpen = false;
  // Bytes replaced by the same bytes leave the text as it was.
  if (m_text.compare(m_editStart, m_editRemoved, m_answer) == 0) return true;
  std::string inserted = m_answer;
  ApplyEdit(m_editStart, m_editRemoved, inserted);
  return true;
}

void LCocoaEditViewImpl::ApplyEdit(size_t start, size_t removed, const std::string& inserted) {
  // The text is saved before it changes. A continued run saves nothing, so one undo takes back the
  // whole run of typing.
  if (!m_pendingContinues || m_undo.empty()) PushUndo(m_rich);
  // PushUndo clears the redo steps too, but a continued run does not pass through it.
  m_redo.clear();
  m_runOpen = true;
  m_pendingContinues = false;
  // New text looks like the character before it, or like the first one at the start, unless
  // formatting was chosen for typing at the caret.
  LCharAttributes attributes = m_typingSet ? m_typing : (start > 0 ? m_rich.AttributesAt(start - 1) : m_rich.AttributesAt(0));
  // Typing on after a link does not lengthen the link.
  if (!m_typingSet && start > 0 && start == m_rich.Text().size()) {
    attributes.link.clear();
    attributes.detectedLink = false;
  }
  // The peer did the insertion itself, without the chosen typing attributes and without links
  // found by this edit; either one makes its picture differ from the model.
  bool shownDiffers = m_typingSet;
  m_rich.Replace(start, removed, inserted, attributes);
  m_text.replace(start, removed, inserted);
  // The caret is put behind the insertion before the peer reports it. That report then brings no
  // change, and PeerSelectionChanged does not drop the typing attributes in the middle of a word.
  m_selStart = m_selEnd = start + inserted.size();
  if (DetectLinks()) shownDiffers = true;
  // The screen is still inside its own edit: it is shown the attributes in a later turn.
  if (m_richText && shownDiffers && !m_showPending) {
    // One waiting turn serves several quick edits, because it shows the model as it stands when it
    // runs.
    m_showPending = true;
    LRunLater(this, [this] {
      m_showPending = false;
      ShowTextKeepingSelection();
    });
  }
  ReportChange();
}

void LCocoaEditViewImpl::PeerInputFocused() {
  LCocoaWindow* w = Window();
  // Leaves a view that is already first responder alone, so the focus commands are not sent again.
  if (w && w->FirstResponder() != this && m_enabled) w->MakeFirstResponder(this);
}

void LCocoaEditViewImpl::DidBecomeFirstResponder() {
  // A saved selection comes back when it still lies inside the text (a caret at the start of an
  // empty text does not).
  if (m_savedValid) {
    size_t a = m_rich.UnitOfByte(m_savedStart), b = m_rich.UnitOfByte(m_savedEnd);
    // The sum is b - 1, the last unit of the selection, which must lie inside the text. For b = 0
    // it wraps to the largest value and the test fails, so a caret at offset 0 is not brought
    // back.
    if (m_savedEnd <= m_text.size() && a + (b - a) - 1 < m_rich.UnitLength()) {
      m_selStart = m_savedStart;
      m_selEnd = m_savedEnd;
      if (LControlPeer* peer = ControlPeer()) peer->SetSelection(m_selStart, m_selEnd);
    } else {
      m_savedValid = false;
    }
  }
  SendKey(&kLFocusKey, false);
}

void LCocoaEditViewImpl::DidResignFirstResponder() {
  // Tells OnTimer that the focus went elsewhere after the press, so the delayed click does not
  // pull it back.
  m_resignedSincePress = true;
  m_savedStart = m_selStart;
  m_savedEnd = m_selEnd;
  m_savedValid = true;
  SendKey(&kLEndEditingKey, false);
}

void LCocoaEditViewImpl::PeerSelectionChanged(size_t start, size_t end) {
  // The caret moving with an edit in progress is part of the edit (PeerTextEdited places it).
  if (m_proposalOpen) return;
  start = std::min(start, m_text.size());
  // An end before the start is raised to the start, giving a caret there.
  end = std::min(std::max(start, end), m_text.size());
  if (start == m_selStart && end == m_selEnd) return;
  if (m_savedValid && m_selStart == m_savedStart && m_selEnd == m_savedEnd) {
    // The first click into a view that got its selection back keeps it.
    bool keep = m_savedEnd > m_savedStart ? start >= m_savedStart && start <= m_savedEnd
                                          : start == end && start == m_savedStart;
    // With 3 to 7 saved, a click that puts the caret at 5 falls inside, so the model stays as it
    // is and the peer is set back to 3 to 7. A click at 9 goes on and selects as usual.
    if (keep) {
      if (LControlPeer* peer = ControlPeer()) peer->SetSelection(m_selStart, m_selEnd);
      return;
    }
  }
  m_selStart = start;
  m_selEnd = end;
  // Formatting chosen for typing belongs to the caret it was chosen at.
  m_typingSet = false;
  SendKey(&kLSelectionChangedKey, false);
}

bool LCocoaEditViewImpl::HandleKeyUp(const LKeyEventData&) {
  // Once a key has been used the selection is the user's own, so the next click is free to move
  // it.
  m_savedValid = false;
  return false;
}

LTextRange LCocoaEditViewImpl::SelectedRange() const {
  size_t a = m_rich.UnitOfByte(m_selStart), b = m_rich.UnitOfByte(m_selEnd);
  return {a, b - a};
}

void LCocoaEditViewImpl::SetSelectedRange(LTextRange range) {
  size_t total = m_rich.UnitLength();
  size_t location = std::min(range.location, total);
  // Cut against what is left after the location, so the sum below cannot exceed the text: in 10
  // units, location 8 and length 5 become 8 and 2.
  size_t length = std::min(range.length, total - location);
  m_selStart = m_rich.ByteOfUnit(location);
  m_selEnd = m_rich.ByteOfUnit(location + length);
  m_typingSet = false;
  if (LControlPeer* peer = ControlPeer()) peer->SetSelection(m_selStart, m_selEnd);
  SendKey(&kLSelectionChangedKey, false);
}

LTextRange LCocoaEditViewImpl::GetSelectionRange() const {
  LTextRange r = SelectedRange();
  // A real selection is answered as it is, and an empty text as an empty range. For a caret behind
  // "aé", at byte 3, the search goes from 2 back to 1, the start of "é", and the answer is
  // location 1, length 1.
  if (r.length > 0 || m_text.empty()) return r;
  // The character before the caret, as formatting queries read it (the first one at the start).
  size_t caret = m_selStart, from, to;
  if (caret == 0) {
    from = 0;
    to = 1;
    while (to < m_text.size() && (static_cast<unsigned char>(m_text[to]) & 0xC0) == 0x80) ++to;
  } else {
    to = caret;
    from = caret - 1;
    while (from > 0 && (static_cast<unsigned char>(m_text[from]) & 0xC0) == 0x80) --from;
  }
  size_t a = m_rich.UnitOfByte(from);
  return {a, m_rich.UnitOfByte(to) - a};
}

void LCocoaEditViewImpl::ShowSelection(LControlPeer::SelectionLook look) {
  m_showSelection = look != LControlPeer::kLSelectionHidden;
  // Hiding the selection leaves the focus look as it was last set.
  if (m_showSelection) m_selectionFocus = look == LControlPeer::kLSelectionFocused;
  if (LControlPeer* peer = ControlPeer()) peer->SetSelectionLook(look);
  SetNeedsDisplay();
}

bool LCocoaEditViewImpl::IsSelectionSameCharProperties() const {
  size_t s, e;
  // An empty selection counts as uniform. Otherwise the run found at its start has to reach to its
  // end.
  if (!ByteRange(SelectedRange(), &s, &e) || s == e) return true;
  size_t runStart, runEnd;
  return m_rich.RunAt(s, s, e, &runStart, &runEnd) && runEnd == e;
}

void LCocoaEditViewImpl::PeerCharacterClicked(size_t offset) {
  // The offset is in bytes. A click behind the last character has no attributes to ask for and
  // opens nothing.
  if (!m_enabled || offset >= m_text.size()) return;
  const std::string& link = m_rich.AttributesAt(offset).link;
  if (link.empty()) return;
  if (LURLOpener opener = LGetURLOpener()) opener(link.c_str());
}

void LCocoaEditViewImpl::PeerMouse(const LMouseEventData& event) {
  if (!m_enabled) return;
  // The press has been handled (caret, selection) once the button comes up.
  if (event.kind == kLMouseUp) m_savedValid = false;
  if (event.kind != kLMouseDown) return;
  if (event.button == 1) {
    m_savedValid = false;
    SendKey(&kLRightMouseKey, false);
    return;
  }
  LBackend* backend = LGetBackend();
  if (event.clickCount == 1) {
    // Reported once no second press came within the double-click time.
    m_resignedSincePress = false;
    // One timer goes with one Retain. A single press while a timer is already waiting starts no
    // other, so the counts stay even.
    if (backend && !m_clickTimer) {
      Retain();  // kept alive until the timer has run
      m_clickTimer = backend->AddTimer(kDoubleClickMs, this);
    }
  } else if (event.clickCount == 2) {
    // The second press came in time: the single click is called off, and its Release is made here
    // because OnTimer will not run.
    if (m_clickTimer && backend) {
      backend->CancelTimer(m_clickTimer);
      m_clickTimer = 0;
      Release();
    }
    SendKey(&kLDoubleClickKey, false);
  }
}

void LCocoaEditViewImpl::OnTimer(uint64_t) {
  m_clickTimer = 0;
  // The view may have left its window while the timer waited; then neither the focus nor the click
  // command is due.
  if (Window()) {
    // The focus comes to the view unless the user took it elsewhere since the press.
    if (!m_resignedSincePress) PeerInputFocused();
    SendKey(&kLClickKey, false);
  }
  // Gives back the Retain from PeerMouse. It stands last because it may destroy the view.
  Release();
}

int LCocoaEditViewImpl::LineCount() const {
  if (m_text.empty()) return 0;
  int lines = 1;
  // The last byte is not looked at, so a final line feed opens no further line: "a\nb\n" has 2
  // lines.
  for (size_t i = 0; i + 1 < m_text.size(); ++i)
    if (m_text[i] == '\n') ++lines;
  return lines;
}

int LCocoaEditViewImpl::CharIndexOfLine(int line) const {
  if (line <= 0) return 0;
  int seen = 0;
  for (size_t i = 0; i < m_text.size(); ++i)
    if (m_text[i] == '\n' && ++seen == line)
      return i + 1 < m_text.size() ? static_cast<int>(Utf16Units(m_text.data(), i + 1)) : 0;
  return 0;
}

int LCocoaEditViewImpl::LineOfCharIndex(int index) const {
  if (index < 0) return 0;
  int line = 0;
  size_t units = 0;
  for (size_t i = 0; i < m_text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(m_text[i]);
    if ((c & 0xC0) == 0x80) continue;
    if (units >= static_cast<size_t>(index)) return line;
    units += c >= 0xF0 ? 2 : 1;
    if (c == '\n') ++line;
  }
  // Gets here with units above the index just when the index is the second unit of a last
  // character of two units. An index at or past the end gives 0.
  return units > static_cast<size_t>(index) ? line : 0;
}

int LCocoaEditViewImpl::LineLength(int index) const {
  if (index < 0) return 0;
  size_t at = m_rich.ByteOfUnit(static_cast<size_t>(index));
  if (at >= m_text.size()) return 0;
  // The search begins before the position, so an index that stands on a line feed belongs to the
  // line which that feed ends.
  size_t feed = at > 0 ? m_text.rfind('\n', at - 1) : std::string::npos;
  size_t start = feed == std::string::npos ? 0 : feed + 1;
  size_t end = m_text.find('\n', at);
  // The line feed counts with its line: in "ab\ncd" index 0 gives 3, and index 3 gives 2.
  end = end == std::string::npos ? m_text.size() : end + 1;
  return static_cast<int>(m_rich.UnitOfByte(end) - m_rich.UnitOfByte(start));
}

int LCocoaEditViewImpl::WrappedLineCount() const {
  if (m_text.empty()) return 0;
  if (!m_wraps) return LineCount();
  // The text container is the frame less the margins and the line padding on both sides.
  constexpr double kLinePadding = 5;
  double width = Frame().width - m_leftMargin - m_rightMargin - 2 * kLinePadding;
  // Margins wider than the frame would leave a width of zero or less to wrap in.
  if (width < 1) width = 1;
  LGuiFont font;
  (void)font.CreateFont(m_font.family.c_str(), m_font.bold, m_font.italic, 0,
                        static_cast<float>(m_font.pointSize > 0 ? m_font.pointSize : kLSystemFontSize));
  LDrawTextFormat format;
  format.wrap = 1;
  // A line feed at the very end starts no line of its own.
  std::string text = m_text.back() == '\n' ? m_text.substr(0, m_text.size() - 1) : m_text;
  // The text was a lone line feed, which is one line.
  if (text.empty()) return 1;
  float w = 0, h = 0, lineW = 0, lineH = 0;
  LMeasureText(font, text.c_str(), 0, 0, static_cast<float>(width), 1e9f, format, &w, &h);
  LMeasureText(font, "X", 0, 0, static_cast<float>(width), 1e9f, format, &lineW, &lineH);
  // The height of a single "X" serves as the line height. Without a usable one the count falls
  // back to the line feeds.
  if (lineH <= 0) return LineCount();
  // Rounded to the nearest line, since the heights are floats: 59.9 over 20 is 3 lines, not 2. All
  // text is measured in the view's font, whatever the runs carry.
  return std::max(1, static_cast<int>(std::lround(h / lineH)));
}

void LCocoaEditViewImpl::SetLeftMargin(double left, double right) {
  // Both margins are checked before either is stored, so a bad value leaves the old pair in place.
  if (!std::isfinite(left) || !std::isfinite(right) || left < 0 || right < 0 || left > 10000 || right > 10000) return;
  m_leftMargin = left;
  m_rightMargin = right;
  if (LControlPeer* peer = ControlPeer()) peer->SetMargins(left, right);
  SetNeedsDisplay();
}

// ---- Links ----

namespace {

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
  size_t n = strlen(prefix);
  // The caller's position lies within the text, so the subtraction cannot wrap. The prefix must be
  // lower case, as just the text's side is mapped.
  if (text.size() - at < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
  return true;
}

bool EndsAddress(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '<' || c == '>' || c == '"'; }

}  // namespace

bool LCocoaEditViewImpl::DetectLinks() {
  if (!m_detectLinks) return false;
  struct Found {
    size_t start, end;
    std::string address;
  };
  std::vector<Found> found;
  const std::string& t = m_text;
  for (size_t i = 0; i < t.size(); ++i) {
    if (i > 0 && !EndsAddress(t[i - 1]) && t[i - 1] != '(') continue;
    const char* scheme = nullptr;
    for (const char* p : {"https://", "http://", "mailto:", "www."})
      if (StartsWithNoCase(t, i, p)) {
        scheme = p;
        break;
      }
    if (!scheme) continue;
    size_t end = i;
    while (end < t.size() && !EndsAddress(t[end])) ++end;
    // Punctuation that ends a sentence is not part of the address.
    while (end > i && strchr(".,;:!?)'", t[end - 1])) --end;
    if (end - i <= strlen(scheme)) continue;
    std::string address = t.substr(i, end - i);
    if (strcmp(scheme, "www.") == 0) address = "http://" + address;
    found.push_back({i, end, address});
    // The found address is not searched again, so the ranges in found do not overlap.
    i = end;
  }
  // Compared with the runs at the end, so that clearing links and finding the same ones again does
  // not count as a change.
  std::vector<LRichRun> before = m_rich.Runs();
  // Links found earlier go, and come back where an address still stands; links the text was
  // given (from RTF) stay as they are.
  m_rich.ChangeAttributes(0, t.size(), [](LCharAttributes& a) {
    if (a.detectedLink) {
      a.link.clear();
      a.detectedLink = false;
    }
  });
  for (const Found& f : found)
    m_rich.ChangeAttributes(f.start, f.end - f.start, [&f](LCharAttributes& a) {
      // The links found earlier were cleared just above, so a link still here without the mark was
      // given with the text and is left alone.
      if (!a.link.empty() && !a.detectedLink) return;
      a.link = f.address;
      a.detectedLink = true;
    });
  return !(m_rich.Runs() == before);
}

// ---- Formatting ----

bool LCocoaEditViewImpl::ByteRange(LTextRange range, size_t* start, size_t* end) const {
  size_t total = m_rich.UnitLength();
  // Written as a subtraction because location plus length could overflow. A range outside the text
  // is refused here, while SetSelectedRange cuts it to fit.
  if (range.location > total || range.length > total - range.location) return false;
  *start = m_rich.ByteOfUnit(range.location);
  *end = m_rich.ByteOfUnit(range.location + range.length);
  return true;
}

LCharAttributes LCocoaEditViewImpl::TypingAttributes() const {
  if (m_typingSet) return m_typing;
  LCharAttributes a = m_selStart > 0 ? m_rich.AttributesAt(m_selStart - 1) : m_rich.AttributesAt(0);
  return a;
}

template <typename F>
void LCocoaEditViewImpl::ChangeCharacters(LTextRange range, F change) {
  // With an empty range there is no text to change: the formatting is kept for the next characters
  // typed and makes no undo step.
  if (range.length == 0) {
    LCharAttributes typing = TypingAttributes();
    change(typing);
    m_typing = typing;
    m_typingSet = true;
    return;
  }
  size_t s, e;
  if (!ByteRange(range, &s, &e) || s == e) return;
  LRichText before = m_rich;
  m_rich.ChangeAttributes(s, e - s, change);
  // Making bold text bold again changes nothing, so it leaves no undo step and keeps the redo
  // steps.
  if (m_rich == before) return;
  PushUndo(std::move(before));
  m_runOpen = false;
  ShowText();
}

template <typename F>
bool LCocoaEditViewImpl::EveryRun(LTextRange range, F test) const {
  size_t s, e;
  if (!ByteRange(range, &s, &e) || s == e) return false;
  // One run that fails the test decides for the whole range, so partly bold text answers as not
  // bold.
  for (const LRichRun& run : m_rich.RunsIn(s, e - s))
    if (!test(run.attributes)) return false;
  return true;
}

void LCocoaEditViewImpl::SetBold(bool on, LTextRange range) {
  ChangeCharacters(range, [on](LCharAttributes& a) { a.bold = on; });
}

void LCocoaEditViewImpl::SetItalic(bool on, LTextRange range) {
  ChangeCharacters(range, [on](LCharAttributes& a) { a.italic = on; });
}

void LCocoaEditViewImpl::SetUnderline(bool on, LTextRange range) {
  ChangeCharacters(range, [on](LCharAttributes& a) { a.underline = on; });
}

void LCocoaEditViewImpl::SetStrikeOut(bool on, LTextRange range) {
  ChangeCharacters(range, [on](LCharAttributes& a) { a.strikeOut = on; });
}

void LCocoaEditViewImpl::SetFontSize(double points, LTextRange range) {
  // Also turns away NaN and infinity, which would otherwise reach the runs and the peer.
  if (!std::isfinite(points) || points <= 0 || points > 10000) return;
  ChangeCharacters(range, [points](LCharAttributes& a) { a.points = points; });
}

void LCocoaEditViewImpl::SetFont(const char* family, LTextRange range) {
  if (!family || !*family || !LIsValidUtf8(family, strlen(family))) return;
  std::string name = family;
  ChangeCharacters(range, [&name](LCharAttributes& a) { a.family = name; });
}

void LCocoaEditViewImpl::SetFontColor(const LRichColor* color, LTextRange range) {
  if (range.length == 0) {
    ChangeCharacters(range, [color](LCharAttributes& a) {
      a.hasColor = color != nullptr;
      a.color = color ? *color : LRichColor();
    });
    return;
  }
  // Read before the change, since afterwards the range would answer with the new colour. It is the
  // colour of the first character.
  LRichColor previous = GetFontColorForRange(range);
  LRichColor next = color ? *color : LRichColor();
  size_t undoSteps = m_undo.size();
  ChangeCharacters(range, [next](LCharAttributes& a) {
    a.hasColor = true;
    a.color = next;
  });
  // The owner hears of a new colour as of a change of the text.
  if (!(previous == next) && m_undo.size() != undoSteps) ReportChange();
}

void LCocoaEditViewImpl::SetBackColor(const LRichColor* color, LTextRange range) {
  ChangeCharacters(range, [color](LCharAttributes& a) {
    a.hasBackground = color != nullptr;
    a.background = color ? *color : LRichColor();
  });
}

bool LCocoaEditViewImpl::GetBoldForRange(LTextRange range) const {
  if (range.length == 0) return TypingAttributes().bold;
  return EveryRun(range, [](const LCharAttributes& a) { return a.bold; });
}

bool LCocoaEditViewImpl::GetItalicForRange(LTextRange range) const {
  if (range.length == 0) return TypingAttributes().italic;
  return EveryRun(range, [](const LCharAttributes& a) { return a.italic; });
}

bool LCocoaEditViewImpl::GetUnderlineForRange(LTextRange range) const {
  if (range.length == 0) return TypingAttributes().underline;
  return EveryRun(range, [](const LCharAttributes& a) { return a.underline; });
}

double LCocoaEditViewImpl::GetFontSizeForRange(LTextRange range) const {
  double viewSize = m_font.pointSize > 0 ? m_font.pointSize : kLSystemFontSize;
  if (range.length == 0) {
    double points = TypingAttributes().points;
    return points > 0 ? points : viewSize;
  }
  size_t s, e;
  if (!ByteRange(range, &s, &e)) return 0;
  // The first character speaks for the whole range, unlike bold or the font family, where all runs
  // are asked. A run without a size of its own shows the view's size.
  double points = m_rich.AttributesAt(s).points;
  return points > 0 ? points : viewSize;
}

LRichColor LCocoaEditViewImpl::GetFontColorForRange(LTextRange range) const {
  size_t s, e;
  // The offsets are filled in for a range with a length; an empty one goes by the typing
  // attributes and does not use them.
  if (range.length > 0 && !ByteRange(range, &s, &e)) return LRichColor();
  const LCharAttributes a = range.length == 0 ? TypingAttributes() : m_rich.AttributesAt(s);
  return a.hasColor ? a.color : LRichColor();
}

bool LCocoaEditViewImpl::GetBackColorForRange(LTextRange range, LRichColor* color) const {
  size_t s, e;
  if (range.length > 0 && !ByteRange(range, &s, &e)) return false;
  const LCharAttributes a = range.length == 0 ? TypingAttributes() : m_rich.AttributesAt(s);
  if (color) *color = a.background;
  return a.hasBackground;
}

bool LCocoaEditViewImpl::GetFontForRange(LTextRange range, char* family) const {
  if (!family) return false;
  // The buffer is emptied first, so a caller who ignores a false answer still finds a closed
  // string. It must have room for 260 bytes.
  family[0] = 0;
  // A run without a family of its own shows the view's font.
  std::string viewFamily = m_font.family.empty() ? kLSystemFontFamily : m_font.family;
  auto familyOf = [&viewFamily](const LCharAttributes& a) { return a.family.empty() ? viewFamily : a.family; };
  std::string name;
  if (range.length == 0) {
    name = familyOf(TypingAttributes());
  } else {
    size_t s, e;
    if (!ByteRange(range, &s, &e)) return false;
    std::vector<LRichRun> runs = m_rich.RunsIn(s, e - s);
    if (runs.empty()) return false;
    name = familyOf(runs[0].attributes);
    for (const LRichRun& run : runs)
      if (familyOf(run.attributes) != name) return false;
  }
  LCopyUtf8Truncated(family, name.c_str(), 260);
  return true;
}

// ---- Paragraphs ----

namespace {

// Negative values pass, as long as they are not below -10000; NaN and infinity do not.
bool ParagraphValue(float v) { return std::isfinite(v) && std::fabs(v) <= 10000; }

}  // namespace

// The paragraphs [*first, *last] that the range touches; false when the range lies outside the
// text or its paragraph range is empty (an empty text, a caret after a final line feed).
static bool ParagraphsOf(const LRichText& rich, size_t s, size_t e, size_t* first, size_t* last) {
  *first = rich.ParagraphOf(s);
  *last = e > s ? rich.ParagraphOf(e - 1) : *first;
  // The last paragraph was taken from the byte before the range's end, so a range that stops right
  // behind a line feed does not touch the paragraph after it.
  size_t ps, pe, ls, le;
  rich.ParagraphBounds(*first, &ps, &pe);
  rich.ParagraphBounds(*last, &ls, &le);
  return le > ps;
}

template <typename F>
void LCocoaEditViewImpl::ChangeParagraphs(LTextRange range, F change) {
  size_t s, e, first, last;
  if (!ByteRange(range, &s, &e) || !ParagraphsOf(m_rich, s, e, &first, &last)) return;
  LRichText before = m_rich;
  // Each paragraph keeps its other attributes; only the one value changes.
  for (size_t i = first; i <= last; ++i) change(m_rich.Paragraph(i));
  // Paragraphs that had the value already leave no undo step, as with characters. An empty range
  // changes the paragraph the caret stands in.
  if (m_rich == before) return;
  PushUndo(std::move(before));
  m_runOpen = false;
  ShowText();
}

const LParagraphAttributes* LCocoaEditViewImpl::FirstParagraph(LTextRange range) const {
  size_t s, e, first, last;
  if (!ByteRange(range, &s, &e) || !ParagraphsOf(m_rich, s, e, &first, &last)) return nullptr;
  // Points into m_rich, so it must not be kept across a change of the text. Null when the range
  // lies outside the text.
  return &m_rich.Paragraph(first);
}

void LCocoaEditViewImpl::SetParagraphPoints(float LParagraphAttributes::*member, float points, LTextRange range) {
  // The member pointer names the one value to set, so indent and spacing share the range check and
  // the undo handling. A value out of bounds changes nothing.
  if (ParagraphValue(points)) ChangeParagraphs(range, [member, points](LParagraphAttributes& p) { p.*member = points; });
}

float LCocoaEditViewImpl::ParagraphPoints(float LParagraphAttributes::*member, LTextRange range) const {
  const LParagraphAttributes* p = FirstParagraph(range);
  // No paragraph reads as 0, the same as one whose value is 0.
  return p ? p->*member : 0;
}

void LCocoaEditViewImpl::SetFirstLineHeadIndent(float points, LTextRange range) {
  SetParagraphPoints(&LParagraphAttributes::firstLineIndent, points, range);
}

float LCocoaEditViewImpl::GetFirstLineHeadIndent(LTextRange range) const {
  return ParagraphPoints(&LParagraphAttributes::firstLineIndent, range);
}

void LCocoaEditViewImpl::SetParagraphSpaceBefore(float points, LTextRange range) {
  SetParagraphPoints(&LParagraphAttributes::spaceBefore, points, range);
}

float LCocoaEditViewImpl::GetParagraphSpaceBefore(LTextRange range) const {
  return ParagraphPoints(&LParagraphAttributes::spaceBefore, range);
}

void LCocoaEditViewImpl::SetParagraphSpaceAfter(float points, LTextRange range) {
  SetParagraphPoints(&LParagraphAttributes::spaceAfter, points, range);
}

float LCocoaEditViewImpl::GetParagraphSpaceAfter(LTextRange range) const {
  return ParagraphPoints(&LParagraphAttributes::spaceAfter, range);
}

void LCocoaEditViewImpl::SetAlignmentX(int alignment, LTextRange range) {
  // Anything but 1 and 2 becomes 0, left; GetAlignmentX reads a paragraph's stored value the same
  // way.
  int value = alignment == 1 || alignment == 2 ? alignment : 0;
  ChangeParagraphs(range, [value](LParagraphAttributes& p) { p.alignment = value; });
}

int LCocoaEditViewImpl::GetAlignmentX(LTextRange range) const {
  const LParagraphAttributes* p = FirstParagraph(range);
  return p && (p->alignment == 1 || p->alignment == 2) ? p->alignment : 0;
}
