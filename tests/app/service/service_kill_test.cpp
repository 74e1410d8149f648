// The real `quillmere -service` killed with SIGKILL again and again while ten web sessions record
// invoices of a stocked item and payments of them over loopback HTTP; after the last kill the
// program's own `-checkbooks` finds the books whole, the independent journal tool agrees with the
// accounts, and the item's stock is what the recorded invoices took from it.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "business/context/profile.h"
#include "business/setup/new_business.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/table_scan.h"
#include "tests/app/service_browser_fixture.h"
#include "tests/business/ledger/ledger_fixture.h"
#include "tests/support/web_client.h"
#include "tests/web/users/account_data.h"

namespace {

constexpr int kSessions = 10;
constexpr int kKills = 40;
constexpr int64_t kOpeningStock = 1000000;

// The value of the first input named name in page, empty when there is none.
std::string InputValue(const std::string& page, const std::string& name) {
  for (const std::string& start : {"name='" + name + "' id='" + name + "' value='", "name=" + name + " value='",
                                   "name=" + name + " id=" + name + " value='"}) {
    const size_t at = page.find(start);
    if (at != std::string::npos) return page.substr(at + start.size(), page.find('\'', at + start.size()) - at - start.size());
  }
  return "";
}

// One web user's session played over plain HTTP: log on, open a new invoice, record it with
// "Record and Pay", pay part of it on its pay page; again and again. A request the killed service does not answer starts
// the session again from the logon.
class LRecordingSession {
 public:
  // source: the session's own loopback address, as ten browsers on ten machines would have.
  LRecordingSession(const std::atomic<uint16_t>& port, std::string source, std::atomic<int>& answered,
                    std::condition_variable& changed)
      : m_port(port), m_source(std::move(source)), m_answered(answered), m_changed(changed) {}

  void Run(const std::atomic<bool>& stop) {
    while (!stop) {
      m_down = false;
      if (Round()) continue;
      // A session the service refused logs on again; while the service is down (killed, not yet
      // started again) the session polls for it.
      if (!m_down) {
        m_cookie.clear();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  int Invoices() const { return m_invoices; }
  int Payments() const { return m_payments; }
  // The start of the last reply that ended a round early, for a failure's message.
  std::string LastRefusal() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_refusal;
  }

 private:
  // One request on a new connection; the reply, or empty when nothing answered.
  std::string Ask(const std::string& method, const std::string& path, const std::string& body = "") {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!m_cookie.empty()) request += "Cookie: " + m_cookie + "\r\n";
    if (method == "POST")
      request += "Origin: http://127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 std::to_string(body.size()) + "\r\n";
    const std::string reply = LTestExchange(m_port, request + "\r\n" + body, 10000, m_source.c_str());
    if (reply.empty()) {
      m_down = true;
    } else {
      ++m_answered;
      m_changed.notify_all();
    }
    return reply;
  }

  bool Refused(const std::string& reply) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!reply.empty()) m_refusal = reply.substr(0, 3000);
    return false;
  }

  bool LogOn() {
    const std::string reply = LTestSubmitLogon(m_port, "101=user%40example.com&102=secret1-long", m_source.c_str());
    m_down = reply.empty();
    m_cookie = LTestSetCookie(reply, "quillmere_sess");
    if (m_cookie.empty()) return Refused(reply);
    const std::string form = Ask("GET", "/changepassword");
    m_token = InputValue(form, "csrftoken");
    return !m_token.empty() || Refused(form);
  }

  bool Round() {
    if (m_cookie.empty() && !LogOn()) return false;
    const std::string form = Ask("GET", "/invoiceprop");
    const std::string draft = InputValue(form, "id");
    if (draft.empty()) return Refused(form);
    LShortString today;
    LFormatDate(time(nullptr), today);
    const std::string fields = "id=" + draft + "&109=Acme&213=" + today.c_str() +
                               "&115=1%24Pay+in+Days&117=30&138=0&123=0%24Default&iRowLength=1&iDiscountFixed=-2" +
                               "&400=3&401=BOLT&402=Bolt&403=%2410.00&404=0%25&405=0%24Default&submit=Record+and+Pay" +
                               "&csrftoken=" + m_token;
    const std::string recorded = Ask("POST", "/invoiceprop", fields);
    // "Record and Pay" goes on to the invoice's pay page.
    const size_t at = recorded.find("invoicepay?id=");
    if (at == std::string::npos) return Refused(recorded);
    ++m_invoices;
    const std::string number = recorded.substr(at + 14, recorded.find_first_of("'&\"", at + 14) - at - 14);
    const std::string payKey = InputValue(Ask("GET", "/invoicepay?id=" + number), "paykey");
    if (payKey.empty()) return Refused("pay form of " + number);
    const std::string paid = Ask("POST", "/invoicepay",
                                 "id=" + number + "&paykey=" + payKey + "&1000=12.00&rbg20=2002&2101=812&submit=Receive" +
                                     "&csrftoken=" + m_token);
    if (paid.find("invoicelist") == std::string::npos) return Refused(paid);
    ++m_payments;
    return true;
  }

  const std::atomic<uint16_t>& m_port;
  const std::string m_source;
  std::atomic<int>& m_answered;
  std::condition_variable& m_changed;
  std::string m_cookie, m_token;
  int m_invoices = 0, m_payments = 0;
  bool m_down = false;  // the last request found no service
  mutable std::mutex m_mutex;
  std::string m_refusal;
};

class ServiceKillTest : public LServiceBrowserTest {
 protected:
  void SetUpBusiness() {
    AddWebUser("user@example.com", kLPrivUser);
    LInstallBusinessSetUp();
    LProfile profile;
    ASSERT_TRUE(profile.Open(""));
    for (auto [account, description, type] :
         {std::tuple{"1110", "Bank", 1}, {"1210", "Accounts Receivable", 1}, {"4110", "Sales", 4}})
      LTestAddAccount(shared.c_str(), account, description, type);
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetInt64("Balance", 0);
    ASSERT_TRUE(customer.Commit());
    LShortString items;
    ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
    LDataRecord item;
    item.Bind(items, "BOLT");
    item.SetString("Description", "Bolt");
    item.SetInt64("Value", 1000);
    item.SetString("ManageInventory", "1");
    item.SetInt64("Quantity", kOpeningStock);
    ASSERT_TRUE(item.Commit());
  }
};

TEST_F(ServiceKillTest, KilledWhileTenSessionsRecordInvoicesAndPaymentsTheBooksStayWhole) {
  ASSERT_NO_FATAL_FAILURE(SetUpBusiness());
  const uint16_t freePort = LTestFreePort();
  Set("WebServer", "Enabled", "1");
  Set("WebServer", "Port", std::to_string(freePort));
  Set("Service", "Delay", "0");
  std::atomic<uint16_t> port{freePort};
  std::atomic<int> answered{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::unique_ptr<LRecordingSession>> sessions;
  std::vector<std::thread> threads;
  // The sessions end with the test, also when an assertion ends it early.
  struct Joiner {
    std::atomic<bool>& stop;
    std::vector<std::thread>& threads;
    ~Joiner() {
      stop = true;
      for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
    }
  } joiner{stop, threads};
  for (int i = 0; i < kSessions; ++i) {
    sessions.push_back(
        std::make_unique<LRecordingSession>(port, "127.0.0." + std::to_string(2 + i), answered, changed));
    // The thread holds its own session, not a place in the vector, which moves as it grows.
    LRecordingSession* session = sessions.back().get();
    threads.emplace_back([&stop, session] { session->Run(stop); });
  }
  // Each run of the service answers a different number of requests before it is killed, so the
  // kills fall at many places of a recording.
  for (int kill = 0; kill < kKills; ++kill) {
    Start(m_service, {"-service"});
    ASSERT_TRUE(m_service.ReadUntil("Web access answers", 60000)) << m_service.text;
    const int until = answered + 10 + (kill * 37) % 41;
    {
      std::unique_lock<std::mutex> hold(mutex);
      ASSERT_TRUE(changed.wait_for(hold, std::chrono::seconds(60), [&] { return answered >= until; }))
          << "the sessions stopped getting answers; the last refusal: " << sessions[0]->LastRefusal();
    }
    m_service.Signal(SIGKILL);
    m_service.Wait();
    m_service.pid = 0;
  }
  stop = true;
  for (std::thread& thread : threads) thread.join();
  int invoices = 0, payments = 0;
  for (const auto& session : sessions) {
    invoices += session->Invoices();
    payments += session->Payments();
  }
  std::string refusals;
  for (const auto& session : sessions) refusals += session->LastRefusal().substr(0, 600) + "\n----\n";
  EXPECT_GT(invoices, kKills / 2) << refusals;
  EXPECT_GT(payments, kKills / 2) << refusals;
  RecordProperty("invoices", invoices);
  RecordProperty("payments", payments);

  // The first opening completes or undoes what the last kill left, and finds nothing broken.
  std::string said;
  EXPECT_EQ(Run({"-checkbooks"}, &said), 0) << said;
  EXPECT_NE(said.find("are whole"), std::string::npos) << said;
  LProfile profile;
  ASSERT_TRUE(profile.Open(""));
  ExpectBooksAgree(profile);
  // Three bolts left the stock with every recorded invoice, and with nothing else.
  int64_t sold = 0;
  int recorded = 0;
  LDataTableScan scan(profile.m_invoices->Folder());
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    ++recorded;
    sold += 3;
  }
  EXPECT_GE(recorded, invoices);
  LShortString items;
  ASSERT_TRUE(profile.m_dataStore->OpenTable(items, "Items"));
  LDataRecord item;
  ASSERT_TRUE(item.Load(items, "BOLT"));
  EXPECT_EQ(item.GetDouble("Quantity"), double(kOpeningStock - sold));
}

}  // namespace
