#pragma once
// What the customer list hands to the output road: the "Statement Period" dialog that every
// statement of one customer asks first, and the envelope PDFs of the selected customers.
//
// Main thread only.

#include <string>
#include <vector>

#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"
#include "ui/window/window.h"

class LProfile;
struct LStatementJob;

namespace LStatementPeriodIds {
enum : int { kAutomatic = 103, kEntered = 104, kStart = 106, kStartLabel = 107, kEnd = 108, kEndLabel = 109 };
}

// "Statement Period": the automatic period (mode 0) or start..end (mode 1), written into the job.
class LStatementPeriodDialog : public LDialogBase {
 public:
  explicit LStatementPeriodDialog(LStatementJob& job) : m_job(job) {}
  static LDialogTemplate Template();
  void OnCreate() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;

 private:
  LStatementJob& m_job;
};

// Runs the dialog over owner; false when it was cancelled (the job is then unchanged).
bool AskStatementPeriod(LWindow* owner, LStatementJob& job);

// The first day of now's month at 00:00:00 and now's day at 23:59:59, local time: the period a
// statement dialog opens on.
void LThisMonthSoFar(LTime now, LTime* start, LTime* end);

// The envelopes of the customers as PDFs: one through the save panel; several into a folder the
// user chooses, each "Envelope <customer>.pdf", a file that exists asked about ("Overwrite", "No",
// with "Do this for all conflicts"). The folder is kept under Envelope/SaveFolder. The number of
// files written.
int SaveCustomerEnvelopePdfs(LWindow* owner, LProfile& profile, const std::vector<std::string>& customers);
