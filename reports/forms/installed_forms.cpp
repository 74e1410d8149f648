// Copying the installation's report forms into a business.
#include "reports/forms/installed_forms.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "reports/forms/template_report.h"

// Names without the extension, compared exactly. The count below must match the list, as it bounds
// the loop in IsReplaced.
const char* const kLReplacedInstalledForms[] = {"US_Form1120", "US_Form1125_A"};
const unsigned kLReplacedInstalledFormCount = 2;

namespace {

bool IsReplaced(const std::string& name) {
  for (unsigned i = 0; i < kLReplacedInstalledFormCount; ++i)
    if (name == kLReplacedInstalledForms[i]) return true;
  return false;
}

// Reads at most 63 bytes, leaving a zero at the end of the array. A missing marker reads as empty
// text, which differs from any real version and so counts as a first run.
std::string ReadMarker(const std::string& path) {
  char text[64] = {};
  if (FILE* f = fopen(path.c_str(), "rb")) {
    (void)!fread(text, 1, sizeof text - 1, f);
    fclose(f);
  }
  return text;
}

}  // namespace

int LCopyInstalledForms(const char* installedFolder, const char* dataFolder, const char* version) {
  if (!installedFolder || !*installedFolder || !dataFolder || !*dataFolder) return 0;
  const std::string target = std::string(dataFolder) + "/TemplateReports";
  (void)LCreateFolderPath(target.c_str());
  if (!LDirectoryExists(target.c_str())) return 0;
  const std::string marker = target + "/.installed-version";
  const bool firstRun = ReadMarker(marker) != (version ? version : "");
  DIR* dir = opendir(installedFolder);
  if (!dir) return 0;
  int copied = 0;
  while (struct dirent* entry = readdir(dir)) {
    const std::string file = entry->d_name;
    const size_t dot = file.rfind(".qmf");
    // The extension must end the name: in "a.qmf.bak" it is found at 1, and 1 + 4 is not 9, so the
    // file is skipped.
    if (dot == std::string::npos || dot + 4 != file.size()) continue;
    const std::string name = file.substr(0, dot);
    const std::string source = std::string(installedFolder) + "/" + file, destination = target + "/" + file;
    if (!LIsValidFormName(name.c_str()) || !LTemplateReport::IsValidFormFile(source.c_str())) continue;
    // A form the business already has is kept, unless this is a first run and the form is on the
    // replaced list.
    if (LFileExists(destination.c_str()) && !(firstRun && IsReplaced(name))) continue;
    if (LCopyFile(source.c_str(), destination.c_str())) ++copied;
  }
  closedir(dir);
  // Written after the copying, so a run that breaks off earlier is still a first run next time.
  if (firstRun && version) (void)LReplaceFileWith(marker.c_str(), version, strlen(version));
  return copied;
}
