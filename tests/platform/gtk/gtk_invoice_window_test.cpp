// The invoice window as a real GTK window under Xvfb: a new invoice, then ten lines with taxes,
// a discount and taxed shipping, and a refusal's tip at the lines, each kept as a screenshot in
// QM_SCREENSHOT_DIR (the test command runs this at GDK_SCALE 1 and 2); the controls are shown
// where the model put them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "business/import/import_ui.h"
#include "business/import/xml_import.h"
#include "foundation/store/data_record.h"
#include "platform/views/run_later.h"
#include "tests/business/documents/invoice_lines.h"
#include "tests/helpers/gtk_window_fixture.h"
#include "tests/platform/gtk/atspi_child.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/item_lines/item_lines_editor.h"
#include "windows/sales/invoice_window.h"

namespace {

class GtkInvoiceWindowTest : public GtkWindowTest {
 protected:
  void SetUp() override {
    GtkWindowTest::SetUp();
    if (IsSkipped()) return;
    OpenBusiness("gtk-invoice",
                 {{"Misc/Tax.dat",
                   "TaxSystem=2&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0"
                   "&TaxName2=Reduced&TaxRate2=5.000000%2F0.000000%2F0"},
                  {"Misc/Options.dat", "DontShowDiscountColumn=0"},
                  {"Misc/Invoice.dat", "FirstTimeUse=0"},
                  {"Accounts/1110.dat", "Description=Bank&Type=1&Cash=1"}});
    LDataRecord customer;
    customer.Get(m_business.m_customers->Folder(), "Harbour Cafe");
    customer.SetString("Address", "1 Quay Street\nPortmouth");
    ASSERT_TRUE(customer.Commit());
  }
};

TEST_F(GtkInvoiceWindowTest, ANewInvoiceTenLinesAndARefusalAsTheUserSeesThem) {
  LInvoiceWindow w(m_business, LInvoiceWindowOpening());
  LRunLater(nullptr, [&] {
    LCocoaWindow* pw = w.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return pw->IsKeyWindow() && pw->Peer()->ShownFrame().width > 0; }));
    const int shown[] = {LInvoiceWindow::kNumber, LInvoiceWindow::kTotals, kLCmdCancel};
    for (int id : shown) {
      LCocoaView* v = LFindControl(w.m_view, id);
      ASSERT_NE(v, nullptr) << id;
      EXPECT_TRUE(WaitFor([&] { return LShownAsModel(v->Peer()->ShownFrame(), v->Frame()); })) << id;
    }
    ScreenshotOf(XidOf(pw), "gtk-invoice-new");

    LComboBoxSetText(&w, LInvoiceWindow::kCustomer, "Harbour Cafe");
    w.OnCommand(LInvoiceWindow::kCmdCustomerChosen, 0);
    std::vector<LInvoiceLine> lines;
    const char* taxes[] = {"Sales Tax", "Reduced", "None"};
    for (int i = 0; i < 10; ++i) {
      std::string code = "OAK-" + std::to_string(i + 1);
      std::string description = "Oak board, " + std::to_string(20 + 5 * i) + " cm";
      std::string price = std::to_string(10 + i) + ".50";
      lines.push_back(LTestLine(std::to_string(1 + i % 3).c_str(), code.c_str(), description.c_str(), price.c_str(),
                           taxes[i % 3], i == 4 ? "10" : ""));
    }
    w.SetLines(lines);
    LSetControlText(&w, LInvoiceWindow::kShippingCost, "12.00");
    LPullDownSelectText(&w, LInvoiceWindow::kShippingTax, "Sales Tax");
    w.RecomputeTotals();
    EXPECT_TRUE(LIsControlEnabled(&w, kLCmdOK));
    EXPECT_STREQ(w.Totals().m_totalCaption.c_str(), "Total: ");
    Settle();
    ScreenshotOf(XidOf(pw), "gtk-invoice-ten-lines");

    lines[2].quantity = "-1";
    w.SetLines(lines);
    w.OnCommand(kLCmdOK, 0);
    EXPECT_EQ(w.Editor()->BubbleTipText(), "Item quantity cannot be negative.");
    Settle();
    ScreenshotOf(XidOf(pw), "gtk-invoice-refusal");
    w.EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(w.Run(nullptr));
}

// An invoice the XML import recorded, its lines without rates of their own, opens without asking
// about changed rates, none having changed since, and every line shows the tax it was charged.
class LGtkInvoiceImportUi : public LImportUi {
 public:
  void ShowImportMessage(const char* message, const char* informative) override {
    messages.push_back(std::string(message) + "|" + informative);
  }
  void ShowDocument(LDocumentKind, LProfile&, const char*) override {}
  std::vector<std::string> messages;
};

TEST_F(GtkInvoiceWindowTest, AnImportedInvoiceOpensWithoutTheRatesQuestionAndShowsEachLinesTax) {
  // The accounts the import posts to.
  for (const char* account : {"1210.dat|Description=Accounts%20Receivable&Type=1", "4110.dat|Description=Sales&Type=4",
                              "2410.dat|Description=Sales%20Tax%20Collected&Type=2"}) {
    const std::string text = account;
    LTestWriteFile(std::string(m_business.DataFolder()) + "/Accounts/" + text.substr(0, text.find('|')),
                   text.substr(text.find('|') + 1) + "&Header=0&Cash=0");
  }
  const std::string xml = LTestHome() + "/imported-invoice.xml";
  LTestWriteFile(xml,
                 "<invoice><customer>Harbour Cafe</customer><date>2026-12-30</date><taxrate>0</taxrate><items>"
                 "<item><itemcode>A</itemcode><itemqty>2</itemqty><itemunitvalue>3.00</itemunitvalue></item>"
                 "<item><itemcode>B</itemcode><itemqty>1</itemqty><itemunitvalue>10.00</itemunitvalue></item>"
                 "</items></invoice>");
  LGtkInvoiceImportUi ui;
  const LXmlImportResult imported = ImportDocumentsFromXml(LDocumentKind::kInvoice, xml.c_str(), m_business, ui);
  ASSERT_EQ(imported.status, LXmlImportStatus::kImported) << imported.reason.c_str();
  EXPECT_EQ(ui.messages, std::vector<std::string>{});
  LReturnOnMessageBoxes questions;
  questions.Start(this);
  LInvoiceWindowOpening opening;
  opening.documentText = imported.lastNumber.c_str();
  LInvoiceWindow w(m_business, opening);
  LRunLater(nullptr, [&] {
    LCocoaWindow* pw = w.m_platformWindow;
    ASSERT_TRUE(WaitFor([&] { return pw->IsKeyWindow() && pw->Peer()->ShownFrame().width > 0; }));
    Settle();
    ScreenshotOf(XidOf(pw), "gtk-invoice-imported");
    EXPECT_EQ(w.Editor()->CellText(0, kLineTax), "Default");
    EXPECT_EQ(w.Editor()->CellText(1, kLineTax), "Default");
    w.EndDialog(kLCmdCancel);
  });
  EXPECT_FALSE(w.Run(nullptr));
  questions.stopped = true;
  EXPECT_EQ(questions.titles, std::vector<std::string>{});
}

// A screen reader's library, on a private session bus, reads the window's captions and fields:
// this test binary runs again under that bus with the accessibility bridge on. The window's tab
// strips are filled and destroyed with the bridge watching, and any critical warning on the way is
// fatal under the test command.
TEST_F(GtkInvoiceWindowTest, AScreenReaderReadsTheCaptionsAndFields) {
  constexpr const char* kPython = "/usr/bin/python3";
  if (!LIsAccessibilityChild()) {
    if (!LHasAccessibilityBus()) GTEST_SKIP() << "no accessibility bus on this machine";
    const std::vector<std::string> child =
        LAccessibilityChildArgs("GtkInvoiceWindowTest.AScreenReaderReadsTheCaptionsAndFields");
    ASSERT_FALSE(child.empty());
    EXPECT_EQ(Run(child, 6 * kPatienceMs), 0);
    return;
  }
  LInvoiceWindow w(m_business, LInvoiceWindowOpening());
  std::string seen;
  LRunLater(nullptr, [&] {
    ASSERT_TRUE(WaitFor([&] { return w.m_platformWindow->IsKeyWindow(); }));
    LComboBoxSetText(&w, LInvoiceWindow::kCustomer, "Harbour Cafe");
    w.SetLines({LTestLine("2", "OAK-1", "Oak board", "12.50", "Sales Tax")});
    Settle();
    const std::string out = LTestHome() + "/atspi-invoice.txt";
    const std::string reader = std::string(QM_SOURCE_DIR) + "/tests/platform/gtk/atspi_labels.py";
    EXPECT_EQ(Run({kPython, reader, std::to_string(getpid()), "30", out}, 3 * kPatienceMs), 0);
    seen = LTestReadFile(out);
    w.EndDialog(kLCmdCancel);
  });
  (void)w.Run(nullptr);
  for (const char* line : {"label|Customer:", "label|Bill To:", "label|Customer PO No.:", "label|Customer Tax:",
                           "label|Date:", "label|Terms:", "label|Salesperson:", "label|Invoice Number:",
                           "label|Deposit Account:", "page tab|Billing", "page tab|Shipping", "page tab|Comments",
                           "push button|Cancel", "text|10000"})
    EXPECT_NE(seen.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << seen;
}

}  // namespace
