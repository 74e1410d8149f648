#pragma once
// Test support for the CSV imports: the sales documents business (accounts, two tax rates, the
// customers Acme and Bolt, the managed items WIDGET and GADGET), files written by python3's csv
// module, and a waiter that keeps what the import showed and cancels on cue.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "foundation/threads/wait_handler.h"
#include "imports/csv_import.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "tests/support/temp_folder.h"

class LImportWaiter : public LWaitHandler {
 public:
  explicit LImportWaiter(int cancelAt = 0) : m_cancelAt(cancelAt) {}
  bool Idle() override { return m_cancelAt > 0 && ++m_asked >= m_cancelAt; }
  int Sleep(unsigned) override { return 0; }
  int WaitForDescriptor(int, int) override { return 2; }
  int WaitForDescriptors(LDescriptorSet&, int) override { return 2; }
  void SetStatusText(const char* text, int line) override { status.push_back(std::to_string(line) + ":" + text); }
  std::vector<std::string> status;

 private:
  int m_cancelAt;
  int m_asked = 0;
};

class LCsvImportTest : public LSalesDocumentsTest {
 protected:
  static constexpr const char* kPython = "/usr/bin/python3";
  // A file outside the business folder, kept until the test ends.
  std::string PathOf(const std::string& name) {
    const std::string folder = LTestHome() + "/csv-" + m_name;
    mkdir(folder.c_str(), 0700);
    return folder + "/" + name;
  }
  void TearDown() override {
    LTestRemoveTree(LTestHome() + "/csv-" + m_name);
    LSalesDocumentsTest::TearDown();
  }

  // Writes rows with python3's csv module (its default dialect: minimal quoting, CR LF) in the
  // encoding given ("utf-8", "utf-8-sig", "latin-1", "utf-16" ...). Cells are passed as JSON.
  std::string WriteWithPython(const std::string& name, const std::vector<std::vector<std::string>>& rows,
                              const std::string& encoding = "utf-8", const std::string& dialect = "excel") {
    std::string json = "[";
    for (size_t r = 0; r < rows.size(); ++r) {
      json += r ? ",[" : "[";
      for (size_t c = 0; c < rows[r].size(); ++c) {
        if (c) json += ",";
        json += "\"";
        for (unsigned char ch : rows[r][c]) {
          if (ch == '"' || ch == '\\') {
            json += '\\';
            json += static_cast<char>(ch);
          } else if (ch < 32) {
            char buffer[8];
            snprintf(buffer, sizeof buffer, "\\u%04x", ch);
            json += buffer;
          } else {
            json += static_cast<char>(ch);
          }
        }
        json += "\"";
      }
      json += "]";
    }
    json += "]";
    const std::string path = PathOf(name);
    const std::string script =
        "import csv, json, sys\n"
        "rows = json.loads(sys.stdin.read())\n"
        "with open(sys.argv[1], 'w', newline='', encoding=sys.argv[2]) as f:\n"
        "    csv.writer(f, dialect=sys.argv[3]).writerows(rows)\n";
    std::string out;
    EXPECT_EQ(LTestRun({kPython, "-c", script, path, encoding, dialect}, &out, json), 0) << out;
    return path;
  }

  // Reads a CSV file with python3's csv module; the rows as JSON lines back, one per row.
  std::vector<std::vector<std::string>> ReadWithPython(const std::string& path) {
    const std::string script =
        "import csv, sys\n"
        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
        "    for row in csv.reader(f):\n"
        "        sys.stdout.write('\\x1e'.join(row) + '\\x1d')\n";
    std::string out;
    EXPECT_EQ(LTestRun({kPython, "-c", script, path}, &out), 0) << out;
    std::vector<std::vector<std::string>> rows;
    size_t start = 0;
    while (start < out.size()) {
      size_t end = out.find('\x1d', start);
      if (end == std::string::npos) break;
      std::vector<std::string> cells;
      std::string line = out.substr(start, end - start);
      size_t s = 0;
      for (;;) {
        size_t e = line.find('\x1e', s);
        cells.push_back(line.substr(s, e == std::string::npos ? std::string::npos : e - s));
        if (e == std::string::npos) break;
        s = e + 1;
      }
      rows.push_back(cells);
      start = end + 1;
    }
    return rows;
  }

  // Assigns field i to column i for every field of the target (the file's columns in field order).
  static void AssignInOrder(LCsvImportTarget& target) {
    for (int i = 0; i < target.FieldCount(); ++i) target.Assign(i, i);
  }

  // Runs target over the file with its columns in field order (each test's files are written so).
  void ImportInFieldOrder(LCsvImportTarget& target, const std::string& path) {
    AssignInOrder(target);
    target.SetFilePath(path.c_str());
    LImportWaiter waiter;
    ASSERT_EQ(target.RunImport(waiter), 0);
  }

  static std::vector<std::string> Log(const LCsvImportTarget& target) {
    std::vector<std::string> out;
    for (uint64_t i = 0; i < target.ResultLog().Count(); ++i) out.emplace_back(target.ResultLog()[i]);
    return out;
  }
};
