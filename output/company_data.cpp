// The business's own details as documents print them.

#include "output/company_data.h"

#include <sys/stat.h>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"

// A null or empty path is refused before stat sees it. stat follows symbolic links, so a link to a
// regular file passes, and a path that cannot be read gives false.
bool IsRegularFilePath(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool RepairLogoPath(LDataRecord& company) {
  LShortString path;
  company.GetString("LogoJpeg", "", path);
  if (path.IsEmpty() || LFileExists(path)) return false;
  LShortString name;
  LGetFileName(name, path);
  if (name.IsEmpty()) return false;
  LShortString images;
  LJoinPath(images, LGetSharedFolderCached(), "Images");
  LShortString repaired;
  // "/old/place/logo.jpg" becomes "logo.jpg" inside Images. Whether that file exists is not
  // tested. A joined path that does not fit leaves the record as it was.
  if (!LJoinPathIfFits(repaired, images, name)) return false;
  if (repaired == path) return false;
  company.SetString("LogoJpeg", repaired.c_str());
  return true;
}

bool LoadCompanyRecord(const LProfile& profile, LShortString& miscFolder, LDataRecord& company) {
  if (!LOpenMiscTable(profile, miscFolder)) return false;
  company.Get(miscFolder, kMiscCompany);
  return true;
}

void ReadCompanyHeader(LProfile& profile, LShortString& name, LShortString& number, LLongString& address,
                       LLongString& contact, LShortString& logoPath) {
  // Declared before the record bound to it: locals are destroyed in reverse order, so the folder
  // name still stands when company is released.
  LShortString misc;
  LDataRecord company;
  // The result is not needed: a record left unbound gives the empty defaults below.
  LoadCompanyRecord(profile, misc, company);
  company.GetString("Name", "", name);
  company.GetString("Number", "", number);
  company.GetLongString("Address", "", address);
  company.GetLongString("Contact", "", contact);
  RepairLogoPath(company);
  company.GetString("LogoJpeg", "", logoPath);
}
