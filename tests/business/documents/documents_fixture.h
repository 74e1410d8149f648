#pragma once
// Test support for the document link and deletion tests: the ledger test business opened as a
// context, with helpers that write raw record files and read fields back, and the books of one
// supplier's bills posted to the ledger.

#include <sys/stat.h>

#include <map>
#include <string>

#include "business/context/profile.h"
#include "business/documents/bill_links.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/scanning.h"
#include "tests/business/ledger/ledger_fixture.h"

class LDocumentsTest : public LLedgerTest {
 protected:
  void SetUp() override {
    LLedgerTest::SetUp();
    ASSERT_TRUE(m_profile.Open(Data()));
  }

  void Write(const char* table, const char* key, const std::string& text) {
    mkdir((m_business + "/" + table).c_str(), 0700);
    LTestWriteFile(m_business + "/" + table + "/" + key + ".dat", text);
  }
  bool Exists(const char* table, const char* key) { return LTestExists(m_business + "/" + table + "/" + key + ".dat"); }
  std::string Text(const char* table, const char* key, const char* field) {
    LShortString folder, value;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataRecord record;
    if (!record.Load(folder, key)) return "<none>";
    record.GetString(field, "", value);
    return value.c_str();
  }
  int64_t Number(const char* table, const char* key, const char* field) {
    return LParseInt64(Text(table, key, field).c_str());
  }

  // A recorded bill with its Purchases posting (expense debited, payables credited).
  void RecordBill(const char* number, const char* date, int64_t total, int64_t paid, const char* extra = "") {
    std::string reference = std::string("PRC") + number;
    Post(date, reference.c_str(), "6110", "2100", total, "Purchases");
    Write("Bills", number,
          std::string("Supplier=Acme&Date=") + date + "&Total=" + std::to_string(total) +
              "&AmountPaid=" + std::to_string(paid) + "&JournalTxnRef=" + reference + extra);
  }

  // What the payments of a table apply to each document, from their two parallel lists.
  std::map<std::string, int64_t> AppliedPerDocument(const char* table, const char* numbersField,
                                                    const char* amountsField) {
    std::map<std::string, int64_t> applied;
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LDataTableScan scan(folder);
    LLongString numbers, amounts;
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetLongString(numbersField, "", numbers);
      scan.Record().GetLongString(amountsField, "", amounts);
      LCsvFieldTokenizer n(numbers), a(amounts);
      for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) applied[n.Field()] += LParseInt64(a.Field());
    }
    return applied;
  }

  // A document's due date as a stored date.
  std::string DueDateText(const char* table, const char* number) {
    LShortString folder, text;
    EXPECT_TRUE(LOpenTable(folder, Data(), table, "ID"));
    LBillRecord record;  // every kind has the same due date
    EXPECT_TRUE(record.Load(folder, number));
    LFormatDate(record.GetDueDate(), text);
    return text.c_str();
  }

  LProfile m_profile;
};

