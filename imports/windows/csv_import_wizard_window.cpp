// The CSV import wizard's pages: the file with its open panel, the match list whose header cells
// choose a column, the first data row and the import run in the progress window, the results.
#include "imports/windows/csv_import_wizard_window.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "imports/contact_csv.h"
#include "imports/csv_import.h"
#include "imports/csv_import_wizard.h"
#include "imports/document_csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "ui/layout/field_rows.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/wizard.h"

namespace {

namespace C = LCsvWizardIds;

// Shows a wizard answer: a bubble tip at the control without a title, a message box with one.
void ShowAnswer(LWindow* page, int control, const LCsvWizardAnswer& answer) {
  if (answer.title.empty()) {
    // The focus goes to the control first, so the user can correct the entry the tip speaks of.
    LFocusControl(page, control);
    LShowBubbleTip(page, control, answer.message.c_str(), 2, nullptr);
  } else {
    LShowErrorBox(page, answer.message.c_str(), answer.title.c_str());
  }
}

// ---- File page ----

class LCsvFilePage : public LWizardPage {
 public:
  explicit LCsvFilePage(LCsvImportWizardModel& model) : m_model(model) {}

  static void Layout(LWindow* w, int, int, bool) {
    LFieldTextRow(w, C::kPathLabel, "CSV file:", C::kPath);
    LCreateLayoutButton(w, C::kBrowse, "Browse...");
    LLayOutFieldRows(w, {{C::kPathLabel, C::kPath, 1.23f, 0, C::kBrowse}});
  }

  void OnCreate() override { LSetControlText(this, C::kPath, m_model.PrefilledFilePath().c_str()); }

  void OnCommand(int command, int extraDetail) override {
    if (command != C::kBrowse) {
      LWizardPage::OnCommand(command, extraDetail);
      return;
    }
    // The dialog is handed the path already in the box, and the box is only rewritten when the
    // dialog reports a choice. Cancelling therefore leaves a typed path as it was.
    char path[260] = {}, folder[260] = {};
    (void)LGetControlText(this, C::kPath, path, sizeof path);
    if (LShowOpenFileDialog(m_view, path, "Select CSV for Import", folder, "CSV files (*.csv)|*.csv|", "csv", nullptr,
                            nullptr))
      LSetControlText(this, C::kPath, path);
  }

  bool OnOK() override {
    char path[260] = {};
    (void)LGetControlText(this, C::kPath, path, sizeof path);
    // The model judges the file and this page only shows its answer; returning false tells the
    // wizard that the page was not accepted.
    const LCsvWizardAnswer answer = m_model.SetFile(path);
    if (!answer.ok) ShowAnswer(this, C::kPath, answer);
    return answer.ok;
  }

 private:
  LCsvImportWizardModel& m_model;
};

// ---- Match page ----

class LCsvMatchPage : public LWizardPage, public LListViewExtColumnHandler {
 public:
  // The model holds which header feeds which field; the target is asked only for its name and its
  // field labels. The page is also the list's column handler, so the list calls FillList and
  // OnItemChosen on it.
  LCsvMatchPage(LCsvImportWizardModel& model, LCsvImportTarget& target) : m_model(model), m_target(target) {}

  static void Layout(LWindow* w, int, int, bool) {
    LCreateLayoutListView(w, C::kFields, LListFlags());
    LFieldTextRow(w, C::kFirstRowLabel, "Data begins on row:", C::kFirstRow);
    LCreateLayoutButton(w, C::kClearAssigned, "Clear");
    LLayOutFieldRows(w, {{C::kFirstRowLabel, C::kFirstRow, 1.23f, 0, C::kClearAssigned}, {-1, C::kFields, 9.0f, 100}});
  }

  void OnCreate() override {
    m_fieldsTitle = LCsvFieldListTitle(m_target.Name());
    if (m_fieldsTitle.empty()) m_fieldsTitle = "Fields";
    // The column keeps a bare pointer into m_fieldsTitle. That is why the title is a member and
    // not a local, and why it must not be changed once this pointer is taken.
    m_columns[0] = {m_fieldsTitle.c_str(), 18, 0, true};
    // Only the header column gets a pull-down cell; the entry with -1 ends the list.
    static const LVExtCol kKinds[] = {{C::kColHeader, kLCellPullDown}, {-1, 0}};
    LListViewSetColumnsEx(this, C::kFields, m_columns, nullptr, this, kKinds);
    // Row 1 normally holds the headers, so the data is taken to begin on row 2 until the user says
    // otherwise.
    LSetControlText(this, C::kFirstRow, "2");
  }

  void OnPageEnter() override {
    // Done at each entry and not once in OnCreate, because the user may have gone back and chosen
    // another file in the meantime.
    m_model.EnterMatchPage();
    ShowAssignment();
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == C::kClearAssigned) {
      m_model.ClearAssignedHeaders();
      ShowAssignment();
      return;
    }
    LWizardPage::OnCommand(command, extraDetail);
  }

  void FillList(int, int column, int row) override {
    if (column != C::kColHeader) return;
    // The row number serves directly as the field number. This holds because ShowAssignment adds
    // one row per field in field order; sorting or filtering the list would break it.
    for (const std::string& choice : m_model.Choices(row)) LListViewDropDownAddItem(this, choice.c_str());
  }

  void OnItemChosen(int, int row, int column, int, const char* title) override {
    if (column != C::kColHeader) return;
    const LCsvWizardAnswer answer = m_model.Assign(row, title);
    // The list is rebuilt below even when the choice is refused, so the cell shows what the model
    // holds and not what was picked.
    if (!answer.ok) ShowAnswer(this, C::kFields, answer);
    ShowAssignment();
  }

  // The Import button: the checks, then the run in the progress window.
  bool OnOK() override {
    char first[260] = {};
    (void)LGetControlText(this, C::kFirstRow, first, sizeof first);
    // The text is handed over unparsed; whether it is a usable row number is left to the model,
    // and a refusal comes back as the answer of Import.
    m_model.SetFirstDataRowText(first);
    LCsvWizardAnswer answer;
    // The task captures answer by reference, so answer is declared before it and outlives it. The
    // answer carries the message for the user, while the returned 0 or 2 only tells the task
    // whether the import succeeded.
    LCallbackProgressTask task("Importing", [&](LWaitHandler* waiter) {
      answer = m_model.Import(*waiter);
      return answer.ok ? 0 : 2;
    });
    // Preset to the value a refused import returns, so the task does not start out looking
    // successful.
    task.result = 2;
    // When Run returns false the import is run here instead, on the calling thread and with a
    // waiter of its own, so that answer is filled in either way.
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler waiter;
      answer = m_model.Import(waiter);
    }
    if (!answer.ok) ShowAnswer(this, C::kFirstRow, answer);
    return answer.ok;
  }

 private:
  void ShowAssignment() {
    // The whole list is built anew from the model, since one change may affect more rows than the
    // one clicked. One row per field, in field order, is what FillList and OnItemChosen rely on.
    LListViewDeleteAllRows(this, C::kFields);
    const LCsvImportField* fields = m_target.Fields();
    for (int field = 0; field < m_target.FieldCount(); ++field)
      (void)LListViewAddRow(this, C::kFields, fields[field].label, m_model.AssignedHeader(field).c_str(), nullptr);
  }

  LCsvImportWizardModel& m_model;
  LCsvImportTarget& m_target;
  std::string m_fieldsTitle;
  // The first entry is replaced in OnCreate with the target's own title, so the array belongs to
  // the page instead of being a shared constant. The null entry ends it.
  LVColDynamicGlobal m_columns[3] = {{"Fields", 18, 0, true}, {"Header", 18, 0, true}, {nullptr, 0, 0, false}};
};

// ---- Results page ----

class LCsvResultsPage : public LWizardPage {
 public:
  explicit LCsvResultsPage(LCsvImportWizardModel& model) : m_model(model) {
    // There is no way back from this page: the import has already run, and returning to the match
    // page would let it be started a second time.
    m_showBack = false;
    m_showNext = false;
    m_showFinish = true;
  }

  static void Layout(LWindow* w, int, int, bool) {
    LCreateLayoutListView(w, C::kResults, LListFlags());
    LLayOutFieldRows(w, {{-1, C::kResults, 9.0f, 100}});
  }

  void OnCreate() override {
    static const LVColDynamicGlobal kColumns[] = {{"Results", 60, 0, true}, {nullptr, 0, 0, false}};
    LListViewSetColumns(this, C::kResults, kColumns, nullptr);
  }

  void OnPageEnter() override {
    // Filled on entry and not in OnCreate, because the lines exist only after the import has run.
    LListViewDeleteAllRows(this, C::kResults);
    for (const std::string& line : m_model.ResultLines()) (void)LListViewAddRow(this, C::kResults, line.c_str(), nullptr);
    SwitchToFinish();
  }

 private:
  LCsvImportWizardModel& m_model;
};

}  // namespace

bool RunCsvImportWizard(LWindow* owner, LCsvImportTarget& target, const char* requiredText) {
  // The order of these locals matters. The pages hold references to the model and the wizard is
  // given the pages' addresses, so the model comes first and the wizard last, which also makes the
  // wizard the first to be destroyed.
  LCsvImportWizardModel model(target);
  LCsvFilePage file(model);
  LCsvMatchPage match(model, target);
  LCsvResultsPage results(model);
  LWizard wizard;
  wizard.AddPage(&file, LFieldPageTemplate("CSV Import", 560, 80, &LCsvFilePage::Layout), kCsvFilePageTitle,
                 "Choose the comma-separated file to import.", true);
  wizard.AddPage(&match, LFieldPageTemplate("Select CSV File Data Fields", 560, 220, &LCsvMatchPage::Layout),
                 kCsvMatchPageTitle, "Choose the file's header that feeds each field.", true);
  wizard.AddPage(&results, LFieldPageTemplate("CSV Import Results", 560, 220, &LCsvResultsPage::Layout),
                 kCsvResultsPageTitle, "What the import did.", true);
  // Closing the wizard with its finish button is not enough: the result is true only if an import
  // was really run, and callers use it to decide whether there is anything to follow up.
  const bool finished = wizard.DoModal(owner ? owner->m_view : nullptr, kCsvWizardTitle) && model.HasRun();
  LCsvWizardAnswer missing;
  // Asked after the wizard has closed and only for a finished run. The message does not change the
  // return value.
  if (finished && model.RequiredInformationMissing(requiredText, missing)) {
    LMessageBox box(owner ? owner->m_view : nullptr, missing.message.c_str(), missing.title.c_str());
    box.m_style = kLAlertCritical;
    (void)box.Show();
  }
  return finished;
}

bool RunItemCsvImport(LProfile& profile, LWindow* owner) {
  LItemCsvImportTarget target(profile);
  return RunCsvImportWizard(owner, target, kItemCsvRequired);
}

bool RunDocumentCsvImport(LProfile& profile, LWindow* owner, LDocumentKind kind) {
  LShortString today;
  LFormatDate(time(nullptr), today);
  // The target lives in this function and not in the wizard, because the stock warning is read
  // from it after the wizard has gone.
  LDocumentCsvImportTarget target(profile, kind, today.c_str(), LOsAccountLoginName());
  // Any kind other than invoice or order gets the text for quotes, so a new document kind needs
  // its own case here.
  const char* required = kind == LDocumentKind::kInvoice ? kInvoiceCsvRequired
                         : kind == LDocumentKind::kOrder ? kOrderCsvRequired
                                                            : kQuoteCsvRequired;
  // Without a finished import there is no stock question to ask, and the target is dropped
  // unanswered.
  if (!RunCsvImportWizard(owner, target, required)) return false;
  const std::string warning = target.StockWarningText();
  // An empty text means there is nothing to ask, and then the target gets no answer at all.
  if (!warning.empty())
    target.AnswerStockWarning(
        QueryWithTwoButtons(owner ? owner->m_view : nullptr, warning.c_str(), "CSV Import Warning", "Delete", "No"));
  return true;
}
