#pragma once
// The user's side of the tax authority's VAT interface: the dialog "Making Tax Digital for VAT"
// (sign in through the system browser, the obligations, submitting and viewing returns), the
// return dialog that lists the open periods and shows the nine boxes computed from the books,
// the period choice of a return to view, and the two reports (obligations, one return).
//
// Every request runs inside a progress window (its Cancel ends the wait), through the client of
// business/vat/vat_client.h, which adds the fraud-prevention headers with this window's display;
// the client's messages are shown after the progress window has gone. A submission is sent once
// per OK: nothing here sends it again.
//
// Main thread only.

#include <string>
#include <vector>

#include "business/vat/vat_return_boxes.h"
#include "reports/report_table.h"
#include "ui/window/window.h"

class LProfile;

// Control IDs.
namespace LVatIds {
enum : int {
  kAuthorize = 102,
  kObligations = 103,
  kSubmit = 104,
  kView = 105,
  kLiabilities = 106,
  kPayments = 107,
  kPeriod = 102,       // the period pull-down of the return and period dialogs
  kPeriodLabel = 103,
  kBoxGroup = 104,
  kFirstBoxInput = 105,  // box n (1 to 9): input 105 + 4 (n - 1), label one above it
  kDeclaration = 140,
  kCmdPeriodChanged = 1001,
};
}

inline int LVatBoxInput(int box) { return LVatIds::kFirstBoxInput + 4 * (box - 1); }

// The dialog "Making Tax Digital for VAT".
class MTDForVATDialog : public LDialogBase {
 public:
  explicit MTDForVATDialog(LProfile& profile) : m_business(profile) {}
  ~MTDForVATDialog();
  static LDialogTemplate Template();

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;

  LProfile& Business() { return m_business; }
  const std::string& VatNumber() const { return m_vatNumber; }

  // The three operations after the obligations were downloaded (also called by the tests).
  void ShowObligationsReport();
  bool RunSubmitReturn();
  bool RunViewReturn();

 private:
  // Downloads the obligations (with one renewal of the tokens allowed); false when it failed.
  bool RetrieveObligations();

  LProfile& m_business;
  std::string m_vatNumber;
};

// The return dialog: the open periods and the nine boxes of the chosen one.
class SubmitVATReturnDialog : public LDialogBase {
 public:
  explicit SubmitVATReturnDialog(LProfile& profile) : m_business(profile) {}
  ~SubmitVATReturnDialog();
  static LDialogTemplate Template();

  void OnCreate() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;

  // Computes the boxes of the selected period into the inputs; false (inputs kept) when a bill's
  // supplier could not be found.
  bool ComputeBoxes();
  const VATReturnData& Result() const { return m_result; }
  // Why the last computation stopped ("" when it did not).
  const std::string& Problem() const { return m_problem; }

 private:
  LProfile& m_business;
  std::vector<LVatPeriodEntry> m_periods;
  VATReturnData m_result;
  std::string m_problem;
};

// "Select Period for VAT Return".
class SelectVATPeriodDialog : public LDialogBase {
 public:
  explicit SelectVATPeriodDialog(LProfile& profile) : m_business(profile) {}
  static LDialogTemplate Template();

  void OnCreate() override;
  bool OnOK() override;

  const std::string& ResultKey() const { return m_key; }
  const std::string& ResultText() const { return m_text; }

 private:
  LProfile& m_business;
  std::vector<LVatPeriodEntry> m_periods;
  std::string m_key, m_text;
};

// "VAT Obligations": one row per record of VATObligations. Empties the table when destroyed.
class VATObligationsReport : public LReport {
 public:
  explicit VATObligationsReport(LProfile* profile);
  ~VATObligationsReport() override;
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return false; }
};

// "VAT Return": the nine boxes of one return, under its period.
class VATReturnReport : public LReport {
 public:
  VATReturnReport(LProfile* profile, const VATReturnData& data, const char* periodText);
  void Generate(LWindow* parent) override;
  bool OpenRow(LWindow*, const LStringList&, LReportDrillDown*) override { return false; }

 private:
  VATReturnData m_data;
};

void ShowVATObligationsReport(MTDForVATDialog& dialog);
void ShowVATReturnReport(MTDForVATDialog& dialog, const VATReturnData& data, const char* periodText);
bool RunSubmitVATReturn(MTDForVATDialog& dialog);
bool RunViewVATReturn(MTDForVATDialog& dialog);

// The requests run inside the progress window; with a wait handler set here they run on it
// instead, without a window (for a caller whose loop does not turn real time). Null: the window.
class LWaitHandler;
void LSetVatRequestWaitHandler(LWaitHandler* wait);

// Runs the main dialog modally over the owner's window; true.
bool OpenMTDForVATDialog(LWindow* owner, LProfile& profile);
