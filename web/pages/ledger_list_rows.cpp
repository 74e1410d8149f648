#include "web/pages/ledger_list_rows.h"

#include <string>

#include "business/context/operation_outcome.h"
#include "web/actions/report_actions.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/server/form_fields.h"
#include "web/server/web_request.h"

LRecordRowAddresses::LRecordRowAddresses(const char* openPage, const char* deletePage, const char* key) {
  open.AppendFormat("%s?id=%U", openPage, key);
  erase.AppendFormat("%s?id=%U", deletePage, key);
}

void LAddEditDeleteColumns(LWebTable& table, bool viewer, bool mobile) {
  if (viewer) return;
  if (!mobile) table.AddColumn("Edit", 2, 1, false);
  table.AddColumn(mobile ? "" : "Delete", 2, 1, false);
}

void LAddRecordNameCell(LWebTableRow& row, bool viewer, const char* address, const char* name, const char* sortKey) {
  const std::string key = std::string(sortKey).substr(0, LWebTableRowBase::kMaxKeyBytes);
  if (viewer) row.AddCellFormatWithSortKey(key.c_str(), "%H&nbsp;&nbsp;", name);
  else row.AddCellFormatWithSortKey(key.c_str(), "<a href=\"%A\">%H</a>&nbsp;&nbsp;", address, name);
}

void LAddEditDeleteCells(LWebTableRow& row, bool viewer, bool mobile, const char* editAddress, const char* editTitle,
                         const char* deleteAddress, const char* deleteTitle) {
  if (viewer) return;
  if (!mobile) row.AddImageLinkCell(editAddress, "edit.svg", editTitle);
  row.AddImageLinkCell(deleteAddress, "trash.svg", deleteTitle);
}

bool LShowFormOutcome(LWebFormPage& page, const LProfile& profile, const LOperationOutcome& outcome,
                      const std::vector<std::pair<int, int>>& controls) {
  if (outcome.IsSaved()) return true;
  for (const auto& [control, field] : controls) {
    if (outcome.control == control) {
      page.SetFieldError(field, outcome.message.c_str());
      return false;
    }
  }
  page.ShowFormError(outcome.kind == LOutcomeKind::kFailed ? LSaveFailureText(profile, outcome.message.c_str()).c_str()
                                                           : outcome.message.c_str());
  return false;
}

bool LHandOverPeriodReport(LWebFormPage& page, const LStringMap& parameters) {
  LWebRequest& request = page.Request();
  LWriteSessionForm(request.Session(), "periodReport", parameters);
  // The download is made by the report redirect when this server has it.
  if (!LWebPageIsServed(request, "reportredirect")) {
    page.ShowFormError("Report downloads are not part of this version yet; the report's choices are kept.");
    return false;
  }
  page.Redirect(LReportRedirectAddress("generatereportperiod", "reports").c_str());
  return true;
}
