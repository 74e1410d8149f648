// Second process for the import crash tests: imports an XML invoice file into a business and
// kills itself with SIGKILL at the n-th rename or link of a record file, the moments at which the
// record store makes a save visible.
//   import_killer BUSINESSFOLDER FILE N
// Prints the import's answer and exits 0 when the import made fewer than N renames and links.
#include <cstdio>
#include <cstdlib>

#include "business/context/profile.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import.h"
#include "tests/helpers/kill_at_rename.h"

namespace {

class LQuietUi : public LImportUi {
 public:
  void ShowImportMessage(const char*, const char*) override {}
  void ShowDocument(LDocumentKind, LProfile&, const char*) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  LKillAtRecordRename(atol(argv[3]));
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  LQuietUi ui;
  const LXmlImportResult result = ImportDocumentsFromXml(LDocumentKind::kInvoice, argv[2], profile, ui);
  LLongString answer;
  LFormatXmlImportAnswer(result, true, answer);
  printf("%s\n", answer.c_str());
  return 0;
}
