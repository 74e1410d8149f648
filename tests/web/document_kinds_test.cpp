// Every row of the document kinds against what the program really registers and makes of it: the
// kind's tables in a business, its numbers, its web list with the filter requests, its printed
// form's composers and its web pages.
#include "business/records/document_kinds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "business/records/document_numbers.h"
#include "layout/document_composers.h"
#include "output/document_kinds.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "web/actions/page_table.h"
#include "web/pages/invoice_edit.h"
#include "web/server/page_registry.h"

namespace {

class DocumentKindsTest : public LSalesDocumentsTest {
 protected:
  // The folder of a table of the business, made when missing; empty for a name the store refuses.
  std::string Table(const char* name) {
    LShortString folder;
    if (!m_profile.m_dataStore->OpenTable(folder, name)) return "";
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? folder.c_str() : "";
  }
};

TEST_F(DocumentKindsTest, EveryKindHasItsTablesNumbersListOutputAndPages) {
  LWebPageRegistry pages;
  LRegisterSalesWebPages(pages);
  LRegisterInvoiceEditPages(pages);
  LRegisterDocumentComposers();
  const LDocumentComposers* composers = LGetDocumentComposers();
  ASSERT_NE(composers, nullptr);
  auto registered = [&](const std::string& name) {
    LWebPageEntry entry;
    return pages.Find(name.c_str(), 0, &entry) || pages.Find(name.c_str(), 1, &entry);
  };

  for (const LDocumentKindRow& row : kLDocumentKinds) {
    SCOPED_TRACE(row.noun);
    ASSERT_NE(row.noun, nullptr);
    ASSERT_NE(row.plural, nullptr);

    // Tables: the store knows each of them by name.
    const std::string table = Table(row.table);
    EXPECT_FALSE(table.empty()) << row.table;
    if (row.draftsTable) {
      EXPECT_FALSE(Table(row.draftsTable).empty()) << row.draftsTable;
    }
    if (row.recurringTable) {
      EXPECT_FALSE(Table(row.recurringTable).empty()) << row.recurringTable;
    }

    // Numbers: a counted kind numbers its recorded documents, drafts and templates into its own
    // tables from its own Misc record; the others are numbered elsewhere and not by the counters.
    if (row.numbering == LDocumentNumbering::kCounters) {
      ASSERT_NE(row.miscRecord, nullptr);
      EXPECT_STREQ(LDocumentCounterRecord(row.kind), row.miscRecord);
      LDataRecord recorded;
      ASSERT_TRUE(AssignRecordedNumber(&m_profile, row.kind, &recorded, nullptr));
      EXPECT_TRUE(LRecordExists(table.c_str(), recorded.Key()));
      LDataRecord draft, recurring;
      EXPECT_EQ(AssignDraftNumber(&m_profile, row.kind, &draft), row.draftsTable != nullptr);
      if (row.draftsTable) {
        EXPECT_TRUE(LRecordExists(Table(row.draftsTable).c_str(), draft.Key()));
      }
      EXPECT_EQ(AssignRecurringNumber(&m_profile, row.kind, &recurring), row.recurringTable != nullptr);
      if (row.recurringTable) {
        EXPECT_TRUE(LRecordExists(Table(row.recurringTable).c_str(), recurring.Key()));
      }
    } else {
      EXPECT_EQ(LDocumentCounterRecord(row.kind), nullptr);
      EXPECT_EQ(row.miscRecord == nullptr, row.numbering == LDocumentNumbering::kTyped);
      EXPECT_EQ(row.draftsTable, nullptr);
    }
    // A payment kind's numbers come from its own counter, two in a row different; no other kind
    // is numbered so.
    LShortString first, second;
    const bool payment = row.numbering == LDocumentNumbering::kPayment;
    EXPECT_EQ(GetNextPaymentNumber(&m_profile, row.kind, first), payment);
    if (payment) {
      ASSERT_TRUE(GetNextPaymentNumber(&m_profile, row.kind, second));
      EXPECT_FALSE(first.IsEmpty());
      EXPECT_FALSE(first == second) << first.c_str();
    }

    // The list: its page, and the filter requests of a list that remembers its filter.
    EXPECT_TRUE(registered(row.listPage)) << row.listPage;
    ASSERT_TRUE(std::string(row.party) == "Customer" || std::string(row.party) == "Supplier");
    if (row.listSettings) {
      const std::string party = std::string(row.party) == "Customer" ? "customerchange" : "supplierchange";
      for (const std::string& request : {std::string("periodchange"), std::string("datechange"), party})
        EXPECT_TRUE(registered(row.listPage + request)) << row.listPage << request;
    }

    // The printed form: both composers are there for it.
    if (row.output != LDocumentOutputKind::kCount) {
      const int output = static_cast<int>(row.output);
      EXPECT_NE(composers->drawPage[output], nullptr);
      EXPECT_NE(composers->writePdf[output], nullptr);
    }

    // The web pages the row names.
    for (const char* page : {row.editPage, row.deletePage, row.itemsSavePage})
      if (page) {
        EXPECT_TRUE(registered(page)) << page;
      }
  }
}

}  // namespace
