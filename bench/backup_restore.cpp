// Backup and restore of a book of 50,000 invoices, 20,000 payments and 1,000,000 postings, side by
// side with `cp -a` of the same folder followed by `sync`; and the EDI export of 1,000 invoices of
// 20 lines, side by side with node-x12 parsing the files it wrote. Whole runs, median seconds of
// three; ratio = ours / the peer's. The copies run on two cores (taskset 0,1 for this process and
// the peer alike).
//
//   bench_backup_restore [POSTINGS [INVOICES [PAYMENTS]]]   (default 1000000 50000 20000)
// Each run's figures are printed as soon as they are measured, the medians at the end.
#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_business.h"
#include "bench/ledger_books.h"
#include "business/context/profile.h"
#include "foundation/threads/wait_handler.h"
#include "windows/output/backup_restore.h"
#include "windows/output/edi_export.h"

namespace {

double Now() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return tv.tv_sec + tv.tv_usec / 1e6;
}

void Run(const std::vector<std::string>& argv) {
  if (LBenchRunSeconds(argv) < 0) {
    fprintf(stderr, "%s failed\n", argv[0].c_str());
    abort();
  }
}

// Prints how long each step of a run took (the status texts of line 0 name the steps).
class LStepClock : public LBlockingWaitHandler {
 public:
  void SetStatusText(const char* text, int line) override {
    if (line != 0) return;
    const double now = Now();
    if (!m_step.empty()) printf("    %-30s %8.3f s\n", m_step.c_str(), now - m_start);
    m_step = text;
    m_start = now;
  }
  void End() { SetStatusText("", 0); m_step.clear(); }

 private:
  std::string m_step;
  double m_start = 0;
};

// Waits until the program folder holds no hidden folder of a restore.
void WaitWhileHidden(const std::string& program) {
  for (;;) {
    bool hidden = false;
    if (DIR* dir = opendir(program.c_str())) {
      while (struct dirent* entry = readdir(dir)) hidden = hidden || strncmp(entry->d_name, ".restore-", 9) == 0;
      closedir(dir);
    }
    if (!hidden) return;
    usleep(50 * 1000);
  }
}

void Print(const char* figure, double ours, double peer, const char* peerName) {
  printf("  %-34s %10.3f %10.3f %8.2fx  (%s)\n", figure, ours, peer, peer > 0 ? ours / peer : 0.0, peerName);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t postings = argc > 1 ? atoll(argv[1]) : 1000000;
  const int invoices = argc > 2 ? atoi(argv[2]) : 50000;
  const int payments = argc > 3 ? atoi(argv[3]) : 20000;
  // Two cores, for this process and every peer it starts.
  cpu_set_t cores;
  CPU_ZERO(&cores);
  CPU_SET(0, &cores);
  CPU_SET(1, &cores);
  (void)sched_setaffinity(0, sizeof cores, &cores);

  std::string home, business;
  LBenchMakeBusiness(&home, &business, {"Accounts", "Customers", "Invoices", "Payments"});
  LBenchWriteOpenInvoiceBook(business, 500, invoices, payments);
  const LBenchBooks books = LBenchMakeBooks(postings, [](const std::vector<std::string>& a) { Run(a); });
  const std::string shared = LGetSharedFolderCached();
  LBenchSettleOnDisk(shared);
  const std::string out = home + "/out";
  mkdir(out.c_str(), 0700);

  std::vector<double> backup, copy, restore, copyBack;
  for (int run = 0; run < 3; ++run) {
    const std::string dest = out + "/b" + std::to_string(run);
    mkdir(dest.c_str(), 0700);
    LBlockingWaitHandler wait;
    std::string made, error;
    // Every timed step starts on a settled disk, so none pays for what the one before left unsynced
    // (the deletions of the run before above all).
    LBenchSettleOnDisk(home);
    double start = Now();
    if (LRunBackup(&wait, shared.c_str(), dest.c_str(), &made, &error) != LBackupOutcome::kDone) {
      fprintf(stderr, "backup: %s\n", error.c_str());
      return 1;
    }
    backup.push_back(Now() - start);
    LBenchSettleOnDisk(home);
    start = Now();
    Run({"/bin/sh", "-c", "cp -a \"$1\" \"$2\" && sync", "sh", shared, dest + "/cp"});
    copy.push_back(Now() - start);

    // The restore replaces a data folder of another program folder with the backup.
    const std::string program = out + "/p" + std::to_string(run);
    mkdir(program.c_str(), 0700);
    Run({"/bin/cp", "-a", shared, program + "/Shared"});
    LBenchSettleOnDisk(program);
    LStepClock clock;
    start = Now();
    if (LRunRestore(&clock, made.c_str(), (program + "/Shared").c_str(), program.c_str(), &error) !=
        LBackupOutcome::kDone) {
      fprintf(stderr, "restore: %s\n", error.c_str());
      return 1;
    }
    restore.push_back(Now() - start);
    clock.End();
    // The former data is deleted in the background after the restore answered; the peer is timed
    // once that is over, so the two do not share the disk.
    start = Now();
    WaitWhileHidden(program);
    printf("    %-30s %8.3f s (after the restore answered)\n", "former data deleted", Now() - start);
    LBenchSettleOnDisk(home);
    start = Now();
    Run({"/bin/sh", "-c", "cp -a \"$1\" \"$2\" && sync", "sh", made, program + "/cp"});
    copyBack.push_back(Now() - start);
    printf("run %d: backup %.3f s, cp -a && sync %.3f s; restore %.3f s, cp -a && sync %.3f s\n", run + 1, backup.back(),
           copy.back(), restore.back(), copyBack.back());
    fflush(stdout);
    Run({"/bin/rm", "-rf", dest, program});
  }

  // EDI: 1,000 invoices of 20 lines.
  LProfile profile;
  if (!profile.Open(business.c_str())) return 1;
  std::vector<std::string> numbers;
  for (int i = 0; i < 1000; ++i) {
    std::string text = "Date=2026-03-02&Total=200000&PaymentTerms=2&PaymentTermsDays=30&ItemCount=20";
    for (int line = 1; line <= 20; ++line) {
      const std::string n = std::to_string(line);
      text += "&Item" + n + "Code=CODE" + n + "&Item" + n + "Description=Line%20" + n + "%20of%20the%20invoice&Item" + n +
              "Qty=2.000000&Item" + n + "UnitValue=5000";
    }
    numbers.push_back(LBenchKey("EDI", i));
    LBenchWriteFile(business + "/Invoices/" + numbers.back() + ".dat", text);
  }
  LEdiPartners partners;
  partners.senderQualifier = "ZZ";
  partners.senderId = "SENDER";
  partners.receiverQualifier = "01";
  partners.receiverId = "RECEIVER";
  partners.applicationSenderCode = "APP";
  partners.applicationReceiverCode = "BUYER";
  const std::string ediFolder = out + "/edi";
  mkdir(ediFolder.c_str(), 0700);
  std::vector<double> exports, parses;
  const char* source = getenv("QM_SOURCE_DIR");
  const std::string parser = std::string(source ? source : ".") + "/tests/output/x12/parse_x12.js";
  for (int run = 0; run < 3; ++run) {
    // One run of the list command's export: all files written together.
    std::vector<std::string> paths;
    std::vector<LEdiExportFile> files(numbers.size());
    for (size_t i = 0; i < numbers.size(); ++i) {
      files[i].number = numbers[i];
      files[i].path = ediFolder + "/" + numbers[i] + ".txt";
      files[i].partners = partners;
      paths.push_back(files[i].path);
    }
    const double start = Now();
    if (LExportInvoiceEdiFiles(profile, files) != files.size()) {
      for (const LEdiExportFile& file : files)
        if (!file.written) fprintf(stderr, "export: %s\n", file.error.c_str());
      return 1;
    }
    exports.push_back(Now() - start);
    std::vector<std::string> node = {"/usr/bin/node", parser};
    node.insert(node.end(), paths.begin(), paths.end());
    const double seconds = access(parser.c_str(), R_OK) == 0 ? LBenchRunSeconds(node) : -1;
    parses.push_back(seconds);
    printf("run %d: EDI export %.3f s, node-x12 parse %.3f s\n", run + 1, exports.back(), seconds);
    fflush(stdout);
  }

  printf("\nWhole runs, median seconds of 3 on 2 cores; ratio = ours / peer\n");
  printf("  %-34s %10s %10s %9s\n", "figure", "quillmere", "peer", "ratio");
  char figure[96];
  printf("(%d invoices, %d payments, %lld postings)\n", invoices, payments, static_cast<long long>(postings));
  snprintf(figure, sizeof figure, "backup (%lld postings)", static_cast<long long>(postings));
  Print(figure, LBenchMedian(backup), LBenchMedian(copy), "cp -a && sync");
  snprintf(figure, sizeof figure, "restore (%lld postings)", static_cast<long long>(postings));
  Print(figure, LBenchMedian(restore), LBenchMedian(copyBack), "cp -a && sync");
  Print("EDI export, 1,000 x 20 lines", LBenchMedian(exports), LBenchMedian(parses), "node-x12 strict parse");
  profile.CloseTables();
  LBenchRemoveHome(home);
  return 0;
}
