// The document look-up tables against full scans: after two real processes recorded, paid, moved
// and deleted invoices at once, and when one of them never kept the tables.
#include "business/context/document_index.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "business/context/profile.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/records/record_rows.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/scanning.h"
#include "tests/business/context/business_fixture.h"

namespace {

using Keys = std::vector<std::string>;

void SortKeys(Keys& keys) {
  std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
}

class DocumentIndexTest : public LBusinessTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    WriteMisc(m_business, "Options", "Init=1");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(m_profile.m_dataStore->OpenTable(m_payments, "Payments"));
    for (const char* name : {"Customer 0", "Customer 1", "Customer 2", "Customer 3", "customer 3", "Customer 9"}) {
      LDataRecord customer;
      customer.Get(m_profile.m_customers->Folder(), name);
      customer.SetString("Name", name);
      ASSERT_TRUE(customer.Commit());
    }
  }

  // The customer's invoices and the invoice's payments as full scans find them.
  Keys ScanInvoicesOf(const char* customer) {
    Keys keys;
    LShortString name;
    LDataTableScan scan(m_profile.m_invoices->Folder());
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Customer", "", name);
      if (strcasecmp(name.c_str(), customer) == 0) keys.emplace_back(scan.Record().Key());
    }
    SortKeys(keys);
    return keys;
  }
  Keys ScanPaymentsOf(const char* number) {
    Keys keys;
    LLongString numbers;
    LDataTableScan scan(m_payments);
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetLongString("InvoiceNumber", "", numbers);
      if (LCsvListContains(numbers.c_str(), number)) keys.emplace_back(scan.Record().Key());
    }
    SortKeys(keys);
    return keys;
  }
  // Every invoice number the books mention: recorded invoices and the lists of the payments.
  std::set<std::string> MentionedInvoices() {
    std::set<std::string> numbers;
    {
      LDataTableScan scan(m_profile.m_invoices->Folder());
      for (; scan.Record().IsBound(); scan.Next()) numbers.insert(scan.Record().Key());
    }
    LDataTableScan scan(m_payments);
    LLongString list;
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetLongString("InvoiceNumber", "", list);
      for (LCsvFieldTokenizer t(list); !t.AtEnd(); t.Next()) numbers.insert(t.Field());
    }
    return numbers;
  }
  static ino_t Inode(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
  }

  LProfile m_profile;
  LShortString m_payments;
};

// The second process keeps the tables as the program does, or never names their terms.
TEST_P(DocumentIndexTest, TwoProcessesRecordingPayingAndDeletingLeaveTablesEqualToScans) {
  Keys keys;
  ListCustomerDocumentKeys(m_profile.m_invoices->Folder(), "Customer 0", keys);  // the tables exist from here
  ListInvoicePaymentKeys(m_payments, "1", keys);
  constexpr int kRounds = 30;
  const auto writer = [&](const char* mode) {
    return std::vector<std::string>{LTestHelperPath("books_writer"), m_business, std::to_string(kRounds), mode};
  };
  ASSERT_EQ(LTestRunAtOnce({writer("keep"), writer(GetParam())}, m_business + "/go"), (std::vector<int>{0, 0}));

  const std::string invoicesLookup = std::string(m_profile.m_invoices->Folder()) + "/.lookup";
  const std::string paymentsLookup = std::string(m_payments.c_str()) + "/.lookup";
  const ino_t invoicesBefore = Inode(invoicesLookup), paymentsBefore = Inode(paymentsLookup);
  for (const char* customer : {"Customer 0", "Customer 1", "Customer 2", "CUSTOMER 3", "Customer 9"}) {
    ListCustomerDocumentKeys(m_profile.m_invoices->Folder(), customer, keys);
    EXPECT_EQ(keys, ScanInvoicesOf(customer)) << customer;
  }
  size_t paid = 0;
  for (const std::string& number : MentionedInvoices()) {
    ListInvoicePaymentKeys(m_payments, number.c_str(), keys);
    EXPECT_EQ(keys, ScanPaymentsOf(number.c_str())) << number;
    paid += keys.empty() ? 0 : 1;
  }
  EXPECT_GT(paid, 0u);
  if (std::string(GetParam()) == "keep") {
    // Both writers kept the tables: no reader had to rebuild them.
    EXPECT_EQ(Inode(invoicesLookup), invoicesBefore);
    EXPECT_EQ(Inode(paymentsLookup), paymentsBefore);
  }
}

// A month's invoices and payments come from the look-up table, follow a date that moves, and a
// look-up file of an earlier version (written with other terms) is rebuilt rather than read as
// current.
TEST_P(DocumentIndexTest, InvoicesAndPaymentsOfAPeriodsMonthsComeFromTheLookUpTable) {
  if (std::string(GetParam()) != "keep") GTEST_SKIP() << "one run is enough";
  const char* invoices = m_profile.m_invoices->Folder();
  const auto save = [&](const char* key, const char* date) {
    LDataRecord invoice;
    invoice.Get(invoices, key);
    invoice.SetString("Customer", "Customer 1");
    invoice.SetString("Date", date);
    ASSERT_TRUE(invoice.Commit());
  };
  save("1", "2026-10-31");
  save("2", "2026-11-01");
  save("10", "2026-11-30");
  save("3", "2026-12-01");
  save("4", "");
  Keys keys;
  ASSERT_TRUE(ListInvoiceKeysInMonths(invoices, "2026-11-05", "2026-11-06", keys));
  EXPECT_EQ(keys, (Keys{"2", "10"}));
  ASSERT_TRUE(ListInvoiceKeysInMonths(invoices, "2026-10-15", "2026-12-02", keys));
  EXPECT_EQ(keys, (Keys{"1", "2", "3", "10"}));
  save("3", "2026-11-15");
  ASSERT_TRUE(ListInvoiceKeysInMonths(invoices, "2026-11-01", "2026-11-30", keys));
  EXPECT_EQ(keys, (Keys{"2", "3", "10"}));
  ASSERT_TRUE(ListInvoiceKeysInMonths(invoices, "2026-12-01", "2026-11-01", keys));
  EXPECT_TRUE(keys.empty());
  // No date, no valid date, or more months than the table answers for: the caller scans.
  EXPECT_FALSE(ListInvoiceKeysInMonths(invoices, "", "2026-11-30", keys));
  EXPECT_FALSE(ListInvoiceKeysInMonths(invoices, "2026-02-30", "2026-11-30", keys));
  EXPECT_FALSE(ListInvoiceKeysInMonths(invoices, "2020-01-01", "2026-11-30", keys));
  // The customer look-up is unchanged by the month terms, and a name that looks like a month
  // term finds no month's invoices.
  ListCustomerDocumentKeys(invoices, "customer 1", keys);
  EXPECT_EQ(keys, (Keys{"1", "2", "3", "4", "10"}));
  ListCustomerDocumentKeys(invoices, "\x1fmonth 2026-11", keys);
  EXPECT_TRUE(keys.empty());

  // A file of the earlier version, stamped current, holding the customer terms only.
  const std::string lookup = std::string(invoices) + "/.lookup";
  ASSERT_TRUE(LTestReadFile(lookup).starts_with("QMLOOKUP17\n"));
  const std::string counter = LTestReadFile(std::string(invoices) + "/.changes");
  ASSERT_EQ(counter.size(), 64u);
  uint64_t count = 0;
  memcpy(&count, counter.data() + 24, sizeof count);
  std::string old = "QMLOOKUP9\n";
  for (const char* key : {"1", "2", "3", "4", "10"}) old += std::string("+customer%201\t") + key + "\n";
  old += "=" + counter.substr(8, 16) + ":" + std::to_string(count) + "\n";
  // The date order of the table, from the look-up table alone: the moved date in its new place,
  // the record without a date first.
  const auto dateOrder = [&] {
    std::string order;
    const auto documents = LDocumentsInDateOrder(invoices);
    if (!documents) return std::string("none");
    for (const LDatedDocument& document : *documents) order += document.key + "/" + document.customer + " ";
    return order;
  };
  EXPECT_EQ(dateOrder(), "4/Customer 1 1/Customer 1 2/Customer 1 3/Customer 1 10/Customer 1 ");
  LTestWriteFile(lookup, old);
  ASSERT_TRUE(ListInvoiceKeysInMonths(invoices, "2026-11-01", "2026-11-30", keys));
  EXPECT_EQ(keys, (Keys{"2", "3", "10"}));
  save("2", "2026-11-20");  // after the rebuild, kept by the save and seen at once
  EXPECT_EQ(dateOrder(), "4/Customer 1 1/Customer 1 3/Customer 1 2/Customer 1 10/Customer 1 ");
  // A period's months alone, in the same order; too many months are not read so.
  const auto monthsOrder = [&](const char* start, const char* end) {
    std::string order;
    const auto documents = LDocumentsOfMonthsInDateOrder(invoices, start, end);
    if (!documents) return std::string("none");
    for (const LDatedDocument& document : *documents) order += document.key + "/" + document.customer + " ";
    return order;
  };
  EXPECT_EQ(monthsOrder("2026-11-30", "2026-11-30"), "3/Customer 1 2/Customer 1 10/Customer 1 ");
  EXPECT_EQ(monthsOrder("2026-09-01", "2026-12-31"), "1/Customer 1 3/Customer 1 2/Customer 1 10/Customer 1 ");
  EXPECT_EQ(monthsOrder("2020-01-01", "2026-12-31"), "none");

  // Payments carry month terms beside their customer and invoice numbers.
  LShortString payments;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(payments, "Payments"));
  for (auto [key, date] : {std::pair{"1", "2026-11-03"}, std::pair{"2", "2026-12-01"}, std::pair{"3", "2026-11-30"}}) {
    LDataRecord payment;
    payment.Get(payments.c_str(), key);
    payment.SetString("Customer", "Customer 1");
    payment.SetString("Date", date);
    payment.SetString("InvoiceNumber", "2");
    if (*key == '1') payment.SetString("PayRefNumber", "CHQ 17");
    ASSERT_TRUE(payment.Commit());
  }
  ASSERT_TRUE(ListInvoiceKeysInMonths(payments.c_str(), "2026-11-01", "2026-11-30", keys));
  EXPECT_EQ(keys, (Keys{"1", "3"}));
  ASSERT_TRUE(ListInvoiceKeysInMonths(payments.c_str(), "2027-01-01", "2027-01-31", keys));
  EXPECT_TRUE(keys.empty());
  ListInvoicePaymentKeys(payments.c_str(), "2", keys);
  EXPECT_EQ(keys, (Keys{"1", "2", "3"}));

  // Their figures by month: only the months asked for, each figure text whole, as every payment's
  // figures give it; a payment moved to another month follows at once.
  const auto figuresOf = [&](const char* start, const char* end) {
    LFigureList figures;
    const bool read = *start ? LReadDocumentFiguresInMonths(payments.c_str(), start, end, figures)
                             : LReadDocumentFigures(payments.c_str(), figures);
    if (!read) return std::string("none");
    std::sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    std::string text;
    for (const LDocumentFigures& f : figures) text += f.key + ":" + std::string(f.text) + " ";
    return text;
  };
  const std::string november = figuresOf("2026-11-10", "2026-11-11");
  EXPECT_EQ(november,
            "1:Customer=Customer%201&Date=2026-11-03&InvoiceNumber=2&PayRefNumber=CHQ%2017&%1Ffields=4 "
            "3:Customer=Customer%201&Date=2026-11-30&InvoiceNumber=2&%1Ffields=3 ");
  EXPECT_EQ(figuresOf("2026-10-01", "2026-12-31"), figuresOf("", ""));
  // The payment list's summaries read from those figures carry the payment's reference.
  const auto summaries = LPaymentSummariesInMonths(payments.c_str(), "2026-11-01", "2026-11-30");
  ASSERT_TRUE(summaries);
  ASSERT_EQ(summaries->size(), 2u);
  EXPECT_EQ((*summaries)[0].key + "/" + (*summaries)[0].reference, "1/CHQ 17");
  EXPECT_EQ(figuresOf("2026-12-01", "2026-11-01"), "");
  EXPECT_EQ(figuresOf("2020-01-01", "2026-11-30"), "none");
  {
    LDataRecord payment;
    payment.Get(payments.c_str(), "3");
    payment.SetString("Date", "2026-12-02");
    ASSERT_TRUE(payment.Commit());
  }
  EXPECT_EQ(figuresOf("2026-11-01", "2026-11-30"), november.substr(0, november.find(" 3:") + 1));
}

class DocumentIndexListFiguresTest : public LBusinessTest {
 protected:
  void SetUp() override {
    LBusinessTest::SetUp();
    WriteMisc(m_business, "Options", "Init=1");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
  }
  // Runs work in a child process; its exit status.
  static int RunInChild(const std::function<int()>& work) {
    const pid_t child = fork();
    if (child == 0) _exit(work());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  LProfile m_profile;
};

// A list's figures of a whole table are read once while the table stands: a list opened again
// shares them, any change (another process's too) is read at the next opening, and what a store
// step of this thread has not committed yet is seen by this thread alone, never kept for others.
TEST_F(DocumentIndexListFiguresTest, AListsFiguresAreKeptUntilTheTablesNextChange) {
  const char* invoices = m_profile.m_invoices->Folder();
  const auto record = [&](const char* key, const char* total) {
    LDataRecord invoice;
    invoice.Get(invoices, key);
    invoice.SetString("Customer", "Customer 1");
    invoice.SetString("Date", "2026-11-03");
    invoice.SetString("Total", total);
    return invoice.Commit();
  };
  const auto totals = [](const std::shared_ptr<const LFigureList>& figures) {
    std::vector<std::string> found;
    LLongString total;
    for (const LDocumentFigures& f : *figures) {
      (void)LRecordTextField(f.text, "Total", total);
      found.push_back(f.key + "=" + total.c_str());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  ASSERT_TRUE(record("1", "100"));
  ASSERT_TRUE(record("2", "200"));
  const auto first = LReadListFigures(invoices, nullptr, nullptr);
  EXPECT_EQ(totals(first), (std::vector<std::string>{"1=100", "2=200"}));
  EXPECT_EQ(LReadListFigures(invoices, nullptr, nullptr), first) << "an unchanged table is read once";

  // Another process changes an invoice: the next reading has it.
  ASSERT_EQ(RunInChild([&] { return record("2", "250") ? 0 : 1; }), 0);
  const auto second = LReadListFigures(invoices, nullptr, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(totals(second), (std::vector<std::string>{"1=100", "2=250"}));

  {
    // This thread's open step: its own reading sees the change, what is kept does not take it.
    LRecordStoreStep step;
    ASSERT_TRUE(record("3", "300"));
    EXPECT_EQ(totals(LReadListFigures(invoices, nullptr, nullptr)),
              (std::vector<std::string>{"1=100", "2=250", "3=300"}));
    step.Abandon();
  }
  EXPECT_EQ(totals(LReadListFigures(invoices, nullptr, nullptr)), (std::vector<std::string>{"1=100", "2=250"}));
}

// The kept figures follow a run of saves (new records before, between and after the others,
// edits, deletions, another process's too) as a scan of the records gives them, in key order,
// and outlive the figures they were made from.
TEST_F(DocumentIndexListFiguresTest, KeptFiguresFollowEachSaveAsAScanOfTheRecordsGivesThem) {
  const char* invoices = m_profile.m_invoices->Folder();
  const auto record = [&](const std::string& key, const std::string& total) {
    LDataRecord invoice;
    invoice.Get(invoices, key.c_str());
    invoice.SetString("Customer", "Customer 1");
    invoice.SetString("Date", "2026-11-03");
    invoice.SetString("Total", total.c_str());
    return invoice.Commit();
  };
  const auto scanned = [&] {
    std::vector<std::string> found;
    LShortString total;
    for (LDataTableScan scan(invoices); scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Total", "", total);
      found.push_back(std::string(scan.Record().Key()) + "=" + total.c_str());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  const auto listed = [](const LFigureList& figures) {
    std::vector<std::string> found;
    LLongString total;
    for (const LDocumentFigures* f : LFiguresInKeyOrder(figures)) {
      (void)LRecordTextField(f->text, "Total", total);
      found.push_back(f->key + "=" + total.c_str());
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  for (int i = 2; i <= 40; i += 2) ASSERT_TRUE(record(std::to_string(i), std::to_string(i * 10)));
  auto figures = LReadListFigures(invoices, nullptr, nullptr);
  ASSERT_EQ(listed(*figures), scanned());
  const std::vector<std::pair<const char*, std::function<bool()>>> saves = {
      {"an edit", [&] { return record("10", "1001"); }},
      {"a record between others", [&] { return record("11", "110"); }},
      {"records before and after all others", [&] { return record("1", "1") && record("100", "1000"); }},
      {"a deletion", [&] { return LDeleteRecord(invoices, "4"); }},
      {"an edit and a deletion of one record", [&] { return record("6", "66") && LDeleteRecord(invoices, "6"); }},
      {"another process's edits", [&] { return RunInChild([&] { return record("20", "2") && record("21", "21") ? 0 : 1; }) == 0; }},
      {"a deleted record saved again", [&] { return record("4", "44"); }},
  };
  for (const auto& [what, save] : saves) {
    ASSERT_TRUE(save()) << what;
    auto next = LReadListFigures(invoices, nullptr, nullptr);
    figures.reset();  // the figures followed from are given up
    EXPECT_EQ(listed(*next), scanned()) << what;
    EXPECT_EQ(LReadListFigures(invoices, nullptr, nullptr), next) << what << ": kept while the table stands";
    figures = std::move(next);
  }
}

// A table large enough to be read in parts gives the date order and the figures a scan gives:
// every record once, by the digits of its date (texts that are no date, none at all), the records
// of one date in key order, keys of one length sharing their first bytes too.
TEST_F(DocumentIndexListFiguresTest, ALargeTablesDateOrderAndFiguresAreThoseOfAScan) {
  const std::string invoices = m_profile.m_invoices->Folder();
  const char* dates[] = {"2026-11-03", "2026-02-14", "", "2026-1-5", "2025-12-31", "2026-11-03"};
  std::vector<std::string> keys;
  for (int i = 1; i <= 4000; ++i) keys.push_back(std::to_string(i));
  for (const char* key : {"1000000a", "1000000b", "10000000", "abcdefghij", "abcdefghik"}) keys.push_back(key);
  for (size_t i = 0; i < keys.size(); ++i)
    LTestWriteFile(invoices + "/" + keys[i] + ".dat",
                   std::string("Customer=Customer%20") + std::to_string(i % 7) +
                       "&Date=" + (i < 4000 ? dates[i % 6] : "2026-11-03") + "&Total=" + std::to_string(i));

  struct Expected {
    int64_t date;
    std::string key, customer, figures;
  };
  std::vector<Expected> expected;
  for (LDataTableScan scan(invoices.c_str()); scan.Record().IsBound(); scan.Next()) {
    LShortString date, customer, total;
    scan.Record().GetString("Date", "", date);
    scan.Record().GetString("Customer", "", customer);
    scan.Record().GetString("Total", "", total);
    expected.push_back({LParseDigitsInText(date.c_str()), scan.Record().Key(), customer.c_str(),
                        std::string(date.c_str()) + "/" + total.c_str()});
  }
  std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
    return a.date != b.date ? a.date < b.date : LRecordKeyBefore(a.key, b.key);
  });
  ASSERT_EQ(expected.size(), keys.size());

  const auto documents = LDocumentsInDateOrder(invoices.c_str());
  ASSERT_TRUE(documents);
  ASSERT_EQ(documents->size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ((*documents)[i].key, expected[i].key) << i;
    EXPECT_EQ((*documents)[i].dateOrder, expected[i].date) << i;
    EXPECT_EQ((*documents)[i].customer, expected[i].customer) << i;
  }

  LFigureList figures;
  ASSERT_TRUE(LReadDocumentFigures(invoices.c_str(), figures));
  std::vector<std::string> found, scanned;
  LLongString date, total;
  for (const LDocumentFigures& entry : figures) {
    (void)LRecordTextField(entry.text, "Date", date);
    (void)LRecordTextField(entry.text, "Total", total);
    found.push_back(entry.key + "=" + date.c_str() + "/" + total.c_str());
  }
  for (const Expected& entry : expected) scanned.push_back(entry.key + "=" + entry.figures);
  std::sort(found.begin(), found.end());
  std::sort(scanned.begin(), scanned.end());
  EXPECT_EQ(found, scanned);
}

// The item list's fields are the Items table's figures: what the list shows of an item, and no
// other field; a changed item is read again at once.
TEST_F(DocumentIndexListFiguresTest, TheItemsFiguresCarryTheFieldsTheItemListShows) {
  LShortString items;
  ASSERT_TRUE(m_profile.m_dataStore->OpenTable(items, "Items"));
  const std::vector<std::pair<const char*, const char*>> shown = {
      {"Description", "Oak board, 22 mm & 100% dry"}, {"Value", "1250"}, {"ValueDigits", "3"}, {"Cost", "800"},
      {"CostDigits", "2"}, {"TaxRate", "2"}, {"Quantity", "12.5"}, {"WarnQuantity", "5"}, {"ManageInventory", "1"},
      {"LastUsed", "2026-11-03"}};
  LDataRecord item;
  item.Get(items.c_str(), "OAK22");
  for (const auto& [name, value] : shown) item.SetString(name, value);
  item.SetString("Notes", "Kiln dried");
  item.SetString("IncomeAccount", "Sales");
  ASSERT_TRUE(item.Commit());
  const auto read = [&](LDataRecord& figures) {
    LFigureList all;
    figures.Reset();
    return LReadDocumentFigures(items.c_str(), all) && all.size() == 1 && all[0].key == "OAK22" &&
           LParseRecordText(all[0].text, &figures);
  };
  LDataRecord figures;
  ASSERT_TRUE(read(figures));
  LLongString value;
  for (const auto& [name, expected] : shown) {
    figures.GetLongString(name, "", value);
    EXPECT_STREQ(value.c_str(), expected) << name;
  }
  EXPECT_FALSE(figures.HasField("Notes"));
  EXPECT_FALSE(figures.HasField("IncomeAccount"));
  item.SetString("Value", "1300");
  ASSERT_TRUE(item.Commit());
  ASSERT_TRUE(read(figures));
  EXPECT_EQ(figures.GetInt64("Value", 0), 1300);
}

INSTANTIATE_TEST_SUITE_P(SecondWriter, DocumentIndexTest, ::testing::Values("keep", "forget"));

}  // namespace
