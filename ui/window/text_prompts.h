#pragma once
// The small dialogs that ask for one value: a one-line text prompt (LPromptForText) and the entry
// dialog (LEntryDialog), an editable combo box or a fixed pull-down list whose choices can come
// from the remembered entries of ui/controls/history.h. Both run modally over the owner view's
// top-level window, centred over it; the modal menu lock holds meanwhile. Texts are UTF-8, in the
// caller's strings or 260-byte buffers, and at most 259 bytes; Cancel leaves them unchanged.
//
// Main thread only.

#include <string>
#include <vector>

#include "ui/window/window.h"

class LCocoaView;

class LTextPromptDialog : public LDialogBase {
 public:
  enum { kLabelId = 101, kInputId = 102 };
  // References to the caller's texts; nothing is copied until OK. label null: the title and a
  // colon; helpTopic null: no Help button; placeholder may be null.
  LTextPromptDialog(std::string* text, const char* title, const char* label, const char* helpTopic,
                    const char* placeholder, const char* okCaption);
  ~LTextPromptDialog() = default;
  // True when ended with OK; the text then holds the entered text.
  bool Run(LCocoaView* ownerView);

  void OnCreate() override;
  bool OnOK() override;
  bool CanClose() override { return true; }
  void RelayoutForClientSize(int widthPixels, int heightPixels) override;

 private:
  std::string* m_text;
  const char* m_title;
  const char* m_label;
  const char* m_helpTopic;
  const char* m_placeholder;
  const char* m_okCaption;
};

// The prompt: typical uses "Enter New Column Name" with "Enter new column name:", "Find Credit
// Note" with "Enter the search term here:".
bool LPromptForText(std::string* text, const char* title, LCocoaView* ownerView, const char* label,
                    const char* helpTopic, const char* placeholder, const char* okCaption);
bool LPromptForText(char* text, const char* title, LCocoaView* ownerView, const char* label, const char* helpTopic,
                    const char* placeholder, const char* okCaption);

class LEntryDialog : public LDialogBase {
 public:
  enum { kLabelId = 101, kPullDownId = 103, kComboBoxId = 104 };
  LEntryDialog() = default;
  ~LEntryDialog() = default;

  // text is the first choice in and the result out (a buffer: 260 bytes). The choices: the remembered
  // entries of historySection when given (which OK then updates), else the null-ended fixed list
  // (not owned), else m_ownedList. editable: a combo box (any text), else a pull-down list.
  // label null: the title; helpTopic null: "index".
  void Set(std::string* text, const char* historySection, const char* const* fixedList, const char* title,
           const char* label, bool editable, const char* helpTopic);
  void Set(char* text, const char* historySection, const char* const* fixedList, const char* title, const char* label,
           bool editable, const char* helpTopic);
  // True when ended with OK.
  bool DoModal(LCocoaView* ownerView);

  void OnCreate() override;
  bool OnOK() override;
  bool CanClose() override { return true; }

  // Choices kept by the dialog, used when there is neither a history nor a fixed list; the first
  // may be an empty text (an empty choice).
  std::vector<std::string> m_ownedList;
  bool m_editable = false;

 private:
  std::string* m_text = nullptr;
  // The caller's buffer of the buffer form, and the text the dialog keeps for it.
  char* m_buffer = nullptr;
  std::string m_bufferText;
  const char* m_historySection = nullptr;
  const char* const* m_fixedList = nullptr;
  const char* m_title = "";
  const char* m_label = nullptr;
  const char* m_helpTopic = nullptr;
};
