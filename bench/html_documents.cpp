// The HTML invoice of 2,000 lines (target: within 20 ms on 2 cores), beside the floor of the work:
// python3's html.escape over the same texts and a join (median of 15 runs of each, and their
// ratio); the template gallery of 30 templates (target: 1.5 s), with how long its start keeps the
// caller (the first window is shown meanwhile).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "layout/document_composers.h"
#include "output/html_documents.h"
#include "output/template_gallery.h"

namespace {

// Times the building of one large invoice's HTML and the making of a gallery of template
// thumbnails, both over a temporary business that Setup makes on first use. While writing the
// invoice, Setup also gathers its texts in g_texts, which PythonFloorMs hands to a python3 process
// through a file. Each benchmark calls Setup first, takes its own time for every run and publishes
// the medians as counters. These globals outlive the benchmarks, and main frees them at the end.
std::string g_home;
std::string g_business;
// Made only after the temporary HOME is in place: a business context opens the default business
// when it is made, which would fix the Shared folder under the real HOME.
LProfile* g_profile = nullptr;
std::string g_texts;  // the invoice's texts, separated by U+001F, for the python3 floor

constexpr int kLines = 2000;

// Takes a copy, so sorting leaves the caller's runs in order and runs.front() is still the first
// run. An even count gives the upper middle value: 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void Setup() {
  // A filled g_home marks the business as made, so the second benchmark reuses it and g_texts is
  // not gathered twice.
  if (!g_home.empty()) return;
  LBenchMakeBusiness(&g_home, &g_business, {"Misc", "Invoices", "Customers", "Payments"});
  LBenchWriteFile(g_business + "/Misc/Company.dat",
                  "Name=Harbour%20Lane%20Supplies&Address=12%20Harbour%20Lane%0D%0APortsmouth&Contact=Tel.%20023");
  LBenchWriteFile(g_business + "/Misc/Options.dat", "DisplayTaxRateColumn=1&DisplayRowTaxAmount=1");
  // The totals agree with the lines below: 2 x 1250 = 2500 plus 50 tax is 2550 a line, so 2,000
  // lines give 100000 of tax and 5100000 in all.
  std::string invoice = "Customer=Ann%20Baker&Address=3%20Mill%20Road%0D%0ALeeds&Date=2026-03-02&PaymentTerms=2"
                        "&TaxAmountCount=1&TaxAmount1=100000&TaxAmountName1=VAT&Total=5100000&ItemCount=" +
                        std::to_string(kLines);
  for (int i = 1; i <= kLines; ++i) {
    const std::string n = std::to_string(i);
    // The plain form of the percent-encoded Description below. Its &, < and > give the escaping
    // real work; in the record a bare & would end the field.
    const std::string description = "Oak board " + n + ", planed & kiln dried <grade A>";
    invoice += "&Item" + n + "Code=OAK-" + n + "&Item" + n + "Qty=2&Item" + n + "UnitValue=1250&Item" + n +
               "Description=Oak%20board%20" + n + "%2C%20planed%20%26%20kiln%20dried%20%3Cgrade%20A%3E&Item" + n +
               "VATPercentage=2%25&Item" + n + "VATAmount=50";
    // Seven texts a line, with the amounts as displayed: 1250 becomes $12.50, and 2 of them
    // $25.00.
    for (const std::string& t : {std::string("2"), "OAK-" + n, description, std::string("$12.50"), std::string("2%"),
                                 std::string("$0.50"), std::string("$25.00")})
      g_texts += t + "\x1f";
  }
  LBenchWriteFile(g_business + "/Invoices/1001.dat", invoice);
  g_profile = new LProfile;
  if (!g_profile->Open(g_business.c_str())) abort();
}

// The median milliseconds of python3 escaping the same texts and joining them.
double PythonFloorMs() {
  const std::string texts = g_home + "/texts.txt";
  LBenchWriteFile(texts, g_texts);
  // The clock runs inside the script, around the escape and join alone, so starting python3 and
  // reading the file are not counted. Of 15 sorted runs it prints the eighth, in milliseconds.
  const std::string script =
      "import html,sys,time\n"
      "texts=open(sys.argv[1],encoding='utf-8').read().split('\\x1f')\n"
      "runs=[]\n"
      "for _ in range(15):\n"
      "  t=time.perf_counter(); out=''.join(html.escape(x) for x in texts); runs.append(time.perf_counter()-t)\n"
      "runs.sort(); print(runs[len(runs)//2]*1000)\n";
  const std::string scriptPath = g_home + "/floor.py";
  LBenchWriteFile(scriptPath, script);
  FILE* pipe = popen(("/usr/bin/python3 '" + scriptPath + "' '" + texts + "'").c_str(), "r");
  double ms = 0;
  if (pipe) {
    // A script that fails prints no number, and the floor stays 0.
    if (fscanf(pipe, "%lf", &ms) != 1) ms = 0;
    pclose(pipe);
  }
  return ms;
}

void BM_InvoiceHtml2000Lines(benchmark::State& state) {
  Setup();
  // Declared outside the loop, so the same two strings serve all the runs and html still holds the
  // last document for html_kb.
  LLongString html, text;
  std::vector<double> runs;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!BuildDocumentHtml(LDocumentOutputKind::kInvoice, *g_profile, "1001", "Thank you", html, text, false)) state.SkipWithError("no invoice");
    runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const double ours = Median(runs);
  const double floor = PythonFloorMs();
  state.counters["median_ms"] = ours;
  state.counters["first_ms"] = runs.empty() ? 0 : runs.front();
  state.counters["max_ms"] = runs.empty() ? 0 : *std::max_element(runs.begin(), runs.end());
  state.counters["python_escape_join_ms"] = floor;
  // A floor of 0 means python3 gave no figure; the ratio is then reported as 0 instead of dividing
  // by it.
  state.counters["ratio"] = floor > 0 ? ours / floor : 0;
  state.counters["html_kb"] = static_cast<double>(html.Length()) / 1024.0;
}
BENCHMARK(BM_InvoiceHtml2000Lines)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_Gallery30Templates(benchmark::State& state) {
  Setup();
  LRegisterDocumentComposers();
  // Setup has to come before this, so that the Shared folder is looked up under the temporary
  // HOME.
  const std::string templates = std::string(LGetSharedFolderCached()) + "/Templates";
  mkdir(templates.c_str(), 0700);
  for (int i = 0; i < 30; ++i) {
    const std::string name = i == 0 ? "default" : i == 1 ? "custom" : "Style " + std::to_string(i);
    // The values vary with i: the last template, i = 29, is 30.dat with red 232, border style 7
    // and header style 1.
    LBenchWriteFile(templates + "/" + std::to_string(i + 1) + ".dat",
                    "Name=" + name + "&Colors=2&Color1Red=" + std::to_string(i * 8) + "&Color2Blue=200&CompanyNameColor=1" +
                        "&OtherTextColor=2&BorderStyle=" + std::to_string(i % 11) + "&HeaderStyle=" + std::to_string(i % 4));
  }
  std::vector<double> starts, totals;
  int slots = 0, capacity = 0;
  for (auto _ : state) {
    LTemplateThumbnailThread gallery(g_business.c_str());
    const auto begin = std::chrono::steady_clock::now();
    gallery.Start(0);
    // Start's own time, in milliseconds; the total below counts from the same begin but in
    // seconds, to match the counter names.
    starts.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    if (!gallery.Done().Wait(60000)) state.SkipWithError("the gallery did not finish");
    totals.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    // Stopped after the total is taken, so stopping is not part of it, and before the counts are
    // read.
    gallery.StopAndWait();
    slots = gallery.Count();
    capacity = gallery.Capacity();
  }
  state.counters["median_s"] = Median(totals);
  state.counters["start_ms"] = Median(starts);
  state.counters["thumbnails"] = slots;
  state.counters["slots"] = capacity;
}
BENCHMARK(BM_Gallery30Templates)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The profile was opened on the business made along with this HOME, so it goes before the folder
  // is removed. If a filter ran no benchmark, it is null and g_home is empty, and neither line
  // does anything.
  delete g_profile;
  if (!g_home.empty()) LBenchRemoveHome(g_home);
  return 0;
}
