// The working-draft values of the web session and their discard.
#include "web/pages/session_drafts.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/records/document_numbers.h"
#include "business/documents/working_drafts.h"
#include "business/records/document_numbers.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "web/pages/reconciliation_pages.h"
#include "web/server/web_request.h"
#include "web/server/web_session.h"

namespace {

// LClearSessionDraft removes these values together. A value that describes the open form must be
// listed here, or it would carry over into the next form. kLDraftFailureValue is not among them,
// so it outlives a clear and goes when LSetSessionDraft gets a draft number.
const char* const kDraftValues[] = {"draftid",     "oldid",     "fromorder",    "fromquote",
                                    "fromdraftid", "draftkind", "draftprofile", "formbase"};

// The folder of the drafts table for kind, or nullptr when the profile has no such table or the
// kind keeps no drafts. Callers test for nullptr before they use it and keep the profile alive
// meanwhile.
const char* DraftsTable(LProfile& profile, LDocumentKind kind) {
  switch (kind) {
    case LDocumentKind::kInvoice: return profile.m_draftInvoices ? profile.m_draftInvoices->Folder() : nullptr;
    case LDocumentKind::kOrder: return profile.m_draftOrders ? profile.m_draftOrders->Folder() : nullptr;
    case LDocumentKind::kQuote: return profile.m_draftQuotes ? profile.m_draftQuotes->Folder() : nullptr;
    case LDocumentKind::kCreditNote: return profile.m_draftCreditNotes ? profile.m_draftCreditNotes->Folder() : nullptr;
    case LDocumentKind::kPurchaseOrder: return profile.m_draftPOrders ? profile.m_draftPOrders->Folder() : nullptr;
    case LDocumentKind::kBill: return profile.m_draftBills ? profile.m_draftBills->Folder() : nullptr;
    default: return nullptr;
  }
}

// draftkind holds the enum value as decimal text and is compared as text: for a kind whose value
// is 3, only "3" matches. An unset value reads as empty and matches no kind.
bool IsOfKind(const LWebRequest& request, LDocumentKind kind) {
  const char* stored = request.Session().GetValue("draftkind");
  return *stored && std::to_string(static_cast<int>(kind)) == stored;
}

}  // namespace

const char* LSessionDraftOf(const LWebRequest& request, LDocumentKind kind) {
  return IsOfKind(request, kind) ? request.Session().GetValue("draftid") : "";
}

// The last ".sess" ends the owner name: "a1b2.sess" gives "a1b2". A file name without it gives an
// empty owner, with which DeleteMarkedDraft deletes nothing. LSweepAbandonedWorkingDrafts builds
// the file name back by appending ".sess", so both must change together.
std::string LSessionDraftOwner(const LWebRequest& request) {
  LShortString file;
  LGetFileName(file, request.Session().FilePath());
  const std::string name = file.c_str();
  const size_t dot = name.rfind(".sess");
  return dot == std::string::npos ? "" : name.substr(0, dot);
}

namespace {

// The business folder of the session's working draft: where it was made, else the session's.
const char* DraftBusiness(const LStringMap& values) {
  // A draft made in business A stays in A's tables when the session moves on to business B, so
  // draftprofile A wins over profile B.
  const char* made = LGetMapValue(values, "draftprofile", "");
  return *made ? made : LGetMapValue(values, "profile", "");
}

// Deletes the session's working draft when its record carries the mark of owner.
void DeleteMarkedDraft(const LStringMap& values, const std::string& owner) {
  const char* stored = LGetMapValue(values, "draftkind", "");
  const std::string draft = LGetMapValue(values, "draftid", "");
  // The empty owner must stop here: a record without a mark reads as "", which would equal it
  // below and be deleted.
  if (owner.empty() || !*stored || draft.empty()) return;
  LProfile profile;
  if (!profile.Open(DraftBusiness(values))) return;
  const char* table = DraftsTable(profile, static_cast<LDocumentKind>(atoi(stored)));
  LDataRecord record;
  if (!table || !record.Load(table, draft.c_str())) return;
  LShortString mark;
  record.GetString(kLWorkingDraftField, "", mark);
  record.Reset();
  if (owner == mark.c_str()) (void)LDeleteRecord(table, draft.c_str());
}

}  // namespace

// The old draft goes first, because DeleteMarkedDraft finds it through draftkind, draftid and
// draftprofile, which LClearSessionDraft then removes. Opening the same draft again, say invoice
// draft 12 while the session names invoice draft 12, keeps its record; the same number under
// another kind is a different draft.
void LSetSessionDraft(LWebRequest& request, LDocumentKind kind, const char* draftId, const char* oldId) {
  // A form opened anew replaces the working draft of the form before it, of whatever kind.
  if (!(LSessionDraftOf(request, kind) == std::string(draftId ? draftId : "")))
    DeleteMarkedDraft(request.Session().Values(), LSessionDraftOwner(request));
  const std::string business = request.Session().GetValue("profile");
  LClearSessionDraft(request);
  request.Session().SetValue("draftprofile", business.c_str());
  request.Session().SetValue("draftkind", std::to_string(static_cast<int>(kind)).c_str());
  request.Session().SetValue("draftid", draftId);
  if (draftId && *draftId) request.Session().RemoveValue(kLDraftFailureValue);
  if (oldId && *oldId) request.Session().SetValue("oldid", oldId);
}

void LClearSessionDraft(LWebRequest& request) {
  for (const char* name : kDraftValues) request.Session().RemoveValue(name);
}

namespace {

// Deletes the working draft that values name when it is of kind and its table holds it.
void DeleteDraftOf(const LStringMap& values, LDocumentKind kind) {
  const char* folder = DraftBusiness(values);
  const char* stored = LGetMapValue(values, "draftkind", "");
  const std::string draft = LGetMapValue(values, "draftid", "");
  if (!*folder || !*stored || std::to_string(static_cast<int>(kind)) != stored || draft.empty()) return;
  LProfile profile;
  if (!profile.Open(folder)) return;
  const char* table = DraftsTable(profile, kind);
  if (table && LRecordExists(table, draft.c_str())) (void)LDeleteRecord(table, draft.c_str());
}

constexpr LDocumentKind kSessionDraftKinds[] = {LDocumentKind::kInvoice,    LDocumentKind::kOrder,         LDocumentKind::kQuote,
                               LDocumentKind::kCreditNote, LDocumentKind::kPurchaseOrder, LDocumentKind::kBill};

// What an expired session kept elsewhere goes with it: its working drafts and its uploaded bank
// statement.
void DiscardExpiredSessionDraft(const LStringMap& values) {
  // The values hold one draftkind, so at most one of these passes deletes a draft; the others
  // return at the comparison of kinds.
  for (LDocumentKind kind : kSessionDraftKinds) DeleteDraftOf(values, kind);
  LDeleteSessionStatement(values);
}

}  // namespace

void LDiscardSessionDraft(LWebRequest& request, LDocumentKind kind) {
  if (!*request.Session().GetValue("profile") || !IsOfKind(request, kind)) return;
  // Must come before the clear, since DeleteDraftOf reads the number, kind and business from those
  // same values.
  DeleteDraftOf(request.Session().Values(), kind);
  LClearSessionDraft(request);
}

void LDeleteDraftOf(LProfile& profile, LDocumentKind kind, const char* number, bool release) {
  const char* table = DraftsTable(profile, kind);
  if (!number || !*number || !table || !LRecordExists(table, number)) return;
  // The counter moves back only after the record is really gone. Otherwise a number still held by
  // a stored draft could be given out again.
  if (LDeleteRecord(table, number) && release) ReleaseDraftNumber(&profile, kind);
}

void LCancelSessionDraft(LWebRequest& request, LProfile& profile, LDocumentKind kind) {
  const std::string working = LSessionDraftOf(request, kind);
  if (working.empty() || working != request.Param("id")) return;
  LDeleteDraftOf(profile, kind, working.c_str(), true);
  LClearSessionDraft(request);
}

void LInstallSessionDraftExpiry() { LSetWebSessionExpiryHandler(DiscardExpiredSessionDraft); }

void LLeaveSessionDraft(LWebRequest& request) {
  const char* kind = request.Session().GetValue("draftkind");
  if (!*kind || !*request.Session().GetValue("draftid")) return;
  // The pages that end a form: the main page, choosing a business, and the lists a form returns
  // to. Other pages (a customer added in another tab, the password page) leave the form open.
  static const char* const kEndingPages[] = {"main",         "chooseprofile", "invoicelist",    "orderlist",
                                             "quotelist",    "creditnotelist", "customerlist", "itemlist",
                                             "paymentlist", "supplierlist",  "porderlist",   "billlist"};
  bool ends = false;
  for (const char* page : kEndingPages) ends = ends || strcmp(page, request.PageName()) == 0;
  if (!ends) return;
  const std::string owner = LSessionDraftOwner(request);
  DeleteMarkedDraft(request.Session().Values(), owner);
  // Values of a draft that is gone (or never was marked and stays for its own page) go with it.
  LProfile profile;
  const char* table = nullptr;
  if (profile.Open(DraftBusiness(request.Session().Values()))) table = DraftsTable(profile, static_cast<LDocumentKind>(atoi(kind)));
  // DeleteMarkedDraft reports nothing, so the record is looked up again: if it is still there, the
  // values stay. A business that cannot be opened leaves table null and counts as gone, so the
  // values are cleared.
  if (!table || !LRecordExists(table, request.Session().GetValue("draftid"))) LClearSessionDraft(request);
}

int LSweepAbandonedWorkingDrafts(LProfile& profile, const char* sessionFolder) {
  // Without a folder no session file could be found and every owner would look gone, so nothing is
  // swept.
  if (!sessionFolder || !*sessionFolder) return 0;
  const std::string folder = sessionFolder;
  // The callback answers whether the owner's session still exists, and true keeps the draft. A
  // path too long to build also answers true, so a draft is not deleted merely because its session
  // file could not be looked up.
  return LSweepWorkingDrafts(profile, [&folder](const char* owner) {
    LShortString path;
    return !LJoinPathIfFits(path, folder.c_str(), (std::string(owner) + ".sess").c_str()) || LFileExists(path.c_str());
  });
}

void LDiscardSessionDrafts(LWebRequest& request) {
  for (LDocumentKind kind : kSessionDraftKinds) LDiscardSessionDraft(request, kind);
}

int LSweepWorkingDraftsOfEveryBusiness() {
  LShortString sessions;
  if (!LGetSharedSubfolder("SessionData", sessions)) return 0;
  std::vector<std::string> businesses;
  LListMultiBusFolders(businesses);
  businesses.emplace_back("");
  int removed = 0;
  for (const std::string& business : businesses) {
    LProfile profile;
    // A business that does not open is passed over and the sweep goes on with the next.
    if (profile.Open(business.c_str())) removed += LSweepAbandonedWorkingDrafts(profile, sessions.c_str());
  }
  return removed;
}
