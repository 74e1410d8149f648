// The business context: the checked way to a business folder first, then LProfile (construction,
// Open, tables, regional settings), then the business-wide helpers.

#include "business/context/profile.h"

#include <limits.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "business/context/document_index.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/directory_scanner.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_journal.h"

namespace {

// Turns a folder text into a resolved business folder, then opens that business's tables and
// settings for a context. Each folder text takes one route: it is resolved to a real path and
// compared with the resolved Shared and MultiBus folders, so links and parent steps are gone
// before the comparison. LProfile::OpenAt closes the old business first, resolves the new folder,
// runs the repairs, then opens the tables; Open adds the regional settings and the hook. The hook
// and the repair are process-wide pointers shared by all contexts.
constexpr const char* kMultiBusFolderName = "MultiBus";

// realpath into a 260-byte text; false (out empty) when the path does not resolve or the result
// does not fit.
bool ResolvePath(const char* path, LShortString& out) {
  out.Clear();
  if (!path || !*path) return false;
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) return false;
  // A longer path is refused rather than cut, because a cut path could name a different folder.
  if (strlen(resolved) > LShortString::kMaxLength) return false;
  out = resolved;
  return true;
}

bool IsFolder(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The prefix test covers "." and ".." as well as dot files, and any name that merely starts with
// "__MACOSX".
bool IsHiddenBusinessName(const char* name) {
  return name[0] == '.' || strncmp(name, "__MACOSX", 8) == 0;
}

// The resolved Shared data folder (created when missing); false when there is none.
bool ResolvedSharedFolder(LShortString& out) {
  const char* shared = LGetSharedFolderCached();
  return shared && *shared && ResolvePath(shared, out) && IsFolder(out.c_str());
}

// The resolved MultiBus folder; false when it does not exist. Never creates it.
bool ResolvedMultiBusFolder(const LShortString& shared, LShortString& out) {
  LShortString path;
  if (!LJoinPathIfFits(path, shared.c_str(), kMultiBusFolderName)) return false;
  return ResolvePath(path.c_str(), out) && IsFolder(out.c_str());
}

// The handle is replaced before it is opened, so a failure leaves a non-null handle with an empty
// folder; OpenTables clears that by closing everything.
template <typename Handle>
bool OpenHandle(std::unique_ptr<Handle>& handle, const char* dataFolder) {
  handle = std::make_unique<Handle>();
  return handle->Open(dataFolder, Handle::kTableName);
}

}  // namespace

// ---- Business folders --------------------------------------------------------------------------

bool LResolveBusinessFolder(const char* folder, LShortString& out) {
  out.Clear();
  LShortString shared;
  if (!ResolvedSharedFolder(shared)) return false;
  // The Shared folder named as it is configured (the usual business of the web pages) resolves to
  // what it just resolved to.
  const char* sharedAsNamed = LGetSharedFolderCached();
  // This shortcut only spares a second resolution. The Shared folder spelled another way, for
  // instance through a link, is still recognised by the comparison of resolved paths below.
  if (!folder || !*folder || (sharedAsNamed && strcmp(folder, sharedAsNamed) == 0)) {
    out = shared;
    return true;
  }
  if (strlen(folder) > LShortString::kMaxLength) return false;
  LShortString resolved;
  if (!ResolvePath(folder, resolved) || !IsFolder(resolved.c_str())) return false;
  if (resolved == shared) {
    out = resolved;
    return true;
  }
  LShortString multiBus;
  if (!ResolvedMultiBusFolder(shared, multiBus)) return false;
  LShortString parent;
  LShortString name;
  LGetFolderPath(parent, resolved.c_str());
  LGetFileName(name, resolved.c_str());
  // The parent must be MultiBus itself. With MultiBus at /s/MultiBus, /s/MultiBus/Acme passes,
  // while /s/MultiBus/Acme/Invoices has the parent /s/MultiBus/Acme and is refused, as is
  // /s/MultiBus, whose parent is /s.
  if (!(parent == multiBus) || name.IsEmpty() || IsHiddenBusinessName(name.c_str())) return false;
  out = resolved;
  return true;
}

void LListMultiBusFolders(std::vector<std::string>& folders) {
  folders.clear();
  const std::string shared = LGetSharedFolderCached();
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn((shared + "/MultiBus").c_str(), "*"); more; more = scan.FindNext()) {
    LShortString business;
    // This call does the filtering: plain files, hidden names and links that lead out of MultiBus
    // give false and are left out.
    if (LGetMultiBusFolder(scan.GetName(), business)) folders.emplace_back(business.c_str());
  }
}

bool LGetMultiBusFolder(const char* name, LShortString& out) {
  out.Clear();
  LShortString shared;
  LShortString multiBus;
  LShortString path;
  if (!name || !LIsSafePathComponent(name) || IsHiddenBusinessName(name)) return false;
  if (!ResolvedSharedFolder(shared) || !ResolvedMultiBusFolder(shared, multiBus)) return false;
  if (!LJoinPathIfFits(path, multiBus.c_str(), name)) return false;
  // A link inside MultiBus may point back to the Shared folder, which LResolveBusinessFolder
  // accepts as the default business; the comparison keeps it from counting as a further one. A
  // link to a sibling gives the sibling's path, so the result can end in a name other than the one
  // asked for.
  return LResolveBusinessFolder(path.c_str(), out) && !(out == shared);
}

// ---- Table handles and the data store ------------------------------------------------------------

bool LTableHandle::Open(const char* dataFolder, const char* tableName) {
  if (!LOpenTable(m_folder, dataFolder, tableName, "ID")) {
    m_folder.Clear();
    return false;
  }
  return true;
}

bool LFileStoreDataStore::OpenTable(LShortString& out, const char* tableName) const {
  if (!LOpenTable(out, m_folder.c_str(), tableName, "ID")) {
    out.Clear();
    return false;
  }
  return true;
}

bool LFileStoreDataStore::TablePath(LShortString& out, const char* tableName) const {
  return LJoinPathIfFits(out, m_folder.c_str(), tableName);
}

// ---- LProfile ------------------------------------------------------------------------------------

LProfile::LProfile() {
  m_regional.m_numberDigits = 2;
  m_dateOrder = LGetSystemDateOrder();
  // The in-memory stores are made before Open because the open hook may be handed this object
  // while the constructor is still running.
  m_tempInvoices = std::make_unique<LQZTempRecordStorage>();
  m_tempQuotes = std::make_unique<LQZTempRecordStorage>();
  m_tempOrders = std::make_unique<LQZTempRecordStorage>();
  m_tempCreditNotes = std::make_unique<LQZTempRecordStorage>();
  (void)Open(nullptr);
}

LProfile::~LProfile() {
  CloseTables();
  m_tempInvoices.reset();
  m_tempQuotes.reset();
  m_tempOrders.reset();
  m_tempCreditNotes.reset();
  m_sampleTables.clear();
}

// Finds the store by a linear search and adds it on first use. The returned reference survives
// later additions: a growing vector moves the unique_ptr, not the store it owns.
LQZTempRecordStorage& LProfile::SampleTable(const char* tableName) {
  if (LQZTempRecordStorage* found = FindSampleTable(tableName)) return *found;
  m_sampleTables.emplace_back(tableName ? tableName : "", std::make_unique<LQZTempRecordStorage>());
  return *m_sampleTables.back().second;
}

LQZTempRecordStorage* LProfile::FindSampleTable(const char* tableName) const {
  for (const auto& [name, store] : m_sampleTables)
    if (tableName && name == tableName) return store.get();
  return nullptr;
}

namespace {
std::atomic<LProfile::OpenRepair> g_openRepair{nullptr};
}  // namespace

bool LProfile::Open(const char* folder) {
  if (!OpenAt(folder, true)) return false;
  LoadRegionalSettings();
  return true;
}

bool LProfile::OpenCopyForChecking(const char* folder) { return OpenAt(folder, false); }

bool LProfile::OpenAt(const char* folder, bool business) {
  // Every save this process makes keeps the document look-up tables current.
  LRegisterDocumentIndexes();
  CloseTables();
  m_dataFolder.Clear();
  LShortString resolved;
  // True here means refusal. A business may be named by null or empty text, but a copy must be
  // named explicitly, since there is no default copy.
  if (business ? !LResolveBusinessFolder(folder, resolved)
               : !folder || !ResolvePath(folder, resolved) || !IsFolder(resolved.c_str()))
    return false;
  m_dataFolder = resolved;
  // A store step that a dead process left half done is completed before anything reads the books.
  (void)LRepairStepJournal(m_dataFolder.c_str());
  // So is what the layers above repair of their own (see SetOpenRepair).
  if (OpenRepair repair = g_openRepair.load()) repair(m_dataFolder.c_str());
  // OpenTables has already closed the handles when it fails, but it leaves the folder text alone,
  // so that is cleared here to keep DataFolder() in step with IsOpen().
  if (!OpenTables()) {
    m_dataFolder.Clear();
    return false;
  }
  return true;
}

bool LProfile::OpenTables() {
  CloseTables();
  if (m_dataFolder.IsEmpty()) return false;
  m_dataStore = std::make_unique<LFileStoreDataStore>(m_dataFolder.c_str());
  const char* folder = m_dataStore->Folder();
  // The chain stops at the first table that fails, so later handles stay null and their folders
  // are not created; folders made before the failure remain on disk.
  bool ok = OpenHandle(m_invoices, folder) && OpenHandle(m_recurringInvoices, folder) &&
            OpenHandle(m_draftInvoices, folder) && OpenHandle(m_orders, folder) &&
            OpenHandle(m_recurringOrders, folder) && OpenHandle(m_draftOrders, folder) &&
            OpenHandle(m_quotes, folder) && OpenHandle(m_draftQuotes, folder) && OpenHandle(m_creditNotes, folder) &&
            OpenHandle(m_draftCreditNotes, folder) && OpenHandle(m_salesPeople, folder) &&
            OpenHandle(m_pOrders, folder) && OpenHandle(m_draftPOrders, folder) && OpenHandle(m_bills, folder) &&
            OpenHandle(m_draftBills, folder) && OpenHandle(m_checks, folder) && OpenHandle(m_budgets, folder) &&
            OpenHandle(m_customers, folder) && OpenHandle(m_suppliers, folder);
  if (!ok) CloseTables();
  return ok;
}

// Leaves m_dataFolder as it is, so OpenTables can reopen the same business afterwards. Calling it
// on a closed context does nothing. A new table handle needs a reset here as well as a place in
// OpenTables.
void LProfile::CloseTables() {
  m_invoices.reset();
  m_recurringInvoices.reset();
  m_draftInvoices.reset();
  m_orders.reset();
  m_recurringOrders.reset();
  m_draftOrders.reset();
  m_quotes.reset();
  m_draftQuotes.reset();
  m_creditNotes.reset();
  m_draftCreditNotes.reset();
  m_salesPeople.reset();
  m_pOrders.reset();
  m_draftPOrders.reset();
  m_bills.reset();
  m_draftBills.reset();
  m_checks.reset();
  m_budgets.reset();
  m_customers.reset();
  m_suppliers.reset();
  m_dataStore.reset();
}

namespace {
std::atomic<LProfile::OpenHook> g_openHook{nullptr};
}  // namespace

void LProfile::SetOpenHook(OpenHook hook) { g_openHook.store(hook); }

void LProfile::SetOpenRepair(OpenRepair repair) { g_openRepair.store(repair); }

void LProfile::LoadRegionalSettings() {
  LDataRecord options;
  (void)LReadMiscRecord(*this, kMiscOptions, options);
  LReadRegionalSettings(options, &m_regional, &m_measurementUnits);
  // A hook that loads the settings again itself does not run the hook a second time.
  static thread_local bool inHook = false;
  // The pointer is loaded once, so the null test and the call use the same hook even if another is
  // set meanwhile.
  OpenHook hook = g_openHook.load();
  if (!hook || !m_dataStore || inHook) return;
  // The flag belongs to the thread, not the context, so a second LProfile that the hook builds on
  // this thread also loads its settings without running the hook. Other threads are unaffected.
  inHook = true;
  hook(*this);
  inHook = false;
  // Only the first-time set-up writes regional fields; later openings keep those just read.
  if (options.GetInt("Init", 0) != 0) return;
  // The test above uses the record read before the hook ran, so a hook that sets "Init" itself
  // still leads to this second read. A missing record counts as 0 too.
  LDataRecord updated;
  (void)LReadMiscRecord(*this, kMiscOptions, updated);
  LReadRegionalSettings(updated, &m_regional, &m_measurementUnits);
}

bool LProfile::IsDefaultBusiness() const {
  LShortString shared;
  // Both sides are resolved paths, so a plain text comparison is enough. A closed context is never
  // the default business.
  return !m_dataFolder.IsEmpty() && ResolvedSharedFolder(shared) && shared == m_dataFolder;
}

// ---- Business-wide helpers -----------------------------------------------------------------------

bool HasOtherBusinesses() {
  LShortString shared;
  LShortString multiBus;
  if (!ResolvedSharedFolder(shared) || !ResolvedMultiBusFolder(shared, multiBus)) return false;
  LDirectoryScanner scan;
  for (bool more = scan.FindFirstIn(multiBus.c_str(), "*"); more; more = scan.FindNext()) {
    const char* name = scan.GetName();
    LShortString business;
    if (IsHiddenBusinessName(name) || !LGetMultiBusFolder(name, business)) continue;
    // Constructing the store only keeps the path; it opens and creates no table.
    LFileStoreDataStore store(business.c_str());
    LDataRecord company;
    if (!LReadMiscRecord(store, kMiscCompany, company)) continue;
    LShortString companyName;
    company.GetString("Name", "", companyName);
    if (!companyName.IsEmpty()) return true;
  }
  return false;
}

// Copies digits and the first decimal point and drops thousands symbols. With "." and "," as
// symbols, "1,234.50" becomes "1234.50", while "1.2.3", "-5" and "$5" are refused. Empty text is
// accepted and stays empty.
bool NormalizeAmountText(const LProfile* profile, LShortString& text) {
  const char d = profile ? profile->DecimalSymbol()[0] : '.';
  const char t = profile ? profile->ThousandsSymbol()[0] : ',';
  LShortString rebuilt;
  char one[2] = {0, 0};
  bool pointTaken = false;
  for (const char* p = text.c_str(); *p; ++p) {
    const char c = *p;
    // A period counts as the decimal point whatever the regional symbol is, and is kept as typed:
    // with a decimal comma "12.5" stays "12.5". This test comes before the thousands test, so a
    // first period is taken as the point even where it is also the thousands symbol. The checks of
    // d and t skip an empty symbol.
    if (!pointTaken && (c == '.' || (d && c == d))) {
      pointTaken = true;
      one[0] = (d && c == d) ? d : '.';
    } else if (t && c == t) {
      continue;
    } else if (c >= '0' && c <= '9') {
      one[0] = c;
    } else {
      return false;
    }
    rebuilt.Append(one);
  }
  // The text is replaced only once every character has passed, which keeps it unchanged on
  // refusal.
  text = rebuilt;
  return true;
}

bool LooksLikeNumber(const char* text) {
  if (!text) return false;
  // Unsigned bytes keep UTF-8 bytes above 127 from comparing as negative and being skipped as
  // blanks.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p && *p < '!') ++p;
  if (!*p) return false;
  if (*p == '+' || *p == '-') ++p;
  while (*p == '.') ++p;
  // Only the start is judged: " -.5abc" passes, but "--5", "- 5" and a lone "+" do not.
  return *p >= '0' && *p <= '9';
}
