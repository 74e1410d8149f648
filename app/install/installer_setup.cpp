// The first-run set-up: the refresh table, the set-up test, the install folder's copy, the version
// bookkeeping and the installation identifier.
#include "app/install/installer_setup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/log/program_log.h"
#include "foundation/os/secrets.h"
#include "foundation/settings/base64.h"
#include "foundation/settings/settings_store.h"
#include "foundation/settings/shared_settings.h"
#include "foundation/text/scanning.h"
#include "graphics/resources.h"

namespace {

// The shipped documents that every installation refreshes: the web root's styles, scripts and
// images, the stock document styles and the report forms. Customised styles of other names
// survive an installation.
constexpr LRefreshedFile kRefreshed[] = {
    {"Web", "ajax.js"},           {"Web", "combobox.js"},        {"Web", "datepicker.js"},
    {"Web", "datetime.js"},       {"Web", "events.js"},          {"Web", "fields.js"},          {"Web", "itemtable.js"},
    {"Web", "popup.js"},          {"Web", "postfile.js"},        {"Web", "table.js"},           {"Web", "listfilter.js"},
    {"Web", "cookie.js"},         {"Web", "pagecookie.js"},      {"Web", "s.css"},
    {"Web", "print.css"},         {"Web", "favicon.ico"},        {"Web", "customer.jpg"},
    {"Web", "invoices.jpg"},      {"Web", "reports.jpg"},        {"Web", "cal.svg"},
    {"Web", "create_invoice.svg"}, {"Web", "customer.svg"},      {"Web", "edit.svg"},
    {"Web", "email.svg"},         {"Web", "invoices.svg"},       {"Web", "items.svg"},
    {"Web", "log.svg"},           {"Web", "manual_journal_entry.svg"}, {"Web", "orders.svg"},
    {"Web", "orders_in.svg"},     {"Web", "packing-slip.svg"},   {"Web", "payments.svg"},
    {"Web", "pdf.svg"},           {"Web", "place_order.svg"},    {"Web", "print.svg"},
    {"Web", "quotes.svg"},        {"Web", "reconciliation.svg"}, {"Web", "reports.svg"},
    {"Web", "sell.svg"},          {"Web", "ship-label.svg"},     {"Web", "trash.svg"},
    {"Web", "view_bills.svg"},    {"Web", "view_journal.svg"},
    {"Templates", "default.dat"}, {"Templates", "bordered.dat"}, {"Templates", "blue%20trim.dat"},
    {"Templates", "simple%20lines%20black.dat"}, {"Templates", "winter%20sky.dat"},
    {"TemplateReports", "US_Form1120.qmf"}, {"TemplateReports", "US_Form1125_A.qmf"},
};

// The five settings every installation removes, with their enciphered shadows.
constexpr const char* kRemovedSettings[] = {"VersionCheckAfterCrash", "LastCrashCheck", "OSCheck", "NewerVersion",
                                            "Thanks"};

std::string NowText() { return std::to_string(static_cast<long long>(time(nullptr))); }

bool CopyInto(const std::string& root, const std::string& source, const std::string& target, int depth) {
  if (depth > 16) return false;
  struct stat info = {};
  if (stat(source.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (stat(target.c_str(), &info) != 0 && mkdir(target.c_str(), 0700) != 0) return false;
  if (stat(target.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  DIR* dir = opendir(source.c_str());
  if (!dir) return false;
  bool ok = true;
  while (struct dirent* entry = readdir(dir)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    const std::string from = source + "/" + entry->d_name, to = target + "/" + entry->d_name;
    if (lstat(from.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      ok = CopyInto(root, from, to, depth + 1) && ok;
    } else if (S_ISREG(info.st_mode)) {
      struct stat existing = {};
      const bool exists = lstat(to.c_str(), &existing) == 0;
      if (exists && !LIsRefreshedFile(from.c_str() + root.size() + 1)) continue;
      if (exists && !S_ISREG(existing.st_mode)) continue;  // never written through a link
      if (!LCopyFile(from.c_str(), to.c_str())) {
        LLogErrorFormat("Set-up: %s could not be copied to %s", from.c_str(), to.c_str());
        ok = false;
      }
    }
  }
  closedir(dir);
  return ok;
}

}  // namespace

bool LIsRefreshedFile(const char* relativePath) {
  const char* slash = strrchr(relativePath, '/');
  const std::string folder = slash ? std::string(relativePath, static_cast<size_t>(slash - relativePath)) : "";
  const char* name = slash ? slash + 1 : relativePath;
  for (const LRefreshedFile& row : kRefreshed) {
    if (strcmp(row.name, name) != 0) continue;
    if (!row.folder || folder == row.folder) return true;
  }
  return false;
}

bool LIsSetupNeeded() {
  LShortString installDate, version, shared;
  LGetSetting("Settings", "InstallDate", "", &installDate);
  LGetSetting("Settings", "CurrentVersion", "", &version);
  if (installDate.IsEmpty() || strcmp(version.c_str(), kLProgramVersion) != 0) return true;
  char executable[4096];
  struct stat info = {};
  if (LGetExecutablePath(executable, sizeof executable) && stat(executable, &info) == 0 &&
      static_cast<long long>(info.st_mtime) > atoll(installDate.c_str()))
    return true;
  if (!LGetSharedFolder(shared)) return true;
  shared.Append("/Web");
  return stat(shared.c_str(), &info) != 0 || !S_ISDIR(info.st_mode);
}

void LResetInstallState() {
  (void)LDeleteSettingAndShadow("Software", "SVar");
  LShortString caches;
  if (LGetCachesFolder(caches)) {
    caches.Append("/QuillmereCounts.txt");
    (void)unlink(caches.c_str());
  }
}

void LReadDistributorRef(LShortString& out) {
  out.Clear();
  LShortString path;
  LGetBundleResourcesPath(path);
  if (path.IsEmpty()) return;
  path.Append("/resources/ref.txt");
  LLongString text;
  if (!LReadWholeFile(path.c_str(), text, 4096)) return;
  const std::string_view view(text.c_str(), text.Length());
  out.Assign(view.substr(0, std::min(view.find_first_of("\r\n"), view.size())));
}

bool LCopyInstallFolder(const char* sourceRoot, const char* source, const char* target) {
  return CopyInto(sourceRoot, source, target, 0);
}

bool LSetupSharedData() {
  bool ok = true;
  LShortString shared;
  if (!LGetSharedFolder(shared)) return false;
  LShortString ref;
  LReadDistributorRef(ref);
  ok = LSetCurrentUserSetting("Software", "Ref", ref.c_str()) && ok;
  ok = LSetSharedSetting("Software", "Ref", ref.c_str()) && ok;
  LShortString install;
  LGetBundleResourcesPath(install);
  if (!install.IsEmpty()) {
    install.Append("/install");
    struct stat info = {};
    if (stat(install.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      ok = LCopyInstallFolder(install.c_str(), install.c_str(), shared.c_str()) && ok;
  }
  // Version bookkeeping.
  LShortString old, first;
  LGetSetting("Settings", "CurrentVersion", "", &old);
  for (const char* key : kRemovedSettings) (void)LDeleteSettingAndShadow("Settings", key);
  LResetInstallState();
  if (old.IsEmpty()) ok = LSetCurrentUserSetting("Settings", "OSCheckRequired", "1") && ok;
  const std::string now = NowText();
  ok = LSetCurrentUserSetting("Settings", "InstallDate", now.c_str()) && ok;
  LGetSetting("Settings", "InstallDateFirst", "", &first);
  if (first.IsEmpty() || strcmp(first.c_str(), "0") == 0)
    ok = LSetCurrentUserSetting("Settings", "InstallDateFirst", now.c_str()) && ok;
  ok = LSetCurrentUserSetting("Settings", "RunsSinceLastInstall", "0") && ok;
  if (!old.IsEmpty() && strcmp(old.c_str(), kLProgramVersion) != 0)
    ok = LSetCurrentUserSetting("Settings", "PreviousVersion", old.c_str()) && ok;
  ok = LSetCurrentUserSetting("Settings", "CurrentVersion", kLProgramVersion) && ok;
  if (!ok) LLogErrorFormat("Set-up: a step of the first-run set-up failed");
  return ok;
}

bool LCreateInstallationId() {
  unsigned char bytes[8];
  if (!LRandomBytes(bytes, sizeof bytes)) return false;
  LShortString id;
  LBase64EncodeToBuffer(bytes, sizeof bytes, id, kLBase64NoLineBreaks);
  std::string text = id.c_str();
  for (char& c : text)
    if (c == '+' || c == '/') c = '0';
  return LSetCurrentUserSetting("Software", "IID", text.c_str());
}

void LRunFirstRunSetup() {
  (void)LSetupSharedData();
  LShortString id;
  LGetSetting("Software", "IID", "", &id);
  if (id.IsEmpty() && !LCreateInstallationId()) LLogErrorFormat("Set-up: the installation identifier could not be stored");
}
