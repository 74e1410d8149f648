// The edit view: creation from the flags, text set and read by code, the checks of the user's
// proposals, change and focus reports, clicks, and line queries.
#include "platform/cocoa/edit_view.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "foundation/text/unicode.h"
#include "platform/backend/backend.h"
#include "platform/backend/view_peer.h"
#include "platform/cocoa/field_editor.h"
#include "platform/cocoa/scroll_view.h"
#include "platform/cocoa/window.h"
#include "platform/cocoa/window_object.h"

const char kLTextLimitKey = 0;
const char kLDoubleClickKey = 0;
const char kLSelectionChangedKey = 0;

namespace {

// UTF-16 code units of n bytes of UTF-8: one per character, two for those beyond the BMP.
size_t Utf16Units(const char* text, size_t n) {
  size_t units = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

// What an edit may bring in: well-formed UTF-8 without control characters other than tab and
// line feed (a carriage return, alone or before a line feed, becomes one line feed); in single-
// line mode line feeds become blanks.
std::string CleanText(const char* utf8, bool singleLine) {
  std::string out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
  while (*p) {
    unsigned char c = *p;
    if (c < 0x80) {
      if (c == '\r' && p[1] == '\n') {
        ++p;
        continue;
      }
      if (c == '\n' || c == '\r')
        out += singleLine ? ' ' : '\n';
      else if (c == '\t' || (c >= 0x20 && c != 0x7F))
        out += static_cast<char>(c);
      ++p;
      continue;
    }
    char32_t code;
    int len = LDecodeUtf8Char(reinterpret_cast<const char*>(p), &code);
    if (len && code > 0x9F) out.append(reinterpret_cast<const char*>(p), len);
    p += len ? len : 1;
  }
  return out;
}

// ASCII case mapping keeps every other character as it is: the byte offsets the peer knows stay
// the offsets of the model.
std::string Filtered(const std::string& text, bool upper, bool lower, bool digits) {
  std::string out;
  for (char ch : text) {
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
  m_alignment = flags.alignment >= 0 && flags.alignment <= 2 ? flags.alignment : 0;
  if (LControlPeer* peer = ControlPeer()) {
    bool horizontal = f[kLEditViewHScroller] || m_singleLine;
    peer->SetScrollers(horizontal, f[kLEditViewVScroller] && !m_singleLine);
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
  return c && c->Kind() == kLControlTextView ? static_cast<LCocoaEditViewImpl*>(c) : nullptr;
}

void LCocoaEditViewImpl::SetText(const char* utf8) {
  LCocoaControl::SetText(CleanText(utf8, m_singleLine).c_str());
  m_undo.clear();
  m_redo.clear();
  m_runOpen = false;
  // Set by code: a plain view without the focus keeps quiet, as the platform's text view does.
  if (HasFocus() || m_richText) ReportChange();
}

void LCocoaEditViewImpl::SetInt(int value) {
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
  if (command < 0 && fallback) command = Superview() && Superview()->IsScrollView() ? Superview()->Tag() : Tag();
  if (command < 0) return false;
  SendCommand(command, m_window);
  return true;
}

void LCocoaEditViewImpl::ReportChange() {
  if (m_reporting) return;
  m_textChanged = true;
  m_reporting = true;
  // A bubble tip at another control goes once this text changes, as with text inputs.
  if (m_window) {
    int target = m_window->BubbleTipTarget();
    int own = Superview() ? Superview()->Tag() : Tag();
    if (target != -1 && target != own) m_window->HideBubbleTip();
  }
  SendKey(&kLTextChangedKey, true);
  m_reporting = false;
}

const char* LCocoaEditViewImpl::PeerTextProposed(size_t start, size_t length, const char* utf8) {
  if (!m_enabled || m_readOnly || IsHiddenOrHasHiddenAncestor()) return nullptr;
  if (start > m_text.size()) start = m_text.size();
  if (length > m_text.size() - start) length = m_text.size() - start;
  std::string replacement = Filtered(CleanText(utf8, m_singleLine), m_upper, m_lower, m_digits);
  size_t units = Utf16Units(m_text.data(), m_text.size()) - Utf16Units(m_text.data() + start, length) +
                 Utf16Units(replacement.data(), replacement.size());
  if (units >= m_maxLength) {
    SendKey(&kLTextLimitKey, false);
    return nullptr;
  }
  // Typing on at the end of the last insertion, or deleting backwards from the start of the last
  // deletion, goes on with the same undo step.
  bool typingOn = length == 0 && !replacement.empty() && m_editRemoved == 0 && start == m_editStart + m_editInserted;
  bool deletingOn = replacement.empty() && m_editInserted == 0 && length > 0 && start + length == m_editStart;
  m_pendingContinues = m_runOpen && (typingOn || deletingOn);
  m_editStart = start;
  m_editRemoved = length;
  m_editInserted = replacement.size();
  m_answer = std::move(replacement);
  return m_answer.c_str();
}

void LCocoaEditViewImpl::ReplaceFromUndo(std::vector<std::string>& from, std::vector<std::string>& to) {
  if (from.empty() || !m_enabled || m_readOnly) return;
  to.push_back(m_text);
  std::string text = std::move(from.back());
  from.pop_back();
  LCocoaControl::SetText(text.c_str());
  m_runOpen = false;
  ReportChange();
}

void LCocoaEditViewImpl::Undo() { ReplaceFromUndo(m_undo, m_redo); }

void LCocoaEditViewImpl::Redo() { ReplaceFromUndo(m_redo, m_undo); }

void LCocoaEditViewImpl::PeerTextEdited(const char* utf8) {
  if (!m_enabled || m_readOnly) {
    // The screen shows what the model refused: put the model's text back.
    if (LControlPeer* peer = ControlPeer()) peer->SetText(m_text.c_str());
    return;
  }
  std::string text = CleanText(utf8, m_singleLine);
  if (text == m_text) return;
  if (!m_pendingContinues || m_undo.empty()) {
    m_undo.push_back(m_text);
    if (m_undo.size() > kUndoSteps) m_undo.erase(m_undo.begin());
  }
  m_redo.clear();
  m_runOpen = true;
  m_pendingContinues = false;
  m_text = std::move(text);
  ReportChange();
}

void LCocoaEditViewImpl::PeerInputFocused() {
  LCocoaWindow* w = Window();
  if (w && w->FirstResponder() != this && m_enabled) w->MakeFirstResponder(this);
}

void LCocoaEditViewImpl::DidBecomeFirstResponder() { SendKey(&kLFocusKey, false); }

void LCocoaEditViewImpl::DidResignFirstResponder() { SendKey(&kLEndEditingKey, false); }

void LCocoaEditViewImpl::PeerMouse(const LMouseEventData& event) {
  if (event.kind != kLMouseDown || !m_enabled) return;
  if (event.button == 1) {
    SendKey(&kLRightMouseKey, false);
    return;
  }
  LBackend* backend = LGetBackend();
  if (event.clickCount == 1) {
    // Reported once no second press came within the double-click time.
    if (backend && !m_clickTimer) {
      Retain();  // kept alive until the timer has run
      m_clickTimer = backend->AddTimer(kDoubleClickMs, this);
    }
  } else if (event.clickCount == 2) {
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
  if (Window()) {
    PeerInputFocused();
    SendKey(&kLClickKey, false);
  }
  Release();
}

int LCocoaEditViewImpl::LineCount() const {
  if (m_text.empty()) return 0;
  int lines = 1;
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
  return units > static_cast<size_t>(index) ? line : 0;
}
