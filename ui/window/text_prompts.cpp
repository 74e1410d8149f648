// The text prompt, then the entry dialog.
#include "ui/window/text_prompts.h"

#include <cstdio>

#include "foundation/text/unicode.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_cell.h"
#include "ui/controls/controls.h"
#include "ui/controls/history.h"
#include "ui/window/window.h"

namespace {

// The rows both dialogs share: a top margin, the label, then the input at least 1.23 character
// heights high, each between margins of two character widths.
void LabelAndInputRows(LWindow* w, LGUILayoutRootTableTemplate<LWindow>& root, int labelId, int inputId) {
  const double cw = w->m_charWidthPixels, ch = w->m_charHeightPixels;
  const int margin = LRoundHalfUp(2 * cw), row = LRoundHalfUp(1.23 * ch);
  root.BeginForWindow(w);
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(-1, margin, LRoundHalfUp(0.94 * ch)));
  for (int id : {labelId, inputId}) {
    root.BeginRow();
    root.Add(new LGUILayoutControlElement(-1, margin, row));
    root.Add(new LGUILayoutControlElement(id, LRoundHalfUp(30 * cw), row, 100, 0));
    root.Add(new LGUILayoutControlElement(-1, margin, row));
  }
  root.Finish(w);
}

}  // namespace

// ---- The text prompt ----

LTextPromptDialog::LTextPromptDialog(std::string* text, const char* title, const char* label, const char* helpTopic,
                                     const char* placeholder, const char* okCaption)
    : m_text(text),
      m_title(title ? title : ""),
      m_label(label),
      m_helpTopic(helpTopic),
      m_placeholder(placeholder),
      m_okCaption(okCaption && *okCaption ? okCaption : "OK") {}

bool LTextPromptDialog::Run(LCocoaView* ownerView) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, m_title, 480, 125,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         LCreateLayoutStaticText(w, kLabelId, "Put your text here:");
                         LCreateLayoutTextInput(w, kInputId, LEditFlags());
                         LabelAndInputRows(w, static_cast<LTextPromptDialog*>(w)->m_layout, kLabelId, kInputId);
                         if (withStandardButtons) LCreateStandardButtons(w);
                       },
                       false);
  CreateFromTemplate(t);
  return RunModal(LWindowOfView(ownerView), kLPlaceOverOwner);
}

void LTextPromptDialog::OnCreate() {
  if (m_label) {
    LSetControlText(this, kLabelId, m_label);
  } else {
    char label[260];
    snprintf(label, sizeof label, "%s:", m_title);
    LSetControlText(this, kLabelId, label);
  }
  if (m_placeholder) LSetControlPrompt(this, kInputId, m_placeholder);
  LSetControlText(this, kInputId, m_text ? m_text->c_str() : "");
  LFocusControl(this, kInputId);
  LSetButtonText(this, kLCmdOK, m_okCaption);
  PlaceOverOwner();
}

void LTextPromptDialog::RelayoutForClientSize(int widthPixels, int heightPixels) {
  if (!m_helpTopic) LShowControl(this, kLCmdHelp, false);
  LDialogBase::RelayoutForClientSize(widthPixels, heightPixels);
}

bool LTextPromptDialog::OnOK() {
  if (m_text) *m_text = LControlText(this, kInputId);
  return true;
}

bool LPromptForText(std::string* text, const char* title, LCocoaView* ownerView, const char* label,
                    const char* helpTopic, const char* placeholder, const char* okCaption) {
  LTextPromptDialog dialog(text, title, label, helpTopic, placeholder, okCaption);
  return dialog.Run(ownerView);
}

bool LPromptForText(char* text, const char* title, LCocoaView* ownerView, const char* label, const char* helpTopic,
                    const char* placeholder, const char* okCaption) {
  std::string typed = text ? text : "";
  if (!LPromptForText(text ? &typed : nullptr, title, ownerView, label, helpTopic, placeholder, okCaption)) return false;
  if (text) LCopyUtf8Truncated(text, typed.c_str(), kLControlTextSize);
  return true;
}

// ---- The entry dialog ----

void LEntryDialog::Set(char* text, const char* historySection, const char* const* fixedList, const char* title,
                       const char* label, bool editable, const char* helpTopic) {
  m_bufferText = text ? text : "";
  Set(text ? &m_bufferText : nullptr, historySection, fixedList, title, label, editable, helpTopic);
  m_buffer = text;
}

void LEntryDialog::Set(std::string* text, const char* historySection, const char* const* fixedList,
                       const char* title, const char* label, bool editable, const char* helpTopic) {
  m_text = text;
  m_buffer = nullptr;
  m_historySection = historySection;
  m_fixedList = fixedList;
  m_title = title ? title : "";
  m_label = label;
  m_editable = editable;
  m_helpTopic = helpTopic ? helpTopic : "index";
}

bool LEntryDialog::DoModal(LCocoaView* ownerView) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, m_title, 400, 125,
                       [](LWindow* w, int, int, bool withStandardButtons) {
                         auto* dialog = static_cast<LEntryDialog*>(w);
                         LCreateLayoutStaticText(w, kLabelId, "Put your text here:");
                         // Only the control in use is made.
                         const int input = dialog->m_editable ? kComboBoxId : kPullDownId;
                         if (dialog->m_editable)
                           LCreateLayoutComboBox(w, kComboBoxId);
                         else
                           LCreateLayoutPullDown(w, kPullDownId);
                         LabelAndInputRows(w, dialog->m_layout, kLabelId, input);
                         if (withStandardButtons) LCreateStandardButtons(w);
                       },
                       false);
  CreateFromTemplate(t);
  return RunModal(LWindowOfView(ownerView), kLPlaceOverOwner);
}

void LEntryDialog::OnCreate() {
  LSetControlText(this, kLabelId, m_label ? m_label : m_title);
  const bool hasText = m_text && !m_text->empty();
  if (m_editable) {
    if (m_historySection) {
      LComboBoxLoadHistory(this, kComboBoxId, m_historySection);
    } else if (m_fixedList) {
      for (const char* const* entry = m_fixedList; *entry; ++entry) LComboBoxAddItem(this, kComboBoxId, *entry);
    } else {
      for (const std::string& entry : m_ownedList) LComboBoxAddItem(this, kComboBoxId, entry.c_str());
    }
    if (hasText) {
      int index = LComboBoxFindItem(this, kComboBoxId, m_text->c_str());
      if (index >= 0) LComboBoxSelect(this, kComboBoxId, index);
    }
    LFocusControl(this, kComboBoxId);
  } else {
    if (m_historySection) {
      LPullDownLoadHistory(this, kPullDownId, m_historySection);
    } else if (m_fixedList) {
      LPullDownAddItems(this, kPullDownId, m_fixedList);
    } else {
      for (const std::string& entry : m_ownedList) LPullDownAddItem(this, kPullDownId, entry.c_str());
    }
    if (hasText) LPullDownSelectText(this, kPullDownId, m_text->c_str());
  }
  PlaceOverOwner();
}

bool LEntryDialog::OnOK() {
  if (m_historySection) {
    if (m_editable)
      LComboBoxSaveHistory(this, kComboBoxId, m_historySection);
    else
      LPullDownSaveHistory(this, kPullDownId, m_historySection);
  }
  if (!m_text) return true;
  *m_text = m_editable ? LComboBoxText(this, kComboBoxId) : LPullDownSelectedText(this, kPullDownId);
  if (m_buffer) LCopyUtf8Truncated(m_buffer, m_text->c_str(), kLControlTextSize);
  return true;
}
