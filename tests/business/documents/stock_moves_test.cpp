// The stock moves the documents keep (StockMoves) and the books check of stock against them: each
// document operation leaves the item's stock where it belongs and the check finds it whole; an old
// book without kept moves is learned at the first check; a document gone without giving its stock
// back, and a move kept nowhere, are named.
#include "business/documents/item_stock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "business/documents/document_conversion.h"
#include "business/documents/document_deletion.h"
#include "business/documents/invoice_recording.h"
#include "business/documents/order_recording.h"
#include "business/documents/purchase_entry.h"
#include "business/documents/purchase_records.h"
#include "business/records/document_lookup.h"
#include "contacts/book_checks.h"
#include "contacts/items.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class StockMovesTest : public LSalesDocumentsTest {
 protected:
  // The books check's sentences about stock.
  std::string StockProblems() {
    // The check's return value is dropped because the tests judge the sentences alone. Those
    // without the word "stock" are skipped, and each one kept ends in a newline, which the
    // comparisons below add to the expected text.
    std::vector<LBookProblem> problems;
    (void)LCheckBooks(m_profile, problems);
    std::string out;
    for (const LBookProblem& p : problems)
      if (p.text.find("stock") != std::string::npos) out += p.text + "\n";
    return out;
  }

  // Without a number this records a new invoice under the next free number; with one it records
  // that invoice again. Returns the number used.
  std::string RecordInvoiceOf(const char* qty, const char* number = "") {
    LInvoiceValues values;
    values.customer = "Acme";
    values.date = Today().c_str();
    values.useNextNumber = !*number;
    values.number = number;
    values.newDocument = !*number;
    values.lines = {SalesLine(qty, "WIDGET", "Widget", "10")};
    LInvoiceResult result;
    const LOperationOutcome outcome = RecordInvoice(m_profile, values, LAnswers(), result);
    // EXPECT and not ASSERT, here and in the helpers below: a gtest ASSERT returns without a
    // value, which a function returning a string cannot do.
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.number.c_str();
  }

  LCreditNoteValues Note(const char* qty) {
    LCreditNoteValues note;
    note.customer = "Acme";
    note.date = Today().c_str();
    note.lines = {SalesLine(qty, "WIDGET", "Widget", "10")};
    note.userName = "clerk";
    return note;
  }
  // The note is a copy, so the number filled in by recording reaches the caller only through the
  // return value.
  std::string RecordNote(LCreditNoteValues note) {
    const LOperationOutcome outcome = RecordCreditNote(m_profile, note, {});
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return note.number.c_str();
  }
  // A credit note draft made from the invoice, of qty.
  LCreditNoteValues DraftFromInvoice(const std::string& invoice, const char* qty) {
    LCreditNoteValues draft = Note(qty);
    draft.sourceInvoice = invoice.c_str();
    draft.saveAsDraft = true;
    const LOperationOutcome outcome = RecordCreditNote(m_profile, draft, {});
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    // The values go back with the draft's number but no longer marked as a draft, so passing them
    // to RecordNote turns that draft into the note.
    draft.saveAsDraft = false;
    return draft;
  }

  std::string RecordOrderOf(const char* qty) {
    LSalesDocumentResult result;
    const LOperationOutcome outcome =
        RecordSalesOrder(m_profile, Values({SalesLine(qty, "WIDGET", "Widget", "10")}), LAnswers(), result);
    EXPECT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    return result.number.c_str();
  }

  // The moves kept for the document "<table>/<key>", summed, as "CODE qty" lines.
  std::string Kept(const std::string& document) {
    LStockMoves moves;
    SumDocumentStockMoves(m_profile, document, moves);
    std::string out;
    // The cast drops fractions, so this suits whole quantities only. A document without moves
    // gives an empty string.
    for (const auto& [code, quantity] : moves) out += code + " " + std::to_string(static_cast<int>(quantity)) + "\n";
    return out;
  }

  std::string Path(const char* table, const std::string& key) { return m_business + "/" + table + "/" + key + ".dat"; }
  void Write(const char* table, const char* key, const char* text) { LTestWriteFile(Path(table, key), text); }

  // Set from the case before it runs. A case whose sentence holds a number known only at run time
  // overwrites it, and marks its table entry with "*".
  std::string m_named;  // what the case's check must say
};

TEST_F(StockMovesTest, EachDocumentKeepsTheStockItMovedAndTheCheckHoldsTheItemsToThem) {
  // A business the check has seen: its invoice counter among what it kept.
  LInvoiceValues work;
  work.customer = "Acme";
  work.date = Today().c_str();
  work.useNextNumber = work.newDocument = true;
  // The line has no item code, so this invoice leaves WIDGET at 10.
  work.lines = {SalesLine("1", "", "Work", "10")};
  LInvoiceResult result;
  ASSERT_TRUE(RecordInvoice(m_profile, work, LAnswers(), result).IsSaved());
  LKeepBookCheckOpenings(m_profile);
  EXPECT_EQ(StockProblems(), "");
  const std::string pristine = m_business + ".pristine";
  // The copy is made after the openings are kept, so every case starts from a business the check
  // already knows.
  ASSERT_EQ(LTestRun({"cp", "-a", m_business, pristine}), 0);
  struct Case {
    const char* label;
    std::function<void()> run;
    double widgets;     // WIDGET's stock after it, from 10
    std::string named;  // the check's sentence, "" for books found whole
  } cases[] = {
      {"a stock invoice",
       [&] {
         const std::string n = RecordInvoiceOf("3");
         EXPECT_EQ(Kept("Invoices/" + n), "WIDGET -3\n");
       },
       7, ""},
      {"an invoice recorded again",
       [&] {
         const std::string n = RecordInvoiceOf("3");
         // Recording again replaces the first move: 10 - 5 = 5, not 10 - 3 - 5 = 2.
         RecordInvoiceOf("5", n.c_str());
         EXPECT_EQ(Kept("Invoices/" + n), "WIDGET -5\n");
       },
       5, ""},
      {"a deleted invoice",
       [&] {
         const std::string n = RecordInvoiceOf("3");
         ASSERT_TRUE(DeleteInvoice(&m_profile, n.c_str()));
         EXPECT_EQ(Kept("Invoices/" + n), "");
       },
       10, ""},
      {"a credit note, recorded again and deleted",
       [&] {
         LCreditNoteValues note = Note("2");
         const std::string n = RecordNote(note);
         EXPECT_EQ(Kept("CreditNotes/" + n), "WIDGET 2\n");
         note = Note("4");
         // The number makes this the same note again. Its 4 replaces the 2, giving 14, and the
         // deletion then takes the 4 back.
         note.number = n.c_str();
         RecordNote(note);
         EXPECT_EQ(Kept("CreditNotes/" + n), "WIDGET 4\n");
         EXPECT_EQ(Stock("WIDGET"), 14);
         ASSERT_TRUE(DeleteCreditNote(m_profile, n.c_str()).IsSaved());
       },
       10, ""},
      // The draft gave back 1 when it was saved; the note recorded with 2 returns its own 2.
      {"a credit note made from an invoice, its draft changed and recorded",
       [&] {
         const std::string invoice = RecordInvoiceOf("3");
         LCreditNoteValues draft = DraftFromInvoice(invoice, "1");
         EXPECT_EQ(Stock("WIDGET"), 8);
         draft.lines = {SalesLine("2", "WIDGET", "Widget", "10")};
         // From 10 the invoice leaves 7 and the draft makes it 8. The recorded 2 stands in place
         // of the draft's 1, so the end is 9 and not 10.
         const std::string n = RecordNote(draft);
         EXPECT_EQ(Kept("CreditNotes/" + n), "WIDGET 2\n");
       },
       9, ""},
      {"a credit note draft made from an invoice, deleted",
       [&] {
         const std::string invoice = RecordInvoiceOf("3");
         const LCreditNoteValues draft = DraftFromInvoice(invoice, "1");
         EXPECT_EQ(Stock("WIDGET"), 8);
         // Only the draft's 1 is taken out again, 8 to 7; the invoice keeps its own 3.
         ASSERT_TRUE(DeleteCreditNote(m_profile, draft.number.c_str()).IsSaved());
       },
       7, ""},
      {"a sales order",
       [&] {
         const std::string n = RecordOrderOf("2");
         EXPECT_EQ(Kept("Orders/" + n), "WIDGET -2\n");
       },
       8, ""},
      {"a sales order invoiced: its stock passes to the invoice",
       [&] {
         const std::string order = RecordOrderOf("2");
         LInvoiceResult result;
         ASSERT_TRUE(ConvertOrderToInvoice(m_profile, order.c_str(), Today().c_str(), LAnswers(), result).IsSaved());
         // The order must let go of its move as the invoice takes it over. If both held -2, the
         // stock would be 6.
         EXPECT_EQ(Kept("Orders/" + order), "");
         EXPECT_EQ(Kept("Invoices/" + std::string(result.number.c_str())), "WIDGET -2\n");
       },
       8, ""},
      {"a purchase order, recorded again and deleted",
       [&] {
         LPurchaseOrderValues order;
         order.supplier = "Parts";
         order.date = Today().c_str();
         order.lines = {SalesLine("4", "WIDGET", "Widget", "5", "None")};
         ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
         EXPECT_EQ(Kept("POrders/" + std::string(order.number.c_str())), "WIDGET 4\n");
         EXPECT_EQ(Stock("WIDGET"), 14);
         order.lines = {SalesLine("6", "WIDGET", "Widget", "5", "None")};
         // The first recording filled in order.number, so this changes the same order: 6 replaces
         // 4, and 10 becomes 16, not 20.
         ASSERT_TRUE(RecordPurchaseOrder(m_profile, order, {}).IsSaved());
         EXPECT_EQ(Stock("WIDGET"), 16);
         ASSERT_TRUE(DeletePurchaseOrder(m_profile, order.number.c_str()).IsSaved());
       },
       10, ""},
      // A count typed on the item sheet is a direct set: no document's move.
      {"the item sheet sets the count",
       [&] {
         RecordInvoiceOf("3");
         LItemPageValues page;
         page.code = "WIDGET";
         page.description.AssignText("Widget");
         page.price = "10.00";
         page.cost = "5.00";
         page.incomeAccount = "Sales";
         page.expenseAccount = "Cost of Sales";
         LItemInventoryValues inventory;
         inventory.opened = inventory.manage = true;
         inventory.quantity = "20";
         LShortString code("WIDGET");
         const LOperationOutcome outcome = SaveItem(m_profile, page, inventory, code);
         ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
         // The count goes 10, 7, then 20 as typed, then 19. The check must accept this although
         // the documents' moves alone give 10 - 4 = 6.
         RecordInvoiceOf("1");
       },
       19, ""},
      // An invoice of a version that kept no moves, the count already taken, and no check run yet.
      {"an old book without kept moves",
       [&] {
         LTestRemoveTree(m_business + "/" + kStockMovesTable);
         (void)unlink((m_business + "/Misc/" + kBooksCheckedRecord + ".dat").c_str());
         // The 8 is what remains of 10 after invoice 900 took its 2. Both records are written as
         // plain files, so no move is kept for them.
         Write("Items", "WIDGET", "Description=Widget&Value=1000&ManageInventory=1&Quantity=8");
         Write("Invoices", "900", "Customer=Acme&ItemCount=1&Item1Code=WIDGET&Item1Qty=2&Total=0");
         // This first check has to come before the deletion, as it is what learns the old
         // invoice's move. The deletion then gives back 2, making 10, and the new invoice leaves
         // 9.
         EXPECT_EQ(StockProblems(), "");
         LKeepBookCheckOpenings(m_profile);
         ASSERT_TRUE(DeleteInvoice(&m_profile, "900"));  // gives back what no record says it took
         RecordInvoiceOf("1");
       },
       9, ""},
      {"an invoice gone without giving its stock back",
       [&] {
         const std::string n = RecordInvoiceOf("3");
         // Removing the file bypasses DeleteInvoice, so the kept move outlives its document and
         // the stock stays at 7.
         ASSERT_EQ(unlink(Path("Invoices", n).c_str()), 0);
         m_named = "The invoice " + n + " is gone, but the stock it moved was never taken back: WIDGET -3.";
       },
       7, "*"},
      {"a move kept nowhere",
       [&] {
         const std::string n = RecordInvoiceOf("3");
         // Here the invoice stays and the kept moves go, so the -3 the item took has nothing to
         // match it.
         ASSERT_EQ(unlink((m_business + "/" + kStockMovesTable + "/" + kStockMovesFile).c_str()), 0);
         m_named = "The stock of item WIDGET took -3 from documents, the documents' moves give 0.";
       },
       7, "*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The old folder must be gone first: cp -a into an existing folder would put the copy inside
    // it.
    LTestRemoveTree(m_business);
    ASSERT_EQ(LTestRun({"cp", "-a", pristine, m_business}), 0);
    // Must come before run, which may replace the sentence.
    m_named = c.named;
    c.run();
    EXPECT_EQ(Stock("WIDGET"), c.widgets);
    // No case touches GADGET, so a change here would mean that stock was moved on the wrong item.
    EXPECT_EQ(Stock("GADGET"), 4);
    EXPECT_EQ(StockProblems(), m_named.empty() ? "" : m_named + "\n");
    LKeepBookCheckOpenings(m_profile);
    // Keeping the openings again must not take a faulty state as the new starting point: the same
    // sentence has to come back.
    EXPECT_EQ(StockProblems(), m_named.empty() ? "" : m_named + "\n") << "the openings hide nothing";
  }
}

}  // namespace
