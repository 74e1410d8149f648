// The -checkbooks command (see checkbooks_command.h).
#include "app/commands/checkbooks_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "contacts/book_checks.h"
#include "foundation/text/string.h"

namespace {

// Returns the exit status along with printing the usage, so a caller can end with "return
// CheckbooksUsage();".
int CheckbooksUsage() {
  fprintf(stderr, "usage: quillmere -checkbooks [BUSINESS] [-repair]\n");
  return 2;
}

// Prints the problems found; true when there were none.
bool CheckAndPrint(LProfile& profile, const char* name) {
  std::vector<LBookProblem> problems;
  // The verdict printed below and returned comes from whole; the vector supplies only the lines
  // and their number.
  const bool whole = LCheckBooks(profile, problems);
  for (const LBookProblem& problem : problems)
    printf("%s%s\n", problem.text.c_str(), problem.rebuildable ? " (-checkbooks -repair rebuilds it)" : "");
  if (whole)
    printf("The books of %s are whole.\n", name);
  else
    printf("%zu %s found in the books of %s.\n", problems.size(), problems.size() == 1 ? "problem" : "problems", name);
  return whole;
}

}  // namespace

int RunCheckBooksCommand(int count, const char* const* items) {
  const char* wanted = nullptr;
  bool repair = false;
  // The arguments start at index 2, after the program and "-checkbooks". -repair may stand before
  // or after the business. A second business name or an unknown option ends in the usage with
  // status 2, before anything is opened.
  for (int i = 2; i < count; ++i) {
    if (strcmp(items[i], "-repair") == 0) {
      repair = true;
    } else if (!wanted && items[i][0] != '-') {
      wanted = items[i];
    } else {
      return CheckbooksUsage();
    }
  }
  LShortString folder;
  // A name under MultiBus is tried first, and the argument is resolved as a folder only when that
  // fails. Whichever call succeeds leaves its result in folder, which Open uses below.
  if (wanted && !LGetMultiBusFolder(wanted, folder) && !LResolveBusinessFolder(wanted, folder)) {
    fprintf(stderr, "quillmere: there is no business \"%s\".\n", wanted);
    return 2;
  }
  // Opening the business completes a store step a dead process left half done.
  LProfile profile;
  if (!profile.Open(wanted ? folder.c_str() : nullptr)) {
    fprintf(stderr, "quillmere: the business could not be opened.\n");
    return 2;
  }
  const char* name = wanted ? wanted : "the default business";
  const bool whole = CheckAndPrint(profile, name);
  LKeepBookCheckOpenings(profile);
  // Without -repair the first check decides the status.
  if (!repair) return whole ? 0 : 1;
  // The repair runs even when the first check found nothing. Its return value is dropped because
  // the second check decides the status: a problem that is still there is printed again and gives
  // 1.
  std::vector<std::string> done, failed;
  (void)LRepairBooks(profile, done, failed);
  for (const std::string& line : done) printf("%s\n", line.c_str());
  for (const std::string& line : failed) printf("Not rebuilt: %s\n", line.c_str());
  return CheckAndPrint(profile, name) ? 0 : 1;
}
