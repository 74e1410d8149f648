// The document preview driven headless through its launchers: the tool bar of each kind and
// draft state, the status text and paging, the keys, the print panel's paper, Save PDF's name and
// remembered folder, e-mail to a real SMTP server on loopback read back with python's email
// package and pdftotext, the fax prompt, and the company logo.
#include "windows/preview/document_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "business/context/settings_records.h"
#include "foundation/files/data_folders.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "platform/backend/file_panel_peer.h"
#include <algorithm>
#include "foundation/threads/progress_task.h"
#include "graphics/preview_device.h"
#include "graphics/print.h"
#include "layout/document_composers.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/key_values.h"
#include "platform/views/window.h"
#include "reports/report_table.h"
#include "tests/layout/layout_fixture.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/image_peers.h"
#include "tests/support/recording_window.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/print_panel.h"
#include "windows/preview/company_logo.h"
#include "windows/preview/preview_launchers.h"

namespace {

// The dialog of the innermost modal loop.
LWindow* DocumentPreviewModal() {
  // The innermost modal window is looked up afresh on each call, so inside a nested step this
  // gives the address prompt or another dialog rather than the preview below it. It is null while
  // no modal loop runs.
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}
// The dynamic_cast yields null when the innermost modal window is some other dialog, so the
// ASSERT_TRUE on its result also proves that the preview itself came up.
LDocumentPreviewWindow* DocumentPreviewPreview() { return dynamic_cast<LDocumentPreviewWindow*>(DocumentPreviewModal()); }

// Runs a progress task on the calling thread, so the work is finished when RunTask returns and a
// test can check the result as soon as the launcher is back. The titles kept here show which tasks
// ran; an empty list shows that none was started.
class LDirectRunner : public LProgressTaskRunner {
 public:
  bool RunTask(LProgressTask* task, void*) override {
    titles.push_back(task->Title());
    return task->Work();
  }
  std::vector<std::string> titles;
};

// Opens previews through their real launchers on a headless backend. A launcher blocks in its
// modal loop until the preview closes, so whatever a test does inside the preview must be scripted
// before the launcher is called. The records written in SetUp are shared by the tests, which pick
// them by number through Job.
class DocumentPreviewTest : public LLayoutTest {
 protected:
  void SetUp() override {
    LLayoutTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    // A modal window that no step was queued for is recorded as a failure with its title. Tests
    // rely on this to show that an action opens no window: they simply script nothing.
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    LSetProgressTaskRunner(&m_runner);
    LRegisterDocumentComposers();
    // Amounts are whole hundredths. The total fits INV-1, SO-1 and Q-1, whose single line is 2 x
    // 2500 = 5000; the other records reuse the fields without matching lines, as the tests look at
    // their tool bars and pages, not their sums.
    const LTestFields sale = {{"Customer", "Ann Baker"}, {"Date", "2026-03-02"}, {"Total", "5000"}};
    WriteInvoice("INV-1", sale, {{"Oak board", 2, 2500, "OAK-2"}});
    std::vector<Line> many;
    // Ninety lines are there to run past one page; the paging test requires at least two.
    for (int i = 0; i < 90; ++i) many.push_back({"Board " + std::to_string(i), 1, 100});
    WriteInvoice("INV-LONG", sale, many);
    // Same customer, date and total as INV-1, and opened by the same launcher with the same
    // arguments, so the DFT number is what marks it as a draft in the tool bar test.
    WriteInvoice("DFT-7", sale, {{"Draft board", 1, 100}});
    // The last argument files the record in another document folder. Each launcher must look in
    // the folder of its own kind, since the job carries just the number.
    WriteInvoice("CN-1", sale, {{"Returned board", 1, 2500}}, m_profile.m_creditNotes->Folder());
    WriteInvoice("SO-1", sale, {{"Ordered board", 2, 2500}}, m_profile.m_orders->Folder());
    WriteInvoice("Q-1", sale, {{"Quoted board", 2, 2500}}, m_profile.m_quotes->Folder());
    WriteInvoice("PO-1", {{"Supplier", "Timber Mills Ltd"}, {"Date", "2026-03-02"}, {"Total", "900"}},
                 {{"Sawn logs", 3, 300}}, m_profile.m_pOrders->Folder());
    // Two addresses in one field: the prompt has to show the whole text, and the sent message has
    // to name both recipients.
    SetRecord(m_profile.m_customers->Folder(), "Ann Baker",
              {{"Address", "3 Mill Road"}, {"Email", "ann@example.com, accounts@example.com"}});
  }
  // The runner is a member of this fixture, so the global pointer to it is cleared before the
  // fixture goes. Pending work is settled while the backend is still installed, and the backend is
  // uninstalled before it is deleted.
  void TearDown() override {
    LSetProgressTaskRunner(nullptr);
    LSetDocumentComposers(nullptr);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LLayoutTest::TearDown();
  }
  // For most kinds the number names the document; for the customer shipping label the same field
  // carries the customer's name.
  LDocumentJob Job(const char* number) {
    LDocumentJob job;
    job.business = &m_profile;
    job.number = number;
    return job;
  }
  // Runs step while the preview is up, then closes it with Escape; the launcher's answer.
  void During(std::function<void(LDocumentPreviewWindow*)> step) {
    // The step is queued here and runs later, inside the launcher's modal loop, when During has
    // already returned. That is why step is captured by value. Locals that a test's own step
    // captures by reference must live until the launcher returns.
    m_backend->ScriptModalStep([this, step] {
      LDocumentPreviewWindow* w = DocumentPreviewPreview();
      ASSERT_TRUE(w);
      LHeadlessDriver::Settle();
      // Time in the headless backend moves by this call, so without it the status text and page
      // image would be read before the first page is shown. 200 ms leaves a margin over the 100 ms
      // delay.
      m_backend->AdvanceMs(200);  // the first page shows 100 ms after opening
      step(w);
      // A step may have closed the preview itself, which leaves no platform window to receive the
      // key. Otherwise Escape ends the modal loop, without which the launcher would not return.
      if (w->m_platformWindow) LHeadlessDriver::PressKey(w->m_platformWindow, kLKeysymEscape);
    });
  }
  // The shown items' labels, "/" marking a greyed one.
  static std::string Items(LDocumentPreviewWindow* w) {
    // Joins the labels in tool bar order, so comparing the string checks presence, order and
    // greying at once. A greyed Edit followed by an enabled Email gives "/Edit,Email".
    std::string out;
    for (const LCocoaToolbarItemImpl& item : w->m_toolBar.Delegate()->Items()) {
      // Items without a positive command id, and the Help item, are left out of the comparison.
      if (item.commandId <= 0 || item.commandId == kLToolBarHelpCommand) continue;
      if (!out.empty()) out += ",";
      out += (item.enabled ? "" : "/") + item.label;
    }
    return out;
  }
  static std::string Status(LDocumentPreviewWindow* w) { return w->m_statusBar.Part(1).text; }

  LHeadlessBackend* m_backend = nullptr;
  LDirectRunner m_runner;
};

// The full bar of an ordinary unpaid invoice, without the closing item: the case that uses it
// appends ",Close".
const char* const kSalesAll = "/Edit,Email,Print,Save PDF,Set Recurring,Apply Payment,Delete,Set Logo,/Invoice Layout";

TEST_F(DocumentPreviewTest, EachKindShowsItsToolBarForItsDraftState) {
  LDocumentJob invoice = Job("INV-1"), draft = Job("DFT-7"), quote = Job("Q-1"), order = Job("SO-1"),
               credit = Job("CN-1"), po = Job("PO-1"), paid = Job("INV-PAID"), receipt = Job("R-1");
  // AmountPaid equals Total, 700 of 700, so nothing is left to pay and Apply Payment must be
  // greyed. The job above could be made before this record because it holds only the number; the
  // record is read when the launcher runs.
  WriteInvoice("INV-PAID", {{"Customer", "Ann Baker"}, {"Total", "700"}, {"AmountPaid", "700"}}, {{"Tiles", 1, 700}});
  LShortString payments;
  // OpenTable fills in the folder of the Payments table, which SetRecord then needs to file the
  // receipt R-1.
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  SetRecord(payments.c_str(), "R-1", {{"Customer", "Ann Baker"}, {"Date", "2026-03-04"}, {"Amount", "5000"}});
  struct Case {
    const char* name;
    std::function<bool()> launch;
    std::string items;
  };
  // The launchers' third argument, when true, withholds printing: the options sample passes it and
  // has no Print item. The kind text also matters, as the same INV-1 loses Apply Payment when it
  // is shown as a "Recurring Invoice".
  const std::vector<Case> cases = {
      {"invoice", [&] { return ShowInvoicePrintPreview(nullptr, invoice, false, "Invoice", false, false); },
       std::string(kSalesAll) + ",Close"},
      {"draft invoice", [&] { return ShowInvoicePrintPreview(nullptr, draft, false, "Invoice", false, false); },
       "Email,Print,Save PDF,Set Logo,/Invoice Layout,Close"},
      {"recurring invoice",
       [&] { return ShowInvoicePrintPreview(nullptr, invoice, false, "Recurring Invoice", false, false); },
       "/Edit,Email,Print,Save PDF,Set Recurring,Delete,Set Logo,/Invoice Layout,Close"},
      {"quote", [&] { return ShowQuotePrintPreview(nullptr, quote, false, "Quote", false, false); },
       "/Edit,Email,Print,Save PDF,Delete,Set Logo,/Invoice Layout,Close"},
      {"order", [&] { return ShowSalesOrderPrintPreview(nullptr, order, false, "Order", false, false); },
       "/Edit,Email,Print,Save PDF,Set Recurring,Delete,Set Logo,/Invoice Layout,Close"},
      {"recurring order",
       [&] { return ShowSalesOrderPrintPreview(nullptr, order, false, "Recurring Order", false, false); },
       "/Edit,Email,Print,Save PDF,Set Recurring,Delete,Set Logo,/Invoice Layout,Close"},
      {"paid invoice", [&] { return ShowInvoicePrintPreview(nullptr, paid, false, "Invoice", false, false); },
       "/Edit,Email,Print,Save PDF,Set Recurring,/Apply Payment,Delete,Set Logo,/Invoice Layout,Close"},
      {"payment receipt", [&] { return ShowReceiptPrintPreview(nullptr, receipt, false, "Payment", false, false); },
       "Print,Email,Fax,Close"},
      {"refund receipt", [&] { return ShowReceiptPrintPreview(nullptr, receipt, false, "Refund", false, false); },
       "Print,Email,Fax,Close"},
      {"options sample", [&] { return ShowInvoicePrintPreview(nullptr, invoice, true, "Invoice", true, false); },
       "/Edit,Email,Save PDF,Set Recurring,Apply Payment,Delete,Set Logo,/Invoice Layout,Close"},
      {"credit note", [&] { return ShowCreditNotePrintPreview(nullptr, credit, false, "Credit Note", false, false); },
       "Print,Email,Fax,Close"},
      {"purchase order",
       [&] { return ShowPurchaseOrderPrintPreview(nullptr, po, false, "Purchase Order", false, false); },
       "Print,Email,Fax,Close"},
      {"packing slip", [&] { return ShowPackingSlipPrintPreview(nullptr, invoice, false, "Packing Slip", false, false); },
       "Print,Email,Fax,Close"},
      {"shipping label",
       [&] { return ShowShippingLabelPrintPreview(nullptr, invoice, false, "Shipping Label", false, false); },
       "Print,Email,Fax,Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string items, status, kind;
    // Scripted before the launch below, which blocks until the preview has closed. The results are
    // copied out into locals because the window is gone by the time they are compared.
    During([&](LDocumentPreviewWindow* w) {
      items = Items(w);
      status = Status(w);
    });
    // The answer tells whether the document was printed; these previews are only looked at and
    // closed, so it is false.
    EXPECT_FALSE(c.launch());
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(status, "Page 1 of 1");
  }
}

TEST_F(DocumentPreviewTest, StatementsReportsFormsAndChequesGetThePrintEmailFaxBar) {
  // The record's key is 1001 while the cheque launcher is given J-55, so the cheque has to be
  // found through its CheckNumber field and not by its record name.
  SetRecord(m_profile.m_checks->Folder(), "1001",
            {{"CheckNumber", "J-55"}, {"Date", "2026-03-09"}, {"Total", "10005"}, {"Customer", "Walk-in Joe"}});
  // Here the key S1 and the supplier's name differ, and the statement job below names the supplier
  // by the key.
  SetRecord(m_profile.m_suppliers->Folder(), "S1", {{"Name", "Timber Mills Ltd"}});
  LStatementJob statement;
  statement.business = &m_profile;
  statement.customer = "Ann Baker";
  LSupplierStatementJob supplier;
  supplier.business = &m_profile;
  supplier.supplier = "S1";
  // No column count is passed to the table; the kReportColumnsEnd entry is what ends the list and
  // must stay last.
  const LReportColumn columns[] = {{"Date", 10, 0, kReportAlignLeft, 0}, {"Amount", 12, 0, kReportAlignRight, 0},
                                   kReportColumnsEnd};
  LReportTable table(&m_profile, columns, true, true);
  table.Title = "Invoices Report";
  table.AddRow(kReportRowData, 0, 0, false, {"03/05/2024", "$7.00"});
  LReportPrintJob report;
  report.business = &m_profile;
  report.report = &table;
  // The form's text is left unset, so the preview has no page at all and its status reads "Page 1
  // of 0".
  LCustomReportJob empty;
  empty.business = &m_profile;
  // The customer's name stands in the number field, as the customer label is drawn for a customer
  // and not for a document.
  LDocumentJob label = Job("Ann Baker");
  struct Case {
    const char* name;
    std::function<bool()> launch;
    const char* items;
    const char* status;
  };
  // Kinds that cannot be edited, deleted or given a logo from the preview share one short bar. The
  // cheque sample, launched with true as its last argument, lacks Print, and the empty form alone
  // differs in its status.
  const std::vector<Case> cases = {
      {"statement",
       [&] { return ShowCustomerStatementPrintPreview(nullptr, statement, false, "Customer Statement", false, false); },
       "Print,Email,Fax,Close", "Page 1 of 1"},
      {"supplier statement",
       [&] { return ShowSupplierStatementPrintPreview(nullptr, supplier, false, "Supplier Statement", false, false); },
       "Print,Email,Fax,Close", "Page 1 of 1"},
      {"report", [&] { return ShowReportPrintPreview(nullptr, report, false, "Report", false, false); },
       "Print,Email,Fax,Close", "Page 1 of 1"},
      {"customer label",
       [&] {
         return ShowCustomerShippingLabelPrintPreview(nullptr, label, false, "Customer Shipping Label", false, false);
       },
       "Print,Email,Fax,Close", "Page 1 of 1"},
      {"empty custom form", [&] { return ShowCustomReportPrintPreview(nullptr, empty, false, nullptr, false, false); },
       "Print,Email,Fax,Close", "Page 1 of 0"},
      {"cheque", [&] { return ShowCheckPrintPreview(m_profile, "J-55", nullptr, false); }, "Print,Email,Fax,Close",
       "Page 1 of 1"},
      {"cheque sample", [&] { return ShowCheckPrintPreview(m_profile, "NULL", nullptr, true); }, "Email,Fax,Close",
       "Page 1 of 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string items, status;
    During([&](LDocumentPreviewWindow* w) {
      items = Items(w);
      status = Status(w);
    });
    EXPECT_FALSE(c.launch());
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(status, c.status);
  }
}

TEST_F(DocumentPreviewTest, TheEnvelopeShowsOnlyForOneSelectedCustomer) {
  RecordingWindow list;
  list.Open();
  // The launcher receives only the window and the business, so the customer must come from the
  // selection in this list, control 101.
  LCreateListView(&list, 101, LListFlags{}, {0, 0, 380, 200});
  const LVColDynamicGlobal columns[] = {{"Customer", 14, 0, true}, {nullptr, 0, 0, false}};
  LListViewSetColumns(&list, 101, columns, nullptr);
  // Each row has one text, so the address of the loop's pointer serves as an array of one element,
  // with the count 1.
  for (const char* name : {"Ann Baker", "Bob Carter"}) LListViewAddRowTexts(&list, 101, &name, 1);
  LHeadlessDriver::Settle();
  ShowCustomerEnvelopePrintPreview(&list, m_profile);  // nothing selected: no window, none scripted
  // Row 0 is Ann Baker. The same launcher call that showed nothing before must now open the
  // envelope, so the selection alone makes the difference.
  LListViewSelectRow(&list, 101, 0);
  std::string items, kind;
  During([&](LDocumentPreviewWindow* w) {
    items = Items(w);
    kind = w->DocumentKind();
  });
  ShowCustomerEnvelopePrintPreview(&list, m_profile);
  EXPECT_EQ(kind, "Customer Envelope");
  EXPECT_EQ(items, "Print,Email,Fax,Close");
  list.Destroy();
}

TEST_F(DocumentPreviewTest, AfterARefreshThePageShownStaysWithinTheNewCountAndARunawayPainterStopsAtTheCap) {
  // Long enough to fill at least three pages, which the first assertion in the step confirms
  // before the paging starts.
  std::string text(12000, 'x');
  LCustomReportJob form;
  form.business = &m_profile;
  // The job holds a pointer into text, so text must outlive the preview, and the pointer has to be
  // taken again whenever the string changes.
  form.text = text.c_str();
  std::vector<std::string> seen;
  During([&](LDocumentPreviewWindow* w) {
    ASSERT_GE(w->PageCount(), 3);
    // One press more than there are steps: with three pages, two presses reach the last page and
    // the third must leave the preview there.
    for (int i = 0; i < w->PageCount(); ++i) LHeadlessDriver::ChooseCommand(w, kLCmdPreviewNext);
    seen.push_back(Status(w));
    text.assign(10, 'y');
    // assign may invalidate the earlier c_str() pointer, so it is renewed before Refresh draws
    // from the job again.
    form.text = text.c_str();
    // The preview stands on its last page when the ten remaining characters leave a single page.
    // The page shown must drop to 1, or the status would name a page past the count and the canvas
    // would have no image.
    w->Refresh();
    seen.push_back(Status(w));
    EXPECT_FALSE(w->Canvas().PageImage().IsEmpty()) << "the last page is shown, not none";
  });
  EXPECT_FALSE(ShowCustomReportPrintPreview(nullptr, form, false, nullptr, false, false));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], "Page 1 of 1");

  // A page source that pays no heed to the device and asks for 50 pages more than the cap allows.
  // The device has to stop counting at the cap, and the preview has to say so in its info bar.
  class Runaway : public LPrintPageSource {
   public:
    void Draw(LCanvasPageDevice* device) override {
      for (int i = 0; i < LPreviewPaintDevice::kDefaultPageCap + 50; ++i) {
        device->BeginPage();
        device->EndPage();
      }
    }
  } runaway;
  LPreviewDocument document;
  document.business = &m_profile;
  document.pages = &runaway;
  // Built directly rather than through a launcher, so that the test can supply its own page
  // source. The source and the document are locals that outlive the Run call below.
  LDocumentPreviewWindow window(document, "Report", false, false, false);
  During([&](LDocumentPreviewWindow* w) {
    EXPECT_EQ(w->PageCount(), LPreviewPaintDevice::kDefaultPageCap);
    EXPECT_TRUE(w->m_infoBar.IsShown());
  });
  EXPECT_FALSE(window.Run(nullptr));
}

TEST_F(DocumentPreviewTest, ALongInvoicePagesWithNextAndPreviousAndTheKeysWork) {
  LDocumentJob job = Job("INV-LONG");
  int pages = 0;
  std::vector<std::string> seen;
  bool closedByCtrlW = false;
  // Scripted directly instead of through During, whose Escape would close the preview even if
  // Ctrl+W did not.
  m_backend->ScriptModalStep([&] {
    LDocumentPreviewWindow* w = DocumentPreviewPreview();
    ASSERT_TRUE(w);
    m_backend->AdvanceMs(200);
    pages = w->PageCount();
    seen.push_back(Status(w));
    // On the first page there is nothing before it, so Previous must be disabled.
    EXPECT_FALSE(w->m_toolBar.IsCommandEnabled(kLCmdPreviewPrevious));
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewNext);
    seen.push_back(Status(w));
    LHeadlessDriver::PressKey(w->m_platformWindow, 0xff56);  // Page Down is no key here
    seen.push_back(Status(w));
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewPrevious);
    seen.push_back(Status(w));
    // Ctrl+E asks for the address, prefilled with the customer's.
    m_backend->ScriptModalStep([&] {
      // This nested step is queued before the key is pressed, because the press opens the prompt's
      // own modal loop and does not return until the prompt closes. While it is up, the innermost
      // modal window is the prompt.
      LWindow* prompt = DocumentPreviewModal();
      ASSERT_TRUE(prompt);
      char text[260] = {};
      // Control 103 is the address field; both of the customer's addresses must arrive in it
      // uncut.
      EXPECT_STREQ(LGetControlText(prompt, 103, text, sizeof text), "ann@example.com, accounts@example.com");
      LHeadlessDriver::ChooseCommand(prompt, kLCmdCancel);
    });
    LHeadlessDriver::PressKey(w->m_platformWindow, 'e', kKeyModCtrl);
    // No Escape follows: Ctrl+W alone must end the preview for the launcher to return.
    LHeadlessDriver::PressKey(w->m_platformWindow, 'w', kKeyModCtrl);
    // Reached once the key press has returned; together with the launcher coming back, it shows
    // that the whole sequence ran to its end.
    closedByCtrlW = true;
  });
  EXPECT_FALSE(ShowInvoicePrintPreview(nullptr, job, false, "Invoice", false, false));
  ASSERT_GE(pages, 2);
  const std::string of = " of " + std::to_string(pages);
  // The four readings are taken on opening, after Next, after Page Down, which changes nothing,
  // and after Previous.
  EXPECT_EQ(seen, (std::vector<std::string>{"Page 1" + of, "Page 2" + of, "Page 2" + of, "Page 1" + of}));
  EXPECT_TRUE(closedByCtrlW);
  EXPECT_TRUE(m_runner.titles.empty()) << "a cancelled prompt sends nothing";
}

TEST_F(DocumentPreviewTest, PrintOpensThePanelOnThePageTypesOwnPaperAndWithoutPrintDoesNothing) {
  // The fixture does not take the print panel back in TearDown, so the test clears it itself in
  // its last line.
  LInstallPrintPanel();
  struct Case {
    const char* paperSize;
    bool landscape;
    const char* paper;
  };
  // The PaperSize option chooses the paper: "1" gives Letter, "2" Legal and "0" A4. The
  // orientation comes from the job instead, so the cases vary both and check that each reaches the
  // panel.
  for (const Case& c : {Case{"1", true, "na_letter_8.5x11in"}, Case{"2", true, "na_legal_8.5x14in"},
                        Case{"0", false, "iso_a4_210x297mm"}}) {
    SCOPED_TRACE(c.paper);
    SetMisc("Options", {{"PaperSize", c.paperSize}});
    LDocumentJob job = Job("INV-1");
    job.landscape = c.landscape;
    // The backend keeps the panels of all rounds, so each round compares against the count before
    // it and reads the newest entry.
    const size_t before = m_backend->ShownPrintPanels().size();
    During([&](LDocumentPreviewWindow* w) {
      // False cancels the panel. It is queued inside the step, just before the shortcut that opens
      // it.
      m_backend->ScriptPrintPanel(false);
      LHeadlessDriver::PressKey(w->m_platformWindow, 'p', kKeyModCtrl);
    });
    EXPECT_FALSE(ShowInvoicePrintPreview(nullptr, job, false, "Invoice", false, false)) << "cancelled: not printed";
    ASSERT_EQ(m_backend->ShownPrintPanels().size(), before + 1);
    EXPECT_EQ(m_backend->ShownPrintPanels().back().paperName, c.paper);
    EXPECT_EQ(m_backend->ShownPrintPanels().back().request.landscape, c.landscape);
  }
  LDocumentJob job = Job("INV-1");
  const size_t before = m_backend->ShownPrintPanels().size();
  // No panel is scripted here: neither the shortcut nor the command sent directly may open one
  // when the launcher's third argument is true. Checking both matters because a missing tool bar
  // item alone would not stop the key.
  During([&](LDocumentPreviewWindow* w) {
    LHeadlessDriver::PressKey(w->m_platformWindow, 'p', kKeyModCtrl);
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewPrint);
  });
  EXPECT_FALSE(ShowCreditNotePrintPreview(nullptr, job, true, "Credit Note", false, false));
  EXPECT_EQ(m_backend->ShownPrintPanels().size(), before);
  LSetPrintPanel(nullptr);
}

TEST_F(DocumentPreviewTest, TheFaxPromptHasNoRememberBox) {
  LDocumentJob job = Job("CN-1");
  // Starts false, so the test also fails if the prompt never opens and the inner step does not
  // run.
  bool hidden = false;
  During([&](LDocumentPreviewWindow* w) {
    m_backend->ScriptModalStep([&] {
      LWindow* prompt = DocumentPreviewModal();
      ASSERT_TRUE(prompt);
      LCocoaView* box = LFindControl(prompt->m_view, 104);
      // Either form is accepted: the box may be absent from the prompt or present but hidden.
      hidden = !box || box->IsHidden();
      LHeadlessDriver::ChooseCommand(prompt, kLCmdCancel);
    });
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewFax);
  });
  EXPECT_FALSE(ShowCreditNotePrintPreview(nullptr, job, false, "Credit Note", false, false));
  EXPECT_TRUE(hidden);
}

TEST_F(DocumentPreviewTest, EmailSendsTheKindsPreviewPdfToTheConfirmedAddresses) {
  const std::string srv = PathOf("srv");
  ASSERT_EQ(0, mkdir(srv.c_str(), 0700));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(srv, {}));
  // The server picks its port when it starts, so the address can be put together only after Start
  // has succeeded.
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  // These settings send mail straight to the loopback server without SSL. They belong to the
  // current user and not to the test's business, which is why they are deleted again at the end.
  for (const auto& v : std::vector<std::pair<const char*, std::string>>{{"DefaultsSet", "1"},
                                                                         {"UseSMTPHost", "1"},
                                                                         {"MailSMTPHost", host},
                                                                         {"UseSSL", "0"},
                                                                         {"ReplyToEmail", "office@harbour.example"}}) {
    ASSERT_TRUE(LSetCurrentUserSetting("Email", v.first, v.second.c_str()));
  }
  LDocumentJob job = Job("INV-1");
  During([&](LDocumentPreviewWindow* w) {
    // The prompt is confirmed without typing, so the recipients checked below are the ones it was
    // prefilled with from the customer's record.
    m_backend->ScriptModalStep([&] { LHeadlessDriver::ChooseCommand(DocumentPreviewModal(), kLCmdOK); });
    LHeadlessDriver::PressKey(w->m_platformWindow, 'e', kKeyModCtrl);
  });
  // INV-1 is an ordinary invoice shown under another kind, so the subject and the attachment name
  // must follow the kind text passed here.
  EXPECT_FALSE(ShowInvoicePrintPreview(nullptr, job, false, "Recurring Invoice", false, false));
  // Exactly one task may have run. The direct runner has finished it by now, so the message is
  // already handed to the server apart from the server's own storing, which the wait below covers.
  EXPECT_EQ(m_runner.titles, std::vector<std::string>{"Sending"});
  ASSERT_TRUE(server.WaitForMessages(1, 10000));
  std::string out;
  const std::string read = PathOf("read");
  mkdir(read.c_str(), 0700);
  // The script reads the stored message and prints its headers and the text of its attachment, so
  // one output serves all the checks below. Finding "Oak board" shows that the PDF holds the
  // invoice's own line.
  EXPECT_EQ(0, LTestRun({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/output/peers/read_message.py",
                         server.MessagePath(1), read},
                        &out))
      << out;
  EXPECT_NE(out.find("to: ann@example.com, accounts@example.com"), std::string::npos) << out;
  EXPECT_NE(out.find("subject: Harbour Lane Supplies Recurring Invoice Preview"), std::string::npos) << out;
  EXPECT_NE(out.find("attachment: Recurring Invoice Preview.pdf"), std::string::npos) << out;
  EXPECT_NE(out.find("Oak board"), std::string::npos) << out;
  for (const char* key : {"DefaultsSet", "UseSMTPHost", "MailSMTPHost", "UseSSL", "ReplyToEmail"}) {
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
  }
}

TEST_F(DocumentPreviewTest, APurchaseOrderPromptStartsEmptyThoughTheSupplierHasAnAddress) {
  // The name equals the Supplier field of PO-1 and the record has an address, so an empty prompt
  // cannot be put down to a supplier without one.
  SetRecord(m_profile.m_suppliers->Folder(), "S1", {{"Name", "Timber Mills Ltd"}, {"Email", "orders@timber.example"}});
  LDocumentJob po = Job("PO-1");
  // A starting value that differs from empty, so a prompt that never opened cannot pass for one
  // that was empty.
  std::string prefilled = "unread";
  During([&](LDocumentPreviewWindow* w) {
    m_backend->ScriptModalStep([&] {
      LWindow* prompt = DocumentPreviewModal();
      ASSERT_TRUE(prompt);
      char text[260] = {};
      prefilled = LGetControlText(prompt, 103, text, sizeof text);
      LHeadlessDriver::ChooseCommand(prompt, kLCmdCancel);
    });
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewEmail);
  });
  EXPECT_FALSE(ShowPurchaseOrderPrintPreview(nullptr, po, false, "Purchase Order", false, false));
  EXPECT_EQ(prefilled, "");
  EXPECT_TRUE(m_backend->ShownAlerts().empty()) << "a cancelled prompt told something";
}

TEST_F(DocumentPreviewTest, SavePdfProposesTheCompanysNameAndRemembersTheFolderOfEachKind) {
  LShortString documents;
  ASSERT_TRUE(LGetUserFolder(documents, kLDocumentDirectory, "Documents"));
  // The result is not checked, as the folder may already exist; it must exist for the panel to
  // start in it.
  mkdir(documents.c_str(), 0700);
  const std::string quotes = PathOf("quotes"), orders = PathOf("orders");
  ASSERT_EQ(0, mkdir(quotes.c_str(), 0700));
  ASSERT_EQ(0, mkdir(orders.c_str(), 0700));
  // The order's remembered folder has vanished since.
  ASSERT_TRUE(LSetCurrentUserSetting("Order", "SaveFolder", PathOf("gone").c_str()));
  LDocumentJob quote = Job("Q-1"), invoice = Job("INV-1"), order = Job("SO-1");
  // Launches a preview, chooses Save PDF and returns the request the panel was opened with. With
  // choose false the panel is cancelled, which reads the proposal without writing a file.
  // Capturing the arguments by reference works because the launch happens before the lambda
  // returns.
  auto save = [&](std::function<bool()> launch, bool choose, const std::string& path) {
    During([&](LDocumentPreviewWindow* w) {
      m_backend->ScriptFilePanel(choose, path);
      LHeadlessDriver::ChooseCommand(w, kLCmdPreviewSavePdf);
    });
    EXPECT_FALSE(launch());
    return m_backend->ShownFilePanels().back();
  };
  auto showQuote = [&] { return ShowQuotePrintPreview(nullptr, quote, false, "Quote", false, false); };
  auto showInvoice = [&] { return ShowInvoicePrintPreview(nullptr, invoice, false, "Invoice", false, false); };
  auto showOrder = [&] { return ShowSalesOrderPrintPreview(nullptr, order, false, "Order", false, false); };

  // With no folder remembered for quotes, the panel starts in Documents. The proposed name is
  // built from the company, the kind and the number.
  LFilePanelRequest first = save(showQuote, false, "");
  EXPECT_EQ(first.title, "Save As PDF");
  EXPECT_EQ(first.name, "Harbour Lane Supplies Quote Q-1.pdf");
  EXPECT_EQ(first.startFolder, documents.c_str());
  save(showQuote, true, quotes + "/q.pdf");
  EXPECT_EQ(LTestPdfText(quotes + "/q.pdf").find("Quoted board") != std::string::npos, true);
  // The save before this one went to the quotes folder, so the next quote starts there, while the
  // invoice checked below must still start in Documents.
  EXPECT_EQ(save(showQuote, false, "").startFolder, quotes);
  LFilePanelRequest inv = save(showInvoice, false, "");
  EXPECT_EQ(inv.startFolder, documents.c_str()) << "invoices keep their own folder";
  EXPECT_EQ(inv.name, "Harbour Lane Supplies Invoice INV-1.pdf");
  // Saving an order replaces the remembered folder that no longer exists with the one chosen now.
  save(showOrder, true, orders + "/o.pdf");
  LShortString remembered;
  ASSERT_TRUE(LGetSetting("Order", "SaveFolder", "", &remembered));
  EXPECT_EQ(orders, remembered.c_str());
  for (const char* kind : {"Quote", "Order"}) (void)LDeleteSettingForUser(LSettingsUser::kCurrent, kind, "SaveFolder");
}

TEST_F(DocumentPreviewTest, SetLogoFromThePreviewShowsTheLogoOnThePagesAtOnce) {
  const std::string png = PathOf("big-mark.png");
  // A solid black picture of 600 x 300 is 180000 pixels, so even scaled down it adds far more dark
  // pixels than the 1000 the test asks for.
  ASSERT_TRUE(LTestMagick({"-size", "600x300", "xc:black", png}));
  LDocumentJob job = Job("INV-1");
  int darkBefore = 0, darkAfter = 0;
  // Counts pixels whose red, green and blue are all below 40, stepping four bytes at a time and
  // ignoring alpha. The text on the page is dark too, so only the rise between two counts says
  // anything about the logo.
  auto dark = [](const LGuiCocoaImage& image) {
    int n = 0;
    std::vector<uint8_t> rgba = image.GetRGBA();
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) n += rgba[i] < 40 && rgba[i + 1] < 40 && rgba[i + 2] < 40;
    return n;
  };
  During([&](LDocumentPreviewWindow* w) {
    darkBefore = dark(w->Canvas().PageImage());
    m_backend->ScriptFilePanel(true, png);
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewSetLogo);
    // Taken in the same preview right after the command, so the logo shows only if Set Logo
    // repainted the pages itself.
    darkAfter = dark(w->Canvas().PageImage());
  });
  EXPECT_FALSE(ShowInvoicePrintPreview(nullptr, job, false, "Invoice", false, false));
  EXPECT_EQ(m_backend->ShownFilePanels().back().title, "Select Company Logo");
  EXPECT_GT(darkAfter, darkBefore + 1000) << "the refreshed page shows no logo";
  std::string items;
  // A second launch reads the company record afresh and must now leave the Set Logo item out.
  During([&](LDocumentPreviewWindow* w) { items = Items(w); });
  EXPECT_FALSE(ShowInvoicePrintPreview(nullptr, job, false, "Invoice", false, false));
  EXPECT_EQ(items.find("Set Logo"), std::string::npos) << "a business with a logo offers no Set Logo";
}

TEST_F(DocumentPreviewTest, DeleteAsksAndOnDeleteRemovesTheDocumentAndClosesThePreview) {
  // Filed among the recurring invoices, so deleting it under the kind "Recurring Invoice" must act
  // on that folder and not on the ordinary invoices.
  SetRecord(m_profile.m_recurringInvoices->Folder(), "RI-1", {{"Customer", "Ann Baker"}});
  LDocumentJob quote = Job("Q-1"), recurring = Job("RI-1");
  bool stayed = false;
  // Cancel keeps the quote and the preview.
  During([&](LDocumentPreviewWindow* w) {
    // The answer is the button's index: 0 is Delete, 1 is Cancel. It is queued before the command
    // because the question is asked while the command runs.
    m_backend->ScriptAlertAnswer(1);  // Cancel
    LHeadlessDriver::ChooseCommand(w, kLCmdPreviewDelete);
    // The platform window is gone once a preview has closed, so a non-null pointer shows that
    // Cancel left it open.
    stayed = w->m_platformWindow != nullptr;
  });
  EXPECT_FALSE(ShowQuotePrintPreview(nullptr, quote, false, "Quote", false, false));
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(LRecordExists(m_profile.m_quotes->Folder(), "Q-1"));
  ASSERT_EQ(m_backend->ShownAlerts().size(), 1u);
  EXPECT_EQ(m_backend->ShownAlerts()[0].messageText, "Delete Quote ?");
  EXPECT_EQ(m_backend->ShownAlerts()[0].informativeText, "Are you sure you want to delete the selected quote?");
  // Each entry pairs a launcher with the folder and number of the record that must be gone
  // afterwards. The quote appears again here because the cancelled round above left it in place.
  for (auto& c : std::vector<std::pair<std::function<bool()>, std::pair<const char*, const char*>>>{
           {[&] { return ShowQuotePrintPreview(nullptr, quote, false, "Quote", false, false); },
            {m_profile.m_quotes->Folder(), "Q-1"}},
           {[&] { return ShowInvoicePrintPreview(nullptr, recurring, false, "Recurring Invoice", false, false); },
            {m_profile.m_recurringInvoices->Folder(), "RI-1"}}}) {
    // Only Delete's own press ends the preview: no Escape follows.
    m_backend->ScriptModalStep([&] {
      LDocumentPreviewWindow* w = DocumentPreviewPreview();
      ASSERT_TRUE(w);
      m_backend->ScriptAlertAnswer(0);  // Delete
      LHeadlessDriver::ChooseCommand(w, kLCmdPreviewDelete);
    });
    // Deleting ends the preview but prints nothing, so the launcher still answers false.
    EXPECT_FALSE(c.first());
    EXPECT_FALSE(LRecordExists(c.second.first, c.second.second)) << c.second.second;
  }
  EXPECT_TRUE(LRecordExists(m_profile.m_invoices->Folder(), "INV-1")) << "another document went too";
}

TEST_F(DocumentPreviewTest, ALogoIsCheckedCopiedUnderTheBusinesssNameAndLeavesOtherFilesAlone) {
  const std::string png = PathOf("mark.png"), jpeg = PathOf("mark.jpg"), text = PathOf("notes.png");
  ASSERT_TRUE(LTestMagick({"-size", "40x20", "xc:red", png}));
  ASSERT_TRUE(LTestMagick({"-size", "40x20", "xc:blue", jpeg}));
  // The name ends in .png but the content is plain text, so a check of the extension alone would
  // accept it.
  LPeerWriteFile(text, "not an image");
  const std::string link = PathOf("link.png");
  // The link points at a valid picture, so it can be refused only for being a link.
  ASSERT_EQ(0, symlink(png.c_str(), link.c_str()));
  // A PNG cut off after its first bytes, and a file past the image size limit (sparse).
  const std::string damaged = PathOf("damaged.png"), huge = PathOf("huge.png");
  std::string bytes = LTestReadFile(png);
  // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. Forty bytes
  // therefore keep a readable size but no complete picture, which a check of the header alone
  // would let through.
  LPeerWriteFile(damaged, bytes.substr(0, 40));
  ASSERT_EQ(0, LTestRun({"/usr/bin/truncate", "-s", "300M", huge}));
  LShortString error;
  // Each refused file must give a reason, and the company record must stay as it was, which is
  // checked once after the loop.
  for (const std::string& bad : {text, link, PathOf("missing.png"), damaged, huge}) {
    EXPECT_FALSE(LSetCompanyLogo(m_profile, bad.c_str(), error)) << bad;
    EXPECT_FALSE(error.IsEmpty());
  }
  LDataRecord company;
  ASSERT_TRUE(LReadMiscRecord(m_profile, kMiscCompany, company));
  EXPECT_EQ(company.GetInt("LogoImage", 0), 0) << "a refused file changed the record";

  // Another business's logo (named by file name alone) lies in the images folder.
  LShortString shared;
  ASSERT_TRUE(LGetSharedFolder(shared));
  const std::string images = std::string(shared.c_str()) + "/Images";
  mkdir(images.c_str(), 0700);
  const std::string other = images + "/mark.png";
  LPeerWriteFile(other, "the other business's logo");
  // The record now names a file that is not one of this business's own copies. Replacing the logo
  // must leave that file in place, although it is the logo recorded so far.
  SetMisc("Company", {{"LogoJpeg", other}});
  ASSERT_TRUE(LSetCompanyLogo(m_profile, png.c_str(), error)) << error.c_str();
  // The second call replaces a PNG copy with a JPEG one. As the extension changes, the new copy
  // does not overwrite the old, which has to be removed separately.
  ASSERT_TRUE(LSetCompanyLogo(m_profile, jpeg.c_str(), error)) << error.c_str();
  ASSERT_TRUE(LReadMiscRecord(m_profile, kMiscCompany, company));
  LShortString logo;
  company.GetString("LogoJpeg", "", logo);
  // rfind with position 0 tests for a prefix: the stored path must begin with the images folder
  // and "Logo-", not with the name of the chosen file.
  EXPECT_EQ(std::string(logo.c_str()).rfind(images + "/Logo-", 0), 0u) << logo.c_str();
  EXPECT_EQ(company.GetInt("LogoImage", 0), 1);
  EXPECT_EQ(access(other.c_str(), F_OK), 0) << "another business's logo was deleted";
  // Works out the name the first copy had: the four characters of ".jpg" are cut from the current
  // path and ".png" is put in their place.
  LShortString pngCopy = logo;
  pngCopy.Truncate(pngCopy.Length() - 4);
  pngCopy.Append(".png");
  EXPECT_NE(access(pngCopy.c_str(), F_OK), 0) << "the business's own earlier copy stayed";
  struct stat info;
  ASSERT_EQ(0, stat(images.c_str(), &info));
  // The mask drops the file type bits and leaves the permissions, which must give access to the
  // owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The next PDF shows it.
  std::string pdf = DrawPdf("INV-1");
  std::string listing;
  EXPECT_EQ(0, LTestRun({"/usr/bin/pdfimages", "-list", pdf}, &listing));
  EXPECT_NE(listing.find("image"), std::string::npos) << listing;
  // pdfimages prints two heading lines before its list, so three line ends mean at least one
  // picture in the PDF.
  EXPECT_GE(std::count(listing.begin(), listing.end(), '\n'), 3) << listing;
}

}  // namespace
