// The Select Template dialog (its list, Delete Template, Load), then the Name Template dialog.
#include "windows/ledger/template_dialogs.h"

#include <string>

#include "business/context/operation_outcome.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "ui/window/window_services.h"

namespace {

namespace T = LTemplateDialogIds;

int TemplateDialogsPx(LWindow* w, int points) { return static_cast<int>(points * w->GetBackingScaleFactor() + 0.5); }

const LVColDynamicGlobal kTemplateColumns[] = {{"Template", 14, 0, true}, {nullptr, 0, 0, false}};

class LSelectTemplateDlg : public LDialogBase {
 public:
  LSelectTemplateDlg(const LProfile& profile, LTemplateTable table, LShortString& name)
      : m_business(profile), m_table(table), m_name(name) {
    m_name.Clear();
  }

  static void Layout(LWindow* w, int x, int y, bool withStandardButtons) {
    LCreateGroupBox(w, T::kSelectGroup, "Select template", {TemplateDialogsPx(w, x + 18), TemplateDialogsPx(w, y + 14), TemplateDialogsPx(w, 444), TemplateDialogsPx(w, 412)});
    LCreateListView(w, T::kSelectList, LListFlags{{true, false, false, false, true}},
                    {TemplateDialogsPx(w, x + 30), TemplateDialogsPx(w, y + 40), TemplateDialogsPx(w, 418), TemplateDialogsPx(w, 340)});
    LCreateButton(w, T::kDeleteTemplate, "Delete Template", {TemplateDialogsPx(w, x + 30), TemplateDialogsPx(w, y + 390), TemplateDialogsPx(w, 418), TemplateDialogsPx(w, 21)});
    if (!withStandardButtons) return;
    LCreateHelpButton(w, x + 18, y + 436);
    LCreateCancelButton(w, x + 248, y + 436, 100);
    LCreateOKButton(w, x + 362, y + 436, 100);
  }

  void OnCreate() override {
    SetHelpTopic("templatesel");
    LSetButtonText(this, kLCmdOK, "Load");
    LListViewSetColumns(this, T::kSelectList, kTemplateColumns, nullptr);
    LListViewSetDoubleClickCommand(this, T::kSelectList, kLCmdOK);
    LListViewSetSelectionCommand(this, T::kSelectList, T::kCmdSelection);
    FillList();
  }

  void FillList() {
    LListViewDeleteAllRows(this, T::kSelectList);
    LStringList names;
    ListTransactionTemplates(m_business, m_table, names);
    for (uint64_t i = 0; i < names.Count(); ++i) LListViewAddRow(this, T::kSelectList, names[i], nullptr);
    UpdateCommandStates();
  }

  void UpdateCommandStates() override {
    const bool one = LListViewGetSelectedCount(this, T::kSelectList) == 1;
    LEnableControl(this, kLCmdOK, one);
    LEnableControl(this, T::kDeleteTemplate, one);
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == T::kCmdSelection) {
      UpdateCommandStates();
      return;
    }
    if (command != T::kDeleteTemplate) {
      LDialogBase::OnCommand(command, extraDetail);
      return;
    }
    const std::string name = Selected();
    if (name.empty()) return;
    const std::string question =
        "Are you sure you want to permanently delete the template \"" + name + "\"?";
    if (!AskWithTwoButtons(m_view, question.c_str(), "Delete Template", "Delete", "Cancel")) return;
    if (!DeleteTransactionTemplate(m_business, m_table, name.c_str()))
      LShowErrorMessage(this, "The template could not be deleted.");
    FillList();
  }

  bool OnOK() override {
    const std::string name = Selected();
    if (name.empty()) {
      LShowBubbleTip(this, T::kSelectList, "Please select the template to use.");
      return false;
    }
    m_name = name.c_str();
    return true;
  }


 private:
  std::string Selected() {
    const int row = LListViewGetSelectedRow(this, T::kSelectList);
    if (row < 0) return "";
    return LListViewItemText(this, T::kSelectList, row, 0);
  }

  const LProfile& m_business;
  LTemplateTable m_table;
  LShortString& m_name;
};

class LNameTemplateDlg : public LDialogBase {
 public:
  LNameTemplateDlg(const LProfile& profile, LTemplateTable table, LShortString& name)
      : m_business(profile), m_table(table), m_name(name) {
    m_name.Clear();
  }

  static void Layout(LWindow* w, int x, int y, bool withStandardButtons) {
    LCreateStaticText(w, T::kNameLabel, "Name:", {TemplateDialogsPx(w, x + 18), TemplateDialogsPx(w, y + 16), TemplateDialogsPx(w, 116), TemplateDialogsPx(w, 21)});
    LCreateTextInput(w, T::kName, "", {TemplateDialogsPx(w, x + 142), TemplateDialogsPx(w, y + 14), TemplateDialogsPx(w, 320), TemplateDialogsPx(w, 22)});
    LCreateSeparator(w, kLSeparatorId, {TemplateDialogsPx(w, x + 18), TemplateDialogsPx(w, y + 46), TemplateDialogsPx(w, 444), 1});
    if (!withStandardButtons) return;
    LCreateHelpButton(w, x + 18, y + 62);
    LCreateCancelButton(w, x + 248, y + 62, 100);
    LCreateOKButton(w, x + 362, y + 62, 100);
  }

  void OnCreate() override {
    SetHelpTopic("templatename");
    if (!m_name.IsEmpty()) LSetControlText(this, T::kName, m_name.c_str());
    LFocusControl(this, T::kName);
  }

  bool OnOK() override {
    std::string typed = LControlText(this, T::kName);
    LAnswers answers;
    LShortString name;
    for (int round = 0; round < 2; ++round) {
      const LOperationOutcome outcome = LCheckTemplateName(m_business, m_table, typed.c_str(), answers, name);
      if (outcome.kind == LOutcomeKind::kSaved) {
        m_name = name;
        return true;
      }
      if (outcome.kind == LOutcomeKind::kRefused) {
        LShowBubbleTip(this, T::kName, outcome.message.c_str());
        return false;
      }
      if (outcome.kind != LOutcomeKind::kQuestion) return false;
      // "Cancel" keeps the dialog open with the typed name.
      if (!AskWithTwoButtons(m_view, outcome.message.c_str(), outcome.title.c_str(), outcome.yesButton.c_str(),
                             outcome.noButton.c_str()))
        return false;
      answers.Set(outcome.question, true);
    }
    return false;
  }


 private:
  const LProfile& m_business;
  LTemplateTable m_table;
  LShortString& m_name;
};

}  // namespace

bool RunSelectTemplateDialog(LWindow* owner, const LProfile& profile, LTemplateTable table, LShortString& name) {
  LSelectTemplateDlg dialog(profile, table, name);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Select Template", 480, 473, &LSelectTemplateDlg::Layout, false);
  return dialog.DoModal(owner ? owner->m_view : nullptr, t) && !name.IsEmpty();
}

bool RunNameTemplateDialog(LWindow* owner, const LProfile& profile, LTemplateTable table, LShortString& name) {
  LNameTemplateDlg dialog(profile, table, name);
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Name Template", 480, 99, &LNameTemplateDlg::Layout, false);
  return dialog.DoModal(owner ? owner->m_view : nullptr, t) && !name.IsEmpty();
}
