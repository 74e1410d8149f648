/*
 * Builds the sorted list page for one kind of record and hands a period report's choices to the
 * download redirect. WriteBody settles whether the user is a viewer, opens the business and points
 * m_table at a table on its own stack; the derived page's AddRecords then feeds it through
 * AddRecordRow. The viewer flag has to be set before columns and rows are made, since both leave
 * out the edit and delete cells by it.
 */
#include "web/pages/ledger_list_rows.h"

#include <memory>
#include <string>
#include <utility>

#include "business/context/profile.h"
#include "web/actions/report_actions.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/pages/page_helpers.h"
#include "web/pages/sales_common.h"
#include "web/server/form_fields.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

// Only a reference to kind is kept, so it has to outlive the page; a temporary would dangle by the
// time WriteBody reads it.
LRecordListPage::LRecordListPage(LWebRequest& request, const char* title, const LWebTopLink* links, const Kind& kind)
    : LWebPage(request, title), m_kind(kind) {
  AddTopLinks(links);
}

void LRecordListPage::WriteBody() {
  m_viewer = LIsWebViewer(m_request);
  LProfile profile;
  if (!LOpenListBusiness(m_request, profile)) return;
  LWebTable table(m_request, 0, true);
  table.SetSorted(true);
  table.SetColumns(m_kind.columns);
  if (!m_viewer) {
    table.AddColumn("Edit", 2, 1, false);
    table.AddColumn("Delete", 2, 1, false);
  }
  table.SetPhoneColumns({m_kind.phoneColumns.begin(), m_kind.phoneColumns.end()});
  m_table = &table;
  AddRecords(profile);
  // The table ends with this call, so the pointer is dropped; AddRecordRow works only from inside
  // AddRecords.
  m_table = nullptr;
  if (!m_viewer) LWriteAddButtonForm(m_request, m_kind.addAddress, m_kind.addCaption);
  LWriteListTable(*this, table);
}

void LRecordListPage::AddRecordRow(const char* key, const char* name, const char* sortKey,
                                   const std::function<void(LWebTableRow&)>& addCells) {
  LLongString open, erase;
  open.AppendFormat("%s?id=%U", m_kind.openPage, key);
  erase.AppendFormat("%s?id=%U", m_kind.deletePage, key);
  auto row = std::make_unique<LWebTableRow>();
  const std::string shortKey = std::string(sortKey).substr(0, LWebTableRowBase::kMaxKeyBytes);
  if (m_viewer) row->AddCellFormatWithSortKey(shortKey.c_str(), "%H&nbsp;&nbsp;", name);
  else row->AddCellFormatWithSortKey(shortKey.c_str(), "<a href=\"%A\">%H</a>&nbsp;&nbsp;", open.c_str(), name);
  addCells(*row);
  if (!m_viewer) {
    row->AddImageLinkCell(open.c_str(), "edit.svg", m_kind.editTitle);
    row->AddImageLinkCell(erase.c_str(), "trash.svg", m_kind.deleteTitle);
  }
  m_table->AddRow(std::move(row));
}

bool LHandOverPeriodReport(LWebFormPage& page, const LStringMap& parameters) {
  LWebRequest& request = page.Request();
  // Stored before the check for the redirect page, so the choices are in the session even when
  // this returns false.
  LWriteSessionForm(request.Session(), "periodReport", parameters);
  // The download is made by the report redirect when this server has it.
  if (!LWebPageIsServed(request, "reportredirect")) {
    page.ShowFormError("Report downloads are not part of this version yet; the report's choices are kept.");
    return false;
  }
  page.Redirect(LReportRedirectAddress("generatereportperiod", "reports").c_str());
  return true;
}
