// Second process for the import crash tests: imports an XML invoice file into a business and
// kills itself with SIGKILL at the n-th rename or link of a record file, the moments at which the
// record store makes a save visible.
//   import_killer BUSINESSFOLDER FILE N
// Prints the import's answer and exits 0 when the import made fewer than N renames and links.
#include <signal.h>

#include <cstdio>
#include <cstdlib>

#include "business/context/profile.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import.h"
#include "foundation/store/record_io.h"

namespace {

long g_killAt = 0;
long g_calls = 0;
int (*g_rename)(const char*, const char*) = nullptr;
int (*g_link)(const char*, const char*) = nullptr;

void Count() {
  if (++g_calls == g_killAt) raise(SIGKILL);
}
int CountedRename(const char* from, const char* to) {
  Count();
  return g_rename(from, to);
}
int CountedLink(const char* from, const char* to) {
  Count();
  return g_link(from, to);
}

class LQuietUi : public LImportUi {
 public:
  void ShowImportMessage(const char*, const char*) override {}
  void ShowInvoice(LProfile&, const char*) override {}
  void ShowOrder(LProfile&, const char*) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  g_killAt = atol(argv[3]);
  LRecordFileCalls& calls = LRecordFileCallTable();
  g_rename = calls.rename;
  g_link = calls.link;
  calls.rename = CountedRename;
  calls.link = CountedLink;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  LQuietUi ui;
  const LXmlImportResult result = ImportInvoicesFromXml(argv[2], profile, ui);
  LLongString answer;
  LFormatXmlImportAnswer(result, true, answer);
  printf("%s\n", answer.c_str());
  return 0;
}
