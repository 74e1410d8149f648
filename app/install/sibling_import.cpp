// The sibling import: the checked copy into a staging folder and the swap of the tables, the web
// user accounts, the adaptations of the copied records, and the chart with its opening balances.
#include "app/install/sibling_import.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/address_block.h"
#include "business/ledger/chart_of_accounts.h"
#include "business/records/document_record.h"
#include "business/tax/tax_engine.h"
#include "contacts/account_opening.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/folder_tree.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/os/file_write.h"
#include "foundation/os/standard_folders.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/store/url_codec.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/wait_handler.h"
#include "web/users/web_accounts.h"

namespace {

// Folders of Shared that are not the default business's tables.
bool IsKeptFolder(const char* name) {
  static const char* const kKept[] = {"Web",  "MultiBus",  "Logs", "SessionData", "WebAccounts",
                                      "Templates", "TemplateReports"};
  if (name[0] == '.') return true;
  for (const char* kept : kKept)
    if (strcasecmp(name, kept) == 0) return true;
  return false;
}

std::vector<std::string> FolderEntries(const std::string& folder, bool* opened) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (opened) *opened = dir != nullptr;
  if (!dir) return names;
  while (struct dirent* entry = readdir(dir))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool EndsWithDat(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dat") == 0;
}

// Copies one folder of the sibling into a new folder, checking every record file.
class CheckedCopy {
 public:
  CheckedCopy(LWaitHandler* wait, LSiblingImportResult& result) : m_wait(wait), m_result(result) {}

  // 0 done, 1 cancelled, 2 failed (m_result.error says why).
  int CopyFolder(const std::string& source, const std::string& target, int depth) {
    if (depth > 16) return Fail("The folder " + source + " is nested too deeply.");
    if (mkdir(target.c_str(), 0700) != 0) return Fail("The folder " + target + " could not be made: " + strerror(errno) + ".");
    bool opened = false;
    const std::vector<std::string> names = FolderEntries(source, &opened);
    if (!opened) return Fail("The folder " + source + " could not be read: " + strerror(errno) + ".");
    for (const std::string& name : names) {
      if ((++m_entries & 255) == 0 && m_wait && m_wait->Idle()) return 1;
      const std::string from = source + "/" + name, to = target + "/" + name;
      struct stat info = {};
      if (lstat(from.c_str(), &info) != 0) return Fail("The file " + from + " could not be read: " + strerror(errno) + ".");
      if (S_ISDIR(info.st_mode)) {
        if (const int rc = CopyFolder(from, to, depth + 1); rc != 0) return rc;
      } else if (S_ISREG(info.st_mode)) {
        if (const int rc = CopyFile(from, to, name); rc != 0) return rc;
      } else {
        // A link may lead anywhere, a device or a pipe is no data: neither is taken.
        ++m_result.entriesPassedOver;
        LLogWarningFormat("Import: %s is not a plain file or folder and was passed over", from.c_str());
      }
    }
    return 0;
  }

 private:
  int Fail(const std::string& why) {
    m_result.error = why;
    return 2;
  }
  int CopyFile(const std::string& from, const std::string& to, const std::string& name) {
    // Read whole into one reused buffer: a record is small, and checking it from memory costs
    // no second read.
    const int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info = {};
    if (in < 0 || fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
      if (in >= 0) close(in);
      return Fail("The file " + from + " could not be read.");
    }
    m_buffer.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < m_buffer.size()) {
      const ssize_t n = read(in, m_buffer.data() + got, m_buffer.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    close(in);
    if (got != m_buffer.size()) return Fail("The file " + from + " could not be read whole.");
    if (EndsWithDat(name)) {
      // The record store's own test of a record file's text (no NUL, every escape whole).
      if (!LIsWellFormedUrlEncoding(m_buffer)) return Fail("The record " + from + " is damaged; nothing was imported.");
      ++m_result.recordsImported;
    }
    const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return Fail("The file " + to + " could not be made: " + strerror(errno) + ".");
    const bool written = m_buffer.empty() || LWriteAll(fd, m_buffer.data(), m_buffer.size());
    const int error = errno;
    if (close(fd) != 0 || !written) return Fail("The file " + to + " could not be written: " + strerror(error) + ".");
    return 0;
  }

  LWaitHandler* m_wait;
  LSiblingImportResult& m_result;
  uint64_t m_entries = 0;
  std::string m_buffer;
};

// Adds the sibling's web user accounts of folder to WebAccounts (see the header).
void AddWebAccounts(const std::string& folder, const std::string& shared, LSiblingImportResult& result) {
  LShortString table;
  if (!LOpenTable(table, shared.c_str(), kLWebAccountsTable, "ID")) {
    LLogErrorFormat("Import: the web user accounts could not be opened; none was imported");
    return;
  }
  for (const std::string& name : FolderEntries(folder, nullptr)) {
    LShortString key;
    if (!LRecordKeyOfFileName(name.c_str(), key)) continue;
    LDataRecord source;
    if (!LReadRecordFileAt((folder + "/" + name).c_str(), &source)) continue;
    if (LRecordExists(table.c_str(), key.c_str())) {
      ++result.webAccountsKept;
      continue;
    }
    LDataRecord account;
    account.Bind(table.c_str(), key.c_str());
    account.CopyFields(source);
    LShortString stored;
    LGetWebAccountPassword(account, stored);
    const bool known = LIsHashedWebPassword(stored.c_str());
    if (!known) account.SetString("Enabled", "0");
    if (!account.Commit()) {
      LLogErrorFormat("Import: the web user account %s could not be saved", key.c_str());
      continue;
    }
    ++result.webAccountsAdded;
    if (!known) ++result.webAccountsDisabled;
  }
}

std::string DatedBackupName(const std::string& parent) {
  char stamp[64];
  const time_t now = time(nullptr);
  struct tm local = {};
  localtime_r(&now, &local);
  strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  std::string base = parent + "/Tessivane Import Backup " + stamp;
  std::string name = base;
  for (int n = 2; access(name.c_str(), F_OK) == 0; ++n) name = base + " (" + std::to_string(n) + ")";
  return name;
}

std::string ParentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int LCopyDataFolderChecked(LWaitHandler* wait, const char* source, const char* target, std::string& error,
                           int* passedOver, int* records) {
  LSiblingImportResult result;
  CheckedCopy copy(wait, result);
  const int rc = copy.CopyFolder(source, target, 0);
  error = result.error;
  if (passedOver) *passedOver = result.entriesPassedOver;
  if (records) *records = result.recordsImported;
  return rc;
}

bool LFindSiblingDataFolder(LShortString& out) {
  LShortString first, second;
  if (!LGetUserFolder(first, kLApplicationSupportDirectory, ".local/share")) {
    out.Clear();
    return false;
  }
  second = first;
  first.Append("/Tessivane/Shared");
  second.Append("/Varnholt Software/Tessivane/Shared");
  struct stat info = {};
  if (stat(first.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    out = first;
    return true;
  }
  if (stat(second.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    out = second;
    return true;
  }
  out = first;
  return false;
}

LSiblingImportResult CopyFolderExceptWeb(LWaitHandler* wait, const char* source, const char* sharedFolder) {
  LSiblingImportResult result;
  auto fail = [&result](int status, std::string why) {
    result.status = status;
    result.error = std::move(why);
    return result;
  };
  struct stat info = {};
  if (!source || lstat(source, &info) != 0 || !S_ISDIR(info.st_mode))
    return fail(2, std::string("The folder ") + (source ? source : "") + " is not a data folder of Tessivane.");
  const std::string shared = sharedFolder;
  // A chosen folder that holds this system's data, or lies inside it, would be copied into itself.
  char realSource[PATH_MAX], realShared[PATH_MAX];
  if (!realpath(source, realSource) || !realpath(sharedFolder, realShared))
    return fail(2, std::string("The folder ") + source + " cannot be read.");
  const std::string a = std::string(realSource) + "/", b = std::string(realShared) + "/";
  if (a.rfind(b, 0) == 0 || b.rfind(a, 0) == 0)
    return fail(2, std::string("The folder ") + source + " holds this program's own data; choose the folder of Tessivane.");
  // A chosen folder without any of the tables every business has holds no books to import.
  bool holdsTables = false;
  for (const char* table : {"Misc", "Customers", "Items", "Invoices"})
    holdsTables = holdsTables || (stat((std::string(source) + "/" + table).c_str(), &info) == 0 && S_ISDIR(info.st_mode));
  if (!holdsTables)
    return fail(2, std::string("The folder ") + source + " is not a data folder of Tessivane.");
  if (wait) {
    wait->SetStatusText("Copy folder...", 0);
    const char* slash = strrchr(source, '/');
    wait->SetStatusText(slash ? slash + 1 : source, 1);
  }

  // 1. The checked copy into a staging folder inside Shared, so the swap is a rename.
  std::string staging = shared + "/.import-XXXXXX";
  if (!mkdtemp(staging.data())) return fail(2, "The staging folder could not be made in " + shared + ": " + strerror(errno) + ".");
  std::vector<std::string> tables;
  std::string webFolder;
  bool siblingHasWebAccounts = false;
  for (const std::string& name : FolderEntries(source, nullptr))
    if (strcasecmp(name.c_str(), "WebAccounts") == 0) siblingHasWebAccounts = true;
  CheckedCopy copy(wait, result);
  int rc = 0;
  for (const std::string& name : FolderEntries(source, nullptr)) {
    const std::string from = std::string(source) + "/" + name;
    if (lstat(from.c_str(), &info) != 0) continue;
    if (!S_ISDIR(info.st_mode)) {
      if (!S_ISREG(info.st_mode)) ++result.entriesPassedOver;
      continue;  // the sibling's own top-level files stay with it
    }
    const bool webUsers = strcasecmp(name.c_str(), siblingHasWebAccounts ? "WebAccounts" : "Accounts") == 0;
    if (webUsers) {
      webFolder = staging + "/.web-users";
      if ((rc = copy.CopyFolder(from, webFolder, 0)) != 0) break;
      continue;
    }
    if (IsKeptFolder(name.c_str()) || !LIsSafePathComponent(name.c_str())) continue;
    if ((rc = copy.CopyFolder(from, staging + "/" + name, 0)) != 0) break;
    tables.push_back(name);
  }
  if (rc == 0) {
    // Everything copied reaches the disk before the business points at it.
    const int fd = open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0) {
      rc = 2;
      result.error = "The copy could not be written to the disk.";
    }
    if (fd >= 0) close(fd);
  }
  if (rc != 0) {
    (void)LDeleteFolderTree(staging.c_str());
    result.status = rc;
    return result;
  }

  // 2. The swap: the business's tables go to the dated folder, the copies take their place.
  const std::string backup = DatedBackupName(ParentOf(shared));
  if (mkdir(backup.c_str(), 0700) != 0) {
    (void)LDeleteFolderTree(staging.c_str());
    return fail(2, "The folder " + backup + " for the replaced tables could not be made: " + strerror(errno) + ".");
  }
  std::vector<std::pair<std::string, std::string>> done;  // renames made, to take back
  bool swapped = true;
  for (const std::string& name : FolderEntries(shared, nullptr)) {
    const std::string from = shared + "/" + name;
    if (IsKeptFolder(name.c_str()) || lstat(from.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    if (rename(from.c_str(), (backup + "/" + name).c_str()) != 0) {
      result.error = "The table " + from + " could not be moved aside: " + strerror(errno) + ".";
      swapped = false;
      break;
    }
    done.emplace_back(from, backup + "/" + name);
  }
  for (size_t i = 0; swapped && i < tables.size(); ++i) {
    const std::string to = shared + "/" + tables[i];
    if (rename((staging + "/" + tables[i]).c_str(), to.c_str()) != 0) {
      result.error = "The imported table " + tables[i] + " could not be put in place: " + strerror(errno) + ".";
      swapped = false;
      break;
    }
    done.emplace_back(staging + "/" + tables[i], to);
  }
  if (!swapped) {
    for (auto it = done.rbegin(); it != done.rend(); ++it)
      if (rename(it->second.c_str(), it->first.c_str()) != 0)
        LLogErrorFormat("Import: %s could not be put back from %s", it->first.c_str(), it->second.c_str());
    (void)LDeleteFolderTree(staging.c_str());
    (void)rmdir(backup.c_str());
    result.status = 2;
    return result;
  }
  (void)LSyncFolderOf((shared + "/x").c_str());
  if (!webFolder.empty()) AddWebAccounts(webFolder, shared, result);
  (void)LDeleteFolderTree(staging.c_str());
  result.tablesImported = static_cast<int>(tables.size());
  result.backupFolder = backup;
  LLogFormat("Import: %d tables with %d records taken from %s; the replaced tables are in %s", result.tablesImported,
             result.recordsImported, source, backup.c_str());
  return result;
}

// ---- Adaptations ----

namespace {

// The saves of the import go to disk in store steps of this many records: synced together rather
// than one by one, and few enough that a step's record locks stay within the open-file limit.
constexpr int kSavesPerStep = 500;

// Commits step after every kSavesPerStep calls; false once a commit failed.
class StepBatch {
 public:
  explicit StepBatch(LRecordStoreStep& step) : m_step(step) {}
  void Count() {
    if (++m_count % kSavesPerStep == 0 && !m_step.Commit()) m_ok = false;
  }
  bool Finish() { return m_step.Commit() && m_ok; }

 private:
  LRecordStoreStep& m_step;
  int m_count = 0;
  bool m_ok = true;
};

}  // namespace

bool LAdaptSiblingRecords(LProfile& profile) {
  bool saved = true;
  LRecordStoreStep step;
  StepBatch batch(step);
  LShortString table;
  if (LOpenTable(table, profile.DataFolder(), "Items", "ID")) {
    LDataTableScan scan(table.c_str());
    for (; scan.Record().IsBound(); scan.Next(), batch.Count()) SetItemPLAccount(scan.Record(), "General Sales");
    saved = !scan.Iterator().HadSaveFailure() && saved;
  }
  LShortString people;
  if (LOpenTable(people, profile.DataFolder(), "SalesPerson", "ID")) {
    // Keys are changed after the scan, so a renamed record is never met twice.
    std::vector<std::pair<std::string, std::string>> renames;
    {
      LDataTableScan scan(people.c_str());
      LShortString name;
      for (; scan.Record().IsBound(); scan.Next()) {
        if (!scan.Record().HasField("Name")) continue;
        scan.Record().GetString("Name", "", name);
        renames.emplace_back(scan.Record().Key(), name.c_str());
      }
    }
    for (const auto& [key, name] : renames) {
      LDataRecord old;
      old.Get(people.c_str(), key.c_str());
      if (name.empty() || (name != key && LRecordExists(people.c_str(), name.c_str()))) continue;
      LDataRecord renamed;
      renamed.Bind(people.c_str(), name.c_str());
      renamed.CopyFields(old);
      renamed.DeleteField("Name");
      if (!renamed.Commit()) {
        saved = false;
        continue;
      }
      if (name != key) (void)LDeleteRecord(people.c_str(), key.c_str());
      batch.Count();
    }
  }
  LShortString customers;
  if (LOpenTable(customers, profile.DataFolder(), "Customers", "ID")) {
    LDataTableScan scan(customers.c_str());
    LLongString text;
    for (; scan.Record().IsBound(); scan.Next(), batch.Count()) {
      LDataRecord& customer = scan.Record();
      customer.DeleteField("FullAddress");
      customer.DeleteField("FullShipAddress");
      LBuildAddressBlock(customer, kLBillingAddressFields, text);
      customer.SetString("FullAddress", text.c_str());
      LBuildAddressBlock(customer, kLShippingAddressFields, text);
      customer.SetString("FullShipAddress", text.c_str());
    }
    saved = !scan.Iterator().HadSaveFailure() && saved;
  }
  return batch.Finish() && saved;
}

// ---- Opening balances ----

namespace {

struct BalanceContext {
  LDataRecord tax, invoiceSettings, creditNoteSettings;
  int taxSystem = 0;
  int defaultRate = 0;
  bool inclusive = false;
  // Every item's income account by item code, read once for all the documents.
  std::map<std::string, std::string, std::less<>> incomeAccounts;
};

void LoadContext(LProfile& profile, BalanceContext& c) {
  LShortString items;
  if (LOpenTable(items, profile.DataFolder(), "Items", "ID")) {
    LShortString account;
    for (LDataTableScan scan(items.c_str()); scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("PLAccount", "", account);
      c.incomeAccounts.emplace(scan.Record().Key(), account.IsEmpty() ? "General Sales" : account.c_str());
    }
  }
  LShortString misc;
  if (!LOpenMiscTable(profile, misc)) return;
  c.tax.Get(misc.c_str(), kMiscTax);
  c.invoiceSettings.Get(misc.c_str(), kMiscInvoice);
  c.creditNoteSettings.Get(misc.c_str(), kMiscCreditNote);
  c.taxSystem = c.tax.GetInt("TaxSystem", 0);
  c.defaultRate = c.tax.GetInt("DefaultRate", 0);
  c.inclusive = c.tax.GetBool("TaxInclusive", false);
}

int64_t CutTowardZero(long double value) {
  if (value >= static_cast<long double>(INT64_MAX)) return INT64_MAX;
  if (value <= static_cast<long double>(INT64_MIN)) return INT64_MIN;
  return static_cast<int64_t>(value);
}

// The tax contained in amount at a rate read as ParseTaxRateText reads it (result -1: the two
// percentages; n: the named rate n, 0 for the document's default).
int64_t ContainedTax(const BalanceContext& c, int parsed, double first, double second, bool compound, int defaultRate,
                     int64_t amount) {
  int64_t tax = 0;
  if (parsed < 0) {
    LTaxRate rate;
    rate.first = first;
    rate.second = second;
    rate.compound = compound;
    if (CalculateTaxOnAmount(amount, true, rate, &tax) != kTaxOk) return 0;
    return tax;
  }
  const int k = parsed == 0 ? defaultRate : parsed;
  if (k <= 0 || CalculateTaxForRate(c.tax, k, amount, true, &tax) != kTaxOk) return 0;
  return tax;
}

// The entries of an invoice (sign +1) or a credit note (sign -1); see the header.
void PostDocument(LProfile& profile, const BalanceContext& c, const LDocumentRecord& doc, int sign, bool shipping,
                  const char* receivable, LOpeningTotals& totals) {
  const int64_t total = doc.GetInt64("Total", 0);
  int64_t sum = 0;
  LShortString account;
  char field[32];
  for (int n = 1; n <= c.taxSystem; ++n) {
    snprintf(field, sizeof field, "TaxAmount%d", n);
    const int64_t amount = doc.GetInt64(field, 0);
    if (amount == 0) continue;
    GetTaxPayableAccount(c.tax, profile, n, account);
    totals.Add(account.c_str(), -sign * amount);
    sum += amount;
  }
  const int documentRate = doc.GetInt("TaxRate", 0);
  const int defaultRate = documentRate == 0 ? c.defaultRate : 0;
  const bool taxed = documentRate != 1 && c.inclusive;
  std::string lastIncome;
  for (int line = 0; line < doc.GetItemCount(); ++line) {
    LShortString code;
    doc.GetItemCode(line, code);
    const auto item = code.IsEmpty() ? c.incomeAccounts.end() : c.incomeAccounts.find(std::string_view(code.c_str()));
    if (item == c.incomeAccounts.end()) continue;
    const std::string& income = item->second;
    const int64_t amount = CutTowardZero(static_cast<long double>(doc.GetItemQty(line)) * doc.GetItemUnitValue(line));
    const int64_t net = amount - CutTowardZero(static_cast<long double>(amount) * doc.GetItemDiscount(line) / 100.0L);
    int64_t tax = 0;
    if (taxed) {
      double first = 0, second = 0;
      bool compound = false;
      const int parsed = doc.ParseItemTaxRate(line, &first, &second, &compound);
      tax = ContainedTax(c, parsed, first, second, compound, defaultRate, net);
    }
    totals.Add(income.c_str(), -sign * (net - tax));
    sum += net - tax;
    lastIncome = income;
  }
  if (shipping) {
    const int64_t costs = doc.GetInt64("ShippingCosts", 0);
    if (costs != 0) {
      GetFreightCollectedAccount(c.invoiceSettings, profile, account);
      int64_t tax = 0;
      if (taxed) {
        double first = 0, second = 0;
        bool compound = false;
        const int parsed = doc.GetShippingTaxRate(&first, &second, &compound);
        tax = ContainedTax(c, parsed, first, second, compound, defaultRate, costs);
      }
      totals.Add(account.c_str(), -sign * (costs - tax));
      sum += costs - tax;
    }
  }
  totals.Add(receivable, sign * total);
  // The difference between the parts and the total goes to the last line's income account;
  // without one it stays with the balancing account.
  if (sum != total && !lastIncome.empty()) totals.Add(lastIncome.c_str(), sign * (sum - total));
}

// The entries of a payment: the deposit account against the receivable (for a payment saved
// without one, the business's own bank account, as the recording posts it).
void PostPayment(const LProfile& profile, const LDataRecord& payment, const char* receivable, LOpeningTotals& totals) {
  LShortString deposit;
  LRecordDepositAccount(profile, payment, deposit);
  const int64_t amount = payment.GetInt64("Amount", 0);
  totals.Add(receivable, -amount);
  totals.Add(deposit.c_str(), amount);
}

}  // namespace

bool PostImportedInvoiceBalance(LProfile& profile, const LInvoiceRecord& invoice, LOpeningTotals& totals) {
  BalanceContext c;
  LoadContext(profile, c);
  LShortString receivable;
  GetCustomerReceivableAccount(c.invoiceSettings, profile, receivable);
  PostDocument(profile, c, invoice, +1, true, receivable.c_str(), totals);
  return true;
}

bool PostImportedCreditNoteBalance(LProfile& profile, const LCreditNoteRecord& note, LOpeningTotals& totals) {
  BalanceContext c;
  LoadContext(profile, c);
  LShortString receivable;
  c.creditNoteSettings.GetString("AccountsReceivable", "Accounts Receivable", receivable);
  PostDocument(profile, c, note, -1, false, receivable.c_str(), totals);
  return true;
}

bool PostImportedPaymentBalance(LProfile& profile, const LDataRecord& payment, LOpeningTotals& totals) {
  BalanceContext c;
  LoadContext(profile, c);
  LShortString receivable;
  GetCustomerReceivableAccount(c.invoiceSettings, profile, receivable);
  PostPayment(profile, payment, receivable.c_str(), totals);
  return true;
}

bool LSiblingHasInvoicesOrPayments(LProfile& profile) {
  LShortString table;
  for (const char* name : {"Invoices", "Payments"})
    if (LOpenTable(table, profile.DataFolder(), name, "ID") && !IsTableEmpty(table.c_str())) return true;
  return false;
}

bool LCreateSiblingChart(LProfile& profile, bool setBalances, int* unknownAccounts) {
  if (unknownAccounts) *unknownAccounts = 0;
  // The chart is one store step, the balances another.
  LRecordStoreStep step;
  if (!CreateDefaultChartOfAccounts(profile) || !step.Commit()) return false;
  if (!setBalances) return true;
  LOpeningTotals totals;
  LShortString table;
  {
    BalanceContext c;
    LoadContext(profile, c);
    LShortString receivable, creditReceivable;
    GetCustomerReceivableAccount(c.invoiceSettings, profile, receivable);
    c.creditNoteSettings.GetString("AccountsReceivable", "Accounts Receivable", creditReceivable);
    if (LOpenTable(table, profile.DataFolder(), "Invoices", "ID")) {
      LInvoiceRecord invoice;
      LDataRecordIterator scan(table.c_str(), &invoice);
      for (; invoice.IsBound(); scan.Next(&invoice)) PostDocument(profile, c, invoice, +1, true, receivable.c_str(), totals);
    }
    if (LOpenTable(table, profile.DataFolder(), "CreditNotes", "ID")) {
      LCreditNoteRecord note;
      LDataRecordIterator scan(table.c_str(), &note);
      for (; note.IsBound(); scan.Next(&note)) PostDocument(profile, c, note, -1, false, creditReceivable.c_str(), totals);
    }
    if (LOpenTable(table, profile.DataFolder(), "Payments", "ID")) {
      LDataTableScan scan(table.c_str());
      for (; scan.Record().IsBound(); scan.Next()) PostPayment(profile, scan.Record(), receivable.c_str(), totals);
    }
  }
  // Descriptions to numbers, then one move per account against the balancing account.
  std::map<std::string, std::string> numbers;
  if (!LOpenTable(table, profile.DataFolder(), kAccountsTable, "ID")) return false;
  {
    LDataTableScan scan(table.c_str());
    LShortString description;
    for (; scan.Record().IsBound(); scan.Next()) {
      if (scan.Record().GetBool("Deleted", false)) continue;
      scan.Record().GetString("Description", "", description);
      numbers.emplace(description.c_str(), scan.Record().Key());
    }
  }
  bool saved = true;
  for (const auto& [description, amount] : totals.byAccount) {
    const auto found = numbers.find(description);
    if (found == numbers.end() || description == kHistoricalBalancing) {
      if (unknownAccounts && found == numbers.end()) ++*unknownAccounts;
      LLogWarningFormat("Import: no account \"%s\" for an opening balance of %lld; it stays with %s",
                        description.c_str(), static_cast<long long>(amount), kHistoricalBalancing);
      continue;
    }
    if (!AddToAccountOpeningBalance(profile, found->second.c_str(), amount)) saved = false;
  }
  {
    LDataTableScan scan(table.c_str());
    for (; scan.Record().IsBound(); scan.Next()) {
      LDataRecord& account = scan.Record();
      if (account.GetBool("Deleted", false)) continue;
      if (account.GetInt64("TotalBalance", 0) != account.GetInt64("OpeningBalance", 0))
        account.SetInt64("TotalBalance", account.GetInt64("OpeningBalance", 0));
    }
    saved = !scan.Iterator().HadSaveFailure() && saved;
  }
  return step.Commit() && saved;
}
