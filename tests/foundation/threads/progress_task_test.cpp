/*
 * Drives a progress task through LProgressTask::Run with a recording runner where a window layer
 * would be. The runner lends the task its host for the length of Work, so Work's cancel checks and
 * reports end up in one ordered list that the test compares. The installed runner is state shared
 * by the whole program, so each test sets it before Run, and the runner must outlive its
 * installation.
 */
#include "foundation/threads/progress_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A headless stand-in for the window layer: records what the task shows and cancels on request.
class ProgressTaskRecordingHost : public LProgressTaskHost {
 public:
  bool Idle() override { return cancel; }
  int Sleep(unsigned) override { return cancel ? 1 : 0; }
  // Answers at once without looking at the descriptor: 1 for a cancel, else 2 as after a time-out.
  int WaitForDescriptor(int, int) override { return cancel ? 1 : 2; }
  int WaitForDescriptors(LDescriptorSet&, int) override { return cancel ? 1 : 2; }
  void ReportError(const char* text) override { shown.push_back(std::string("error:") + text); }
  void SetStatusText(const char* text, int line) override { shown.push_back(std::to_string(line) + ":" + text); }
  void SetProgress(double fraction) override { shown.push_back("progress:" + std::to_string(fraction)); }
  bool cancel = false;
  std::vector<std::string> shown;
};

class RecordingRunner : public LProgressTaskRunner {
 public:
  bool RunTask(LProgressTask* task, void*) override {
    titles.push_back(task->Title());
    task->SetHost(&host);
    bool answer = task->Work();
    // Detached again so that the task keeps no pointer to a host that goes away with the runner.
    task->SetHost(nullptr);
    return answer;
  }
  ProgressTaskRecordingHost host;
  std::vector<std::string> titles;
};

class CountingTask : public LProgressTask {
 public:
  CountingTask() : LProgressTask("Renumbering accounts") {}
  bool Work() override {
    ++works;
    for (int i = 0; i < 3; ++i) {
      // Asked before each step, so a cancel that is already set ends the work before anything is
      // reported.
      if (Idle()) {
        result = 1;
        return false;
      }
      FormatStatusText(this, 0, "Account %d", i + 1);
      // Quarters are exact in binary, so the recorded texts are exactly 0.250000, 0.500000 and
      // 0.750000.
      SetProgress((i + 1) / 4.0);
    }
    result = 0;
    return true;
  }
  int works = 0;
};

}  // namespace

TEST(LProgressTask, WithoutAWindowLayerRunReportsNoWindow) {
  LSetProgressTaskRunner(nullptr);
  CountingTask task;
  EXPECT_FALSE(LProgressTask::Run(&task, nullptr));
  EXPECT_EQ(task.works, 0);
  // Work was not called and would only store 0 or 1, so 2 can't come from it.
  EXPECT_EQ(task.result, 2);
  // Outside a run the task never cancels and its reports go nowhere.
  EXPECT_FALSE(task.Idle());
  task.ReportError("dropped");
}

TEST(LProgressTask, RunnerRunsTheWorkOnceAndTheTaskReportsThroughItsHost) {
  RecordingRunner runner;
  LSetProgressTaskRunner(&runner);
  CountingTask task;
  task.SetConfirmCancelText("Stop renumbering?");
  EXPECT_TRUE(LProgressTask::Run(&task, nullptr));
  EXPECT_EQ(task.works, 1);
  EXPECT_EQ(task.result, 0);
  EXPECT_STREQ(task.ConfirmCancelText(), "Stop renumbering?");
  EXPECT_EQ(runner.titles, (std::vector<std::string>{"Renumbering accounts"}));
  EXPECT_EQ(runner.host.shown, (std::vector<std::string>{"0:Account 1", "progress:0.250000", "0:Account 2",
                                                         "progress:0.500000", "0:Account 3", "progress:0.750000"}));

  runner.host.cancel = true;
  CountingTask cancelled;
  EXPECT_FALSE(LProgressTask::Run(&cancelled, nullptr));
  EXPECT_EQ(cancelled.result, 1);
  // The runner is a local object; the shared pointer must be cleared before it is destroyed.
  LSetProgressTaskRunner(nullptr);
}
