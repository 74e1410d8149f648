#pragma once
// The Custom Reports window: one report form at a time, chosen at the top with the report period;
// its fields with their results at the left and the evaluated report text at the right, which
// turns into the editable report text in edit mode. The tool bar creates, edits, deletes,
// imports and exports forms and previews, prints, saves as PDF, e-mails and faxes the evaluated
// text. Field changes are saved when another form is loaded, before export and import and on
// closing with the close button (after asking); text changes in edit mode at once.
//
// Main thread only.

#include <string>

#include "foundation/text/list_sorter.h"
#include "reports/forms/template_report.h"
#include "ui/window/tool_window.h"

class LProfile;

namespace LCustomReportIds {
enum : int {
  kCmdNew = 1001,
  kCmdEdit = 1002,
  kCmdDelete = 1003,
  kCmdImport = 1004,
  kCmdExport = 1005,
  kCmdPreview = 1011,
  kCmdPrint = 1012,
  kCmdSavePdf = 1013,
  kCmdEmail = 1014,
  kCmdFax = 1015,
  kFormLabel = 1021,
  kForm = 1022,
  kRename = 1023,
  kPeriodLabel = 1024,
  kPeriod = 1025,
  kStartLabel = 1026,
  kStart = 1027,
  kEndLabel = 1028,
  kEnd = 1029,
  kFieldGroup = 1040,
  kFields = 1041,
  kAddField = 1042,
  kEditField = 1043,
  kDeleteField = 1044,
  kTextGroup = 1050,
  kText = 1051,
  kEditMode = 1052,
  kCmdFormChosen = 1101,
  kCmdPeriodChosen = 1102,
  kCmdDateChanged = 1103,
  kCmdFieldSelected = 1104,
  kCmdTextChanged = 1105,
};
}

class TemplateReportWindow : public LToolbarWindow {
 public:
  explicit TemplateReportWindow(LProfile& profile);
  // Runs the window modally over the owner's window.
  void Run(LWindow* owner);

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  void OnResize(int width, int height) override;
  void UpdateCommandStates() override;
  // The close button: asks whether to save a modified form; the window always closes.
  bool CanClose() override;

  LTemplateReport& Form() { return m_form; }
  bool InEditMode() const { return m_editMode; }

 private:
  void FillChooser();
  void LoadChosen();
  void Refresh();
  void ApplyPeriod();
  void SetEditMode(bool on);
  void TakeOverText();
  void SaveIfModified();
  // Saves a modified form; a failure is told (why a form that may not be saved is not, once).
  void SaveChanges();
  void SelectForm(const char* name);
  std::string ChosenName();

  void NewForm();
  void DeleteForm();
  void ExportForm();
  void ImportForm();
  void RenameForm();
  void EditField(bool adding);
  void DeleteFields();
  void Output(int command);

  LProfile& m_business;
  LTemplateReport m_form;
  bool m_editMode = false;
  bool m_filling = false;  // the controls are being filled: their change commands do nothing
  bool m_toldUnsavable = false;  // the form loaded may not be saved, and the user was told
  LListViewSorter m_sorter;
};

// Runs the Custom Reports window for the business over owner.
void ShowCustomReportsWindow(LWindow* owner, LProfile& profile);
