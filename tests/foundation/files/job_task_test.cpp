// Job tasks run through a headless runner in place of the window layer: the folder copy task shows
// its status lines, copies the tree and keeps the copy's result, also when cancelled.
#include "foundation/files/job_task.h"

#include <string>
#include <vector>

#include "foundation/files/file_ops.h"
#include "tests/support/temp_folder.h"

namespace {

class JobTaskRecordingHost : public LProgressTaskHost {
 public:
  bool Idle() override { return ++idleCalls == cancelAt; }
  int Sleep(unsigned) override { return 0; }
  int WaitForDescriptor(int, int) override { return 2; }
  int WaitForDescriptors(LDescriptorSet&, int) override { return 2; }
  // Status texts and the indeterminate call go into the same list, so tests can check their order.
  void SetStatusText(const char* text, int line) override { shown.push_back(std::to_string(line) + ":" + text); }
  void StartIndeterminate() override { shown.push_back("indeterminate"); }
  int cancelAt = 0;
  int idleCalls = 0;
  std::vector<std::string> shown;
};

class HeadlessRunner : public LProgressTaskRunner {
 public:
  // The runner is registered for the whole process while this object lives, so only one should
  // exist at a time. The destructor takes it out again before its host is gone.
  HeadlessRunner() { LSetProgressTaskRunner(this); }
  ~HeadlessRunner() { LSetProgressTaskRunner(nullptr); }
  bool RunTask(LProgressTask* task, void*) override {
    // Work runs on the calling thread and reports through the host, so the host must be set first;
    // clearing it afterwards leaves the task with no pointer into this runner.
    task->SetHost(&host);
    bool answer = task->Work();
    task->SetHost(nullptr);
    return answer;
  }
  JobTaskRecordingHost host;
};

class JobTaskTest : public LTempFolderTest {};

TEST_F(JobTaskTest, CopyFolderTaskCopiesAndShowsItsLines) {
  ASSERT_TRUE(LCreateFolderPath(PathOf("Shared/Customers").c_str()));
  LTestWriteFile(PathOf("Shared/Customers/1.dat"), "record");
  HeadlessRunner runner;
  LCopyFolderTask task("Backup", PathOf("Shared").c_str(), PathOf("Backup/Shared").c_str());
  ASSERT_TRUE(LProgressTask::Run(&task, nullptr));
  EXPECT_EQ(task.result, 0);
  EXPECT_EQ(LTestReadFile(PathOf("Backup/Shared/Customers/1.dat")), "record");
  ASSERT_GE(runner.host.shown.size(), 3u);
  EXPECT_EQ(runner.host.shown[0], "indeterminate");
  EXPECT_EQ(runner.host.shown[1], "0:Copy folder...");
  EXPECT_EQ(runner.host.shown[2], "1:Shared");
}

TEST_F(JobTaskTest, CancelledCopyKeepsResultOne) {
  ASSERT_TRUE(LCreateFolderPath(PathOf("Shared/Customers").c_str()));
  HeadlessRunner runner;
  runner.host.cancelAt = 1;
  LCopyFolderTask task("Backup", PathOf("Shared").c_str(), PathOf("Copy").c_str());
  // Run answers true although the copy was cancelled: only result tells the outcome. Customers is
  // the sole entry of Shared, and Idle is asked before it is made.
  EXPECT_TRUE(LProgressTask::Run(&task, nullptr));
  EXPECT_EQ(task.result, 1);
  EXPECT_FALSE(LDirectoryExists(PathOf("Copy/Customers").c_str()));
}

int CountingJob(LWaitHandler* waitHandler, void* arguments) {
  waitHandler->SetStatusText("working", 1);
  // The pointer is the one handed to LJobTask, here the test's own calls counter.
  ++*static_cast<int*>(arguments);
  return 0;
}

TEST_F(JobTaskTest, JobTaskCallsItsJobOnceAndKeepsTheResult) {
  HeadlessRunner runner;
  int calls = 0;
  LJobTask task("Rename tax", CountingJob, &calls);
  // The result starts at 2, so a job that has not run does not look like a success. The task with
  // no job below keeps this 2 even though Run returns true.
  EXPECT_EQ(task.result, 2);
  EXPECT_TRUE(LProgressTask::Run(&task, nullptr));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(task.result, 0);
  EXPECT_EQ(runner.host.shown, (std::vector<std::string>{"1:working"}));
  LJobTask none("Nothing", nullptr, nullptr);
  EXPECT_TRUE(LProgressTask::Run(&none, nullptr));
  EXPECT_EQ(none.result, 2);
}

TEST_F(JobTaskTest, WithoutAWindowLayerNothingRuns) {
  LSetProgressTaskRunner(nullptr);
  int calls = 0;
  LJobTask task("Rename tax", CountingJob, &calls);
  EXPECT_FALSE(LProgressTask::Run(&task, nullptr));
  EXPECT_EQ(calls, 0);
}

}  // namespace
