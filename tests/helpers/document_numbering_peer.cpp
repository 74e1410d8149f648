// A second process numbering documents of one business, started by the numbering tests.
//
//   document_numbering_peer BUSINESS TAG COUNT OUT
//     opens the business, waits for BUSINESS/go, then COUNT times makes a draft invoice and a
//     recorded invoice, each carrying Peer=TAG, and writes "draft KEY" and "recorded KEY" lines
//     to OUT. Exits 1 when the business cannot be opened or a number cannot be had.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/records/document_numbers.h"
#include "business/records/document_record.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  std::string business = argv[1];
  const char* tag = argv[2];
  int count = atoi(argv[3]);
  FILE* out = fopen(argv[4], "w");
  if (!out) return 2;
  LProfile profile;
  if (!profile.Open(business.c_str())) return 1;
  std::string go = business + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  for (int i = 0; i < count; ++i) {
    LInvoiceRecord draft;
    draft.SetString("Peer", tag);
    if (!AssignDraftNumber(&profile, LDocumentKind::kInvoice, &draft) || !draft.Commit()) return 1;
    fprintf(out, "draft %s\n", draft.Key());
    LInvoiceRecord recorded;
    recorded.SetString("Peer", tag);
    recorded.SetInt("Sequence", i);
    if (!AssignRecordedInvoiceNumber(&profile, &recorded, nullptr) || !recorded.Commit()) return 1;
    fprintf(out, "recorded %s\n", recorded.Key());
  }
  return fclose(out) == 0 ? 0 : 1;
}
