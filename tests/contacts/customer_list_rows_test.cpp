// The customer list's rows taken from the Customers look-up table read each field as the
// customer's record does: missing and empty fields, escaped texts and numbers that are not quite
// numbers.
#include "contacts/customer_list_rows.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "business/context/document_index.h"
#include "business/records/record_rows.h"
#include "contacts/customer_groups.h"
#include "tests/contacts/contacts_fixture.h"

namespace {

class CustomerListRowsTest : public LContactsTest {
 protected:
  // Takes field values unescaped and lets LDataRecord store them. ASSERT_TRUE needs a function
  // returning void, and on failure it leaves only this helper, not the test that called it.
  void StoreCustomer(const char* name, std::initializer_list<std::pair<const char*, const char*>> fields) {
    LDataRecord record;
    record.CreateIn(m_profile.m_customers->Folder());
    record.SetKey(name);
    for (const auto& [field, value] : fields) record.SetString(field, value);
    ASSERT_TRUE(record.Commit());
  }
};

TEST_F(CustomerListRowsTest, RowsFromTheFiguresReadEachFieldAsTheRecordDoes) {
  StoreCustomer("Plain", {{"Balance", "12345"}, {"OldestDue", "2026-01-02"}, {"LastInvoice", "17"},
                          {"SalesPerson", "Dana"}, {"Phone", "555-0100"}, {"Group", "Retail"}, {"Active", "1"},
                          {"PreferredMethod", "2"}});
  StoreCustomer("Empty", {{"Balance", ""}, {"OldestDue", ""}, {"Group", ""}, {"Active", ""}, {"PreferredMethod", ""}});
  StoreCustomer("Missing", {});
  StoreCustomer("Escaped & 100%", {{"Phone", "a&b=c%d+e"}, {"SalesPerson", "Zoë Brandt"}, {"Group", "Whole sale"}});
  // The 7x here, and the leading spaces and plus sign in the next customer, are texts on which two
  // number readers could easily differ.
  StoreCustomer("Loose numbers", {{"Balance", "-2500"}, {"Active", "0"}, {"PreferredMethod", "7x"}});
  StoreCustomer("Blank numbers", {{"Balance", " 12"}, {"Active", " 0"}, {"PreferredMethod", "+3"}});
  // The rows below come from the look-up table, not from the records.
  LFigureList figures;
  ASSERT_TRUE(LReadDocumentFigures(m_profile.m_customers->Folder(), figures));

  LCustomerListRows rows;
  ASSERT_TRUE(rows.Refresh(m_profile));
  for (const char* name : {"Plain", "Empty", "Missing", "Escaped & 100%", "Loose numbers", "Blank numbers"}) {
    SCOPED_TRACE(name);
    const LCustomerListRow* row = rows.Find(name);
    // Asserted because the row is dereferenced below; a missing row ends the test here.
    ASSERT_TRUE(row);
    LDataRecord record;
    ASSERT_TRUE(record.Load(m_profile.m_customers->Folder(), name));
    LContactSummary summary;
    // The expected values come from the record's own reader, not from literals. The test therefore
    // fixes that both readers agree on a text such as 7x, not which number it gives.
    LReadContactSummary(record, summary);
    EXPECT_EQ(row->name, name);
    EXPECT_EQ(row->balance, summary.balance);
    EXPECT_EQ(row->oldestDue, summary.oldestDue.c_str());
    EXPECT_EQ(row->lastInvoice, summary.lastInvoice.c_str());
    EXPECT_EQ(row->salesPerson, summary.salesPerson.c_str());
    EXPECT_EQ(row->phone, summary.phone.c_str());
    // The one field where row and summary may differ: the row gives the default group's name where
    // the summary's group is empty.
    EXPECT_EQ(row->group, summary.group.IsEmpty() ? kDefaultCustomerGroup : summary.group.c_str());
    EXPECT_EQ(row->active, summary.active != 0);
    EXPECT_EQ(row->preferredMethod, summary.preferredMethod);
  }
  // In stored text & and = mark off fields and % starts an escape, so the phone comes back whole
  // only if the row undoes the escaping.
  EXPECT_EQ(rows.Find("Escaped & 100%")->phone, "a&b=c%d+e");
  EXPECT_EQ(rows.Find("Empty")->group, kDefaultCustomerGroup);
  // An Active field with nothing in it means active, so it must not be read as a number where
  // nothing counts as 0.
  EXPECT_TRUE(rows.Find("Empty")->active);
}

}  // namespace
