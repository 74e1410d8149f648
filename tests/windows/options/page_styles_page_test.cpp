// The Page Styles page and its Text Attributes dialog driven headless, and what every document kind
// then prints: the company block moved across the grid, the company name in another face and
// colour, read back from the PDFs by poppler (pdftotext's word boxes, pdffonts, pdftoppm's raster);
// a font that does not exist refused in the dialog; the next e-mail and print of an invoice
// following the page; a template chosen stored at once, even when the sheet is cancelled.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <string>

#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/settings/settings_store.h"
#include "graphics/print.h"
#include "layout/document_composers.h"
#include "layout/invoice_page.h"
#include "options/page_styles.h"
#include "options/sample_documents.h"
#include "output/document_kinds.h"
#include "output/document_send.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/layout/layout_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/ipp_printer.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/print_panel.h"
#include "windows/options/options_sheet.h"
#include "windows/options/page_styles_page.h"
#include "windows/options/text_attributes_dialog.h"
#include "windows/preview/document_preview.h"

namespace {

// Runs the page styles page inside a real options sheet under the headless driver, then checks the
// outcome from two sides: the settings read back from the store, and the documents written with
// them. The fixture seeds one record per document, and its sheet helper hands each test a step
// that runs while the modal sheet is open. Modal dialogs, colour answers and print answers are
// scripted before the action that asks for them, because that action does not return until it is
// answered. Positions, fonts and colours are then measured in the finished PDFs by outside
// programs.
constexpr unsigned kStylesPage = kOptionsPageStyles;

// A document kind as the output road writes its PDF.
struct StyledKind {
  const char* name;
  LDocumentOutputKind kind;  // kCount: the customer statement
  // The record key given to the composer. In the statement row it is a customer's name, because a
  // statement is made for a customer and not for a numbered document.
  const char* number;
};
// Each key must name a record that SetUp writes. The packing slip has no record of its own: it is
// drawn from invoice 1001.
constexpr StyledKind kStyledKinds[] = {
    {"invoice", LDocumentOutputKind::kInvoice, "1001"},
    {"credit note", LDocumentOutputKind::kCreditNote, "CN-1"},
    {"sales order", LDocumentOutputKind::kSalesOrder, "SO-1"},
    {"packing slip", LDocumentOutputKind::kPackingSlip, "1001"},
    {"receipt", LDocumentOutputKind::kReceipt, "R-1"},
    {"purchase order", LDocumentOutputKind::kPurchaseOrder, "PO-1"},
    {"quote", LDocumentOutputKind::kQuote, "Q-1"},
    {"statement", LDocumentOutputKind::kCount, "Ann Baker"},
};

// Keeps the seeding and the PDF measuring in one place, so that a test states just what it changes
// on the page and what should follow.
class PageStylesPageTest : public LSalesWindowTest {
 protected:
  // The template tree lies in the shared folder, outside the business folder, so it is emptied
  // here as well as in TearDown. Templates left by an earlier run would shift the items of the
  // style chooser, and the last test relies on their positions.
  void SetUp() override {
    LSalesWindowTest::SetUp();
    LRegisterOptionsPage(kStylesPage, &LMakePageStylesOptionsPage);
    LRegisterDocumentComposers();
    LTestRemoveTree(Templates());
    Put(m_business + "/Misc", "Company", {{"Name", "Harbour Lane Supplies"}, {"Address", "12 Harbour Lane"}});
    Put(m_business + "/Customers", "Ann Baker", {{"Address", "3 Mill Road"}});
    // One field set serves the invoice, credit note, order, quote and purchase order. It therefore
    // names Ann Baker both as customer and as supplier, and its total agrees with its single line:
    // 1 x 2500 = 2500.
    const LTestFields lines = {{"Date", "2026-03-02"}, {"Customer", "Ann Baker"}, {"Supplier", "Ann Baker"},
                               {"ItemCount", "1"},     {"Item1Description", "Oak board"}, {"Item1Qty", "1"},
                               {"Item1UnitValue", "2500"}, {"Total", "2500"}};
    Put(m_profile.m_invoices->Folder(), "1001", lines);
    Put(m_profile.m_creditNotes->Folder(), "CN-1", lines);
    Put(m_profile.m_orders->Folder(), "SO-1", lines);
    Put(m_profile.m_quotes->Folder(), "Q-1", lines);
    Put(m_profile.m_pOrders->Folder(), "PO-1", lines);
    // The receipt pays invoice 1001 in full, so its amount must stay equal to the 2500 total above
    // if either is changed.
    Put(m_business + "/Payments", "R-1",
        {{"Customer", "Ann Baker"}, {"Amount", "2500"}, {"Date", "2026-03-09"}, {"InvoiceNumber", "1001"},
         {"InvoiceAmounts", "2500"}, {"PaymentMethod", "Cash"}});
  }
  // Passing null takes the page out of the registry again, so later tests in the same process do
  // not inherit it.
  void TearDown() override {
    LRegisterOptionsPage(kStylesPage, nullptr);
    LTestRemoveTree(Templates());
    LSalesWindowTest::TearDown();
  }
  static std::string Templates() { return std::string(LGetSharedFolderCached()) + "/Templates"; }
  // Returns void because ASSERT_TRUE needs that. A failed commit marks the test as failed but
  // leaves just this function, so the caller carries on with its next record.
  static void Put(const std::string& table, const char* key, const LTestFields& fields) {
    (void)LCreateFolderPath(table.c_str());
    LDataRecord r;
    r.Get(table.c_str(), key);
    for (const auto& [name, value] : fields) r.SetString(name.c_str(), value.c_str());
    ASSERT_TRUE(r.Commit());
  }
  // Queues the step first and then shows the sheet, which runs it. Holding the step by reference
  // works because the sheet has closed before this returns. The result is true after a step that
  // ends with OK, and false when the step leaves the sheet open and it is cancelled.
  bool Sheet(const std::function<void(LOptionsSheet*, LWindow*)>& step) {
    ScriptModal<LOptionsSheet>([&step](LOptionsSheet* sheet) {
      LWindow* page = sheet->PageOfIndex(kStylesPage);
      // Leaves the lambda alone, not the test: without the page the step is skipped and the sheet
      // still ends.
      ASSERT_TRUE(page);
      step(sheet, page);
    });
    return ShowOptionsSheet(m_profile, nullptr, kStylesPage);
  }
  // The code is the data value attached to an item, not its position in the list. Selecting and
  // sending the command are separate steps, the second giving the page its chance to react as it
  // would to a user's pick.
  static void Choose(LWindow* page, int id, int code) {
    LPullDownSelect(page, id, LPullDownFindData(page, id, static_cast<uint64_t>(code)));
    LHeadlessDriver::ChooseCommand(page, id);
  }
  // Tabs count from zero; the tests use 0 for borders, 1 for text, 3 for positioning and 4 for
  // colours.
  static void Tab(LWindow* page, int tab) {
    LTabViewSelectTab(page, 10008, tab);
    LHeadlessDriver::ChooseCommand(page, 1008);
  }
  // Returns the path even when writing failed. The failure is recorded with the kind's name and
  // the loop over the kinds goes on.
  std::string Pdf(const StyledKind& kind, const std::string& stem) {
    const std::string path = PathOf(stem + ".pdf");
    const LDocumentComposers* composers = LGetDocumentComposers();
    bool written = false;
    // Must come before the table lookup: kCount is no document kind, so it may not be used as an
    // index into writePdf.
    if (kind.kind == LDocumentOutputKind::kCount) {
      LStatementJob job;
      job.business = &m_profile;
      job.customer = kind.number;
      written = composers->writeStatementPdf(job, path.c_str());
    } else {
      LDocumentJob job;
      job.business = &m_profile;
      job.number = kind.number;
      written = composers->writePdf[static_cast<int>(kind.kind)](job, path.c_str());
    }
    EXPECT_TRUE(written) << kind.name;
    return path;
  }
  // The share of the word's box that pdftoppm paints red (more red than green and blue by 80).
  static double RedShare(const std::string& pdf, const LTestWord& word, const std::string& stem) {
    // At 72 dots per inch one pixel is one PDF point, so the word's box can be used as pixel
    // coordinates without scaling. A box from 320.4 to 380.9 covers columns 320 to 379.
    LTestRun({"/usr/bin/pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, stem});
    // A sharper picture kept for people to look at; nothing is measured in it. It shares the stem
    // with the measured raster but ends in .png instead of .ppm.
    LTestRun({"/usr/bin/pdftoppm", "-png", "-r", "96", "-f", "1", "-l", "1", "-singlefile", pdf, stem});
    LTestKeepFile(stem + ".png", stem.substr(stem.rfind('/') + 1) + ".png");
    const std::string bytes = LTestReadFile(stem + ".ppm");
    int width = 0, height = 0, maximum = 0, consumed = 0;
    // %n is not counted by sscanf, so a good header gives 3. A missing or malformed raster yields
    // a share of 0, which fails the caller's check.
    if (sscanf(bytes.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) != 3) return 0;
    // A single whitespace byte separates the header from the pixels. For "P6", "595 842" and "255"
    // on three lines, consumed is 14 and the pixels begin at byte 15.
    const size_t start = static_cast<size_t>(consumed) + 1;
    int red = 0, all = 0;
    for (int y = static_cast<int>(word.yMin); y < static_cast<int>(word.yMax) && y < height; ++y) {
      for (int x = static_cast<int>(word.xMin); x < static_cast<int>(word.xMax) && x < width; ++x) {
        // Rows follow each other without padding, three bytes to a pixel. At width 595 the pixel
        // at x 10, y 2 begins 3 * (2 * 595 + 10) = 3600 bytes into the raster.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + start + 3 * (y * width + x);
        ++all;
        // The sums are made in int, so they cannot wrap. The stored colour 204,0,0 passes; black
        // fails with 0 > 80 and white with 255 > 335, so neither plain text nor paper counts.
        if (p[0] > p[1] + 80 && p[0] > p[2] + 80) ++red;
      }
    }
    // An empty box, or one wholly off the page, gives 0 instead of a division by zero.
    return all ? static_cast<double>(red) / all : 0;
  }
  static std::string Fonts(const std::string& pdf) {
    std::string out;
    LTestRun({"/usr/bin/pdffonts", pdf}, &out);
    return out;
  }
};

// Writes every kind twice, before and after the sheet, because each kind is compared with its own
// starting position.
TEST_F(PageStylesPageTest, WhatThePageAndItsDialogSetIsWhatEveryDocumentKindPrints) {
  std::map<std::string, double> left;
  for (const StyledKind& kind : kStyledKinds) {
    const std::string pdf = Pdf(kind, std::string("before-") + kind.name);
    const LTestWord company = LTestFindWord(LTestPdfWords(pdf), "Harbour");
    EXPECT_LT(company.xMax, 297) << kind.name << ": the company block starts on the left";
    left[kind.name] = company.xMin;
    // Gives the later font check its meaning: with no such font in the default output, finding one
    // afterwards must come from the changed face.
    EXPECT_EQ(Fonts(pdf).find("Serif"), std::string::npos) << kind.name;
  }
  EXPECT_TRUE(Sheet([this](LOptionsSheet* sheet, LWindow* page) {
    EXPECT_EQ(LPullDownGetSelection(page, 10002), 0) << "a style without a name follows the default";
    // Positioning: the company block to the right, the invoice details to the left.
    Tab(page, 3);
    // These codes come back as stored text: 2 chosen in 10066 becomes grid.middle.right, and 3
    // chosen in 10064 becomes grid.middle.left.
    Choose(page, 10066, 2);
    Choose(page, 10064, 3);
    EXPECT_EQ(LPullDownGetSelection(page, 10002), 1) << "a change makes the style the custom one";
    // Text: the company name in another face and colour; a face that does not exist is refused.
    Tab(page, 1);
    // Queued ahead of command 10029, which opens the dialog and returns once it has closed. The
    // same open dialog is used for the refusal and then for the accepted face.
    ScriptModal<LDialogBase>([this](LDialogBase* dialog) {
      LComboBoxSetText(dialog, kLTextAttributesFace, "Comic Nonsense");
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_TRUE(dialog->IsOpen());
      EXPECT_NE(dialog->BubbleTipText().find("There is no font named \"Comic Nonsense\""), std::string::npos)
          << dialog->BubbleTipText();
      LComboBoxSetText(dialog, kLTextAttributesFace, "Times New Roman");
      int x = 0, y = 0, w = 0, h = 0;
      ASSERT_TRUE(dialog->GetControlRect(kLTextAttributesColor, &x, &y, &w, &h));
      // The answer has to be waiting before the click that asks for a colour. 0.8 of 255 is 204,
      // hexadecimal CC, hence the stored #CC0000.
      m_backend->ScriptColorAnswer({true, {0.8, 0, 0}});
      LHeadlessDriver::Click(dialog->m_platformWindow, x + w / 2, y + h / 2);
      LHeadlessDriver::ChooseCommand(dialog, kLCmdOK);
      EXPECT_FALSE(dialog->IsOpen());
    });
    LHeadlessDriver::ChooseCommand(page, 10029);
    // Borders: header and footer lines.
    Tab(page, 0);
    LRadioButtonSetState(page, 10016, true);
    LHeadlessDriver::ChooseCommand(page, 10016);
    EXPECT_TRUE(LIsControlEnabled(page, 10021));
    Choose(page, 10018, 3);
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
    EXPECT_FALSE(sheet->IsOpen()) << page->BubbleTipText();
  }));
  LSettingValues stored;
  LReadSettingsPage(m_profile, LPageStylesSettingsPage(), stored);
  EXPECT_EQ(stored.Get("template"), "custom");
  EXPECT_EQ(stored.Get("grid.middle.right"), "2");
  EXPECT_EQ(stored.Get("grid.middle.left"), "3");
  EXPECT_EQ(stored.Get("company.face"), "Times New Roman");
  EXPECT_EQ(stored.Get("company.color"), "#CC0000");
  EXPECT_EQ(stored.Get("border"), "2");
  EXPECT_EQ(stored.Get("header"), "3");
  for (const StyledKind& kind : kStyledKinds) {
    // The spaces in names such as "credit note" become hyphens, giving file names like
    // page-styles-credit-note.
    std::string stem = std::string("page-styles-") + kind.name;
    for (char& c : stem)
      if (c == ' ') c = '-';
    const std::string pdf = Pdf(kind, stem);
    const LTestWord company = LTestFindWord(LTestPdfWords(pdf), "Harbour");
    // Compared with the kind's own earlier edge: a block that began at 40 points must now begin
    // beyond 190.
    EXPECT_GT(company.xMin, left[kind.name] + 150) << kind.name << ": the company block moved to the right";
    EXPECT_NE(Fonts(pdf).find("Serif"), std::string::npos) << kind.name << ": the company name in Times\n"
                                                             << Fonts(pdf);
    // The limit is low because letters fill just part of their box, and pale edge pixels do not
    // count as red.
    EXPECT_GT(RedShare(pdf, company, PathOf(stem)), 0.05) << kind.name << ": the company name in red";
  }
}

// The next e-mail (to a real SMTP server on loopback) and the next print (to a real IPP printer,
// where this machine can run one) of an invoice carry what the page set.
TEST_F(PageStylesPageTest, TheNextEmailAndPrintFollowWhatThePageSet) {
  EXPECT_TRUE(Sheet([](LOptionsSheet* sheet, LWindow* page) {
    Tab(page, 3);
    Choose(page, 10066, 2);
    Choose(page, 10064, 3);
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  // The face through the operation the page's dialog ends in.
  LSettingValues shown, values;
  LReadSettingsPage(m_profile, LPageStylesSettingsPage(), shown);
  // Just the changed key goes into values, beside the settings as shown. The positions saved by
  // the sheet must survive this second save, since the checks below look for both.
  values.Set("company.face", "Times New Roman");
  LSettingsContext context;
  ASSERT_TRUE(LSaveSettingsPage(m_profile, LPageStylesSettingsPage(), shown, values, context).IsSaved());
  // Shared by the mailed and the printed PDF. There is no earlier document to compare with here,
  // so the position is tested against a fixed limit.
  const auto follows = [](const std::string& pdf, const char* what) {
    const LTestWord company = LTestFindWord(LTestPdfWords(pdf), "Harbour");
    EXPECT_GT(company.xMin, 200) << what << ": the company block in the right column (it starts at the left margin)";
    std::string fonts;
    LTestRun({"/usr/bin/pdffonts", pdf}, &fonts);
    EXPECT_NE(fonts.find("Serif"), std::string::npos) << what << "\n" << fonts;
  };

  LTestSmtpServer server;
  const std::string spool = PathOf("smtp");
  ASSERT_EQ(mkdir(spool.c_str(), 0700), 0);
  ASSERT_TRUE(server.Start(spool, {}));
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  for (const auto& [key, value] : {std::pair{"DefaultsSet", "1"}, std::pair{"UseSMTPHost", "1"},
                                   std::pair{"MailSMTPHost", host.c_str()}, std::pair{"UseSSL", "0"},
                                   std::pair{"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "1001";
  LDocumentEmailJob email;
  email.to = "ann@example.com";
  email.subject = "Invoice 1001";
  email.body = "Thanks.";
  email.fileName = "Invoice-1001";
  // A pointer, so job must outlive the sending; the print below uses the same job again.
  email.job = &job;
  email.pageType = GetDocumentPageType(job);
  LRecordingWaitHandler wait;
  ASSERT_EQ(0, EmailDocumentAsPdf(LDocumentOutputKind::kInvoice, &wait, email)) << wait.AllErrors();
  ASSERT_TRUE(server.WaitForMessages(1, 10000));
  const std::string read = PathOf("read");
  ASSERT_EQ(mkdir(read.c_str(), 0700), 0);
  std::string message;
  LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
            server.MessagePath(1), read},
           &message);
  std::string attachment;
  // The attachment's number is not taken for granted: the first PDF among numbers 0 to 7 is used,
  // and finding none fails with the message printed.
  for (int n = 0; n < 8 && attachment.empty(); ++n)
    if (LTestExists(read + "/attachment-" + std::to_string(n) + ".pdf")) attachment = read + "/attachment-" + std::to_string(n) + ".pdf";
  ASSERT_FALSE(attachment.empty()) << message;
  follows(attachment, "the e-mailed invoice");
  // These settings belong to the user, not to the test's business. They are removed before the
  // print half because GTEST_SKIP returns from the test at once.
  for (const char* key : {"DefaultsSet", "UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail"})
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);

  if (!LTestIppPrinter::Available()) GTEST_SKIP() << "printing needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
  LInstallPrintPanel();
  LTestIppPrinter printer;
  ASSERT_EQ(mkdir(PathOf("printer").c_str(), 0700), 0);
  ASSERT_TRUE(printer.Start(PathOf("printer")));
  LPrintPanelAnswer answer;
  answer.destination = printer.Uri();
  answer.paperName = "iso_a4_210x297mm";
  m_backend->ScriptPrintPanel(true, answer);
  LPrintSettings settings;
  InvoicePageSource source(job);
  ASSERT_TRUE(LPrintDocumentPages(nullptr, &settings, &source)) << settings.m_failure;
  // The panel is installed globally, so it is taken out before the checks that could end the test
  // early.
  LSetPrintPanel(nullptr);
  const auto printed = printer.KeptDocuments();
  ASSERT_EQ(printed.size(), 1u);
  follows(printed[0], "the printed invoice");
}

TEST_F(PageStylesPageTest, APaletteColourIsPickedOnTheColorsTab) {
  LSettingValues shown, values;
  LReadSettingsPage(m_profile, LPageStylesSettingsPage(), shown);
  // Sets exactly two colours, which is why the second swatch is shown below and the third is
  // hidden.
  values.Set("color1", "#000000");
  values.Set("color2", "#1F4E79");
  LSettingsContext context;
  ASSERT_TRUE(LSaveSettingsPage(m_profile, LPageStylesSettingsPage(), shown, values, context).IsSaved());
  EXPECT_TRUE(Sheet([this](LOptionsSheet* sheet, LWindow* page) {
    Tab(page, 4);
    ASSERT_TRUE(LFindControl(page->m_view, 10072) && LFindControl(page->m_view, 10073));
    EXPECT_FALSE(LFindControl(page->m_view, 10072)->IsHidden());
    EXPECT_TRUE(LFindControl(page->m_view, 10073)->IsHidden()) << "the style has two colours";
    m_backend->ScriptColorAnswer({true, {0, 0.5, 0}});
    // A click in the middle of the swatch, in the sheet window's points.
    LCocoaView* swatch = LFindControl(page->m_view, 10072);
    // Starts at the swatch's centre and adds each frame's origin, its own included, up to the
    // root. A 40 x 16 swatch at 20,30 in a parent at 10,50 gives 20+20+10 = 50 and 8+30+50 = 88.
    double x = swatch->Frame().width / 2, y = swatch->Frame().height / 2;
    for (LCocoaView* v = swatch; v; v = v->Superview()) {
      x += v->Frame().x;
      y += v->Frame().y;
    }
    LHeadlessDriver::Click(sheet->m_platformWindow, x, y);
    EXPECT_EQ(LPullDownGetSelection(page, 10002), 1);
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  LSettingValues stored;
  LReadSettingsPage(m_profile, LPageStylesSettingsPage(), stored);
  // 0.5 of 255 is 127.5 and is stored as 7F, which is 127: the fraction is dropped, not rounded
  // up.
  EXPECT_EQ(stored.Get("color2"), "#007F00");
  EXPECT_EQ(stored.Get("color1"), "#000000");
  EXPECT_EQ(stored.Get("template"), "custom");
}

TEST_F(PageStylesPageTest, PreviewTemplateSavesTheSheetAndShowsTheSampleInvoice) {
  // With the question switched off, the preview command goes ahead without an alert that this test
  // has not scripted.
  ASSERT_TRUE(LSetAsksBeforePreview(m_profile, false));
  std::string gridDuringPreview;
  EXPECT_FALSE(Sheet([&](LOptionsSheet*, LWindow* page) {
    Tab(page, 3);
    Choose(page, 10066, 2);
    ScriptModal<LDocumentPreviewWindow>([&](LDocumentPreviewWindow* preview) {
      LSettingValues stored;
      LReadSettingsPage(m_profile, LPageStylesSettingsPage(), stored);
      // Read while the preview is open. A value read after the sheet had closed would not prove
      // that saving came first.
      gridDuringPreview = stored.Get("grid.middle.right");
      EXPECT_STREQ(preview->DocumentKind(), "Invoice");
    });
    page->SendCommandNow(10003, 0);
    LHeadlessDriver::Settle();
  }));
  EXPECT_EQ(gridDuringPreview, "2") << "the page was saved before the preview";
}

TEST_F(PageStylesPageTest, ATemplateChosenIsStoredAtOnceEvenWhenTheSheetIsCancelled) {
  // The chooser lists the Name field, not the key "winter". The record must exist before the sheet
  // opens to be found there.
  Put(Templates(), "winter", {{"Name", "Winter Sky"}, {"BorderStyle", "4"}, {"Colors", "2"}, {"Color1Blue", "200"}});
  EXPECT_FALSE(Sheet([](LOptionsSheet*, LWindow* page) {
    const int item = LPullDownFindItem(page, 10002, "Winter Sky");
    // Positions 0 and 1 are the default and the custom style, so the one template comes at 2.
    ASSERT_EQ(item, 2);
    LPullDownSelect(page, 10002, item);
    LHeadlessDriver::ChooseCommand(page, 10002);
    EXPECT_TRUE(LRadioButtonGetState(page, 10014));
    EXPECT_EQ(LPullDownGetSelection(page, 10015), 4);
    // A template whose record is gone changes nothing, and the chooser says so.
    LPullDownSelect(page, 10002, 1);
    LHeadlessDriver::ChooseCommand(page, 10002);
    EXPECT_EQ(LPullDownGetSelection(page, 10002), 2);
    EXPECT_NE(page->BubbleTipText().find("There is no template named"), std::string::npos) << page->BubbleTipText();
  }));
  LDataRecord style;
  (void)LReadMiscRecord(m_profile, "InvoiceStyle", style);
  // The sheet was cancelled, so these values can only come from the moment the template was
  // chosen. They also show that the refused choice after it did not overwrite the style.
  EXPECT_EQ(style.GetInt("BorderStyle", 0), 4);
  LShortString name;
  style.GetString("Name", "", name);
  EXPECT_STREQ(name.c_str(), "Winter Sky");
}

}  // namespace
