// Fuzz target for the checking half of the XML document import: any bytes, parsed as an invoice
// and as an order file against a small business, must be read without fault, write nothing to
// the business, and give only documents whose stored values keep the import's promises (a known
// customer, ItemCount lines, unit values and totals within range, payment terms 0 to 2).
//
// The business lives in a private temporary HOME made on the first call and removed at exit, so
// replaying the inputs never touches the user's own data.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/import/xml_import_reader.h"
#include "business/ledger/ledger_files.h"
#include "business/records/document_numbers.h"
#include "foundation/formats/money.h"
#include "foundation/formats/xml.h"
#include "foundation/store/data_record.h"
#include "foundation/threads/wait_handler.h"

namespace {

std::string g_home;

void RemoveTree(const std::string& path) {
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
      const std::string child = path + "/" + entry->d_name;
      struct stat st;
      if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        RemoveTree(child);
      } else {
        unlink(child.c_str());
      }
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

// Names and sizes of every file below path, to show that a check wrote nothing.
void ListTree(const std::string& path, std::string& out) {
  DIR* dir = opendir(path.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) {
    const std::string child = path + "/" + name;
    struct stat st;
    if (lstat(child.c_str(), &st) != 0) continue;
    out += child + ":" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_nsec) + "\n";
    if (S_ISDIR(st.st_mode)) ListTree(child, out);
  }
}

LProfile& Business() {
  static LProfile* business = [] {
    const char* base = getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/qm_xml_import_fuzz.XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    g_home = templ;
    setenv("HOME", g_home.c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
      setenv(name, (g_home + "/" + name).c_str(), 1);
    }
    atexit([] { RemoveTree(g_home); });
    auto* profile = new LProfile();
    if (!profile->IsOpen()) abort();
    LDataRecord customer;
    customer.Bind(profile->m_customers->Folder(), "Acme");
    customer.SetString("PaymentTerms", "7");
    customer.SetString("Address", "1 High St");
    if (!customer.Commit()) abort();
    return profile;
  }();
  return *business;
}

void Check(const LXmlElement& root, const LImportKind& kind) {
  LProfile& profile = Business();
  std::string before, after;
  ListTree(profile.DataFolder(), before);
  std::vector<LImportDocument> documents;
  LShortString reason;
  const bool accepted = LCheckImportDocuments(root, kind, profile, "2024-06-30", documents, reason);
  ListTree(profile.DataFolder(), after);
  if (before != after) abort();  // the check wrote to the business
  if (accepted == documents.empty()) abort();
  for (const LImportDocument& document : documents) {
    const LDocumentRecord& record = *document.record;
    if (record.IsBound()) abort();
    LShortString customer;
    record.GetString("Customer", "", customer);
    if (strcmp(customer.c_str(), "Acme") != 0 || strcmp(document.customer.c_str(), "Acme") != 0) abort();
    const int terms = record.GetInt("PaymentTerms", -1);
    if (terms < 0 || terms > 2) abort();
    const int64_t total = record.GetInt64("Total", 0);
    if (total > kLedgerMaxAmount || total < -kLedgerMaxAmount) abort();
    const int count = record.GetItemCount();
    if (count < 0 || size_t(count) < document.items.size()) abort();
    for (int line = 0; line < count; ++line) {
      const int64_t value = record.GetItemUnitValue(line);
      if (value > LRegionalSettings::kMoneyCap || value < -LRegionalSettings::kMoneyCap) abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  LBlockingWaitHandler wait;
  LXmlElement root;
  root.preserve = true;
  LStringShortTemplate<char> error;
  (void)root.ParseText(wait, text.c_str(), error);
  // The import refuses a file with a syntax error before it checks anything; the documents of a
  // partial tree are checked all the same, as the harder case.
  Check(root, kLInvoiceImport);
  Check(root, kLOrderImport);
  return 0;
}
