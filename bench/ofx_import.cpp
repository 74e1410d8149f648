// The OFX import into a set-up business: statements of 10,000 and of 100,000 lines read and
// posted to the bank account, each import a whole process of its own from a fresh copy of the
// business (wall time and peak resident memory), beside ofxdump reading the same file. Targets:
// 100,000 lines in at most 3 s and 64 MB, the memory flat in the file's size. Medians of 5.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_books.h"
#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "business/ledger/bank_statement.h"
#include "ledger/bank_import.h"
#include "ledger/ofx_statement.h"

namespace {

// A bank statement of count lines over the last 300 days, each with its own FITID.
std::string OfxStatement(int count) {
  std::string s =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
      "<TRNUID>1\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKACCTFROM>\r\n<BANKID>121000248\r\n<ACCTID>123456789\r\n"
      "<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n<BANKTRANLIST>\r\n";
  const time_t now = time(nullptr);
  char line[512], day[16];
  for (int i = 0; i < count; ++i) {
    const time_t when = now - static_cast<time_t>(300 - i % 300) * 86400;
    struct tm parts {};
    localtime_r(&when, &parts);
    strftime(day, sizeof day, "%Y%m%d", &parts);
    const bool deposit = i % 4 == 0;
    snprintf(line, sizeof line,
             "<STMTTRN>\r\n<TRNTYPE>%s\r\n<DTPOSTED>%s120000.000[-5:EST]\r\n<TRNAMT>%s%d.%.2d\r\n"
             "<FITID>2024%.8d\r\n<NAME>%s %d &amp; CO\r\n<MEMO>Store %d\r\n</STMTTRN>\r\n",
             deposit ? "CREDIT" : "DEBIT", day, deposit ? "" : "-", i % 997 + 1, i % 100, i,
             deposit ? "DEPOSIT" : "CARD PURCHASE", i % 5000, i % 300);
    s += line;
  }
  s += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>1234.56\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n</STMTRS>\r\n"
       "</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
  return s;
}

// In the child: imports the file into the bank account of the default business, streamed or (as
// the import window does) through the rows of the whole statement; 0 when every one of its lines
// was posted.
int ImportInThisProcess(const char* path, int lines, bool streamed) {
  LProfile profile;
  if (!profile.Open("")) return 2;
  const std::string bank = LBenchBookBankAccount(profile);
  LStatementImportResult result;
  LOperationOutcome outcome;
  if (streamed) {
    outcome = ImportOfxStatementFile(profile, bank.c_str(), path, "bench", LAnswers(), result);
  } else {
    LBankStatement statement;
    LShortString error;
    ReadOfxStatement(profile.CurrencyDigits(), path, statement, error);
    if (!error.IsEmpty()) return 3;
    std::vector<LStatementImportRow> rows;
    LStatementImportRows(statement, rows);
    outcome = ImportStatementRows(profile, bank.c_str(), rows, "bench", LAnswers(), result);
  }
  if (!outcome.IsSaved() || static_cast<int>(result.posted.size()) != lines) {
    fprintf(stderr, "posted %zu of %d lines: %s\n", result.posted.size(), lines, outcome.message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "--import") == 0)
    return ImportInThisProcess(argv[2], atoi(argv[3]), strcmp(argv[4], "streamed") == 0);
  umask(077);
  std::vector<int> sizes = {10000, 100000};
  if (argc > 1) sizes = {atoi(argv[1])};
  const bool alone = argc > 2 && strcmp(argv[2], "alone") == 0;
  std::string home, unused;
  LBenchMakeBusiness(&home, &unused, {});
  if (!LBenchSetUpBusiness(QM_PROGRAM, home)) return 1;
  const std::string shared = LGetSharedFolderCached();
  const std::string pristine = home + "/SetUp";
  if (LBenchRunSeconds({"/bin/cp", "-a", shared, pristine}) < 0) abort();
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) abort();
  self[n] = 0;
  printf("\nOFX import into the set-up business, a process each; medians of 5; load %s", LBenchLoadAverage().c_str());
  printf("%-48s %10s %10s %9s\n", "", "ours", "ofxdump", "ratio");
  for (int lines : sizes) {
    const std::string path = home + "/statement" + std::to_string(lines) + ".ofx";
    LBenchWriteFile(path, OfxStatement(lines));
    std::vector<double> ourTime, ourMemory, ourCpu, rowsTime, rowsMemory, toolTime, toolMemory;
    for (int run = 0; run < 5; ++run) {
      for (const char* way : {"streamed", "rows"}) {
        if (LBenchRunSeconds({"/bin/rm", "-rf", shared}) < 0 ||
            LBenchRunSeconds({"/bin/cp", "-a", pristine, shared}) < 0)
          abort();
        const bool streamed = strcmp(way, "streamed") == 0;
        double megabytes = 0;
        const double cpuBefore = LBenchChildrenCpuSeconds();
        const double seconds = LBenchRunSeconds({self, "--import", path, std::to_string(lines), way}, &megabytes);
        if (streamed) ourCpu.push_back(LBenchChildrenCpuSeconds() - cpuBefore);
        if (seconds < 0) {
          fprintf(stderr, "the import of %d lines (%s) failed\n", lines, way);
          return 1;
        }
        (streamed ? ourTime : rowsTime).push_back(seconds);
        (streamed ? ourMemory : rowsMemory).push_back(megabytes);
      }
      double tool = 0;
      // ofxdump reports every element it does not know on standard error, which the shell drops.
      toolTime.push_back(alone ? 0
                               : LBenchRunSeconds({"/bin/sh", "-c", "/usr/bin/ofxdump \"$1\" >/dev/null 2>&1; exit 0",
                                                   "sh", path},
                                                  &tool));
      toolMemory.push_back(tool);
    }
    char what[64];
    snprintf(what, sizeof what, "%d lines: seconds", lines);
    LBenchPrintRow(what, LBenchMedian(ourTime), LBenchMedian(toolTime), lines == 100000 ? "target <= 3 s" : "");
    snprintf(what, sizeof what, "%d lines: processor seconds", lines);
    LBenchPrintRow(what, LBenchMedian(ourCpu), 0, "");
    snprintf(what, sizeof what, "%d lines: peak MB", lines);
    LBenchPrintRow(what, LBenchMedian(ourMemory), LBenchMedian(toolMemory), "target <= 64 MB");
    snprintf(what, sizeof what, "%d lines, the window's rows: seconds", lines);
    LBenchPrintRow(what, LBenchMedian(rowsTime), LBenchMedian(toolTime), "");
    snprintf(what, sizeof what, "%d lines, the window's rows: peak MB", lines);
    LBenchPrintRow(what, LBenchMedian(rowsMemory), LBenchMedian(toolMemory), "");
  }
  LBenchRemoveHome(home);
  return 0;
}
