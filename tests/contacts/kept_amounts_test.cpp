// The amounts paid and refunded that every invoice keeps: after each kind of change to the books
// (recording, importing, paying, paying again, refunding, applying credit, reversing a payment,
// deleting an invoice) every recorded invoice holds both fields, and they equal a recomputation
// from the payments and credit notes; an old book without them gets them at its opening, once.
#include <functional>
#include <string>
#include <vector>

#include "business/documents/credit_notes.h"
#include "business/documents/document_amounts.h"
#include "business/documents/document_deletion.h"
#include "business/import/import_ui.h"
#include "business/import/xml_import.h"
#include "contacts/book_checks.h"
#include "foundation/store/data_record.h"
#include "tests/contacts/receipts_fixture.h"

namespace {

class LQuietImportUi : public LImportUi {
 public:
  void ShowImportMessage(const char*, const char*) override {}
  void ShowDocument(LDocumentKind, LProfile&, const char*) override {}
};

class KeptAmountsTest : public LReceiptsTest {
 protected:
  // Every recorded invoice holds both amounts, they agree with the documents, and the book check
  // finds nothing.
  void ExpectAmountsKept() {
    for (const auto& [key, text] : Snapshot("Invoices")) {
      EXPECT_NE(text.find("AmountPaid="), std::string::npos) << key << ": " << text;
      EXPECT_NE(text.find("AmountRefunded="), std::string::npos) << key << ": " << text;
    }
    ExpectFiguresAgree();
    std::vector<LBookProblem> problems;
    LCheckBooks(m_profile, problems);
    for (const LBookProblem& p : problems) ADD_FAILURE() << p.text;
  }

  void StripAmounts(const std::string& invoice) {
    LDataRecord record;
    ASSERT_TRUE(record.Load(m_profile.m_invoices->Folder(), invoice.c_str()));
    record.DeleteField("AmountPaid");
    record.DeleteField("AmountRefunded");
    ASSERT_TRUE(record.Commit());
  }

  void Apply(const std::string& note, const std::string& invoice, const char* amount) {
    const LOperationOutcome outcome =
        ApplyCreditNote(m_profile, note.c_str(), {{LShortString(invoice.c_str()), LShortString(amount)}});
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  }

  std::string RecordCredit(const char* amount) {
    LCreditNoteValues note;
    note.customer = "Acme";
    note.date = m_today.c_str();
    note.lines = {Line("1", amount)};
    note.userName = "clerk";
    EXPECT_TRUE(RecordCreditNote(m_profile, note, {}).IsSaved());
    return note.number.c_str();
  }
};

TEST_F(KeptAmountsTest, EveryKindOfChangeLeavesTheKeptAmountsEqualToThePayments) {
  std::string first, second, third, imported, payment;
  struct Case {
    const char* label;
    std::function<void()> change;
  } cases[] = {
      {"recording", [&] {
         first = RecordInvoiceOf("Acme", "100.00");
         second = RecordInvoiceOf("Acme", "50.00");
         third = RecordInvoiceOf("Acme", "30.00");
       }},
      {"importing", [&] {
         const std::string path = PathOf("in.xml");
         LTestWriteFile(path,
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<invoice><customer>Acme</customer><items><item>"
                        "<itemcode>W</itemcode><itemqty>1</itemqty><itemunitvalue>40.00</itemunitvalue></item></items>"
                        "</invoice>\n");
         LQuietImportUi ui;
         const LXmlImportResult result = ImportDocumentsFromXml(LDocumentKind::kInvoice, path.c_str(), m_profile, ui);
         ASSERT_EQ(result.status, LXmlImportStatus::kImported) << result.reason.c_str();
         ASSERT_EQ(result.numbers.Count(), 1u);
         imported = result.numbers[0];
       }},
      {"paying over two invoices", [&] {
         LCustomerPaymentValues values = Pay("Acme", "120.00");
         values.shares = {{LShortString(first.c_str()), LShortString("100.00")},
                          {LShortString(second.c_str()), LShortString("20.00")}};
         payment = Record(values);
       }},
      {"paying the imported invoice", [&] {
         LCustomerPaymentValues values = Pay("Acme", "15.00");
         values.shares = {{LShortString(imported.c_str()), LShortString("15.00")}};
         Record(values);
       }},
      {"refunding", [&] {
         LCustomerPaymentValues values = Pay("Acme", "25.00", true);
         values.shares = {{LShortString(first.c_str()), LShortString("25.00")}};
         Record(values);
       }},
      {"applying a credit note", [&] { Apply(RecordCredit("10.00"), third, "10.00"); }},
      {"reversing and deleting the payment", [&] {
         const LOperationOutcome outcome = ReverseAndDeletePayment(m_profile, payment.c_str(), false);
         ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
       }},
      {"deleting a paid invoice", [&] {
         const LOperationOutcome outcome = DeleteOneInvoice(m_profile, imported.c_str());
         ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.change();
    ExpectAmountsKept();
  }
  EXPECT_EQ(Paid(third), 1000);
  EXPECT_EQ(Refunded(first), 2500);
}

// A book from before the amounts were kept: its first opening sums them from the payments and
// marks the business, after which the book check asks for them on every invoice.
TEST_F(KeptAmountsTest, AnOldBookGetsItsAmountsOnceAtItsOpening) {
  const std::string paid = RecordInvoiceOf("Acme", "100.00");
  const std::string open = RecordInvoiceOf("Acme", "50.00");
  LCustomerPaymentValues values = Pay("Acme", "60.00");
  values.shares = {{LShortString(paid.c_str()), LShortString("60.00")}};
  Record(values);
  StripAmounts(paid);
  StripAmounts(open);

  ASSERT_TRUE(KeepInvoicePaymentAmounts(m_profile));
  ExpectAmountsKept();
  EXPECT_EQ(Paid(paid), 6000);
  EXPECT_EQ(Text("Misc", "Options", "InvoiceAmountsKept"), "1");

  // Marked: an invoice that loses its amounts is named, and the next opening leaves it so.
  StripAmounts(open);
  ASSERT_TRUE(KeepInvoicePaymentAmounts(m_profile));
  std::vector<LBookProblem> problems;
  EXPECT_FALSE(LCheckBooks(m_profile, problems));
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].text, "The invoice " + open + " keeps no AmountPaid.");
}

}  // namespace
