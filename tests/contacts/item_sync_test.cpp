// Client-mode stock synchronisation against a stand-in link server (tests/contacts/link_server.py)
// speaking the two request paths with their exact replies, and misbehaving on demand.

#include "contacts/item_sync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "business/documents/client_stock_queue.h"
#include "foundation/threads/wait_handler.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "tests/business/documents/stock_queue_peek.h"
#include "tests/helpers/crash_at_call.h"
#include "tests/support/net_peers.h"

namespace {

int64_t g_now = 0;
int64_t TestClock() { return g_now; }

class ItemSyncTest : public LSalesDocumentsTest {
 protected:
  void SetUp() override {
    LSalesDocumentsTest::SetUp();
    m_ready = Folder() + "/ready";
    m_log = Folder() + "/requests.log";
    m_control = Folder() + "/control";
    m_list = Folder() + "/list.csv";
    ASSERT_TRUE(m_server.Start({"/usr/bin/python3", std::string(QM_SOURCE_DIR) + "/tests/contacts/link_server.py",
                                m_ready, m_log, m_control},
                               Folder() + "/python.log"));
    for (int i = 0; i < 500 && access(m_ready.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_port = std::stoi(LTestReadFile(m_ready));
    SetMisc("Options", "ClientEnabled", "1");
    SetMisc("Options", "ServerAddress", "127.0.0.1");
    SetMisc("Options", "ServerPort", std::to_string(m_port).c_str());
    SetMisc("Options", "ClientLocation", "Back shop");
    ASSERT_TRUE(LSetClientAuthKey(m_profile, "s3cret&key"));
    g_now = 1'800'000'000;
    m_state.business = &m_profile;
    m_state.now = TestClock;
    m_state.lineMs = 2000;
    m_state.replyMs = 2000;
  }

  void Control(const std::string& text) { LTestWriteFile(m_control, text + "\nlist=" + m_list + "\n"); }
  // The requests the server saw since the last call.
  std::vector<std::string> Requests() {
    std::vector<std::string> lines;
    std::string text = LTestReadFile(m_log);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    unlink(m_log.c_str());
    return lines;
  }
  std::map<std::string, double> Queue() {
    std::map<std::string, double> queued;
    LShortString folder;
    EXPECT_TRUE(LOpenTable(folder, Data(), "SyncItems", "ID"));
    LDataRecord record;
    std::vector<std::pair<std::string, double>> changes;
    for (LDataRecordIterator scan(folder.c_str(), &record); record.IsBound(); scan.Next(&record)) {
      LReadClientStockChanges(record, changes);
      for (const auto& [code, qty] : changes) queued[code] += qty;
    }
    return queued;
  }
  // A queue record as the first form wrote them, one change of {Name, Qty}.
  void WriteFirstFormRecord(const char* code, double qty) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), "SyncItems", "ID"));
    LDataRecord record;
    record.Bind(folder.c_str(), "900");
    record.SetString("Name", code);
    record.SetDouble("Qty", qty);
    ASSERT_TRUE(record.Commit());
  }
  // A queue record holding the changes of several items, {Count, Name1, Qty1, ...}.
  void WriteRecordOfItems(const std::vector<std::pair<std::string, double>>& changes) {
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), "SyncItems", "ID"));
    LDataRecord record;
    record.Bind(folder.c_str(), "901");
    LTestWriteCombinedStockRecord(record, changes);
    ASSERT_TRUE(record.Commit());
  }
  std::string Cycle(bool woken = false) {
    LLongString notice;
    EXPECT_TRUE(RunItemSyncCycle(&m_waiter, m_state, woken, notice));
    return notice.c_str();
  }

  LTestPeerProcess m_server;
  std::string m_ready, m_log, m_control, m_list;
  int m_port = 0;
  LItemSyncState m_state;
  LBlockingWaitHandler m_waiter;
};

TEST_F(ItemSyncTest, QueuedChangesAreSummedSentOnceAndTakenOffTheQueue) {
  Control("quantity=ok\nsync=nonew");
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", 2));
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", -5));
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "GADGET", 1));
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "GADGET", -1));
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "BOLT/../X", 1));
  EXPECT_EQ(Cycle(), "");
  std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 3u) << ::testing::PrintToString(requests);
  EXPECT_EQ(requests[2], "/link-sync?auth=s3cret%26key&loc=Back%20shop");
  // One request per item with its sum, in any order; the zero sum is dropped without one; the key
  // and every value are escaped.
  requests.pop_back();
  std::sort(requests.begin(), requests.end());
  EXPECT_EQ(requests, (std::vector<std::string>{
                          "/link-quantitychange?auth=s3cret%26key&item=BOLT%2F..%2FX&loc=Back%20shop&qty=1.000000",
                          "/link-quantitychange?auth=s3cret%26key&item=WIDGET&loc=Back%20shop&qty=-3.000000"}));
  EXPECT_TRUE(Queue().empty());
  // The key is kept enciphered.
  EXPECT_EQ(Field("Misc", "Options", "ClientAuthKey").find("s3cret"), std::string::npos);

  // A server that keeps no counts empties the queue on its first answer.
  Control("quantity=notsupported\nsync=nonew");
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", 4));
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "GADGET", 1));
  g_now += 3600;
  EXPECT_EQ(Cycle(), "");
  EXPECT_EQ(Requests().size(), 2u);
  EXPECT_TRUE(Queue().empty());

  // An unknown item counts as delivered; a wrong answer keeps the rest queued, summed.
  Control("quantity=invalid\nsync=nonew");
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "GONE", 4));
  g_now += 3600;
  EXPECT_EQ(Cycle(), "");
  EXPECT_TRUE(Queue().empty());
  Control("quantity=wrong\nsync=nonew");
  for (double q : {1.0, 2.0, 3.0}) ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", q));
  g_now += 3600;
  EXPECT_EQ(Cycle(), "Server busy, try later\n");
  EXPECT_EQ(Queue(), (std::map<std::string, double>{{"WIDGET", 6}}));
  EXPECT_EQ(Count("SyncItems"), 1u);
}

TEST_F(ItemSyncTest, AnUnreachableServerKeepsTheQueueAndSaysSoOnce) {
  m_server.Stop();
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", 2));
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", 3));
  const std::string unable = "Unable to connect to 127.0.0.1 through port " + std::to_string(m_port) + ".";
  EXPECT_EQ(Cycle(), unable);
  EXPECT_EQ(Queue(), (std::map<std::string, double>{{"WIDGET", 5}}));
  EXPECT_EQ(Count("SyncItems"), 1u);
  // An address made to add request lines reaches nobody and sends nothing.
  SetMisc("Options", "ServerAddress", "127.0.0.1/x HTTP/1.0\r\nHost: elsewhere");
  EXPECT_NE(Cycle().find("Unable to connect to 127.0.0.1/x"), std::string::npos);
  EXPECT_EQ(Queue(), (std::map<std::string, double>{{"WIDGET", 5}}));
}

TEST_F(ItemSyncTest, TheListIsAskedForWholeOnceADayAndOtherwiseSinceTheLastDownload) {
  LTestWriteFile(m_list, "\"WIDGET\",\"4.00\",\"10.00\",\"Widget, blue\",\"25\",\"0\",\"30\",\"5\"\n"
                    "NEWONE,1.50,3.25,New one,7,1,,\n");
  SetItemField("GADGET", "Sync", "1");  // made by an earlier synchronisation, no longer listed
  Control("sync=list");
  EXPECT_EQ(Cycle(), "");
  EXPECT_EQ(Requests(), std::vector<std::string>{"/link-sync?auth=s3cret%26key&loc=Back%20shop"});
  EXPECT_EQ(Stock("WIDGET"), 25);
  EXPECT_EQ(Field("Items", "WIDGET", "Cost"), "400");
  EXPECT_EQ(Field("Items", "WIDGET", "Value"), "1000");
  EXPECT_EQ(Field("Items", "WIDGET", "Description"), "Widget, blue");
  EXPECT_EQ(Field("Items", "WIDGET", "Sync"), "<absent>");  // not made by the synchronisation
  EXPECT_EQ(Field("Items", "NEWONE", "Sync"), "1");
  EXPECT_EQ(Field("Items", "NEWONE", "TaxRate"), "1");
  EXPECT_EQ(Field("Items", "NEWONE", "IdealQuantity"), "<absent>");
  EXPECT_EQ(Field("Items", "GADGET", "Description"), "<none>");

  g_now += 600;  // ten minutes: nothing asked
  EXPECT_EQ(Cycle(), "");
  EXPECT_TRUE(Requests().empty());
  g_now += 600;  // twenty minutes after the last download
  LTestWriteFile(m_list, "NEWONE,1.50,3.25,New one,9,1,,\n");
  EXPECT_EQ(Cycle(), "");
  EXPECT_EQ(Requests(), std::vector<std::string>{"/link-sync?auth=s3cret%26key&sinceseconds=1201&loc=Back%20shop"});
  EXPECT_EQ(Stock("NEWONE"), 9);
  EXPECT_EQ(Stock("WIDGET"), 25);  // a list of changes deletes nothing

  g_now += 25 * 3600;  // past a day: the whole list again, and what it leaves out is deleted
  AddItem("MINE", "Made here", "3");
  Control("sync=list\nlength=0");
  EXPECT_EQ(Cycle(), "");
  EXPECT_EQ(Requests(), std::vector<std::string>{"/link-sync?auth=s3cret%26key&loc=Back%20shop"});
  EXPECT_EQ(Field("Items", "WIDGET", "Description"), "Widget, blue");  // kept: not made by a sync
  EXPECT_EQ(Stock("MINE"), 3);
  EXPECT_EQ(Stock("NEWONE"), 9);

  Control("sync=nonew");
  g_now += 3600;
  EXPECT_EQ(Cycle(), "");
  EXPECT_EQ(Stock("NEWONE"), 9);
}

TEST_F(ItemSyncTest, ACutOrDamagedListChangesNothingAndSaysSo) {
  SetItemField("GADGET", "Sync", "1");
  const std::string good = "WIDGET,4.00,10.00,Widget,25,0,,\n";
  const std::string longCode(10000, 'A');
  const struct {
    const char* name;
    std::string control;
    std::string list;
    const char* error;
  } cases[] = {
      {"length announced, half sent", "sync=cut", good + good + good, "File download failed."},
      {"closed inside the last line", "sync=cutline\nlength=0", good + "NEWONE,1,2,New,5,0,,\n", "incomplete"},
      {"five fields", "sync=list", good + "NEWONE,1,2,New,5\n", "Line 2"},
      {"nine fields", "sync=list", good + "NEWONE,1,2,New,5,0,1,2,3\n", "Line 2"},
      {"a code with a path", "sync=list", "../../Misc/Options,1,2,x,5,0,,\n", "Line 1"},
      {"a code with a control byte", "sync=list", "A\x01" "B,1,2,x,5,0,,\n", "Line 1"},
      {"a code of 10 KB", "sync=list", longCode + ",1,2,x,5,0,,\n", "Line 1"},
      {"a quantity that is no number", "sync=list", "NEWONE,1,2,x,nan,0,,\n", "Line 1"},
      {"a quantity of 1e308", "sync=list", "NEWONE,1,2,x,1e308,0,,\n", "Line 1"},
      {"a price that is no amount", "sync=list", "NEWONE,1-2,2,x,5,0,,\n", "Line 1"},
      {"a wrong reply", "sync=wrong", good, "Access denied for this location"},
      {"no reply at all", "sync=silent", good, "Server failed to respond"},
      {"a list beyond the size taken", "sync=list", std::string(3000, '\n') + good, "larger than"},
  };
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", 2));
  Control("quantity=wrong");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LTestWriteFile(m_list, c.list);
    Control("quantity=wrong\n" + c.control);
    m_state.lastFullDownload = 0;
    m_state.maxListBytes = strcmp(c.error, "larger than") == 0 ? 2000 : 256u << 20;
    const std::string notice = Cycle();
    EXPECT_NE(notice.find("Server busy, try later\n"), std::string::npos) << notice;
    EXPECT_NE(notice.find(c.error), std::string::npos) << notice;
    EXPECT_EQ(Stock("WIDGET"), 10);
    EXPECT_EQ(Stock("GADGET"), 4);  // a full list that failed deletes nothing
    EXPECT_EQ(Field("Items", "NEWONE", "Name"), "<none>");
    EXPECT_EQ(Queue(), (std::map<std::string, double>{{"WIDGET", 2}}));
  }
  // No downloaded file is left behind in the business folder.
  for (const auto& entry : std::filesystem::directory_iterator(Data()))
    EXPECT_EQ(entry.path().filename().string().find("itemsync"), std::string::npos) << entry.path();
}

// Another process records invoices while cycles run here: every change reaches the server once
// or is still queued, none twice, none lost.
TEST_F(ItemSyncTest, ChangesRecordedByAnotherProcessDuringCyclesAreSentOnce) {
  Control("quantity=ok\nsync=nonew");
  const std::string helper = LTestHelperPath("books_crasher");
  constexpr int kInvoices = 12;
  std::thread other([&] {
    for (int i = 0; i < kInvoices; ++i) EXPECT_EQ(LTestRun({helper, Data(), "invoice", "999999", "kill"}), 0);
  });
  double sent = 0;
  auto take = [&] {
    for (const std::string& r : Requests())
      if (r.find("item=WIDGET") != std::string::npos) sent += std::stod(r.substr(r.find("&qty=") + 5));
  };
  for (int i = 0; i < 40; ++i) {
    g_now += 3600;
    EXPECT_EQ(Cycle(true), "");
    take();
  }
  other.join();
  g_now += 3600;
  EXPECT_EQ(Cycle(true), "");
  take();
  EXPECT_EQ(sent, -2.0 * kInvoices);
  EXPECT_TRUE(Queue().empty());
  EXPECT_EQ(Stock("WIDGET"), 10 - 2 * kInvoices);
}

// A cycle stopped at each write, rename, link, unlink and sync of the store, in a second process,
// then a whole cycle: no change is ever lost, and a change is sent again only when the stop came
// between the server's answer and the removal of what it answered for (no protocol could tell the
// server's count from its answer alone).
TEST_F(ItemSyncTest, ACycleStoppedAtAnyCallLosesNoChange) {
  Control("quantity=ok\nsync=nonew");
  const std::map<std::string, double> queued{{"WIDGET", -3}, {"GADGET", 2}, {"BOLT", 7}};
  // A record of three items' changes, records of one item each, and one written directly.
  WriteRecordOfItems({{"WIDGET", -1}, {"GADGET", 1}, {"BOLT", 3}});
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "WIDGET", -2));
  ASSERT_TRUE(LSaveClientStockRecord(m_profile, "GADGET", 1));
  WriteFirstFormRecord("BOLT", 4);
  const std::string pristine = Folder() + "/pristine";
  ASSERT_EQ(LTestRun({"cp", "-a", Data(), pristine}), 0);
  const std::string helper = LTestHelperPath("books_crasher");
  // What the server was sent per item.
  auto sent = [&] {
    std::map<std::string, double> total;
    for (const std::string& r : Requests()) {
      const size_t item = r.find("&item="), loc = r.find("&loc="), qty = r.find("&qty=");
      if (item == std::string::npos) continue;
      total[r.substr(item + 6, loc - item - 6)] += std::stod(r.substr(qty + 5));
    }
    return total;
  };
  std::string out;
  ASSERT_EQ(LTestRun({helper, Data(), "stocksync", "999999", "kill"}, &out), 0) << out;
  const long points = std::atol(out.c_str());
  EXPECT_EQ(sent(), queued);
  int repeated = 0;
  const long stride = (points + 39) / 40;  // at most 40 runs
  for (long at = 1; at <= points; at += stride) {
    SCOPED_TRACE("stopped at call " + std::to_string(at) + " of " + std::to_string(points));
    LTestRemoveTree(Data());
    ASSERT_EQ(LTestRun({"cp", "-a", pristine, Data()}), 0);
    ASSERT_EQ(LTestRun({helper, Data(), "stocksync", std::to_string(at), "kill"}), kLCrashExitStatus);
    ASSERT_EQ(LTestRun({helper, Data(), "stocksync", "999999", "kill"}, &out), 0) << out;
    std::map<std::string, double> total = sent();
    int twice = 0;
    for (const auto& [code, qty] : queued) {
      if (total[code] == qty) continue;
      EXPECT_EQ(total[code], 2 * qty) << code;  // never lost, never a part of it
      ++twice;
    }
    EXPECT_LE(twice, 1);
    repeated += twice;
    LProfile reopened;
    ASSERT_TRUE(reopened.Open(Data()));
    LShortString folder;
    ASSERT_TRUE(LOpenTable(folder, Data(), "SyncItems", "ID"));
    LDataTableScan left(folder.c_str());
    EXPECT_FALSE(left.Record().IsBound());
  }
  // Only the three windows between an answer and its removal repeat a change.
  EXPECT_LE(repeated, 3 * 3) << points << " points";
}

}  // namespace
