#pragma once
// The receipts test business with sales documents on file, for the tests that stop or fail a
// recording at its store calls: an item WIDGET of 10 in stock at 10.00, two invoices of Acme
// (100.00 and 50.00), an unapplied credit note of 10.00, a quote of one WIDGET at 12.50 with the
// sales tax, and an XML file of 32 invoices of one WIDGET each, not imported yet.
#include <filesystem>
#include <string>
#include <vector>

#include "business/documents/order_recording.h"
#include "foundation/store/table_scan.h"
#include "tests/contacts/receipts_fixture.h"

class LRecordedSalesTest : public LReceiptsTest {
 protected:
  void SetUp() override {
    LReceiptsTest::SetUp();
    Write("Items", "WIDGET", "Description=Widget&Value=1000&ManageInventory=1&Quantity=10");
    m_invoices = {RecordInvoiceOf("Acme", "100.00"), RecordInvoiceOf("Acme", "50.00")};
    m_note = RecordCreditNoteOf("Acme", "10.00");
    LSalesDocumentValues quote;
    quote.customer = "Acme";
    quote.chosenCustomer = "Acme";
    quote.date = m_today.c_str();
    quote.lines = {Line("1", "12.50", "Sales Tax", "WIDGET", "Widget")};
    LSalesDocumentResult made;
    ASSERT_TRUE(RecordQuote(m_profile, quote, LAnswers(), made).IsSaved());
    m_quote = made.number.c_str();
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    for (int i = 0; i < 32; ++i)
      xml += "<invoice><customer>Acme</customer><date>" + m_today + "</date><items><item><itemcode>WIDGET</itemcode>"
             "<itemqty>1</itemqty><itemunitvalue>10</itemunitvalue></item></items></invoice>\n";
    m_xml = PathOf("invoices.xml");
    LTestWriteFile(m_xml, xml);
  }

  // The records of table on file.
  size_t Count(const char* table) {
    const std::string folder = m_business + "/" + table;
    size_t count = 0;
    LDataRecord record;
    for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record)) ++count;
    return count;
  }

  // Keeps a copy of the business as it is now, which Restore puts back.
  void KeepAsPristine() {
    m_pristine = PathOf("pristine");
    std::filesystem::remove_all(m_pristine);
    std::filesystem::copy(m_business, m_pristine, std::filesystem::copy_options::recursive);
  }
  void Restore() {
    std::filesystem::remove_all(m_business);
    std::filesystem::copy(m_pristine, m_business, std::filesystem::copy_options::recursive);
  }

  std::vector<std::string> m_invoices;
  std::string m_note, m_quote, m_xml, m_pristine;
};
