// A second process moving one item's stock, started by the stock tests.
//
//   stock_adjuster BUSINESS ITEM COUNT QUANTITY
//
// Opens the business folder BUSINESS (a MultiBus business of the test HOME), waits for the file
// BUSINESS/go, then COUNT times runs AdjustOrderStock with sign 1 on a sales order holding one line
// of QUANTITY x ITEM. Exit 0 when done, 1 when the item record could not be read, 2 on bad
// arguments.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "business/context/profile.h"
#include "business/documents/item_stock.h"
#include "business/records/document_record.h"
#include "foundation/store/record_file.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  LProfile profile;
  if (!profile.Open(argv[1])) return 2;
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) return 2;
  std::string go = std::string(argv[1]) + "/go";
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
  const int count = atoi(argv[3]);
  LOrderRecord order;
  order.SetString("Item1Code", argv[2]);
  order.SetString("Item1Qty", argv[4]);
  order.SetInt("ItemCount", 1);
  for (int i = 0; i < count; ++i) {
    if (!LRecordExists(items.c_str(), argv[2])) return 1;
    AdjustOrderStock(profile, order, 1);
  }
  return 0;
}
