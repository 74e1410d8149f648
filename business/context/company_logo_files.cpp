// The business's logo copy: its folder, its name and whether a path is that copy.
#include "business/context/company_logo_files.h"

#include <cstring>

#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"

bool LCompanyLogoFolder(LShortString& out) {
  out.Clear();
  LShortString shared;
  return LGetSharedFolder(shared) && LJoinPathIfFits(out, shared.c_str(), "Images");
}

bool LCompanyLogoTitle(const LProfile& profile, LShortString& out) {
  out.Clear();
  LShortString folder, safe;
  LGetFileName(folder, profile.DataFolder());
  // The folder's name becomes part of a file name, so its safe form is used; when none can be
  // made, out stays empty.
  if (!LMakeSafeFileName(folder.c_str(), safe)) return false;
  out = "Logo-";
  out.Append(safe.c_str());
  return true;
}

bool LCompanyLogoCopyPath(const LProfile& profile, const char* extension, LShortString& out) {
  out.Clear();
  LShortString images, name;
  if (!LCompanyLogoFolder(images) || !LCompanyLogoTitle(profile, name)) return false;
  // A null extension counts as none and gives the path of the bare title.
  name.Append(extension ? extension : "");
  return LJoinPathIfFits(out, images.c_str(), name.c_str());
}

bool LIsOwnCompanyLogoCopy(const LProfile& profile, const char* path) {
  // The test below compares text alone, so dot segments are refused first, and with them names
  // that merely begin with two dots.
  if (!path || !*path || strstr(path, "/..") || strstr(path, "/./")) return false;
  LShortString images, title, folder, name, nameTitle;
  if (!LCompanyLogoFolder(images) || !LCompanyLogoTitle(profile, title)) return false;
  LGetFolderPath(folder, path);
  LGetFileName(name, path);
  (void)LGetFileTitle(nameTitle, name.c_str());
  // Case counts, the extension does not: for the title Logo-Acme, both Logo-Acme.png and
  // Logo-Acme.jpg match, logo-acme.png does not.
  return strcmp(folder.c_str(), images.c_str()) == 0 && strcmp(nameTitle.c_str(), title.c_str()) == 0;
}
