#include "business/documents/credit_notes.h"

#include <map>
#include <string>
#include <vector>

#include "tests/contacts/receipts_fixture.h"

namespace {

class CreditNotesTest : public LReceiptsTest {
 protected:
  LCreditNoteValues Note(const char* customer, std::vector<LInvoiceLine> lines) {
    LCreditNoteValues values;
    values.customer = customer;
    values.date = m_today.c_str();
    values.lines = std::move(lines);
    values.userName = "clerk";
    return values;
  }
  std::string RecordNote(LCreditNoteValues values) {
    const LOperationOutcome outcome = RecordCreditNote(m_profile, values, {});
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return values.number.c_str();
  }
  std::string Reference(const std::string& note) { return Text("CreditNotes", note.c_str(), "JournalTxnRef"); }
  void ManagedItem(const char* code, int quantity) {
    Write("Items", code, std::string("Description=Widget&Value=1000&ManageInventory=1&Quantity=") + std::to_string(quantity));
  }
  double Stock(const char* code) { return std::stod(Text("Items", code, "Quantity")); }
  // An invoice to Acme of five widgets, recorded without applying a credit.
  void RecordFiveWidgets(LInvoiceResult& recorded) {
    LInvoiceValues invoice;
    invoice.customer = "Acme";
    invoice.date = m_today.c_str();
    invoice.useNextNumber = true;
    invoice.lines = {Line("5", "10.00", "None", "WIDGET", "Widget")};
    LAnswers answers;
    answers.Set(LQuestion::kInvoiceApplyCredit, false);
    ASSERT_TRUE(RecordInvoice(m_profile, invoice, answers, recorded).IsSaved());
  }
};

// Credit notes worked by hand: their Total, the customer's Balance and the mirror-image posting,
// each tax on the account of the tax its line names.
TEST_F(CreditNotesTest, AStockClientQueuesTheStockACreditNoteGivesBackAndTakesAgain) {
  ManagedItem("WIDGET", 10);
  BecomeStockClient();
  std::string note = RecordNote(Note("Acme", {Line("3", "10.00", "Default", "WIDGET", "Widget")}));
  EXPECT_EQ(TakeStockQueue(), (std::map<std::string, double>{{"WIDGET", 3}}));
  LCreditNoteValues again = Note("Acme", {Line("1", "10.00", "Default", "WIDGET", "Widget")});
  again.number = note.c_str();
  ASSERT_TRUE(RecordCreditNote(m_profile, again, {}).IsSaved());
  EXPECT_EQ(TakeStockQueue(), (std::map<std::string, double>{{"WIDGET", -2}}));
  ASSERT_TRUE(DeleteCreditNote(m_profile, note.c_str()).IsSaved());
  EXPECT_EQ(TakeStockQueue(), (std::map<std::string, double>{{"WIDGET", -1}}));
  EXPECT_EQ(Stock("WIDGET"), 10);
}

TEST_F(CreditNotesTest, HandWorkedCreditNotesReachTheLedgerToTheCent) {
  struct Case {
    const char* label;
    const char* taxRecord;  // "" keeps the fixture's rates
    std::vector<LInvoiceLine> lines;
    int64_t total;
    std::map<std::string, int64_t> posted;
  } cases[] = {
      {"two rates and an untaxed line", "",
       {Line("2", "10.00", "Default"), Line("1", "10.00", "Reduced"), Line("1", "5.00", "None")},
       // 20.00 x 8.25 % = 1.65; 10.00 x 5 % = 0.50
       3715, {{"4110", 3500}, {"2410", 165}, {"2420", 50}, {"1210", -3715}}},
      {"prices that include the tax",
       "TaxSystem=1&DefaultRate=1&TaxName1=Sales%20Tax&TaxRate1=8.250000%2F0.000000%2F0&TaxInclusive=1"
       "&TaxAccountPayable1=Sales%20Tax%20Collected",
       {Line("1", "21.65", "Default")},
       // 21.65 / 1.0825 = 20.00 net, 1.65 tax
       2165, {{"4110", 2000}, {"2410", 165}, {"1210", -2165}}},
      {"an exempt credit note", "", {Line("3", "7.00", "None")}, 2100, {{"4110", 2100}, {"1210", -2100}}},
  };
  int64_t credited = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Write("Misc", "Tax", *c.taxRecord ? c.taxRecord : kTaxRecord);
    const std::string note = RecordNote(Note("Acme", c.lines));
    EXPECT_EQ(Number("CreditNotes", note.c_str(), "Total"), c.total);
    credited += c.total;
    EXPECT_EQ(Balance("Acme"), -credited);
    EXPECT_EQ(Posted(Reference(note)), c.posted);
  }
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CreditNotesTest, CreditIsSpreadAppliedByHandAndTakenOff) {
  const std::string a = RecordInvoiceOf("Acme", "100.00", 10), b = RecordInvoiceOf("Acme", "50.00", 20);
  AddCustomer("Other");
  const std::string others = RecordInvoiceOf("Other", "10.00");
  const std::string note = RecordNote(Note("Acme", {Line("1", "120.00")}));
  int64_t applied = 0;
  ASSERT_TRUE(SpreadCreditNote(m_profile, note.c_str(), &applied).IsSaved());
  EXPECT_EQ(applied, 12000);
  EXPECT_EQ(Paid(a), 10000);
  EXPECT_EQ(Paid(b), 2000);

  ASSERT_TRUE(TakeCreditNoteOff(m_profile, note.c_str(), b.c_str()).IsSaved());
  EXPECT_EQ(Paid(b), 0);
  EXPECT_TRUE(TakeCreditNoteOff(m_profile, note.c_str(), b.c_str()).IsRefused());

  // 20.00 is left. Typing the whole application of each invoice: what the first already holds of
  // this credit note is no new credit, so 100.00 there and 20.00 on the second fit.
  ASSERT_TRUE(ApplyCreditNote(m_profile, note.c_str(),
                              {{LShortString(a.c_str()), LShortString("100.00")}, {LShortString(b.c_str()), LShortString("20.00")}})
                  .IsSaved());
  EXPECT_EQ(Paid(a), 10000);
  EXPECT_EQ(Paid(b), 2000);
  EXPECT_EQ(Text("CreditNotes", note.c_str(), "InvoiceAmounts"), "10000,2000");

  struct Refusal {
    const char* label;
    std::string invoice;
    const char* amount;
    const char* message;
  } refusals[] = {
      {"more than is left", b, "30.00", "You cannot apply an amount to an invoice which is greater than the total payment received."},
      {"negative", b, "-1.00", "You cannot apply a negative payment to an invoice."},
      {"over the Total", b, "60.00", "You cannot apply an amount to an invoice which is greater than its original amount."},
      {"another customer's invoice", others, "1.00", "This invoice is not one of the customer's invoices."},
      {"not an amount", b, "1.0x", "Please enter a valid amount."},
  };
  const auto before = Everything();
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.label);
    const LOperationOutcome outcome =
        ApplyCreditNote(m_profile, note.c_str(), {{LShortString(r.invoice.c_str()), LShortString(r.amount)}});
    ASSERT_TRUE(outcome.IsRefused());
    EXPECT_STREQ(outcome.message.c_str(), r.message);
  }
  EXPECT_TRUE(ApplyCreditNote(m_profile, "CN-404", {}).IsRefused());
  EXPECT_EQ(Everything(), before);
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CreditNotesTest, RecordingAgainMovesTheBalanceByTheChangeAndKeepsTheReference) {
  AddCustomer("Bolt Co");
  LCreditNoteValues values = Note("Acme", {Line("1", "50.00")});
  values.number = RecordNote(values).c_str();
  const std::string reference = Reference(values.number.c_str());
  EXPECT_EQ(Balance("Acme"), -5000);

  values.lines = {Line("1", "60.00")};
  ASSERT_TRUE(RecordCreditNote(m_profile, values, {}).IsSaved());
  EXPECT_EQ(Balance("Acme"), -6000);
  EXPECT_EQ(Reference(values.number.c_str()), reference);
  EXPECT_EQ(Posted(reference), (std::map<std::string, int64_t>{{"4110", 6000}, {"1210", -6000}}));

  // Another customer: the first gets the whole Total back, the second is charged it.
  values.customer = "Bolt Co";
  ASSERT_TRUE(RecordCreditNote(m_profile, values, {}).IsSaved());
  EXPECT_EQ(Balance("Acme"), 0);
  EXPECT_EQ(Balance("Bolt Co"), -6000);
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CreditNotesTest, ACreditNoteFromAnInvoiceReturnsOnlyItsOwnLinesToStock) {
  ManagedItem("WIDGET", 10);
  LInvoiceResult recorded;
  ASSERT_NO_FATAL_FAILURE(RecordFiveWidgets(recorded));
  ASSERT_EQ(Stock("WIDGET"), 5);

  LCreditNoteValues values = Note("Acme", {Line("2", "10.00", "None", "WIDGET", "Widget")});
  values.sourceInvoice = recorded.number;
  values.number = RecordNote(values).c_str();
  EXPECT_EQ(Stock("WIDGET"), 7);
  // Recording it again changes no stock.
  values.sourceInvoice.Clear();
  ASSERT_TRUE(RecordCreditNote(m_profile, values, {}).IsSaved());
  EXPECT_EQ(Stock("WIDGET"), 7);
}

// A draft made from an invoice holds its own lines' goods from its first save: saving it again
// moves the stock by the change of its lines, recording it (by the window, which still names the
// invoice, or by the page, which does not) counts them once, deleting it takes them out again.
TEST_F(CreditNotesTest, ADraftFromAnInvoiceHoldsItsOwnGoodsOnceUntilItIsDeleted) {
  ManagedItem("WIDGET", 10);
  LInvoiceResult recorded;
  ASSERT_NO_FATAL_FAILURE(RecordFiveWidgets(recorded));
  ASSERT_EQ(Stock("WIDGET"), 5);
  for (const bool namesInvoiceWhenRecorded : {true, false}) {
    SCOPED_TRACE(namesInvoiceWhenRecorded ? "recorded naming the invoice" : "recorded without it");
    LCreditNoteValues draft = Note("Acme", {Line("2", "10.00", "None", "WIDGET", "Widget")});
    draft.sourceInvoice = recorded.number;
    draft.saveAsDraft = true;
    ASSERT_TRUE(RecordCreditNote(m_profile, draft, {}).IsSaved());
    EXPECT_EQ(Stock("WIDGET"), 7);
    draft.sourceInvoice.Clear();
    draft.lines = {Line("3", "10.00", "None", "WIDGET", "Widget")};
    ASSERT_TRUE(RecordCreditNote(m_profile, draft, {}).IsSaved());
    EXPECT_EQ(Stock("WIDGET"), 8);
    if (namesInvoiceWhenRecorded) draft.sourceInvoice = recorded.number;
    draft.saveAsDraft = false;
    const std::string note = RecordNote(draft);
    EXPECT_EQ(Stock("WIDGET"), 8);
    ASSERT_TRUE(DeleteCreditNote(m_profile, note.c_str()).IsSaved());
    EXPECT_EQ(Stock("WIDGET"), 5);
  }
  // A draft from the invoice deleted as a draft gives its goods up; one of no invoice held none.
  LCreditNoteValues fromInvoice = Note("Acme", {Line("4", "10.00", "None", "WIDGET", "Widget")});
  fromInvoice.sourceInvoice = recorded.number;
  fromInvoice.saveAsDraft = true;
  ASSERT_TRUE(RecordCreditNote(m_profile, fromInvoice, {}).IsSaved());
  LCreditNoteValues plain = Note("Acme", {Line("1", "10.00", "None", "WIDGET", "Widget")});
  plain.saveAsDraft = true;
  ASSERT_TRUE(RecordCreditNote(m_profile, plain, {}).IsSaved());
  EXPECT_EQ(Stock("WIDGET"), 9);
  ASSERT_TRUE(DeleteCreditNote(m_profile, fromInvoice.number.c_str()).IsSaved());
  ASSERT_TRUE(DeleteCreditNote(m_profile, plain.number.c_str()).IsSaved());
  EXPECT_EQ(Stock("WIDGET"), 5);
  ExpectBooksAgree();
}

// A draft made from an invoice by an earlier version says it gave its goods back but kept no moves
// of them: recorded from the list (which no longer names the invoice) it returns its goods once,
// and deleted it takes them out again.
TEST_F(CreditNotesTest, ADraftOfAnEarlierVersionHoldsItsGoodsOnce) {
  ManagedItem("WIDGET", 10);
  LInvoiceResult recorded;
  ASSERT_NO_FATAL_FAILURE(RecordFiveWidgets(recorded));
  const std::string moves = m_business + "/StockMoves/Moves.txt";
  const std::string invoiceMoves = LTestReadFile(moves);
  LCreditNoteValues drafts[2];
  for (LCreditNoteValues& draft : drafts) {
    draft = Note("Acme", {Line("2", "10.00", "None", "WIDGET", "Widget")});
    draft.sourceInvoice = recorded.number;
    draft.saveAsDraft = true;
    ASSERT_TRUE(RecordCreditNote(m_profile, draft, {}).IsSaved());
    draft.sourceInvoice.Clear();
  }
  ASSERT_EQ(Stock("WIDGET"), 9);
  // What an earlier version left: the drafts and the stock they gave back, no moves kept for them.
  LTestWriteFile(moves, invoiceMoves);
  drafts[0].saveAsDraft = false;
  const std::string note = RecordNote(drafts[0]);
  EXPECT_EQ(Stock("WIDGET"), 9) << "recorded, the draft's goods count once";
  ASSERT_TRUE(DeleteCreditNote(m_profile, drafts[1].number.c_str()).IsSaved());
  EXPECT_EQ(Stock("WIDGET"), 7) << "deleted, the draft gives its goods up";
  ASSERT_TRUE(DeleteCreditNote(m_profile, note.c_str()).IsSaved());
  EXPECT_EQ(Stock("WIDGET"), 5);
  ExpectBooksAgree();
}

// A credit note of goods brings them back to stock whether or not it starts from an invoice or a
// draft; recording it again with other quantities and deleting it move the stock to match.
TEST_F(CreditNotesTest, ACreditNoteReturnsItsGoodsToStockUntilItIsChangedOrDeleted) {
  ManagedItem("BAG", 30);
  ManagedItem("BOX", 4);
  LCreditNoteValues values = Note("Acme", {Line("2", "10.00", "None", "BAG", "Bag")});
  values.number = RecordNote(values).c_str();
  EXPECT_EQ(Stock("BAG"), 32);
  values.lines = {Line("3", "10.00", "None", "BAG", "Bag"), Line("1", "10.00", "None", "BOX", "Box")};
  ASSERT_TRUE(RecordCreditNote(m_profile, values, {}).IsSaved());
  EXPECT_EQ(Stock("BAG"), 33);
  EXPECT_EQ(Stock("BOX"), 5);
  ASSERT_TRUE(DeleteCreditNote(m_profile, values.number.c_str()).IsSaved());
  EXPECT_EQ(Stock("BAG"), 30);
  EXPECT_EQ(Stock("BOX"), 4);

  LCreditNoteValues draft = Note("Acme", {Line("2", "10.00", "None", "BAG", "Bag")});
  draft.saveAsDraft = true;
  ASSERT_TRUE(RecordCreditNote(m_profile, draft, {}).IsSaved());
  EXPECT_EQ(Stock("BAG"), 30);
  draft.saveAsDraft = false;
  RecordNote(draft);
  EXPECT_EQ(Stock("BAG"), 32);
  ExpectBooksAgree();
}

TEST_F(CreditNotesTest, DraftsTouchNoBalanceAndDeletingGivesEverythingBack) {
  const std::string invoice = RecordInvoiceOf("Acme", "100.00");
  LCreditNoteValues draft = Note("Acme", {Line("1", "25.00")});
  draft.saveAsDraft = true;
  ASSERT_TRUE(RecordCreditNote(m_profile, draft, {}).IsSaved());
  EXPECT_EQ(draft.number.View().substr(0, 3), "DFT");
  EXPECT_EQ(Balance("Acme"), 10000);

  // Recorded from the draft: the draft goes, the recorded number comes.
  draft.saveAsDraft = false;
  const std::string draftNumber = draft.number.c_str();
  const std::string note = RecordNote(draft);
  EXPECT_FALSE(Exists("CreditNotesDrafts", draftNumber.c_str()));
  EXPECT_EQ(Balance("Acme"), 7500);
  ASSERT_TRUE(SpreadCreditNote(m_profile, note.c_str()).IsSaved());
  ASSERT_EQ(Paid(invoice), 2500);
  const std::string reference = Reference(note);

  ASSERT_TRUE(DeleteCreditNote(m_profile, note.c_str()).IsSaved());
  EXPECT_FALSE(Exists("CreditNotes", note.c_str()));
  EXPECT_EQ(Balance("Acme"), 10000);
  EXPECT_EQ(Paid(invoice), 0);
  EXPECT_TRUE(Posted(reference).empty());
  EXPECT_TRUE(DeleteCreditNote(m_profile, note.c_str()).IsRefused());
  ExpectFiguresAgree();
  ExpectBooksAgree();
}

TEST_F(CreditNotesTest, BadValuesAreRefusedWithNothingWritten) {
  const std::string notes(1025, 'n');
  struct Case {
    const char* label;
    const char* date;
    const char* customer;
    bool blank;
    bool longNotes;
    int32_t control;
    const char* message;
  } cases[] = {
      {"no date", "", "Acme", false, false, 213, "Please enter a valid Credit Note Date."},
      {"no customer", nullptr, " ", false, false, 108, "Please enter the customer name."},
      {"no lines", nullptr, "Acme", true, false, 143, "A blank Credit Note cannot be saved. Fill in at least one line in the list."},
      {"long notes", nullptr, "Acme", false, true, 154, "Notes text is too long."},
  };
  const auto before = Everything();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LCreditNoteValues values = Note(c.customer, c.blank ? std::vector<LInvoiceLine>{} : std::vector<LInvoiceLine>{Line("1", "5.00")});
    if (c.date) values.date = c.date;
    if (c.longNotes) values.notes.AssignText(notes.c_str());
    const LOperationOutcome outcome = RecordCreditNote(m_profile, values, {});
    ASSERT_TRUE(outcome.IsRefused()) << int(outcome.kind) << outcome.message.c_str();
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_STREQ(outcome.message.c_str(), c.message);
  }
  EXPECT_EQ(Everything(), before);
}

}  // namespace
