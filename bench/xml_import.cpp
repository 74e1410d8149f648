// The XML document import of one file of many invoices into a fresh business: every invoice is
// checked, recorded, its stock reduced and posted, with each save as durable as always.
//
// All cases share one temporary HOME, each in a business folder of its own: the program keeps the
// Shared folder it found first for the rest of the process, so a HOME made anew for a later case
// would leave that case writing into the removed folder of the first.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import.h"
#include "foundation/files/folder_tree.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"

namespace {

class LSilentImportUi : public LImportUi {
 public:
  void ShowImportMessage(const char*, const char*) override {}
  void ShowDocument(LDocumentKind, LProfile&, const char*) override {}
};

std::string g_home, g_firstBusiness;

// A new empty business beside the first one, with the given tables.
std::string MakeCaseBusiness(int run) {
  const std::string business = g_firstBusiness + std::to_string(run);
  if (mkdir(business.c_str(), 0700) != 0) abort();
  for (const char* table : {"Accounts", "Customers", "Items"}) mkdir((business + "/" + table).c_str(), 0700);
  return business;
}

void BM_ImportInvoiceFile(benchmark::State& state) {
  static int runs = 0;
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string business = MakeCaseBusiness(++runs);
    LBenchAddRecord(business + "/Accounts", "1210", {{"Description", "Accounts Receivable"}, {"Type", "1"}, {"Header", "0"}});
    LBenchAddRecord(business + "/Accounts", "4110", {{"Description", "Sales"}, {"Type", "4"}, {"Header", "0"}});
    for (int c = 0; c < 10; ++c) {
      const std::string name = "Customer " + std::to_string(c);
      LBenchAddRecord(business + "/Customers", name.c_str(), {{"Balance", "0"}});
    }
    const std::string path = business + ".xml";
    LBenchWriteFile(path, LBenchInvoiceXml(count));
    auto profile = std::make_unique<LProfile>();
    if (!profile->Open(business.c_str())) abort();
    LSilentImportUi ui;
    state.ResumeTiming();

    const LXmlImportResult result = ImportDocumentsFromXml(LDocumentKind::kInvoice, path.c_str(), *profile, ui);

    state.PauseTiming();
    if (result.status != LXmlImportStatus::kImported || result.recorded != uint64_t(count)) {
      state.SkipWithError(result.reason.c_str());
    }
    profile.reset();
    if (!LDeleteFolderTreePlain(business.c_str()) || remove(path.c_str()) != 0) abort();
    state.ResumeTiming();
  }
  state.counters["invoices_per_s"] = benchmark::Counter(double(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ImportInvoiceFile)->Arg(200)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return LBenchMainOverBooks(
      argc, argv, [] { LBenchMakeBusiness(&g_home, &g_firstBusiness, {}); }, g_home);
}
