#pragma once
// A fixture for record store tests: a table folder of the test's own, a short lock time-out (so
// that a lock that is never granted costs a fifth of a second), and helpers that look at the
// table's files directly.

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_io.h"
#include "tests/support/temp_folder.h"

// The record store's peer program beside the test programs. (LTestHelperPath in the shared test
// support is compiled without the helper folder; this header is compiled into the test program,
// which is given it.)
inline std::string LRecordPeerPath() {
#ifdef QM_HELPER_DIR
  return std::string(QM_HELPER_DIR) + "/record_store_peer";
#else
  return LTestHelperPath("record_store_peer");
#endif
}

// The record files the store opened for reading since the count was last set, while
// LTestCountingOpen stands in the store's open (LRecordFileCallTable().open).
inline int& LTestRecordReads() {
  static int reads = 0;
  return reads;
}

inline int LTestCountingOpen(const char* path, int flags, mode_t mode) {
  const size_t length = strlen(path);
  if ((flags & O_ACCMODE) == O_RDONLY && length > 4 && strcmp(path + length - 4, ".dat") == 0) ++LTestRecordReads();
  return open(path, flags | O_CLOEXEC, mode);
}

class LRecordStoreTest : public LTempFolderTest {
 protected:
  static constexpr int kShortLockTimeoutMs = 200;

  void SetUp() override {
    LTempFolderTest::SetUp();
    LSetRecordLockTimeout(kShortLockTimeoutMs);
    ASSERT_TRUE(LOpenTable(m_table, Folder().c_str(), "Customers", "ID"));
  }
  void TearDown() override {
    LResetRecordFileCalls();
    LSetRecordLockTimeout(10000);
    LTempFolderTest::TearDown();
  }

  const char* Table() const { return m_table.c_str(); }
  std::string FileOf(const std::string& name) const { return std::string(m_table.c_str()) + "/" + name; }
  std::string Read(const std::string& name) const { return LTestReadFile(FileOf(name)); }
  void Write(const std::string& name, const std::string& bytes) const { LTestWriteFile(FileOf(name), bytes); }

  // The names in the table folder, sorted, without "." and "..".
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    if (DIR* dir = opendir(m_table.c_str())) {
      while (dirent* e = readdir(dir)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
      }
      closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Holds a lock on a record file from another descriptor (flock locks of two descriptors
  // conflict in one process too); released by the destructor.
  struct LHeldLock {
    int fd = -1;
    LHeldLock(const std::string& path, int operation) {
      fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0 && flock(fd, operation | LOCK_NB) != 0) {
        close(fd);
        fd = -1;
      }
    }
    ~LHeldLock() {
      if (fd >= 0) close(fd);
    }
  };

  LShortString m_table;
};
