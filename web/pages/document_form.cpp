// The shared parts of the document edit pages.
#include "web/pages/document_form.h"

#include <string>

#include "business/context/operation_outcome.h"
#include "business/context/settings_records.h"
#include "business/ledger/printed_numbers.h"
#include "web/pages/page_helpers.h"
#include "web/pages/session_drafts.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"

LDocumentFormPage::LDocumentFormPage(LWebRequest& request, int draftKind)
    : LWebSessionFormPage(request, false), m_draftKind(draftKind) {}

bool LDocumentFormPage::IsCurrentForm(const char* outOfDate) {
  if (!LIsTrustedDataChange(m_request)) {
    ShowFormError("This form cannot be submitted from here.");
    return false;
  }
  const std::string id = m_request.Param("id");
  if (!IsBusinessOpen() || id.empty() || id != LSessionDraftOf(m_request, m_draftKind)) {
    ShowFormError(outOfDate);
    return false;
  }
  return true;
}

bool LDocumentFormPage::ReadRows(bool check, LPostedItemRows& rows) {
  if (check) return ValidateItemRows(rows);
  LShortString message;
  if (LReadPostedItemRows(m_profile, m_request.Params(), rows, message)) return true;
  ShowFormError(message.c_str());
  return false;
}

void LDocumentFormPage::WriteFormStart(bool oldRates) {
  IncludeScriptFile("combobox.js");
  m_request.Printf("<style> table.hidden { display: none } </style>");
  WriteEditableSelectStyle();
  WriteHiddenField("profile", m_request.Session().GetValue("profile"));
  WriteHiddenField("type", m_request.Param("type"));
  WriteHiddenField("id", m_request.Param("id"));
  WriteHiddenField("origid", m_request.Param("origid"));
  WriteHiddenField("oldrate", oldRates ? "true" : "");
  WriteHiddenField("answers", "");
}

bool LDocumentFormPage::HidesDiscountColumn(int rows) {
  LDataRecord options;
  if (m_profile.m_dataStore) (void)LReadMiscRecord(*m_profile.m_dataStore, kMiscOptions, options);
  bool hide = options.GetInt("DontShowDiscountColumn", 1) != 0;
  for (int i = 0; i < rows && hide; ++i)
    if (ParsePercentageText(m_profile, GetFieldText(LItemRowId(i, 4))) != 0) hide = false;
  return hide;
}

void LDocumentFormPage::ReadText(int id, LLongString& out) const {
  out.Assign(GetFieldText(id));
  LConvertLineEndsToCrLf(out);
}

void LDocumentFormPage::ShowOutcomeAt(const LOperationOutcome& outcome, int dateControl, int customerControl,
                                      int extraControl, int extraField, const char* fallback) {
  std::string message = outcome.message.c_str();
  for (char& c : message)
    if (c == '\n') c = ' ';
  if (outcome.control == dateControl)
    SetFieldError(kLDocDate, message.c_str());
  else if (extraControl && outcome.control == extraControl)
    SetFieldError(extraField, message.c_str());
  else if (outcome.control == customerControl)
    SetFieldError(kLDocCustomerContainer, message.c_str());
  else
    ShowFormError(message.empty() ? fallback : message.c_str());
}
