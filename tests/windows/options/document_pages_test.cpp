// The sheet's document pages driven headless, each followed by the document it sets: a title,
// caption or comment typed on a page shows in that kind's next PDF (pdftotext), the paper size in
// its page size (pdfinfo), the margins, the logo's height and the fixed bill-to position where the
// render puts ink (pdftoppm); a margin that leaves no room on the paper is refused at its field with the page
// shown and the old setting kept; the notice of address positioning; the credit note's account
// chosen from the accounts; the small receipt's steppers switched by its box; preview buttons that
// ask first and show their kind's sample; a quote e-mailed to a real
// SMTP server on loopback after its page changed carries the change in its attached PDF, and a
// sales order printed to a real IPP printer on loopback carries its page's title on its paper.
#include "windows/options/document_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "business/context/settings_records.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/print.h"
#include "layout/document_composers.h"
#include "layout/document_pages.h"
#include "layout/invoice_page.h"
#include "layout/receipt_page.h"
#include "options/document_settings.h"
#include "options/settings_pages.h"
#include "output/document_kinds.h"
#include "output/document_print.h"
#include "output/document_send.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/layout/layout_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/accepting_print_panel.h"
#include "tests/support/image_peers.h"
#include "tests/support/ipp_printer.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/controls/up_down.h"
#include "ui/window/message_box.h"
#include "windows/preview/document_preview.h"

namespace {

class DocumentOptionsPagesTest : public LSalesWindowTest {
 protected:
  void SetUp() override {
    LSalesWindowTest::SetUp();
    const LTestFields lines = {{"ItemCount", "1"}, {"Item1Description", "Oak shelf"}, {"Item1Qty", "2.000000"},
                               {"Item1UnitValue", "4500"}, {"Item1Code", "OAK"}, {"Total", "9000"},
                               {"Customer", "Acme"}, {"Address", "3 Mill Road\r\nLeeds LS1 4AA"},
                               {"Date", "2026-01-05"}};
    Write(m_profile.m_invoices->Folder(), "1001", lines);
    Write(m_profile.m_quotes->Folder(), "Q-7", lines);
    Write(m_profile.m_orders->Folder(), "SO-7", lines);
    Write(m_profile.m_pOrders->Folder(), "PO-7", lines);
    Write(m_profile.m_creditNotes->Folder(), "CN-7", lines);
    LShortString payments;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
    Write(payments.c_str(), "R-7",
          {{"Customer", "Acme"}, {"Amount", "9000"}, {"Date", "2026-01-09"}, {"PaymentMethod", "Cash"},
           {"InvoiceNumber", "1001"}, {"InvoiceAmounts", "9000"}});
  }
  static void Write(const char* folder, const char* key, const LTestFields& fields) {
    LDataRecord record;
    record.Bind(folder, key);
    for (const auto& [name, value] : fields) record.SetString(name.c_str(), value.c_str());
    ASSERT_TRUE(record.Commit());
  }
  bool Sheet(unsigned index, const std::function<void(LOptionsSheet*, LTablePage*)>& step) {
    ScriptModal<LOptionsSheet>([&](LOptionsSheet* sheet) {
      auto* page = static_cast<LTablePage*>(sheet->PageOfIndex(index));
      ASSERT_TRUE(page);
      ASSERT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), page);
      step(sheet, page);
    });
    return ShowOptionsSheet(m_profile, nullptr, index);
  }
  // The PDF of a kind's document, as the desktop's PDF, print and e-mail make it, kept as name.
  std::string Pdf(const char* kind, const char* name) {
    const std::string path = PathOf(name);
    LDocumentJob job;
    job.business = &m_profile;
    const std::string k = kind;
    bool made = false;
    if (k == "invoice") {
      job.number = "1001";
      made = WriteDocumentPdfFile(LDocumentOutputKind::kInvoice, job, path.c_str());
    } else if (k == "receipt") {
      made = WriteDocumentPdfFile(LDocumentOutputKind::kReceipt, MakeReceiptJob(m_profile, "R-7"), path.c_str());
    } else {
      const struct {
        const char* kind;
        LDocumentOutputKind output;
        const char* number;
      } kinds[] = {{"quote", LDocumentOutputKind::kQuote, "Q-7"},
                   {"salesorder", LDocumentOutputKind::kSalesOrder, "SO-7"},
                   {"purchaseorder", LDocumentOutputKind::kPurchaseOrder, "PO-7"},
                   {"creditnote", LDocumentOutputKind::kCreditNote, "CN-7"},
                   {"packingslip", LDocumentOutputKind::kPackingSlip, "1001"}};
      for (const auto& row : kinds) {
        if (k != row.kind) continue;
        job.number = row.number;
        made = WriteDocumentPdfFile(row.output, job, path.c_str());
      }
    }
    EXPECT_TRUE(made) << kind;
    std::string why;
    EXPECT_TRUE(LTestPdfIsSound(path, &why)) << why;
    LTestKeepFile(path, name);
    // The render, kept to be looked at.
    LTestRun({"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile", path, path + "-page"});
    LTestKeepFile(path + "-page.png", std::string(name) + ".png");
    return path;
  }
  std::string Misc(const char* record, const char* field) {
    LDataRecord r;
    (void)LReadMiscRecord(m_profile, record, r);
    LLongString text;
    r.GetLongString(field, "<none>", text);
    return text.c_str();
  }
  // Types into the field of a stepper (its ID + 1) as the user would.
  static void TypeNumber(LWindow* page, int stepper, const char* text) { LSetControlText(page, stepper + 1, text); }
  // Edits a list cell in place as the user does: the editor opened, the text typed, Return.
  static void EditCell(LWindow* page, int list, int row, int column, const char* text) {
    auto* peer = static_cast<LHeadlessListPeer*>(LFindListView(page, list)->ListPeer());
    ASSERT_TRUE(peer->StartEdit(row, column));
    peer->TypeInEditor(text);
    peer->EndEdit();
  }
  static std::string Cell(LWindow* page, int list, int row, int column) {
    char text[260] = {};
    return LListViewGetItemText(page, list, row, column, text);
  }
  // Chooses a heading of the page's chooser and types its text.
  static void Heading(LWindow* page, int chooser, int item, int field, const char* text) {
    LPullDownSelect(page, chooser, item);
    LHeadlessDriver::ChooseCommand(page, 1001);
    LSetControlText(page, field, text);
  }
};

// The leftmost and topmost inked pixel of a grey page.
void InkEdges(const Gray& page, int* left, int* top) {
  *left = page.width;
  *top = page.height;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.pixels[static_cast<size_t>(y) * page.width + x] >= 128) continue;
      *left = std::min(*left, x);
      *top = std::min(*top, y);
    }
  }
}

// Each row: the page, what is done on it, the kind then drawn, the texts it must show and those it
// must no longer show.
TEST_F(DocumentOptionsPagesTest, WhatEachPageSetsShowsInTheNextDocumentOfItsKind) {
  LTestAddAccount(Data(), "1250", "Trade Debtors", 1);
  const struct {
    unsigned index;
    std::function<void(LTablePage*)> work;
    const char* kind;
    std::vector<const char*> shown;
    std::vector<const char*> gone;
  } cases[] = {
      {7,
       [](LTablePage* p) {
         EditCell(p, 10035, 0, 1, "Tax Invoice");
         EditCell(p, 10035, 3, 1, "Pay by:");
         LCheckBoxSetState(p, p->ControlOf("salesperson"), false);
       },
       "invoice", {"Tax Invoice", "Pay by:"}, {"Due Date:"}},
      {8,
       [](LTablePage* p) {
         Heading(p, 10004, 1, 10006, "Quoted on:");
         LSetControlText(p, p->ControlOf("footer"), "Valid for thirty days");
       },
       "quote", {"Quoted on:", "Valid for thirty days"}, {"Date:"}},
      {9, [](LTablePage* p) { Heading(p, 10005, 0, 10007, "Works Order"); }, "salesorder", {"Works Order"}, {}},
      {10, [](LTablePage* p) { Heading(p, 10005, 2, 10007, "Our Ref:"); }, "purchaseorder", {"Our Ref:"},
       {"Order No.:"}},
      {11,
       [](LTablePage* p) {
         Heading(p, 10007, 2, 10009, "Credit Ref:");
         LSetControlText(p, p->ControlOf("notes"), "Refunded to your card");
       },
       "creditnote", {"Credit Ref:", "Refunded to your card"}, {"Credit Note No.:"}},
      {12, [](LTablePage* p) { LSetControlText(p, 10002, "  Delivery Note "); }, "packingslip", {"Delivery Note"},
       {"Packing Slip"}},
      {13,
       [](LTablePage* p) {
         Heading(p, 10018, 0, 10020, "Payment Received");
         LSetControlText(p, p->ControlOf("footer"), "With thanks");
       },
       "receipt", {"Payment Received", "With thanks"}, {}},
  };
  for (const auto& c : cases) {
    // Before: the document as it was.
    const std::string before = LTestPdfText(Pdf(c.kind, (std::string(c.kind) + "-before.pdf").c_str()));
    for (const char* text : c.shown) EXPECT_EQ(before.find(text), std::string::npos) << c.kind << ": " << text;
    EXPECT_TRUE(Sheet(c.index, [&](LOptionsSheet* sheet, LTablePage* page) {
      c.work(page);
      LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
    })) << c.kind;
    const std::string after = LTestPdfText(Pdf(c.kind, (std::string(c.kind) + "-after.pdf").c_str()));
    for (const char* text : c.shown)
      EXPECT_NE(after.find(text), std::string::npos) << c.kind << ": " << text << "\n" << after;
    for (const char* text : c.gone)
      EXPECT_EQ(after.find(text), std::string::npos) << c.kind << ": " << text << "\n" << after;
  }
  EXPECT_EQ(Misc(kMiscInvoice, "PrintSalesperson"), "0");
  EXPECT_EQ(Misc(kMiscPackingSlip, "Title"), "Delivery Note");
}

TEST_F(DocumentOptionsPagesTest, PaperMarginsAndTheBillToPositionLandWhereThePageSetThem) {
  const std::string before = Pdf("invoice", "layout-before.pdf");
  int left0 = 0, top0 = 0;
  InkEdges(Rasterise(before, 1, 72, PathOf("layout-before")), &left0, &top0);
  // Default margins of 0.75 in.: ink starts at or a little inside 54 points.
  EXPECT_GE(left0, 52);
  EXPECT_LE(left0, 70);
  EXPECT_TRUE(Sheet(kOptionsPageLayout, [](LOptionsSheet* sheet, LTablePage* p) {
    LPullDownSelect(p, p->ControlOf("paper"), 3);  // A5
    TypeNumber(p, p->ControlOf("marginsides"), "1.5");
    TypeNumber(p, p->ControlOf("margintopbottom"), "1.25");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  const std::string after = Pdf("invoice", "layout-after.pdf");
  std::string info;
  LTestRun({"/usr/bin/pdfinfo", after}, &info);
  EXPECT_NE(info.find("420 x 595"), std::string::npos) << info;  // A5 in points
  int left = 0, top = 0;
  InkEdges(Rasterise(after, 1, 72, PathOf("layout-after")), &left, &top);
  EXPECT_GE(left, 106) << "1.5 in. is 108 points";
  EXPECT_LE(left, 124);
  EXPECT_GE(top, 88) << "1.25 in. is 90 points";
  EXPECT_EQ(Misc(kMiscOptions, "PaperSize"), "24");

  // The bill-to address at a fixed place for a window envelope: the notice first, then the offsets.
  m_backend->ScriptAlertAnswer(0);
  m_backend->ScriptAlertAnswer(0);
  EXPECT_TRUE(Sheet(kOptionsPageLayout, [](LOptionsSheet* sheet, LTablePage* p) {
    EXPECT_FALSE(LUpDownGetValue(p, p->ControlOf("billtoleft")) < 0);
    EXPECT_FALSE(LIsControlEnabled(p, p->ControlOf("billtoleft") + 1));
    LCheckBoxSetState(p, p->ControlOf("addresspositioning"), true);
    LHeadlessDriver::ChooseCommand(p, p->ControlOf("addresspositioning"));
    EXPECT_TRUE(LIsControlEnabled(p, p->ControlOf("billtoleft") + 1));
    // Switched off again: no notice, the offsets disabled; on again: the notice once more.
    LCheckBoxSetState(p, p->ControlOf("addresspositioning"), false);
    LHeadlessDriver::ChooseCommand(p, p->ControlOf("addresspositioning"));
    EXPECT_FALSE(LIsControlEnabled(p, p->ControlOf("billtoleft") + 1));
    LCheckBoxSetState(p, p->ControlOf("addresspositioning"), true);
    LHeadlessDriver::ChooseCommand(p, p->ControlOf("addresspositioning"));
    TypeNumber(p, p->ControlOf("billtoleft"), "3");
    TypeNumber(p, p->ControlOf("billtotop"), "4");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  ASSERT_EQ(m_backend->ShownAlerts().size(), 2u);
  EXPECT_EQ(m_backend->ShownAlerts()[1].messageText, "Address Positioning Enabled");
  EXPECT_EQ(m_backend->ShownAlerts()[0].style, kLAlertWarning);
  const std::vector<LTestWord> words = LTestPdfWords(Pdf("invoice", "layout-billto.pdf"));
  const LTestWord mill = LTestFindWord(words, "Mill");
  EXPECT_GE(mill.xMin, 3 * 72 - 2) << "3 in. from the left";
  EXPECT_LE(mill.xMin, 3 * 72 + 40);
  EXPECT_GE(mill.yMin, 4 * 72 - 2) << "4 in. from the top";
  EXPECT_LE(mill.yMin, 4 * 72 + 40);
}

TEST_F(DocumentOptionsPagesTest, MarginsThatLeaveNoRoomOnThePaperAreRefusedAtTheFieldAndTheOldOnesKept) {
  ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscOptions, [](LDataRecord& r) { r.SetString("PaperSize", "25"); }));
  EXPECT_FALSE(Sheet(kOptionsBusiness, [](LOptionsSheet* sheet, LTablePage*) {
    auto* p = static_cast<LTablePage*>(sheet->PageOfIndex(kOptionsPageLayout));
    sheet->SelectPageOfTreeItem(p->TreeItem());
    LHeadlessDriver::Settle();
    TypeNumber(p, p->ControlOf("margintopbottom"), "3");  // A6 is 5.83 in. high
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
    // Refused at the field: the sheet stays open on the page, which shows the bubble tip.
    EXPECT_TRUE(sheet->IsOpen());
    EXPECT_EQ(sheet->PageAt(static_cast<int>(sheet->CurrentPage())), p);
    EXPECT_NE(p->BubbleTipText().find("leave no room on A6 paper"), std::string::npos) << p->BubbleTipText();
  }));
  EXPECT_EQ(Misc(kMiscOptions, "MarginTopBottom"), "<none>");
  LSettingValues values;
  LReadSettingsPage(m_profile, *LFindSettingsPage("pagelayout"), values);
  EXPECT_EQ(values.Get("margintopbottom"), "0.75");
}

TEST_F(DocumentOptionsPagesTest, TheCreditNoteAccountIsChosenFromTheAccountsAndTheSmallReceiptSwitchesItsSteppers) {
  LTestAddAccount(Data(), "1250", "Trade Debtors", 1);
  LTestAddAccount(Data(), "1260", "Old Debtors", 1);
  {
    LShortString accounts;
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(accounts, "Accounts"));
    LDataRecord old;
    ASSERT_TRUE(old.Load(accounts.c_str(), "1260"));
    old.SetString("Deleted", "1");
    ASSERT_TRUE(old.Commit());
  }
  EXPECT_TRUE(Sheet(11, [](LOptionsSheet* sheet, LTablePage* p) {
    std::vector<std::string> items;
    for (int i = 0; i < LPullDownGetCount(p, 10030); ++i) {
      char text[260] = {};
      items.push_back(LPullDownGetItemText(p, 10030, i, text));
    }
    EXPECT_NE(std::find(items.begin(), items.end(), "Trade Debtors"), items.end());
    EXPECT_EQ(std::find(items.begin(), items.end(), "Old Debtors"), items.end());
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i] == "Trade Debtors") LPullDownSelect(p, 10030, static_cast<int>(i));
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  EXPECT_EQ(Misc(kMiscCreditNote, "AccountsReceivable"), "Trade Debtors");
  // A stored account that is none of those listed: the first listed is chosen and stored.
  ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscCreditNote, [](LDataRecord& r) {
    r.SetString("AccountsReceivable", "Gone Away");
  }));
  EXPECT_TRUE(Sheet(11, [](LOptionsSheet* sheet, LTablePage*) { LHeadlessDriver::ChooseCommand(sheet, kLCmdOK); }));
  EXPECT_EQ(Misc(kMiscCreditNote, "AccountsReceivable"), LCreditNoteAccountChoices(m_profile).front());

  EXPECT_TRUE(Sheet(13, [](LOptionsSheet* sheet, LTablePage* p) {
    EXPECT_FALSE(LIsControlEnabled(p, p->ControlOf("marginsides") + 1));
    LCheckBoxSetState(p, p->ControlOf("small"), true);
    LHeadlessDriver::ChooseCommand(p, p->ControlOf("small"));
    EXPECT_TRUE(LIsControlEnabled(p, p->ControlOf("marginsides") + 1));
    TypeNumber(p, p->ControlOf("marginsides"), "0.4");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  EXPECT_EQ(Misc(kMiscReceipt, "SmallReceipt"), "1");
  EXPECT_EQ(Misc(kMiscOptions, "SmallMarginSides"), "0.400000");
  std::string info;
  LTestRun({"/usr/bin/pdfinfo", Pdf("receipt", "receipt-small.pdf")}, &info);
  EXPECT_NE(info.find("213 x 298"), std::string::npos) << info;  // the small receipt's A7
}

TEST_F(DocumentOptionsPagesTest, APreviewButtonAsksFirstThenSavesItsPageAndShowsItsKindsSample) {
  LRegisterDocumentComposers();
  // Each row: the page, its preview button, a heading typed first, and the preview window's kind.
  const struct {
    unsigned index;
    int button;
    int chooser, field;
    const char* record;  // where the heading is stored
    const char* kind;
  } cases[] = {{8, 10023, 10004, 10006, kMiscQuote, "Quote"},
               {13, 10037, 10018, 10020, kMiscReceipt, "Payment"},
               {kOptionsPageLayout, 10040, 0, 0, kMiscInvoice, "Invoice"}};
  for (const auto& c : cases) {
    std::string shownKind;
    EXPECT_FALSE(Sheet(c.index, [&](LOptionsSheet*, LTablePage* p) {
      if (c.chooser) Heading(p, c.chooser, 0, c.field, "Estimate");
      // "Cancel" in the question: nothing saved, nothing shown.
      m_backend->ScriptAlertAnswer(1);
      LHeadlessDriver::ChooseCommand(p, c.button);
      LHeadlessDriver::Settle();
      EXPECT_EQ(Misc(c.record, "Title"), "<none>");
      // "Continue": the text page saves itself, the sheet previews the kind's sample.
      m_backend->ScriptAlertAnswer(0);
      ScriptModal<LDocumentPreviewWindow>([&](LDocumentPreviewWindow* preview) { shownKind = preview->DocumentKind(); });
      LHeadlessDriver::ChooseCommand(p, c.button);
      LHeadlessDriver::Settle();
    }));
    EXPECT_NE(shownKind.find(c.kind), std::string::npos) << c.index << ": " << shownKind;
    ASSERT_FALSE(m_backend->ShownAlerts().empty());
    EXPECT_EQ(m_backend->ShownAlerts().back().messageText, "Confirm Save");
  }
  EXPECT_EQ(Misc(kMiscQuote, "Title"), "Estimate");
  EXPECT_EQ(Misc(kMiscReceipt, "Title"), "Estimate");
  LSetDocumentComposers(nullptr);
}

TEST_F(DocumentOptionsPagesTest, TheNextEmailedQuoteCarriesWhatItsPageSet) {
  LRegisterDocumentComposers();
  const std::string mail = PathOf("smtp");
  LTestRun({"mkdir", "-p", mail, PathOf("read")});
  LTestSmtpServer smtp;
  ASSERT_TRUE(smtp.Start(mail, {}));
  const std::string host = "127.0.0.1:" + std::to_string(smtp.Port());
  for (const auto& [key, value] : {std::pair{"DefaultsSet", "1"}, {"UseSMTPHost", "1"}, {"MailSMTPHost", host.c_str()},
                                   {"UseSSL", "0"}, {"ReplyToEmail", "office@harbour.example"}})
    ASSERT_TRUE(LSetCurrentUserSetting("Email", key, value));
  EXPECT_TRUE(Sheet(8, [](LOptionsSheet* sheet, LTablePage* p) {
    Heading(p, 10004, 2, 10006, "Estimate Ref:");
    LSetControlText(p, p->ControlOf("notes"), "Prices held until March");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "Q-7";
  LDocumentEmailJob email;
  email.to = "acme@example.com";
  email.subject = "Your quote";
  email.body = "Attached.";
  email.fileName = "Quote Q-7";
  email.pageType = GetDocumentPageType(job);
  email.job = &job;
  LBlockingWaitHandler wait;
  EXPECT_EQ(EmailDocumentAsPdf(LDocumentOutputKind::kQuote, &wait, email), 0);
  ASSERT_TRUE(smtp.WaitForMessages(1, 10000));
  std::string read;
  EXPECT_EQ(LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                      smtp.MessagePath(1), PathOf("read")},
                     &read),
            0)
      << read;
  EXPECT_NE(read.find("Estimate Ref:"), std::string::npos) << read;
  EXPECT_NE(read.find("Prices held until March"), std::string::npos) << read;
  EXPECT_EQ(read.find("Quote No.:"), std::string::npos) << read;
  for (const char* key : {"DefaultsSet", "UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail"})
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
  LSetDocumentComposers(nullptr);
}

TEST_F(DocumentOptionsPagesTest, TheInvoicePagesCustomFieldsAreListedAddedDeletedAndStoredTopAndBottom) {
  ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscInvoice, [](LDataRecord& r) {
    r.SetString("CustomFieldsTop", "Site,Job");
    r.SetString("CustomFieldsNotes", "Signed");
  }));
  EXPECT_TRUE(Sheet(kOptionsInvoice, [this](LOptionsSheet* sheet, LTablePage* p) {
    ASSERT_EQ(LListViewGetRowCount(p, 10037), 3);
    EXPECT_EQ(Cell(p, 10037, 1, 0), "Job");
    EXPECT_EQ(Cell(p, 10037, 2, 1), "Bottom");
    EXPECT_EQ(Cell(p, 10035, 24, 0), "Balance Title");
    EXPECT_EQ(Cell(p, 10035, 24, 1), "Balance Due");
    EXPECT_FALSE(LIsControlEnabled(p, 10040));  // nothing selected
    // A caption of 13 characters is refused in its cell; 12 are taken.
    EditCell(p, 10037, 0, 0, "Thirteen char");
    EXPECT_EQ(Cell(p, 10037, 0, 0), "Site");
    EditCell(p, 10037, 0, 0, "Building no.");
    LHeadlessDriver::ChooseCommand(p, 10039);  // Add: {"Custom Field", "Top"}
    ASSERT_EQ(LListViewGetRowCount(p, 10037), 4);
    LCocoaListViewManager* custom = LFindListManager(p, 10037);
    ASSERT_TRUE(custom->OpenPullDownCell(3, 1));
    custom->ChoosePullDownItem(1);  // Bottom
    EXPECT_EQ(Cell(p, 10037, 3, 1), "Bottom");
    // Delete asks; Cancel keeps every row, Delete removes the two selected ones.
    LListViewSelectRow(p, 10037, 1);
    LHeadlessDriver::ChooseCommand(p, 3001);
    EXPECT_TRUE(LIsControlEnabled(p, 10040));
    m_backend->ScriptAlertAnswer(1);
    LHeadlessDriver::ChooseCommand(p, 10040);
    EXPECT_EQ(LListViewGetRowCount(p, 10037), 4);
    LListViewSelectRow(p, 10037, 2);
    LListViewSetRowSelected(p, 10037, 1, true);
    m_backend->ScriptAlertAnswer(0);
    LHeadlessDriver::ChooseCommand(p, 10040);
    EXPECT_EQ(LListViewGetRowCount(p, 10037), 2);
    EditCell(p, 10035, 21, 1, "Net");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  EXPECT_EQ(Misc(kMiscInvoice, "CustomFieldsTop"), "Building no.");
  EXPECT_EQ(Misc(kMiscInvoice, "CustomFieldsNotes"), "Custom Field");
  EXPECT_EQ(Misc(kMiscInvoice, "SubtotalTitle"), "Net");
  EXPECT_EQ(Misc(kMiscInvoice, "BalanceTitle"), "<none>");  // untouched
  ASSERT_FALSE(m_backend->ShownAlerts().empty());
  EXPECT_EQ(m_backend->ShownAlerts().back().informativeText, "Are you sure you want to remove the selected item(s)?");
}

// The longest run of dark rows down any column of the top 40 % of a grey page (above the item
// table, whose rules run long too): the logo's height there.
int DarkRun(const Gray& page) {
  int longest = 0;
  for (int x = 0; x < page.width; ++x) {
    int run = 0;
    for (int y = 0; y < page.height * 2 / 5; ++y) {
      run = page.pixels[static_cast<size_t>(y) * page.width + x] < 64 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

TEST_F(DocumentOptionsPagesTest, TheLogoIsDrawnAtTheHeightThePageLayoutSets) {
  const std::string logo = PathOf("logo.png");
  ASSERT_TRUE(LTestMagick({"-size", "200x100", "xc:black", logo}));
  ASSERT_TRUE(LChangeMiscRecord(m_profile, kMiscCompany, [&](LDataRecord& r) {
    r.SetString("LogoJpeg", logo.c_str());
    r.SetString("LogoImage", "1");
  }));
  // At 72 dots per inch a logo 0.75 in. high is 54 dots, one of 1.5 in. 108.
  const Gray before = Rasterise(Pdf("invoice", "logo-before.pdf"), 1, 72, PathOf("logo-before"));
  EXPECT_NEAR(DarkRun(before), 54, 3);
  EXPECT_TRUE(Sheet(kOptionsPageLayout, [](LOptionsSheet* sheet, LTablePage* p) {
    TypeNumber(p, p->ControlOf("logoheight"), "1.5");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  const Gray after = Rasterise(Pdf("invoice", "logo-after.pdf"), 1, 72, PathOf("logo-after"));
  EXPECT_NEAR(DarkRun(after), 108, 3);
}

TEST_F(DocumentOptionsPagesTest, AHeadingTypedIsKeptWhileTheChooserMovesAndOnlyItIsStored) {
  EXPECT_TRUE(Sheet(8, [](LOptionsSheet* sheet, LTablePage* p) {
    EXPECT_EQ(LTestText(p, 10006), "Quote");
    Heading(p, 10004, 1, 10006, "Dated:");
    LPullDownSelect(p, 10004, 0);
    LHeadlessDriver::ChooseCommand(p, 1001);
    EXPECT_EQ(LTestText(p, 10006), "Quote");
    LPullDownSelect(p, 10004, 1);
    LHeadlessDriver::ChooseCommand(p, 1001);
    EXPECT_EQ(LTestText(p, 10006), "Dated:");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  EXPECT_EQ(Misc(kMiscQuote, "QuoteDateTitle"), "Dated:");
  EXPECT_EQ(Misc(kMiscQuote, "Title"), "<none>");
  // A heading longer than its printed buffer is refused in the chooser's field, that heading shown.
  EXPECT_FALSE(Sheet(8, [](LOptionsSheet* sheet, LTablePage* p) {
    Heading(p, 10004, 2, 10006, std::string(300, 'x').c_str());
    LPullDownSelect(p, 10004, 0);
    LHeadlessDriver::ChooseCommand(p, 1001);
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
    EXPECT_TRUE(sheet->IsOpen());
    EXPECT_EQ(LPullDownGetSelection(p, 10004), 2);
    EXPECT_EQ(p->BubbleTipText(), "A heading has at most 259 bytes.");
    EXPECT_EQ(p->BubbleTipTarget(), 10006);
  }));
  EXPECT_EQ(Misc(kMiscQuote, "QuoteNoTitle"), "<none>");
}

TEST_F(DocumentOptionsPagesTest, TheNextPrintedSalesOrderCarriesItsTitleOnThePaperSet) {
  if (!LTestIppPrinter::Available()) GTEST_SKIP() << "needs root and cups-ipp-utils, avahi-daemon, dbus-daemon";
  std::unique_ptr<LTestIppPrinter> printer(LTestIppPrinter::StartForSuite(PathOf("ipp")));
  ASSERT_TRUE(printer) << "the IPP printer did not start";
  LRegisterDocumentComposers();
  LTestAcceptingPrintPanel panel;
  panel.m_destination = printer->Uri();
  LSetPrintPanel(&panel);
  EXPECT_TRUE(Sheet(9, [](LOptionsSheet* sheet, LTablePage* p) {
    Heading(p, 10005, 0, 10007, "Works Order");
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  ASSERT_TRUE(Sheet(kOptionsPageLayout, [](LOptionsSheet* sheet, LTablePage* p) {
    LPullDownSelect(p, p->ControlOf("paper"), 2);  // Legal
    LHeadlessDriver::ChooseCommand(sheet, kLCmdOK);
  }));
  LDocumentJob job;
  job.business = &m_profile;
  job.number = "SO-7";
  ASSERT_TRUE(PrintDocument(LDocumentOutputKind::kSalesOrder, m_profile, nullptr, job))
      << testing::PrintToString(panel.m_failures);
  const std::vector<std::string> kept = printer->KeptDocuments();
  ASSERT_EQ(kept.size(), 1u);
  std::string info;
  LTestRun({"/usr/bin/pdfinfo", kept.back()}, &info);
  EXPECT_NE(info.find("612 x 1008"), std::string::npos) << info;  // Legal in points
  EXPECT_NE(LTestPdfText(kept.back()).find("Works Order"), std::string::npos);
  LTestKeepFile(kept.back(), "salesorder-printed.pdf");
  LSetPrintPanel(nullptr);
  LSetDocumentComposers(nullptr);
}

}  // namespace
