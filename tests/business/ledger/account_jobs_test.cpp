#include "business/ledger/account_jobs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <thread>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/ledger/reconcile_files.h"
#include "foundation/formats/date_time.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/business/tax/job_test_support.h"

namespace {

// A window-less host for the tasks: cancels from the given Idle call on (0 never).
class LCancellingHost : public LProgressTaskHost {
 public:
  explicit LCancellingHost(int cancelAt) : m_cancelAt(cancelAt) {}
  bool Idle() override { return m_cancelAt > 0 && ++m_calls >= m_cancelAt; }
  int Sleep(unsigned) override { return 0; }
  int WaitForDescriptor(int, int) override { return 2; }
  int WaitForDescriptors(LDescriptorSet&, int) override { return 2; }

 private:
  int m_cancelAt;
  int m_calls = 0;
};

std::string DateText(time_t when) {
  LShortString text;
  LFormatDate(static_cast<LTime>(when), text);
  return text.c_str();
}

class LAccountJobsTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  std::string Accounts() const { return m_business + "/Accounts"; }
  std::string DayFile(const char* date) const { return m_business + "/Ledger/" + date + ".csv"; }

  // Overwrites an account's record file as raw record text (balances a posting would never leave).
  void WriteAccount(const char* number, const std::string& text) {
    LTestWriteFile(Accounts() + "/" + number + ".dat", text);
  }

  int32_t Rebuild(LTestJobWaiter& waiter) {
    LRecalculateAccountsArgs args;
    args.business = &m_profile;
    return RebuildAccountBalances(waiter, args);
  }

  int32_t Renumber(const char* from, const char* to, std::vector<std::string>* failed = nullptr) {
    LChangeAccountNumberArgs args;
    args.oldNumber = from;
    args.newNumber = to;
    args.business = &m_profile;
    LTestJobWaiter waiter;
    int32_t result = ChangeLedgerAccountNumber(waiter, args);
    if (failed)
      for (uint64_t i = 0; i < args.failedFiles.Count(); ++i) failed->push_back(args.failedFiles[i]);
    return result;
  }

  LProfile m_profile;
};

}  // namespace

TEST_F(LAccountJobsTest, RebuildKeepsOnlyTheMonthsWithLinesAndTotalsFromOpening) {
  AddAccount("1120", "Cash", 1, 500);
  Post("2024-01-10", "GJ1", "1120", "4110", 1000);
  Post("2024-03-05", "GJ2", "1120", "4110", 250);
  Post("2024-03-28", "GJ3", "6110", "1120", 50);
  // Balances that no posting made: an early first month, a stale month field, a wrong total.
  WriteAccount("1120",
               "Description=Cash&Type=1&Header=0&Cash=0&OpeningBalance=500&TotalBalance=9&BalanceFirst=24000&"
               "Balance24000=777&Balance24289=5&Balance24290=1");
  LTestJobWaiter waiter;
  EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
  EXPECT_TRUE(waiter.m_errors.empty());
  EXPECT_EQ(Field("1120", "BalanceFirst"), 24288);
  EXPECT_EQ(Field("1120", "Balance24288"), 1000);
  EXPECT_EQ(Field("1120", "Balance24290"), 200);
  std::string text = LTestReadFile(Accounts() + "/1120.dat");
  EXPECT_EQ(text.find("Balance24000"), std::string::npos) << text;
  EXPECT_EQ(text.find("Balance24289"), std::string::npos) << text;
  EXPECT_EQ(Field("1120", "TotalBalance"), 500 + 1200);
  EXPECT_EQ(Field("4110", "TotalBalance"), -1250);
  ExpectLedgerInvariants();
}

// A file among the accounts that is not a whole record is no account: the rebuild passes over it,
// as table scans do, rebuilds the others and leaves that file as it is.
TEST_F(LAccountJobsTest, AnAccountFileThatIsNoWholeRecordIsPassedOver) {
  Post("2024-01-10", "GJ1", "1110", "4110", 1000);
  WriteAccount("1999", "Description=Broken&TotalBalance=%Z");
  LTestJobWaiter waiter;
  EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
  EXPECT_TRUE(waiter.m_errors.empty());
  EXPECT_EQ(Field("1110", "TotalBalance"), 1000);
  EXPECT_EQ(Field("4110", "TotalBalance"), -1000);
  EXPECT_EQ(LTestReadFile(Accounts() + "/1999.dat"), "Description=Broken&TotalBalance=%Z");
}

// Posting counts a line dated after today in its month and the total; so does the rebuild, or the
// two would disagree and removing that transaction later would take off what was never added.
TEST_F(LAccountJobsTest, RebuildCountsLinesDatedAfterTodayAsPostingDid) {
  const time_t now = time(nullptr);
  const std::string tomorrow = DateText(now + 86400), nextYear = DateText(now + 400 * 86400);
  Post(DateText(now).c_str(), "GJ1", "1110", "4110", 300);
  Post(tomorrow.c_str(), "GJ2", "1110", "4110", 40);
  Post(nextYear.c_str(), "GJ3", "6110", "1110", 5);
  LTestJobWaiter waiter;
  EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
  EXPECT_EQ(Field("1110", "TotalBalance"), 335);
  ExpectLedgerInvariants();  // rebuilt exactly as posted
  ASSERT_TRUE(UnpostLedgerTransaction(Data(), tomorrow.c_str(), "GJ2"));
  EXPECT_EQ(Field("1110", "TotalBalance"), 295);
  ExpectLedgerInvariants();
}

TEST_F(LAccountJobsTest, ACancelledRebuildLeavesEveryAccountByteForByte) {
  Post("2024-01-10", "GJ1", "1110", "4110", 1000);
  Post("2024-02-10", "GJ2", "1110", "4110", 70);
  Post("2024-03-10", "GJ3", "6110", "1110", 30);
  WriteAccount("1110", "Description=Bank&Type=1&TotalBalance=1&BalanceFirst=24000&Balance24000=3");
  const auto before = LTestSnapshotRecords(m_business);
  // Idle is asked once at the start and once before each of the six ledger lines.
  for (int cancelAt : {1, 2, 4, 7}) {
    SCOPED_TRACE(cancelAt);
    LTestJobWaiter waiter(cancelAt);
    EXPECT_EQ(Rebuild(waiter), kAccountJobCancelled);
    EXPECT_EQ(LTestSnapshotRecords(m_business), before);
  }
  LTestJobWaiter waiter;
  EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
  EXPECT_EQ(waiter.m_idleCalls, 7);
  EXPECT_NE(LTestSnapshotRecords(m_business), before);
  ExpectLedgerInvariants();
}

TEST_F(LAccountJobsTest, ARebuildThatCannotReadADayFileWritesNothing) {
  Post("2024-01-10", "GJ1", "1110", "4110", 1000);
  WriteAccount("1110", "Description=Bank&Type=1&TotalBalance=1");
  ASSERT_EQ(mkdir(DayFile("2024-01-11").c_str(), 0700), 0);  // a day file that cannot be opened
  const auto before = LTestSnapshotRecords(m_business);
  LTestJobWaiter waiter;
  EXPECT_EQ(Rebuild(waiter), kAccountJobFailed);
  EXPECT_EQ(LTestSnapshotRecords(m_business), before);
  ASSERT_EQ(waiter.m_errors.size(), 1u);
  EXPECT_NE(waiter.m_errors[0].find("could not be read"), std::string::npos);
}

TEST_F(LAccountJobsTest, MalformedLinesAreCountedAndReported) {
  ASSERT_EQ(mkdir((m_business + "/Ledger").c_str(), 0700), 0);
  LTestWriteFile(DayFile("2024-05-02"),
                 "\"2024-05-02\",\"GJ7\",\"General\",\"1110\",\"\",\"short\",\"+12.05\"\r\n"
                 "\"2024-05-02\",\"GJ7\",\"General\",\"4110\",\"\",\"short\",\"-12.05\"\r\n");
  LTestJobWaiter waiter;
  EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
  EXPECT_EQ(Field("1110", "Balance24292"), 1205);
  EXPECT_EQ(Field("4110", "TotalBalance"), -1205);
  ASSERT_EQ(waiter.m_errors.size(), 1u);
  EXPECT_NE(waiter.m_errors[0].find("2 ledger lines are malformed"), std::string::npos) << waiter.m_errors[0];
}

// A ledger of many day files is shared among readers on several threads (as many as the
// processors allow): what each finds must add up to what one reader would have found, and what
// the readers meet (unreadable files, malformed lines, spread over every share) fails or warns the
// whole.
TEST_F(LAccountJobsTest, ARebuildOfManyDayFilesAddsUpWhatEveryReaderFound) {
  constexpr int kDays = 320;
  enum Fault { kNone, kUnreadableFiles, kMalformedLines };
  for (Fault fault : {kNone, kUnreadableFiles, kMalformedLines}) {
    SCOPED_TRACE(fault);
    std::filesystem::remove_all(m_business + "/Ledger");
    ASSERT_EQ(mkdir((m_business + "/Ledger").c_str(), 0700), 0);
    std::map<int, int64_t> months;  // month index -> sum of account 1110
    int64_t bank = 0;
    for (int day = 0; day < kDays; ++day) {
      char date[16];
      snprintf(date, sizeof date, "2023-%02d-%02d", day / 28 + 1, day % 28 + 1);
      const int64_t amount = 100 + day;
      LLedgerTransaction txn(date, ("GJ" + std::to_string(day)).c_str(), "General");
      txn.AddLine("1110", "debit", amount, "clerk", "", "");
      txn.AddLine(day % 2 ? "4110" : "6110", "credit", -amount, "clerk", "", "");
      LStringLongTemplate<char> text;
      for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text);
      txn.FreeLines();
      std::string bytes = text.c_str();
      const int index = LAccountMonthIndex(2023, day / 28 + 1);
      // Seven fields of nine, in one file of twenty: counted as far as it can be read.
      const bool malformed = fault == kMalformedLines && day % 20 == 0;
      if (malformed) bytes += std::string("\"") + date + "\",\"GJX\",\"General\",\"1110\",\"\",\"short\",\"+1.00\"\r\n";
      LTestWriteFile(DayFile(date), bytes);
      months[index] += amount + (malformed ? 100 : 0);
      bank += amount + (malformed ? 100 : 0);
    }
    // Day files that cannot be opened, one in each month.
    for (int month = 1; fault == kUnreadableFiles && month <= 12; ++month) {
      char date[16];
      snprintf(date, sizeof date, "2023-%02d-30", month);
      ASSERT_EQ(mkdir(DayFile(date).c_str(), 0700), 0);
    }
    const auto before = LTestSnapshotRecords(m_business);
    LTestJobWaiter waiter;
    const int32_t result = Rebuild(waiter);
    if (fault == kUnreadableFiles) {
      EXPECT_EQ(result, kAccountJobFailed);
      EXPECT_EQ(LTestSnapshotRecords(m_business), before);
      ASSERT_EQ(waiter.m_errors.size(), 1u);
      EXPECT_NE(waiter.m_errors[0].find("12 ledger files could not be read"), std::string::npos) << waiter.m_errors[0];
      continue;
    }
    EXPECT_EQ(result, kAccountJobDone);
    EXPECT_EQ(Field("1110", "TotalBalance"), bank);
    for (const auto& [index, sum] : months)
      EXPECT_EQ(Field("1110", ("Balance" + std::to_string(index)).c_str()), sum) << index;
    if (fault == kNone) {
      EXPECT_TRUE(waiter.m_errors.empty());
      ExpectLedgerInvariants();
    } else {
      ASSERT_EQ(waiter.m_errors.size(), 1u);
      EXPECT_NE(waiter.m_errors[0].find("16 ledger lines are malformed"), std::string::npos) << waiter.m_errors[0];
    }
  }
}

TEST_F(LAccountJobsTest, TasksRunWithoutAWindowAndCancelThroughTheirHost) {
  Post("2024-01-10", "GJ1", "1110", "4110", 1000);
  WriteAccount("1110", "Description=Bank&Type=1&TotalBalance=1");
  const auto before = LTestSnapshotRecords(m_business);
  LRecalculateAccountsArgs args;
  args.business = &m_profile;
  {
    LRecalculateAccountsTask task(&args);
    LCancellingHost host(2);
    task.SetHost(&host);
    EXPECT_TRUE(task.Work());
    EXPECT_EQ(task.result, kAccountJobCancelled);
    EXPECT_EQ(LTestSnapshotRecords(m_business), before);
  }
  LRecalculateAccountsTask task(&args);
  EXPECT_TRUE(task.Work());
  EXPECT_EQ(task.result, kAccountJobDone);
  ExpectLedgerInvariants();

  LChangeAccountNumberArgs renumber;
  renumber.oldNumber = "1110";
  renumber.newNumber = "1115";
  renumber.business = &m_profile;
  LChangeAccountNumberTask change(&renumber);
  LCancellingHost cancelAtOnce(1);
  change.SetHost(&cancelAtOnce);
  EXPECT_TRUE(change.Work());
  EXPECT_EQ(change.result, kAccountJobCancelled);
  EXPECT_NE(LTestReadFile(DayFile("2024-01-10")).find("\"1110\""), std::string::npos);
}

TEST_F(LAccountJobsTest, RenumberingChangesOnlyTheAccountFieldAndMovesTheReconciliation) {
  AddAccount("1115", "New bank", 1);
  Post("2024-03-07", "GJ1", "1110", "4110", 12345);
  Post("2024-03-07", "GJ2", "6110", "2100", 10);
  Post("2024-04-02", "GJ3", "6110", "1110", 99);
  // A description that holds the number, and an account that only begins with it.
  LTestWriteFile(DayFile("2024-04-03"),
                 "\"2024-04-03\",\"GJ4\",\"General\",\"11100\",\"\",\"1110\",\"+1.00\",\"\",\"\"\n"
                 "\"2024-04-03\",\"GJ4\",\"General\",\"4110\",\"\",\"x\",\"-1.00\",\"\",\"\"\n");
  AddAccount("11100", "Other", 1);
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{LShortString("2024-03-07"), LShortString("GJ1"), 12345}}));
  const std::string reconciled = LTestReadFile(m_business + "/Reconcile/1110.csv");

  EXPECT_EQ(Renumber("1110", "1115"), kAccountJobDone);
  EXPECT_EQ(LTestReadFile(DayFile("2024-03-07")),
            "\"2024-03-07\",\"GJ1\",\"General\",\"1115\",\"\",\"debit\",\"+123.45\",\"Tax=&UserName=clerk\",\"\"\r\n"
            "\"2024-03-07\",\"GJ1\",\"General\",\"4110\",\"\",\"credit\",\"-123.45\",\"Tax=&UserName=clerk\",\"\"\r\n"
            "\"2024-03-07\",\"GJ2\",\"General\",\"6110\",\"\",\"debit\",\"+0.10\",\"Tax=&UserName=clerk\",\"\"\r\n"
            "\"2024-03-07\",\"GJ2\",\"General\",\"2100\",\"\",\"credit\",\"-0.10\",\"Tax=&UserName=clerk\",\"\"\r\n");
  EXPECT_NE(LTestReadFile(DayFile("2024-04-02")).find("\"1115\",\"\",\"credit\""), std::string::npos);
  // A file without the account is not rewritten at all.
  EXPECT_EQ(LTestReadFile(DayFile("2024-04-03")).find("\r\n"), std::string::npos);
  EXPECT_NE(LTestReadFile(DayFile("2024-04-03")).find("\"11100\",\"\",\"1110\""), std::string::npos);
  EXPECT_FALSE(LTestExists(m_business + "/Reconcile/1110.csv"));
  EXPECT_EQ(LTestReadFile(m_business + "/Reconcile/1115.csv"), reconciled);
  EXPECT_TRUE(IsLedgerLineReconciled(Data(), "1115", "2024-03-07", "GJ1", 12345));
  struct stat st;
  ASSERT_EQ(stat((m_business + "/Reconcile").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The lines now belong to 1115; a rebuild moves the balances with them.
  LTestJobWaiter waiter;
  EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
  EXPECT_EQ(Field("1115", "TotalBalance"), 12345 - 99);
  EXPECT_EQ(Field("1110", "TotalBalance"), 0);
  ExpectLedgerInvariants();
}

TEST_F(LAccountJobsTest, RenumberingReportsWhatItCouldNotDo) {
  Post("2024-03-07", "GJ1", "1110", "4110", 500);
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{LShortString("2024-03-07"), LShortString("GJ1"), 500}}));
  ASSERT_TRUE(AppendReconciliation(Data(), "1115", {{LShortString("2024-01-02"), LShortString("GJ0"), 7}}));
  const std::string oldFile = LTestReadFile(m_business + "/Reconcile/1110.csv");
  const std::string newFile = LTestReadFile(m_business + "/Reconcile/1115.csv");
  ASSERT_EQ(mkdir(DayFile("2024-03-08").c_str(), 0700), 0);  // a day file that cannot be rewritten

  std::vector<std::string> failed;
  EXPECT_EQ(Renumber("1110", "1115", &failed), kAccountJobFailed);
  ASSERT_EQ(failed.size(), 2u);
  EXPECT_EQ(failed[0], LTestRealPath(m_business) + "/Ledger/2024-03-08.csv");
  EXPECT_EQ(failed[1], LTestRealPath(m_business) + "/Reconcile/1110.csv");
  // Every other file was still done; the existing reconciliation file of 1115 is left alone.
  EXPECT_NE(LTestReadFile(DayFile("2024-03-07")).find("\"1115\""), std::string::npos);
  EXPECT_EQ(LTestReadFile(m_business + "/Reconcile/1110.csv"), oldFile);
  EXPECT_EQ(LTestReadFile(m_business + "/Reconcile/1115.csv"), newFile);

  for (const auto& [from, to] : std::vector<std::pair<const char*, const char*>>{{"", "1115"}, {"1110", ""},
                                                                                 {"1110", "1110"}, {"1110", "11 5"}}) {
    SCOPED_TRACE(std::string(from) + " -> " + to);
    EXPECT_EQ(Renumber(from, to), kAccountJobFailed);
  }
}

// ---- A process killed while it posts ----------------------------------------------------------
//
// A posting appends all its lines in one write and moves the balances afterwards, one locked
// record change per line. A kill can therefore never leave part of a transaction in a day file,
// but it can leave the balances of the transaction it was posting partly moved; the balance
// rebuild puts them right from the day files.

namespace {

// Runs the crash poster and kills it with SIGKILL once it has reported `posted` postings (or lets
// it kill itself). Returns the references it reported.
std::set<std::string> RunCrashPoster(const std::vector<std::string>& argv, size_t posted) {
  std::set<std::string> references;
  int out[2];
  if (pipe(out) != 0) return references;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    close(out[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  std::string pending;
  char buffer[512];
  while (posted == 0 || references.size() < posted) {
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      references.insert(pending.substr(0, end));
  }
  if (posted) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  return references;
}

}  // namespace

TEST_F(LAccountJobsTest, AProcessKilledWhilePostingLeavesWholeTransactionsAndRebuildableBalances) {
  struct Case {
    std::vector<std::string> args;
    size_t killAfter;  // 0: the poster kills itself
  } cases[] = {
      {{"stop-at", "reference"}, 0}, {{"stop-at", "lines"}, 0}, {{"stop-at", "balances"}, 0},
      {{"loop"}, 1},                 {{"loop"}, 4},             {{"loop"}, 9},
  };
  std::set<std::string> reported;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") + " " + std::to_string(c.killAfter));
    std::vector<std::string> argv = {LTestHelperPath("ledger_crash_poster"), m_business};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::set<std::string> references = RunCrashPoster(argv, c.killAfter);
    EXPECT_GE(references.size(), c.killAfter ? c.killAfter : 3);
    reported.insert(references.begin(), references.end());

    // The next open: every transaction in the day files is whole, and none reported is missing.
    LProfile reopened;
    ASSERT_TRUE(reopened.Open(Data()));
    std::map<std::string, std::pair<int, int64_t>> byReference;
    LLedgerReader reader;
    for (bool more = reader.Open(reopened, "", ""); more; more = reader.Next()) {
      auto& [count, sum] = byReference[reader.Line().reference.c_str()];
      ++count;
      sum += reader.Line().amount;
    }
    EXPECT_EQ(reader.MalformedLineCount(), 0u);
    for (const auto& [reference, lines] : byReference) {
      EXPECT_EQ(lines.first, 6) << reference;
      EXPECT_EQ(lines.second, 0) << reference;
    }
    for (const std::string& reference : reported) EXPECT_EQ(byReference.count(reference), 1u) << reference;

    LRecalculateAccountsArgs args;
    args.business = &reopened;
    LTestJobWaiter waiter;
    EXPECT_EQ(RebuildAccountBalances(waiter, args), kAccountJobDone);
    ExpectLedgerInvariants();
  }
}

// A rebuild in one process while another posts: without the books lock a posting that falls
// between the rebuild's reading and its writing is lost from the balances, or counted twice.
TEST_F(LAccountJobsTest, RebuildsWhileAnotherProcessPostsLeaveEveryBalanceRight) {
  constexpr int kPostings = 300;
  auto lines = [&] {
    int count = 0;
    for (const char* date : {"2024-03-07", "2024-03-08"}) {
      const std::string day = DayFile(date);
      const std::string text = LTestExists(day) ? LTestReadFile(day) : std::string();
      count += static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }
    return count;
  };
  std::atomic<bool> done{false};
  int status = -1;
  std::thread poster([&] {
    // Two day files, so the postings do not wait for a day file that the rebuild is reading.
    status = LTestRun({LTestHelperPath("ledger_poster"), m_business, std::to_string(kPostings), "3", "2"});
    done = true;
  });
  std::vector<int> seenAtRebuild;
  for (int threshold : {4 * 60, 4 * 180}) {
    while (!done && lines() < threshold) std::this_thread::yield();
    seenAtRebuild.push_back(lines());
    // The rebuild pauses between its reading and its writing (when it reports half its progress),
    // so postings would fall into that gap if nothing kept them out.
    struct LPausingRebuild : LTestJobWaiter {
      void SetProgress(double fraction) override {
        LTestJobWaiter::SetProgress(fraction);
        if (fraction != 0.5) return;
        timespec pause{0, 300000000};
        nanosleep(&pause, nullptr);
      }
    } waiter;
    EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
    EXPECT_TRUE(waiter.m_errors.empty());
  }
  poster.join();
  EXPECT_EQ(status, 0);
  // Both rebuilds ran while the postings went on.
  EXPECT_LT(seenAtRebuild[1], 4 * kPostings);
  EXPECT_EQ(ExpectLedgerInvariants(), 4u * kPostings);
  EXPECT_EQ(Field("1110", "TotalBalance"), 3 * (kPostings * (kPostings + 1) / 2));
  EXPECT_EQ(Field("2100", "TotalBalance"), -3 * kPostings);
}

namespace {

// Ends the process (as a kill would) at its n-th status or progress report: a renumbering reports
// before and after each day file and after the reconciliation file.
class LDyingWaiter : public LTestJobWaiter {
 public:
  explicit LDyingWaiter(int dieAt) : m_dieAt(dieAt) {}
  void SetStatusText(const char* text, int line) override {
    Count();
    LTestJobWaiter::SetStatusText(text, line);
  }
  void SetProgress(double) override { Count(); }

 private:
  void Count() {
    if (++m_calls == m_dieAt) _exit(77);
  }
  int m_dieAt;
  int m_calls = 0;
};

}  // namespace

// The number change is not one store step: it rewrites the day files one by one. A process killed
// before or after any of them leaves every transaction whole, and the change run again finishes
// it: every line of the account carries the new number, the reconciliation file has moved, and
// the rebuilt balances are what they were under the old number.
TEST_F(LAccountJobsTest, ARenumberingKilledAnywhereIsFinishedByRunningItAgain) {
  AddAccount("1115", "New bank", 1);
  Post("2024-03-07", "GJ1", "1110", "4110", 12345);
  Post("2024-03-08", "GJ2", "6110", "2100", 10);
  Post("2024-04-02", "GJ3", "6110", "1110", 99);
  Post("2024-05-01", "GJ4", "1110", "6110", 7);
  ASSERT_TRUE(AppendReconciliation(Data(), "1110", {{LShortString("2024-03-07"), LShortString("GJ1"), 12345}}));
  const std::string before = m_business + ".before";
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, before}), 0);
  // Before and after each of the four day files, and after the reconciliation file.
  for (int dieAt = 1; dieAt <= 9; ++dieAt) {
    SCOPED_TRACE(dieAt);
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", before, m_business}), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LProfile profile;
      if (!profile.Open(Data())) _exit(2);
      LChangeAccountNumberArgs args;
      args.oldNumber = "1110";
      args.newNumber = "1115";
      args.business = &profile;
      LDyingWaiter waiter(dieAt);
      _exit(ChangeLedgerAccountNumber(waiter, args) == kAccountJobDone ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 77);

    EXPECT_EQ(Renumber("1110", "1115"), kAccountJobDone);
    for (const char* day : {"2024-03-07", "2024-04-02", "2024-05-01"}) {
      const std::string text = LTestReadFile(DayFile(day));
      EXPECT_EQ(text.find("\"1110\""), std::string::npos) << day;
      EXPECT_NE(text.find("\"1115\""), std::string::npos) << day;
    }
    EXPECT_FALSE(LTestExists(m_business + "/Reconcile/1110.csv"));
    EXPECT_TRUE(IsLedgerLineReconciled(Data(), "1115", "2024-03-07", "GJ1", 12345));
    LTestJobWaiter waiter;
    EXPECT_EQ(Rebuild(waiter), kAccountJobDone);
    EXPECT_EQ(Field("1115", "TotalBalance"), 12345 - 99 + 7);
    EXPECT_EQ(Field("1110", "TotalBalance"), 0);
    ExpectLedgerInvariants();
  }
}
