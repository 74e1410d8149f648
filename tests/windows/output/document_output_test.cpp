// The document output sets: every kind saved as a PDF into a folder and through Save As, read back
// by pdfinfo, pdftotext and qpdf; the safe file names of hostile numbers; the answers and files
// after a missing document, an unwritable folder, a locked target and the packing slip's question.
#include "windows/output/document_output.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "layout/document_composers.h"
#include "tests/layout/layout_fixture.h"
#include "tests/support/headless_fixture.h"
#include "ui/window/message_box.h"

namespace {

std::string PdfInfo(const std::string& path) {
  std::string out;
  LTestRun({"/usr/bin/pdfinfo", path}, &out);
  return out;
}

class DocumentOutputTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LRegisterDocumentComposers();
    m_out = PathOf("out");
    ASSERT_EQ(0, mkdir(m_out.c_str(), 0700));
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_billPayments, "BillPayments"));
    const LTestFields sale = {{"Customer", "Ann Baker"}, {"Address", "3 Mill Road\r\nLeeds"},
                              {"Date", "2026-03-02"}, {"Total", "5000"}, {"CustomerPO", "PO-77"}};
    WriteInvoice("INV/2026/1", sale, {{"Oak board", 2, 2500, "OAK-2"}});
    WriteInvoice("CN-1", sale, {{"Returned board", 1, 2500, "OAK-2"}}, m_profile.m_creditNotes->Folder());
    WriteInvoice("SO-1", sale, {{"Ordered board", 2, 2500, "OAK-2"}}, m_profile.m_orders->Folder());
    WriteInvoice("Q-1", sale, {{"Quoted board", 2, 2500, "OAK-2"}}, m_profile.m_quotes->Folder());
    WriteInvoice("PO-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-02"}, {"Total", "900"}},
                 {{"Sawn logs", 3, 300, "LOG"}}, m_profile.m_pOrders->Folder());
    SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Address", "3 Mill Road"}, {"City", "Leeds"}});
    SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "5000"}, {"Date", "2026-03-09"},
                                 {"InvoiceNumber", "INV/2026/1"}, {"InvoiceAmounts", "5000"}});
    SetRecord(m_profile.m_suppliers->Folder(), "S1", {{"Name", "Timber Mills Ltd"}, {"Balance", "900"}});
    WriteInvoice("B-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-03"}, {"Total", "900"}}, {},
                 m_profile.m_bills->Folder());
  }
  void TearDown() override {
    LSetDocumentComposers(nullptr);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LLayoutTest::TearDown();
  }
  LDocumentJob Job(const char* number, bool landscape = false, bool envelope = false) {
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number;
    job.landscape = landscape;
    job.envelope = envelope;
    return job;
  }
  LSupplierStatementJob StatementJob() {
    LSupplierStatementJob job;
    job.business = &m_profile;
    job.supplier = "S1";
    job.periodFlag = 1;
    LMakeTime(&job.periodStart, 2026, 3, 1, 0, 0, 0);
    LMakeTime(&job.periodEnd, 2026, 3, 31, 23, 59, 59);
    return job;
  }
  static void ExpectSoundPdf(const std::string& path, const std::string& size, const std::vector<std::string>& texts) {
    std::string why;
    ASSERT_TRUE(LTestPdfIsSound(path, &why)) << path << ": " << why;
    EXPECT_GE(LTestPdfPages(path), 1);
    const std::string info = PdfInfo(path);
    EXPECT_NE(std::string::npos, info.find("Page size:       " + size)) << path << "\n" << info;
    const std::string text = LTestPdfText(path);
    for (const std::string& t : texts) EXPECT_NE(std::string::npos, text.find(t)) << t << " in " << path << "\n" << text;
  }

  LHeadlessBackend* m_backend = nullptr;
  std::string m_out;
  LShortString m_payments;
  LShortString m_billPayments;
};

TEST_F(DocumentOutputTest, EveryKindIsSavedIntoAFolderOnThePaperOfItsPageType) {
  // US Letter (216 x 279 mm): portrait 612 x 791 points, landscape turned; the envelope job is on A7.
  SetMisc("Options", {{"PaperSize", "1"}});
  struct Case {
    LDocumentOutputKind kind;
    const char* number;
    bool landscape;
    bool envelope;
    const char* file;
    const char* size;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {LDocumentOutputKind::kInvoice, "INV/2026/1", false, false, "Shop INV2026" "1.pdf", "612 x 791", {"Invoice", "Oak board"}},
      {LDocumentOutputKind::kCreditNote, "CN-1", true, false, "Shop CN-1.pdf", "791 x 612", {"Returned board"}},
      {LDocumentOutputKind::kSalesOrder, "SO-1", false, false, "Shop SO-1.pdf", "612 x 791", {"Ordered board"}},
      {LDocumentOutputKind::kPackingSlip, "INV/2026/1", false, false, "Shop INV20261.pdf", "612 x 791", {"Oak board"}},
      {LDocumentOutputKind::kReceipt, "R7", false, true, "Shop R7.pdf", "213 x 298", {"Ann Baker"}},
      {LDocumentOutputKind::kPurchaseOrder, "PO-1", false, false, "Shop PO-1.pdf", "612 x 791", {"Sawn logs"}},
      {LDocumentOutputKind::kQuote, "Q-1", false, false, "Shop Q-1.pdf", "612 x 791", {"Quoted board"}},
      {LDocumentOutputKind::kShippingLabel, "INV/2026/1", false, false, "Shop INV20261.pdf", "612 x 791", {"Fragile"}},
      {LDocumentOutputKind::kCustomerShippingLabel, "Ann Baker", false, false, "Shop Ann Baker.pdf", "612 x 791",
       {"Fragile", "3 Mill Road"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LDocumentJob job = Job(c.number, c.landscape, c.envelope);
    job.labelInstructions = "Fragile";
    const std::string path = m_out + "/" + c.file;
    unlink(path.c_str());
    ASSERT_TRUE(SaveDocumentPdfToFolder(c.kind, nullptr, job, "Shop", m_out.c_str()));
    ExpectSoundPdf(path, c.size, c.texts);
    LTestKeepFile(path, std::string("output-") + std::to_string(static_cast<int>(c.kind)) + ".pdf");
  }
  ASSERT_TRUE(SaveSupplierStatementPdfToFolder(nullptr, StatementJob(), "Shop", m_out.c_str()));
  ExpectSoundPdf(m_out + "/Shop S1.pdf", "612 x 791", {"Timber Mills Ltd", "B-1"});
  EXPECT_TRUE(m_backend->ShownAlerts().empty());
}

TEST_F(DocumentOutputTest, SafeNamesOfHostileNumbers) {
  struct Case {
    const char* name;
    std::string number;
    std::string file;  // the file name in the folder
  };
  const std::string longNumber(300, '7');
  // What is left of 259 bytes beside the folder, its separator, ".pdf" and the eight bytes the
  // replacement file adds while it is written.
  const size_t room = 259 - m_out.size() - 1 - 4 - 8;
  const std::string longName = ("Shop " + longNumber).substr(0, room);
  const std::string twoByte = "Shop " + std::string(room - 6, 'e');
  const std::vector<Case> cases = {
      {"Shop", "../../etc/passwd", "Shop ....etcpasswd.pdf"},
      {"Shop", "A/B\\C:D", "Shop ABCD.pdf"},
      {"Shop", "1\n2\t3\x01" "4", "Shop 1234.pdf"},
      {"..", "/x", "x.pdf"},
      {"  Shop", "1  ", "Shop 1.pdf"},
      {"Shop", longNumber, longName + ".pdf"},
      // A name cut inside a two-byte character loses the whole character.
      {"Shop", std::string(room - 6, 'e') + "\xC3\xA9", twoByte + ".pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    LShortString path;
    ASSERT_TRUE(LMakeDocumentPdfPath(path, m_out.c_str(), c.name, c.number.c_str()));
    EXPECT_EQ(m_out + "/" + c.file, path.c_str());
  }
  // A label of a 300-byte number is written whole under its shortened name.
  EXPECT_TRUE(SaveShippingLabelPdfToFolder(nullptr, Job(longNumber.c_str()), "Shop", m_out.c_str()));
  EXPECT_EQ(1, LTestPdfPages(m_out + "/" + longName + ".pdf"));
  // A folder that leaves no room for a name is refused.
  LShortString path;
  EXPECT_FALSE(LMakeDocumentPdfPath(path, std::string(255, 'f').c_str(), "Shop", "1"));
  EXPECT_TRUE(path.IsEmpty());
}

TEST_F(DocumentOutputTest, AFailedSaveAnswersFalseAndLeavesTheOlderFileWhole) {
  const std::string path = m_out + "/Shop INV20261.pdf";
  LTestWriteFile(path, "older file");
  // No such document under a number of the same safe name, or not of that kind.
  EXPECT_FALSE(SaveInvoicePdfToFolder(nullptr, Job("INV2026/1"), "Shop", m_out.c_str()));
  EXPECT_FALSE(SaveCreditNotePdfToFolder(nullptr, Job("INV/2026/1"), "Shop", m_out.c_str()));
  EXPECT_EQ("older file", LTestReadFile(path));
  // A folder that is a file, or is not there.
  LTestWriteFile(PathOf("plain"), "x");
  EXPECT_FALSE(SaveInvoicePdfToFolder(nullptr, Job("INV/2026/1"), "Shop", PathOf("plain").c_str()));
  EXPECT_FALSE(SaveInvoicePdfToFolder(nullptr, Job("INV/2026/1"), "Shop", PathOf("no such folder").c_str()));
  // A disk that fills while the PDF is written (a file size limit in a child process).
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(SaveInvoicePdfToFolder(nullptr, Job("INV/2026/1"), "Shop", m_out.c_str()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
  EXPECT_EQ("older file", LTestReadFile(path));
  // Without a composer table nothing is written.
  LSetDocumentComposers(nullptr);
  EXPECT_FALSE(SaveInvoicePdfToFolder(nullptr, Job("INV/2026/1"), "Shop", m_out.c_str()));
  EXPECT_EQ("older file", LTestReadFile(path));
  // Nothing was left beside the target.
  std::string listing;
  LTestRun({"/bin/ls", "-A", m_out}, &listing);
  EXPECT_EQ("Shop INV20261.pdf\n", listing);
}

TEST_F(DocumentOutputTest, SaveAsProposesTheSafeNameAndRefusesALockedFile) {
  LShortString folder(m_out.c_str());
  // Cancel in the save panel: false, nothing written.
  m_backend->ScriptFilePanel(false);
  EXPECT_FALSE(SaveQuoteAsPdf(nullptr, Job("Q-1"), "Harbour Lane Supplies Quote", folder));
  ASSERT_EQ(1u, m_backend->ShownFilePanels().size());
  EXPECT_EQ("Save As PDF", m_backend->ShownFilePanels()[0].title);
  EXPECT_EQ("Harbour Lane Supplies Quote Q-1.pdf", m_backend->ShownFilePanels()[0].name);
  EXPECT_EQ(m_out, m_backend->ShownFilePanels()[0].startFolder);

  const std::string target = PathOf("chosen/quote.pdf");
  ASSERT_EQ(0, mkdir(PathOf("chosen").c_str(), 0700));
  m_backend->ScriptFilePanel(true, target);
  ASSERT_TRUE(SaveQuoteAsPdf(nullptr, Job("Q-1"), "Shop", folder));
  EXPECT_EQ(PathOf("chosen"), folder.c_str());
  ExpectSoundPdf(target, "595 x 842", {"Quoted board"});

  // Another program holds the file locked: the box, false, the file untouched.
  LTestWriteFile(target, "held by another program");
  int fd = open(target.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, flock(fd, LOCK_SH));
  pid_t child = fork();
  if (child == 0) {
    // The lock is another process's: the holder keeps it while the test saves.
    flock(fd, LOCK_EX);
    pause();
    _exit(0);
  }
  close(fd);
  ASSERT_GT(child, 0);
  m_backend->ScriptAlertAnswer(0);
  m_backend->ScriptFilePanel(true, target);
  EXPECT_FALSE(SaveQuoteAsPdf(nullptr, Job("Q-1"), "Shop", folder));
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_EQ(1u, m_backend->ShownAlerts().size());
  EXPECT_EQ("Save to PDF", m_backend->ShownAlerts()[0].messageText);
  EXPECT_EQ("The document is in use by another application and cannot be accessed",
            m_backend->ShownAlerts()[0].informativeText);
  EXPECT_EQ(std::vector<std::string>{"OK"}, m_backend->ShownAlerts()[0].buttons);
  EXPECT_EQ("held by another program", LTestReadFile(target));
}

TEST_F(DocumentOutputTest, APackingSlipAsksBeforeReplacingAFile) {
  const std::string path = m_out + "/Shop INV20261.pdf";
  LTestWriteFile(path, "older file");
  m_backend->ScriptAlertAnswer(1);  // Cancel
  EXPECT_FALSE(SavePackingSlipPdfToFolder(nullptr, Job("INV/2026/1"), "Shop", m_out.c_str()));
  EXPECT_EQ("older file", LTestReadFile(path));
  ASSERT_EQ(1u, m_backend->ShownAlerts().size());
  EXPECT_EQ("File Already Exists", m_backend->ShownAlerts()[0].messageText);
  EXPECT_EQ("File \"" + path + "\" already exists. Do you want to overwrite it?",
            m_backend->ShownAlerts()[0].informativeText);
  EXPECT_EQ(kLAlertWarning, m_backend->ShownAlerts()[0].style);
  m_backend->ScriptAlertAnswer(0);  // Overwrite
  EXPECT_TRUE(SavePackingSlipPdfToFolder(nullptr, Job("INV/2026/1"), "Shop", m_out.c_str()));
  EXPECT_EQ(1, LTestPdfPages(path));
  // The other kinds replace without asking.
  EXPECT_TRUE(SaveInvoicePdfToFolder(nullptr, Job("INV/2026/1"), "Shop", m_out.c_str()));
  EXPECT_EQ(2u, m_backend->ShownAlerts().size());
}

}  // namespace
