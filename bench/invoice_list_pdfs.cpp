// Fifty invoices selected in the invoice list of a 50,000-invoice book and saved as PDFs into a
// folder by its Save as PDF (the folder chooser answered at once), beside the same fifty PDFs made
// by the output road directly (the composer's PDF writer for each invoice, under the same names).
// Target: the list within 1.5x the direct road. Prints the medians, the ratio and the machine's
// load at the end. Runs in a temporary HOME made at start and removed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/bench_windows.h"
#include "business/context/profile.h"
#include "business/records/record_rows.h"
#include "foundation/files/path.h"
#include "foundation/text/format.h"
#include "layout/document_composers.h"
#include "layout/document_pages.h"
#include "output/document_kinds.h"
#include "ui/controls/list_view.h"
#include "windows/sales/invoice_list_window.h"

namespace {

namespace L = LInvoiceListIds;

constexpr int kInvoices = 50000;
constexpr int kSelected = 50;
std::string g_home, g_business;
std::map<std::string, std::vector<double>> g_seconds;

void MakeBook() {
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Accounts", "Customers", "Items", "Invoices", "InvoicesDrafts"});
  LBenchWriteFile(g_business + "/Misc/Options.dat", "Init=1&InvoiceListFilterType=Recorded&InvoiceListFilterPeriod=0");
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Harbour%20Lane&Address=1%20Quay%20Street");
  LBenchWriteSalesBusiness(g_business, kInvoices, 200, 5);
  LBenchSettleOnDisk(g_business);
}

// An empty folder for one run's PDFs.
std::string FreshFolder(const char* name) {
  const std::string folder = g_home + "/" + name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

void Keep(benchmark::State& state, const char* name, double seconds) {
  state.SetIterationTime(seconds);
  g_seconds[name].push_back(seconds);
}

std::vector<std::string> g_numbers;  // the fifty the list selected

void BM_ListSavesFiftyPdfs(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  LRegisterDocumentComposers();
  LBenchHeadless b;
  for (auto _ : state) {
    const std::string folder = FreshFolder("list");
    double seconds = 0;
    b.backend.ScriptModalStep([&] {
      LWindow* w = LBenchModal();
      if (!w) return;
      for (int row = 0; row < kSelected; ++row) LListViewSetRowSelected(w, L::kList, row, true);
      g_numbers = LListViewSelectedColumnTexts(w, L::kList, L::kColNumber);
      b.backend.ScriptFilePanel(true, folder);
      const auto start = std::chrono::steady_clock::now();
      w->SendCommandNow(L::kCmdSavePdf, 0);
      seconds = LBenchSecondsSince(start);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
    ShowInvoiceList(nullptr, profile);
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) written += entry.path().extension() == ".pdf";
    if (written != kSelected) state.SkipWithError("the list did not write fifty PDFs");
    Keep(state, "list", seconds);
  }
  LSetDocumentComposers(nullptr);
}
BENCHMARK(BM_ListSavesFiftyPdfs)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void BM_OutputRoadWritesFiftyPdfs(benchmark::State& state) {
  LProfile profile;
  if (!profile.Open(g_business.c_str())) state.SkipWithError("open refused");
  if (g_numbers.size() != kSelected) state.SkipWithError("the list benchmark chose no invoices");
  LCompanyDetails company;
  LReadCompanyDetails(profile, company);
  for (auto _ : state) {
    const std::string folder = FreshFolder("direct");
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& number : g_numbers) {
      LDocumentJob job;
      job.business = &profile;
      job.number = number.c_str();
      LShortString name, safe, path;
      LFormatShortText(name, "%s Invoice %s.pdf", company.name.c_str(), number.c_str());
      if (!LMakeSafeFileName(name.c_str(), safe) || !LJoinPathIfFits(path, folder.c_str(), safe.c_str()) ||
          !WriteDocumentPdfFile(LDocumentOutputKind::kInvoice, job, path.c_str()))
        state.SkipWithError("a PDF was not written");
    }
    Keep(state, "direct", LBenchSecondsSince(start));
  }
}
BENCHMARK(BM_OutputRoadWritesFiftyPdfs)->UseManualTime()->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

void PrintRatio() {
  if (g_seconds["list"].empty() || g_seconds["direct"].empty()) return;
  const double list = LBenchMedian(g_seconds["list"]) * 1000, direct = LBenchMedian(g_seconds["direct"]) * 1000;
  printf("50 PDFs from the invoice list %9.2f ms  output road directly %9.2f ms  ratio %5.2f  target <= 1.5\n", list,
         direct, list / direct);
  printf("load: %s\n", LBenchLoadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const int result = LBenchMainOverBooks(argc, argv, MakeBook, g_home);
  PrintRatio();
  return result;
}
