#pragma once
// Progress tasks that run one job function: the task itself is the job's wait handler, the job
// gets a pointer to its arguments, and its int result is kept in the task's result. The folder
// copy of a business is one such task; the tax rename, currency rescale, stock synchronisation,
// stock quantity upload, stock location request and supplier order search jobs are started the
// same way with LJobTask. Main thread only, like every progress task.

#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"

// A job run inside a progress task: reports and cancel through waitHandler; returns the result the
// task keeps (0 something was made, 1 stopped by the user, 2 nothing to do or failed).
using LTaskJob = int (*)(LWaitHandler* waitHandler, void* arguments);

class LJobTask : public LProgressTask {
 public:
  // arguments are not owned and must outlive the run.
  LJobTask(const char* title, LTaskJob job, void* arguments)
      : LProgressTask(title), m_job(job), m_arguments(arguments) {}

  // Calls the job once with the task as wait handler, keeps its result and reports true.
  bool Work() override;

 private:
  LTaskJob m_job;
  void* m_arguments;
};

// Copies a business folder with all its sub-folders (LCopyBusinessFolder) inside a progress task:
// the bar runs indeterminate, status line 0 shows "Copy folder...", line 1 the folder being copied.
class LCopyFolderTask : public LProgressTask {
 public:
  LCopyFolderTask(const char* title, const char* source, const char* destination)
      : LProgressTask(title), m_source(source), m_destination(destination) {}

  bool Work() override;

 private:
  LShortString m_source;
  LShortString m_destination;
};
