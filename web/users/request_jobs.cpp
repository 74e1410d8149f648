// The job threads of web requests: the invoice search and the recurring runs.
#include "web/users/request_jobs.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/recurring_runs.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/recurring/recurrence_schedule.h"
#include "contacts/customers.h"
#include "web/pages/page_helpers.h"
#include "web/server/web_request.h"
#include "web/users/web_accounts.h"

namespace {

constexpr int kJobSendMs = 9000;

void SendText(LWebRequest& request, const std::string& text) {
  request.SetKeepAlive(false);
  LLongString head;
  head.AppendFormat("HTTP/1.1 200 OK\r\nContent-Length: %zu\r\nCache-Control: no-store\r\n", text.size() + 1);
  request.TakeReplyHeaders(head);
  head.Append("Content-Type: text/plain; charset=utf-8\r\n\r\n ");
  head.Append(text.c_str());
  (void)request.Send(head.c_str(), head.Length(), kJobSendMs);
}

// The common frame (the registry has checked the session and its access): the session's
// business, then the job on a thread of its own, waited for. An empty cust answers an empty text.
void RunJob(LWebRequest& request, const std::function<void(LProfile&, const std::string&)>& job) {
  std::string cust = request.Param("cust");
  LProfile profile;
  if (cust.empty() || !profile.Open(request.Session().GetValue("profile"))) {
    SendText(request, "");
    return;
  }
  std::thread worker([&] { job(profile, cust); });
  worker.join();
}

}  // namespace

void HandleSearchInvoices(LWebRequest& request) {
  RunJob(request, [&request](LProfile& profile, const std::string& customer) {
    // One answer, one line per invoice: the recorded invoices first, then the drafts (never a
    // form's working draft).
    std::string lines;
    std::vector<LCustomerInvoiceRow> invoices;
    (void)ListCustomerInvoices(nullptr, profile, customer.c_str(), invoices);
    LShortString total;
    for (const LCustomerInvoiceRow& invoice : invoices) {
      if (invoice.workingDraft) continue;
      profile.FormatMoney(invoice.total, total, " ");
      if (!lines.empty()) lines += "\r\n";
      lines += std::string("date=") + invoice.date.c_str() + "&invoice=" + invoice.number.c_str() +
               "&sp=" + invoice.salesPerson.c_str() + "&amount=" + total.c_str();
    }
    SendText(request, lines);
  });
}

namespace {

// The most schedules one run request names.
constexpr int kMaxSchedulesPerRequest = 10000;
std::atomic<int> g_maxRunsPerRequest{kLDefaultRecurringRunsPerRequest};

// Runs every posted schedule ("ref0", "ref1", ...) for each date due at the time the run began, each
// date once: the step is told the date it is for and, under the schedule's lock, makes nothing when
// the schedule on file has moved past it (another request ran it first). A schedule stops at the
// first step that makes nothing or whose next date does not move on. The number of documents made.
template <typename Record>
int RunSchedules(LWebRequest& request, LProfile& profile, LDocumentKind kind, const char* table,
                 const std::string& countText) {
  const LTime started = static_cast<LTime>(time(nullptr));
  const int count = static_cast<int>(strtol(countText.c_str(), nullptr, 10));
  const int limit = g_maxRunsPerRequest.load();
  int made = 0, runs = 0;
  for (int i = 0; i < count && i < kMaxSchedulesPerRequest && runs < limit; ++i) {
    const std::string key = request.Param(("ref" + std::to_string(i)).c_str(), "0");
    auto nextDate = [&](LTime* next) {
      Record schedule;
      if (!schedule.Load(table, key.c_str())) return false;
      *next = LNextRecurrenceDate(schedule);
      return true;
    };
    LTime next = 0;
    if (!nextDate(&next)) continue;
    while (next <= started && runs < limit) {
      ++runs;
      LShortString date, number;
      LFormatDate(next, date);
      const LRecurringRun result = RunRecurringByNumber(kind, profile, key.c_str(), date.c_str(), number);
      if (LRecurringRunMadeDocument(result)) ++made;
      if (result != LRecurringRun::kCreated && result != LRecurringRun::kAdvanced) break;
      LTime after = 0;
      if (!nextDate(&after) || after <= next) break;
      next = after;
    }
  }
  return made;
}

}  // namespace

void LSetRecurringRunsPerRequest(int runs) { g_maxRunsPerRequest = runs > 0 ? runs : kLDefaultRecurringRunsPerRequest; }

void HandleRunRecurring(LDocumentKind kind, LWebRequest& request) {
  RunJob(request, [&request, kind](LProfile& profile, const std::string& cust) {
    if (kind == LDocumentKind::kInvoice) {
      const int made = RunSchedules<LInvoiceRecord>(request, profile, kind, profile.m_recurringInvoices->Folder(), cust);
      if (made == 0) return SendText(request, "No recurring invoices are due to be recorded.");
      return SendText(request, "Generated " + std::to_string(made) + " recurring invoice(s) successfully.");
    }
    const int made = RunSchedules<LOrderRecord>(request, profile, kind, profile.m_recurringOrders->Folder(), cust);
    SendText(request, "Generated " + std::to_string(made) + " recurring Order(s) successfully.");
  });
}
