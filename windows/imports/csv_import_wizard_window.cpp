// The CSV import wizard's pages: the file with its open panel, the match list whose header cells
// choose a column, the first data row and the import run in the progress window, the results.
#include "windows/imports/csv_import_wizard_window.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/login_name.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"
#include "imports/contact_csv.h"
#include "imports/csv_import.h"
#include "imports/csv_import_wizard.h"
#include "imports/document_csv.h"
#include "ui/controls/button_row.h"
#include "ui/controls/control_cell.h"
#include "ui/layout/layout_builders.h"
#include "ui/window/window_services.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"
#include "ui/window/wizard.h"

namespace {

namespace C = LCsvWizardIds;

// Shows a wizard answer: a bubble tip at the control without a title, a message box with one.
void ShowAnswer(LWindow* page, int control, const LCsvWizardAnswer& answer) {
  // The three callers pass an answer whose ok is false and leave the page's state alone; the title
  // alone decides how the message appears. The bubble comes after the focus is moved, so the user
  // is already in the field that has to be corrected.
  if (answer.title.empty()) {
    LFocusControl(page, control);
    LShowBubbleTip(page, control, answer.message.c_str(), 2, nullptr);
  } else {
    LShowErrorBox(page, answer.message.c_str(), answer.title.c_str());
  }
}

// One cell of a page's row: a control (-1: a gap), its least size in pixels and how it stretches.
struct CsvPageCell {
  int id;
  int width;
  int height;
  // Zero keeps the cell at its least size. A value above zero has two effects in LayOutCsvPage: a
  // row with just this cell goes straight into the page's own column, and a row with several cells
  // gets no filler at its right end.
  int hStretch = 0;
  int vStretch = 0;
};

// A page laid out as its rows top to bottom, inside a margin of two text units left and right
// and 0.94 lines above and below, with a gap of 0.59 lines between rows; each row lays its cells
// out side by side on its own.
void LayOutCsvPage(LWindow* w, const std::vector<std::vector<CsvPageCell>>& rows) {
  const int margin = LLayoutCharWidths(w, 2), edge = LLayoutCharHeights(w, 0.94f), gap = LLayoutCharHeights(w, 0.59f);
  // The cast is unchecked, so w must be a window derived from LDialogBase; its m_layout is the
  // table built here.
  auto& root = static_cast<LDialogBase*>(w)->m_layout;
  root.BeginForWindow(w);
  root.BeginRow();
  // The top margin is a row of its own, holding one control-less element that is as high as the
  // edge.
  root.Add(new LGUILayoutControlElement(-1, margin, edge));
  for (size_t i = 0; i < rows.size(); ++i) {
    // Gaps go between rows and not before the first. The file page's four rows therefore become
    // nine table rows: the top edge, four rows of content with three gaps among them, and the
    // bottom edge.
    if (i > 0) {
      root.BeginRow();
      root.Add(new LGUILayoutControlElement(-1, margin, gap));
    }
    root.BeginRow();
    // Each content row has three cells in the outer table: the left margin, the content and the
    // right margin. The margins have no height, so they add nothing to the height of the row.
    root.Add(new LGUILayoutControlElement(-1, margin, 0));
    // A row of one cell is a cell of the page's own column, which stretches as the cell does.
    if (rows[i].size() == 1 && rows[i][0].hStretch > 0) {
      const CsvPageCell& cell = rows[i][0];
      // Added directly, a list's vertical stretch of 100 belongs to the outer table, so the list
      // can take up the height the page gains.
      root.Add(new LGUILayoutControlElement(cell.id, cell.width, cell.height, cell.hStretch, cell.vStretch));
    } else {
      // A nested table gives the row column widths of its own; otherwise a wide label in one row
      // would push the cells of the other rows aside. The filler added below applies to rows such
      // as the clear button's, where no cell has a horizontal stretch.
      auto* row = new LGUILayoutRowTable(w);
      bool stretches = false;
      for (const CsvPageCell& cell : rows[i]) {
        row->Add(new LGUILayoutControlElement(cell.id, cell.width, cell.height, cell.hStretch, cell.vStretch));
        stretches = stretches || cell.hStretch > 0;
      }
      // A row of fixed cells keeps them at the left.
      if (!stretches) row->Add(new LGUILayoutControlElement(-1, 0, 0, 100, 0));
      root.Add(row);
    }
    root.Add(new LGUILayoutControlElement(-1, margin, 0));
  }
  root.BeginRow();
  root.Add(new LGUILayoutControlElement(-1, margin, edge));
  root.Finish(w);
}

// A text that spans the page, lines high; a list that spans it, at least lines high.
CsvPageCell CsvPageText(LWindow* w, int id, float lines = 1.23f) {
  // The vertical stretch is left at 0, so a text keeps its height while a list on the same page
  // grows.
  return {id, LLayoutCharWidths(w, 40), LLayoutCharHeights(w, lines), 100};
}
CsvPageCell CsvPageList(LWindow* w, int id, float lines) {
  return {id, LLayoutCharWidths(w, 40), LLayoutCharHeights(w, lines), 100, 100};
}
// The gap has no height, so the controls beside it decide how high the row is.
CsvPageCell CsvPageGap(LWindow* w) { return {-1, LLayoutCharWidths(w, 0.75f), 0}; }

// ---- File page ----

class LCsvFilePage : public LWizardPage {
 public:
  // Both references are kept for the life of the page, so the model and the target must outlive
  // it; RunCsvImportWizard declares the model before the pages for this reason.
  LCsvFilePage(LCsvImportWizardModel& model, LCsvImportTarget& target) : m_model(model), m_target(target) {}

  static void Layout(LWindow* w, int, int, bool) {
    // The controls are created before LayOutCsvPage is called, because the cells name them by id
    // and the width helpers for labels and buttons are given those ids.
    LCreateLayoutStaticText(w, C::kIntroHeading, "Select the file containing the data you wish to import.");
    LFieldTextRow(w, C::kPathLabel, "CSV Import File:", C::kPath);
    LCreateLayoutButton(w, C::kBrowse, "...");
    LCreateCoolImageButton(w, C::kIcon);
    LSetButtonImage(w, C::kIcon, 365);
    LCreateLayoutStaticText(w, C::kFieldListText,
                            "This import wizard can populate the following fields with data from the CSV file.");
    LCreateLayoutListView(w, C::kIntroFields, LListFlags());
    // LLabelColumnWidth takes an array of label ids and its length; the address of this one
    // constant serves as an array of length 1.
    const int line = LLayoutCharHeights(w, 1.23f), labelId = C::kPathLabel;
    LayOutCsvPage(w, {{CsvPageText(w, C::kIntroHeading)},
                      {{C::kPathLabel, LLabelColumnWidth(w, &labelId, 1), line},
                       CsvPageGap(w),
                       {C::kPath, LLayoutCharWidths(w, 30), line, 100},
                       CsvPageGap(w),
                       {C::kBrowse, LGetButtonControlWidth(w, C::kBrowse), line}},
                      {{C::kIcon, LLayoutCharHeights(w, 4.5f), LLayoutCharHeights(w, 4.5f)}, CsvPageGap(w),
                       CsvPageText(w, C::kFieldListText)},
                      {CsvPageList(w, C::kIntroFields, 12)}});
  }

  void OnCreate() override {
    SetHelpTopic("csvwizardintro");
    static const LVColDynamicGlobal kColumns[] = {{"Quillmere Accounting Software Data Fields", 80, 0, true},
                                                  {nullptr, 0, 0, false}};
    LListViewSetColumns(this, C::kIntroFields, kColumns, nullptr);
    // The rows come from the target, so the same page lists item fields or document fields
    // depending on which import was started.
    const LCsvImportField* fields = m_target.Fields();
    for (int field = 0; field < m_target.FieldCount(); ++field)
      LListViewAddRow(this, C::kIntroFields, fields[field].label, nullptr);
    LSetControlText(this, C::kPath, m_model.PrefilledFilePath().c_str());
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == C::kIcon) {
      LShowBubbleTip(this, C::kIcon,
                     "A CSV (Comma-Separated Value) file contains data entries separated by a comma, where each row "
                     "of data can be imported as an item. A CSV file can be created with most spreadsheet "
                     "applications. Click the (?) button in the upper right corner of this window for examples and "
                     "more information.");
      return;
    }
    // Commands this page does not know go on to the base class, which would otherwise never
    // receive them.
    if (command != C::kBrowse) {
      LWizardPage::OnCommand(command, extraDetail);
      return;
    }
    std::string path = LControlText(this, C::kPath);
    // The open panel starts in the folder of the path typed so far.
    const size_t slash = path.rfind('/');
    // For "/data/in/a.csv" the folder is "/data/in". For "/a.csv" the slash is at 0 and substr
    // would give an empty text, so the root is named explicitly. For "a.csv" rfind finds nothing
    // and the folder stays empty.
    std::string folder = slash == 0 ? "/" : slash != std::string::npos ? path.substr(0, slash) : "";
    // The path goes in as the current choice and comes back as the new one. The field is written
    // only when the panel returns true, so a cancelled panel leaves the typed text as it was.
    if (LShowOpenFileDialog(m_view, &path, "Locate Import File", &folder, "CSV Files|*.csv|", "csv", nullptr, nullptr))
      LSetControlText(this, C::kPath, path.c_str());
  }


  bool OnOK() override {
    // The path is read from the field and not remembered from the open panel, so a typed,
    // prefilled or browsed path goes through the same check in SetFile.
    std::string path = LControlText(this, C::kPath);
    const LCsvWizardAnswer answer = m_model.SetFile(path.c_str());
    if (!answer.ok) ShowAnswer(this, C::kPath, answer);
    return answer.ok;
  }

 private:
  LCsvImportWizardModel& m_model;
  LCsvImportTarget& m_target;
};

// ---- Match page ----

class LCsvMatchPage : public LWizardPage, public LListViewExtColumnHandler {
 public:
  LCsvMatchPage(LCsvImportWizardModel& model, LCsvImportTarget& target) : m_model(model), m_target(target) {}

  static void Layout(LWindow* w, int, int, bool) {
    LCreateLayoutStaticText(w, C::kMatchHeading,
                            "Click to assign the headers from your CSV file to the data fields supported by Quillmere "
                            "Accounting Software.");
    LCreateLayoutListView(w, C::kFields, LListFlags());
    LCreateLayoutButton(w, C::kClearAssigned, "Clear Assigned Headers");
    LFieldTextRow(w, C::kFirstRowLabel, "Data begins on row:", C::kFirstRow);
    const int line = LLayoutCharHeights(w, 1.23f), labelId = C::kFirstRowLabel;
    LayOutCsvPage(w, {{CsvPageText(w, C::kMatchHeading, 3 * 1.23f)},
                      {CsvPageList(w, C::kFields, 14)},
                      {{C::kClearAssigned, LGetButtonControlWidth(w, C::kClearAssigned), line}},
                      {{C::kFirstRowLabel, LLabelColumnWidth(w, &labelId, 1), line},
                       CsvPageGap(w),
                       {C::kFirstRow, LLayoutCharWidths(w, 10), line}}});
  }

  void OnCreate() override {
    SetHelpTopic("csvwizardmatch");
    // The title must be final before the next lines take its c_str(): m_columns[0] keeps that
    // pointer, and a later change to m_fieldsTitle could leave it dangling.
    m_fieldsTitle = LCsvFieldListTitle(m_target.Name());
    if (m_fieldsTitle.empty()) m_fieldsTitle = "Quillmere Accounting Software Data Fields";
    m_columns[0] = {m_fieldsTitle.c_str(), 35, 0, true};
    // The table ends at the entry with column -1. Its one real entry makes the header column a
    // pull-down, whose events reach FillList and OnItemChosen because the page passes itself as
    // the handler.
    static const LVExtCol kKinds[] = {{C::kColHeader, kLCellPullDown}, {-1, 0}};
    LListViewSetColumnsEx(this, C::kFields, m_columns, nullptr, this, kKinds);
    LListViewSetBackgroundColor(nullptr, this, C::kFields, LRGBColor{0xF400, 0xF400, 0xF400});
    LListViewSetAlternatingRows(this, C::kFields);
    LSetControlToolTipWithShortcut(this, C::kFields, "Click here to add or change a selection", nullptr, 0);
    // With the headers in row 1, the data starts in row 2. The preset is made here and not in
    // OnPageEnter, so entering the page again does not overwrite a number the user typed.
    LSetControlText(this, C::kFirstRow, "2");
  }

  void OnPageEnter() override {
    // The model is brought up to date first, since ShowAssignment reads the choices and the
    // assigned headers from it.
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
    // The row number is passed to the model as the field number. This holds because ShowAssignment
    // adds one row per field in the order of Fields(); sorting or filtering the rows there would
    // need a mapping here and in OnItemChosen. Note that the column comes before the row in this
    // method, and after it in OnItemChosen.
    if (column != C::kColHeader) return;
    for (const std::string& choice : m_model.Choices(row)) LListViewDropDownAddItem(this, choice.c_str());
  }

  void OnItemChosen(int, int row, int column, int, const char* title) override {
    if (column != C::kColHeader) return;
    // The model gets the chosen text, not its position in the pull-down.
    const LCsvWizardAnswer answer = m_model.Assign(row, title);
    if (!answer.ok) ShowAnswer(this, C::kFields, answer);
    // The list is rebuilt after a refusal too, so the cell shows what the model holds and not the
    // choice that was turned down.
    ShowAssignment();
  }

  // The Import button: the checks, then the run in the progress window.
  bool OnOK() override {
    std::string first = LControlText(this, C::kFirstRow);
    // The text is handed over unparsed and before the import starts, because Import takes no row
    // number of its own.
    m_model.SetFirstDataRowText(first.c_str());
    LCsvWizardAnswer answer;
    // The callback writes to answer by reference, so the full message is available after Run; the
    // number it returns tells the task only success (0) or refusal (2).
    LCallbackProgressTask task("Importing", [&](LWaitHandler* waiter) {
      answer = m_model.Import(*waiter);
      return answer.ok ? 0 : 2;
    });
    // The task starts out with the refusal code, so it does not read as successful before the
    // callback has returned.
    task.result = 2;
    // When Run returns false, the import is made directly in this call with a blocking handler,
    // and its answer replaces the one the callback may have stored.
    if (!LProgressTask::Run(&task, m_view)) {
      LBlockingWaitHandler waiter;
      answer = m_model.Import(waiter);
    }
    if (!answer.ok) ShowAnswer(this, C::kFirstRow, answer);
    return answer.ok;
  }

 private:
  // Every field's row with its header cell; a field that has a header is drawn in green.
  void ShowAssignment() {
    LListViewDeleteAllRows(this, C::kFields);
    const LCsvImportField* fields = m_target.Fields();
    // The first choice of row 0 is taken as the text for "no header" in every row, so that entry
    // must stay first in the model's choices. With no choices at all the text is empty, and then a
    // field with any non-empty header is drawn in green.
    const std::string unassigned = m_model.Choices(0).empty() ? std::string() : m_model.Choices(0).front();
    for (int field = 0; field < m_target.FieldCount(); ++field) {
      const std::string header = m_model.AssignedHeader(field);
      const int row = LListViewAddRow(this, C::kFields, fields[field].label, header.c_str(), nullptr);
      if (header != unassigned) LListViewSetRowTextColor(this, C::kFields, row, LRGBColor{0x0000, 0xBE00, 0x0000});
    }
  }

  LCsvImportWizardModel& m_model;
  LCsvImportTarget& m_target;
  // Owns the characters of the first column's title; m_columns only points to them.
  std::string m_fieldsTitle;
  LVColDynamicGlobal m_columns[3] = {{"Quillmere Accounting Software Data Fields", 35, 0, true},
                                     {"Assigned Headers from CSV File", 30, 0, true},
                                     {nullptr, 0, 0, false}};
};

// ---- Results page ----

class LCsvResultsPage : public LWizardPage {
 public:
  explicit LCsvResultsPage(LCsvImportWizardModel& model) : m_model(model) {
    // The import has already run when this page appears, in OnOK of the match page, so there is no
    // way back from here to a second run.
    m_showBack = false;
    m_showNext = false;
    m_showFinish = true;
  }

  static void Layout(LWindow* w, int, int, bool) {
    LCreateLayoutStaticText(w, C::kResultsHeading, "The CSV import operation has completed with the following results:");
    LCreateLayoutListView(w, C::kResults, LListFlags());
    LayOutCsvPage(w, {{CsvPageText(w, C::kResultsHeading)}, {CsvPageList(w, C::kResults, 18)}});
  }

  void OnCreate() override {
    SetHelpTopic("csvwizardresults");
    static const LVColDynamicGlobal kColumns[] = {{"", 20, 0, true}, {nullptr, 0, 0, false}};
    LListViewSetColumns(this, C::kResults, kColumns, nullptr);
  }

  void OnPageEnter() override {
    // The lines are filled in on entry and not in OnCreate, because they depend on the finished
    // import. Clearing first keeps a repeated entry from listing them twice.
    LListViewDeleteAllRows(this, C::kResults);
    for (const std::string& line : m_model.ResultLines()) LListViewAddRow(this, C::kResults, line.c_str(), nullptr);
    SwitchToFinish();
  }


 private:
  LCsvImportWizardModel& m_model;
};

}  // namespace

bool RunCsvImportWizard(LWindow* owner, LCsvImportTarget& target, const char* requiredText) {
  // The order of the declarations matters: the pages refer to the model and the wizard holds
  // pointers to the pages. Locals are destroyed in reverse order, so the wizard goes first and the
  // model last.
  LCsvImportWizardModel model(target);
  LCsvFilePage file(model, target);
  LCsvMatchPage match(model, target);
  LCsvResultsPage results(model);
  LWizard wizard;
  // Every page has an empty subtitle: the heading on the page says what it is for.
  wizard.AddPage(&file, LFieldPageTemplate("CSV Import", 960, 391, &LCsvFilePage::Layout), kCsvFilePageTitle, "",
                 true);
  wizard.AddPage(&match, LFieldPageTemplate("Select CSV File Data Fields", 960, 402, &LCsvMatchPage::Layout),
                 kCsvMatchPageTitle, "", true);
  wizard.AddPage(&results, LFieldPageTemplate("CSV Import Results", 960, 406, &LCsvResultsPage::Layout),
                 kCsvResultsPageTitle, "", true);
  // Closing the wizard successfully is not enough for true; the model must also have run an
  // import. A null owner is allowed and gives a dialog without a parent view.
  const bool finished = wizard.DoModal(owner ? owner->m_view : nullptr, kCsvWizardTitle) && model.HasRun();
  LCsvWizardAnswer missing;
  // The check for missing information comes after the import and just informs: the critical
  // message is shown, but the result stays true because the import has taken place.
  if (finished && model.RequiredInformationMissing(requiredText, missing)) {
    LMessageBox box(owner ? owner->m_view : nullptr, missing.message.c_str(), missing.title.c_str());
    box.m_style = kLAlertCritical;
    box.Show();
  }
  return finished;
}

bool RunItemCsvImport(LProfile& profile, LWindow* owner) {
  LItemCsvImportTarget target(profile);
  return RunCsvImportWizard(owner, target, kItemCsvRequired);
}

bool RunDocumentCsvImport(LProfile& profile, LWindow* owner, LDocumentKind kind) {
  LShortString today;
  // The date is formatted once, before the wizard opens, so the target keeps the same day even if
  // the wizard stays open past midnight.
  LFormatDate(time(nullptr), today);
  LDocumentCsvImportTarget target(profile, kind, today.c_str(), LOsAccountLoginName());
  // Any kind other than invoice and order gets the text for quotes, so a new document kind would
  // need its own case here.
  const char* required = kind == LDocumentKind::kInvoice ? kInvoiceCsvRequired
                         : kind == LDocumentKind::kOrder ? kOrderCsvRequired
                                                            : kQuoteCsvRequired;
  // A wizard that did not finish ends here, before any question about stock is asked.
  if (!RunCsvImportWizard(owner, target, required)) return false;
  // An empty text means there is nothing to ask. Otherwise the user's answer goes to the target,
  // which is why the target lives in this function and outlasts the wizard. The result is true
  // whichever button is chosen.
  const std::string warning = target.StockWarningText();
  if (!warning.empty())
    target.AnswerStockWarning(
        QueryWithTwoButtons(owner ? owner->m_view : nullptr, warning.c_str(), "CSV Import Warning", "Delete", "No"));
  return true;
}
