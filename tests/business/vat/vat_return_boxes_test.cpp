// The VAT return's sums over a ledger of many day files, which are read in parts at once: every
// line counted once, a bill counted once however many day files its reference runs through, and
// the failure reported the first one in the ledger reader's order.
#include "business/vat/vat_return_boxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "tests/business/ledger/ledger_fixture.h"

namespace {

using VatBoxFields = std::vector<std::pair<std::string, std::string>>;

class VatReturnBoxesTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    AddAccount("2200", "VAT collected", 2);
    AddAccount("1300", "VAT paid", 1);
    Put("Misc", "Tax", {{"TaxAccountPayable1", "VAT collected"}, {"TaxAccountPaid1", "VAT paid"}});
    Put("Suppliers", "S1", {{"Name", "Paris Paper"}, {"CountryCode", "FR"}});
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  void Put(const char* table, const std::string& key, const VatBoxFields& fields) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    record.Bind(folder, key.c_str());
    for (const auto& [name, value] : fields) record.SetString(name.c_str(), value.c_str());
    ASSERT_TRUE(record.Commit());
  }

  // The day file of date, holding these transactions in this order: (reference, journal, the
  // lines' accounts and amounts).
  struct DayTransaction {
    std::string reference, journal;
    std::vector<std::pair<const char*, int64_t>> lines;
  };
  void WriteDay(const std::string& date, const std::vector<DayTransaction>& transactions) {
    LShortString folder;
    ASSERT_TRUE(GetLedgerFolder(Data(), folder));
    LStringLongTemplate<char> text;
    for (const DayTransaction& t : transactions) {
      LLedgerTransaction txn(date.c_str(), t.reference.c_str(), t.journal.c_str());
      for (const auto& [account, amount] : t.lines) txn.AddLine(account, "line", amount, "clerk", "", "");
      for (LLedgerLine* line = txn.m_lines.First(); line; line = line->next) FormatLedgerLine(*line, text);
      txn.FreeLines();
    }
    LTestWriteFile(std::string(folder.c_str()) + "/" + date + ".csv", text.c_str());
  }

  static std::string DayOfYear(int day) {
    char date[32];
    snprintf(date, sizeof date, "2024-%02d-%02d", day / 28 + 1, day % 28 + 1);
    return date;
  }

  LProfile m_profile;
};

// 300 day files, each a receipt of reference B, a cash sale with its VAT and then the lines of one
// bill B. Read in order, the bill is counted at its first line and never again: from then on
// every line of reference B follows B's own, so B's receipt counts only in the first day file
// read. A share of the day files that forgot the reference counted before it would count B's
// bill and receipt again; a lost share would lose its sales.
TEST_F(VatReturnBoxesTest, EveryLineOfManyDayFilesCountsOnceAndABillOnceAcrossThem) {
  Put("Bills", "B", {{"Supplier", "Paris Paper"}, {"Total", "1200"}, {"TotalVatPaid", "200"}});
  int64_t sales = 0, vat = 0;
  for (int day = 0; day < 300; ++day) {
    const int64_t net = 1000 + day, tax = 100 + day;
    WriteDay(DayOfYear(day), {{"B", "Receipts", {{"2200", -7}, {"1110", 7}}},
                              {"CS" + std::to_string(day), "Receipts", {{"1110", net + tax}, {"4110", -net}, {"2200", -tax}}},
                              {"B", "Purchases", {{"6110", 1200}, {"2100", -1200}}}});
    sales += net;
    vat += tax;
  }
  LVatReturnSums sums;
  std::string problem;
  ASSERT_TRUE(LSumVatReturn(m_profile, "2024-01-01", "2024-12-31", &sums, &problem)) << problem;
  EXPECT_EQ(problem, "");
  EXPECT_EQ(sums.box1, vat + 7) << "B's receipt counts once, in the first day file read";
  EXPECT_EQ(sums.box6, sales);
  EXPECT_EQ(sums.box2, 200) << "the bill counts once";
  EXPECT_EQ(sums.box9, 1000);
  EXPECT_EQ(sums.box4, 0);
  EXPECT_EQ(sums.box7, 0);
  EXPECT_EQ(sums.box8, 0);

  // A period of part of the files counts the same way over its own.
  ASSERT_TRUE(LSumVatReturn(m_profile, "2024-04-01", "2024-04-28", &sums, &problem)) << problem;
  EXPECT_EQ(sums.box2, 200);
  EXPECT_EQ(sums.box1, (100 + 84 + 100 + 111) * 28 / 2 + 7);
}

// Every tenth day file holds a bill whose supplier is no record: the problem named is the bill of
// the first of them that the ledger reader meets, whichever share of the files it lies in.
TEST_F(VatReturnBoxesTest, TheFailureReportedIsTheFirstInTheReadersOrder) {
  std::set<std::string> unknown;
  for (int day = 0; day < 300; ++day) {
    std::vector<DayTransaction> transactions = {
        {"CS" + std::to_string(day), "Receipts", {{"1110", 110}, {"4110", -100}, {"2200", -10}}}};
    if (day % 10 == 5) {
      const std::string bill = "X" + std::to_string(day);
      Put("Bills", bill, {{"Supplier", "Nobody " + std::to_string(day)}, {"Total", "120"}, {"TotalVatPaid", "20"}});
      transactions.push_back({bill, "Purchases", {{"6110", 120}, {"2100", -120}}});
      unknown.insert(bill);
    }
    WriteDay(DayOfYear(day), transactions);
  }
  std::string first;
  LLedgerReader reader;
  for (bool more = reader.Open(Data(), "", ""); more && first.empty(); more = reader.Next())
    if (unknown.count(reader.Line().reference.c_str())) first = reader.Line().reference.c_str();
  ASSERT_FALSE(first.empty());
  LVatReturnSums sums;
  std::string problem;
  EXPECT_FALSE(LSumVatReturn(m_profile, "", "", &sums, &problem));
  EXPECT_EQ(problem, "The supplier \"Nobody " + first.substr(1) + "\" of bill " + first + " cannot be found.");
}

}  // namespace
