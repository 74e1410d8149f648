// Customer operations on businesses of 10,000, 25,000 and 50,000 documents (60% invoices, 20%
// payments, 10% quotes, 5% orders, 5% credit notes over 500 customers): renaming one customer
// across the document tables, and recomputing every customer's Balance and OldestDue. Runs in a
// temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/documents/customer_balance.h"
#include "contacts/customer_balances.h"
#include "contacts/customer_rename.h"
#include "foundation/files/data_folders.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Builds three books of .dat files, one file per customer or document, and times two operations on
// them. main fills g_books with the folder of each book, and a benchmark picks its book by the
// document count in its Arg. Both benchmarks work on the same books, so what one leaves on disk is
// what the next opens.
constexpr int kCustomers = 500;
std::string g_home;
// Needs a key for every Arg used below: operator[] on a size main did not build would insert an
// empty path.
std::map<int, std::string> g_books;  // documents -> business folder

// Twenty consecutive numbers make one full mix: 4 payments, 2 quotes, 1 order, 1 credit note and
// 12 invoices.
const char* TableOf(int i) {
  switch (i % 20) {
    case 0: case 1: case 2: case 3: return "Payments";
    case 4: case 5: return "Quotes";
    case 6: return "Orders";
    case 7: return "CreditNotes";
    default: return "Invoices";
  }
}

std::string MakeBook(int documents) {
  const std::string business = std::string(LGetSharedFolderCached()) + "/MultiBus/Book" + std::to_string(documents);
  mkdir(business.c_str(), 0700);
  for (const char* table : {"Misc", "Customers", "Invoices", "Payments", "Quotes", "Orders", "CreditNotes"})
    mkdir((business + "/" + table).c_str(), 0700);
  LBenchWriteFile(business + "/Misc/Options.dat", "Init=1");
  for (int c = 0; c < kCustomers; ++c)
    LBenchWriteFile(business + "/Customers/Customer%20" + std::to_string(c) + ".dat", "OpeningBalance=100&Balance=0");
  char text[256];
  for (int i = 0; i < documents; ++i) {
    const long long total = 1000 + i % 997;
    // i / 20 keeps a whole mix on one customer, so 10,000 documents give each customer 20 and
    // 50,000 give 100. For example, i = 47 is credit note 10047 of Customer 2, dated 2026-12-20,
    // total 1047, amount 523, nothing paid; the total counts as paid only where 3 divides i. Days
    // stop at 28, which every month has.
    snprintf(text, sizeof text,
             "Customer=Customer%%20%d&Date=2026-%02d-%02d&Total=%lld&Amount=%lld&AmountPaid=%lld&AmountRefunded=0",
             (i / 20) % kCustomers, 1 + i % 12, 1 + i % 28, total, total / 2, i % 3 ? 0LL : total);
    LBenchWriteFile(business + "/" + TableOf(i) + "/" + std::to_string(10000 + i) + ".dat", text);
  }
  return business;
}

// Renames "Customer 7" back and forth; each iteration is one whole rename.
void BM_RenameCustomer(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_books[static_cast<int>(state.range(0))].c_str())) state.SkipWithError("open refused");
  LBlockingWaitHandler waiter;
  bool forth = true;
  for (auto _ : state) {
    LOperationOutcome outcome = forth ? RenameCustomer(&waiter, profile, "Customer 7", "Customer Seven")
                                      : RenameCustomer(&waiter, profile, "Customer Seven", "Customer 7");
    if (!outcome.IsSaved()) state.SkipWithError(outcome.message.c_str());
    forth = !forth;
  }
  state.counters["documents"] = static_cast<double>(state.range(0));
}
// An even number of iterations ends on "Customer 7" again, the name the next repetition starts
// from.
BENCHMARK(BM_RenameCustomer)->Arg(10000)->Arg(25000)->Arg(50000)->Iterations(4)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

void BM_RecalculateEveryCustomer(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_books[static_cast<int>(state.range(0))].c_str())) state.SkipWithError("open refused");
  LStringList names;
  // Listed before the loop, so that reading the names is not timed.
  ListCustomerNames(profile, names, false);
  LBlockingWaitHandler waiter;
  for (auto _ : state) {
    if (RecalculateCustomerBalances(waiter, profile, names) != 0) state.SkipWithError("cancelled");
  }
  state.counters["customers"] = static_cast<double>(names.Count());
}
BENCHMARK(BM_RecalculateEveryCustomer)->Arg(10000)->Arg(25000)->Arg(50000)->Iterations(2)->Repetitions(3)
    ->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return LBenchMainOverBooks(
      argc, argv,
      [] {
        std::string first;
        // The temporary HOME must be there before MakeBook asks for the Shared folder, as the
        // program keeps the one it found first.
        LBenchMakeBusiness(&g_home, &first, {});
        for (int documents : {10000, 25000, 50000}) g_books[documents] = MakeBook(documents);
      },
      g_home);
}
