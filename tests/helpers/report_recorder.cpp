// A second process that records invoices while the report tests generate reports.
//
//   report_recorder INVOICES_FOLDER COUNT
//     waits for INVOICES_FOLDER/../go, then saves COUNT new invoices 1000.. and, between them,
//     rewrites invoice 1 with one of two contents of different sizes. Every invoice it writes has
//     TaxAmount1 equal to a tenth of its Total, so a reader that ever sees a torn record sees
//     them disagree. Exits 1 when a save failed.
#include <unistd.h>

#include <string>

#include "foundation/store/data_record.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::string folder = argv[1];
  std::string go = folder + "/../go";
  while (access(go.c_str(), F_OK) != 0) usleep(1000);
  int count = atoi(argv[2]);
  for (int i = 0; i < count; ++i) {
    for (int key : {1000 + i, 1}) {
      long long total = key == 1 ? (i % 2 ? 123456700 : 100) : 1000LL * (i + 1);
      LDataRecord record;
      record.Get(folder.c_str(), std::to_string(key).c_str());
      record.SetString("Date", "2024-03-05");
      record.SetString("Customer", "Acme");
      record.SetString("Total", std::to_string(total).c_str());
      record.SetString("TaxAmountCount", "1");
      record.SetString("TaxAmount1", std::to_string(total / 10).c_str());
      record.SetString("AmountPaid", "0");
      record.SetString("Notes", std::string(key == 1 && i % 2 ? 3000 : 10, 'n').c_str());
      if (!record.Commit()) return 1;
    }
  }
  return 0;
}
