// The working-draft values of the web session and their discard.
#include "web/pages/session_drafts.h"

#include <string>

#include "business/context/profile.h"
#include "business/documents/document_numbers.h"
#include "foundation/store/record_file.h"
#include "web/server/web_request.h"

namespace {

const char* const kDraftValues[] = {"draftid", "oldid", "fromorder", "fromquote", "fromdraftid", "draftkind"};

const char* DraftsTable(LProfile& profile, int kind) {
  switch (kind) {
    case kLDraftInvoice: return profile.m_draftInvoices ? profile.m_draftInvoices->Folder() : nullptr;
    case kLDraftOrder: return profile.m_draftOrders ? profile.m_draftOrders->Folder() : nullptr;
    case kLDraftQuote: return profile.m_draftQuotes ? profile.m_draftQuotes->Folder() : nullptr;
    case kLDraftCreditNote: return profile.m_draftCreditNotes ? profile.m_draftCreditNotes->Folder() : nullptr;
    default: return nullptr;
  }
}

bool IsOfKind(const LWebRequest& request, int kind) {
  const char* stored = request.Session().GetValue("draftkind");
  return *stored && std::to_string(kind) == stored;
}

}  // namespace

const char* LSessionDraftOf(const LWebRequest& request, int kind) {
  return IsOfKind(request, kind) ? request.Session().GetValue("draftid") : "";
}

void LSetSessionDraft(LWebRequest& request, int kind, const char* draftId, const char* oldId) {
  LClearSessionDraft(request);
  request.Session().SetValue("draftkind", std::to_string(kind).c_str());
  request.Session().SetValue("draftid", draftId);
  if (oldId && *oldId) request.Session().SetValue("oldid", oldId);
}

void LClearSessionDraft(LWebRequest& request) {
  for (const char* name : kDraftValues) request.Session().RemoveValue(name);
}

void LDiscardSessionDraft(LWebRequest& request, int kind) {
  const char* folder = request.Session().GetValue("profile");
  if (!*folder || !IsOfKind(request, kind)) return;
  LProfile profile;
  const std::string draft = request.Session().GetValue("draftid");
  if (profile.Open(folder) && !draft.empty()) {
    const char* table = DraftsTable(profile, kind);
    if (table && LRecordExists(table, draft.c_str())) (void)LDeleteRecord(table, draft.c_str());
  }
  LClearSessionDraft(request);
}

void LDeleteDraftOf(LProfile& profile, int kind, const char* number, bool release) {
  const char* table = DraftsTable(profile, kind);
  if (!number || !*number || !table || !LRecordExists(table, number)) return;
  if (LDeleteRecord(table, number) && release) ReleaseDraftNumber(&profile, kind);
}

void LDiscardSessionDrafts(LWebRequest& request) {
  for (int kind : {kLDraftInvoice, kLDraftOrder, kLDraftQuote, kLDraftCreditNote}) LDiscardSessionDraft(request, kind);
}
