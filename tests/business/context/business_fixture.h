#pragma once
// Test support for business tests: the Shared data folder of the test HOME, and a fresh business
// under its MultiBus folder for each test (removed afterwards), with helpers to write Misc records.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "foundation/files/data_folders.h"
#include "tests/support/temp_folder.h"

inline std::string LTestRealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

inline bool LTestIsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

inline bool LTestExists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class LBusinessTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    m_shared = LGetSharedFolderCached();
    ASSERT_FALSE(m_shared.empty());
    m_multiBus = m_shared + "/MultiBus";
    mkdir(m_multiBus.c_str(), 0700);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : m_name) {
      if (c == '/') c = '_';
    }
    m_business = m_multiBus + "/" + m_name;
    LTestRemoveTree(m_business);
    ASSERT_EQ(mkdir(m_business.c_str(), 0700), 0);
  }
  void TearDown() override {
    LTestRemoveTree(m_business);
    LTempFolderTest::TearDown();
  }
  // Writes a Misc record file of a business folder as raw record text ("Name=value&...").
  static void WriteMisc(const std::string& business, const std::string& record, const std::string& text) {
    mkdir(business.c_str(), 0700);
    mkdir((business + "/Misc").c_str(), 0700);
    LTestWriteFile(business + "/Misc/" + record + ".dat", text);
  }

  std::string m_shared;
  std::string m_multiBus;
  std::string m_name;
  std::string m_business;
};
