// Sending documents to a real SMTP server on loopback (aiosmtpd, with STARTTLS and AUTH): every
// kind e-mailed with its PDF, read back with python's email package and pdftotext; the HTML body;
// faxes at number@gateway; the invoice log; refusing, vanishing and absent servers; unknown
// documents, bad addresses and an unwritable caches folder; two processes logging one invoice.
#include "output/document_send.h"

#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "business/documents/invoice_recording.h"
#include "business/recurring/invoice_log.h"
#include "business/recurring/recurring_output.h"
#include "foundation/files/file_lock.h"
#include "graphics/print.h"
#include "windows/output/document_sending_services.h"
#include <fcntl.h>
#include <sys/file.h>
#include "foundation/files/data_folders.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "layout/check_page.h"
#include "layout/document_composers.h"
#include "layout/report_pages.h"
#include "ledger/cheque_output.h"
#include "net/tls_session.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "reports/report_table.h"
#include "tests/layout/layout_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"
#include "ui/window/progress_window.h"
#include "ui/window/window.h"
#include "windows/output/auto_statements.h"
#include "windows/output/document_sending.h"
#include "windows/output/supplier_statement_commands.h"

namespace {

// TearDown deletes these keys one by one. Four of them are never written by Settings and are
// cleared all the same. The password is not in the list because it is stored enciphered and has a
// delete call of its own, as have the fax and file name settings. A test that writes another key
// must delete it too.
const char* const kEmailKeys[] = {"UseAppleMail", "UseSendMail", "UseSMTPHost", "MailSMTPHost", "SMTPUserName",
                                  "ReplyToEmail", "UseSSL", "SMTPDownSend", "DefaultsSet", "SendDirect"};

// The script prints the message as labelled lines such as "subject:", "attachment:" and
// "pdftext:", which the tests search, and saves attachments into the folder. The output is
// returned even when the script fails, so that a failing check can show it.
std::string ReadMessage(const std::string& path, const std::string& folder, int* status = nullptr) {
  std::string out;
  const int rc =
      LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py", path, folder},
               &out);
  if (status) *status = rc;
  return out;
}

// The entries of the caches folder that sends make.
std::vector<std::string> SendFolders() {
  std::vector<std::string> names;
  LShortString caches;
  // A caches folder that cannot be found or opened yields an empty list, just as one without send
  // folders does.
  if (!LGetCachesFolder(caches)) return names;
  DIR* dir = opendir(caches.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir)) {
    // The 5 is the length of "send-", so whatever follows the prefix is accepted.
    if (strncmp(e->d_name, "send-", 5) == 0) names.push_back(e->d_name);
  }
  closedir(dir);
  return names;
}

// Each test has its own SMTP server, with the user's e-mail and fax settings pointed at it. A test
// calls a send function, then reads the result from the server's side: LastMessage for the
// content, Envelope for sender and recipients, InvLog for what the invoice recorded. The
// certificates are made once for the suite, since they do not change between tests.
class DocumentSendTest : public LLayoutTest {
 protected:
  static void SetUpTestSuite() {
    s_certs = LTestHome() + "/send-certs";
    mkdir(s_certs.c_str(), 0700);
    ASSERT_TRUE(LTestMakeCertificates(s_certs));
    // The servers present good.pem from this same set, so its authority has to be trusted before
    // the first send opens a TLS session.
    ASSERT_TRUE(LTlsSetExtraTrustFile((s_certs + "/ca.pem").c_str()));
  }
  void SetUp() override {
    LLayoutTest::SetUp();
    LRegisterDocumentComposers();
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
    const LTestFields sale = {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "5000"}};
    WriteInvoice("INV-1", sale, {{"Oak board", 2, 2500, "OAK-2"}});
    WriteInvoice("CN-1", sale, {{"Returned board", 1, 2500, "OAK-2"}}, m_profile.m_creditNotes->Folder());
    WriteInvoice("SO-1", sale, {{"Ordered board", 2, 2500, "OAK-2"}}, m_profile.m_orders->Folder());
    WriteInvoice("Q-1", sale, {{"Quoted board", 2, 2500, "OAK-2"}}, m_profile.m_quotes->Folder());
    WriteInvoice("PO-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-02"}, {"Total", "900"}},
                 {{"Sawn logs", 3, 300, "LOG"}}, m_profile.m_pOrders->Folder());
    SetRecord(m_profile.m_customers->Folder(), "Ann Baker",
              {{"Address", "3 Mill Road"}, {"City", "Leeds"}, {"Email", "ann@example.com"}, {"Fax", "441132000000"}});
    // The purchase order names its supplier by the Name field and not by the record name S1. Sends
    // of PO-1 find the e-mail address and fax number through that name.
    SetRecord(m_profile.m_suppliers->Folder(), "S1",
              {{"Name", "Timber Mills Ltd"}, {"Email", "orders@timber.example"}, {"Fax", "441619990000"}});
    SetRecord(m_payments, "R7", {{"Customer", "Ann Baker"}, {"Amount", "5000"}, {"Date", "2026-03-09"},
                                 {"InvoiceNumber", "INV-1"}, {"InvoiceAmounts", "5000"}});
    m_srv = PathOf("srv");
    ASSERT_EQ(0, mkdir(m_srv.c_str(), 0700));
    ASSERT_TRUE(m_server.Start(m_srv, {"--starttls", s_certs + "/good.pem", s_certs + "/good.key", "--auth",
                                       "office:right-pw"}));
    // The port is known once the server has started, so the settings can be written no earlier.
    Settings(m_server.Port());
  }
  void TearDown() override {
    // The results are ignored because a test may have deleted a setting already, as those that
    // remove the fax gateway do.
    for (const char* key : kEmailKeys) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    (void)LDeleteSettingAndShadow("Email", "SMTPPassword");
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway");
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Settings", "UseSpecialPDFFileNames");
    LSetDocumentComposers(nullptr);
    LLayoutTest::TearDown();
  }
  // Writes a complete working account each time, the right password included, so switching servers
  // also undoes a wrong password set earlier. An ASSERT that fails in here returns from this
  // function and not from the test that called it.
  static void Settings(uint16_t port) {
    // Host and port travel together in the one MailSMTPHost value.
    const std::string host = "127.0.0.1:" + std::to_string(port);
    const std::pair<const char*, const char*> values[] = {
        {"DefaultsSet", "1"},  {"UseSMTPHost", "1"},     {"MailSMTPHost", host.c_str()},
        {"UseSSL", "1"},       {"SMTPUserName", "office"}, {"ReplyToEmail", "office@harbour.example"}};
    for (const auto& v : values) ASSERT_TRUE(LSetCurrentUserSetting("Email", v.first, v.second));
    ASSERT_TRUE(LSetEncipheredSetting("Email", "SMTPPassword", "right-pw"));
    ASSERT_TRUE(LSetCurrentUserSetting("Fax", "Gateway", "fax.example"));
  }
  // Starts another server in its own folder with the account's STARTTLS and AUTH and the extra
  // options, and points the settings at it.
  void StartPeer(LTestSmtpServer& server, const char* name, const std::vector<std::string>& extra) {
    // The folder is named after the peer and its mkdir is asserted, so each peer in a test needs a
    // name of its own.
    const std::string folder = PathOf(name);
    ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
    std::vector<std::string> options = {"--starttls", s_certs + "/good.pem", s_certs + "/good.key", "--auth",
                                        "office:right-pw"};
    // The extra options follow the account's, so a peer behaves like the main server in TLS and
    // login and differs in the one behaviour under test.
    options.insert(options.end(), extra.begin(), extra.end());
    ASSERT_TRUE(server.Start(folder, options));
    Settings(server.Port());
  }
  // The result points at m_profile, and the e-mail and fax jobs in turn point at it. Callers
  // therefore keep it in a named variable that lives until the send returns.
  LDocumentJob Job(const char* number) {
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number;
    return job;
  }
  // The last message the server took, read back.
  std::string LastMessage(int n, int* status = nullptr) {
    // Messages are numbered from 1 in the order the main server took them; peers started by a test
    // are not read here. Each number has its own folder, read-1, read-2 and so on, where
    // AttachmentPageSize later looks for the saved PDF, so this call must come first.
    EXPECT_TRUE(m_server.WaitForMessages(n, 10000));
    const std::string folder = PathOf("read-" + std::to_string(n));
    mkdir(folder.c_str(), 0700);
    return ReadMessage(m_server.MessagePath(n), folder, status);
  }
  // The invoice is loaded again at each call, so the log returned is the one on disk and not that
  // of a record some send still holds.
  std::string InvLog(const char* number) {
    LDataRecord invoice;
    EXPECT_TRUE(invoice.Load(m_profile.m_invoices->Folder(), number));
    LLongString log;
    invoice.GetLongString("InvLog", "", log);
    return log.c_str();
  }

  static std::string s_certs;
  LTestSmtpServer m_server;
  std::string m_srv;
  LShortString m_payments;
};
std::string DocumentSendTest::s_certs;

TEST_F(DocumentSendTest, EveryKindGoesWithItsPdfUnderTheNameTheRecipientSees) {
  using K = LDocumentOutputKind;
  // The attachment name, the subject and the PDF's own title are built separately and can differ
  // for one document: PO-1 is attached as an Order but titled Purchase Order.
  struct Case {
    K kind;
    const char* number;
    const char* attachment;
    const char* subject;
    const char* text;   // in the PDF
    const char* title;  // the PDF's own, which mail programs and viewers show
  } cases[] = {
      {K::kInvoice, "INV-1", "Harbour Lane Supplies-Invoice-INV-1.pdf", "Invoice #INV-1 from Harbour Lane Supplies",
       "Oak board", "Invoice INV-1"},
      {K::kCreditNote, "CN-1", "Harbour Lane Supplies-CreditNote-CN-1.pdf", "Credit Note #CN-1", "Returned board",
       "Credit Note CN-1"},
      {K::kSalesOrder, "SO-1", "Harbour Lane Supplies-Order-SO-1.pdf", "Order #SO-1", "Ordered board", "Order SO-1"},
      {K::kPackingSlip, "INV-1", "Harbour Lane Supplies-PackingSlip-INV-1.pdf", "Packing Slip #INV-1", "Oak board",
       "Packing Slip INV-1"},
      {K::kReceipt, "R7", "Harbour Lane Supplies Receipt R7.pdf", "Receipt #R7", "INV-1", "Receipt R7"},
      {K::kPurchaseOrder, "PO-1", "Harbour Lane Supplies-Order-PO-1.pdf", "Order #PO-1", "Sawn logs",
       "Purchase Order PO-1"},
      {K::kQuote, "Q-1", "Harbour Lane Supplies-Quote-Q-1.pdf", "Quote #Q-1", "Quoted board", "Quote Q-1"},
      {K::kShippingLabel, "INV-1", "Harbour Lane Supplies-ShipLabel-INV-1.pdf", "Shipping Label #INV-1", "Ann Baker",
       "Shipping Label INV-1"},
      {K::kCustomerShippingLabel, "Ann Baker", "Harbour Lane Supplies-ShipLabel-Ann Baker.pdf",
       "Customer Shipping Label from Harbour Lane Supplies", "Mill Road", "Shipping Label Ann Baker"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    const LDocumentJob job = Job(c.number);
    LShortString subject, name;
    LLongString body;
    // The comment passed in ends up in front of the standard text, which is why the body is later
    // expected to read "Thanks for the order. This message contains".
    BuildDocumentKindEmailMessage(c.kind, m_profile, c.number, "Thanks for the order.", subject, body);
    LDocumentAttachmentName(c.kind, m_profile, c.number, name);
    LDocumentEmailJob email;
    // Two recipients show both sides of a list: one "to" header holding both addresses, and one
    // line for each in the envelope.
    email.to = "ann@example.com, accounts@example.com";
    email.subject = subject.c_str();
    email.body = body.c_str();
    email.fileName = name.c_str();
    email.job = &job;
    email.pageType = GetDocumentPageType(job);
    LRecordingWaitHandler wait;
    // The senders return 0 when the server took the message and 2 in the refusals tested further
    // down; the wait handler collects the error texts meanwhile.
    ASSERT_EQ(0, EmailDocumentAsPdf(c.kind, &wait, email)) << wait.AllErrors();
    int status = 0;
    const std::string read = LastMessage(++n, &status);
    EXPECT_EQ(0, status) << read;
    EXPECT_NE(std::string::npos, read.find("to: ann@example.com, accounts@example.com")) << read;
    EXPECT_NE(std::string::npos, read.find("from: office@harbour.example")) << read;
    EXPECT_NE(std::string::npos, read.find("reply-to: office@harbour.example")) << read;
    EXPECT_NE(std::string::npos, read.find(std::string("subject: ") + c.subject)) << read;
    EXPECT_NE(std::string::npos, read.find("text: Thanks for the order. This message contains")) << read;
    EXPECT_NE(std::string::npos, read.find(std::string("attachment: ") + c.attachment)) << read;
    // The line end is part of the match, so a title with anything after the number would fail.
    EXPECT_NE(std::string::npos, read.find(std::string("pdftitle: ") + c.title + "\n")) << read;
    // The document's text is searched from this marker on, so the same words in the subject, the
    // body or the attachment name do not count as having been drawn.
    const size_t pdf = read.find("pdftext:");
    ASSERT_NE(std::string::npos, pdf) << read;
    EXPECT_NE(std::string::npos, read.find(c.text, pdf)) << read;
    EXPECT_EQ(m_server.Envelope(n), "office@harbour.example\nann@example.com\naccounts@example.com\n");
  }
  // Every message went over STARTTLS with the account's login.
  const std::string commands = m_server.Commands();
  // The login attempt is logged with its TLS state, which shows that the password went out after
  // the switch to TLS and not before.
  EXPECT_NE(std::string::npos, commands.find("AUTH-ATTEMPT LOGIN tls=True")) << commands;
  // Each send works in a "send-" folder under the caches and has to remove it, whether it succeeds
  // or not. Many tests end with this same check.
  EXPECT_TRUE(SendFolders().empty());
}

TEST_F(DocumentSendTest, StatementsAndEnvelopesGoToo) {
  LStatementJob statement;
  statement.business = &m_profile;
  statement.customer = "Ann Baker";
  LShortString subject;
  LLongString body;
  BuildStatementEmailText(m_profile, "Ann Baker", "", subject, body);
  EXPECT_STREQ(subject.c_str(), "Harbour Lane Supplies Statement for Ann Baker");
  LStatementEmailJob email;
  email.to = "ann@example.com";
  email.subject = subject.c_str();
  email.body = body.c_str();
  email.job = &statement;
  email.pageType = GetDocumentPageType(statement);
  LRecordingWaitHandler wait;
  ASSERT_EQ(0, EmailCustomerStatementAsPdf(&wait, email)) << wait.AllErrors();
  std::string read = LastMessage(1);
  // No file name was given in the job, so the attachment gets a generated one with digits in it.
  // The envelope below does give one, and the ".pdf" is added to it.
  EXPECT_TRUE(std::regex_search(read, std::regex("attachment: Quillmere[0-9]+\\.pdf"))) << read;
  EXPECT_NE(std::string::npos, read.find("Ann Baker", read.find("pdftext:"))) << read;

  LEnvelopeJob envelope;
  envelope.business = &m_profile;
  envelope.customer = "Ann Baker";
  LEnvelopeEmailJob envelopeMail;
  envelopeMail.to = "ann@example.com";
  envelopeMail.subject = "Envelope";
  envelopeMail.fileName = "Envelope";
  envelopeMail.job = &envelope;
  ASSERT_EQ(0, EmailCustomerEnvelopeAsPdf(&wait, envelopeMail)) << wait.AllErrors();
  read = LastMessage(2);
  EXPECT_NE(std::string::npos, read.find("attachment: Envelope.pdf")) << read;
  EXPECT_NE(std::string::npos, read.find("Mill Road", read.find("pdftext:"))) << read;
}

// The page size pdfinfo reads from the attachment read_message.py saved in folder.
std::string AttachmentPageSize(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  std::string file;
  // Stops at the first attachment or at the end of the folder, whichever comes first. When there
  // is no file, or pdfinfo fails, or it prints no size, the result is an empty string, which
  // IsLetterPortrait rejects.
  while (dir && !file.size()) {
    dirent* e = readdir(dir);
    if (!e) break;
    if (strncmp(e->d_name, "attachment-", 11) == 0) file = folder + "/" + e->d_name;
  }
  if (dir) closedir(dir);
  std::string out;
  if (file.empty() || LTestRun({"/usr/bin/pdfinfo", file}, &out) != 0) return "";
  std::smatch m;
  if (!std::regex_search(out, m, std::regex("Page size: +([0-9.]+ x [0-9.]+)"))) return "";
  return m[1].str();
}

// Letter upright, within the device's rounding of the height to its own units.
testing::AssertionResult IsLetterPortrait(const std::string& size) {
  // A landscape 792 x 612 fails this pattern, and so does A4 with its width of 595. The size that
  // was found appears in the failure text.
  if (std::regex_match(size, std::regex("612 x 79[12]"))) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "page size \"" << size << "\"";
}

// Envelopes and cheques go through their runners on the business's plain paper size, never the
// envelope's small paper nor landscape; an unknown cheque is refused before anything is made.
TEST_F(DocumentSendTest, EnvelopesAndChequesRunAtThePlainPaperSize) {
  // Landscape is switched on in the stored options on purpose: a runner that took its orientation
  // from there would produce 792 x 612 and fail the checks below.
  SetMisc("Options", {{"PaperSize", "1"}, {"Landscape", "1"}});
  // The record is called 1001 while the cheque's number is J-55. The jobs below use J-55, so the
  // lookup has to go by the CheckNumber field.
  SetRecord(m_profile.m_checks->Folder(), "1001",
            {{"CheckNumber", "J-55"}, {"Date", "2026-03-09"}, {"Total", "10005"}, {"Customer", "Timber Mills Ltd"}});
  LEnvelopeJob envelope;
  envelope.business = &m_profile;
  envelope.customer = "Ann Baker";
  LShortString reason;
  ASSERT_EQ(0, RunCustomerEnvelopeEmailTask(nullptr, envelope, "ann@example.com", "Envelope", "Yours", "Ann-Envelope",
                                            &reason))
      << reason.c_str();
  std::string read = LastMessage(1);
  EXPECT_NE(std::string::npos, read.find("attachment: Ann-Envelope.pdf")) << read;
  EXPECT_NE(std::string::npos, read.find("Mill Road", read.find("pdftext:"))) << read;
  // Reads the file that LastMessage(1) has just saved in read-1.
  EXPECT_TRUE(IsLetterPortrait(AttachmentPageSize(PathOf("read-1"))));

  LCheckJob cheque;
  cheque.business = &m_profile;
  cheque.number = "J-55";
  // The empty string is the file name, so the cheque goes out under a generated one.
  ASSERT_EQ(0, RunCheckEmailTask(nullptr, cheque, "orders@timber.example", "Check J-55", "Paid", "", &reason))
      << reason.c_str();
  read = LastMessage(2);
  EXPECT_TRUE(std::regex_search(read, std::regex("attachment: Quillmere[0-9]+\\.pdf"))) << read;
  EXPECT_NE(std::string::npos, read.find("Timber Mills", read.find("pdftext:"))) << read;
  EXPECT_TRUE(IsLetterPortrait(AttachmentPageSize(PathOf("read-2"))));

  EXPECT_TRUE(RunCustomerEnvelopeFaxTask(nullptr, envelope, "441132000000", &reason)) << reason.c_str();
  EXPECT_EQ(m_server.Envelope(3), "office@harbour.example\n441132000000@fax.example\n");
  EXPECT_TRUE(RunCheckFaxTask(nullptr, cheque, "441619990000", &reason)) << reason.c_str();
  EXPECT_EQ(m_server.Envelope(4), "office@harbour.example\n441619990000@fax.example\n");
  (void)LastMessage(4);
  EXPECT_TRUE(IsLetterPortrait(AttachmentPageSize(PathOf("read-4"))));

  // Refused: an unknown cheque, a fax with no gateway. Nothing more reaches the server.
  cheque.number = "J-404";
  // The e-mail task reports its failure as 2 and the fax task as false. Both give the same reason
  // after their own opening words.
  EXPECT_EQ(2, RunCheckEmailTask(nullptr, cheque, "orders@timber.example", "Check", "", "", &reason));
  EXPECT_STREQ(reason.c_str(), "Email could not be sent: there is no check J-404.");
  EXPECT_FALSE(RunCheckFaxTask(nullptr, cheque, "441619990000", &reason));
  EXPECT_STREQ(reason.c_str(), "Fax could not be sent: there is no check J-404.");
  // Removed after the cheque's fax was refused, so that refusal came from the unknown number and
  // not from a missing gateway.
  ASSERT_TRUE(LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway"));
  EXPECT_FALSE(RunCustomerEnvelopeFaxTask(nullptr, envelope, "441132000000", &reason));
  EXPECT_STREQ(reason.c_str(), "Fax gateway server has not been set.");
  // The four are the envelope and the cheque, each once by e-mail and once by fax. None of the
  // three refusals added a message.
  EXPECT_EQ(m_server.MessageCount(), 4);
  EXPECT_TRUE(SendFolders().empty());
}

TEST_F(DocumentSendTest, AnInvoiceInTheBodyIsAnAlternativeWithoutAttachmentAndItsLogLine) {
  LEmailRecipient to;
  LShortString message;
  // Without an owner nothing is asked: the invoice goes as a PDF, logged with its recipients.
  ASSERT_TRUE(EmailInvoice(m_profile, "INV-1", to, nullptr, message)) << message.c_str();
  std::string read = LastMessage(1);
  EXPECT_NE(std::string::npos, read.find("attachment: Harbour Lane Supplies-Invoice-INV-1.pdf")) << read;

  LShortString subject;
  LLongString html, text;
  // Fills three texts at once: the subject, the HTML page and a plain version of it that still
  // lists the items for mail programs that show no HTML.
  BuildDocumentHtmlEmailBody(LDocumentOutputKind::kInvoice, m_profile, "INV-1", "See you soon", subject, html, text);
  EXPECT_NE(std::string::npos, std::string(text.c_str()).find("Oak board"));
  const LDocumentJob job = Job("INV-1");
  LDocumentEmailJob email;
  email.to = "ann@example.com";
  email.subject = subject.c_str();
  email.body = text.c_str();
  // Setting the HTML body is what changes the message from one with a PDF attached to one with two
  // alternative bodies.
  email.htmlBody = html.c_str();
  email.job = &job;
  LRecordingWaitHandler wait;
  ASSERT_EQ(0, EmailDocumentAsPdf(LDocumentOutputKind::kInvoice, &wait, email)) << wait.AllErrors();
  read = LastMessage(2);
  EXPECT_NE(std::string::npos, read.find("part: multipart/alternative")) << read;
  EXPECT_NE(std::string::npos, read.find("part: text/html")) << read;
  EXPECT_EQ(std::string::npos, read.find("attachment:")) << read;
  EXPECT_TRUE(SendFolders().empty());
  // Two messages were sent but there is one log line. EmailInvoice writes the log, while the
  // direct EmailDocumentAsPdf call does not. regex_match has to cover the whole log, so a second
  // line would fail.
  EXPECT_TRUE(std::regex_match(InvLog("INV-1"),
                               std::regex("[0-9-]+ [0-9:]+ Invoice INV-1 was sent to ann@example\\.com\\.\r\n")))
      << InvLog("INV-1");
}

TEST_F(DocumentSendTest, FaxesArriveAtTheNumberAtTheGatewayAndAreLogged) {
  LShortString error;
  // With no window there is no prompt, and the number comes from the customer's Fax field.
  ASSERT_TRUE(FaxInvoiceToCustomer(m_profile, "INV-1", nullptr, error)) << error.c_str();
  EXPECT_EQ(m_server.Envelope(1), "office@harbour.example\n441132000000@fax.example\n");
  const std::string read = LastMessage(1);
  // The "fax" before the extension tells a fax's generated name from that of an e-mail.
  EXPECT_TRUE(std::regex_search(read, std::regex("attachment: Quillmere[0-9]+fax\\.pdf"))) << read;
  EXPECT_NE(std::string::npos, read.find("Oak board", read.find("pdftext:"))) << read;
  ASSERT_TRUE(FaxPurchaseOrder(m_profile, "PO-1", nullptr, error)) << error.c_str();
  EXPECT_EQ(m_server.Envelope(2), "office@harbour.example\n441619990000@fax.example\n");
  // Without a gateway nothing goes, and the failure is logged with the number.
  ASSERT_TRUE(LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway"));
  EXPECT_FALSE(FaxInvoiceToCustomer(m_profile, "INV-1", nullptr, error));
  EXPECT_STREQ(error.c_str(),
               "An error occurred while sending fax.  Please check that your Fax Settings are configured correctly.");
  const std::string log = InvLog("INV-1");
  // The whole log must be these two lines in this order, the success first and then the failure.
  EXPECT_TRUE(std::regex_match(log, std::regex("[0-9-]+ [0-9:]+ Invoice INV-1 was faxed to 441132000000\\.\r\n"
                                               "[0-9-]+ [0-9:]+ Invoice INV-1 fax sending failed to 441132000000\\.\r\n")))
      << log;
  EXPECT_EQ(m_server.MessageCount(), 2);
  EXPECT_TRUE(SendFolders().empty());
}

// The layout's writers of reports and report forms, as the preview hands them to the sends.
bool WriteReportForSend(const void* job, const char* path, int) {
  // The send passes the job pointer through untyped and hands it back here, so it must be the
  // address of an LReportPrintJob. The form writer below needs an LCustomReportJob in the same
  // way.
  return WriteReportPdfFile(*static_cast<const LReportPrintJob*>(job), path);
}
bool WriteFormForSend(const void* job, const char* path, int) {
  return WriteCustomReportPdfFile(*static_cast<const LCustomReportJob*>(job), path);
}

// Every kind's fax reaches number@gateway with its own document drawn; reports and report forms
// are e-mailed the same way as the documents.
TEST_F(DocumentSendTest, EveryKindIsFaxedAndReportsAreEmailedToo) {
  using K = LDocumentOutputKind;
  SetRecord(m_profile.m_checks->Folder(), "1001",
            {{"CheckNumber", "J-55"}, {"Date", "2026-03-09"}, {"Total", "10005"}, {"Customer", "Timber Mills Ltd"}});
  WriteInvoice("B-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-03"}, {"Total", "900"}}, {},
               m_profile.m_bills->Folder());
  // These are named variables because the table's functions keep references to them and run later,
  // in the loop.
  const LDocumentJob invoice = Job("INV-1"), credit = Job("CN-1"), order = Job("SO-1"), receipt = Job("R7"),
                     po = Job("PO-1"), quote = Job("Q-1"), label = Job("Ann Baker");
  LStatementJob statement;
  statement.business = &m_profile;
  statement.customer = "Ann Baker";
  LSupplierStatementJob supplier;
  supplier.business = &m_profile;
  supplier.supplier = "S1";
  supplier.periodFlag = 1;
  LMakeTime(&supplier.periodStart, 2026, 3, 1, 0, 0, 0);
  LMakeTime(&supplier.periodEnd, 2026, 3, 31, 23, 59, 59);
  LEnvelopeJob envelope;
  envelope.business = &m_profile;
  envelope.customer = "Ann Baker";
  LCheckJob cheque;
  cheque.business = &m_profile;
  cheque.number = "J-55";
  // The column array has no length of its own, so the end marker must stay last.
  const LReportColumn columns[] = {{"Date", 10, 0, kReportAlignLeft, 0}, {"Amount", 12, 0, kReportAlignRight, 0},
                                   kReportColumnsEnd};
  LReportTable table(&m_profile, columns, true, true);
  table.Title = "Invoices Report";
  table.AddRow(kReportRowData, 0, 0, false, {"03/05/2026", "$7.00"});
  LReportPrintJob report;
  report.business = &m_profile;
  report.report = &table;
  LCustomReportJob form;
  form.business = &m_profile;
  form.text = "Stock on hand: forty oak boards";
  // The brackets and spaces are dropped on the way: 0113 (200) 4000 becomes 01132004000 before the
  // gateway is added.
  const char* const number = "0113 (200) 4000";
  // Turns a kind and a job into a function that the table can hold. The kind and the number are
  // copied in, but the job is held by reference, so it must outlive the table.
  auto kind = [number](K k, const LDocumentJob& job) {
    return [k, &job, number](LWaitHandler* wait) {
      LDocumentFaxJob fax;
      fax.number = number;
      fax.job = &job;
      fax.pageType = GetDocumentPageType(job);
      return FaxDocument(k, wait, fax);
    };
  };
  struct Case {
    const char* name;
    std::function<int(LWaitHandler*)> fax;
    const char* text;  // in the PDF
  };
  const std::vector<Case> cases = {
      {"invoice", kind(K::kInvoice, invoice), "Oak board"},
      {"credit note", kind(K::kCreditNote, credit), "Returned board"},
      {"sales order", kind(K::kSalesOrder, order), "Ordered board"},
      {"packing slip", kind(K::kPackingSlip, invoice), "Oak board"},
      {"receipt", kind(K::kReceipt, receipt), "INV-1"},
      {"purchase order", kind(K::kPurchaseOrder, po), "Sawn logs"},
      {"quote", kind(K::kQuote, quote), "Quoted board"},
      {"shipping label", kind(K::kShippingLabel, invoice), "Ann Baker"},
      {"customer shipping label", kind(K::kCustomerShippingLabel, label), "Mill Road"},
      {"customer statement",
       [&](LWaitHandler* w) { return FaxCustomerStatement(w, number, statement, GetDocumentPageType(statement)); },
       "Ann Baker"},
      {"supplier statement",
       [&](LWaitHandler* w) { return FaxSupplierStatement(w, number, supplier, GetDocumentPageType(supplier)); },
       "B-1"},
      {"customer envelope",
       [&](LWaitHandler* w) { return FaxCustomerEnvelope(w, number, envelope, LPlainPaperPageType(m_profile)); },
       "Mill Road"},
      {"cheque", [&](LWaitHandler*) { return RunCheckFaxTask(nullptr, cheque, number, nullptr) ? 0 : 2; },
       "Timber Mills"},
      {"report",
       [&](LWaitHandler* w) {
         return LFaxDocumentPdf(w, number, GetReportPageType(report), WriteReportForSend, &report);
       },
       "Invoices Report"},
      {"report form",
       [&](LWaitHandler* w) {
         return LFaxDocumentPdf(w, number, GetDocumentPageType(invoice), WriteFormForSend, &form);
       },
       "forty oak boards"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a fresh handler, so the errors shown belong to that row. The cheque's row does
    // not use it, because its task takes a window and returns true or false, which the row turns
    // into 0 or 2.
    LRecordingWaitHandler wait;
    ASSERT_EQ(0, c.fax(&wait)) << wait.AllErrors();
    EXPECT_EQ(m_server.Envelope(++n), "office@harbour.example\n01132004000@fax.example\n");
    int status = 0;
    const std::string read = LastMessage(n, &status);
    EXPECT_EQ(0, status) << read;
    EXPECT_NE(std::string::npos, read.find("subject: Quillmere Accounting Software AutoFax")) << read;
    const size_t pdf = read.find("pdftext:");
    ASSERT_NE(std::string::npos, pdf) << read;
    EXPECT_NE(std::string::npos, read.find(c.text, pdf)) << read;
  }

  // Reports and report forms e-mailed under the name given.
  struct Mail {
    const char* name;
    LDocumentPdfWriter write;
    const void* job;
    int pageType;
    const char* text;
  } mails[] = {{"Invoices Report", WriteReportForSend, &report, GetReportPageType(report), "$7.00"},
               {"Stock Form", WriteFormForSend, &form, GetDocumentPageType(invoice), "forty oak boards"}};
  for (const Mail& m : mails) {
    SCOPED_TRACE(m.name);
    LDocumentEmailRequest request;
    request.to = "ann@example.com";
    request.subject = m.name;
    request.body = "Attached.";
    request.fileName = m.name;
    request.pageType = m.pageType;
    LRecordingWaitHandler wait;
    ASSERT_EQ(0, LEmailDocumentPdf(&wait, request, m.write, m.job)) << wait.AllErrors();
    // The counter runs on from the faxes: fifteen rows were faxed above, so these two messages are
    // numbers 16 and 17.
    const std::string read = LastMessage(++n);
    EXPECT_NE(std::string::npos, read.find(std::string("attachment: ") + m.name + ".pdf")) << read;
    EXPECT_NE(std::string::npos, read.find(m.text, read.find("pdftext:"))) << read;
  }
  // A report form with no text draws no page: nothing goes.
  LCustomReportJob blank;
  blank.business = &m_profile;
  LRecordingWaitHandler wait;
  // Refused before the server is reached, so the message count stays at 17.
  EXPECT_EQ(2, LFaxDocumentPdf(&wait, number, 0, WriteFormForSend, &blank));
  EXPECT_NE(std::string::npos, wait.AllErrors().find("Nothing was sent.")) << wait.AllErrors();
  EXPECT_EQ(m_server.MessageCount(), n);
  EXPECT_TRUE(SendFolders().empty());
}

// Once installed, the recurring runs' output and the invoice record methods' e-mail go through
// the real sends.
TEST_F(DocumentSendTest, TheInstalledRecurringOutputAndRecordMethodsSendForReal) {
  // Sets program-wide hooks that both parts of this test go through. They are taken out again at
  // its end, and since the checks in between are EXPECTs, a failed one still lets the test reach
  // that point.
  LInstallDocumentSending();
  LRecurringDocumentJob job;
  job.profile = &m_profile;
  job.number = "INV-1";
  job.recipient = "ann@example.com";
  // Given without an extension, which the send adds. The subject is not part of the job and is
  // built from the document.
  job.attachmentName = "Harbour-Invoice-INV-1";
  LRecordingWaitHandler wait;
  EXPECT_EQ(0, LGetRecurringOutput().Email(LDocumentKind::kInvoice, wait, job)) << wait.AllErrors();
  std::string read = LastMessage(1);
  EXPECT_NE(std::string::npos, read.find("subject: Invoice #INV-1 from Harbour Lane Supplies")) << read;
  EXPECT_NE(std::string::npos, read.find("attachment: Harbour-Invoice-INV-1.pdf")) << read;
  EXPECT_NE(std::string::npos, read.find("Oak board", read.find("pdftext:"))) << read;
  job.number = "SO-1";
  // The same field carries an address for e-mail and a number for fax.
  job.recipient = "441132000000";
  EXPECT_EQ(0, LGetRecurringOutput().Fax(LDocumentKind::kOrder, wait, job)) << wait.AllErrors();
  EXPECT_EQ(m_server.Envelope(2), "office@harbour.example\n441132000000@fax.example\n");
  EXPECT_NE(std::string::npos, LastMessage(2).find("Ordered board"));
  job.number = "SO-404";
  job.recipient = "ann@example.com";
  EXPECT_EQ(2, LGetRecurringOutput().Email(LDocumentKind::kOrder, wait, job));

  LShortString error;
  // Takes the other route, through the hook of the invoice record methods, which looks up the
  // customer's address itself.
  EXPECT_TRUE(RunInvoiceOutput(m_profile, "INV-1", LInvoiceRecordMethod::kEmail, error)) << error.c_str();
  EXPECT_EQ(m_server.Envelope(3), "office@harbour.example\nann@example.com\n");
  // The recurring e-mail of INV-1 above left no log line, so the one line found here comes from
  // this last send.
  EXPECT_TRUE(std::regex_match(InvLog("INV-1"),
                               std::regex("[0-9-]+ [0-9:]+ Invoice INV-1 was sent to ann@example\\.com\\.\r\n")))
      << InvLog("INV-1");
  EXPECT_EQ(m_server.MessageCount(), 3);
  SetInvoiceOutputHooks(LInvoiceOutputHooks());
  LSetRecurringOutput(nullptr);
  EXPECT_TRUE(SendFolders().empty());
}

TEST_F(DocumentSendTest, RefusedVanishedAndAbsentServersFailWithTheirTextsAndLogLines) {
  // A server that refuses the message at the end of DATA.
  LTestSmtpServer refuser;
  // The refusal comes after the whole message was handed over, so a send that stopped watching for
  // the final reply would wrongly report success.
  StartPeer(refuser, "refusing", {"--data-reply", "552 5.3.4 Message size exceeds fixed limit"});
  LEmailRecipient to;
  LShortString message;
  EXPECT_FALSE(EmailInvoice(m_profile, "INV-1", to, nullptr, message));
  EXPECT_STREQ(message.c_str(), "An error occurred while sending email.  Please check that your Email Settings are "
                                "configured correctly.");
  // A port where nobody listens any more.
  const uint16_t gone = LTestFreePort();
  // The port was free a moment ago, so the connection itself is refused and no mail dialogue
  // starts.
  Settings(gone);
  EXPECT_FALSE(EmailInvoice(m_profile, "INV-1", to, nullptr, message));
  // A wrong password.
  Settings(m_server.Port());
  // Has to follow the Settings call, which writes the right password again.
  ASSERT_TRUE(LSetEncipheredSetting("Email", "SMTPPassword", "wrong"));
  EXPECT_FALSE(EmailInvoice(m_profile, "INV-1", to, nullptr, message));
  // A server that takes the whole message and drops the connection without an answer, and one
  // whose size limit the PDF passes.
  struct Peer {
    const char* name;
    std::vector<std::string> options;
  } peers[] = {{"vanishing", {"--vanish-in-data"}}, {"small", {"--size-limit", "2000"}}};
  // Keeps the servers alive beyond the loop, because the first one's commands are read after it.
  std::vector<std::unique_ptr<LTestSmtpServer>> others;
  for (const Peer& p : peers) {
    SCOPED_TRACE(p.name);
    others.push_back(std::make_unique<LTestSmtpServer>());
    // This also restores the right password, so these two failures come from the server's
    // behaviour and not from the login.
    StartPeer(*others.back(), p.name, p.options);
    EXPECT_FALSE(EmailInvoice(m_profile, "INV-1", to, nullptr, message));
    EXPECT_STREQ(message.c_str(), "An error occurred while sending email.  Please check that your Email Settings "
                                  "are configured correctly.");
    EXPECT_EQ(others.back()->MessageCount(), 0);
  }
  // Shows that the message got as far as DATA and the connection was then dropped, so the failure
  // is not an earlier one that happens to give the same text.
  EXPECT_NE(std::string::npos, others[0]->Commands().find("VANISHED")) << others[0]->Commands();
  EXPECT_EQ(m_server.MessageCount(), 0);
  const std::string log = InvLog("INV-1");
  // The five are the refusing server, the dead port, the wrong password, the vanishing server and
  // the size limit, with one line for each and nothing else.
  EXPECT_TRUE(std::regex_match(log, std::regex("([0-9-]+ [0-9:]+ Invoice INV-1 email sending failed to "
                                               "ann@example\\.com\\.\r\n){5}")))
      << log;
  EXPECT_TRUE(SendFolders().empty());

  // A slow server that answers the end of the message after a while still takes it.
  LTestSmtpServer slow;
  StartPeer(slow, "slow", {"--data-delay", "1.5"});
  EXPECT_TRUE(EmailInvoice(m_profile, "INV-1", to, nullptr, message)) << message.c_str();
  EXPECT_EQ(slow.MessageCount(), 1);
  // The five failures are still in the log, so this looks for the new line at its very end and
  // does not match the whole.
  EXPECT_TRUE(std::regex_search(InvLog("INV-1"), std::regex("was sent to ann@example\\.com\\.\r\n$")));
}

TEST_F(DocumentSendTest, BadInputIsRefusedWithItsTextAndNothingIsSentOrLeft) {
  LEmailRecipient to;
  // The given address is used even when it is empty. The customer does have a valid one on record,
  // so falling back to it would make the empty case succeed.
  to.useGiven = true;
  LShortString message;
  struct Case {
    // A trailing comma, a line break that would begin a header of its own, no address at all, and
    // a doubled @. Each must give the same text, which names the customer and not the address.
    const char* address;
  } addresses[] = {{"ann@example.com,"}, {"ann@example.com\r\nBcc: all@example.com"}, {""}, {"ann@@example"}};
  for (const Case& c : addresses) {
    to.givenAddress = c.address;
    EXPECT_FALSE(EmailSalesOrderToCustomer(m_profile, "SO-1", to, nullptr, message)) << c.address;
    EXPECT_STREQ(message.c_str(), "Email could not be sent to Ann Baker.  You must first provide a valid email address "
                                  "for this customer.");
  }
  // A thousand recipients in one valid list go as one message to all of them.
  std::string many;
  // The comma is put before every address but the first, since a list ending in a comma is
  // refused, as shown above.
  for (int i = 0; i < 1000; ++i) many += (i ? "," : "") + std::string("r") + std::to_string(i) + "@example.com";
  LShortString subject;
  LLongString body;
  const LDocumentJob order = Job("SO-1");
  LDocumentEmailJob email;
  email.to = many.c_str();
  email.subject = "Order";
  email.body = "Body";
  email.job = &order;
  LRecordingWaitHandler wait;
  EXPECT_EQ(0, EmailDocumentAsPdf(LDocumentOutputKind::kSalesOrder, &wait, email)) << wait.AllErrors();
  ASSERT_TRUE(m_server.WaitForMessages(1, 10000));
  int status = 0;
  const std::string read = LastMessage(1, &status);
  EXPECT_EQ(0, status) << read;
  EXPECT_NE(std::string::npos, read.find("r999@example.com")) << read.substr(0, 300);
  const std::string envelope = m_server.Envelope(1);
  // One line for the sender and one for each of the thousand recipients.
  EXPECT_EQ(1001u, static_cast<size_t>(std::count(envelope.begin(), envelope.end(), '\n')));

  // An unknown document is never sent.
  to.useGiven = false;
  // The function that sends by number checks first that the document exists and names it in its
  // text. The lower-level call below gets as far as drawing and reports the general "Nothing was
  // sent."
  EXPECT_FALSE(EmailQuote(m_profile, "Q-404", to, nullptr, message));
  EXPECT_STREQ(message.c_str(), "Email could not be sent: there is no document Q-404.");
  const LDocumentJob missing = Job("Q-404");
  email.to = "ann@example.com";
  email.job = &missing;
  LRecordingWaitHandler missingWait;
  EXPECT_EQ(2, EmailDocumentAsPdf(LDocumentOutputKind::kQuote, &missingWait, email));
  EXPECT_NE(std::string::npos, missingWait.AllErrors().find("Nothing was sent.")) << missingWait.AllErrors();
  // Statements and labels of a customer who is not there are not drawn, so not sent.
  LStatementJob nobody;
  nobody.business = &m_profile;
  nobody.customer = "Nobody Known";
  LStatementEmailJob statementMail;
  statementMail.to = "ann@example.com";
  statementMail.job = &nobody;
  LRecordingWaitHandler nobodyWait;
  EXPECT_EQ(2, EmailCustomerStatementAsPdf(&nobodyWait, statementMail));
  EXPECT_EQ(2, FaxCustomerStatement(&nobodyWait, "441132000000", nobody, 0));
  const LDocumentJob nobodyLabel = Job("Nobody Known");
  // The e-mail job is reused with its address and texts as they were, so the unknown customer is
  // the one thing that can stop it.
  email.job = &nobodyLabel;
  EXPECT_EQ(2, EmailDocumentAsPdf(LDocumentOutputKind::kCustomerShippingLabel, &nobodyWait, email));
  EXPECT_NE(std::string::npos, nobodyWait.AllErrors().find("Nothing was sent.")) << nobodyWait.AllErrors();
  // A supplier without a fax number.
  SetRecord(m_profile.m_suppliers->Folder(), "S1", {{"Fax", ""}});
  // The supplier is found but has no number. With no window to ask in, the send ends with a text
  // for the user.
  EXPECT_FALSE(FaxPurchaseOrder(m_profile, "PO-1", nullptr, message));
  EXPECT_STREQ(message.c_str(), "Fax could not be sent to Timber Mills Ltd.  You must first provide a Fax Number for "
                                "this supplier.");
  // A fax number that would carry a header of its own is refused by the transport.
  LDocumentFaxJob fax;
  fax.number = "0113\r\nBcc: all@example.com";
  fax.job = &order;
  LRecordingWaitHandler faxWait;
  EXPECT_EQ(2, FaxDocument(LDocumentOutputKind::kSalesOrder, &faxWait, fax));
  EXPECT_FALSE(faxWait.errors.empty());
  // The one message is the order to a thousand recipients; none of the refusals since then reached
  // the server.
  EXPECT_EQ(m_server.MessageCount(), 1);

  // A caches "folder" that is a file (the tests run as root, whom permissions do not stop).
  LShortString caches;
  ASSERT_TRUE(LGetCachesFolder(caches));
  // The real folder is moved aside and put back below. That has to happen before SendFolders is
  // called, which reads it, and before anything else that needs the caches.
  const std::string aside = std::string(caches.c_str()) + ".aside";
  ASSERT_EQ(0, rename(caches.c_str(), aside.c_str()));
  ASSERT_TRUE(LPeerWriteFile(caches.c_str(), "not a folder"));
  LRecordingWaitHandler lockedWait;
  email.job = &order;
  // The send cannot make its working folder beneath a plain file, so it must stop with 2 before
  // connecting.
  EXPECT_EQ(2, EmailDocumentAsPdf(LDocumentOutputKind::kSalesOrder, &lockedWait, email));
  EXPECT_NE(std::string::npos, lockedWait.AllErrors().find("Nothing was sent.")) << lockedWait.AllErrors();
  ASSERT_EQ(0, unlink(caches.c_str()));
  ASSERT_EQ(0, rename(aside.c_str(), caches.c_str()));
  EXPECT_EQ(m_server.MessageCount(), 1);
  EXPECT_TRUE(SendFolders().empty());
}

TEST(SendPdfName, ACutNameKeepsItsExtensionAndWholeCharacters) {
  LShortString name;
  const std::string folder = "/tmp/send-abcdef";
  std::string base;
  for (int i = 0; i < 200; ++i) base += "\xC3\xA9";  // 400 bytes of é
  ASSERT_TRUE(LMakeSendPdfName(folder.c_str(), base.c_str(), "", name));
  const std::string got = name.c_str();
  EXPECT_TRUE(got.ends_with(".pdf")) << got;
  EXPECT_LE(got.size(), 255u);
  // This limit is the tighter one here. The folder has 16 characters and the slash adds one, which
  // leaves 242 of the 259 for the name. Without ".pdf" that is 238 bytes, or at most 119 of the
  // two-byte characters.
  EXPECT_LE(folder.size() + 1 + got.size(), 259u);
  // Each é takes two bytes, so what stands before the four bytes of ".pdf" must be an even number.
  EXPECT_EQ(0u, (got.size() - 4) % 2) << "a character was cut in half";
  // The slash and the colon are removed and not replaced, so the name cannot reach into another
  // folder.
  ASSERT_TRUE(LMakeSendPdfName(folder.c_str(), "a/b:c", "", name));
  EXPECT_STREQ(name.c_str(), "abc.pdf");
  // With an empty base a name is generated, and the suffix goes between its digits and the
  // extension.
  ASSERT_TRUE(LMakeSendPdfName(folder.c_str(), "", "fax", name));
  EXPECT_TRUE(std::regex_match(std::string(name.c_str()), std::regex("Quillmere[0-9]+fax\\.pdf")));
}

TEST_F(DocumentSendTest, TwoProcessesLoggingOneInvoiceKeepEveryLine) {
  constexpr int kLines = 40;
  // Two real processes are used because the log must survive writers that share no memory: each
  // adds its lines to the same invoice file, and a line is lost if one saves over what the other
  // has just written.
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      bool ok = true;
      for (int i = 0; i < kLines; ++i) {
        // Loaded afresh in every round, so each write begins from a record that the other process
        // may have changed since.
        LDataRecord invoice;
        ok = ok && invoice.Load(m_profile.m_invoices->Folder(), "INV-1") &&
             LogInvoiceEmail(invoice, true, c ? "b@example.com" : "a@example.com");
      }
      // Leaves without running destructors or the rest of the test, which belong to the parent,
      // and passes the result on as the exit code.
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string log = InvLog("INV-1");
  // Forty lines from each process make 80. Fewer would mean that one process overwrote a line of
  // the other.
  EXPECT_EQ(2 * kLines, std::count(log.begin(), log.end(), '\n'));
  size_t fromA = 0;
  // Counts the lines of the first process by its address. With 80 in all and 40 from here, the
  // other 40 are the second's.
  for (size_t at = log.find("a@"); at != std::string::npos; at = log.find("a@", at + 1)) ++fromA;
  EXPECT_EQ(static_cast<size_t>(kLines), fromA);
}

// A user who cancels the print panel.
class CancellingPanel : public LPrintPanel {
 public:
  // Returning false is how a panel reports a cancel, so the answer is left untouched.
  bool Run(LWindow*, const LPrintPanelRequest&, LPrintPanelAnswer*) override { return false; }
};

TEST_F(DocumentSendTest, AFailedPrintIsLoggedButNotMarkedPrinted) {
  CancellingPanel panel;
  // The panel is a local object, so it has to be uninstalled again before the test ends.
  LSetPrintPanel(&panel);
  EXPECT_FALSE(PrintInvoiceWithLog(m_profile, "INV-1", nullptr));
  LSetPrintPanel(nullptr);
  LDataRecord invoice;
  ASSERT_TRUE(invoice.Load(m_profile.m_invoices->Folder(), "INV-1"));
  // A field that was never written reads as false, so this passes whether the flag is missing or
  // stored as false.
  EXPECT_FALSE(invoice.GetBool("InvoiceWasPrinted", false));
  EXPECT_TRUE(std::regex_match(InvLog("INV-1"), std::regex("[0-9-]+ [0-9:]+ Invoice INV-1 printing failed\\.\r\n")))
      << InvLog("INV-1");
}

TEST_F(DocumentSendTest, ALogFileIsWrittenOnlyUnderItsLock) {
  const std::string path = PathOf("records.log");
  ASSERT_TRUE(WriteTextFileLocked(path.c_str(), "first\r\n", 7, 500));
  EXPECT_EQ(LTestReadFile(path), "first\r\n");
  struct stat st = {};
  ASSERT_EQ(0, stat(path.c_str(), &st));
  // Readable and writable by the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Another open file description holds the lock: nothing is written.
  const int other = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // A flock lock belongs to the open file description and not to the process. The function opens
  // the file for itself, so it is shut out by this lock even though both are in one process.
  ASSERT_EQ(0, flock(other, LOCK_EX));
  EXPECT_FALSE(WriteTextFileLocked(path.c_str(), "second\r\n", 8, 50));
  // Writing nothing succeeds at once, with the lock still held by the other descriptor.
  EXPECT_TRUE(WriteTextFileLocked(path.c_str(), "", 0, 50));
  // Closing the descriptor releases its lock.
  close(other);
  EXPECT_EQ(LTestReadFile(path), "first\r\n");
}

// ---- Automatic statements.

class RecordingActions : public LAutoStatementActions {
 public:
  // Nothing is printed. Returning true makes the run count the statement, so the counts can be
  // checked without a printer.
  bool Print(LProfile&, const LStatementJob& job) override {
    printed.push_back(job.customer.c_str());
    return true;
  }
  // An empty answer stands for a user who cancels. Any other is given back with the remember flag
  // set, which makes the run store it in the customer's record.
  bool AskAddress(LWindow*, LShortString& address, bool& remember, const char* caption) override {
    captions.push_back(caption);
    if (answer.empty()) return false;
    address = answer.c_str();
    remember = true;
    return true;
  }
  void ShowMessage(LWaitHandler*, const char* text, const char* title, const char*) override {
    messages.push_back(std::string(title) + ": " + text);
  }
  std::vector<std::string> printed, captions, messages;
  std::string answer;
};

// Builds on the sending fixture, so automatic statements go by e-mail to the real server, while
// printing, prompts and messages go to RecordingActions. The time is fixed at noon on 15 March
// 2026 and passed in, which keeps the results independent of the clock.
class AutoStatementTest : public DocumentSendTest {
 protected:
  void SetUp() override {
    // The base fixture has already stored Ann with her e-mail address. The call below adds to that
    // record and leaves the address in place, which is how she comes to be the overdue customer
    // who can be e-mailed.
    DocumentSendTest::SetUp();
    // Customers: overdue with an address, overdue without one, due later, with a balance only.
    SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"OldestDue", "2026-02-01"}, {"Balance", "5000"}});
    SetRecord(m_profile.m_customers->Folder(), "Bob Cole", {{"OldestDue", "2026-02-10"}, {"Balance", "700"}});
    SetRecord(m_profile.m_customers->Folder(), "Cy Dunn",
              {{"OldestDue", "2026-04-30"}, {"Balance", "100"}, {"Email", "cy@example.com"}});
    SetRecord(m_profile.m_customers->Folder(), "Di Eve", {{"Balance", "250"}, {"Email", "di@example.com"}});
    LMakeTime(&m_now, 2026, 3, 15, 12, 0, 0);
  }
  // Reads the date back from the stored company record, as the next start of the program would
  // find it.
  std::string Last() {
    LDataRecord company;
    company.Get(m_misc, "Company");
    LShortString last;
    company.GetString("LastAutoStatement", "", last);
    return last.c_str();
  }
  void SetLast(const char* date) { SetMisc("Company", {{"LastAutoStatement", date}}); }
  LTime m_now = 0;
};

TEST_F(AutoStatementTest, DueOnlyAfterTheFirstCheckWhileACustomerQualifies) {
  // The first check stores the last day of the previous month and is not due.
  EXPECT_FALSE(AutoStatementsDue(m_profile, m_now));
  EXPECT_EQ(Last(), "2026-02-28");
  // The date just stored, 28 February, is not yet old enough on 15 March, but it is on 2 April, as
  // the next check shows.
  EXPECT_FALSE(AutoStatementsDue(m_profile, m_now));
  LTime april = 0;
  LMakeTime(&april, 2026, 4, 2, 9, 0, 0);
  EXPECT_TRUE(AutoStatementsDue(m_profile, april));
  LTime january = 0;
  LMakeTime(&january, 2027, 1, 5, 9, 0, 0);
  // Clearing the date makes the following check a first one again. In January the previous month
  // lies in the year before, hence 2026-12-31.
  SetLast("");
  EXPECT_FALSE(AutoStatementsDue(m_profile, january));
  EXPECT_EQ(Last(), "2026-12-31");
  struct Case {
    const char* option;
    const char* last;
    bool due;
  } cases[] = {
      {"1", "2026-02-15", true},   // last month's run: due again
      {"1", "2026-03-02", false},  // this month's run completed
      {"0", "2026-01-01", false},  // "Do Not Send"
      {"2", "2026-01-01", true},
  };
  for (const Case& c : cases) {
    // Both fields are written for each row, because the check itself can change the stored date
    // and would otherwise affect the next row.
    SetMisc("Company", {{"AutoStatementOption", c.option}, {"LastAutoStatement", c.last}});
    EXPECT_EQ(c.due, AutoStatementsDue(m_profile, m_now)) << c.option << " " << c.last;
  }
  // Nobody overdue: option 1 is not due.
  for (const char* name : {"Ann Baker", "Bob Cole"}) SetRecord(m_profile.m_customers->Folder(), name, {{"OldestDue", ""}});
  SetMisc("Company", {{"AutoStatementOption", "1"}, {"LastAutoStatement", "2026-01-01"}});
  // The date is old enough, so the customers decide: Cy is due on 30 April and Di has no due date
  // at all, and option 1 does not count a mere balance.
  EXPECT_FALSE(AutoStatementsDue(m_profile, m_now));
}

TEST_F(AutoStatementTest, EachMethodCountsWhatItDidAndACompletedRunMovesTheDate) {
  SetLast("2026-02-01");
  RecordingActions actions;
  LAutoStatementCounts counts;
  LRecordingWaitHandler wait;
  // E-mail where there is an address, else print: Ann is e-mailed, Bob printed, the others are
  // not overdue.
  ASSERT_FALSE(RunAutomaticStatementsWork(&wait, m_profile, nullptr, true, true, &counts, &actions, m_now));
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Email", "ann@example.com"}});
  EXPECT_EQ(counts.found, 2u);
  EXPECT_EQ(counts.printed, 1u);
  // Ann must not be in this list: a customer who was e-mailed is not printed as well.
  EXPECT_EQ(actions.printed, std::vector<std::string>{"Bob Cole"});
  EXPECT_EQ(counts.emailed, 1u) << wait.AllErrors();
  ASSERT_TRUE(m_server.WaitForMessages(1, 10000));
  EXPECT_EQ(m_server.Envelope(1), "office@harbour.example\nann@example.com\n");
  ASSERT_FALSE(actions.messages.empty());
  EXPECT_EQ(actions.messages.back(), "Results: Emailed 1 and printed 1 automatic statement(s) successfully.");
  // The expected date is formatted by the program's own function from the same fixed time that the
  // run was given.
  LShortString today;
  LFormatDate(m_now, today);
  EXPECT_EQ(Last(), today.c_str());

  // E-mail only: Bob has no address; cancelling the prompt skips him, answering stores it.
  SetLast("2026-02-01");
  RecordingActions asking;
  ASSERT_FALSE(RunAutomaticStatementsWork(&wait, m_profile, nullptr, true, false, &counts, &asking, m_now));
  EXPECT_EQ(asking.captions, std::vector<std::string>{"Save as customer email for Bob Cole"});
  // The same counts object goes into every run. Ann was e-mailed in the first run too, so a 1 here
  // shows that each run starts counting from zero.
  EXPECT_EQ(counts.emailed, 1u);
  asking.answer = "bob@example.com";
  ASSERT_FALSE(RunAutomaticStatementsWork(&wait, m_profile, nullptr, true, false, &counts, &asking, m_now));
  // Now Ann and Bob both go, since the prompt supplied the address Bob lacked.
  EXPECT_EQ(counts.emailed, 2u);
  LDataRecord bob;
  ASSERT_TRUE(bob.Load(m_profile.m_customers->Folder(), "Bob Cole"));
  LShortString stored;
  bob.GetString("Email", "", stored);
  EXPECT_STREQ(stored.c_str(), "bob@example.com");

  // Print only, any due amount: everyone with a balance.
  SetMisc("Company", {{"AutoStatementOption", "2"}});
  RecordingActions printing;
  ASSERT_FALSE(RunAutomaticStatementsWork(&wait, m_profile, nullptr, false, true, &counts, &printing, m_now));
  // Ann, Bob, Cy and Di all have a balance. Under option 2 the due date no longer matters, so Cy
  // and Di join the two overdue ones.
  EXPECT_EQ(counts.printed, 4u);
  EXPECT_EQ(printing.messages.back(), "Results: Printed 4 automatic statement(s) successfully.");
}

TEST_F(AutoStatementTest, ACancelledRunKeepsTheDateAndAnEmptyRunSaysSo) {
  SetLast("2026-02-01");
  RecordingActions actions;
  LAutoStatementCounts counts;
  LRecordingWaitHandler cancelling;
  // Makes the handler report a cancel almost at once, while the run is still going.
  cancelling.cancelAfterIdle = 1;
  EXPECT_TRUE(RunAutomaticStatementsWork(&cancelling, m_profile, nullptr, false, true, &counts, &actions, m_now));
  // The old date stays, so the statements remain due and are offered again.
  EXPECT_EQ(Last(), "2026-02-01");
  EXPECT_TRUE(actions.messages.empty());
  for (const char* name : {"Ann Baker", "Bob Cole"}) SetRecord(m_profile.m_customers->Folder(), name, {{"OldestDue", ""}});
  LRecordingWaitHandler wait;
  EXPECT_FALSE(RunAutomaticStatementsWork(&wait, m_profile, nullptr, false, true, &counts, &actions, m_now));
  // The list is compared whole. It also holds whatever the cancelled run above reported, so that
  // run must have added nothing.
  EXPECT_EQ(actions.messages, std::vector<std::string>{
                                  "Automatic Statement: There are no statements found to print or email."});
  EXPECT_NE(Last(), "2026-02-01");
}

}  // namespace

namespace {

// The supplier list's statement commands over the headless backend: the prompts answered as a
// user would, the period dialog stood in for by the list's callback.
class DocumentSendStatementCommandsTest : public DocumentSendTest {
 protected:
  // The backend goes in after the base has set up its data, and is taken out before the base
  // clears it.
  void SetUp() override {
    DocumentSendTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    // Without this a dialog that the test did not foresee would wait for an answer that never
    // comes. Here it counts as a failure, which also lets a test prove that no prompt appeared.
    m_backend->SetUnscriptedModalHandler(
        [](LWindowPeer*) { ADD_FAILURE() << "a modal window ran with no scripted step"; });
    WriteInvoice("B-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-03"}, {"Total", "900"}}, {},
                 m_profile.m_bills->Folder());
  }
  void TearDown() override {
    // Lets pending window work finish while the backend still exists, and only then is the backend
    // removed and deleted.
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    DocumentSendTest::TearDown();
  }
  // Stands for the supplier list with the given rows selected. Passing false for confirmPeriod
  // plays a user who cancels the period dialog. The callback uses the fixture, so the command must
  // not outlive the test.
  LSupplierStatementCommand Command(std::vector<std::string> selected, bool confirmPeriod = true) {
    LSupplierStatementCommand command;
    command.business = &m_profile;
    command.selected = std::move(selected);
    command.askPeriod = [this, confirmPeriod](LWindow*, LSupplierStatementJob& job) {
      // Counted before the answer is given, so a cancelled period dialog counts as asked.
      ++m_periodAsked;
      job.periodFlag = 1;
      LMakeTime(&job.periodStart, 2026, 3, 1, 0, 0, 0);
      LMakeTime(&job.periodEnd, 2026, 3, 31, 23, 59, 59);
      return confirmPeriod;
    };
    return command;
  }
  // Answers the next prompt: its field 103 typed over, the remember box as given, then Send or OK.
  void Answer(const char* typed, bool remember, std::string* shown = nullptr) {
    // The step runs later, when the prompt opens. It copies the pointers and not the text, so the
    // typed string and the variable behind shown must still exist by then; string literals and
    // locals of the test do.
    m_backend->ScriptModalStep([=] {
      LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
      ASSERT_TRUE(window);
      auto* w = static_cast<LWindow*>(LWindowOfContentView(window->ContentView()));
      char text[LShortString::kSize] = {};
      // Read before the field is overwritten, which gives the value the prompt had filled in
      // itself.
      if (shown) *shown = LGetControlText(w, 103, text, sizeof text);
      LSetControlText(w, 103, typed);
      LCheckBoxSetState(w, 104, remember);
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    });
  }
  std::string SupplierField(const char* field) {
    LDataRecord supplier;
    EXPECT_TRUE(supplier.Load(m_profile.m_suppliers->Folder(), "S1"));
    LShortString value;
    supplier.GetString(field, "", value);
    return value.c_str();
  }

  LHeadlessBackend* m_backend = nullptr;
  int m_periodAsked = 0;
};

TEST_F(DocumentSendStatementCommandsTest, TheSelectedSupplierIsAskedForThenSentItsStatement) {
  std::string shown;
  Answer("accounts@timber.example", true, &shown);
  // The selection is in lower case while the record says Timber Mills Ltd, so names are matched
  // without regard to case.
  ASSERT_TRUE(EmailSupplierStatementCommand(Command({"timber mills ltd"})));
  EXPECT_EQ(shown, "orders@timber.example");
  EXPECT_EQ(SupplierField("Email"), "accounts@timber.example");
  const std::string read = LastMessage(1);
  EXPECT_NE(std::string::npos, read.find("to: accounts@timber.example")) << read;
  EXPECT_NE(std::string::npos, read.find("subject: Harbour Lane Supplies Statement for Timber Mills Ltd")) << read;
  EXPECT_NE(std::string::npos, read.find("attachment: Harbour Lane Supplies-Statement.pdf")) << read;
  // Bill B-1 of 3 March falls within the period the callback set, so it must appear on the
  // statement.
  EXPECT_NE(std::string::npos, read.find("B-1", read.find("pdftext:"))) << read;

  Answer("441619990001", true, &shown);
  ASSERT_TRUE(FaxSupplierStatementCommand(Command({"Timber Mills Ltd"})));
  EXPECT_EQ(shown, "441619990000");
  EXPECT_EQ(SupplierField("Fax"), "441619990001");
  EXPECT_EQ(m_server.Envelope(2), "office@harbour.example\n441619990001@fax.example\n");
  // Once for the e-mail and once for the fax: the period is asked for anew with each command.
  EXPECT_EQ(m_periodAsked, 2);
  EXPECT_TRUE(SendFolders().empty());
}

TEST_F(DocumentSendStatementCommandsTest, NothingIsDoneWithoutExactlyOneKnownSupplierOrAPeriod) {
  // Nothing asked: no prompt is scripted, and a modal window would fail the test.
  for (const std::vector<std::string>& selected :
       std::vector<std::vector<std::string>>{{}, {"Timber Mills Ltd", "Timber Mills Ltd"}, {""}, {"Nobody Ltd"}}) {
    // The four selections are none, the same supplier twice, an empty name and an unknown one. All
    // four commands refuse each of them before any prompt.
    EXPECT_FALSE(EmailSupplierStatementCommand(Command(selected)));
    EXPECT_FALSE(FaxSupplierStatementCommand(Command(selected)));
    EXPECT_FALSE(PrintSupplierStatementCommand(Command(selected)));
    EXPECT_FALSE(SaveSupplierStatementPdfCommand(Command(selected)));
  }
  EXPECT_EQ(m_periodAsked, 0);
  // The period cancelled after the prompt: the address remembered stays, nothing is sent.
  Answer("new@timber.example", true);
  // The address prompt comes first and stores its answer at once; the period is asked for after
  // that. Cancelling the second step therefore does not undo the first.
  EXPECT_FALSE(EmailSupplierStatementCommand(Command({"Timber Mills Ltd"}, false)));
  EXPECT_EQ(SupplierField("Email"), "new@timber.example");
  // Not remembered: the supplier keeps its address.
  Answer("once@timber.example", false);
  EXPECT_TRUE(EmailSupplierStatementCommand(Command({"Timber Mills Ltd"})));
  EXPECT_EQ(SupplierField("Email"), "new@timber.example");
  EXPECT_NE(std::string::npos, LastMessage(1).find("to: once@timber.example"));
  // The one message is the last send; the cancelled one left no trace on the server.
  EXPECT_EQ(m_server.MessageCount(), 1);
}


// The sends by number over a window: the prompts as a user answers them, the progress window
// ("Sending", "Faxing") that carries the transport's error box, and the question after a failure.
class DocumentSendWindowTest : public DocumentSendStatementCommandsTest {
 protected:
  void SetUp() override {
    DocumentSendStatementCommandsTest::SetUp();
    // Sets a program-wide runner for long tasks, so sends now run beneath a progress window.
    // TearDown clears it.
    LInstallProgressWindow();
    m_window.Open();
  }
  void TearDown() override {
    // The window may be gone already. If not, it is destroyed here, while the backend it was
    // opened on is still installed.
    if (m_window.m_view) m_window.Destroy();
    LSetProgressTaskRunner(nullptr);
    DocumentSendStatementCommandsTest::TearDown();
  }
  // Answers the next prompt with typed into field 103 and then OK, after step (the dialog's own
  // choices); keeps what the field showed.
  void Prompt(const char* typed, std::function<void(LWindow*)> step = {}, std::string* shown = nullptr) {
    // The step's own choices come before the typing, so the text given here is what field 103
    // holds when OK is pressed, whatever the step did to it.
    m_backend->ScriptModalStep([=] {
      LWindow* w = ModalWindow();
      ASSERT_TRUE(w);
      char text[LShortString::kSize] = {};
      if (shown) *shown = LGetControlText(w, 103, text, sizeof text);
      if (step) step(w);
      LSetControlText(w, 103, typed);
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    });
  }
  // Gives null when no modal window is open, which the steps check before they touch it.
  static LWindow* ModalWindow() {
    LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
    return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
  }
  // The alerts shown so far, "<title>|<text>|<buttons>" each.
  std::vector<std::string> Alerts() const {
    // The backend keeps every alert since the test began, so a later check must allow for the
    // earlier ones.
    std::vector<std::string> out;
    for (const auto& a : m_backend->ShownAlerts()) {
      std::string buttons;
      for (const auto& b : a.buttons) buttons += (buttons.empty() ? "" : ",") + b;
      out.push_back(a.messageText + "|" + a.informativeText + "|" + buttons);
    }
    return out;
  }
  RecordingWindow m_window;
};

TEST_F(DocumentSendWindowTest, EachSendAsksThenRunsOverTheWindow) {
  // The invoice: its details prompt, the invoice put in the body with the comment's line breaks.
  std::string shown;
  Prompt("ann@example.com, accounts@example.com",
         [](LWindow* w) {
           // Button 109 puts the invoice in the body, which is why no attachment is expected
           // below. With box 104 cleared the typed addresses are not stored, and field 112 takes
           // the comment.
           LRadioButtonSetState(w, 109, true);
           LCheckBoxSetState(w, 104, false);
           LSetControlText(w, 112, "Line one\nLine two");
         },
         &shown);
  LEmailRecipient ask;
  // Ann has an address on record, so without this the send would not ask. The prompt then opens
  // with the stored address in its field.
  ask.alwaysAsk = true;
  LShortString message;
  ASSERT_TRUE(EmailInvoice(m_profile, "INV-1", ask, &m_window, message)) << message.c_str();
  EXPECT_EQ(shown, "ann@example.com");
  std::string read = LastMessage(1);
  EXPECT_NE(std::string::npos, read.find("to: ann@example.com, accounts@example.com")) << read;
  EXPECT_NE(std::string::npos, read.find("part: multipart/alternative")) << read;
  EXPECT_EQ(std::string::npos, read.find("attachment:")) << read;
  EXPECT_NE(std::string::npos, read.find("Line one")) << read;
  // Two recipients make one log line that names both, not one line each.
  EXPECT_TRUE(std::regex_match(InvLog("INV-1"), std::regex("[0-9-]+ [0-9:]+ Invoice INV-1 was sent to "
                                                           "ann@example\\.com, accounts@example\\.com\\.\r\n")))
      << InvLog("INV-1");
  LDataRecord ann;
  ASSERT_TRUE(ann.Load(m_profile.m_customers->Folder(), "Ann Baker"));
  LShortString stored;
  ann.GetString("Email", "", stored);
  EXPECT_STREQ(stored.c_str(), "ann@example.com") << "not remembered";

  // A quote, a credit note and a sales order for a customer without an address: the address
  // prompt, whose answer is remembered.
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Email", ""}});
  // Left at its defaults, this recipient uses the customer's stored address and prompts when there
  // is none.
  LEmailRecipient fromRecord;
  Prompt("quotes@example.com", {}, &shown);
  ASSERT_TRUE(EmailQuote(m_profile, "Q-1", fromRecord, &m_window, message)) << message.c_str();
  EXPECT_EQ(shown, "");
  ASSERT_TRUE(ann.Load(m_profile.m_customers->Folder(), "Ann Baker"));
  ann.GetString("Email", "", stored);
  EXPECT_STREQ(stored.c_str(), "quotes@example.com");
  read = LastMessage(2);
  EXPECT_NE(std::string::npos, read.find("attachment: Harbour Lane Supplies-Quote-Q-1.pdf")) << read;
  // No prompt is scripted here. The address typed for the quote was stored, so the credit note
  // finds it; a prompt would fail the test.
  ASSERT_TRUE(EmailCreditNoteToCustomer(m_profile, "CN-1", fromRecord, &m_window, message)) << message.c_str();
  EXPECT_EQ(m_server.Envelope(3), "office@harbour.example\nquotes@example.com\n");
  EXPECT_NE(std::string::npos, LastMessage(3).find("Returned board"));

  // A purchase order and faxes of each kind by number: the supplier's or customer's number in the
  // prompt, the answer sent.
  Prompt("orders@timber.example");
  ASSERT_TRUE(EmailPurchaseOrder(m_profile, "PO-1", ask, &m_window, message)) << message.c_str();
  EXPECT_EQ(m_server.Envelope(4), "office@harbour.example\norders@timber.example\n");
  struct Fax {
    const char* name;
    std::function<bool(LShortString&)> send;
    const char* stored;
  } faxes[] = {
      {"invoice", [&](LShortString& e) { return FaxInvoiceToCustomer(m_profile, "INV-1", &m_window, e); },
       "441132000000"},
      {"sales order", [&](LShortString& e) { return FaxSalesOrderToCustomer(m_profile, "SO-1", &m_window, e); },
       "441132000000"},
      {"quote", [&](LShortString& e) { return FaxQuoteToCustomer(m_profile, "Q-1", &m_window, e); }, "441132000000"},
      {"credit note", [&](LShortString& e) { return FaxCreditNoteToCustomer(m_profile, "CN-1", &m_window, e); },
       "441132000000"},
      {"purchase order", [&](LShortString& e) { return FaxPurchaseOrder(m_profile, "PO-1", &m_window, e); },
       "441619990000"},
  };
  // Four messages have gone out so far: the invoice, the quote, the credit note and the purchase
  // order. The five faxes are therefore messages 5 to 9.
  int n = 4;
  for (const Fax& f : faxes) {
    SCOPED_TRACE(f.name);
    // Every fax by number asks, even though a number is stored. What the field showed is compared
    // with the record's value.
    Prompt(f.stored, {}, &shown);
    LShortString error;
    ASSERT_TRUE(f.send(error)) << error.c_str();
    EXPECT_EQ(shown, f.stored);
    EXPECT_EQ(m_server.Envelope(++n), std::string("office@harbour.example\n") + f.stored + "@fax.example\n");
  }
  EXPECT_TRUE(std::regex_search(InvLog("INV-1"), std::regex("Invoice INV-1 was faxed to 441132000000\\.\r\n$")));
  // The streamed part is evaluated when the check fails, so taking the first alert does not touch
  // an empty list.
  EXPECT_TRUE(Alerts().empty()) << Alerts()[0];
  EXPECT_EQ(LCurrentProgressWindow(), nullptr);
  EXPECT_TRUE(SendFolders().empty());
}

// Without a sender address nothing is sent: one message names the missing setting and offers the
// settings, with no progress window before it and no box after it (the caller shows none for an
// empty message).
TEST_F(DocumentSendWindowTest, WithoutASenderAddressOneMessageOffersTheSettings) {
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "ReplyToEmail", ""));
  bool progress = false;
  // Answers go by button position, with 0 for Open and 1 for Cancel. The function runs while the
  // alert is up, so it can see whether a progress window is open behind it.
  m_backend->ScriptAlertAnswer(1, false, [&] { progress = LCurrentProgressWindow() != nullptr; });  // "Cancel"
  LEmailRecipient to;
  // Starts with text in it, so that an empty string afterwards proves the send cleared it.
  LShortString message("not cleared");
  EXPECT_FALSE(EmailInvoice(m_profile, "INV-1", to, &m_window, message));
  EXPECT_STREQ(message.c_str(), "");
  EXPECT_FALSE(progress);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Email Sending Failed|No sender address is set for this email. Enter your "
                                               "email address as the default reply email in Email Settings. Open email "
                                               "settings now?|Open,Cancel"});
  // The attempt is logged as failed with its recipient, even though no connection carried it.
  EXPECT_TRUE(std::regex_match(InvLog("INV-1"), std::regex("[0-9-]+ [0-9:]+ Invoice INV-1 email sending failed to "
                                                           "ann@example\\.com\\.\r\n")))
      << InvLog("INV-1");
  EXPECT_EQ(m_server.Commands().find("MAIL FROM"), std::string::npos) << m_server.Commands();
  // "Open" opens the e-mail settings.
  m_backend->ScriptAlertAnswer(0);
  bool settings = false;
  // The settings window is modal too, so it needs a scripted step of its own. Cancel closes it
  // without changing anything.
  m_backend->ScriptModalStep([&] {
    LWindow* w = ModalWindow();
    settings = w != nullptr;
    if (w) LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
  });
  EXPECT_FALSE(EmailInvoice(m_profile, "INV-1", to, &m_window, message));
  EXPECT_TRUE(settings);
}

TEST_F(DocumentSendWindowTest, AFailureShowsTheTransportsErrorInTheProgressWindowThenOffersTheSettings) {
  LTestSmtpServer refuser;
  StartPeer(refuser, "refusing", {"--data-reply", "554 5.7.1 Message refused"});
  std::string progressTitle;
  // The scripted answers are used in order. This first one meets the transport's own error box,
  // shown while the progress window is still open, and the title is noted at that moment.
  m_backend->ScriptAlertAnswer(0, false, [&] {
    LWindow* progress = LCurrentProgressWindow();
    if (progress) progressTitle = progress->m_platformWindow->Title();
  });
  m_backend->ScriptAlertAnswer(1);  // "Cancel": the settings are not opened
  LEmailRecipient to;
  LShortString message;
  EXPECT_FALSE(EmailInvoice(m_profile, "INV-1", to, &m_window, message));
  EXPECT_STREQ(message.c_str(), "An error occurred while sending email.  Please check that your Email Settings are "
                                "configured correctly.");
  EXPECT_EQ(progressTitle, "Sending");
  std::vector<std::string> alerts = Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_TRUE(alerts[0].starts_with("Sending|")) << alerts[0];
  // The brackets hold the server's words with the code 5.7.1, but without the leading 554.
  EXPECT_TRUE(alerts[0].ends_with("(5.7.1 Message refused)|Continue")) << alerts[0];
  EXPECT_EQ(alerts[1], "Email Sending Failed|Open email settings now?|Open,Cancel");
  EXPECT_TRUE(std::regex_match(InvLog("INV-1"), std::regex("[0-9-]+ [0-9:]+ Invoice INV-1 email sending failed to "
                                                           "ann@example\\.com\\.\r\n")))
      << InvLog("INV-1");

  // A fax refused the same way: its error box over "Faxing", then the fax settings question.
  Prompt("441132000000");
  // Overwrites the title noted for the e-mail, so "Faxing" below can have come from nowhere but
  // this second box.
  m_backend->ScriptAlertAnswer(0, false, [&] {
    LWindow* progress = LCurrentProgressWindow();
    if (progress) progressTitle = progress->m_platformWindow->Title();
  });
  m_backend->ScriptAlertAnswer(1);
  LShortString error;
  EXPECT_FALSE(FaxInvoiceToCustomer(m_profile, "INV-1", &m_window, error));
  EXPECT_EQ(progressTitle, "Faxing");
  alerts = Alerts();
  // Two alerts are left from the e-mail, so those of the fax are the third and the fourth.
  ASSERT_EQ(alerts.size(), 4u);
  EXPECT_TRUE(alerts[2].starts_with("Faxing|")) << alerts[2];
  EXPECT_EQ(alerts[3], "Fax Sending Failed.|Open Fax Settings Now?|Open,Cancel");
  EXPECT_TRUE(std::regex_search(InvLog("INV-1"), std::regex("fax sending failed to 441132000000\\.\r\n$")));

  // A sales order for a customer without an address, prompt cancelled: nothing is sent or said.
  SetRecord(m_profile.m_customers->Folder(), "Ann Baker", {{"Email", ""}});
  m_backend->ScriptModalStep([] { LHeadlessDriver::ChooseCommand(ModalWindow(), kLCmdCancel); });
  EXPECT_FALSE(EmailSalesOrderToCustomer(m_profile, "SO-1", to, &m_window, message));
  EXPECT_STREQ(message.c_str(), "");
  // Still the four from before: a user who cancels the prompt gets neither an error box nor the
  // question about settings.
  EXPECT_EQ(Alerts().size(), 4u);
  EXPECT_EQ(refuser.MessageCount(), 0);
  EXPECT_EQ(LCurrentProgressWindow(), nullptr);
  EXPECT_TRUE(SendFolders().empty());
}

}  // namespace
