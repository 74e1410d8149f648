#pragma once
// Test support: every test program runs in a private temporary HOME (with the XDG folders inside
// it), and LTempFolderTest gives each test a fresh folder of its own, removed afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The per-process temporary HOME set up before any test runs.
const std::string& LTestHome();

// Removes a folder tree (used by the fixtures; tests may call it too).
void LTestRemoveTree(const std::string& path);

// Writes bytes to a file, creating or replacing it; fails the test on error.
void LTestWriteFile(const std::string& path, const std::string& bytes);
// Reads a whole file; an unreadable file reads as "".
std::string LTestReadFile(const std::string& path);

// Runs an argument vector (no shell), returns its exit status (or -1) and its standard output.
int LTestRun(const std::vector<std::string>& argv, std::string* out = nullptr, const std::string& input = "");

// Runs the argument vectors at once, each in a process of its own, writes goFile once all have
// started (helpers wait for it, so their work overlaps), and returns their exit statuses in order.
std::vector<int> LTestRunAtOnce(const std::vector<std::vector<std::string>>& argvs, const std::string& goFile);

// Path of a helper program built from tests/helpers/.
std::string LTestHelperPath(const char* name);

class LTempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The test's own folder, without a trailing slash.
  const std::string& Folder() const { return m_folder; }
  std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }

 private:
  std::string m_folder;
};
