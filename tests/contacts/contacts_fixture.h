#pragma once
// Test support for the contacts tests: the documents test business (a small chart of accounts, the
// context open, raw record writes and field reads), a table's records with their whole texts, and
// a waiter that cancels on cue.

#include <map>
#include <string>
#include <vector>

#include "business/context/settings_records.h"

#include "foundation/threads/wait_handler.h"
#include "tests/business/documents/documents_fixture.h"
#include "tests/business/documents/stock_queue_peek.h"

class LContactsTest : public LDocumentsTest {
 protected:
  // Every record of the table as key -> its whole record text.
  std::map<std::string, std::string> Snapshot(const char* table) {
    std::map<std::string, std::string> out;
    LShortString folder;
    if (!LOpenTable(folder, Data(), table, "ID")) return out;
    LDataTableScan scan(folder);
    for (; scan.Record().IsBound(); scan.Next()) {
      LLongString text;
      LAppendRecordText(text, scan.Record());
      out[scan.Record().Key()] = text.c_str();
    }
    return out;
  }

  // Makes the business a client of a stock server (its documents queue their stock changes).
  void BecomeStockClient() {
    LShortString misc;
    ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
    LDataRecord options;
    options.Get(misc.c_str(), "Options");
    options.SetString("ClientEnabled", "1");
    ASSERT_TRUE(options.Commit());
  }
  std::map<std::string, double> TakeStockQueue() { return LTestTakeStockQueue(Data()); }
};

// A waiter that cancels from its n-th Idle question on (0: never) and never really waits.
class LCancellingWaiter : public LWaitHandler {
 public:
  explicit LCancellingWaiter(int cancelAt = 0) : m_cancelAt(cancelAt) {}
  bool Idle() override { return m_cancelAt > 0 && ++m_asked >= m_cancelAt; }
  int Sleep(unsigned) override { return Idle() ? 1 : 0; }
  int WaitForDescriptor(int, int) override { return 2; }
  int WaitForDescriptors(LDescriptorSet&, int) override { return 2; }
  int m_asked = 0;

 private:
  int m_cancelAt;
};
