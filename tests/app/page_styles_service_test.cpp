// The document style as the real `quillmere -service` prints it: an invoice downloaded as a PDF
// over HTTP (curl, logged on as a web user), then the style changed with the real program's
// "-settings set pagestyles" while the service runs, then the same invoice downloaded again. The
// service reads the style at each document: the second PDF has the company block on the right and
// the company name in Times (pdftotext's word boxes, pdffonts).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "business/setup/new_business.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/layout/layout_fixture.h"

namespace {

using PageStylesServiceTest = LServiceBrowserTest;

TEST_F(PageStylesServiceTest, TheServicePrintsTheStyleAsItStandsAtEachDocument) {
  LInstallBusinessSetUp();
  for (auto [account, description, type] :
       {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4}})
    LTestAddAccount(shared.c_str(), account, description, type);
  std::string number;
  {
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    number = RecordAcmeInvoice(profile, "2", "Oak board", "12.50", "Main Street\nKinsale");
  }
  ASSERT_FALSE(number.empty());
  AddWebUser("ann@example.com", kLPrivUser);
  const std::string base = StartService();
  ASSERT_FALSE(base.empty());
  const std::string jar = Folder() + "/cookies";
  const auto curl = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {"curl", "-s", "--max-time", "20", "-c", jar, "-b", jar};
    argv.insert(argv.end(), extra.begin(), extra.end());
    std::string out;
    LTestRun(argv, &out);
    return out;
  };
  const std::string logon = LTestCurlLogOn(base, jar, "ann@example.com");
  ASSERT_NE(logon.find("[\"go\", \"main\"]"), std::string::npos) << logon;
  const auto download = [&](const std::string& name) {
    const std::string path = Folder() + "/" + name;
    curl({"-o", path, base + "/generatepdf?type=1&key=" + number});
    EXPECT_EQ(LTestReadFile(path).rfind("%PDF", 0), 0u) << LTestReadFile(path).substr(0, 400);
    LTestKeepFile(path, name);
    return path;
  };
  const auto fonts = [](const std::string& pdf) {
    std::string out;
    LTestRun({"/usr/bin/pdffonts", pdf}, &out);
    return out;
  };
  const std::string before = download("service-invoice-before.pdf");
  const LTestWord left = LTestFindWord(LTestPdfWords(before), "Main");
  EXPECT_LT(left.xMax, 297) << "the company block starts on the left";
  EXPECT_EQ(fonts(before).find("Serif"), std::string::npos) << fonts(before);

  std::string set;
  ASSERT_EQ(Run({"-settings", "set", "pagestyles", "grid.middle.right", "Company Info", "grid.middle.left",
                 "Invoice Info", "company.face", "Times New Roman"},
                &set),
            0)
      << set;
  const std::string after = download("service-invoice-after.pdf");
  const LTestWord right = LTestFindWord(LTestPdfWords(after), "Main");
  EXPECT_GT(right.xMin, left.xMin + 150) << "the service follows the new grid";
  EXPECT_NE(fonts(after).find("Serif"), std::string::npos) << fonts(after);
  StopService();
}

}  // namespace
