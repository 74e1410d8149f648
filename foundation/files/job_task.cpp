// Progress tasks that run one job function, and the business-folder copy task.
#include "foundation/files/job_task.h"

#include "foundation/files/folder_tree.h"

bool LJobTask::Work() {
  result = m_job ? m_job(this, m_arguments) : 2;
  return true;
}

bool LCopyFolderTask::Work() {
  StartIndeterminate();
  SetStatusText("Copy folder...", 0);
  result = LCopyBusinessFolder(this, m_source, m_destination);
  return true;
}
