// The maker's product line as this build knows it, the installed check and the program pages.
#include "maker/programs.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/files/path.h"
#include "net/web_links.h"

const LMakerProduct kLMakerProductTable[] = {
    {"Quillmere", "Quillmere", "+accounting", "qm"},
    {"Tessivane", "Tessivane", "+invoice", "qz"},
    {"Pellmorrow", "Pellmorrow", "+inventory", "pm"},
    {"Marrowfen", "Marrowfen", "payroll", "mf"},
    {"Ostlegate", "Ostlegate", "timeclock", "og"},
    {"Cindrel", "Cindrel", "labels", "cl"},
    {"Duncombe", "Duncombe", "backup", "dc"},
    {"Fennick", "Fennick", "filefinder", "fk"},
    {"Harrowgale", "Harrowgale", "recorder", "hg"},
    {"Tamblin", "Tamblin", "discs", "tb"},
};
const int kLMakerProductCount = static_cast<int>(sizeof kLMakerProductTable / sizeof kLMakerProductTable[0]);

LRelatedProgram kLRelatedProgramTable[] = {
    {"Tessivane Invoicing", "qzsetup", "Tessivane", "tessivane", "+invoice", 0,
     "Create quotes, orders and invoices on the road and bring them into Quillmere later.", false},
    {"Pellmorrow Stock Management", "pmsetup", "Pellmorrow", "pellmorrow", "+inventory", 0,
     "Keep stock levels, locations and barcodes, and share them with Quillmere.", false},
    {"Duncombe Backup", "dcsetup", "Duncombe", "duncombe", "backup", 0,
     "Back up the books and other files on a schedule to a drive or a network folder.", true},
    {"Fennick File Finder", "fksetup", "Fennick", "fennick", "filefinder", 0,
     "Find documents and files on the computer by their name or content.", false},
    {nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, false},
};

const LCatalogueProduct kLMakerCatalogue[] = {
    {"Quillmere", "Quillmere Accounting Software", "qmsetup", "+accounting", 1,
     "Accounting for small businesses: sales, purchases, ledger and reports."},
    {"Tessivane", "Tessivane Invoicing", "qzsetup", "+invoice", 2, "Quotes, orders and invoices for any business."},
    {"Pellmorrow", "Pellmorrow Stock Management", "pmsetup", "+inventory", 3,
     "Stock levels, locations and barcodes."},
    {"Marrowfen", "Marrowfen Payroll", "mfsetup", "payroll", 4, "Pay employees and keep their pay records."},
    {"Ostlegate", "Ostlegate Time Clock", "ogsetup", "timeclock", 0, "Employees clock in and out; hours for payroll."},
    {"Cindrel", "Cindrel Label Maker", "clsetup", "labels", 0, "Labels, name badges and barcodes for printing."},
    {"Duncombe", "Duncombe Backup", "dcsetup", "backup", 5, "Scheduled backups to drives and network folders."},
    {"Fennick", "Fennick File Finder", "fksetup", "filefinder", 0, "Find files by name or content."},
    {"Harrowgale", "Harrowgale Sound Recorder", "hgsetup", "recorder", 0, "Record and edit sound from any source."},
    {"Tamblin", "Tamblin Disc Burner", "tbsetup", "discs", 0, "Write data, audio and video discs."},
};
const int kLMakerCatalogueCount = static_cast<int>(sizeof kLMakerCatalogue / sizeof kLMakerCatalogue[0]);

const LLauncherTask kLLauncherTaskTable[] = {
    {"Business", "Quillmere", "Keep the books of a business"},
    {"Business", "Tessivane", "Create an invoice"},
    {"Business", "Pellmorrow", "Track stock levels"},
    {"Business", "Marrowfen", "Pay employees"},
    {"Business", "Ostlegate", "Record employee hours"},
    {"Office", "Cindrel", "Print address labels"},
    {"Office", "Fennick", "Find a lost document"},
    {"Office", "Tessivane", "Send a quote"},
    {"Audio", "Harrowgale", "Record a meeting"},
    {"Audio", "Harrowgale", "Edit a recording"},
    {"Discs", "Tamblin", "Burn a data disc"},
    {"Discs", "Tamblin", "Copy a disc"},
    {"Files", "Duncombe", "Back up the books"},
    {"Files", "Fennick", "Search files by content"},
    {"Files", "Duncombe", "Restore a backup"},
    {"Printing", "Cindrel", "Print barcodes"},
    {"Printing", "Cindrel", "Make name badges"},
    {"Payroll", "Marrowfen", "Print payslips"},
    {"Payroll", "Ostlegate", "Export timesheets"},
    {"Stock", "Pellmorrow", "Count stock"},
    {"Stock", "Pellmorrow", "Print stock labels"},
};
const int kLLauncherTaskCount = static_cast<int>(sizeof kLLauncherTaskTable / sizeof kLLauncherTaskTable[0]);

namespace {

std::string Lower(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsRunnableFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string LookupProgramBundleName(const char* key) {
  for (const LMakerProduct& p : kLMakerProductTable)
    if (strcmp(p.key, key) == 0) return p.bundleName;
  return key;
}

std::string LookupProgramWebFolder(const char* bundleName) {
  for (const LMakerProduct& p : kLMakerProductTable)
    if (strcmp(p.bundleName, bundleName) == 0) return p.webFolder;
  return Lower(bundleName);
}

std::string LookupProgramCode(const char* bundleName) {
  for (const LMakerProduct& p : kLMakerProductTable)
    if (strcmp(p.bundleName, bundleName) == 0) return p.code;
  return Lower(bundleName);
}

bool FindInstalledApp(std::string* path, const char* bundleName) {
  const std::string name = Lower(bundleName);
  path->clear();
  // The name comes from the product table, but it becomes part of a path: one plain component.
  if (!LIsSafePathComponent(name.c_str())) return false;
  std::vector<std::string> folders;
  if (const char* home = getenv("HOME"); home && *home) folders.push_back(std::string(home) + "/.local/bin");
  folders.push_back("/usr/local/bin");
  folders.push_back("/usr/bin");
  for (const std::string& folder : folders) {
    *path = folder + "/" + name;
    if (IsRunnableFile(*path)) return true;
  }
  return false;
}

bool IsMakerProgramInstalled(const char* key) {
  std::string path;
  return FindInstalledApp(&path, LookupProgramBundleName(key).c_str());
}

std::string LMakerProgramPageAddress(const char* webFolder, const char* query) {
  const bool main = webFolder && webFolder[0] == '+';
  LLongString site;
  if (!webFolder || !LGetWebLinkSetting(main ? kLMakerWebSite : kLMakerAltWebSite, site)) return {};
  std::string address = std::string(site.c_str()) + "/" + (main ? webFolder + 1 : webFolder) + "/index.html";
  if (query && *query) address += std::string("?") + query;
  return address;
}

std::string LMakerProgramPageForKey(const char* key, const char* query) {
  return LMakerProgramPageAddress(LookupProgramWebFolder(LookupProgramBundleName(key).c_str()).c_str(), query);
}

bool IsUserAdmin() {
  if (geteuid() == 0) return true;
  std::vector<gid_t> groups(static_cast<size_t>(getgroups(0, nullptr) > 0 ? getgroups(0, nullptr) : 0));
  if (!groups.empty()) groups.resize(static_cast<size_t>(getgroups(static_cast<int>(groups.size()), groups.data())));
  for (const char* name : {"admin", "sudo"}) {
    const struct group* g = getgrnam(name);
    if (!g) continue;
    for (gid_t id : groups)
      if (id == g->gr_gid) return true;
  }
  return false;
}

int CountInstallableRelatedPrograms() {
  const bool admin = IsUserAdmin();
  int count = 0;
  for (int i = 0; kLRelatedProgramTable[i].displayName && count <= 3; ++i) {
    const LRelatedProgram& row = kLRelatedProgramTable[i];
    if (IsMakerProgramInstalled(row.key)) continue;
    if (row.administratorOnly && !admin) continue;
    ++count;
  }
  return count;
}
