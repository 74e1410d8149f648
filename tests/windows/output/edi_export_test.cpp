// The EDI X12 invoice export: every file written is parsed by node-x12 in strict mode and its
// segments, control numbers and counts are checked; invoices without lines, with many lines, with
// separators and line breaks in their texts, terms 0 and 2 and three currency digits; hostile
// identifiers refused at the dialog's fields; the invoice list's command with its panels and its
// one overwrite question; a missing invoice, a vanished folder and a full disk.
#include "windows/output/edi_export.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "foundation/files/file_ops.h"
#include "foundation/settings/settings_store.h"
#include "platform/views/controls.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/small_disk.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {

const std::string kParser = std::string(QM_SOURCE_DIR) + "/tests/output/x12/parse_x12.js";

// One parsed file: the transaction's segments as tag and elements, and the envelope.
struct Parsed {
  std::string error;
  std::vector<std::string> isa, iea, gs, ge, st, se;
  std::vector<std::vector<std::string>> segments;
  int groups = 0;
};

class EdiExportTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler([](LWindowPeer*) { ADD_FAILURE() << "a modal window ran with no scripted step"; });
    m_out = PathOf("out");
    ASSERT_EQ(0, mkdir(m_out.c_str(), 0700));
    m_partners.senderQualifier = "ZZ";
    m_partners.senderId = "HARBOURLANE";
    m_partners.receiverQualifier = "01";
    m_partners.receiverId = "123456789";
    m_partners.applicationSenderCode = "HLS";
    m_partners.applicationReceiverCode = "BUYER";
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LLayoutTest::TearDown();
  }

  // Runs node-x12 on the files; one Parsed per file.
  std::vector<Parsed> Parse(const std::vector<std::string>& paths) {
    std::vector<std::string> argv = {"/usr/bin/node", kParser};
    argv.insert(argv.end(), paths.begin(), paths.end());
    std::string out;
    LTestRun(argv, &out);
    std::vector<Parsed> parsed;
    Parsed current;
    size_t start = 0;
    while (start < out.size()) {
      size_t stop = out.find('\n', start);
      if (stop == std::string::npos) stop = out.size();
      const std::string line = out.substr(start, stop - start);
      start = stop + 1;
      if (line.rfind("FILE ", 0) == 0) {
        current = Parsed();
      } else if (line.rfind("ERROR ", 0) == 0) {
        current.error = line.substr(6);
      } else if (line == "END") {
        parsed.push_back(current);
      } else {
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t at; (at = line.find('\x1f', from)) != std::string::npos; from = at + 1)
          fields.push_back(line.substr(from, at - from));
        fields.push_back(line.substr(from));
        const std::string tag = fields[0];
        std::vector<std::string> elements(fields.begin() + 1, fields.end());
        if (tag == "ISA") current.isa = elements;
        else if (tag == "GS") { current.gs = elements; ++current.groups; }
        else if (tag == "GE") current.ge = elements;
        else if (tag == "ST") current.st = elements;
        else if (tag == "SE") current.se = elements;
        else if (tag == "IEA") current.iea = elements;
        else current.segments.push_back(fields);
      }
    }
    EXPECT_EQ(parsed.size(), paths.size()) << out;
    return parsed;
  }

  Parsed ExportAndParse(const char* number, const std::string& name) {
    const std::string path = m_out + "/" + name;
    std::string error;
    EXPECT_TRUE(LExportInvoiceEdiFile(m_profile, number, m_partners, path.c_str(), &error)) << error;
    struct stat st;
    EXPECT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<Parsed> parsed = Parse({path});
    return parsed.empty() ? Parsed{} : parsed.front();
  }

  static std::vector<std::vector<std::string>> Tagged(const Parsed& p, const char* tag) {
    std::vector<std::vector<std::string>> out;
    for (const auto& s : p.segments)
      if (s[0] == tag) out.push_back(s);
    return out;
  }

  LHeadlessBackend* m_backend = nullptr;
  std::string m_out;
  LEdiPartners m_partners;
};

TEST_F(EdiExportTest, EveryInvoiceParsesStrictlyWithItsEnvelopeCountsAndLinesInOrder) {
  WriteInvoice("INV-1", {{"Date", "2026-03-02"}, {"Total", "5000"}, {"CustomerPO", "PO-77"}, {"PaymentTerms", "2"},
                         {"PaymentTermsDays", "14"}},
               {{"Oak board", 2, 2500, "OAK-2"}, {"Pine board", 1.5, 1999, "PINE"}, {"Glue", 3, 125, "GLUE"}});
  std::vector<Line> many;
  for (int i = 1; i <= 60; ++i) many.push_back({"Line " + std::to_string(i), 1, 100 * i, "C" + std::to_string(i)});
  WriteInvoice("INV-2", {{"Date", "2026-03-03"}, {"Total", "183000"}, {"PaymentTerms", "0"}}, many);
  WriteInvoice("INV-3", {{"Date", "2026-03-04"}, {"Total", "0"}}, {});
  WriteInvoice("INV-4", {{"Date", "2026-03-05"}, {"Total", "999"}},
               {{"Bolts * 10 ~ nuts > washers\r\nsecond line\tand a tab", 1, 999, "B*~>\n1"}});

  const Parsed one = ExportAndParse("INV-1", "one.txt");
  ASSERT_EQ(one.error, "");
  // A fixed-width ISA: blanks in ISA02 and ISA04, padded identifiers, a six-digit date.
  ASSERT_EQ(one.isa.size(), 16u);
  EXPECT_EQ(one.isa[1], std::string(10, ' '));
  EXPECT_EQ(one.isa[3], std::string(10, ' '));
  EXPECT_EQ(one.isa[5], "HARBOURLANE    ");
  EXPECT_EQ(one.isa[7], "123456789      ");
  EXPECT_EQ(one.isa[8].size(), 6u);
  EXPECT_EQ(one.isa[11], "00401");
  EXPECT_EQ(one.gs[0], "IN");
  EXPECT_EQ(one.gs[7], "004010");
  EXPECT_EQ(one.st[0], "810");
  // SE01 counts ST to SE; the trailers match their headers (node-x12 checked both in strict mode).
  EXPECT_EQ(std::stoi(one.se[0]), static_cast<int>(one.segments.size()) + 2);
  EXPECT_EQ(one.se[1], one.st[1]);
  EXPECT_EQ(one.ge[1], one.gs[5]);
  EXPECT_EQ(one.iea[0], "1");
  // The BIG: invoice date, number and order number; the lines in line order with exact prices.
  const auto big = Tagged(one, "BIG");
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0][1], "20260302");
  EXPECT_EQ(big[0][2], "INV-1");
  EXPECT_EQ(big[0][4], "PO-77");
  const auto lines = Tagged(one, "IT1");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (std::vector<std::string>{"IT1", "OAK-2", "2.00", "UN", "25.00"}));
  EXPECT_EQ(lines[1], (std::vector<std::string>{"IT1", "PINE", "1.50", "UN", "19.99"}));
  EXPECT_EQ(lines[2], (std::vector<std::string>{"IT1", "GLUE", "3.00", "UN", "1.25"}));
  EXPECT_EQ(Tagged(one, "PID")[0].back(), "Oak board");
  // The due date is the invoice's: its date plus its 14 days.
  const auto terms = Tagged(one, "ITD");
  ASSERT_EQ(terms.size(), 1u);
  EXPECT_EQ(terms[0][6], "20260316");
  EXPECT_EQ(terms[0][7], "14");
  EXPECT_EQ(Tagged(one, "TDS")[0][1], "5000");
  // Parties without values are left out; the vendor carries the company name.
  const auto parties = Tagged(one, "N1");
  ASSERT_EQ(parties.size(), 1u);
  EXPECT_EQ(parties[0], (std::vector<std::string>{"N1", "VN", "Harbour Lane Supplies"}));
  EXPECT_TRUE(Tagged(one, "N3").empty());
  EXPECT_TRUE(Tagged(one, "PER").empty());
  EXPECT_TRUE(Tagged(one, "CUR").empty());

  // Many lines, terms 0 (no ITD), no lines at all, and separators and line breaks in the texts.
  const Parsed two = ExportAndParse("INV-2", "two.txt");
  ASSERT_EQ(two.error, "");
  EXPECT_EQ(Tagged(two, "IT1").size(), 60u);
  EXPECT_EQ(Tagged(two, "IT1")[59][4], "60.00");
  EXPECT_TRUE(Tagged(two, "ITD").empty());
  EXPECT_EQ(std::stoi(two.se[0]), static_cast<int>(two.segments.size()) + 2);
  const Parsed three = ExportAndParse("INV-3", "three.txt");
  ASSERT_EQ(three.error, "");
  EXPECT_TRUE(Tagged(three, "IT1").empty());
  EXPECT_EQ(Tagged(three, "TDS")[0][1], "0");
  const Parsed four = ExportAndParse("INV-4", "four.txt");
  ASSERT_EQ(four.error, "");
  EXPECT_EQ(Tagged(four, "IT1").size(), 1u);
  EXPECT_EQ(Tagged(four, "IT1")[0][1], "B    1");
  EXPECT_EQ(Tagged(four, "PID")[0].back(), "Bolts   10   nuts   washers  second line and a tab");

  // Control numbers come from the business's counter, one more for each export, never the number.
  EXPECT_EQ(one.isa[12], "1");  // node-x12 reads ISA13 as a number
  EXPECT_EQ(LTestReadFile(m_out + "/one.txt").substr(90, 9), "000000001");
  EXPECT_EQ(two.isa[12], "2");
  EXPECT_EQ(four.gs[5], "4");
  EXPECT_EQ(four.st[1], "0004");
}

TEST_F(EdiExportTest, ThreeCurrencyDigitsKeepExactPricesAndTotalsInHundredths) {
  SetMisc("Options", {{"CurrencyDigits", "3"}});
  ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  ASSERT_EQ(m_profile.CurrencyDigits(), 3);
  WriteInvoice("K-1", {{"Date", "2026-04-01"}, {"Total", "12346"}}, {{"Dates", 1, 1234, "D"}, {"Figs", 2, 5556, "F"}});
  const Parsed p = ExportAndParse("K-1", "k.txt");
  ASSERT_EQ(p.error, "");
  const auto lines = Tagged(p, "IT1");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0][4], "1.234");
  EXPECT_EQ(lines[1][4], "5.556");
  EXPECT_EQ(Tagged(p, "TDS")[0][1], "1235");  // 12.346 in hundredths, rounded
}

TEST_F(EdiExportTest, AMissingInvoiceOrAnUnwritableFolderIsReportedAndWritesNothing) {
  std::string error;
  EXPECT_FALSE(LExportInvoiceEdiFile(m_profile, "GONE-1", m_partners, (m_out + "/gone.txt").c_str(), &error));
  EXPECT_NE(error.find("GONE-1 no longer exists"), std::string::npos);
  EXPECT_FALSE(LFileExists((m_out + "/gone.txt").c_str()));
  WriteInvoice("INV-9", {{"Date", "2026-03-02"}, {"Total", "100"}}, {{"Nail", 1, 100, "N"}});
  // A folder that vanished before the write (the test runs as any user, so no mode can refuse it).
  const std::string vanished = PathOf("vanished");
  error.clear();
  EXPECT_FALSE(LExportInvoiceEdiFile(m_profile, "INV-9", m_partners, (vanished + "/x.txt").c_str(), &error));
  EXPECT_NE(error.find("could not be written: it or its folder is no longer there."), std::string::npos) << error;
  EXPECT_FALSE(LFileExists(vanished.c_str()));

  // A full disk: the export says so and leaves neither the file nor a temporary one behind.
  const std::string full = PathOf("full");
  ASSERT_EQ(0, mkdir(full.c_str(), 0700));
  const int status = LRunOnSmallDisk(full, 64 * 1024, [&] {
    if (!LFillDisk(full)) return 3;
    std::string why;
    if (LExportInvoiceEdiFile(m_profile, "INV-9", m_partners, (full + "/x.txt").c_str(), &why)) return 4;
    if (why.find("could not be written: the disk is full.") == std::string::npos) {
      fprintf(stderr, "%s\n", why.c_str());
      return 5;
    }
    int entries = 0;
    if (DIR* dir = opendir(full.c_str())) {
      while (struct dirent* entry = readdir(dir))
        entries += strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0;
      closedir(dir);
    }
    return entries == 1 ? 0 : 6;  // the filler alone
  });
  if (status == kLSmallDiskUnavailable) GTEST_SKIP() << "no mount namespace for a small disk";
  EXPECT_EQ(status, 0);
}

// A run of several files: a missing invoice and a file that cannot take its name are reported,
// leave nothing behind and cost no control number; the others are written and parse.
TEST_F(EdiExportTest, ARunReportsEachFileItCouldNotWriteAndWritesTheOthers) {
  for (const char* number : {"R-1", "R-2", "R-3"})
    WriteInvoice(number, {{"Date", "2026-03-02"}, {"Total", "100"}}, {{"Nail", 1, 100, "N"}});
  const std::string inTheWay = m_out + "/folder.txt";  // a folder where a file should go
  ASSERT_EQ(0, mkdir(inTheWay.c_str(), 0700));
  LTestWriteFile(inTheWay + "/keep", "kept");
  std::vector<LEdiExportFile> files(5);
  const char* numbers[] = {"R-1", "GONE", "R-2", "R-3", "R-2"};
  const std::string paths[] = {m_out + "/r1.txt", m_out + "/gone.txt", inTheWay, PathOf("vanished") + "/r3.txt",
                               m_out + "/r2.txt"};
  for (size_t i = 0; i < files.size(); ++i) {
    files[i].number = numbers[i];
    files[i].path = paths[i];
    files[i].partners = m_partners;
  }
  EXPECT_EQ(LExportInvoiceEdiFiles(m_profile, files), 2u);
  const bool written[] = {true, false, false, false, true};
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].written, written[i]) << paths[i];
    EXPECT_EQ(files[i].error.empty(), written[i]) << files[i].error;
  }
  EXPECT_NE(files[1].error.find("GONE no longer exists"), std::string::npos);
  EXPECT_NE(files[2].error.find("could not be written: a folder of that name is in the way."), std::string::npos)
      << files[2].error;
  EXPECT_EQ(LTestReadFile(inTheWay + "/keep"), "kept");
  // Only the two files are in the folder: no temporary file is left of the one that failed.
  std::vector<std::string> names;
  if (DIR* dir = opendir(m_out.c_str())) {
    while (struct dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.' || (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0))
        names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.txt", "r1.txt", "r2.txt"}));
  const std::vector<Parsed> parsed = Parse({m_out + "/r1.txt", m_out + "/r2.txt"});
  ASSERT_EQ(parsed.size(), 2u);
  for (const Parsed& p : parsed) EXPECT_EQ(p.error, "");
  // The block held the four invoices that exist, in order; the next export takes the number after.
  EXPECT_EQ(parsed[0].isa[12], "1");
  EXPECT_EQ(parsed[1].isa[12], "4");
  EXPECT_EQ(ExportAndParse("R-1", "again.txt").isa[12], "5");
}

// Two processes exporting runs into one business at once never hand out one control number twice.
TEST_F(EdiExportTest, TwoProcessesExportingRunsAtOnceNeverShareAControlNumber) {
  constexpr int kRuns = 6, kPerRun = 5;
  for (int i = 0; i < kPerRun; ++i)
    WriteInvoice(("P-" + std::to_string(i)).c_str(), {{"Date", "2026-03-02"}, {"Total", "100"}}, {{"Nail", 1, 100, "N"}});
  auto exportRuns = [&](const std::string& folder) {
    bool ok = mkdir(folder.c_str(), 0700) == 0;
    for (int run = 0; run < kRuns && ok; ++run) {
      std::vector<LEdiExportFile> files(kPerRun);
      for (int i = 0; i < kPerRun; ++i) {
        files[i].number = "P-" + std::to_string(i);
        files[i].path = folder + "/" + std::to_string(run) + "-" + std::to_string(i) + ".txt";
        files[i].partners = m_partners;
      }
      ok = LExportInvoiceEdiFiles(m_profile, files) == static_cast<size_t>(kPerRun);
    }
    return ok;
  };
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(exportRuns(m_out + "/child") ? 0 : 1);
  EXPECT_TRUE(exportRuns(m_out + "/parent"));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> paths;
  for (const char* who : {"child", "parent"})
    for (int run = 0; run < kRuns; ++run)
      for (int i = 0; i < kPerRun; ++i)
        paths.push_back(m_out + "/" + who + "/" + std::to_string(run) + "-" + std::to_string(i) + ".txt");
  std::vector<int> controls;
  for (const Parsed& p : Parse(paths)) {
    EXPECT_EQ(p.error, "");
    if (p.isa.size() > 12) controls.push_back(std::stoi(p.isa[12]));
  }
  std::sort(controls.begin(), controls.end());
  std::vector<int> expected(2 * kRuns * kPerRun);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(controls, expected);
}

TEST_F(EdiExportTest, ExportPathsAreSafeNamesInTheFolder) {
  SetMisc("Company", {{"Name", "../Harbour/Lane"}});
  LShortString path;
  ASSERT_TRUE(MakeEdiExportPath(path, m_profile, "INV/../2", m_out.c_str()));
  EXPECT_EQ(std::string(path.c_str()), m_out + "/HarbourLane_edi_INV..2.txt");
  const std::string longNumber(300, '7');
  ASSERT_TRUE(MakeEdiExportPath(path, m_profile, longNumber.c_str(), m_out.c_str()));
  EXPECT_LE(strlen(path.c_str()), 259u);
  EXPECT_EQ(std::string(path.c_str()).rfind(".txt"), strlen(path.c_str()) - 4);
}

// The window object of the modal window that is up.
LWindow* ModalWindow(LHeadlessBackend* backend) {
  const auto& windows = backend->Windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!(*it)->Visible() || !(*it)->Modal()) continue;
    auto* window = static_cast<LCocoaWindow*>((*it)->Client());
    return window ? LWindowOfView(window->ContentView()) : nullptr;
  }
  return nullptr;
}

// Types into the details dialog that is up and presses OK; false when the dialog refused.
class DetailsTyping {
 public:
  static void Fill(LHeadlessBackend* backend, std::vector<std::string> values, bool* refusedFirst = nullptr,
                   int* tipControl = nullptr) {
    backend->ScriptModalStep([=] {
      LWindow* dialog = ModalWindow(backend);
      ASSERT_NE(dialog, nullptr);
      const int ids[] = {104, 106, 110, 112, 115, 117};
      for (int i = 0; i < 6; ++i) LSetControlText(dialog, ids[i], values[static_cast<size_t>(i)].c_str());
      dialog->OnCommand(kLCmdOK, 0);
      if (refusedFirst) *refusedFirst = dialog->BubbleTipTarget() >= 0;
      if (tipControl) *tipControl = dialog->BubbleTipTarget();
      if (dialog->BubbleTipTarget() >= 0) {
        // Shorten the refused field and try again.
        LSetControlText(dialog, dialog->BubbleTipTarget(), "ZZ");
        dialog->OnCommand(kLCmdOK, 0);
      }
    });
  }
  static void Cancel(LHeadlessBackend* backend) {
    backend->ScriptModalStep([backend] {
      LWindow* dialog = ModalWindow(backend);
      ASSERT_NE(dialog, nullptr);
      dialog->OnCommand(kLCmdCancel, 0);
    });
  }
};

TEST_F(EdiExportTest, TheDetailsDialogRefusesIdentifiersLongerThanTheirElementsOrHoldingSeparators) {
  WriteInvoice("INV-1", {{"Date", "2026-03-02"}, {"Total", "100"}}, {{"Nail", 1, 100, "N"}});
  struct Case {
    std::vector<std::string> values;
    int refusedAt;
  } cases[] = {
      {{"ZZZ", "SENDER", "01", "RECEIVER", "A1", "B1"}, 104},
      {{"ZZ", std::string(16, 'S'), "01", "RECEIVER", "A1", "B1"}, 106},
      {{"ZZ", "SEND*ER", "01", "RECEIVER", "A1", "B1"}, 106},
      {{"ZZ", "SENDER", "01", "RECE~", "A1", "B1"}, 112},
      {{"ZZ", "SENDER", "01", "RECEIVER", std::string(300, 'A'), "B1"}, 115},
      {{"ZZ", "SENDER", "01", "RECEIVER", "A1", "B\n1"}, 117},
  };
  for (const Case& c : cases) {
    int tip = -1;
    DetailsTyping::Fill(m_backend, c.values, nullptr, &tip);
    LEdiPartners partners;
    EXPECT_TRUE(RunEdiDetailsDialog(nullptr, &partners));
    EXPECT_EQ(tip, c.refusedAt);
  }
  DetailsTyping::Cancel(m_backend);
  LEdiPartners partners;
  EXPECT_FALSE(RunEdiDetailsDialog(nullptr, &partners));
}

TEST_F(EdiExportTest, TheListCommandSavesOneThroughThePanelOrSeveralIntoAFolderWithOneQuestion) {
  WriteInvoice("INV-1", {{"Date", "2026-03-02"}, {"Total", "100"}}, {{"Nail", 1, 100, "N"}});
  WriteInvoice("INV-2", {{"Date", "2026-03-02"}, {"Total", "200"}}, {{"Nail", 2, 100, "N"}});
  WriteInvoice("INV-3", {{"Date", "2026-03-02"}, {"Total", "300"}}, {{"Nail", 3, 100, "N"}});
  const std::vector<std::string> ids = {"ZZ", "SENDER", "01", "RECEIVER", "A1", "B1"};

  // One invoice: the save panel proposes the path in the remembered folder (Documents at first).
  const std::string chosen = m_out + "/picked.txt";
  m_backend->ScriptFilePanel(true, chosen);
  DetailsTyping::Fill(m_backend, ids);
  LExportInvoicesToEdi(nullptr, m_profile, {"INV-1"});
  ASSERT_EQ(m_backend->ShownFilePanels().size(), 1u);
  EXPECT_EQ(Parse({chosen})[0].error, "");
  LShortString folder;
  LGetSetting("Invoice", "ExportEDIFolder", "", &folder);
  EXPECT_EQ(std::string(folder.c_str()), m_out);

  // A cancelled details dialog writes nothing and keeps the folder.
  const std::string other = PathOf("other");
  ASSERT_EQ(0, mkdir(other.c_str(), 0700));
  m_backend->ScriptFilePanel(true, other + "/cancelled.txt");
  DetailsTyping::Cancel(m_backend);
  LExportInvoicesToEdi(nullptr, m_profile, {"INV-1"});
  EXPECT_FALSE(LFileExists((other + "/cancelled.txt").c_str()));
  LGetSetting("Invoice", "ExportEDIFolder", "", &folder);
  EXPECT_EQ(std::string(folder.c_str()), m_out);

  // Three invoices into a folder where the first one's file exists: one question; "Cancel" skips
  // that file and later existing ones, the others are written, one details dialog each.
  LShortString first, second, third;
  ASSERT_TRUE(MakeEdiExportPath(first, m_profile, "INV-1", other.c_str()));
  ASSERT_TRUE(MakeEdiExportPath(second, m_profile, "INV-2", other.c_str()));
  ASSERT_TRUE(MakeEdiExportPath(third, m_profile, "INV-3", other.c_str()));
  LTestWriteFile(first.c_str(), "old");
  LTestWriteFile(third.c_str(), "old too");
  m_backend->ScriptFilePanel(true, other);
  m_backend->ScriptAlertAnswer(1);  // Cancel
  DetailsTyping::Fill(m_backend, ids);
  LExportInvoicesToEdi(nullptr, m_profile, {"INV-1", "INV-2", "INV-3"});
  EXPECT_EQ(m_backend->ScriptedAlertsLeft(), 0u);
  EXPECT_EQ(m_backend->ScriptedStepsLeft(), 0u);
  EXPECT_EQ(LTestReadFile(first.c_str()), "old");
  EXPECT_EQ(LTestReadFile(third.c_str()), "old too");
  EXPECT_EQ(Parse({second.c_str()})[0].error, "");
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Overwrite");

  // "Overwrite" writes the existing files of the run.
  m_backend->ScriptFilePanel(true, other);
  m_backend->ScriptAlertAnswer(0);  // Overwrite
  DetailsTyping::Fill(m_backend, ids);
  DetailsTyping::Fill(m_backend, ids);
  DetailsTyping::Fill(m_backend, ids);
  LExportInvoicesToEdi(nullptr, m_profile, {"INV-1", "INV-2", "INV-3"});
  const std::vector<Parsed> all = Parse({first.c_str(), second.c_str(), third.c_str()});
  for (const Parsed& p : all) EXPECT_EQ(p.error, "");
}

}  // namespace
