// The document item table of the web pages on a business with 10,000 items, with nginx as the
// peer serving the same page bytes as a file:
//
//   - the invoice edit page of a draft with 20 lines for a logged-on session: time to the last
//     byte (sequential requests) and Chromium's DOMContentLoaded;
//   - the totals request over 20 lines (ab, 2 at once): p99;
//   - reading and checking 200 posted rows into document lines, in the process;
//   - recording an invoice of 20 lines from the web form (the post of "Record" after the page
//     was opened): median and p99, against RecordInvoice called in the process with the same
//     values.
//
// Figures are medians unless named; ratios are ours over the peer's (nginx, or the direct call).
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_web.h"
#include "business/context/profile.h"
#include "business/documents/invoice_recording.h"
#include "foundation/files/data_folders.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/string_map.h"
#include "tests/support/web_client.h"
#include "web/pages/invoice_edit.h"
#include "web/pages/item_table.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"

namespace {

// The check for "ITEM9999" on the edit page and the "10,000" in the printed scan label are
// literals, so they must change with this number. It must also stay above 4009, the highest item
// that the recorded lines refer to (19 * 211).
constexpr int kItems = 10000;
// The edit page check looks for the literal value '20' in iRowLength, so it must change with this
// number.
constexpr int kLines = 20;
constexpr int kRecordings = 200;

// Takes its own copy of the samples, so the caller's vector keeps its order and can be used again,
// as the recording figures are for their p99.
double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Writes one row of a table in the shared folder under the given key. Any failure ends the
// process, since every figure depends on this data being there.
void Record(const char* table, const std::string& key, const std::vector<std::pair<const char*, std::string>>& fields) {
  LShortString folder;
  if (!LOpenTable(folder, LGetSharedFolderCached(), table, "ID")) exit(1);
  LDataRecord record;
  record.Get(folder.c_str(), key.c_str());
  for (const auto& [name, value] : fields) record.SetString(name, value.c_str());
  if (!record.Commit()) exit(1);
}

// Fills the empty business with settings, tax rates, items, one customer and accounts, then saves
// the draft whose edit page is measured. Returns the draft's number, which main puts into the
// page's address. The items must be there before the draft, because its lines name them.
std::string MakeBusiness() {
  Record("Misc", "Company", {{"Name", "Bench Books"}});
  Record("Misc", "Options", {{"Init", "1"}, {"DontShowDiscountColumn", "0"}});
  Record("Misc", "Tax", {{"TaxSystem", "2"}, {"DefaultRate", "1"}, {"TaxName1", "VAT"}, {"TaxRate1", "20.000000/0.000000/0"},
                         {"TaxName2", "Reduced"}, {"TaxRate2", "5.000000/0.000000/0"}});
  // Items run from ITEM0 to ITEM9999 with values 100 to 10099. The "&" in each description makes
  // the page and the posted form deal with a character that needs escaping.
  for (int i = 0; i < kItems; ++i)
    Record("Items", "ITEM" + std::to_string(i),
           {{"Description", "Item number " + std::to_string(i) + " & co"}, {"Value", std::to_string(100 + i)}});
  Record("Customers", "Acme", {{"Balance", "0"}});
  // The accounts an invoice posts to.
  for (const auto& [number, description, type] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"1110", "Bank", "1"}, {"1210", "Accounts Receivable", "1"}, {"2410", "Sales Tax Collected", "2"},
           {"4110", "Sales", "4"}, {"4210", "Freight Collected", "4"}})
    Record("Accounts", number, {{"Description", description}, {"Type", type}, {"Header", "0"}, {"Cash", "0"}});
  LProfile profile;
  LInvoiceValues values;
  values.customer = "Acme";
  values.date = "2026-12-01";
  // Quantities cycle through 1 to 4 and the codes step by 37, from ITEM0 to ITEM703, so no item
  // repeats and each one exists in the catalogue.
  for (int i = 0; i < kLines; ++i) {
    LInvoiceLine line;
    line.quantity = std::to_string(1 + i % 4).c_str();
    line.code = ("ITEM" + std::to_string(i * 37)).c_str();
    line.description.Assign(("Item number " + std::to_string(i * 37)).c_str());
    line.unitPrice = "12.50";
    line.taxName = i % 2 ? "Default" : "Reduced";
    values.lines.push_back(line);
  }
  LInvoiceResult result;
  if (!SaveInvoiceAsDraft(profile, values, result).IsSaved()) exit(1);
  return result.number.c_str();
}

std::string Exchange(uint16_t port, const std::string& request) { return LTestExchange(port, request, 20000); }

// Returns the text between two markers, or an empty string when the first is absent. With
// "value='7'", before "value='" and after "'", the match is at 0, the text starts at 7 and the
// result is "7". When the closing marker is absent the length becomes huge and substr stops at the
// end of the text.
std::string Between(const std::string& text, const std::string& before, const char* after) {
  const size_t at = text.find(before);
  if (at == std::string::npos) return "";
  const size_t from = at + before.size();
  return text.substr(from, text.find(after, from) - from);
}

// The 20 lines of the recorded invoices, as plain values and as the posted rows of the form.
std::vector<LInvoiceLine> RecordedLines() {
  // The web form and the direct call both take their lines from here, so the two timings compare
  // the same invoice.
  std::vector<LInvoiceLine> lines;
  for (int i = 0; i < kLines; ++i) {
    LInvoiceLine line;
    line.quantity = std::to_string(1 + i % 3).c_str();
    line.code = ("ITEM" + std::to_string(i * 211)).c_str();
    // Must equal the description MakeBusiness stored for the item, including " & co".
    line.description.Assign(("Item number " + std::to_string(i * 211) + " & co").c_str());
    line.unitPrice = "$12.50";
    line.discount = "0";
    line.taxName = i % 2 ? "Default" : "Reduced";
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int main() {
  // Raised before the server and the child processes start, because children inherit the limit.
  struct rlimit files = {16384, 16384};
  setrlimit(RLIMIT_NOFILE, &files);
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char folderBuffer[] = "/tmp/qmitembench.XXXXXX";
  if (!mkdtemp(folderBuffer)) return 1;
  const std::string folder = folderBuffer;
  // These four variables must be set before MakeBusiness, the first code here to ask for the
  // shared folder, so that the data lands in the temporary folder and not in the user's own home.
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  // mkdtemp creates the folder with mode 0700, which would keep other users out.
  chmod(folder.c_str(), 0755);  // nginx's workers read www as another user
  mkdir((folder + "/www").c_str(), 0755);
  const std::string draft = MakeBusiness();

  LWebAccountInput account;
  account.displayName = "Bench";
  account.email = "bench@example.com";
  account.password = account.passwordAgain = "secret1";
  account.profiles = {"Bench Books"};
  const LWebAccountOutcome saved = LSaveWebAccount(account);
  if (!saved.ok()) return 1;
  // Must follow the save, which supplies the key of the account's row.
  Record("WebAccounts", saved.key, {{"LastUsedProfiles", "Bench Books"}});

  // The server settings hold a pointer to this registry. It is filled before the server starts,
  // and being declared before the server it is destroyed after it.
  LWebPageRegistry pages;
  LRegisterWebUserPages(pages);
  LRegisterInvoiceEditPages(pages);
  LWebServerSettings settings = LBenchSessionServerSettings(folder, &pages);
  LWebServer server(settings);
  if (!server.Start()) return 1;
  const uint16_t port = server.Port();
  const std::string logon = LTestSubmitLogon(port, "101=bench%40example.com&102=secret1");
  // Without a session cookie the later requests would not be those of a logged-on user, so the run
  // stops here.
  const size_t at = logon.find("quillmere_sess=");
  if (at == std::string::npos) {
    fprintf(stderr, "no logon:\n%.400s\n", logon.c_str());
    return 1;
  }
  // Keeps only the name=value pair: "quillmere_sess=abc; Path=/" gives "quillmere_sess=abc". Both
  // the Cookie header and ab's -C option take this form.
  const std::string cookie = logon.substr(at, logon.find(';', at) - at);

  // The edit page, sequentially; the last reply's bytes become nginx's file.
  const std::string path = "/invoiceprop?id=" + draft;
  std::string page;
  std::vector<double> ours;
  // Runs 31 requests and drops the first as a warm-up, leaving 30 samples. The other timed loops
  // below treat their first round the same way.
  for (int i = 0; i <= 30; ++i) {
    auto start = std::chrono::steady_clock::now();
    page = Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + cookie + "\r\n\r\n");
    if (i > 0) ours.push_back(Ms(start));
  }
  // Drops the reply's headers and the 4 bytes of the blank line, so that nginx, which adds headers
  // of its own, serves the same body.
  const std::string html = page.substr(page.find("\r\n\r\n") + 4);
  // ITEM9999 is the last item, so finding it shows that the catalogue came through to its end.
  // Without this check a short error page would be timed as if it were the edit page.
  if (html.find("ITEM9999") == std::string::npos || html.find("id='iRowLength' value='20'") == std::string::npos) {
    fprintf(stderr, "the edit page did not come:\n%.600s\n", page.c_str());
    return 1;
  }
  LPeerWriteFile(folder + "/www/edit.html", html);
  chmod((folder + "/www/edit.html").c_str(), 0644);

  // The totals request over 20 lines.
  std::string totals = "reservedpara=0";
  for (int i = 0; i < kLines; ++i) {
    const std::string n = std::to_string(i);
    totals += "&Qty" + n + "=" + std::to_string(1 + i % 4) + "&UnitValue" + n + "=12.50&Discount" + n +
              "=0.00%25&TaxIndex" + n + "=" + (i % 2 ? "0" : "3");
  }
  LPeerWriteFile(folder + "/totals.txt", totals);
  const std::string totalsUrl = "http://127.0.0.1:" + std::to_string(port) +
                                "/pdltaxselchange?cbtax=0&sc=5.00&cbshtax=1&customer=Acme&itemcount=20&iDiscountFixed=-2";
  std::vector<std::string> ab = {"ab", "-q", "-n", "1000", "-c", "2", "-p", folder + "/totals.txt", "-T",
                                 "application/x-www-form-urlencoded", "-C", cookie, totalsUrl};
  std::vector<double> p99, p50;
  for (int run = 0; run < 5; ++run) {
    const std::string out = RunCapture(ab, folder);
    // ab prints the "Non-2xx" line only when some replies had another status, and the rate only in
    // a finished report. Refused requests could be answered quickly and would flatter the figures.
    if (out.find("Non-2xx") != std::string::npos || out.find("Requests per second") == std::string::npos) {
      fprintf(stderr, "ab said:\n%s\n", out.c_str());
      return 1;
    }
    // Each run gives one p99 over its 1000 requests; the median of the five runs is what gets
    // printed.
    p99.push_back(NumberAfter(out, "  99%", false));
    p50.push_back(NumberAfter(out, "  50%", false));
  }

  // Recording from the web form: each round opens a new invoice (its working draft) and posts the
  // form with "Record"; the post is timed.
  LShortString today;
  LFormatDate(time(nullptr), today);
  std::string rowFields = "&iRowLength=" + std::to_string(kLines) + "&iDiscountFixed=-2";
  {
    const std::vector<LInvoiceLine> lines = RecordedLines();
    for (int i = 0; i < kLines; ++i) {
      const LInvoiceLine& l = lines[size_t(i)];
      // The position in this array is the column number passed to LItemRowId, so the order must
      // stay quantity, code, description, unit price, discount, tax.
      const std::string fields[] = {l.quantity.c_str(), l.code.c_str(), l.description.c_str(), l.unitPrice.c_str(),
                                    "0.00%", (i % 2 ? "0$Default" : "3$Reduced")};
      // Encoding is needed because the values contain "&", "%" and "$"; a bare "&" in a
      // description would end the field early.
      for (int f = 0; f < 6; ++f) rowFields += "&" + std::to_string(LItemRowId(i, f)) + "=" + LTestUrlEncode(fields[f]);
    }
  }
  std::vector<double> webRecordMs;
  for (int i = 0; i <= kRecordings; ++i) {
    // Opening the form is left out of the timing. It has to happen in every round, because the
    // draft id and the csrf token posted below are cut from this reply.
    const std::string opened =
        Exchange(port, "GET /invoiceprop HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nCookie: " + cookie + "\r\n\r\n");
    // The markers must match the page's markup exactly, including its quoting. If they do not,
    // Between gives an empty id or token and the post goes out without it.
    const std::string body = "id=" + Between(opened, "name='id' id='id' value='", "'") +
                             "&109=Acme&213=" + today.c_str() + "&115=1%24Pay+in+Days&117=30&138=0&123=0%24Default" +
                             rowFields + "&submit=Record&csrftoken=" + Between(opened, "name=csrftoken value='", "'");
    auto start = std::chrono::steady_clock::now();
    const std::string reply = Exchange(
        port, "POST /invoiceprop HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nOrigin: http://127.0.0.1\r\nCookie: " +
                  cookie + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\n\r\n" + body);
    if (i > 0) webRecordMs.push_back(Ms(start));
    // The reply to a recorded invoice mentions the invoice list. Any other reply ends the run, so
    // no figure is printed that includes a failed recording.
    if (reply.find("invoicelist") == std::string::npos) {
      fprintf(stderr, "the invoice was not recorded:\n%.2000s\n", reply.c_str());
      return 1;
    }
  }

  // Chromium opening the edit page.
  const std::string node = std::string(QM_SOURCE_DIR) + "/tests/browser/itemtable.mjs";
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  std::string dcl = RunCapture({"node", node, base, "bench@example.com", "secret1", folder + "/shots", "load", path}, folder);
  // The browser run above was the last to need the server; the measurements that follow call the
  // code directly.
  server.Stop();

  // In the process: 200 posted rows read and checked.
  LStringMap rows;
  // Must equal the number of rows set in the loop below.
  rows.Set("iRowLength", "200");
  rows.Set("iDiscountFixed", "-2");
  for (int i = 0; i < 200; ++i) {
    rows.Set(std::to_string(LItemRowId(i, 0)).c_str(), std::to_string(1 + i % 5).c_str());
    rows.Set(std::to_string(LItemRowId(i, 1)).c_str(), ("ITEM" + std::to_string(i * 13)).c_str());
    rows.Set(std::to_string(LItemRowId(i, 2)).c_str(), ("Item number " + std::to_string(i * 13)).c_str());
    rows.Set(std::to_string(LItemRowId(i, 3)).c_str(), "$12.50");
    // Every fourth row, 50 of the 200, carries a real discount, and tax choices alternate, so the
    // rows are not all alike.
    rows.Set(std::to_string(LItemRowId(i, 4)).c_str(), i % 4 ? "0.00%" : "10.00%");
    rows.Set(std::to_string(LItemRowId(i, 5)).c_str(), i % 2 ? "0$Default" : "3$Reduced");
  }
  // The one reading of the catalogue that every page of the family makes.
  std::vector<double> scanMs;
  {
    LProfile profile;
    LShortString items;
    if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) return 1;
    for (int i = 0; i <= 10; ++i) {
      auto start = std::chrono::steady_clock::now();
      LDataRecord item;
      int n = 0;
      // The iterator's constructor binds the first record and Next moves on; the scan ends when
      // the item is no longer bound.
      for (LDataRecordIterator scan(items.c_str(), &item); item.IsBound(); scan.Next(&item)) ++n;
      // A count other than kItems means the scan did not cover the whole catalogue, so its time
      // would mean nothing.
      if (n != kItems) return 1;
      if (i > 0) scanMs.push_back(Ms(start));
    }
  }
  std::vector<double> readMs;
  {
    // Opened outside the loop, so that the samples hold only the reading and checking of rows.
    LProfile profile;
    for (int i = 0; i <= 50; ++i) {
      auto start = std::chrono::steady_clock::now();
      LPostedItemRows posted;
      LShortString message;
      // The check runs only when the reading succeeded, and both report through the same message.
      if (!LReadPostedItemRows(profile, rows, posted, message) || !LCheckPostedItemRows(profile, posted, message)) {
        fprintf(stderr, "the rows were refused: %s\n", message.c_str());
        return 1;
      }
      if (i > 0) readMs.push_back(Ms(start));
    }
  }

  // The peer of the web recording: the same invoice recorded by the call the form ends in.
  std::vector<double> directRecordMs;
  {
    LProfile profile;
    // These invoices go into the same business, after the 201 that the web rounds recorded.
    for (int i = 0; i <= kRecordings; ++i) {
      LInvoiceValues values;
      values.customer = "Acme";
      values.date = today;
      values.useNextNumber = true;
      values.lines = RecordedLines();
      LInvoiceResult result;
      // The clock starts after the values are built, so only the call itself is timed.
      auto start = std::chrono::steady_clock::now();
      const LOperationOutcome outcome = RecordInvoice(profile, values, LAnswers(), result);
      if (i > 0) directRecordMs.push_back(Ms(start));
      if (!outcome.IsSaved()) {
        fprintf(stderr, "RecordInvoice refused: %s\n", outcome.message.c_str());
        return 1;
      }
    }
  }

  // Started only now, so nginx is not running while our own figures are taken.
  LTestPeerProcess nginx;
  uint16_t nginxPort = 0;
  if (!StartNginx(&nginx, folder, &nginxPort)) {
    fprintf(stderr, "nginx did not start in %s\n", folder.c_str());
    return 1;
  }
  std::vector<double> theirs;
  for (int i = 0; i <= 30; ++i) {
    auto start = std::chrono::steady_clock::now();
    const std::string reply = Exchange(nginxPort, "GET /edit.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    if (i > 0) theirs.push_back(Ms(start));
  }
  // Runs the same browser script as for our page, with "-" in place of the email and password,
  // since the static file needs no logon.
  const std::string peerDcl = RunCapture(
      {"node", node, "http://127.0.0.1:" + std::to_string(nginxPort), "-", "-", folder + "/shots", "load", "/edit.html"},
      folder);
  nginx.Stop();

  const double dclOurs = NumberAfter(dcl, "DCL", false), dclTheirs = NumberAfter(peerDcl, "DCL", false);
  printf("\ninvoice edit page: %d items, %d lines, %zu bytes; 127.0.0.1\n", kItems, kLines, html.size());
  printf("%-40s %10s %10s %8s   %s\n", "", "ours", "nginx", "ratio", "target");
  // Rows without a peer pass 0 for it, and the ratio is then printed as 0.00 instead of dividing
  // by zero. Targets are only printed: missing one does not change the exit code.
  auto line = [](const char* what, double a, double b, const char* target) {
    printf("%-40s %10.2f %10.2f %8.2f   %s\n", what, a, b, b > 0 ? a / b : 0.0, target);
  };
  line("edit page, ms to the last byte (median)", Median(ours), Median(theirs), "ours <= 250 ms");
  line("edit page, Chromium DOMContentLoaded ms", dclOurs, dclTheirs, "ours <= 1500 ms");
  line("totals request p50 ms (ab -c 2)", Median(p50), 0, "");
  line("totals request p99 ms (ab -c 2)", Median(p99), 0, "ours <= 30 ms");
  line("200 posted rows read and checked, ms", Median(readMs), 0, "ours <= 20 ms");
  line("scan of the 10,000 item records, ms", Median(scanMs), 0, "");
  printf("\nrecording an invoice of %d lines, %d times%36s %10s\n", kLines, kRecordings, "web form", "direct");
  line("  median ms", Median(webRecordMs), Median(directRecordMs), "");
  line("  p99 ms", Percentile(webRecordMs, 0.99), Percentile(directRecordMs, 0.99), "web form p99 <= 50 ms");
  // A negative figure for our page brings out the browser script's own output, to show why there
  // is no time.
  if (dclOurs < 0) fprintf(stderr, "the browser said:\n%s\n", dcl.c_str());
  return 0;
}
