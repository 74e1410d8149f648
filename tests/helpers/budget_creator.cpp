// A second process creating and saving budgets the way the wizard and the editor do, started by
// the budget tests.
//
//   budget_creator BUSINESS COUNT
//
// Waits for the file BUSINESS/go, then COUNT times creates a profit and loss budget for 2024 and
// saves it from the editor with 12.34 in the first month of its first row. Exit 0 when every
// budget was created and saved, 1 when one was not, 2 on bad arguments.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "ledger/budgets.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  const std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  for (int i = 0, count = atoi(argv[2]); i < count; ++i) {
    LBudgetCreateValues values;
    values.startDate = "2024-01-01";
    LShortString key;
    if (!CreateBudget(profile, values, key).IsSaved()) return 1;
    LBudgetEditor editor;
    if (!editor.Open(profile, key.c_str()).IsSaved() || editor.Rows().empty()) return 1;
    editor.CommitCell(0, 1, "12.34");
    LOperationOutcome outcome = editor.Save();
    if (!outcome.IsSaved()) {
      fprintf(stderr, "%s\n", outcome.message.c_str());
      return 1;
    }
  }
  return 0;
}
