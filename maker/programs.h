#pragma once
// The maker's programs: the product table (key, program name, web folder, short code), the
// optional extras, the launcher's catalogue and tasks, the check whether a program is installed
// and the address of a program's page. On this system the maker's programs are offered as links to
// their pages: nothing is downloaded, installed or started from here.
//
// A web folder written with a leading '+' lies on the main web site, without it on the second
// one. Any thread.

#include <string>

struct LMakerProduct {
  const char* key;
  const char* bundleName;  // the program's name; its executable is that name lower-cased
  const char* webFolder;
  const char* code;
};
extern const LMakerProduct kLMakerProductTable[];
extern const int kLMakerProductCount;

// Key to program name, else the key itself (case-sensitive).
std::string LookupProgramBundleName(const char* key);
// Program name to web folder, else the name lower-cased.
std::string LookupProgramWebFolder(const char* bundleName);
// Program name to short code, else the name lower-cased.
std::string LookupProgramCode(const char* bundleName);

// The program's executable (its name lower-cased) in the user's ~/.local/bin, then /usr/local/bin,
// then /usr/bin: the first regular file there that may be run. The path is filled in even when it
// is not found (the last place looked at).
bool FindInstalledApp(std::string* path, const char* bundleName);
bool IsMakerProgramInstalled(const char* key);

// "https://SITE/FOLDER/index.html" with the site the folder names (the '+' left out); query (may
// be empty) follows "?". Empty when that site is not set.
std::string LMakerProgramPageAddress(const char* webFolder, const char* query);
// The page of the program that key names in the product table.
std::string LMakerProgramPageForKey(const char* key, const char* query);

// ---- The related programs' commands ----
// The commands of the Launch menu and the Suite tab (4201 to 4208), each with the key of its
// program in the product table; the menu and the tab name the program by that key.
struct LRelatedProgramCommand {
  int command;
  const char* key;
};
inline constexpr LRelatedProgramCommand kLRelatedProgramCommands[] = {
    {4201, "Tessivane"}, {4202, "Marrowfen"}, {4203, "Pellmorrow"}, {4205, "Duncombe"}, {4207, "Ostlegate"},
    {4208, "Cindrel"}};

// ---- Optional extras ----
struct LRelatedProgram {
  const char* displayName;
  const char* installerName;
  const char* key;
  const char* settingsName;
  const char* webFolder;
  unsigned char flags;  // bit 7: a check box is shown for the row; bit 6: selected
  const char* description;
  bool administratorOnly;
};
// Four rows, then a row whose display name is null.
extern LRelatedProgram kLRelatedProgramTable[];
inline constexpr int kLRelatedProgramRows = 4;

// Root (user id 0) or a member of the group "admin" (or "sudo", the administrators' group here).
bool IsUserAdmin();
// Rows that are not installed and are not administrator-only unless the user is one; counting
// stops once the count exceeds 3.
int CountInstallableRelatedPrograms();

// ---- The launcher's catalogue and tasks ----
struct LCatalogueProduct {
  const char* key;
  const char* fullName;
  const char* installerName;
  const char* webFolder;
  int popularity;  // 0: none
  const char* description;
};
extern const LCatalogueProduct kLMakerCatalogue[];
extern const int kLMakerCatalogueCount;

struct LLauncherTask {
  const char* category;
  const char* key;
  const char* task;
};
extern const LLauncherTask kLLauncherTaskTable[];
extern const int kLLauncherTaskCount;
