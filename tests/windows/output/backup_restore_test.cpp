// Backup and restore of the Shared data folder: a business built by real recordings, payments and
// postings, backed up and restored into a fresh HOME, compared with diff -r and balanced by
// hledger; backups taken while a second process records invoices; a restore killed with SIGKILL
// at each of its steps; bad destinations and backups, full disks among them; the "Back Up Data"
// dialog and the restore's questions.
#include "windows/output/backup_restore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <filesystem>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "contacts/book_checks.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/formats/date_time.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "foundation/threads/wait_handler.h"
#include "output/backup_copy.h"
#include "output/backup_manifest.h"
#include "platform/views/controls.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/helpers/store_fault_sweep.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/journal_oracle.h"
#include "tests/support/small_disk.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

extern char** environ;

namespace {

// diff -r's exit status: 0 when the two trees are equal.
// Lock files hold no data: backups and restores leave them out, and the processes that use a
// folder make them again.
int Diff(const std::string& a, const std::string& b, std::string* out = nullptr) {
  return LTestRun({"/usr/bin/diff", "-r", "--no-dereference", "-x", "*.lock", a, b}, out);
}

// A restore's Shared folder against the backup it came from: the same but for the backup's
// manifest, which stays with the backup.
int DiffRestored(const std::string& backup, const std::string& shared, std::string* out = nullptr) {
  return LTestRun({"/usr/bin/diff", "-r", "--no-dereference", "-x", kBackupManifestName, "-x", "*.lock", backup, shared},
                  out);
}

// Installs the program's books check of a restore's copy for the life of the object.
struct BooksCheckInstalled {
  BooksCheckInstalled() { LSetRestoreBooksCheck(LCheckBooksOfCopy); }
  ~BooksCheckInstalled() { LSetRestoreBooksCheck(nullptr); }
};

// Copies a tree with cp -a (a reference copy the tests compare against).
void CopyReference(const std::string& from, const std::string& to) {
  ASSERT_EQ(0, LTestRun({"/bin/cp", "-a", from, to}));
}

// A wait handler that calls act at its n-th Idle or status text, so tests can act at every step.
class StepWaitHandler : public LBlockingWaitHandler {
 public:
  StepWaitHandler(long at, std::function<bool()> act) : m_at(at), m_act(std::move(act)) {}
  bool Idle() override { return Step(); }
  void SetStatusText(const char* text, int line) override { (void)Step(); }
  long Steps() const { return m_steps; }

 private:
  bool Step() {
    ++m_steps;
    return m_steps == m_at && m_act();
  }
  long m_at;
  std::function<bool()> m_act;
  long m_steps = 0;
};

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* e = readdir(dir))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string TodayText() {
  LShortString date;
  LFormatDate(time(nullptr), date);
  return date.c_str();
}

class BackupRestoreTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("1210", "Accounts Receivable", 1);
    AddAccount("4210", "Freight Collected", 4);
    AddAccount("2410", "Sales Tax Collected", 2);
    WriteMisc(m_business, "Tax",
              "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    LDataRecord customer;
    customer.Bind(m_profile.m_customers->Folder(), "Acme");
    customer.SetInt64("Balance", 0);
    ASSERT_TRUE(customer.Commit());
    LShortString items;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items.c_str(), "WIDGET");
    item.SetString("Description", "Widget");
    item.SetString("Value", "1000");
    item.SetString("ManageInventory", "1");
    item.SetString("Quantity", "1000");
    ASSERT_TRUE(item.Commit());
    m_backups = PathOf("backups");
    ASSERT_EQ(0, mkdir(m_backups.c_str(), 0700));
  }

  std::vector<std::string> Recorder(int count) {
    return {LTestHelperPath("invoice_values_recorder"), m_business, "Acme", "WIDGET", "1", std::to_string(count)};
  }

  // The business's copy inside a backup or restored Shared folder.
  std::string BusinessIn(const std::string& shared) const { return shared + "/MultiBus/" + m_name; }

  LBackupOutcome Backup(std::string* made, std::string* error = nullptr) {
    LBlockingWaitHandler wait;
    std::string why;
    const LBackupOutcome outcome = LRunBackup(&wait, m_shared.c_str(), m_backups.c_str(), made, &why);
    if (error) *error = why;
    EXPECT_TRUE(outcome != LBackupOutcome::kFailed || error) << why;
    return outcome;
  }

  void TearDown() override {
    // The deletions of former data that restores left running end before the test folder goes.
    LShortString appFolder;
    if (LGetAppSupportFolder(appFolder)) m_programs.push_back(appFolder.c_str());
    for (const std::string& program : m_programs) (void)EntriesOnceFormerDataIsGone(program);
    LLedgerTest::TearDown();
  }

  // A fresh HOME's program folder (nothing in it yet).
  std::string FreshProgramFolder(const char* name) {
    const std::string program = PathOf(name) + "/.local/share/Quillmere";
    EXPECT_EQ(0, LTestRun({"/bin/mkdir", "-p", program}));
    m_programs.push_back(program);
    return program;
  }

  // The program folder's entries once no hidden folder of former data is left in it: a restore
  // deletes the former data in the background after it answered (given two minutes here).
  static std::vector<std::string> EntriesOnceFormerDataIsGone(const std::string& program) {
    for (int tries = 0;; ++tries) {
      std::vector<std::string> entries = Entries(program);
      const bool hidden = std::any_of(entries.begin(), entries.end(),
                                      [](const std::string& name) { return name.rfind(".restore-", 0) == 0; });
      if (!hidden || tries >= 1200) return entries;
      usleep(100 * 1000);
    }
  }

  // The books of a business folder agree with themselves: ledger invariants, one Sales
  // transaction per invoice, the customer's balance the sum of the invoice totals, the stock the
  // start less what was sold.
  void ExpectOneMoment(const std::string& business) {
    LExpectLedgerInvariants(business.c_str());
    // Records keep their table folder's text: the texts outlive them.
    const std::string invoiceTable = business + "/Invoices", customerTable = business + "/Customers",
                      itemTable = business + "/Items";
    int64_t totals = 0;
    int invoices = 0;
    {
      LDataTableScan scan(invoiceTable.c_str());
      for (LDataRecord& r = scan.Record(); r.IsBound(); scan.Next()) {
        totals += r.GetInt64("Total", 0);
        ++invoices;
      }
    }
    const std::string paymentTable = business + "/Payments";
    int64_t paid = 0;
    if (LTestIsFolder(paymentTable)) {
      LDataTableScan scan(paymentTable.c_str());
      for (LDataRecord& r = scan.Record(); r.IsBound(); scan.Next()) paid += r.GetInt64("Amount", 0);
    }
    LDataRecord customer;
    ASSERT_TRUE(customer.Load(customerTable.c_str(), "Acme"));
    EXPECT_EQ(customer.GetInt64("Balance", 0), totals - paid);
    LDataRecord item;
    ASSERT_TRUE(item.Load(itemTable.c_str(), "WIDGET"));
    EXPECT_EQ(item.GetDouble("Quantity"), 1000.0 - invoices);
    std::string journal;
    ASSERT_EQ(0, LTestRun({LTestHelperPath("ledger_journal_export"), business}, &journal));
    size_t sales = 0;
    for (size_t at = 0; (at = journal.find("journal:Sales", at)) != std::string::npos; ++at) ++sales;
    EXPECT_EQ(sales, static_cast<size_t>(invoices));
  }

  LProfile m_profile;
  std::string m_backups;
  std::vector<std::string> m_programs;
};

TEST_F(BackupRestoreTest, ABackupOfRealBooksRestoresIntoAFreshHomeEqualAndWithTheSameBalances) {
  LTestWriteFile(m_business + "/go", "");  // the helpers wait for it
  ASSERT_EQ(0, LTestRun(Recorder(6)));
  ASSERT_EQ(0, LTestRun({LTestHelperPath("customer_payer"), m_business, "Acme", "2", "15.00"}));
  Post(TodayText().c_str(), "GJ-1", "6110", "1110", 12345);
  ASSERT_EQ(0, symlink("Invoices", (m_business + "/InvoicesLink").c_str()));

  std::string made;
  ASSERT_EQ(Backup(&made), LBackupOutcome::kDone);
  EXPECT_EQ(made, m_backups + "/Quillmere-Backup-" + TodayText());
  struct stat st;
  ASSERT_EQ(0, lstat(made.c_str(), &st));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(0, lstat((BusinessIn(made) + "/Invoices").c_str(), &st));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(0, lstat((BusinessIn(made) + "/InvoicesLink").c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode));  // a link is copied as a link
  std::string differences;
  EXPECT_EQ(0, Diff(m_business, BusinessIn(made), &differences)) << differences;

  // A second backup on the same day is a folder of its own; nothing hidden is left behind.
  std::string second;
  ASSERT_EQ(Backup(&second), LBackupOutcome::kDone);
  EXPECT_NE(second, made);
  EXPECT_EQ(Entries(m_backups), (std::vector<std::string>{"Quillmere-Backup-" + TodayText(), "Quillmere-Backup-" + TodayText() + "_0"}));

  // Restored into a fresh HOME (with a stale data folder of its own): the same tree and books.
  const std::string program = FreshProgramFolder("home2");
  const std::string shared = program + "/Shared";
  ASSERT_EQ(0, mkdir(shared.c_str(), 0700));
  LTestWriteFile(shared + "/stale.txt", "old data");
  LBlockingWaitHandler wait;
  std::string error;
  const BooksCheckInstalled checked;
  ASSERT_EQ(LRunRestore(&wait, made.c_str(), shared.c_str(), program.c_str(), &error), LBackupOutcome::kDone) << error;
  EXPECT_EQ(0, DiffRestored(made, shared, &differences)) << differences;
  EXPECT_EQ(EntriesOnceFormerDataIsGone(program), std::vector<std::string>{"Shared"});  // the former data is gone
  std::map<std::string, int64_t> before, after;
  ASSERT_TRUE(LTestJournalBalances(m_business, PathOf("before.journal"), before));
  ASSERT_TRUE(LTestJournalBalances(BusinessIn(shared), PathOf("after.journal"), after));
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before, after);
  ExpectOneMoment(BusinessIn(shared));
}

// A backup damaged after it was made is refused with the damage named, and the data folder stays
// as it was: against the manifest each backup writes, and, for a backup made before manifests,
// by the check of its books.
TEST_F(BackupRestoreTest, ADamagedBackupIsRefusedWithItsReasonAndTheDataKept) {
  LTestWriteFile(m_business + "/go", "");  // the helpers wait for it
  ASSERT_EQ(0, LTestRun(Recorder(4)));
  ASSERT_EQ(0, LTestRun({LTestHelperPath("customer_payer"), m_business, "Acme", "2", "15.00"}));
  WriteMisc(m_business, "Company", "Name=Harbour%20Lane%20Supplies");
  std::string made;
  ASSERT_EQ(Backup(&made), LBackupOutcome::kDone);
  ASSERT_EQ(0, access((made + "/" + kBackupManifestName).c_str(), F_OK));
  const BooksCheckInstalled checked;
  const std::string program = FreshProgramFolder("home7");
  const std::string shared = program + "/Shared";
  ASSERT_EQ(0, mkdir(shared.c_str(), 0700));
  LTestWriteFile(shared + "/keep.dat", "the books in use");

  // The first record (".dat") or day file (".csv") of a folder of the business inside a backup.
  auto firstOf = [&](const std::string& backup, const char* table) {
    for (const std::string& name : Entries(BusinessIn(backup) + "/" + table))
      if (name.ends_with(".dat") || name.ends_with(".csv")) return BusinessIn(backup) + "/" + table + "/" + name;
    ADD_FAILURE() << "no record in " << table;
    return std::string();
  };
  auto cut = [](const std::string& path) {
    const std::string bytes = LTestReadFile(path);
    LTestWriteFile(path, bytes.substr(0, bytes.size() / 2));
  };
  auto garble = [](const std::string& path) {
    std::string bytes = LTestReadFile(path);
    for (size_t i = bytes.size() / 3; i < bytes.size() * 2 / 3; ++i) bytes[i] = '#';
    LTestWriteFile(path, bytes);
  };
  auto withoutManifest = [](const std::string& backup) { ASSERT_EQ(0, unlink((backup + "/" + kBackupManifestName).c_str())); };
  struct Case {
    const char* what;
    std::function<void(const std::string& backup)> damage;
    const char* reason;  // in the error
  } cases[] = {
      {"every table folder emptied",
       [&](const std::string& backup) {
         int emptied = 0;
         for (const std::string& table : Entries(BusinessIn(backup))) {
           const std::string folder = BusinessIn(backup) + "/" + table;
           if (!LTestIsFolder(folder) || Entries(folder).empty()) continue;
           for (const std::string& name : Entries(folder)) LTestRemoveTree(folder + "/" + name);
           ++emptied;
         }
         EXPECT_GE(emptied, 6);
       },
       "is missing"},
      {"no Invoices and Ledger folders",
       [&](const std::string& backup) {
         LTestRemoveTree(BusinessIn(backup) + "/Invoices");
         LTestRemoveTree(BusinessIn(backup) + "/Ledger");
       },
       "is missing"},
      {"an invoice record cut in half", [&](const std::string& backup) { cut(firstOf(backup, "Invoices")); },
       "is not as it was backed up"},
      {"a ledger day file cut", [&](const std::string& backup) { cut(firstOf(backup, "Ledger")); },
       "is not as it was backed up"},
      {"a ledger day file garbled", [&](const std::string& backup) { garble(firstOf(backup, "Ledger")); },
       "is not as it was backed up"},
      {"the company record emptied",
       [&](const std::string& backup) { LTestWriteFile(BusinessIn(backup) + "/Misc/Company.dat", ""); },
       "is not as it was backed up"},
      {"a record replaced by a dangling link",
       [&](const std::string& backup) {
         const std::string record = BusinessIn(backup) + "/Customers/Acme.dat";
         ASSERT_EQ(0, unlink(record.c_str()));
         ASSERT_EQ(0, symlink("/nowhere/Acme.dat", record.c_str()));
       },
       "is a link where the backup had a file"},
      {"a file added", [&](const std::string& backup) { LTestWriteFile(BusinessIn(backup) + "/Invoices/99999.dat", "Total=1"); },
       "was not in the backup when it was made"},
      {"the manifest damaged",
       [&](const std::string& backup) { LTestWriteFile(backup + "/" + kBackupManifestName, "D\tInvoices\n"); },
       "its manifest cannot be read"},
      // Backups made before manifests: their books are checked.
      {"an older backup with a garbled ledger day file",
       [&](const std::string& backup) {
         withoutManifest(backup);
         garble(firstOf(backup, "Ledger"));
       },
       "the books of "},
      {"an older backup with an invoice record cut in half",
       [&](const std::string& backup) {
         withoutManifest(backup);
         cut(firstOf(backup, "Invoices"));
       },
       "the books of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string damaged = PathOf("damaged");
    LTestRemoveTree(damaged);
    CopyReference(made, damaged);
    c.damage(damaged);
    LBlockingWaitHandler wait;
    std::string error;
    EXPECT_EQ(LRunRestore(&wait, damaged.c_str(), shared.c_str(), program.c_str(), &error), LBackupOutcome::kFailed);
    EXPECT_NE(error.find("The backup is damaged and was not restored"), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(Entries(shared), std::vector<std::string>{"keep.dat"});
    EXPECT_EQ(LTestReadFile(shared + "/keep.dat"), "the books in use");
    EXPECT_EQ(Entries(program), std::vector<std::string>{"Shared"});
  }

  // Whole backups restore, with a manifest and without one.
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older ? "older" : "with a manifest");
    const std::string whole = PathOf("whole");
    LTestRemoveTree(whole);
    CopyReference(made, whole);
    if (older) withoutManifest(whole);
    LBlockingWaitHandler wait;
    std::string error, differences;
    ASSERT_EQ(LRunRestore(&wait, whole.c_str(), shared.c_str(), program.c_str(), &error), LBackupOutcome::kDone) << error;
    EXPECT_EQ(0, DiffRestored(whole, shared, &differences)) << differences;
  }
}

TEST_F(BackupRestoreTest, BackupsTakenWhileAnotherProcessRecordsHoldOneMomentOfTheBooks) {
  pid_t child = -1;
  const std::vector<std::string> argv = Recorder(12);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ASSERT_EQ(0, posix_spawn(&child, args[0], nullptr, nullptr, args.data(), environ));
  LTestWriteFile(m_business + "/go", "");
  std::vector<std::string> made;
  int status = 0;
  // A few backups while the process records (each one makes it wait for the locks), then the
  // end of its run.
  bool ended = false;
  for (int round = 0; round < 4 && !ended; ++round) {
    ended = waitpid(child, &status, WNOHANG) == child;
    std::string one, error;
    const LBackupOutcome outcome = Backup(&one, &error);
    // A recording that held its locks too long makes a backup give up, never copy half of it.
    if (outcome == LBackupOutcome::kDone) {
      made.push_back(one);
    } else {
      EXPECT_EQ(outcome, LBackupOutcome::kFailed);
    }
  }
  if (!ended) {
    ASSERT_EQ(waitpid(child, &status, 0), child);
  }
  std::string last;
  ASSERT_EQ(Backup(&last), LBackupOutcome::kDone);
  made.push_back(last);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_GE(made.size(), 2u);
  for (const std::string& backup : made) ExpectOneMoment(BusinessIn(backup));

  // The last backup restored holds every invoice the process recorded.
  const std::string program = FreshProgramFolder("home3");
  LBlockingWaitHandler wait;
  std::string error;
  ASSERT_EQ(LRunRestore(&wait, made.back().c_str(), (program + "/Shared").c_str(), program.c_str(), &error),
            LBackupOutcome::kDone)
      << error;
  std::vector<std::string> invoices = Entries(BusinessIn(program + "/Shared") + "/Invoices");
  // The table's own files (its change counter and look-up table) start with '.'.
  invoices.erase(std::remove_if(invoices.begin(), invoices.end(), [](const std::string& name) { return name[0] == '.'; }),
                 invoices.end());
  EXPECT_EQ(invoices.size(), 12u);
  ExpectOneMoment(BusinessIn(program + "/Shared"));
}

TEST_F(BackupRestoreTest, ARestoreKilledAtAnyStepLeavesTheFormerDataOrTheRestoredDataNeverAMix) {
  const std::string program = FreshProgramFolder("home4");
  const std::string shared = program + "/Shared";
  const std::string former = PathOf("former"), backup = PathOf("backup");
  for (const std::string& tree : {former, backup}) {
    ASSERT_EQ(0, mkdir(tree.c_str(), 0700));
    ASSERT_EQ(0, mkdir((tree + "/Invoices").c_str(), 0700));
    ASSERT_EQ(0, mkdir((tree + "/Misc").c_str(), 0700));
  }
  for (int i = 0; i < 6; ++i) {
    LTestWriteFile(former + "/Invoices/F" + std::to_string(i) + ".dat", "Total=" + std::to_string(i));
    LTestWriteFile(backup + "/Invoices/B" + std::to_string(i) + ".dat", "Total=" + std::to_string(100 + i));
  }
  LTestWriteFile(former + "/Misc/Company.dat", "Name=Former");
  LTestWriteFile(backup + "/Misc/Company.dat", "Name=Backup");
  int kills = 0, formerSeen = 0, restoredSeen = 0;
  for (long at = 1; at < 200; ++at) {
    LTestRemoveTree(shared);
    CopyReference(former, shared);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      StepWaitHandler wait(at, [] {
        raise(SIGKILL);
        return false;
      });
      std::string error;
      const LBackupOutcome outcome = LRunRestore(&wait, backup.c_str(), shared.c_str(), program.c_str(), &error);
      _exit(outcome == LBackupOutcome::kDone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    const bool isFormer = Diff(former, shared) == 0;
    const bool isRestored = Diff(backup, shared) == 0;
    EXPECT_TRUE(isFormer || isRestored) << "killed at step " << at;
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_TRUE(isRestored);
      break;
    }
    ++kills;
    formerSeen += isFormer;
    restoredSeen += isRestored;
  }
  EXPECT_GE(kills, 10);
  EXPECT_GT(formerSeen, 0);
  EXPECT_GT(restoredSeen, 0);
  // A later restore clears what the killed ones left beside the data folder.
  LBlockingWaitHandler wait;
  std::string error;
  ASSERT_EQ(LRunRestore(&wait, backup.c_str(), shared.c_str(), program.c_str(), &error), LBackupOutcome::kDone);
  EXPECT_EQ(EntriesOnceFormerDataIsGone(program), std::vector<std::string>{"Shared"});
}

// The restore of the data folder run with each of its store calls failing in turn (an error, a
// short write, a full disk, a read-only file system, a kill): after every run the data folder is
// the former data or the backup whole, never a mix, and a new process finds its books whole. A
// power loss is left out: the restore reads each block back from the copy as it writes it, which
// a write held back until its sync cannot answer.
class RestoreFaultSweepTest : public BackupRestoreTest {
 protected:
  void SweepRestore(long most);
};

void RestoreFaultSweepTest::SweepRestore(long most) {
  LShortString appFolder;
  ASSERT_TRUE(LGetAppSupportFolder(appFolder));
  const std::string program = appFolder.c_str();
  ASSERT_EQ(m_shared, program + "/Shared");
  LStoreFaultSweeper sweeper(m_business, PathOf("pristine"), m_shared);
  // The backup holds one journal entry; the data folder then gains a second and a changed item.
  Post(TodayText().c_str(), "GJ-1", "6110", "1110", 1000);
  std::string said;
  ASSERT_TRUE(sweeper.BooksWhole(&said)) << said;
  std::string made;
  ASSERT_EQ(Backup(&made), LBackupOutcome::kDone);
  Post(TodayText().c_str(), "GJ-2", "6110", "1110", 2000);
  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  auto description = [&] {
    LDataRecord item;
    LShortString text;
    if (item.Load(items.c_str(), "WIDGET")) item.GetString("Description", "", text);
    return std::string(text.c_str());
  };
  {
    LDataRecord item;
    ASSERT_TRUE(item.Load(items.c_str(), "WIDGET"));
    item.SetString("Description", "Widget 2");
    ASSERT_TRUE(item.Commit());
  }
  sweeper.Keep();
  const BooksCheckInstalled checked;
  const std::vector<LStoreFault> kinds = {LStoreFault::kError, LStoreFault::kShortWrite, LStoreFault::kNoSpace,
                                          LStoreFault::kReadOnly, LStoreFault::kKill};
  sweeper.Sweep(
      "a restore", kinds,
      [&] {
        LBlockingWaitHandler wait;
        std::string error;
        (void)LRunRestore(&wait, made.c_str(), m_shared.c_str(), program.c_str(), &error);
      },
      [&] {
        const std::string day = LTestReadFile(m_business + "/Ledger/" + TodayText() + ".csv");
        const bool second = day.find("GJ-2") != std::string::npos;
        EXPECT_NE(day.find("GJ-1"), std::string::npos);
        const bool restored = !second && description() == "Widget";
        EXPECT_TRUE(restored || (second && description() == "Widget 2")) << day << description();
        // What a failed or finished restore leaves beside the data folder carries the hidden name,
        // which the next restore removes (a finished one's former data is being deleted meanwhile).
        for (const std::string& name : Entries(program)) {
          if (name.rfind(".restore-", 0) == 0) {
            EXPECT_EQ(0, LTestRun({"/bin/rm", "-rf", "--", program + "/" + name}));
          }
        }
        return restored;
      },
      most);
}

TEST_F(RestoreFaultSweepTest, ARestoreLeavesTheFormerDataOrTheBackupWhole) { SweepRestore(3); }

TEST_F(RestoreFaultSweepTest, ARestoreFailedAtEveryCall) {
  if (!LStoreSweepsAtEveryCall()) GTEST_SKIP() << "QM_STORE_SWEEPS=every runs it";
  SweepRestore(0);
}

TEST_F(BackupRestoreTest, BadDestinationsAndBackupsAreRefusedWithTheFormerDataKept) {
  // The write test leaves nothing behind and fails for a folder that is not there.
  EXPECT_TRUE(LCanWriteToFolder(m_backups.c_str()));
  EXPECT_TRUE(Entries(m_backups).empty());
  EXPECT_FALSE(LCanWriteToFolder(PathOf("missing").c_str()));
  std::string made, error;
  LBlockingWaitHandler wait;
  EXPECT_EQ(LRunBackup(&wait, m_shared.c_str(), PathOf("missing").c_str(), &made, &error), LBackupOutcome::kNotWritable);
  // A destination inside the data folder, and the data folder restored from itself, are refused.
  EXPECT_EQ(LRunBackup(&wait, m_shared.c_str(), m_business.c_str(), &made, &error), LBackupOutcome::kFailed);
  EXPECT_NE(error.find("inside the data folder"), std::string::npos);
  EXPECT_EQ(Entries(m_business).size(), Entries(m_business).size());
  // The data folder reached through a link is the data folder still: real paths are compared.
  ASSERT_EQ(0, symlink(m_business.c_str(), PathOf("business-link").c_str()));
  EXPECT_EQ(LRunBackup(&wait, m_shared.c_str(), PathOf("business-link").c_str(), &made, &error), LBackupOutcome::kFailed);
  EXPECT_NE(error.find("inside the data folder"), std::string::npos);
  // The folder that holds the data folder (as the home folder does) takes the backup beside it.
  const std::string holder = m_shared.substr(0, m_shared.rfind('/'));
  EXPECT_EQ(LRunBackup(&wait, m_shared.c_str(), holder.c_str(), &made, &error), LBackupOutcome::kDone) << error;
  EXPECT_EQ(made.rfind(holder + "/Quillmere-Backup-", 0), 0u) << made;
  const std::string program = FreshProgramFolder("home5");
  const std::string shared = program + "/Shared";
  ASSERT_EQ(0, mkdir(shared.c_str(), 0700));
  ASSERT_EQ(0, mkdir((shared + "/Old").c_str(), 0700));
  LTestWriteFile(shared + "/Old/keep.dat", "keep");
  EXPECT_EQ(LRunRestore(&wait, (shared + "/Old").c_str(), shared.c_str(), program.c_str(), &error),
            LBackupOutcome::kFailed);
  EXPECT_EQ(LRunRestore(&wait, program.c_str(), shared.c_str(), program.c_str(), &error), LBackupOutcome::kFailed);
  EXPECT_EQ(LRunRestore(&wait, PathOf("nothing").c_str(), shared.c_str(), program.c_str(), &error),
            LBackupOutcome::kFailed);
  EXPECT_EQ(LTestReadFile(shared + "/Old/keep.dat"), "keep");

  // A destination that vanishes in the middle of the copy fails the backup, naming what could not
  // be made, and leaves no backup folder; a cancel leaves none either.
  StepWaitHandler vanish(12, [&] {
    for (const std::string& name : Entries(m_backups)) LTestRemoveTree(m_backups + "/" + name);
    return false;
  });
  error.clear();
  EXPECT_EQ(LRunBackup(&vanish, m_shared.c_str(), m_backups.c_str(), &made, &error), LBackupOutcome::kFailed);
  EXPECT_NE(error.find("cannot be created"), std::string::npos) << error;
  EXPECT_TRUE(Entries(m_backups).empty());
  StepWaitHandler cancel(8, [] { return true; });
  EXPECT_EQ(LRunBackup(&cancel, m_shared.c_str(), m_backups.c_str(), &made, &error), LBackupOutcome::kCancelled);
  EXPECT_TRUE(Entries(m_backups).empty());

  // A cancelled restore keeps the former data and leaves nothing beside it.
  const std::string backup = PathOf("backup");
  ASSERT_EQ(0, mkdir(backup.c_str(), 0700));
  for (int i = 0; i < 5; ++i) LTestWriteFile(backup + "/f" + std::to_string(i), "new");
  StepWaitHandler stop(4, [] { return true; });
  EXPECT_EQ(LRunRestore(&stop, backup.c_str(), shared.c_str(), program.c_str(), &error), LBackupOutcome::kCancelled);
  EXPECT_EQ(LTestReadFile(shared + "/Old/keep.dat"), "keep");
  EXPECT_EQ(Entries(program), std::vector<std::string>{"Shared"});

  // Special files carry no data: a FIFO and a socket are left out, the rest is copied.
  const std::string special = PathOf("special");
  ASSERT_EQ(0, mkdir(special.c_str(), 0700));
  ASSERT_EQ(0, mkfifo((special + "/pipe").c_str(), 0600));
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s/sock", special.c_str());
  ASSERT_EQ(0, bind(sock, reinterpret_cast<struct sockaddr*>(&address), sizeof address));
  LTestWriteFile(special + "/data.dat", "Total=1");
  const std::string copy = PathOf("specialcopy");
  ASSERT_EQ(0, mkdir(copy.c_str(), 0700));
  EXPECT_EQ(LCopyTreeChecked(&wait, special.c_str(), copy.c_str(), LBackupLocks::kNone, &error), 0) << error;
  close(sock);
  EXPECT_EQ(Entries(copy), std::vector<std::string>{"data.dat"});
  EXPECT_EQ(LCompareTrees(&wait, special.c_str(), copy.c_str(), &error), 0) << error;
  LTestWriteFile(copy + "/data.dat", "Total=2");
  EXPECT_EQ(LCompareTrees(&wait, special.c_str(), copy.c_str(), &error), 2);
  EXPECT_NE(error.find("data.dat"), std::string::npos);
}

// A destination or a program folder on a disk too small: the backup fails saying the disk is full
// and leaves no backup folder; the restore fails the same way and keeps the former data.
TEST_F(BackupRestoreTest, AFullDiskFailsTheBackupOrTheRestoreSayingSoAndKeepsTheData) {
  LTestWriteFile(m_business + "/big.bin", std::string(1 << 20, 'x'));
  const int backupStatus = LRunOnSmallDisk(m_backups, 256 * 1024, [&] {
    LBlockingWaitHandler wait;
    std::string made, why;
    if (LRunBackup(&wait, m_shared.c_str(), m_backups.c_str(), &made, &why) != LBackupOutcome::kFailed) return 3;
    if (why.find("the disk is full") == std::string::npos) {
      fprintf(stderr, "%s\n", why.c_str());
      return 4;
    }
    return Entries(m_backups).empty() ? 0 : 5;
  });
  if (backupStatus == kLSmallDiskUnavailable) GTEST_SKIP() << "no mount namespace for a small disk";
  EXPECT_EQ(backupStatus, 0);

  std::string made;
  ASSERT_EQ(Backup(&made), LBackupOutcome::kDone);
  const std::string program = FreshProgramFolder("home6");
  const int restoreStatus = LRunOnSmallDisk(program, 256 * 1024, [&] {
    const std::string shared = program + "/Shared";
    if (mkdir(shared.c_str(), 0700) != 0) return 3;
    LTestWriteFile(shared + "/keep.dat", "keep");
    LBlockingWaitHandler wait;
    std::string why;
    if (LRunRestore(&wait, made.c_str(), shared.c_str(), program.c_str(), &why) != LBackupOutcome::kFailed) return 4;
    if (why.find("the disk is full") == std::string::npos) {
      fprintf(stderr, "%s\n", why.c_str());
      return 5;
    }
    if (LTestReadFile(shared + "/keep.dat") != "keep" || Entries(shared) != std::vector<std::string>{"keep.dat"}) return 6;
    return Entries(program) == std::vector<std::string>{"Shared"} ? 0 : 7;
  });
  EXPECT_EQ(restoreStatus, 0);
}

// ---- The dialog and the questions ----

class BackupDialogTest : public BackupRestoreTest {
 protected:
  void SetUp() override {
    BackupRestoreTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler([](LWindowPeer*) { ADD_FAILURE() << "a modal window ran with no scripted step"; });
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Backup", "Option");
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Backup", "NetworkFolder");
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Backup", "Drive");
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    BackupRestoreTest::TearDown();
  }
  LWindow* Modal() {
    const auto& windows = m_backend->Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (!(*it)->Visible() || !(*it)->Modal()) continue;
      return LWindowOfView(static_cast<LCocoaWindow*>((*it)->Client())->ContentView());
    }
    return nullptr;
  }
  LHeadlessBackend* m_backend = nullptr;
};

TEST_F(BackupDialogTest, TheDialogShowsItsDefaultsRefusesEmptyAndUnwritableFoldersAndBacksUp) {
  char home[260];
  ASSERT_TRUE(LGetHomeFolderPath(home, sizeof home));
  m_backend->ScriptModalStep([&] {
    LWindow* dialog = Modal();
    ASSERT_NE(dialog, nullptr);
    // No settings yet: the network folder is chosen, both fields show the removable-media folder.
    EXPECT_TRUE(LRadioButtonGetState(dialog, 103));
    char text[260];
    EXPECT_STREQ(LGetControlText(dialog, 105, text, sizeof text), home);
    EXPECT_STREQ(LGetControlText(dialog, 110, text, sizeof text), home);
    EXPECT_TRUE(LIsControlEnabled(dialog, 105));
    EXPECT_FALSE(LIsControlEnabled(dialog, 110));
    LSetControlText(dialog, 105, "   ");
    dialog->OnCommand(kLCmdOK, 0);
    EXPECT_EQ(dialog->BubbleTipTarget(), 106);
    EXPECT_EQ(dialog->BubbleTipText(), "Please select the folder you want to back up to.");
    LSetControlText(dialog, 105, PathOf("missing").c_str());
    dialog->OnCommand(kLCmdOK, 0);
    EXPECT_EQ(dialog->BubbleTipTarget(), 105);
    EXPECT_EQ(dialog->BubbleTipText(), "Cannot write to the destination folder. Please check you have write access.");
    // The drive choice, through its folder chooser.
    EXPECT_TRUE(LHeadlessDriver::ClickControl(dialog, 108));
    LHeadlessDriver::Settle();
    EXPECT_TRUE(LRadioButtonGetState(dialog, 108));
    EXPECT_FALSE(LRadioButtonGetState(dialog, 103));
    EXPECT_TRUE(LIsControlEnabled(dialog, 111));
    EXPECT_FALSE(LIsControlEnabled(dialog, 105));
    m_backend->ScriptFilePanel(true, m_backups);
    dialog->OnCommand(111, 0);
    EXPECT_STREQ(LGetControlText(dialog, 110, text, sizeof text), m_backups.c_str());
    dialog->OnCommand(kLCmdOK, 0);
  });
  EXPECT_TRUE(LRunBackupDlg(nullptr, m_shared.c_str()));
  EXPECT_EQ(Entries(m_backups), std::vector<std::string>{"Quillmere-Backup-" + TodayText()});
  EXPECT_EQ(LGetSettingInt("Backup", "Option", 0), 2);
  LShortString drive;
  LGetSetting("Backup", "Drive", "", &drive);
  EXPECT_EQ(std::string(drive.c_str()), m_backups);
  ASSERT_FALSE(m_backend->ShownFilePanels().empty());
}

bool g_serviceRuns = false;
std::vector<std::string> g_serviceCalls;

TEST_F(BackupDialogTest, TheRestoreAsksStopsTheServiceReplacesTheDataAndStartsItAgain) {
  LRestoreServiceControl service;
  service.isRunning = [] { return g_serviceRuns; };
  service.stop = [] {
    g_serviceCalls.push_back("stop");
    return true;
  };
  service.start = [] {
    g_serviceCalls.push_back("start");
    return true;
  };
  // Declining the first question changes nothing and asks nothing more.
  m_backend->ScriptAlertAnswer(0);
  EXPECT_TRUE(LRestoreFromBackup(nullptr, m_backups.c_str(), nullptr, service));
  ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].messageText, "Confirm Restore");
  EXPECT_EQ(m_backend->ShownAlerts()[0].buttons, (std::vector<std::string>{"Don't restore", "Restore from backup"}));
  EXPECT_TRUE(m_backend->ShownFilePanels().empty());

  // A folder the check refuses, then "No": false.
  m_backend->ScriptAlertAnswer(1);
  m_backend->ScriptFilePanel(true, m_backups);
  m_backend->ScriptAlertAnswer(1);
  EXPECT_FALSE(LRestoreFromBackup(nullptr, m_backups.c_str(), [](const char*) { return false; }, service));
  EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Error Restoring Data");
  EXPECT_TRUE(g_serviceCalls.empty());

  // A whole restore of a backup of this Shared folder: the service is stopped first and started
  // after, the data is the backup's, and the success message is shown.
  LTestWriteFile(m_business + "/marker.txt", "before the backup");
  std::string made;
  ASSERT_EQ(Backup(&made), LBackupOutcome::kDone);
  LTestWriteFile(m_business + "/marker.txt", "after the backup");
  g_serviceRuns = true;
  m_backend->ScriptAlertAnswer(1);
  m_backend->ScriptFilePanel(true, m_backups);
  m_backend->ScriptFilePanel(true, made);
  m_backend->ScriptAlertAnswer(0);  // "Pick Folder" after the first folder is refused
  m_backend->ScriptAlertAnswer(0);
  EXPECT_TRUE(LRestoreFromBackup(nullptr, m_backups.c_str(),
                                 [](const char* folder) { return LTestExists(std::string(folder) + "/MultiBus"); },
                                 service));
  EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Data Restore Success");
  EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "The data was restored successfully.");
  EXPECT_EQ(g_serviceCalls, (std::vector<std::string>{"stop", "start"}));
  EXPECT_EQ(LTestReadFile(m_business + "/marker.txt"), "before the backup");
  g_serviceRuns = false;
}

// The lock files below folder, by path.
std::string LockFilesIn(const std::string& folder) {
  std::string found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.path().extension() == ".lock") found += entry.path().string() + " ";
  return found;
}

// What the restore takes: a folder of empty tables and one without business records pass every
// check of the books, yet are refused with the data kept; a backup of these books is restored.
// Lock files (those the backup run takes itself among them) are neither backed up nor restored.
TEST_F(BackupDialogTest, TheRestoreTakesOnlyAFolderWithBusinessRecords) {
  LTestWriteFile(m_business + "/marker.txt", "before the backup");
  std::string made;
  ASSERT_EQ(Backup(&made), LBackupOutcome::kDone);
  LTestWriteFile(m_business + "/marker.txt", "after the backup");
  const auto makeTables = [&](const char* name, bool customer) {
    const std::string folder = PathOf(name);
    EXPECT_EQ(0, mkdir(folder.c_str(), 0700));
    for (const char* table : {"Accounts", "Bills", "Checks", "CreditNotes", "Customers", "Invoices", "Items", "Ledger",
                              "Orders", "Quotes", "Suppliers"})
      EXPECT_EQ(0, mkdir((folder + "/" + table).c_str(), 0700));
    if (customer) LTestWriteFile(folder + "/Customers/Acme.dat", "Name=Acme&Balance=0");
    return folder;
  };
  struct Case {
    const char* what;
    std::string folder;
    const char* title;
    const char* marker;  // the business's marker afterwards
  } cases[] = {
      {"empty tables", makeTables("empty-tables", false), "Data Restore Unsuccessful", "after the backup"},
      {"no business record", makeTables("no-business-record", true), "Data Restore Unsuccessful", "after the backup"},
      {"a good backup", made, "Data Restore Success", "before the backup"},
  };
  LRestoreServiceControl service;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_backend->ScriptAlertAnswer(1);  // "Restore from backup"
    m_backend->ScriptFilePanel(true, c.folder);
    m_backend->ScriptAlertAnswer(0);
    EXPECT_TRUE(LRestoreFromBackup(nullptr, m_backups.c_str(), nullptr, service));
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, c.title);
    if (strcmp(c.title, "Data Restore Success") != 0) {
      EXPECT_NE(m_backend->ShownAlerts().back().informativeText.find("holds no business records"), std::string::npos)
          << m_backend->ShownAlerts().back().informativeText;
    }
    EXPECT_EQ(LTestReadFile(m_business + "/marker.txt"), c.marker);
    // The backup run held the books lock of each business, yet no lock file went into the backup
    // or came back with the restore.
    if (c.folder == made) {
      for (const std::string& tree : {made, m_shared}) EXPECT_EQ(LockFilesIn(tree), "") << tree;
    }
    ExpectOneMoment(m_business);
  }
}

}  // namespace
