// The credit note windows driven headless: the credit note window (recording what
// RecordCreditNote records for the same values, Record and Apply through the apply window, a
// credit note made from an invoice and saved as a draft, the draft question, a recorded credit note
// with credit applied shown only), the Apply Credit Note window's spreading and its refusals, and
// the credit note list (its rows and status, Undo Credit, Delete), with the invoice list's Create
// Credit Note.
#include "windows/sales/apply_credit_note_window.h"
#include "windows/sales/credit_note_list_window.h"
#include "windows/sales/credit_note_window.h"
#include "windows/sales/invoice_list_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "business/documents/invoice_recording.h"
#include "business/records/document_record.h"
#include "foundation/store/data_record.h"
#include "tests/windows/sales/receipts_window_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/choice_dialog.h"

namespace {

namespace A = LApplyCreditIds;
namespace CreditNoteListIds = LCreditNoteListIds;

class CreditNoteWindowsTest : public LReceiptsWindowTest {
 protected:
  void SetUp() override {
    LReceiptsWindowTest::SetUp();
    Write("Misc", "CreditNote", "FirstTimeUse=0");
    AddCustomer("Bolt");
    for (const char* code : {"WIDGET", "GADGET"})
      Write("Items", code, std::string("Description=") + code + "&Value=1000&ManageInventory=1&Quantity=10");
  }

  // Runs the window (no output follows) with step while it is up; the window's answer.
  bool During(const std::function<void(LCreditNoteWindow*)>& step, LCreditNoteWindowOpening opening = {}) {
    ScriptModal<LCreditNoteWindow>([this, step](LCreditNoteWindow* w) {
      step(w);
      if (!w->IsOpen()) return;
      m_backend->ScriptAlertAnswer(2);  // "Discard" should the draft question come
      LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    });
    LCreditNoteWindow window(m_profile, opening);
    const bool ok = window.Run(nullptr);
    m_number = window.Number();
    return ok;
  }
  // The next "Applying Credit" choice answered with its row (0 retain, 1 apply).
  void AnswerHowToApply(int row) {
    m_backend->ScriptModalStep([row] {
      auto* chooser = dynamic_cast<LChoiceDialog*>(LTestModal());
      ASSERT_TRUE(chooser);
      EXPECT_EQ(chooser->m_platformWindow->Title(), "Applying Credit");
      chooser->SendCommandNow(LChoiceDialog::kFirstChoiceId + row, 0);
    });
  }
  std::string RecordInvoice(const char* customer, std::vector<LInvoiceLine> lines) {
    LInvoiceValues invoice;
    invoice.customer = customer;
    invoice.date = m_today.c_str();
    invoice.useNextNumber = true;
    invoice.lines = std::move(lines);
    LAnswers answers;
    answers.Set(LQuestion::kInvoiceApplyCredit, false);
    LInvoiceResult result;
    EXPECT_TRUE(::RecordInvoice(m_profile, invoice, answers, result).IsSaved());
    return result.number.c_str();
  }
  double Stock(const char* code) { return std::stod(Text("Items", code, "Quantity")); }
  size_t Count(const char* table) { return Snapshot(table).size(); }
  // The fields of a stored credit note but those that name it, its posting or its applications.
  std::string Fields(const std::string& key) {
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), "CreditNotes", "ID"));
    LDataRecord record;
    if (!record.Load(folder.c_str(), key.c_str())) return "<none>";
    std::string out;
    for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
      const std::string name = f->m_name;
      if (f->IsLive() && name != "JournalTxnRef" && name != "Number" && name != "InvoiceNumbers" &&
          name != "InvoiceAmounts")
        out += name + "=" + f->m_value.c_str() + "\n";
    }
    return out;
  }
  // The caption of the last message box, wherever the box shows it.
  std::string LastAlert() {
    const auto& shown = m_backend->ShownAlerts();
    return shown.empty() ? "" : shown.back().messageText + "|" + shown.back().title;
  }

  std::string m_number;
};

TEST_F(CreditNoteWindowsTest, RecordAndApplyStoresWhatTheOperationStoresAndAppliesTheCredit) {
  const std::string invoice = RecordInvoice("Acme", {LTestLine("5", "WIDGET", "Widget", "10.00", "None")});
  ASSERT_EQ(Balance("Acme"), 5000);
  LCreditNoteValues gathered;
  ASSERT_TRUE(During([&](LCreditNoteWindow* w) {
    EXPECT_EQ(w->m_platformWindow->Title(), "New Credit Note");
    EXPECT_FALSE(LIsControlEnabled(w, kLCmdOK)) << "no line, no credit note";
    LComboBoxSetText(w, LCreditNoteWindow::kCustomer, "Acme");
    LHeadlessDriver::ChooseCommand(w, LCreditNoteWindow::kCmdCustomerChosen);
    EXPECT_FALSE(LCheckBoxGetState(w, LCreditNoteWindow::kSaveCustomer)) << "a customer on file is changed only when asked";
    // An address typed for it is one to keep.
    LSetControlTextLong(w, LCreditNoteWindow::kAddress, LLongString("2 Mill Lane"));
    LHeadlessDriver::ChooseCommand(w, LCreditNoteWindow::kCmdAddressTyped);
    EXPECT_TRUE(LCheckBoxGetState(w, LCreditNoteWindow::kSaveCustomer));
    w->SetLines({LTestLine("2", "WIDGET", "Widget", "10.00", "None")});
    EXPECT_EQ(w->LastTotals().total, 2000);
    w->GatherValues(gathered);
    AnswerHowToApply(1);
    ScriptModal<LApplyCreditNoteWindow>([&](LApplyCreditNoteWindow* apply) {
      EXPECT_EQ(LTestText(apply, A::kCustomer), "Acme");
      // The whole credit spread onto the one open invoice.
      EXPECT_EQ(LTestListColumn(apply, A::kInvoices, A::kColApplied), std::vector<std::string>{"$20.00 "});
      EXPECT_EQ(apply->Remaining(), 0);
      apply->SendCommandNow(kLCmdOK, 0);
      EXPECT_FALSE(apply->IsOpen()) << apply->BubbleTipText();
    });
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  }));
  EXPECT_EQ(m_number, "10000");
  EXPECT_EQ(Text("Customers", "Acme", "FullAddress"), "2 Mill Lane");
  EXPECT_EQ(Text("Customers", "Acme", "LastMethod"), "4");
  EXPECT_EQ(Paid(invoice), 2000);
  EXPECT_EQ(Balance("Acme"), 3000);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 10 - 5 + 2);
  // The same values recorded directly store the same credit note but its applications.
  gathered.number.Clear();
  ASSERT_TRUE(RecordCreditNote(m_profile, gathered, {}).IsSaved());
  EXPECT_EQ(Fields("10000"), Fields(gathered.number.c_str()));
  ExpectBooksAgree();
}

// The invoice list's Create Credit Note on a paid invoice: the window opens filled from it, a
// draft saved from it gives its own lines' goods back, the credit note list lists the draft and
// its Delete takes the goods out again.
TEST_F(CreditNoteWindowsTest, ACreditNoteFromAPaidInvoiceSavedAsADraftAndDeletedFromTheList) {
  const std::string invoice = RecordInvoice("Acme", {LTestLine("4", "WIDGET", "Widget", "10.00", "None"),
                                                     LTestLine("1", "GADGET", "Gadget", "10.00", "None")});
  {
    LDataRecord paid;
    ASSERT_TRUE(paid.Load(m_profile.m_invoices->Folder(), invoice.c_str()));
    paid.SetInt64("AmountPaid", 5000);
    ASSERT_TRUE(paid.Commit());
  }
  ASSERT_DOUBLE_EQ(Stock("WIDGET"), 6);
  ScriptModal<LInvoiceListWindow>([&](LInvoiceListWindow* list) {
    LListViewSelectRow(list, LInvoiceListIds::kList, 0);
    LHeadlessDriver::ChooseCommand(list, LInvoiceListIds::kCmdSelection);
    EXPECT_FALSE(list->IsCommandEnabled(LInvoiceListIds::kCmdApplyCredit)) << "a paid invoice takes no credit";
    ASSERT_TRUE(list->IsCommandEnabled(LInvoiceListIds::kCmdCreateCredit));
    ScriptModal<LCreditNoteWindow>([&](LCreditNoteWindow* w) {
      EXPECT_EQ(w->m_platformWindow->Title(), "New Credit Note");
      EXPECT_EQ(LTestText(w, LCreditNoteWindow::kInvoice), invoice);
      char customer[260] = {};
      EXPECT_STREQ(LComboBoxGetText(w, LCreditNoteWindow::kCustomer, customer), "Acme");
      // Only the widgets come back: the gadget line is removed.
      w->SetLines({LTestLine("3", "WIDGET", "Widget", "10.00", "None")});
      w->SetAction(LCreditNoteAction::kDraft);
      LHeadlessDriver::ChooseCommand(w, kLCmdOK);
      EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
    });
    LHeadlessDriver::ChooseCommand(list, LInvoiceListIds::kCmdCreateCredit);
  });
  ShowInvoiceList(nullptr, m_profile);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 9);
  EXPECT_DOUBLE_EQ(Stock("GADGET"), 9);
  EXPECT_EQ(Balance("Acme"), 5000) << "a draft moves no balance";

  ScriptModal<LCreditNoteListWindow>([&](LCreditNoteListWindow* list) {
    LPullDownSelect(list, CreditNoteListIds::kType, 1);
    LHeadlessDriver::ChooseCommand(list, CreditNoteListIds::kCmdType);
    ASSERT_EQ(LTestListColumn(list, CreditNoteListIds::kList, CreditNoteListIds::kColNumber), std::vector<std::string>{"DFT1"});
    EXPECT_EQ(list->Status(), "1 Credit Notes. Total $30.00");
    LListViewSelectRow(list, CreditNoteListIds::kList, 0);
    LHeadlessDriver::ChooseCommand(list, CreditNoteListIds::kCmdSelection);
    EXPECT_FALSE(list->IsCommandEnabled(CreditNoteListIds::kCmdUndo));
    m_backend->ScriptAlertAnswer(0);  // Delete
    LHeadlessDriver::ChooseCommand(list, CreditNoteListIds::kCmdDelete);
    EXPECT_EQ(LListViewGetRowCount(list, CreditNoteListIds::kList), 0);
  });
  ShowCreditNoteList(nullptr, m_profile);
  EXPECT_DOUBLE_EQ(Stock("WIDGET"), 6);
  EXPECT_DOUBLE_EQ(Stock("GADGET"), 9);
}

TEST_F(CreditNoteWindowsTest, CancelAsksAboutADraftAndARecordedAppliedCreditNoteIsOnlyShown) {
  // Cancel with lines: the draft question; Discard saves nothing.
  EXPECT_FALSE(During([&](LCreditNoteWindow* w) {
    LComboBoxSetText(w, LCreditNoteWindow::kCustomer, "Bolt");
    w->SetLines({LTestLine("1", "WIDGET", "Widget", "10.00", "None")});
    m_backend->ScriptAlertAnswer(2);  // Discard
    LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
    EXPECT_FALSE(w->IsOpen());
  }));
  EXPECT_EQ(Count("CreditNotesDrafts"), 0u);
  // A draft opened again closes without the question.
  LCreditNoteValues draft;
  draft.customer = "Bolt";
  draft.date = m_today.c_str();
  draft.lines = {LTestLine("1", "", "Refund", "5.00", "None")};
  draft.saveAsDraft = true;
  ASSERT_TRUE(RecordCreditNote(m_profile, draft, {}).IsSaved());
  LCreditNoteWindowOpening reopened;
  reopened.number = draft.number;
  EXPECT_FALSE(During(
      [&](LCreditNoteWindow* w) {
        const size_t shown = m_backend->ShownAlerts().size();
        LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
        EXPECT_FALSE(w->IsOpen());
        EXPECT_EQ(m_backend->ShownAlerts().size(), shown);
      },
      reopened));
  EXPECT_EQ(Count("CreditNotesDrafts"), 1u);

  const std::string invoice = RecordInvoice("Acme", {LTestLine("5", "", "Service", "10.00", "None")});
  LCreditNoteValues values;
  values.customer = "Acme";
  values.date = m_today.c_str();
  values.lines = {LTestLine("1", "", "Refund", "10.00", "None")};
  ASSERT_TRUE(RecordCreditNoteAndApply(m_profile, values, {}, invoice.c_str()).IsSaved());
  ASSERT_EQ(Paid(invoice), 1000);
  LCreditNoteWindowOpening opening;
  opening.number = values.number;
  EXPECT_TRUE(During(
      [&](LCreditNoteWindow* w) {
        EXPECT_EQ(w->m_platformWindow->Title(), "Edit Credit Note [" + std::string(values.number.c_str()) + "]");
        EXPECT_FALSE(w->IsEditable());
        EXPECT_EQ(LTestText(w, LCreditNoteWindow::kInvoice), invoice);
        for (int id : {LCreditNoteWindow::kCustomer, LCreditNoteWindow::kTax, LCreditNoteWindow::kDate}) EXPECT_FALSE(LIsControlEnabled(w, id)) << id;
        LHeadlessDriver::ChooseCommand(w, kLCmdOK);
        EXPECT_FALSE(w->IsOpen());
      },
      opening));
  EXPECT_EQ(Paid(invoice), 1000);

  // Undo Credit from the list takes the application off the invoice.
  ScriptModal<LCreditNoteListWindow>([&](LCreditNoteListWindow* list) {
    ASSERT_EQ(LListViewGetRowCount(list, CreditNoteListIds::kList), 1);
    EXPECT_EQ(LTestListColumn(list, CreditNoteListIds::kList, CreditNoteListIds::kColUnapplied), std::vector<std::string>{"$0.00 "});
    LListViewSelectRow(list, CreditNoteListIds::kList, 0);
    LHeadlessDriver::ChooseCommand(list, CreditNoteListIds::kCmdSelection);
    EXPECT_FALSE(list->IsCommandEnabled(CreditNoteListIds::kCmdApply));
    ASSERT_TRUE(list->IsCommandEnabled(CreditNoteListIds::kCmdUndo));
    m_backend->ScriptAlertAnswer(0);  // Undo Credit
    LHeadlessDriver::ChooseCommand(list, CreditNoteListIds::kCmdUndo);
    EXPECT_EQ(LTestListColumn(list, CreditNoteListIds::kList, CreditNoteListIds::kColUnapplied), std::vector<std::string>{"$10.00 "});
    EXPECT_TRUE(list->IsCommandEnabled(CreditNoteListIds::kCmdApply));
  });
  ShowCreditNoteList(nullptr, m_profile);
  EXPECT_EQ(Paid(invoice), 0);
  ExpectBooksAgree();
}

// The apply window: 300 of credit over invoices of 100 and 400, typed amounts giving way in the
// order they were edited, and the refusals of a typed amount.
TEST_F(CreditNoteWindowsTest, TheApplyWindowSpreadsTheCreditAndRefusesWhatCannotBeApplied) {
  const std::string first = RecordInvoice("Acme", {LTestLine("1", "", "First", "100.00", "None")});
  const std::string second = RecordInvoice("Acme", {LTestLine("1", "", "Second", "400.00", "None")});
  LCreditNoteValues values;
  values.customer = "Acme";
  values.date = m_today.c_str();
  values.lines = {LTestLine("1", "", "Credit", "300.00", "None")};
  ASSERT_TRUE(RecordCreditNote(m_profile, values, {}).IsSaved());
  ScriptModal<LApplyCreditNoteWindow>([&](LApplyCreditNoteWindow* w) {
    EXPECT_EQ(LTestListColumn(w, A::kInvoices, A::kColInvoice), (std::vector<std::string>{first, second}));
    EXPECT_EQ(LTestListColumn(w, A::kInvoices, A::kColApplied), (std::vector<std::string>{"$100.00 ", "$200.00 "}));
    struct Refusal {
      const char* typed;
      const char* title;
    } refusals[] = {{"-5", "Invalid Amount"}, {"500", "Payment Amount Too Large"}, {"350", "Payment Amount Too Large"}};
    for (const Refusal& r : refusals) {
      SCOPED_TRACE(r.typed);
      m_backend->ScriptAlertAnswer(1);
      EXPECT_FALSE(w->OnAppliedEdited(1, r.typed));
      EXPECT_NE(LastAlert().find(r.title), std::string::npos) << LastAlert();
    }
    EXPECT_TRUE(w->OnAppliedEdited(1, "300"));
    EXPECT_EQ(LTestListColumn(w, A::kInvoices, A::kColApplied), (std::vector<std::string>{"$0.00 ", "$300.00 "}));
    w->SendCommandNow(kLCmdOK, 0);
    EXPECT_FALSE(w->IsOpen()) << w->BubbleTipText();
  });
  EXPECT_TRUE(OpenApplyCreditNoteWindow(nullptr, m_profile, values.number.c_str(), ""));
  EXPECT_EQ(Paid(first), 0);
  EXPECT_EQ(Paid(second), 30000);
  // Opened again from the invoice list's Apply Credit Note for the first invoice: the credit is
  // used up, the earlier application stays whole.
  ScriptModal<LApplyCreditNoteWindow>([&](LApplyCreditNoteWindow* w) {
    char shown[260] = {};
    EXPECT_STREQ(LPullDownGetSelectedText(w, A::kCreditNote, shown), "[Select Credit Note]");
    EXPECT_EQ(w->BubbleTipText(),
              "Choose a credit note to apply to the selected invoice. If there aren't any credit notes available, you "
              "can create a new one.");
  });
  EXPECT_FALSE(OpenApplyCreditNoteWindow(nullptr, m_profile, "", first.c_str()));
  EXPECT_EQ(Paid(second), 30000);
  ExpectBooksAgree();
}

}  // namespace
