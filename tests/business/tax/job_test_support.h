#pragma once
// Test support for the document jobs: a waiter that cancels at a chosen Idle call and keeps the
// status texts and errors, and a snapshot of every record file of a business.
#include <dirent.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/threads/wait_handler.h"
#include "tests/support/temp_folder.h"

class LTestJobWaiter : public LBlockingWaitHandler {
 public:
  // cancelAt: the Idle call (from 1) that first reports cancellation; 0 never.
  explicit LTestJobWaiter(int cancelAt = 0) : m_cancelAt(cancelAt) {}
  bool Idle() override {
    ++m_idleCalls;
    return m_cancelAt > 0 && m_idleCalls >= m_cancelAt;
  }
  void SetStatusText(const char* text, int line) override { m_status.push_back(std::to_string(line) + ":" + text); }
  void ReportError(const char* text) override { m_errors.push_back(text); }
  int m_cancelAt;
  int m_idleCalls = 0;
  std::vector<std::string> m_status;
  std::vector<std::string> m_errors;
};

// Table/record -> file content of every record file in the business's table folders.
inline std::map<std::string, std::string> LTestSnapshotRecords(const std::string& business) {
  std::map<std::string, std::string> files;
  DIR* top = opendir(business.c_str());
  if (!top) return files;
  while (dirent* table = readdir(top)) {
    if (table->d_name[0] == '.') continue;
    std::string folder = business + "/" + table->d_name;
    DIR* inner = opendir(folder.c_str());
    if (!inner) continue;
    while (dirent* file = readdir(inner)) {
      if (file->d_name[0] == '.') continue;
      files[std::string(table->d_name) + "/" + file->d_name] = LTestReadFile(folder + "/" + file->d_name);
    }
    closedir(inner);
  }
  closedir(top);
  return files;
}
