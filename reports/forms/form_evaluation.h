#pragma once
// The progress task that evaluates a report form inside the progress window; the evaluation
// itself is LTemplateReport::Evaluate (reports/forms/template_report.h).

#include "foundation/threads/progress_task.h"
#include "reports/forms/template_report.h"

class LEvaluateFormTask : public LProgressTask {
 public:
  explicit LEvaluateFormTask(LTemplateReport& form) : LProgressTask("Evaluating Form"), m_form(form) {}
  // Status line 0 "Evaluating Form", line 1 "Please wait...", progress 0, then the evaluation with
  // the task as its wait handler; result is its answer (0 done, 1 cancelled).
  bool Work() override;

 private:
  LTemplateReport& m_form;
};
