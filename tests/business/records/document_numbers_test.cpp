/*
 * Assigns numbers to documents in a business folder on disk, then reads back the record files and
 * the counters kept in the Misc table. A counter holds the next number to try, so the checks pair
 * the key a record received with the counter value left behind. Numbers that are already taken,
 * typed by hand or refused are covered on the same folder. The last case starts two helper
 * processes on one business and compares the numbers they report with the stored records.
 */
#include "business/records/document_numbers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_record.h"
#include "foundation/store/record_file.h"
#include "tests/business/context/business_fixture.h"

namespace {

class DocumentNumbersTest : public LBusinessTest {
 protected:
  // The base class goes first because the profile is opened on its m_business folder. A failed
  // ASSERT here keeps the test body from running, so the cases can rely on m_profile and m_misc.
  void SetUp() override {
    LBusinessTest::SetUp();
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
  }
  // Loads into a new record on each call, so it reports what was stored and not what a test holds
  // in memory. A missing record and a missing field both give defaultValue; callers pass the
  // number the counter starts from, 1 or 10000.
  int64_t Counter(const char* record, const char* name, int64_t defaultValue) {
    LDataRecord r;
    if (!r.Load(m_misc.c_str(), record)) return defaultValue;
    return r.GetInt64(name, defaultValue);
  }
  // Writes the stored form, name=value pairs joined by &, without touching a counter, so a number
  // can be taken while its counter still points at it. An empty text still makes the key count as
  // taken.
  void WriteDocument(const char* table, const char* key, const char* text) {
    LTestWriteFile(m_business + "/" + table + "/" + key + ".dat", text);
  }

  LProfile m_profile;
  LShortString m_misc;
};

TEST_F(DocumentNumbersTest, DraftsRecurringAndRecordedNumbersFromTheirCounters) {
  LInvoiceRecord draft, recurring, recorded;
  draft.SetString("Customer", "Acme");
  ASSERT_TRUE(AssignDraftNumber(&m_profile, LDocumentKind::kInvoice, &draft));
  EXPECT_STREQ(draft.Key(), "DFT1");
  EXPECT_TRUE(LRecordExists(m_profile.m_draftInvoices->Folder(), "DFT1"));
  ASSERT_TRUE(AssignRecurringNumber(&m_profile, LDocumentKind::kInvoice, &recurring));
  EXPECT_STREQ(recurring.Key(), "RCR1");
  // An empty typed number counts as none typed, as nullptr does in later cases, so the counter
  // supplies the key.
  ASSERT_TRUE(AssignRecordedInvoiceNumber(&m_profile, &recorded, ""));
  EXPECT_STREQ(recorded.Key(), "10000");
  EXPECT_EQ(Counter("Invoice", "DraftNumber", 1), 2);
  EXPECT_EQ(Counter("Invoice", "RecurringNumber", 1), 2);
  EXPECT_EQ(Counter("Invoice", "Number", 10000), 10001);

  // The draft was created with its fields and stays bound: a later commit lands in its file.
  draft.SetString("Total", "500");
  ASSERT_TRUE(draft.Commit());
  // A second record is loaded so that the values come from the file and not from draft's own
  // fields.
  LDataRecord back;
  ASSERT_TRUE(back.Load(m_profile.m_draftInvoices->Folder(), "DFT1"));
  LShortString value;
  back.GetString("Customer", "", value);
  EXPECT_STREQ(value.c_str(), "Acme");
  EXPECT_EQ(back.GetInt64("Total", 0), 500);

  // Kinds without recurring templates, and unknown kinds, give no number.
  LQuoteRecord quote;
  EXPECT_FALSE(AssignRecurringNumber(&m_profile, LDocumentKind::kQuote, &quote));
  EXPECT_FALSE(AssignDraftNumber(&m_profile, LDocumentKind::kCheque, &quote));
  // Checked once for both refusals: a failed assignment must not bind the record to a file.
  EXPECT_FALSE(quote.IsBound());
}

// A stored prefix goes in front of the number as it is, but DFT and rcr get a dash, which keeps
// the recorded key apart from draft and recurring keys such as DFT1. Only the whole prefix counts:
// DFTX stays DFTX10000.
TEST_F(DocumentNumbersTest, PrefixesOfRecordedNumbers) {
  struct {
    const char* stored;
    const char* expected;
  } cases[] = {{"", "10000"}, {"INV", "INV10000"}, {"DFT", "DFT-10000"}, {"rcr", "rcr-10000"}, {"DFTX", "DFTX10000"}};
  for (const auto& c : cases) {
    // Removing both folders clears the orders and the counter, so each case starts again at 10000.
    // The profile and m_misc have to be opened again because their folders are gone.
    LTestRemoveTree(m_business + "/Orders");
    LTestRemoveTree(m_business + "/Misc");
    ASSERT_TRUE(m_profile.Open(m_business.c_str()));
    ASSERT_TRUE(LOpenMiscTable(m_profile, m_misc));
    LDataRecord order;
    order.Get(m_misc.c_str(), "Order");
    order.SetString("NumberPrefix", c.stored);
    ASSERT_TRUE(order.Commit());
    LOrderRecord o;
    ASSERT_TRUE(AssignRecordedNumber(&m_profile, LDocumentKind::kOrder, &o, nullptr)) << c.stored;
    EXPECT_STREQ(o.Key(), c.expected) << c.stored;
  }
}

TEST_F(DocumentNumbersTest, TakenNumbersAreSkippedAndNeverMergedInto) {
  // A foreign invoice sits on 10000 and 10001; numbering moves past both and leaves them alone.
  WriteDocument("Invoices", "10000", "Customer=Other&Total=100");
  WriteDocument("Invoices", "10001", "Customer=Other&Total=200");
  LInvoiceRecord invoice;
  invoice.SetString("Customer", "Acme");
  ASSERT_TRUE(AssignRecordedInvoiceNumber(&m_profile, &invoice, nullptr));
  EXPECT_STREQ(invoice.Key(), "10002");
  // 10000 and 10001 were taken and 10002 was used, so the counter ends at 10003 and the next call
  // does not try the taken numbers again.
  EXPECT_EQ(Counter("Invoice", "Number", 10000), 10003);
  // Comparing the whole text catches a changed field as well as an added one.
  EXPECT_EQ(LTestReadFile(m_business + "/Invoices/10000.dat"), "Customer=Other&Total=100");

  // The draft counter stepped back after a deletion skips a draft that still exists.
  WriteDocument("InvoicesDrafts", "DFT5", "");
  WriteDocument("InvoicesDrafts", "DFT6", "");
  LDataRecord misc;
  misc.Get(m_misc.c_str(), "Invoice");
  // 7 is where the counter would stand after handing out DFT5 and DFT6.
  misc.SetString("DraftNumber", "7");
  ASSERT_TRUE(misc.Commit());
  misc.Reset();
  ASSERT_TRUE(LDeleteRecord(m_profile.m_draftInvoices->Folder(), "DFT5"));
  // The release is given only the kind, not the deleted key, so it steps the counter from 7 to 6
  // although DFT6 is still on file. The next assignment finds DFT6 taken and goes on to DFT7.
  ReleaseDraftNumber(&m_profile, LDocumentKind::kInvoice);
  EXPECT_EQ(Counter("Invoice", "DraftNumber", 1), 6);
  LInvoiceRecord draft;
  ASSERT_TRUE(AssignDraftNumber(&m_profile, LDocumentKind::kInvoice, &draft));
  EXPECT_STREQ(draft.Key(), "DFT7");
  // Bills have no draft release.
  ReleaseDraftNumber(&m_profile, LDocumentKind::kBill);
  EXPECT_EQ(Counter("Bill", "DraftNumber", 1), 1);
}

TEST_F(DocumentNumbersTest, TypedNumbers) {
  WriteDocument("Invoices", "A-7", "Customer=Other&Total=100");
  struct {
    const char* typed;
    bool accepted;
    int64_t counterAfter;
  } cases[] = {
      {"A-7", false, 10000},    // exists: refused, not merged into it
      {"12,13", false, 10000},  // a comma would break the comma lists
      {"SPECIAL", true, 10000},
      {"10000", true, 10001},   // equals prefix + Number: the counter moves on
      {"10005", true, 10001},
  };
  // The cases share one business and run in order, so counterAfter builds up: typing 10000 moves
  // the counter to 10001, and 10005 leaves it there because it is not the number the counter stood
  // on.
  for (const auto& c : cases) {
    LInvoiceRecord invoice;
    invoice.SetString("Customer", "Acme");
    EXPECT_EQ(AssignRecordedInvoiceNumber(&m_profile, &invoice, c.typed), c.accepted) << c.typed;
    EXPECT_EQ(invoice.IsBound(), c.accepted) << c.typed;
    EXPECT_EQ(Counter("Invoice", "Number", 10000), c.counterAfter) << c.typed;
  }
  EXPECT_EQ(LTestReadFile(m_business + "/Invoices/A-7.dat"), "Customer=Other&Total=100");
  // A refused number must not leave an empty record file behind either.
  EXPECT_FALSE(LRecordExists(m_profile.m_invoices->Folder(), "12,13"));

  // A refused number leaves a record bound elsewhere (a draft being recorded) where it was.
  LInvoiceRecord draft;
  ASSERT_TRUE(AssignDraftNumber(&m_profile, LDocumentKind::kInvoice, &draft));
  draft.SetString("Total", "900");
  // The refusal comes while Total is set but not committed. Key, binding and the pending field
  // must all survive it, so that the commit below still writes 900 to DFT1.
  EXPECT_FALSE(AssignRecordedInvoiceNumber(&m_profile, &draft, "A-7"));
  EXPECT_STREQ(draft.Key(), "DFT1");
  ASSERT_TRUE(draft.Commit());
  LDataRecord back;
  ASSERT_TRUE(back.Load(m_profile.m_draftInvoices->Folder(), "DFT1"));
  EXPECT_EQ(back.GetInt64("Total", 0), 900);
  // Recorded under the next number, the draft's fields move to the new file.
  ASSERT_TRUE(AssignRecordedInvoiceNumber(&m_profile, &draft, nullptr));
  // The typed 10000 above was accepted and moved the counter on, so 10001 is the next number.
  EXPECT_STREQ(draft.Key(), "10001");
  ASSERT_TRUE(back.Load(m_profile.m_invoices->Folder(), "10001"));
  EXPECT_EQ(back.GetInt64("Total", 0), 900);
}

// No payment is saved between the calls, so the numbers can differ only if each call moves the
// counter itself: five calls give 10000 to 10004.
TEST_F(DocumentNumbersTest, ReceiptNumbersAreDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    LShortString number;
    ASSERT_TRUE(GetNextPaymentNumber(&m_profile, LDocumentKind::kCustomerPayment, number));
    EXPECT_TRUE(seen.insert(number.c_str()).second);
  }
  EXPECT_EQ(seen.count("10000"), 1u);
  EXPECT_EQ(seen.count("10004"), 1u);
}

// Two real processes number drafts and recorded invoices of one business at once.
TEST_F(DocumentNumbersTest, TwoProcessesNeverShareANumber) {
  const int kCount = 40;
  std::string outA = PathOf("a.txt"), outB = PathOf("b.txt");
  std::string helper = LTestHelperPath("document_numbering_peer");
  pid_t a = fork();
  if (a == 0) {
    execl(helper.c_str(), helper.c_str(), m_business.c_str(), "A", std::to_string(kCount).c_str(), outA.c_str(),
          (char*)nullptr);
    // Reached only if execl fails. _exit ends the child without running the test framework's exit
    // code in it, and 127 makes the status check in the parent fail.
    _exit(127);
  }
  pid_t b = fork();
  if (b == 0) {
    execl(helper.c_str(), helper.c_str(), m_business.c_str(), "B", std::to_string(kCount).c_str(), outB.c_str(),
          (char*)nullptr);
    _exit(127);
  }
  // Created after both forks, so neither peer can find it before the other has been forked.
  LTestWriteFile(m_business + "/go", "");
  int statusA = 0, statusB = 0;
  waitpid(a, &statusA, 0);
  waitpid(b, &statusB, 0);
  ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
  ASSERT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0);

  std::map<std::string, std::string> owner[2];  // draft and recorded keys -> peer
  for (const auto& [file, tag] : {std::pair{outA, "A"}, std::pair{outB, "B"}}) {
    std::istringstream lines(LTestReadFile(file));
    std::string kind, key;
    while (lines >> kind >> key) {
      auto& table = owner[kind == "draft" ? 0 : 1];
      // emplace refuses a key that is already in the map, whichever peer reported it first.
      EXPECT_TRUE(table.emplace(key, tag).second) << kind << " " << key << " handed out twice";
    }
  }
  // Both peers are asked for kCount numbers of each sort, so 80 distinct keys are expected per
  // table; a duplicate or a missing line lowers the size.
  ASSERT_EQ(owner[0].size(), 2u * kCount);
  ASSERT_EQ(owner[1].size(), 2u * kCount);
  // Every document is on file under its number, with the fields of the process that made it.
  const char* tables[] = {m_profile.m_draftInvoices->Folder(), m_profile.m_invoices->Folder()};
  // The order of tables matches the index of owner: 0 for drafts, 1 for recorded invoices.
  for (int t = 0; t < 2; ++t) {
    for (const auto& [key, tag] : owner[t]) {
      LDataRecord r;
      ASSERT_TRUE(r.Load(tables[t], key.c_str())) << key;
      LShortString peer;
      r.GetString("Peer", "", peer);
      EXPECT_EQ(std::string(peer.c_str()), tag) << key;
    }
  }
  // Both counters must end exactly 80 above their start, at 10080 and 81, so no step was lost and
  // no number was passed over.
  EXPECT_EQ(Counter("Invoice", "Number", 10000), 10000 + 2 * kCount);
  EXPECT_EQ(Counter("Invoice", "DraftNumber", 1), 1 + 2 * kCount);
}

}  // namespace
