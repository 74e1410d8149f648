// The Custom Reports window.

#include "windows/reports/custom_reports_window.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/file_lock.h"
#include "foundation/files/file_ops.h"
#include "foundation/formats/paper_size.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/print.h"
#include "layout/report_pages.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "output/template_style.h"
#include "reports/forms/form_evaluation.h"
#include "reports/mileage_reports.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/control_fonts.h"
#include "ui/controls/controls.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/mail/mail_dialogs.h"
#include "ui/window/file_panels.h"
#include "ui/window/keys.h"
#include "ui/window/message_box.h"
#include "ui/window/window_services.h"
#include "windows/output/document_sending.h"
#include "windows/preview/preview_launchers.h"
#include "windows/reports/report_field_dialogs.h"

namespace {

namespace R = LCustomReportIds;

// Runs the window in which report forms are chosen, edited, evaluated and put out as preview,
// print, PDF, e-mail or fax. Commands arrive in OnCommand and work on the single loaded form
// m_form; Refresh evaluates it and rebuilds the dates, the field list and the text from the
// result. While code fills the controls, m_filling is set so that the change commands this raises
// are ignored. m_editMode decides whether the text control holds the form's source or its
// evaluated output. Switching, creating, importing and exporting forms save pending changes first.
const char* const kPeriods[] = {"Select Period", "Today",        "This Month", "Last Month",       "This Quarter",
                                "Last Quarter",  "This Year",    "Last Year",  "This Fiscal Year", "Last Fiscal Year"};

// A new button needs a case in OnCommand and, if it depends on the chosen form or its output, a
// line in UpdateCommandStates.
const LToolBarItemRow kCustomReportsTools[] = {
    {0, R::kCmdNew, 101, "New", "New", "Create new report form"},
    {0, R::kCmdEdit, 391, "Edit", "Edit", "Edit selected report form"},
    {0, R::kCmdDelete, 390, "Delete", "Delete", "Delete selected report form"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, R::kCmdImport, 400, "Import", "Import", "Import report form"},
    {0, R::kCmdExport, 334, "Export", "Export", "Export selected report form"},
    {kLToolBarSeparator, 0, 0, "", "", ""},
    {0, R::kCmdPreview, 356, "Preview", "Preview", "Preview this report"},
    {0, R::kCmdPrint, 355, "Print", "Print", "Print this report"},
    {0, R::kCmdSavePdf, 409, "Save", "Save", "Save this report as a PDF file"},
    {0, R::kCmdEmail, 354, "Email", "Email", "Send this report by email"},
    {0, R::kCmdFax, 357, "Fax", "Fax", "Send this report by fax"},
};
constexpr int kToolCount = static_cast<int>(sizeof kCustomReportsTools / sizeof kCustomReportsTools[0]);

// The same table feeds the key handling, the toolbar and the tooltips, so a shortcut is changed
// here alone.
const LShortcutRow kCustomReportsKeys[] = {
    {kLKeyCommand | 'N', 0, 0, R::kCmdNew},
    {kLKeyCommand | 'P', 0, 0, R::kCmdPrint},
    {kLKeyCommand | 'S', 0, 0, R::kCmdSavePdf},
    {kLKeyCommand | 'E', 0, 0, R::kCmdEmail},
};
constexpr int kKeyCount = static_cast<int>(sizeof kCustomReportsKeys / sizeof kCustomReportsKeys[0]);

const LToolTipRow kTips[] = {
    {R::kForm, "Select a report form or create a new report form by clicking 'New' button above."},
    {R::kRename, "Rename selected report form."},
    {R::kAddField, "Add new field."},
    {R::kEditField, "Edit selected field."},
    {R::kDeleteField, "Delete selected field(s)."},
    {R::kText, "Click the 'Edit Report' button below to edit this form. Click the 'Help' icon above for more info."},
    {R::kEditMode, "Edit the report form"},
};

// Column 0 is more than display: EditField and DeleteFields read the field's name back from it to
// find the field in the form. The last column shows the evaluated result, or "[error]".
const LVColDynamicGlobal kFieldColumns[] = {
    {"Field", 12, 0, true}, {"Value", 12, 0, true}, {"Estimate", 14, 0, true}, {nullptr, 0, 0, false}};

const LRGBColor kDarkRed = {0xBE00, 0, 0};

// Import and export share the SaveFolder entry of this section, so each opens in the folder last
// used by either.
constexpr char kSection[] = "TemplateReport";

// The local day of t at the given hour, minute and second.
LTime CustomReportsAtTime(LTime t, int hour, int minute, int second) {
  const time_t when = static_cast<time_t>(t);
  struct tm day = {};
  localtime_r(&when, &day);
  day.tm_hour = hour;
  day.tm_min = minute;
  day.tm_sec = second;
  // With -1 mktime finds out whether summer time applies at the new hour. The flag of t itself can
  // differ from it on a day when the clocks change, which would move midnight or 23:59:59 by an
  // hour.
  day.tm_isdst = -1;
  return mktime(&day);
}

// A missing setting reads as an empty string, so callers test for empty and get no sign of
// failure.
std::string Setting(const char* section, const char* key) {
  LShortString value;
  LGetSetting(section, key, "", &value);
  return value.c_str();
}

}  // namespace

TemplateReportWindow::TemplateReportWindow(LProfile& profile) : m_business(profile), m_form(profile) {
  SetHelpTopic("templatereportmainwindow");
}

void TemplateReportWindow::Run(LWindow* owner) {
  DoModal(owner ? owner->m_view : nullptr, "TemplateReportWindow", 150, 33, 150, 30);
}

void ShowCustomReportsWindow(LWindow* owner, LProfile& profile) {
  // The window lives on this stack frame, which holds because Run is modal and comes back only
  // once the window is closed.
  TemplateReportWindow window(profile);
  window.Run(owner);
}

void TemplateReportWindow::OnCreate() {
  m_infoBar.Create();
  m_statusBar.Create(this);
  if (m_platformWindow) m_platformWindow->SetTitle("Custom Reports");
  m_toolBar.SetIdentifier("TemplateReportWindow", "");
  SetShortcutTable(kCustomReportsKeys, kKeyCount);
  CreateToolBar(kCustomReportsTools, kToolCount, kCustomReportsKeys, kKeyCount);
  // The controls are created with a placeholder rectangle; OnResize gives them their real place
  // and size.
  const LPixelRect none = {0, 0, 1, 1};
  LCreateStaticText(this, R::kFormLabel, "Report Form:", none);
  LCreatePullDown(this, R::kForm, none);
  LPullDownSetChangeCommand(this, R::kForm, R::kCmdFormChosen);
  LCreateButton(this, R::kRename, "Rename", none);
  LCreateStaticText(this, R::kPeriodLabel, "Period:", none);
  LCreatePullDown(this, R::kPeriod, none);
  for (const char* period : kPeriods) LPullDownAddItem(this, R::kPeriod, period);
  LPullDownSetChangeCommand(this, R::kPeriod, R::kCmdPeriodChosen);
  LCreateStaticText(this, R::kStartLabel, "Start:", none);
  LCreateDatePickerAt(this, R::kStart, 0, {0, 0, 120, 24});
  LCreateStaticText(this, R::kEndLabel, "End:", none);
  LCreateDatePickerAt(this, R::kEnd, 0, {0, 0, 120, 24});
  LDatePickerSetChangeCommand(this, R::kStart, R::kCmdDateChanged);
  LDatePickerSetChangeCommand(this, R::kEnd, R::kCmdDateChanged);
  LCreateGroupBox(this, R::kFieldGroup, "Field Entry", none);
  LListFlags flags;
  flags.flags[0] = true;
  LCreateListView(this, R::kFields, flags, none);
  LListViewSetColumns(this, R::kFields, kFieldColumns, nullptr);
  LListViewSetBackgroundColor(nullptr, this, R::kFields, LRGBColor{0xFFFF, 0xFFFF, 0xFFFF});
  // The sorter reorders the rows, so a row number says nothing about a field's position in the
  // form. Refresh sorts again after it has refilled the list.
  LListViewSorterAttach(&m_sorter, this, R::kFields);
  LListViewSetSelectionCommand(this, R::kFields, R::kCmdFieldSelected);
  // A double click sends the Edit button's own ID and so takes the same path, including
  // EditField's check that exactly one row is selected.
  LListViewSetDoubleClickCommand(this, R::kFields, R::kEditField);
  LCreateButton(this, R::kAddField, "Add", none);
  LCreateButton(this, R::kEditField, "Edit", none);
  LCreateButton(this, R::kDeleteField, "Delete", none);
  LCreateGroupBox(this, R::kTextGroup, "Report Text", none);
  const LEditFlags text = LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller});
  LCreateEditView(this, R::kText, text, none);
  LEditViewSetReadOnly(this, R::kText, true);
  LSetTextChangeCommand(this, R::kText, R::kCmdTextChanged);
  // The system font at 1.33 times its size, bold when the business's document text is.
  LTemplateRecord style;
  LoadDocumentStyle(m_business, nullptr, 0, &style);
  LDocumentTextStyle body;
  ReadBodyTextStyle(&body, &style);
  LGuiFont font;
  // A weight of 700 or more passes 2 for bold, anything below passes 1: a document weight of 600
  // still gives the regular face.
  LGuiFontInitFromView(&font, LFindControl(m_view, R::kText), nullptr, body.weight > 699 ? 2 : 1, 1, 0, 1.33, 0);
  LSetControlFont(this, R::kText, font);
  LCreateButton(this, R::kEditMode, "Edit Report", none);
  LSetToolTips(this, kTips, static_cast<int>(sizeof kTips / sizeof kTips[0]), kCustomReportsKeys, kKeyCount);

  // The order matters: LoadChosen reads the name from the chooser, so the chooser must be filled
  // and an entry selected first.
  FillChooser();
  if (LPullDownGetCount(this, R::kForm) > 0) LPullDownSelect(this, R::kForm, 0);
  LoadChosen();
  LDatePickerSetNow(this, R::kStart);
  LDatePickerSetNow(this, R::kEnd);
  UpdateCommandStates();
}

void TemplateReportWindow::OnResize(int width, int height) {
  LToolbarWindow::OnResize(width, height);
  // Nothing is placed until the text control exists, because a resize before OnCreate has made the
  // controls would have nothing to move.
  if (!m_view || !LFindControl(m_view, R::kText)) return;
  int x = 0, y = 0, w = 0, h = 0;
  GetClientRect(&x, &y, &w, &h);
  const double s = GetBackingScaleFactor();
  auto px = [s](double v) { return static_cast<int>(v * s + 0.5); };
  const int margin = px(12), gap = px(8), row = px(24);
  // The mean width of a letter in the label font, used as the unit for the widths below. If the 52
  // letters measure 416 pixels it is 8, and the choosers become 18 * 8 = 144 pixels wide. The
  // lower bound of 1 keeps those widths above zero.
  const int average = std::max(1, LMeasureLabelText(this, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 52);
  // The top row: the form, then the period with its dates; the period part goes onto a second
  // row when both do not fit the window's width.
  int top = y + margin;
  // Places a label and moves at past it. Both this and the next lambda capture top by reference,
  // so raising top later puts the controls that follow onto the second row.
  auto label = [&](int id, const char* text, int* at) {
    const int width = LMeasureLabelText(this, text) + px(4);
    LSetControlRect(this, id, {*at, top + px(2), width, row});
    *at += width + px(4);
  };
  auto control = [&](int id, int width, int* at) {
    LSetControlRect(this, id, {*at, top, width, row});
    *at += width + gap;
  };
  const int chooser = 18 * average, picker = px(120);
  // These two sums repeat what the label and control calls below will use up: 8 beyond the text
  // for each label, a gap after each control, and one more gap between the two parts. A control
  // added to the row must be added here as well, or the row wraps at the wrong width.
  const int formPart = LMeasureLabelText(this, "Report Form:") + px(8) + chooser + gap +
                       LMeasureLabelText(this, "Rename") + px(28) + 2 * gap;
  const int periodPart = LMeasureLabelText(this, "Period:") + LMeasureLabelText(this, "Start:") +
                         LMeasureLabelText(this, "End:") + px(24) + chooser + 2 * picker + 3 * gap;
  int at = x + margin;
  label(R::kFormLabel, "Report Form:", &at);
  control(R::kForm, chooser, &at);
  control(R::kRename, LMeasureLabelText(this, "Rename") + px(28), &at);
  at += gap;
  // At scale 1 and a client width of 900 the parts may take 900 - 2 * 12 = 876 pixels together;
  // one more sends the period to the second row.
  if (formPart + periodPart > w - 2 * margin) {
    top += row + gap;
    at = x + margin;
  }
  label(R::kPeriodLabel, "Period:", &at);
  control(R::kPeriod, chooser, &at);
  label(R::kStartLabel, "Start:", &at);
  control(R::kStart, picker, &at);
  label(R::kEndLabel, "End:", &at);
  control(R::kEnd, picker, &at);

  int buttonWidth = 0;
  // The button is sized for the widest caption it may carry, so it keeps its width when
  // SetEditMode changes the caption.
  for (const char* t : {"Edit Report", "Save Report", "Edit Form", "Save Form"})
    buttonWidth = std::max(buttonWidth, LMeasureLabelText(this, t) + px(28));
  const int bottom = y + h - margin;
  const int buttonsTop = bottom - row;
  // Measured from top after a possible wrap, so the boxes move down with the second row and lose
  // that much height.
  const int boxTop = top + row + gap;
  const int boxBottom = buttonsTop - gap;
  // Sizes never go below one pixel, however small the window is made.
  auto at_least = [](int v) { return std::max(1, v); };
  // The list and the text begin 22 below the top of their box and end one gap above its bottom,
  // which is why both amounts come off the inner height.
  const int boxHeight = at_least(boxBottom - boxTop), innerHeight = at_least(boxHeight - px(22) - gap);
  // The field box wants 68 letters but gets at most half of the usable width, so that the text
  // keeps the other half. With letters of 8 pixels and a client width of 1024 the choice is
  // between 544 and (1024 - 24) / 2 = 500, and 500 is taken.
  const int fieldWidth = at_least(std::min(68 * average, (w - 2 * margin) / 2));
  LSetControlRect(this, R::kFieldGroup, {x + margin, boxTop, fieldWidth, boxHeight});
  LSetControlRect(this, R::kFields, {x + margin + gap, boxTop + px(22), at_least(fieldWidth - 2 * gap), innerHeight});
  const int textLeft = x + margin + fieldWidth + gap;
  const int textWidth = at_least(x + w - margin - textLeft);
  LSetControlRect(this, R::kTextGroup, {textLeft, boxTop, textWidth, boxHeight});
  LSetControlRect(this, R::kText, {textLeft + gap, boxTop + px(22), at_least(textWidth - 2 * gap), innerHeight});
  int left = x + margin;
  for (int id : {R::kAddField, R::kEditField, R::kDeleteField}) {
    const int width = LMeasureLabelText(this, LButtonText(this, id).c_str()) + px(28);
    // Each button fits its caption but is at least 80 wide, and the next one starts a gap after
    // that final width.
    LSetControlRect(this, id, {left, buttonsTop, std::max(width, px(80)), row});
    left += std::max(width, px(80)) + gap;
  }
  LSetControlRect(this, R::kEditMode, {x + w - margin - buttonWidth, buttonsTop, buttonWidth, row});
}

// Empty when the blank entry that FillChooser adds for an empty list is selected. Callers take an
// empty name to mean that no form is chosen.
std::string TemplateReportWindow::ChosenName() {
  return LPullDownSelectedText(this, R::kForm);
}

// Rebuilds the entries without choosing one, so the caller selects an entry afterwards. With no
// form on hand it offers to create a default one; if the user declines or the creation fails, the
// list stays empty.
void TemplateReportWindow::FillChooser() {
  m_filling = true;
  LStringList names;
  m_form.ListForms(names);
  if (names.Count() == 0 &&
      AskWithTwoButtons(m_view, "Valid report forms not found. Would you like to create a new report form?",
                        "Create New Report Form", "Create", "No")) {
    LShortString created;
    (void)m_form.CreateDefaultForm(created, time(nullptr));
    // The names are read again instead of adding the created name by hand, so a failed creation
    // simply leaves the list empty.
    m_form.ListForms(names);
  }
  LPullDownDeleteAll(this, R::kForm);
  for (uint64_t i = 0; i < names.Count(); ++i) LPullDownAddItem(this, R::kForm, names[i]);
  // The blank entry keeps index 0 selectable and makes ChosenName return an empty string.
  if (names.Count() == 0) LPullDownAddItem(this, R::kForm, "");
  m_filling = false;
}

// Selects without loading: m_filling holds back the change command, so callers that need the
// form's content call LoadChosen themselves. A name that is not found falls back to the first
// entry.
void TemplateReportWindow::SelectForm(const char* name) {
  m_filling = true;
  const int index = LPullDownFindItem(this, R::kForm, name);
  LPullDownSelect(this, R::kForm, index >= 0 ? index : 0);
  m_filling = false;
}

void TemplateReportWindow::SaveIfModified() {
  // A form reset with an empty name has no file to go to, so it is passed over even if it counts
  // as modified.
  if (m_form.IsModified() && m_form.Name()[0]) SaveChanges();
}

// An ordinary failure is reported at each attempt. The refusal to save a form that would lose
// parts is reported once, until LoadChosen clears m_toldUnsavable for the next form.
void TemplateReportWindow::SaveChanges() {
  if (m_form.Save()) return;
  if (!m_form.KeepsTooLittleToSave()) {
    LShowErrorBox(this, "The report form could not be saved. Please check the file permissions.", "Save Form");
  } else if (!m_toldUnsavable) {
    // Told once: edits of the text would otherwise bring the box back at every key.
    m_toldUnsavable = true;
    LShowErrorBox(this,
                  "The report form cannot be saved: its file holds more parts that this version does not know "
                  "than can be kept, and saving it would lose them.",
                  "Save Form");
  }
}

void TemplateReportWindow::LoadChosen() {
  // The chooser already names the new form while m_form still holds the previous one, so this
  // saves the previous form under its own name. It has to come before the load replaces it.
  SaveIfModified();
  const std::string name = ChosenName();
  // The controls are blanked before the load, so that a failure leaves nothing of the previous
  // form on show. The flag keeps these changes from being taken for the user's.
  m_filling = true;
  LPullDownSelect(this, R::kPeriod, 0);
  LDatePickerSetNow(this, R::kStart);
  LDatePickerSetNow(this, R::kEnd);
  LSetControlText(this, R::kText, "");
  LListViewDeleteAllRows(this, R::kFields);
  m_filling = false;
  if (name.empty()) {
    m_form.Reset("");
    return;
  }
  // The next form may have a saving problem of its own, which the user has to be told about again.
  m_toldUnsavable = false;
  if (!m_form.Load(name.c_str())) {
    char text[400];
    snprintf(text, sizeof text, "Unable to load report form: %s", name.c_str());
    LShowErrorBox(this, text, "Error Loading Report Form");
    // With an empty name the form is skipped by SaveIfModified and by the question on closing, so
    // what is left after a failed load is not written out.
    m_form.Reset("");
    return;
  }
  // A file damaged past its start loads what could be read; the user is told what was not.
  if (!m_form.LoadProblem().empty()) {
    const std::string text = "Part of the report form \"" + name + "\" could not be read: " + m_form.LoadProblem();
    LShowErrorBox(this, text.c_str(), "Error Loading Report Form");
  }
  Refresh();
}

void TemplateReportWindow::Refresh() {
  LEvaluateFormTask task(m_form);
  // When the progress task returns false, the form is evaluated here with a blocking wait handler
  // instead, before the controls are filled from it.
  if (!LProgressTask::Run(&task, m_view)) {
    LBlockingWaitHandler wait;
    (void)m_form.Evaluate(&wait);
  }
  // Without the flag, setting the pickers would send kCmdDateChanged, which leads to ApplyPeriod
  // and from there back into Refresh; setting the text would likewise reach TakeOverText.
  m_filling = true;
  LShortString start, end;
  LTime startTime = 0, endTime = 0;
  // The dates are shown only when the form has both ends of the period and neither is empty; one
  // end alone sets both pickers to 0.
  if (m_form.GetFieldValue("PERIODSTART", start) && m_form.GetFieldValue("PERIODEND", end) && !start.IsEmpty() &&
      !end.IsEmpty()) {
    LParseDateTime(&startTime, start.c_str(), "00:00:00");
    LParseDateTime(&endTime, end.c_str(), "23:59:59");
    LDatePickerSetTime(this, R::kStart, startTime);
    LDatePickerSetTime(this, R::kEnd, endTime);
  } else {
    LDatePickerSetTime(this, R::kStart, 0);
    LDatePickerSetTime(this, R::kEnd, 0);
  }
  LListViewDeleteAllRows(this, R::kFields);
  for (const LTemplateReportField& field : m_form.Fields()) {
    // Built-in fields and entries of type 0 stay out of the list, so the user cannot pick them for
    // editing or deletion.
    if (field.type == 0 || field.type == kFieldBuiltIn) continue;
    const bool error = !field.error.IsEmpty();
    const int row = LListViewAddRow(this, R::kFields, field.name.c_str(), field.value.c_str(),
                                    error ? "[error]" : field.result.c_str(), nullptr);
    // The colour is set by row number straight after adding, since the sort after the loop may
    // move the row.
    if (error) LListViewSetRowTextColor(this, R::kFields, row, kDarkRed);
  }
  LListViewSorterResort(this, R::kFields);
  // In edit mode the user works on the source with its fields; otherwise the control shows the
  // evaluated text and is read-only.
  LSetControlTextLong(this, R::kText, LLongString((m_editMode ? m_form.Text() : m_form.OutputText()).c_str()));
  LEditViewSetReadOnly(this, R::kText, !m_editMode);
  m_filling = false;
}

// Takes the period from the pickers or from a named entry and hands it to the form. If SetPeriod
// accepts it, Refresh evaluates again and writes the form's own dates back to the pickers.
void TemplateReportWindow::ApplyPeriod() {
  const int choice = LPullDownGetSelection(this, R::kPeriod);
  LTime start = 0, end = 0;
  // Entry 0, "Select Period", and no selection both mean the dates typed by the user.
  if (choice <= 0) {
    // The dates are widened to whole days, so the same day in both pickers gives 00:00:00 to
    // 23:59:59 and passes the check below. Only an end on an earlier day is refused, and the form
    // then keeps its period.
    start = CustomReportsAtTime(LDatePickerGetTime(this, R::kStart), 0, 0, 0);
    end = CustomReportsAtTime(LDatePickerGetTime(this, R::kEnd), 23, 59, 59);
    if (end < start) {
      LShowBubbleTip(this, R::kEnd, "End date must not be before start date.");
      return;
    }
  } else {
    LReportPeriod period;
    // The entry's index itself is the argument, so the order of kPeriods must agree with the
    // numbering LMileagePeriodOfItem uses. A false result leaves the form as it is.
    if (!LMileagePeriodOfItem(m_business, choice, time(nullptr), &period)) return;
    start = period.start;
    end = period.end;
  }
  if (m_form.SetPeriod(start, end)) Refresh();
}

void TemplateReportWindow::SetEditMode(bool on) {
  if (on == m_editMode) return;
  // This must run before m_editMode changes: TakeOverText does nothing outside edit mode, and the
  // control is about to be overwritten with the output.
  if (!on) TakeOverText();
  m_editMode = on;
  LSetButtonText(this, R::kEditMode, on ? "Save Form" : "Edit Form");
  LSetControlToolTipWithShortcut(this, R::kEditMode, on ? "Save the report" : "Edit the report form", nullptr, 0);
  // Setting the text raises kCmdTextChanged, which would otherwise hand the same text back to the
  // form as if the user had typed it.
  m_filling = true;
  LSetControlTextLong(this, R::kText, LLongString((on ? m_form.Text() : m_form.OutputText()).c_str()));
  m_filling = false;
  LEditViewSetReadOnly(this, R::kText, !on);
  if (on) LFocusControl(this, R::kText);
}

// Runs at each text change while editing and once more on leaving edit mode, so the form's file is
// written while the user types. That is why SaveChanges limits how often it repeats its message.
void TemplateReportWindow::TakeOverText() {
  if (!m_editMode) return;
  LLongString text;
  if (!LGetControlTextLong(this, R::kText, &text)) return;
  if (m_form.SetText(text.c_str()) && m_form.IsModified()) SaveChanges();
}

void TemplateReportWindow::NewForm() {
  SaveIfModified();
  LShortString name;
  if (!m_form.CreateDefaultForm(name, time(nullptr))) {
    LShowErrorBox(this, "The new report form could not be saved. Please check the folder permissions.", "New Form");
    return;
  }
  // The chooser is rebuilt first because the new name is not in it yet. SelectForm loads nothing,
  // so LoadChosen has to follow.
  FillChooser();
  SelectForm(name.c_str());
  LoadChosen();
}

void TemplateReportWindow::DeleteForm() {
  const std::string name = ChosenName();
  if (name.empty()) return;
  char text[400];
  snprintf(text, sizeof text, "Are you sure you want to permanently delete the report form '%s'?", name.c_str());
  // Pending changes are not saved before the question, since they go with the form if the user
  // confirms.
  if (!AskWithTwoButtons(m_view, text, "Confirm Delete", "Delete", "Cancel")) return;
  if (!m_form.Delete(name.c_str())) {
    LShowErrorBox(this, "Failed to delete the report form. Unable to access the report form file.", "Deletion Error");
    return;
  }
  // LoadChosen starts by saving a modified form. Without this reset it could write the form just
  // deleted back to its file.
  m_form.Reset("");
  // If that was the last form, this is where the user is asked whether to create a new one.
  FillChooser();
  if (LPullDownGetCount(this, R::kForm) > 0) LPullDownSelect(this, R::kForm, 0);
  LoadChosen();
}

void TemplateReportWindow::ExportForm() {
  const std::string name = ChosenName();
  if (name.empty()) return;
  SaveIfModified();
  std::string folder = Setting(kSection, "SaveFolder").c_str();
  const std::string start = folder;
  if (!LChooseFolder(m_view, &folder, "Select Export Folder", true, nullptr, !start.empty() ? start.c_str() : nullptr))
    return;
  // The path serves only the overwrite question. ExportTo gets folder and name separately, so the
  // file name built here must match the one it writes.
  const std::string target = std::string(folder) + "/" + name + ".qmf";
  if (LFileExists(target.c_str())) {
    char text[600];
    snprintf(text, sizeof text, "File \"%s\" already exists. Do you want to overwrite it?", target.c_str());
    // Declining ends the export without going back to the folder panel, and the remembered folder
    // stays unchanged.
    if (!QueryWithTwoButtons(m_view, text, "File Already Exists", "Overwrite", "Cancel")) return;
  }
  if (!m_form.ExportTo(folder.c_str(), name.c_str())) {
    LShowErrorBox(this, "Failed to export the report form. Please check the folder permissions.", "Export Error");
    return;
  }
  (void)LSetCurrentUserSetting(kSection, "SaveFolder", folder.c_str());
}

void TemplateReportWindow::ImportForm() {
  SaveIfModified();
  std::string folder;
  std::string path;
  folder = Setting(kSection, "SaveFolder").c_str();
  if (!LShowOpenFileDialog(m_view, &path, "Locate an import file", &folder, "QM Form files\0*.qmf\0\0", "qmf", nullptr,
                           nullptr))
    return;
  (void)LSetCurrentUserSetting(kSection, "SaveFolder", folder.c_str());
  // The format is checked before Import is called, so an unsuitable file gets its own message and
  // does not reach the user's forms. The folder has been remembered by then, whatever the outcome.
  if (!LTemplateReport::IsValidFormFile(path.c_str())) {
    LShowErrorBox(this, "Failed to import the report form. Selected file has invalid report form format.",
                  "Import Error");
    return;
  }
  LShortString imported;
  if (!m_form.Import(path.c_str(), imported)) {
    LShowErrorBox(this, "Failed to import the report form. Please check the file permissions.", "Import Error");
    return;
  }
  FillChooser();
  // The name comes from Import and not from the chosen path, so the selection follows the name the
  // form was given on import.
  SelectForm(imported.c_str());
  LoadChosen();
}

void TemplateReportWindow::RenameForm() {
  if (ChosenName().empty()) return;
  TemplateReportFormRenameDlg dialog(m_form);
  if (!dialog.DoModal(m_view, TemplateReportFormRenameDlg::Template())) return;
  if (!m_form.Rename(dialog.NewName().c_str())) {
    LShowErrorBox(this, "Failed to rename the report form. Please check the file permissions.", "Rename Error");
    return;
  }
  FillChooser();
  // LoadChosen is not called: the renamed form is the one already loaded, and only the chooser has
  // to show the new name.
  SelectForm(dialog.NewName().c_str());
}

// Adding starts from an empty name; editing needs exactly one selected row and takes its name as
// the key. Cancelling or a refusal by the form leaves the list as it was, while success evaluates
// the form again.
void TemplateReportWindow::EditField(bool adding) {
  std::string previous;
  if (!adding) {
    if (LListViewGetSelectedCount(this, R::kFields) != 1) return;
    previous = LListViewItemText(this, R::kFields, LListViewGetSelectedRow(this, R::kFields), 0);
    if (previous.empty()) return;
  }
  TemplateReportFieldDlg dialog(m_form, m_business, previous.c_str());
  if (!dialog.DoModal(m_view, dialog.Template())) return;
  // The result is a reference into the dialog, which stays valid because the dialog lives until
  // this method returns.
  const LFieldChoice& field = dialog.Result();
  // UpdateField gets the old name as well as the new one, because the dialog may have changed the
  // name and the old one still identifies the field.
  const bool done = adding ? m_form.AddField(field.name.c_str(), field.value.c_str(), field.description.c_str(), field.type)
                           : m_form.UpdateField(previous.c_str(), field.name.c_str(), field.value.c_str(),
                                                field.description.c_str(), field.type);
  if (!done) {
    LShowErrorBox(this, adding ? "The field could not be added: the form holds as many fields as it can."
                               : "The field could not be changed.",
                  adding ? "Add New Field" : "Edit Field");
    return;
  }
  Refresh();
}

void TemplateReportWindow::DeleteFields() {
  // The names are collected before anything is deleted, so the fields are found by name whatever
  // happens to the rows.
  const std::vector<std::string> names = LListViewSelectedColumnTexts(this, R::kFields, 0);
  if (names.empty()) return;
  if (!AskWithTwoButtons(m_view, "Are you sure you want to delete the selected fields?", "Confirm Delete", "Delete",
                         "Cancel"))
    return;
  // A field that cannot be deleted does not stop the others; the Refresh below lists whatever the
  // form still holds.
  for (const std::string& name : names) (void)m_form.DeleteField(name.c_str());
  Refresh();
}

namespace {

// The callback through which the e-mail and fax code has the PDF written. The untyped job must
// point to an LCustomReportJob, and the last argument is ignored.
bool WriteFormPdf(const void* job, const char* path, int) {
  return WriteCustomReportPdfFile(*static_cast<const LCustomReportJob*>(job), path);
}

// Carries the request through the untyped record of LRunSendJob. It only borrows the job, which
// Output keeps on its stack while the sending runs.
struct CustomReportEmail {
  LDocumentEmailRequest request;
  const LCustomReportJob* job = nullptr;
};
int EmailOf(LWaitHandler* wait, void* record) {
  const auto* email = static_cast<const CustomReportEmail*>(record);
  return LEmailDocumentPdf(wait, email->request, WriteFormPdf, email->job);
}

// Number and job are borrowed pointers to locals of Output, so the record must not outlive that
// call.
struct CustomReportFax {
  const char* number = "";
  int pageType = 0;
  const LCustomReportJob* job = nullptr;
};
int FaxOf(LWaitHandler* wait, void* record) {
  const auto* fax = static_cast<const CustomReportFax*>(record);
  return LFaxDocumentPdf(wait, fax->number, fax->pageType, WriteFormPdf, fax->job);
}

}  // namespace

// Puts out the last evaluated text and does nothing when there is none. Each case asks for what it
// needs first, and cancelling there ends the command without output.
void TemplateReportWindow::Output(int command) {
  if (m_form.OutputText().empty()) return;
  LCustomReportJob job;
  job.business = &m_business;
  job.text = m_form.OutputText().c_str();
  // A job that names just the business is enough to look up the paper; printing, e-mail and fax
  // below all use the page type found here.
  LDocumentJob paper;
  paper.business = &m_business;
  const int pageType = GetDocumentPageType(paper);
  switch (command) {
    case R::kCmdPreview: (void)ShowCustomReportPrintPreview(this, job, false, "Custom Report", false, false); break;
    case R::kCmdPrint: {
      LPrintSettings settings;
      LDocumentPrintSettings(pageType, &settings);
      LCustomReportPagePainter pages(job);
      // If printing does not go through, the paper size below is not stored.
      if (!LPrintDocumentPages(this, &settings, &pages)) break;
      LShortString misc;
      if (LOpenMiscTable(m_business, misc)) {
        LDataRecord options;
        options.Get(misc, kMiscOptions);
        const int paperSize = GetPaperSize(options);
        // A missing entry reads as -1 and so differs from a real size, which gets it written the
        // first time. An equal value saves the commit.
        if (options.GetInt("PaperSize", -1) != paperSize) {
          options.SetInt("PaperSize", paperSize);
          (void)options.Commit();
        }
      }
      break;
    }
    case R::kCmdSavePdf: {
      std::string folder = Setting("Settings", "SavePDFFolder").c_str();
      // A long name is cut, ".pdf" kept.
      std::string path = LUtf8Truncated(m_form.Name(), 256) + ".pdf";
      if (!LAskSaveFilePath(m_view, &path, "Save As PDF", &folder, "PDF File\0*.pdf\0\0", "pdf")) break;
      (void)LSetCurrentUserSetting("Settings", "SavePDFFolder", folder.c_str());
      // Only an existing file can be held by another program; testing it first gives the user that
      // reason instead of the general message about permissions.
      if (LFileExists(path.c_str()) && LIsFileLocked(path.c_str())) {
        LShowErrorBox(this, "The document is in use by another application and cannot be accessed", "Save to PDF");
        break;
      }
      if (!WriteCustomReportPdfFile(job, path.c_str()))
        LShowErrorBox(this, "The PDF file could not be written. Please check the folder permissions.", "Save to PDF");
      break;
    }
    case R::kCmdEmail: {
      LShortString address(Setting("Settings", "ReportEmail").c_str());
      bool remember = false;
      LLongString comment;
      if (!LAskEmailAddress(this, &address, &remember, &comment, nullptr)) break;
      // The address is stored once the user has confirmed the dialog and before sending, so it is
      // kept even if the sending fails.
      if (remember) (void)LSetCurrentUserSetting("Settings", "ReportEmail", address.c_str());
      LShortString subject;
      LLongString body;
      BuildDocumentEmailMessage(m_business, "", "", comment.c_str(), subject, body);
      CustomReportEmail email;
      email.request.to = address.c_str();
      email.request.subject = subject.c_str();
      email.request.body = body.c_str();
      email.request.fileName = m_form.Name();
      email.request.pageType = pageType;
      email.job = &job;
      // Any result other than 0 counts as a failed sending and brings the offer to open the e-mail
      // settings. Fax has no such follow-up and drops its result.
      if (LRunSendJob(this, "Sending", EmailOf, &email) != 0 &&
          AskWithTwoButtons(m_view, "Open email settings now?", "Email Sending Failed", "Open", "Cancel"))
        LRunEmailSettingsDlg(this);
      break;
    }
    case R::kCmdFax: {
      LShortString number(Setting("Settings", "ReportFax").c_str());
      bool remember = false;
      if (!LAskFaxNumber(this, &number, &remember, nullptr)) break;
      if (remember) (void)LSetCurrentUserSetting("Settings", "ReportFax", number.c_str());
      CustomReportFax fax;
      fax.number = number.c_str();
      fax.pageType = pageType;
      fax.job = &job;
      (void)LRunSendJob(this, "Faxing", FaxOf, &fax);
      break;
    }
    default: break;
  }
}

// Toolbar, shortcuts, buttons and change commands of the controls all meet here. Commands handled
// here end in UpdateCommandStates, since they may have changed the form, the selection or the
// mode.
void TemplateReportWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case R::kCmdNew: NewForm(); break;
    case R::kCmdEdit:
      // This command only switches editing on, while the button below the text toggles it and so
      // also ends it.
      if (!m_editMode) SetEditMode(true);
      break;
    case R::kEditMode: SetEditMode(!m_editMode); break;
    case R::kCmdDelete: DeleteForm(); break;
    case R::kCmdImport: ImportForm(); break;
    case R::kCmdExport: ExportForm(); break;
    case R::kCmdPreview:
    case R::kCmdPrint:
    case R::kCmdSavePdf:
    case R::kCmdEmail:
    case R::kCmdFax: Output(command); break;
    case R::kRename: RenameForm(); break;
    case R::kAddField: EditField(true); break;
    case R::kEditField: EditField(false); break;
    case R::kDeleteField: DeleteFields(); break;
    case R::kCmdFormChosen:
      // The chooser also changes when FillChooser and SelectForm work on it; loading then would
      // act on a half-built list or load the form twice.
      if (!m_filling) LoadChosen();
      break;
    case R::kCmdPeriodChosen:
    case R::kCmdDateChanged:
      if (!m_filling) ApplyPeriod();
      break;
    case R::kCmdTextChanged:
      if (!m_filling) TakeOverText();
      break;
    // Nothing to do for the selection itself, but the case lets the command reach
    // UpdateCommandStates, which enables Edit and Delete by the number of selected rows.
    case R::kCmdFieldSelected: break;
    // Commands unknown here go to the base class and skip the update below.
    default: LToolbarWindow::OnCommand(command, extraDetail); return;
  }
  UpdateCommandStates();
}

void TemplateReportWindow::UpdateCommandStates() {
  if (!m_view || !LFindControl(m_view, R::kText)) return;
  const bool chosen = !ChosenName().empty();
  // Preview, print, PDF, e-mail and fax depend on this, matching the check at the start of Output
  // that there is text to put out.
  const bool output = chosen && !m_form.OutputText().empty();
  for (int id : {R::kPeriod, R::kRename, R::kAddField, R::kEditMode}) LEnableControl(this, id, chosen);
  // The pickers are open only under "Select Period"; a named period sets the dates itself.
  const bool dates = chosen && LPullDownGetSelection(this, R::kPeriod) <= 0;
  LEnableControl(this, R::kStart, dates);
  LEnableControl(this, R::kEnd, dates);
  const int selected = LListViewGetSelectedCount(this, R::kFields);
  // Editing needs exactly one field, while deleting takes one or more.
  LEnableControl(this, R::kEditField, selected == 1);
  LEnableControl(this, R::kDeleteField, selected >= 1);
  m_toolBar.EnableCommand(R::kCmdEdit, chosen && !m_editMode);
  m_toolBar.EnableCommand(R::kCmdDelete, chosen);
  m_toolBar.EnableCommand(R::kCmdExport, chosen);
  for (int id : {R::kCmdPreview, R::kCmdPrint, R::kCmdSavePdf, R::kCmdEmail, R::kCmdFax}) m_toolBar.EnableCommand(id, output);
  m_toolBar.EnableCommand(R::kCmdNew, true);
  m_toolBar.EnableCommand(R::kCmdImport, true);
}

bool TemplateReportWindow::CanClose() {
  // Asks only when there is something to save and a name to save it under, the same test
  // SaveIfModified makes. Both answers let the window close; "Don't" just skips the save.
  if (m_form.IsModified() && m_form.Name()[0] &&
      AskWithTwoButtons(m_view, "The form has been modified. Would you like to save the changes?", "Save Form", "Save",
                        "Don't"))
    SaveIfModified();
  return true;
}
