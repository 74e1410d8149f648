// Benchmarks of the customer statement: the statement of a customer with 500 lines in a book of
// 50,000 invoices and 20,000 payments, gathered through the look-up tables beside a scan of every
// record of the three tables (the time of each and their ratio), and the same statement written
// as a PDF file with the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <strings.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "bench/bench_business.h"
#include "business/context/profile.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "layout/statement_page.h"

namespace {

std::string g_home;
std::string g_business;
LProfile g_profile;

constexpr int kInvoices = 50000;
constexpr int kPayments = 20000;
constexpr int kCustomers = 200;

// Record files written directly (the look-up tables are rebuilt from them on first use): one
// customer in kCustomers owns its share of the book; "Acme Ltd" gets 300 invoices and 200
// payments of March 2026.
void Setup() {
  if (!g_home.empty()) return;
  LBenchMakeBusiness(&g_home, &g_business, {"Invoices", "Payments", "CreditNotes", "Customers", "Misc"});
  LBenchWriteFile(g_business + "/Misc/Company.dat", "Name=Harbour%20Lane%20Supplies&Address=12%20Harbour%20Lane");
  LBenchWriteFile(g_business + "/Customers/Acme%20Ltd.dat", "OpeningBalance=1000&Address=1%20Dock%20Street");
  char path[512], body[256];
  for (int i = 0; i < kInvoices; ++i) {
    const bool acme = i % (kInvoices / 300) == 0 && i / (kInvoices / 300) < 300;
    snprintf(path, sizeof path, "%s/Invoices/%d.dat", g_business.c_str(), 10000 + i);
    snprintf(body, sizeof body, "Customer=%s&Date=2026-%02d-%02d&Total=%d&AmountPaid=0&CustomerPO=PO%d",
             acme ? "Acme%20Ltd" : ("Customer%20" + std::to_string(i % kCustomers)).c_str(), acme ? 3 : 1 + i % 12,
             1 + i % 28, 1000 + i % 977, i);
    LBenchWriteFile(path, body);
  }
  for (int i = 0; i < kPayments; ++i) {
    const bool acme = i % (kPayments / 200) == 0;
    snprintf(path, sizeof path, "%s/Payments/%d.dat", g_business.c_str(), 50000 + i);
    snprintf(body, sizeof body, "Customer=%s&Date=2026-%02d-%02d&Amount=%d&PayRefNumber=R%d",
             acme ? "Acme%20Ltd" : ("Customer%20" + std::to_string(i % kCustomers)).c_str(), acme ? 3 : 1 + i % 12,
             1 + i % 28, 500 + i % 311, i);
    LBenchWriteFile(path, body);
  }
  if (!g_profile.Open(g_business.c_str())) abort();
}

LStatementJob AcmeJob() {
  LStatementJob job;
  job.business = &g_profile;
  job.customer = "Acme Ltd";
  job.periodFlag = 1;
  LParseDateTime(&job.periodStart, "2026-03-01", "00:00:00");
  LParseDateTime(&job.periodEnd, "2026-03-31", "23:59:59");
  return job;
}

void BM_StatementByLookup(benchmark::State& state) {
  Setup();
  LStatementJob job = AcmeJob();
  LDataRecord customer;
  (void)LDataRecord::ReadFile(g_profile.m_customers->Folder(), "Acme Ltd", &customer);
  StatementData data;
  GatherStatement(job, customer, &data);  // the first look-up builds the look-up tables
  for (auto _ : state) {
    GatherStatement(job, customer, &data);
    benchmark::DoNotOptimize(data.closing);
  }
  state.counters["lines"] = static_cast<double>(data.lines.size());
}

// Reads every record of the three tables and keeps the customer's, as a statement without
// look-up tables has to.
void BM_StatementByFullScan(benchmark::State& state) {
  Setup();
  LStatementJob job = AcmeJob();
  size_t taken = 0;
  for (auto _ : state) {
    taken = 0;
    for (const char* table : {"Invoices", "Payments", "CreditNotes"}) {
      const std::string folder = g_business + "/" + table;
      LDataRecord record;
      LShortString name, date;
      for (LDataRecordIterator it(folder.c_str(), &record); record.IsBound(); it.Next(&record)) {
        record.GetString("Customer", "", name);
        if (strcasecmp(name.c_str(), "Acme Ltd") != 0) continue;
        record.GetString("Date", "", date);
        LTime day = 0;
        LParseDateTime(&day, date, "00:00:00");
        if (day >= job.periodStart && day <= job.periodEnd) ++taken;
      }
    }
    benchmark::DoNotOptimize(taken);
  }
  state.counters["lines"] = static_cast<double>(taken);
}

void BM_StatementToPdf(benchmark::State& state) {
  Setup();
  LStatementJob job = AcmeJob();
  const std::string pdf = g_home + "/statement.pdf";
  for (auto _ : state) {
    if (!WriteStatementPdfFile(job, pdf.c_str())) abort();
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

BENCHMARK(BM_StatementByLookup)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_StatementByFullScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_StatementToPdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK_MAIN();
