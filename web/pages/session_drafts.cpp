// The working-draft values of the web session and their discard.
#include "web/pages/session_drafts.h"

#include <string>

#include "business/context/profile.h"
#include "business/records/document_numbers.h"
#include "foundation/store/record_file.h"
#include "web/server/web_request.h"
#include "web/server/web_session.h"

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

namespace {

// Deletes the working draft that values name when it is of kind and its table holds it.
void DeleteDraftOf(const LStringMap& values, int kind) {
  const char* folder = LGetMapValue(values, "profile", "");
  const char* stored = LGetMapValue(values, "draftkind", "");
  const std::string draft = LGetMapValue(values, "draftid", "");
  if (!*folder || !*stored || std::to_string(kind) != stored || draft.empty()) return;
  LProfile profile;
  if (!profile.Open(folder)) return;
  const char* table = DraftsTable(profile, kind);
  if (table && LRecordExists(table, draft.c_str())) (void)LDeleteRecord(table, draft.c_str());
}

constexpr int kDraftKinds[] = {kLDraftInvoice, kLDraftOrder, kLDraftQuote, kLDraftCreditNote};

void DiscardExpiredSessionDraft(const LStringMap& values) {
  for (int kind : kDraftKinds) DeleteDraftOf(values, kind);
}

}  // namespace

void LDiscardSessionDraft(LWebRequest& request, int kind) {
  if (!*request.Session().GetValue("profile") || !IsOfKind(request, kind)) return;
  DeleteDraftOf(request.Session().Values(), kind);
  LClearSessionDraft(request);
}

void LDeleteDraftOf(LProfile& profile, int kind, const char* number, bool release) {
  const char* table = DraftsTable(profile, kind);
  if (!number || !*number || !table || !LRecordExists(table, number)) return;
  if (LDeleteRecord(table, number) && release) ReleaseDraftNumber(&profile, kind);
}

void LInstallSessionDraftExpiry() { LSetWebSessionExpiryHandler(DiscardExpiredSessionDraft); }

void LDiscardSessionDrafts(LWebRequest& request) {
  for (int kind : kDraftKinds) LDiscardSessionDraft(request, kind);
}
