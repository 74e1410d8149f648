// A second process on a record table, started by the record store tests.
//
//   record_store_peer set TABLE KEY FIELD COUNT        loads KEY once, then COUNT times sets FIELD
//                                                      to 0, 1, ... and commits; exit 1 on a failed commit
//   record_store_peer create TABLE COUNT OUT           COUNT new numbered records; their keys to OUT
//   record_store_peer add TABLE KEY FIELD COUNT OUT    COUNT locked increments of FIELD; the numbers
//                                                      handed out (the value before each increment) to OUT
//   record_store_peer stepped TABLE KEY FIELD COUNT OUT TIMEOUT_MS
//                                                      the same in a store step each, which also adds 1
//                                                      to Total of the record Balance, lets a deletion
//                                                      commit what it holds so far, and adds 1 to both
//                                                      again (the lock time-out set to TIMEOUT_MS);
//                                                      exit 1 when a step failed
//   record_store_peer rewrite TABLE KEY COUNT          COUNT saves alternating between two contents of
//                                                      different sizes (for readers that check wholeness)
//   record_store_peer limited TABLE KEY BYTES          saves a large value with the file size limited to
//                                                      BYTES; prints "saved" or "refused"
//   record_store_peer tagchanges TABLE COUNT PROGRESS  the first COUNT changes of the tag sequence
//                                                      (tests/helpers/tag_changes.h), keeping the
//                                                      table's look-up table; after each, the number
//                                                      made so far in the 8 bytes of the file PROGRESS
//   record_store_peer crashstep BUSINESS N kill|powerloss [wholefs]
//                                                      one store step on the tables Docs and Totals
//                                                      and the file Ledger/day.csv of BUSINESS
//                                                      (tests/foundation/store/step_journal_test.cpp
//                                                      says which), stopped at its N-th counted
//                                                      call (tests/helpers/crash_at_call.h); prints
//                                                      the number of calls when it was not stopped;
//                                                      with wholefs it syncs whole file systems, as
//                                                      a large step does
//   record_store_peer crashbigstep BUSINESS N kill|powerloss COUNT
//                                                      one store step that sets V=1 in the records
//                                                      r0 ... r(COUNT-1) of the table Docs, creates
//                                                      the record new and deletes old, stopped and
//                                                      printing as crashstep
//   record_store_peer rewritesteps TABLE COUNT STEPS   STEPS store steps, each saving the records 0 ...
//                                                      COUNT-1 in the version after the one before,
//                                                      alternating between two contents of different
//                                                      sizes as rewrite does
//   record_store_peer crashrepair BUSINESS N           repairs the step journal of BUSINESS, stopped at
//                                                      its N-th counted call; prints the number of
//                                                      calls when it was not stopped
//   record_store_peer repair BUSINESS OUT GO           waits for the file GO, repairs the step journal
//                                                      of BUSINESS and writes "completed", "none",
//                                                      "refused" or "failed" to OUT
//   record_store_peer find TABLE TERM...               looks each TERM up in the table's look-up
//                                                      table: a line "TERM: KEY KEY ..." each, or
//                                                      "TERM: refused" when it cannot be used
// Every mode but find waits for the file TABLE/../go to exist before it starts, so that peers
// start together.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/step_files.h"
#include "foundation/store/step_journal.h"
#include "foundation/store/table_index.h"
#include "tests/helpers/crash_at_call.h"
#include "tests/helpers/tag_changes.h"

namespace {

void WaitForGo(const std::string& table) {
  std::string go = table;
  go.append("/../go");
  for (int i = 0; i < 5000 && access(go.c_str(), F_OK) != 0; ++i) usleep(1000);
}

// 200 letters and the number of fields of the version (snprintf: string concatenation trips a
// false warning of the optimiser).
std::string Content(char letter, int fields) {
  char text[240];
  memset(text, letter, 200);
  snprintf(text + 200, sizeof text - 200, "%d", fields);
  return text;
}

// Sets the fields of version i of the contents that rewrite alternates between: 5 fields of 'a'
// for an even i, 40 of 'b' for an odd one, the others deleted.
void SetVersion(LDataRecord& record, int i) {
  const int fields = i % 2 ? 40 : 5;
  for (int f = 0; f < 40; ++f) {
    char name[16];
    snprintf(name, sizeof name, "F%d", f);
    if (f < fields) {
      record.SetString(name, Content(i % 2 ? 'b' : 'a', fields).c_str());
    } else {
      record.DeleteField(name);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  std::string mode = argv[1];
  std::string table = argv[2];
  if (mode == "find" || mode == "tagchanges") {
    std::string name = table.substr(table.rfind('/') + 1);
    LRegisterTableIndex(name.c_str(), LTestTagTerms);
  }
  if (mode == "crashrepair") {
    LCrashAtRecordCall(atol(argv[3]), crash_at_call::kKill);
    if (LRepairStepJournal(table.c_str()) != LStepJournalRepair::kCompleted) return 1;
    printf("%ld\n", LRecordCallsCounted());
    return 0;
  }
  if (mode == "repair") {
    if (argc != 5) return 2;
    for (int i = 0; i < 5000 && access(argv[4], F_OK) != 0; ++i) usleep(1000);
    static const char* const kNames[] = {"none", "completed", "refused", "failed"};
    const char* answer = kNames[static_cast<int>(LRepairStepJournal(table.c_str()))];
    FILE* out = fopen(argv[3], "w");
    if (!out) return 1;
    fprintf(out, "%s\n", answer);
    fclose(out);
    return 0;
  }
  if (mode == "crashbigstep") {
    if (argc != 6) return 2;
    LShortString docs;
    if (!LOpenTable(docs, table.c_str(), "Docs", "ID")) return 2;
    LCrashAtRecordCall(atol(argv[3]), std::string(argv[4]) == "kill" ? crash_at_call::kKill : crash_at_call::kPowerLoss);
    LRecordStoreStep step;
    for (int i = 0, count = atoi(argv[5]); i < count; ++i) {
      LDataRecord record;
      record.Get(docs.c_str(), ("r" + std::to_string(i)).c_str());
      record.SetString("V", "1");
      if (!record.Commit()) return 1;
    }
    LDataRecord created;
    created.Bind(docs.c_str(), "new");
    created.SetString("V", "1");
    if (!created.Commit() || !LDeleteRecord(docs.c_str(), "old") || !step.Commit()) return 1;
    printf("%ld\n", LRecordCallsCounted());
    return 0;
  }
  if (mode == "crashstep") {
    const std::string business = table;
    LShortString docs, totals;
    if (!LOpenTable(docs, business.c_str(), "Docs", "ID") || !LOpenTable(totals, business.c_str(), "Totals", "ID"))
      return 2;
    if (argc == 6 && std::string(argv[5]) == "wholefs") LSetStoreStepFileSystemSyncFrom(1);
    LCrashAtRecordCall(atol(argv[3]), std::string(argv[4]) == "kill" ? crash_at_call::kKill : crash_at_call::kPowerLoss);
    LRecordStoreStep step;
    int64_t next = 0;
    {
      LStoreStepEarlyScope early;
      if (!LAddToRecordInt64(totals.c_str(), "Counter", "Number", 1, 1, &next)) return 1;
    }
    LDataRecord doc;
    doc.Bind(docs.c_str(), std::to_string(next - 1).c_str());
    doc.SetString("Amount", "5");
    if (!doc.Commit()) return 1;
    int64_t sum = 0;
    if (!LAddToRecordInt64(totals.c_str(), "Sum", "Total", 5, 0, &sum)) return 1;
    if (!LDeleteRecord(docs.c_str(), "old")) return 1;
    const std::string day = business + "/Ledger/day.csv";
    if (!LKeepAppendInStoreStep(day.c_str(), "doc,5\n") || !LKeepAppendInStoreStep(day.c_str(), "sum,-5\n")) return 1;
    if (!step.Commit()) return 1;
    printf("%ld\n", LRecordCallsCounted());
    return 0;
  }
  if (mode == "find") {
    for (int i = 3; i < argc; ++i) {
      std::vector<std::string> keys;
      printf("%s:", argv[i]);
      if (!LFindIndexedKeys(table.c_str(), argv[i], keys)) printf(" refused");
      for (const std::string& key : keys) printf(" %s", key.c_str());
      printf("\n");
    }
    return 0;
  }
  WaitForGo(table);
  if (mode == "tagchanges" && argc == 5) {
    int fd = open(argv[4], O_RDWR | O_CLOEXEC);
    void* mapped = fd < 0 ? MAP_FAILED : mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) return 2;
    auto* progress = static_cast<uint64_t*>(mapped);
    LTestTagTable model;
    const int count = atoi(argv[3]);
    for (int n = 0; n < count; ++n) {
      const LTestTagChange change = LTestTagChangeAt(n, model);
      if (!LTestMakeTagChange(table.c_str(), change)) return 1;
      LTestApplyTagChange(change, model);
      __atomic_store_n(progress, static_cast<uint64_t>(n + 1), __ATOMIC_SEQ_CST);
    }
    return 0;
  }
  if (mode == "set" && argc == 6) {
    LDataRecord record;
    record.Get(table.c_str(), argv[3]);
    int count = atoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      record.SetInt(argv[4], i);
      if (!record.Commit()) return 1;
    }
    return 0;
  }
  if (mode == "create" && argc == 5) {
    FILE* out = fopen(argv[4], "w");
    if (!out) return 2;
    int count = atoi(argv[3]);
    for (int i = 0; i < count; ++i) {
      LDataRecord record;
      record.CreateIn(table.c_str());
      record.SetInt("Pid", static_cast<int>(getpid()));
      record.SetInt("Seq", i);
      if (!record.Commit()) return 1;
      fprintf(out, "%s\n", record.Key());
    }
    fclose(out);
    return 0;
  }
  if (mode == "add" && argc == 7) {
    FILE* out = fopen(argv[6], "w");
    if (!out) return 2;
    int count = atoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      int64_t next = 0;
      if (!LAddToRecordInt64(table.c_str(), argv[3], argv[4], 1, 1, &next)) return 1;
      fprintf(out, "%lld\n", static_cast<long long>(next - 1));
    }
    fclose(out);
    return 0;
  }
  if (mode == "stepped" && argc == 8) {
    LSetRecordLockTimeout(atoi(argv[7]));
    FILE* out = fopen(argv[6], "w");
    if (!out) return 2;
    int count = atoi(argv[5]);
    for (int i = 0; i < count; ++i) {
      int64_t next = 0, total = 0;
      LRecordStoreStep step;
      // A failure says which save of which step failed, and why.
      auto failed = [i](const char* what) {
        fprintf(stderr, "step %d: %s failed: %s\n", i, what, strerror(errno));
        return 1;
      };
      {
        LStoreStepEarlyScope early;
        if (!LAddToRecordInt64(table.c_str(), argv[3], argv[4], 1, 1, &next)) return failed("the counter");
      }
      if (!LAddToRecordInt64(table.c_str(), "Balance", "Total", 1, 0, &total)) return failed("the first balance");
      (void)LDeleteRecord(table.c_str(), "Scratch");  // commits what the step holds: its locks go
      if (!LAddToRecordInt64(table.c_str(), "Balance", "Total", 1, 0, &total)) return failed("the second balance");
      if (!LAddToRecordInt64(table.c_str(), argv[3], "Again", 1, 0, &total)) return failed("the counter again");
      if (!step.Commit()) return failed("the commit");
      fprintf(out, "%lld\n", static_cast<long long>(next - 1));
    }
    fclose(out);
    return 0;
  }
  if (mode == "rewritesteps" && argc == 5) {
    const int count = atoi(argv[3]), steps = atoi(argv[4]);
    for (int i = 0; i < steps; ++i) {
      LRecordStoreStep step;
      for (int k = 0; k < count; ++k) {
        LDataRecord record;
        record.Get(table.c_str(), std::to_string(k).c_str());
        SetVersion(record, i);
        if (!record.Commit()) return 1;
      }
      if (!step.Commit()) return 1;
    }
    return 0;
  }
  if (mode == "rewrite" && argc == 5) {
    int count = atoi(argv[4]);
    for (int i = 0; i < count; ++i) {
      LDataRecord record;
      record.Get(table.c_str(), argv[3]);
      SetVersion(record, i);
      if (!record.Commit()) return 1;
    }
    return 0;
  }
  if (mode == "limited" && argc == 5) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{static_cast<rlim_t>(atol(argv[4])), static_cast<rlim_t>(atol(argv[4]))};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    LDataRecord record;
    record.Get(table.c_str(), argv[3]);
    record.SetString("Big", std::string(4000, 'x').c_str());
    bool saved = record.Commit();
    printf("%s %s\n", saved ? "saved" : "refused", record.IsDirty() ? "dirty" : "clean");
    return 0;
  }
  return 2;
}
