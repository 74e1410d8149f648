// The import of the sibling product's data: a business of 50,000 invoices (3 lines each), 5,000
// payments, 1,000 customers, 100 items and 20 salespeople copied in beside this system's default
// business, side by side with `cp -a` of the same folder followed by `sync`. Ours is the whole
// import: the checked copy with the swap, opening the imported business with the adaptations, and
// the chart with the opening balances, each also shown apart.
// Whole runs, median seconds of three; ratio = the whole import's / cp's.
//
//   bench_sibling_import [INVOICES]   (default 50000)
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/install/sibling_import.h"
#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "foundation/files/folder_tree.h"

namespace {

void MakeSibling(const std::string& folder, int invoices) {
  for (const char* table : {"Misc", "Customers", "Items", "SalesPerson", "Invoices", "Payments", "CreditNotes", "Accounts"})
    mkdir((folder + "/" + table).c_str(), 0700);
  LBenchWriteFile(folder + "/Misc/Company.dat", "Name=Sibling%20Books");
  LBenchWriteFile(folder + "/Misc/Tax.dat", "TaxSystem=1&DefaultRate=1&TaxRate1=8.250000%2F0.000000%2F0");
  for (int c = 0; c < 1000; ++c)
    LBenchWriteFile(folder + "/Customers/C" + std::to_string(c) + ".dat",
                    "Address=" + std::to_string(c) + "%20Main%20St&City=Springfield&State=IL&ZIPCode=62701&Balance=0");
  for (int i = 0; i < 100; ++i)
    LBenchWriteFile(folder + "/Items/I" + std::to_string(i) + ".dat", "Description=Item&Value=1000");
  for (int s = 0; s < 20; ++s)
    LBenchWriteFile(folder + "/SalesPerson/" + std::to_string(s) + ".dat", "Name=Person%20" + std::to_string(s));
  for (int n = 0; n < invoices; ++n)
    LBenchWriteFile(folder + "/Invoices/" + std::to_string(10000 + n) + ".dat",
                    "Customer=C" + std::to_string(n % 1000) +
                        "&Date=2025-06-01&ItemCount=3&Item1Code=I1&Item1Qty=1&Item1UnitValue=1000&Item2Code=I2&Item2Qty=2"
                        "&Item2UnitValue=500&Item3Code=I3&Item3Qty=1.5&Item3UnitValue=2000&TaxAmount1=413&Total=5413");
  for (int p = 0; p < 5000; ++p)
    LBenchWriteFile(folder + "/Payments/" + std::to_string(p + 1) + ".dat", "Amount=5413&DepositAccount=Checking%20Account");
}

}  // namespace

int main(int argc, char** argv) {
  umask(077);
  const int invoices = argc > 1 ? atoi(argv[1]) : 50000;
  std::string home, business;
  LBenchMakeBusiness(&home, &business, {"Customers"});
  const std::string shared = LGetSharedFolderCached();
  const std::string sibling = home + "/Tessivane";
  mkdir(sibling.c_str(), 0700);
  MakeSibling(sibling, invoices);
  std::vector<double> ours, copied, chart, theirs;
  for (int run = 0; run < 3; ++run) {
    const std::string target = home + "/cp-target";
    theirs.push_back(LBenchRunSeconds({"/bin/sh", "-c", "cp -a '" + sibling + "' '" + target + "' && sync"}));
    (void)LDeleteFolderTree(target.c_str());
    (void)system("sync");
    auto start = std::chrono::steady_clock::now();
    LSiblingImportResult result = CopyFolderExceptWeb(nullptr, sibling.c_str(), shared.c_str());
    if (result.status != 0) {
      fprintf(stderr, "import failed: %s\n", result.error.c_str());
      return 1;
    }
    copied.push_back(LBenchSecondsSince(start));
    // Opening the imported business (its first opening completes every invoice's amounts) and
    // the adaptations are timed with the chart.
    start = std::chrono::steady_clock::now();
    LProfile profile;
    if (!profile.Open(shared.c_str()) || !LAdaptSiblingRecords(profile)) return 1;
    const double opened = LBenchSecondsSince(start);
    start = std::chrono::steady_clock::now();
    int unknown = 0;
    if (!LCreateSiblingChart(profile, true, &unknown)) return 1;
    chart.push_back(LBenchSecondsSince(start));
    ours.push_back(copied.back() + opened + chart.back());
    printf("  run %d: whole import %.3f s = checked copy and swap %.3f s (%d records) + open and adapt %.3f s + chart "
           "and opening balances %.3f s; cp -a + sync %.3f s\n",
           run + 1, ours.back(), copied.back(), result.recordsImported, opened, chart.back(), theirs.back());
    (void)LDeleteFolderTree(result.backupFolder.c_str());
  }
  std::sort(ours.begin(), ours.end());
  std::sort(copied.begin(), copied.end());
  std::sort(chart.begin(), chart.end());
  std::sort(theirs.begin(), theirs.end());
  printf("median: whole import %.3f s, cp -a + sync %.3f s, ratio %.3f (checked copy and swap %.3f s, chart and opening "
         "balances %.3f s)\n",
         ours[1], theirs[1], ours[1] / theirs[1], copied[1], chart[1]);
  LBenchRemoveHome(home);
  return 0;
}
