// The VAT return dialogs and reports.

#include "windows/reports/vat_return_dialogs.h"

#include <functional>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/progress_task.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/message_box.h"
#include "ui/window/placement.h"
#include "ui/window/window_services.h"

namespace {

namespace VatIds = LVatIds;

// Null in the ordinary case. While it is set, VatRequestWindow::Run passes it to the work directly
// and opens no progress window. The handler belongs to the caller and must outlive its use here.
LWaitHandler* g_requestWait = nullptr;

// The labels of the nine boxes, as the return dialog shows them.
const char* const kBoxLabels[9] = {
    "VAT due on sales and other outputs:",
    "VAT due on acquisitions from other EC Member States:",
    "Total VAT due (the sum of boxes 1 and 2):",
    "VAT reclaimed on purchases and other inputs (including acquisitions from the EC):",
    "Net VAT to be paid to HMRC or reclaimed by you (difference between boxes 3 and 4):",
    "Total value of sales and all other outputs excluding any VAT:",
    "Total value of purchases and all other inputs excluding any VAT (including exempt purchases):",
    "Total value of all supplies of goods and related costs, excluding any VAT, to other EC member states:",
    "Total value of all acquisitions of goods and related costs, excluding any VAT, from other EC member states:",
};

constexpr int kBubbleStyle = 2;

// The client's window: the business, its VAT number and this window's display for the
// fraud-prevention headers; the client's messages are kept and shown once the progress window
// has gone, so that a box never stands behind it.
class VatRequestWindow : public LVatDialog {
 public:
  VatRequestWindow(LWindow* window, LProfile& profile) : m_window(window) {
    (void)LInitVatDialog(profile, this);
    // Without a window the scale is 1.0, and the screen and window sizes below are left as
    // LVatDialog sets them.
    const double scale = window && window->m_view ? window->GetBackingScaleFactor() : 1.0;
    display.backingScale = scale;
    display.colourDepth = 24;
    if (window && window->m_view) {
      LGetScreenPixelSize(window->m_view, &display.screenWidth, &display.screenHeight);
      const LPointRect frame = window->m_view->Frame();
      // The frame is in points and the display sizes are in pixels: 344 points at scale 2 are 688
      // pixels. Adding 0.5 before the cast rounds to the nearest pixel.
      display.windowWidth = static_cast<int>(frame.width * scale + 0.5);
      display.windowHeight = static_cast<int>(frame.height * scale + 0.5);
    }
  }
  // Only queues the message; Run shows it once the work has ended. The texts are copied, so the
  // client may release its own, and a null text becomes an empty one.
  void ShowMessage(bool critical, const char* headline, const char* text) override {
    m_messages.push_back({critical, headline ? headline : "", text ? text : ""});
  }
  // Lets RunViewVATReturn find out whether the client has already reported a failure itself.
  size_t MessageCount() const { return m_messages.size(); }
  // Runs work inside a progress window titled title; then shows the messages. work's answer,
  // false when the progress window could not be shown or the user cancelled.
  bool Run(const char* title, const std::function<bool(LWaitHandler*, LVatDialog&)>& work) {
    bool done = false;
    // With a handler supplied there is no progress window to start or cancel, so the work's own
    // answer is the result.
    if (g_requestWait) {
      done = work(g_requestWait, *this);
      ShowMessages();
      return done;
    }
    LCallbackProgressTask task(title, [&](LWaitHandler* wait) {
      wait->SetStatusText(title, 0);
      wait->SetStatusText("Please wait...", 1);
      done = work(wait, *this);
      return done ? 0 : 2;
    });
    // The task starts with the result that stands for failure, the same 2 the callback returns
    // when the work fails. Only work that ends well yields 0.
    task.result = 2;
    const bool ran = LProgressTask::Run(&task, m_window ? m_window->m_view : nullptr);
    // Added only when the client has left no message, so that one failure does not bring up two
    // boxes.
    if (!ran && m_messages.empty()) m_messages.push_back({true, title, "The request could not be started."});
    ShowMessages();
    // Both are needed: the work may have finished with true in a progress window that did not end
    // normally.
    return ran && done;
  }

 private:
  void ShowMessages() {
    for (const Message& m : m_messages) {
      if (m.critical)
        LShowErrorBox(m_window, m.text.c_str(), m.headline.c_str());
      else
        LShowInfoMessage(m_window, m.text.c_str(), m.headline.c_str());
    }
    // Emptied so that a second Run on the same object does not show the old messages again.
    m_messages.clear();
  }

  struct Message {
    bool critical;
    std::string headline, text;
  };
  // Not owned, and may be null; the progress window then has no parent view.
  LWindow* m_window;
  std::vector<Message> m_messages;
};

// Converts the layouts' units to pixels, rounding each value by itself. At scale 1.5 a left edge
// of 18 becomes 27, and a height of 21 becomes 31.5 and so 32.
LPixelRect VatReturnDialogsRect(LWindow* w, int x, int y, int width, int height) {
  const double s = w->GetBackingScaleFactor();
  auto px = [s](int v) { return static_cast<int>(v * s + 0.5); };
  return {px(x), px(y), px(width), px(height)};
}

void LayOutMainDialog(LWindow* w, int x, int y, bool withButtons) {
  LCreateButton(w, VatIds::kAuthorize, "Authorize application", VatReturnDialogsRect(w, x + 18, y + 14, 296, 21));
  LCreateButton(w, VatIds::kObligations, "Retrieve VAT obligations", VatReturnDialogsRect(w, x + 18, y + 46, 296, 21));
  LCreateButton(w, VatIds::kSubmit, "Submit VAT Returns", VatReturnDialogsRect(w, x + 18, y + 78, 296, 21));
  LCreateButton(w, VatIds::kView, "View VAT Returns", VatReturnDialogsRect(w, x + 18, y + 110, 296, 21));
  LCreateButton(w, VatIds::kLiabilities, "Retrieve VAT liabilities", VatReturnDialogsRect(w, x + 18, y + 142, 296, 21));
  LCreateButton(w, VatIds::kPayments, "Retrieve VAT payments", VatReturnDialogsRect(w, x + 18, y + 174, 296, 21));
  LCreateSeparator(w, 9501, VatReturnDialogsRect(w, x + 18, y + 206, 308, 2));
  if (withButtons) {
    LCreateHelpButton(w, x + 18, y + 222);
    LCreateCancelButton(w, x + 112, y + 222, 100);
    LCreateOKButton(w, x + 226, y + 222, 100);
  }
}

// The nine rows stand 48 units apart: the label of box 1 is at 72 and that of box 9 at 72 + 48 * 8
// = 456, inside the group box that ends at 490. A change to the spacing has to keep within that
// frame.
void LayOutReturnDialog(LWindow* w, int x, int y, bool withButtons) {
  LCreateStaticText(w, VatIds::kPeriodLabel, "Period:", VatReturnDialogsRect(w, x + 18, y + 16, 795, 21));
  LCreatePullDown(w, VatIds::kPeriod, VatReturnDialogsRect(w, x + 814, y + 14, 208, 21));
  LCreateGroupBox(w, VatIds::kBoxGroup, "", VatReturnDialogsRect(w, x + 18, y + 44, 1004, 446));
  for (int box = 1; box <= 9; ++box) {
    const int input = LVatBoxInput(box);
    // A box's label takes the control number after its input, so the numbers LVatBoxInput gives
    // must leave that one free.
    LCreateStaticText(w, input + 1, kBoxLabels[box - 1], VatReturnDialogsRect(w, x + 30, y + 72 + 48 * (box - 1), 786, 21));
    // The inputs are read-only because the figures are computed from the books. OnOK still reads
    // them back, so the controls carry the data.
    LCreateTextInputWithFlags(w, input, LEditFlagsOf({kLEditReadOnly}), VatReturnDialogsRect(w, x + 824, y + 70 + 48 * (box - 1), 184, 21));
  }
  LCreateCheckBox(w, VatIds::kDeclaration,
                  "  When you submit this VAT information you are making a legal declaration that the information "
                  "is true and complete.\n  A false declaration can result in prosecution.",
                  VatReturnDialogsRect(w, x + 30, y + 500, 992, 34));
  LCreateSeparator(w, 9501, VatReturnDialogsRect(w, x + 18, y + 543, 1004, 2));
  if (withButtons) {
    LCreateHelpButton(w, x + 18, y + 559);
    LCreateCancelButton(w, x + 808, y + 559, 100);
    LCreateOKButton(w, x + 922, y + 559, 100);
  }
}

void LayOutPeriodDialog(LWindow* w, int x, int y, bool withButtons) {
  // The period controls have the same numbers as in the return dialog, which lets FillPeriods and
  // SelectedKey serve both dialogs.
  LCreateStaticText(w, VatIds::kPeriodLabel, "Period:", VatReturnDialogsRect(w, x + 18, y + 16, 155, 21));
  LCreatePullDown(w, VatIds::kPeriod, VatReturnDialogsRect(w, x + 174, y + 14, 208, 21));
  LCreateSeparator(w, 9501, VatReturnDialogsRect(w, x + 18, y + 44, 364, 2));
  if (withButtons) {
    LCreateHelpButton(w, x + 18, y + 60);
    LCreateCancelButton(w, x + 168, y + 60, 100);
    LCreateOKButton(w, x + 282, y + 60, 100);
  }
}

void FillPeriods(LWindow* w, const std::vector<LVatPeriodEntry>& periods) {
  LPullDownDeleteAll(w, VatIds::kPeriod);
  for (const LVatPeriodEntry& entry : periods) LPullDownAddItem(w, VatIds::kPeriod, entry.text.c_str());
  // Selecting the first entry gives the dialogs a period to work with from the start. An empty
  // list leaves nothing selected.
  if (!periods.empty()) LPullDownSelect(w, VatIds::kPeriod, 0);
}

// The key of the selected period text; empty when it is not listed.
std::string SelectedKey(LWindow* w, const std::vector<LVatPeriodEntry>& periods, std::string* text) {
  *text = LPullDownSelectedText(w, VatIds::kPeriod);
  for (const LVatPeriodEntry& entry : periods)
    if (entry.text == *text) return entry.key;
  return "";
}

// The order of the columns has to match the order of the field names in
// VATObligationsReport::Generate, which fills the cells by position.
const LReportColumn kObligationColumns[] = {{"Start Date", 16, 0, kReportAlignCentre, 1},
                                            {"End Date", 16, 0, kReportAlignCentre, 1},
                                            {"Due Date", 16, 0, kReportAlignCentre, 1},
                                            {"Status", 16, 0, kReportAlignCentre, 0},
                                            {"Received Date", 16, 0, kReportAlignCentre, 1},
                                            kReportColumnsEnd};

// Two columns without headings, the label and the amount, sharing the width 70 to 30.
const LReportColumn kReturnColumns[] = {{"", 70, 0, kReportAlignLeft, 0}, {"", 30, 0, kReportAlignRight, 1},
                                        kReportColumnsEnd};

}  // namespace

// Passing null brings back the progress window for later requests.
void LSetVatRequestWaitHandler(LWaitHandler* wait) { g_requestWait = wait; }

// ---- The main dialog ----

MTDForVATDialog::~MTDForVATDialog() { LClearVatObligations(m_business.DataFolder()); }

LDialogTemplate MTDForVATDialog::Template() {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Making Tax Digital for VAT", 344, 259, &LayOutMainDialog, false);
  return t;
}

void MTDForVATDialog::OnCreate() {
  SetHelpTopic("mtdforvat");
  // A temporary object, filled only to read the business's VAT number. The requests fill a
  // VatRequestWindow of their own.
  LVatDialog numbers;
  (void)LInitVatDialog(m_business, &numbers);
  m_vatNumber = numbers.vatNumber.c_str();
  LEnableControl(this, VatIds::kLiabilities, false);
  LEnableControl(this, VatIds::kPayments, false);
}

// Fetches the obligations that the report and both period lists then read from the business's data
// folder. False means that the caller must not go on to them.
bool MTDForVATDialog::RetrieveObligations() {
  VatRequestWindow request(this, m_business);
  return request.Run("Retrieving VAT obligations", [](LWaitHandler* wait, LVatDialog& dialog) {
    return RetrieveVATObligations(wait, dialog, true);
  });
}

void MTDForVATDialog::OnCommand(int command, int extraDetail) {
  // Authorising asks for no VAT number, and its outcome reaches the user only through the messages
  // the request has queued.
  if (command == VatIds::kAuthorize) {
    VatRequestWindow request(this, m_business);
    (void)request.Run("Connecting to HMRC", [](LWaitHandler* wait, LVatDialog& dialog) {
      AuthorizeMTDApplication(wait, dialog);
      return true;
    });
    return;
  }
  if (command == VatIds::kObligations || command == VatIds::kSubmit || command == VatIds::kView) {
    if (m_vatNumber.empty()) {
      // The button's control number is also its command, so the tip points at the button that was
      // pressed.
      LShowBubbleTip(this, command, "Please enter your VAT registration number in Options to proceed.", kBubbleStyle, "");
      return;
    }
    // Every one of these commands fetches anew, because the obligations report and the submit
    // dialog clear the stored obligations when they are destroyed. Going on without a successful
    // fetch would work on an empty or incomplete table.
    if (!RetrieveObligations()) return;
    if (command == VatIds::kObligations)
      ShowObligationsReport();
    else if (command == VatIds::kSubmit)
      (void)RunSubmitReturn();
    else
      (void)RunViewReturn();
    return;
  }
  LDialogBase::OnCommand(command, extraDetail);
}

void MTDForVATDialog::ShowObligationsReport() { ShowVATObligationsReport(*this); }
bool MTDForVATDialog::RunSubmitReturn() { return RunSubmitVATReturn(*this); }
bool MTDForVATDialog::RunViewReturn() { return RunViewVATReturn(*this); }

void ShowVATObligationsReport(MTDForVATDialog& dialog) {
  // The report's destructor clears the stored obligations, so they last just as long as this
  // function.
  VATObligationsReport report(&dialog.Business());
  (void)report.Show(&dialog);
}

void ShowVATReturnReport(MTDForVATDialog& dialog, const VATReturnData& data, const char* periodText) {
  VATReturnReport report(&dialog.Business(), data, periodText);
  (void)report.Show(&dialog);
}

// Goes from the check for open obligations through the dialog to the request. False covers a
// missing obligation, a cancelled dialog and a failed submission alike.
bool RunSubmitVATReturn(MTDForVATDialog& dialog) {
  if (LCountOpenVatObligations(dialog.Business().DataFolder()) == 0) {
    LShowBubbleTip(&dialog, VatIds::kSubmit, "No open obligations found", kBubbleStyle, "");
    return false;
  }
  VATReturnData data;
  {
    // The inner block destroys the dialog before the request starts. The figures are copied out
    // first, as the dialog's result goes with it and its destructor clears the obligations.
    SubmitVATReturnDialog returns(dialog.Business());
    if (!returns.DoModal(dialog.m_view, SubmitVATReturnDialog::Template())) return false;
    data = returns.Result();
  }
  VatRequestWindow request(&dialog, dialog.Business());
  return request.Run("Submitting VAT return", [&data](LWaitHandler* wait, LVatDialog& vat) {
    return SubmitVATReturn(wait, vat, data);
  });
}

// Works in the same steps as the submission: check, choose a period, request. The answer then goes
// into a report, and the return value is true only when that stage was reached.
bool RunViewVATReturn(MTDForVATDialog& dialog) {
  if (LCountFulfilledVatObligations(dialog.Business().DataFolder()) == 0) {
    LShowBubbleTip(&dialog, VatIds::kView, "No fulfilled obligations found", kBubbleStyle, "");
    return false;
  }
  std::string key, text;
  {
    // The key and the text are copied out here, because the dialog ends with this block.
    SelectVATPeriodDialog periods(dialog.Business());
    if (!periods.DoModal(dialog.m_view, SelectVATPeriodDialog::Template())) return false;
    key = periods.ResultKey();
    text = periods.ResultText();
  }
  // SelectedKey gives an empty key when nothing is selected or the text is not listed. Without a
  // key there is no return to ask for, so no request is sent.
  if (key.empty()) {
    LShowBubbleTip(&dialog, VatIds::kView, "Empty period key", kBubbleStyle, "");
    return false;
  }
  VATReturnData data;
  VatRequestWindow request(&dialog, dialog.Business());
  if (!request.Run("Retrieving VAT return", [&](LWaitHandler* wait, LVatDialog& vat) {
        // The count before the call shows whether ViewVATReturn queues a message of its own. If it
        // fails with the count unchanged, the general message below is added, so the user is told
        // exactly once or by the client itself.
        const size_t before = request.MessageCount();
        if (ViewVATReturn(wait, vat, key.c_str(), &data)) return true;
        // A reply that is not a return is refused in words rather than shown as zeros.
        if (request.MessageCount() == before)
          vat.ShowMessage(true, "Viewing VAT Return Failed", "The VAT service's answer could not be read.");
        return false;
      }))
    return false;
  // Reached only after a successful request, so the report shows figures that were really
  // received. The period's text becomes its subtitle.
  ShowVATReturnReport(dialog, data, text.c_str());
  return true;
}

bool OpenMTDForVATDialog(LWindow* owner, LProfile& profile) {
  MTDForVATDialog dialog(profile);
  // The answer of this function does not depend on how the dialog was closed: it is true once the
  // dialog has ended.
  dialog.DoModal(owner ? owner->m_view : nullptr, MTDForVATDialog::Template());
  return true;
}

// ---- The return dialog ----

SubmitVATReturnDialog::~SubmitVATReturnDialog() { LClearVatObligations(m_business.DataFolder()); }

LDialogTemplate SubmitVATReturnDialog::Template() {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Submit VAT Returns", 1040, 596, &LayOutReturnDialog, false);
  return t;
}

// The period list is filled before the boxes are computed, because the computation starts from the
// selected period. The first period's figures are thus there when the dialog appears.
void SubmitVATReturnDialog::OnCreate() {
  SetHelpTopic("submitvatreturns");
  // A change of the selection comes back to OnCommand as kCmdPeriodChanged, which computes the
  // boxes for the new period.
  LPullDownSetChangeCommand(this, VatIds::kPeriod, VatIds::kCmdPeriodChanged);
  LListVatPeriods(m_business.DataFolder(), LVatPeriodFilter::kNotFulfilled, m_periods);
  FillPeriods(this, m_periods);
  for (int box = 1; box <= 9; ++box) {
    LSetControlPrompt(this, LVatBoxInput(box), ("Box " + std::to_string(box)).c_str());
  }
  (void)ComputeBoxes();
}

void SubmitVATReturnDialog::OnCommand(int command, int extraDetail) {
  if (command == VatIds::kCmdPeriodChanged) {
    (void)ComputeBoxes();
    return;
  }
  LDialogBase::OnCommand(command, extraDetail);
}

// Takes the selected period's dates, sums the books over them and writes the nine formatted
// figures into the inputs.
bool SubmitVATReturnDialog::ComputeBoxes() {
  std::string text, from, to;
  (void)SelectedKey(this, m_periods, &text);
  // There is no text when the list of periods is empty, and so no dates to sum over.
  if (text.empty()) return false;
  // The dates are taken from the displayed text itself, so the wording of the period entries must
  // stay in the form this split expects.
  LSplitVatPeriodText(text, &from, &to);
  LVatReturnSums sums;
  if (!LSumVatReturn(m_business, from.c_str(), to.c_str(), &sums, &m_problem)) return false;
  std::string texts[9];
  LFormatVatReturnBoxes(m_business, sums, texts);
  for (int box = 1; box <= 9; ++box) LSetControlText(this, LVatBoxInput(box), texts[box - 1].c_str());
  return true;
}

bool SubmitVATReturnDialog::OnOK() {
  std::string text;
  const std::string key = SelectedKey(this, m_periods, &text);
  VATReturnData data;
  // Writes at most the size of the field and always ends it with a zero; a longer key would be
  // cut.
  snprintf(data.periodKey, sizeof data.periodKey, "%s", key.c_str());
  std::string texts[9];
  // The figures are read back from the inputs, so what is submitted is what the user has seen.
  for (int box = 1; box <= 9; ++box) {
    texts[box - 1] = LControlText(this, LVatBoxInput(box));
  }
  int failed = -1;
  std::string message;
  if (!LReadVatReturnBoxes(m_business, texts, &data, &failed, &message)) {
    // The failing index counts from 0 and the boxes from 1: index 4 puts the tip at box 5.
    LShowBubbleTip(this, LVatBoxInput(failed + 1), message.c_str(), kBubbleStyle, "");
    return false;
  }
  // Checked after the figures, so a problem in a box is reported before the missing declaration.
  if (!LCheckBoxGetState(this, VatIds::kDeclaration)) {
    LShowBubbleTip(this, VatIds::kDeclaration, "Need to finalised VAT Return submission by ticking the check box",
                   kBubbleStyle, "");
    return false;
  }
  // Set only when every check has passed. RunSubmitVATReturn reads it only after the dialog was
  // accepted.
  m_result = data;
  return true;
}

// ---- The period choice ----

LDialogTemplate SelectVATPeriodDialog::Template() {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Select Period for VAT Return", 400, 97, &LayOutPeriodDialog, false);
  return t;
}

void SelectVATPeriodDialog::OnCreate() {
  SetHelpTopic("vatperiod");
  // This list leaves out the open periods, whereas the submit dialog leaves out the fulfilled
  // ones.
  LListVatPeriods(m_business.DataFolder(), LVatPeriodFilter::kNotOpen, m_periods);
  FillPeriods(this, m_periods);
}

bool SelectVATPeriodDialog::OnOK() {
  // Key and text are kept as members because the caller reads them after the dialog has closed. An
  // empty key is accepted here and refused by RunViewVATReturn.
  m_key = SelectedKey(this, m_periods, &m_text);
  return true;
}

// ---- The reports ----

VATObligationsReport::VATObligationsReport(LProfile* profile) : LReport(profile, kObligationColumns, true, true) {
  Title = "VAT Obligations";
  KeyColumn = 0;
}

// The stored obligations live no longer than the report that shows them; a later report needs them
// fetched again.
VATObligationsReport::~VATObligationsReport() {
  if (Business) LClearVatObligations(Business->DataFolder());
}

void VATObligationsReport::Generate(LWindow*) {
  // Counting restarts on each call, so generating the report again does not add to the old count.
  RowCount = 0;
  LShortString table;
  // Without a business or a table the report simply has no rows.
  if (!Business || !LOpenTable(table, Business->DataFolder(), "VATObligations", "ID")) return;
  LDataTableScan scan(table.c_str());
  // The scan stands on its first record from the start, so that record is read before Next is
  // called. An empty table has no bound record, and the loop does not run.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LShortString cells[5];
    const char* names[5] = {"StartDate", "EndDate", "DueDate", "Status", "ReceivedDate"};
    // A field that is missing from the record leaves an empty cell, so the other cells keep their
    // columns.
    for (int i = 0; i < 5; ++i) scan.Record().GetString(names[i], "", cells[i]);
    AddRow(kReportRowBase, 0, 0, false,
           {cells[0].c_str(), cells[1].c_str(), cells[2].c_str(), cells[3].c_str(), cells[4].c_str()});
    ++RowCount;
  }
  (void)SortRows();
}

VATReturnReport::VATReturnReport(LProfile* profile, const VATReturnData& data, const char* periodText)
    : LReport(profile, kReturnColumns, true, true), m_data(data) {
  Title = "VAT Return";
  Subtitle = periodText;
  KeyColumn = 0;
}

void VATReturnReport::Generate(LWindow*) {
  RowCount = 0;
  // Boxes 1 to 5 carry pounds and pence, while boxes 6 to 9 below are whole pounds. Both arrays
  // follow the order of the boxes.
  const double pounds[5] = {m_data.vatDueSales, m_data.vatDueAcquisitions, m_data.totalVatDue,
                            m_data.vatReclaimedCurrPeriod, m_data.netVatDue};
  const int32_t whole[4] = {m_data.totalValueSalesExVAT, m_data.totalValuePurchasesExVAT,
                            m_data.totalValueGoodsSuppliedExVAT, m_data.totalAcquisitionsExVAT};
  // The index counts from 0, so box 6 is index 5 and takes whole[0]. Whole pounds are widened to
  // 64 bits before the multiplication: 30,000,000 pounds are 3,000,000,000 pence, more than 32
  // bits with a sign can hold.
  for (int box = 0; box < 9; ++box) {
    // Pence by rounding: 7.6 pounds is 760 pence, though 7.6 x 100 lies just below 760 as a double.
    const int64_t minor = box < 5 ? LPoundsToPence(pounds[box]) : static_cast<int64_t>(whole[box - 5]) * 100;
    LShortString amount;
    // Without a business there is nothing to format with, and the amount stays empty beside its
    // label.
    if (Business) Business->FormatMoney(minor, amount, "", false);
    // Box 5 has a wording of its own here; the other boxes share the dialog's labels, so a change
    // there shows in this report too.
    const char* label =
        box == 4 ? "VAT to be paid to HMRC or reclaimed by you (difference between boxes 3 and 4):" : kBoxLabels[box];
    AddRow(kReportRowSummary, 0, 0, false, {label, amount.c_str()});
    // The spacer has two empty cells on purpose, since the report window leaves out a row that has
    // no cells. The spacers count as rows, which makes 18 for the nine boxes.
    AddRow(kReportRowSummary, 0, 0, false, {"", ""});
    RowCount += 2;
  }
}
