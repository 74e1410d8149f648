// The service follows the document settings: the real `quillmere -service` serves an invoice's and
// a quote's PDF over HTTP (curl, logged on as a web user); the desktop's terminal form
// `quillmere -settings set` changes the invoice's title, the quote's date caption and the paper
// size in a process of its own while the service keeps running; the service's next PDFs carry the
// new texts on the new paper (pdftotext, pdfinfo), and `-settings show` reads what was set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/setup/new_business.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/web/users/account_data.h"
#include "tests/app/service_browser_fixture.h"

namespace {

class DocumentSettingsServiceTest : public LServiceBrowserTest {
 protected:
  std::string Curl(const std::vector<std::string>& extra) {
    const std::string jar = Folder() + "/cookies";
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "20", "-c", jar, "-b", jar};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string out;
    LTestRun(argv, &out);
    return out;
  }
  void LogOn(const std::string& base) {
    const std::string form = Curl({base + "/logon"});
    const size_t at = form.find("name=csrftoken value='");
    ASSERT_NE(at, std::string::npos) << form;
    const std::string token = form.substr(at + 22, form.find('\'', at + 22) - at - 22);
    const std::string logon = Curl({"-H", "Origin: " + base, "-d",
                                    "101=ann%40example.com&102=secret1-long&submit=++Login++&submitdef=++Login++&"
                                    "onok=main&oncancel=main&csrftoken=" + token,
                                    base + "/logon"});
    ASSERT_NE(logon.find("[\"go\", \"main\"]"), std::string::npos) << logon;
  }
  // The PDF the service makes of a document of the lists (1 invoice, 3 quote): its text and, in
  // *size, pdfinfo's page size line.
  std::string PdfOf(const std::string& base, int type, const std::string& key, const std::string& name,
                    std::string* size) {
    const std::string path = Folder() + "/" + name;
    Curl({"-o", path, base + "/generatepdf?type=" + std::to_string(type) + "&key=" + key});
    std::string info, text;
    EXPECT_EQ(LTestRun({"/usr/bin/pdfinfo", path}, &info), 0) << LTestReadFile(path).substr(0, 300);
    const size_t at = info.find("Page size:");
    *size = at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
    if (const char* keep = getenv("QM_SCREENSHOT_DIR")) LTestRun({"/bin/cp", path, std::string(keep) + "/" + name});
    LTestRun({"/usr/bin/pdftotext", "-layout", path, "-"}, &text);
    return text;
  }
};

TEST_F(DocumentSettingsServiceTest, TheServicesNextPdfsFollowTheSettingsSetOnTheDesktop) {
  AddWebUser("ann@example.com", kLPrivUser);
  LInstallBusinessSetUp();
  std::string invoice;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type] :
         {std::tuple{"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4}})
      LTestAddAccount(shared.c_str(), account, description, type);
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetInt64("Balance", 0);
    ASSERT_TRUE(customer.Commit());
    invoice = RecordAcmeInvoice(profile, "2", "Consulting", "75.00");
    ASSERT_FALSE(invoice.empty());
    LDataRecord quote;
    quote.Bind(profile.m_quotes->Folder(), "Q-31");
    for (auto [field, value] : {std::pair{"Customer", "Acme"}, {"Date", "2026-02-02"}, {"ItemCount", "1"},
                                {"Item1Description", "Survey"}, {"Item1Qty", "1.000000"}, {"Item1UnitValue", "5000"},
                                {"Total", "5000"}})
      quote.SetString(field, value);
    ASSERT_TRUE(quote.Commit());
  }
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  ASSERT_NO_FATAL_FAILURE(LogOn(base));

  std::string size;
  std::string text = PdfOf(base, 1, invoice, "service-invoice-before.pdf", &size);
  EXPECT_NE(text.find("Invoice No.:"), std::string::npos) << text;
  EXPECT_EQ(text.find("Tax Invoice"), std::string::npos) << text;
  EXPECT_NE(size.find("612 x 79"), std::string::npos) << size;  // Letter, as the business was set up
  text = PdfOf(base, 3, "Q-31", "service-quote-before.pdf", &size);
  EXPECT_EQ(text.find("Quoted on:"), std::string::npos) << text;

  std::string out;
  ASSERT_EQ(Run({"-settings", "set", "invoice", "title", "Tax Invoice", "numbertitle", "Invoice Ref:"}, &out), 0)
      << out;
  ASSERT_EQ(Run({"-settings", "set", "quote", "datetitle", "Quoted on:"}, &out), 0) << out;
  ASSERT_EQ(Run({"-settings", "set", "pagelayout", "paper", "A5", "marginsides", "0.5"}, &out), 0) << out;

  text = PdfOf(base, 1, invoice, "service-invoice-after.pdf", &size);
  EXPECT_NE(text.find("Tax Invoice"), std::string::npos) << text;
  EXPECT_NE(text.find("Invoice Ref:"), std::string::npos) << text;
  EXPECT_NE(size.find("420 x 595"), std::string::npos) << size;  // A5
  text = PdfOf(base, 3, "Q-31", "service-quote-after.pdf", &size);
  EXPECT_NE(text.find("Quoted on:"), std::string::npos) << text;
  EXPECT_NE(size.find("420 x 595"), std::string::npos) << size;

  ASSERT_EQ(Run({"-settings", "show", "invoice"}, &out), 0) << out;
  EXPECT_NE(out.find("Tax Invoice"), std::string::npos) << out;
  ASSERT_EQ(Run({"-settings", "show", "pagelayout"}, &out), 0) << out;
  EXPECT_NE(out.find("A5"), std::string::npos) << out;
  EXPECT_NE(out.find("0.50"), std::string::npos) << out;
  // A margin the new paper cannot hold is refused, and the stored one stays.
  EXPECT_NE(Run({"-settings", "set", "pagelayout", "margintopbottom", "3", "paper", "A6"}, &out), 0) << out;
  EXPECT_NE(out.find("leave no room on A6 paper"), std::string::npos) << out;
  ASSERT_EQ(Run({"-settings", "show", "pagelayout"}, &out), 0) << out;
  EXPECT_NE(out.find("A5"), std::string::npos) << out;
}

}  // namespace
