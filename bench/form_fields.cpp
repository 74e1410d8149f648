// A form's road through its field table, on a business with 2,000 items: the invoice page's submit
// (the post of "Record" of a new 20-line invoice after the page was opened, through the real
// server) and the invoice window's gather of a recorded 20-line invoice (GatherValues in the
// headless backend). Prints one line per figure, "NAME MEDIAN UNIT", for
// bench/form_fields_before_after.sh, which runs this program built from two commits side by side.
//
// The source builds against the trees before and after the windows moved into their rooms, so its
// includes of the window layer fall back to the older places.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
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
#include "platform/backend/headless/headless_backend.h"
#include "tests/support/web_client.h"
#include "web/pages/invoice_edit.h"
#include "web/pages/item_table.h"
#include "web/server/page_registry.h"
#include "web/server/web_server.h"
#include "web/users/logon_pages.h"
#include "web/users/web_accounts.h"
#if __has_include("windows/sales/invoice_window.h")
#include "windows/sales/invoice_window.h"
#elif __has_include("sales/windows/invoice_window.h")
#include "sales/windows/invoice_window.h"
#else
#include "sales/invoice_window.h"
#endif
#if __has_include("platform/views/window.h")
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#else
#include "platform/cocoa/associated_data.h"
#include "platform/cocoa/window.h"
#endif
#if __has_include("platform/backend/headless/headless_driver.h")
#include "platform/backend/headless/headless_driver.h"
#elif __has_include("platform/views/headless_driver.h")
#include "platform/views/headless_driver.h"
#else
#include "platform/cocoa/headless_driver.h"
#endif

namespace {

// Must stay above the highest code that Lines() uses, ITEM1843 (19 * 97), so that each invoice
// line names an item MakeBusiness has written.
constexpr int kItems = 2000;
constexpr int kLines = 20;
constexpr int kSubmits = 150;
// Split into 40 batches in WindowGatherUs, so keep it a multiple of 40: 4000 gives 100 calls a
// batch.
constexpr int kGathers = 4000;

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "bench_form_fields: %s\n", what);
  exit(1);
}

// Takes its own copy of the values, so the caller's vector keeps its order.
double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

// Milliseconds with their fraction since a point of the steady clock, which a change of the system
// time does not move.
double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Writes the named fields of one record, keyed by ID, in a table of the shared folder. A failure
// ends the run, so no figure is printed over half-made books.
void Record(const char* table, const std::string& key, const std::vector<std::pair<const char*, std::string>>& fields) {
  LShortString folder;
  if (!LOpenTable(folder, LGetSharedFolderCached(), table, "ID")) Fail("a table could not be opened");
  LDataRecord record;
  record.Get(folder.c_str(), key.c_str());
  for (const auto& [name, value] : fields) record.SetString(name, value.c_str());
  if (!record.Commit()) Fail("a record could not be written");
}

// The one set of lines both measurements use, so the window and the page carry the same invoice.
// Quantities go 1, 2, 3, 1 and so on: 39 units at $12.50, or $487.50 before tax and shipping.
std::vector<LInvoiceLine> Lines() {
  std::vector<LInvoiceLine> lines;
  for (int i = 0; i < kLines; ++i) {
    LInvoiceLine line;
    line.quantity = std::to_string(1 + i % 3).c_str();
    // The step of 97 spreads the codes over the item table: ITEM0, ITEM97, up to ITEM1843.
    line.code = ("ITEM" + std::to_string(i * 97)).c_str();
    line.description.Assign(("Item number " + std::to_string(i * 97)).c_str());
    line.unitPrice = "$12.50";
    line.discount = "0";
    // Even lines take "Reduced", odd ones "Default". PageSubmitMs builds its posted tax choice by
    // the same parity, so change both together.
    line.taxName = i % 2 ? "Default" : "Reduced";
    lines.push_back(line);
  }
  return lines;
}

// Writes the records the invoices refer to. The customer, the item codes and the "Reduced" tax
// name must match what Lines() and the two measurements use.
void MakeBusiness() {
  Record("Misc", "Company", {{"Name", "Bench Books"}});
  Record("Misc", "Options", {{"Init", "1"}, {"DontShowDiscountColumn", "0"}});
  Record("Misc", "Tax", {{"TaxSystem", "2"}, {"DefaultRate", "1"}, {"TaxName1", "VAT"}, {"TaxRate1", "20.000000/0.000000/0"},
                         {"TaxName2", "Reduced"}, {"TaxRate2", "5.000000/0.000000/0"}});
  for (int i = 0; i < kItems; ++i)
    Record("Items", "ITEM" + std::to_string(i),
           {{"Description", "Item number " + std::to_string(i)}, {"Value", std::to_string(100 + i)}});
  Record("Customers", "Acme", {{"Balance", "0"}});
  for (const auto& [number, description, type] : std::vector<std::tuple<const char*, const char*, const char*>>{
           {"1110", "Bank", "1"}, {"1210", "Accounts Receivable", "1"}, {"2410", "Sales Tax Collected", "2"},
           {"4110", "Sales", "4"}, {"4210", "Freight Collected", "4"}})
    Record("Accounts", number, {{"Description", description}, {"Type", type}, {"Header", "0"}, {"Cash", "0"}});
}

// The text after the first "before" and up to the next "after": "value='42'" with "value='" and
// "'" gives 42. Without "before" the result is empty; without "after" it is the rest of the text,
// since substr cuts an overlong count.
std::string Between(const std::string& text, const std::string& before, const char* after) {
  const size_t at = text.find(before);
  if (at == std::string::npos) return "";
  const size_t from = at + before.size();
  return text.substr(from, text.find(after, from) - from);
}

// The invoice page's "Record": each round opens a new invoice and posts its form; the post is timed.
double PageSubmitMs() {
  LWebAccountInput account;
  account.displayName = "Bench";
  account.email = "bench@example.com";
  account.password = account.passwordAgain = "quill-bench-2026";
  account.profiles = {"Bench Books"};
  const LWebAccountOutcome saved = LSaveWebAccount(account);
  if (!saved.ok()) Fail("the web account could not be saved");
  // Has to follow the save, whose outcome supplies the record's key.
  Record("WebAccounts", saved.key, {{"LastUsedProfiles", "Bench Books"}});
  // The server settings hold a pointer to this registry, so it is declared before the server and
  // outlives it.
  LWebPageRegistry pages;
  LRegisterWebUserPages(pages);
  LRegisterInvoiceEditPages(pages);
  // The list a recorded invoice returns to.
  pages.Register("invoicelist", [](LWebRequest& r) { r.SendStatus("200 OK", "", false); }, kLPageNeedsSession);
  LWebServerSettings settings = LBenchSessionServerSettings(getenv("HOME"), &pages);
  LWebServer server(settings);
  if (!server.Start()) Fail("the server did not start");
  const uint16_t port = server.Port();
  const std::string logon = LTestSubmitLogon(port, "101=bench%40example.com&102=quill-bench-2026");
  const size_t at = logon.find("quillmere_sess=");
  if (at == std::string::npos) Fail("no logon");
  // Keeps just the cookie's name and value, dropping the attributes after the first semicolon,
  // ready to be sent back with each request.
  const std::string cookie = logon.substr(at, logon.find(';', at) - at);
  LShortString today;
  LFormatDate(time(nullptr), today);
  // The item rows are the same in each round, so they are encoded once, outside the timing.
  std::string rows = "&iRowLength=" + std::to_string(kLines) + "&iDiscountFixed=-2";
  const std::vector<LInvoiceLine> lines = Lines();
  for (int i = 0; i < kLines; ++i) {
    const LInvoiceLine& l = lines[size_t(i)];
    // The order is the column order: the index f goes into LItemRowId to name the posted field.
    const std::string fields[] = {l.quantity.c_str(), l.code.c_str(), l.description.c_str(), l.unitPrice.c_str(),
                                  "0.00%", (i % 2 ? "0$Default" : "3$Reduced")};
    for (int f = 0; f < 6; ++f) rows += "&" + std::to_string(LItemRowId(i, f)) + "=" + LTestUrlEncode(fields[f]);
  }
  std::vector<double> ms;
  // Runs 151 rounds: round 0 warms up the server and is not counted, which leaves 150 figures.
  for (int i = 0; i <= kSubmits; ++i) {
    const std::string opened = LTestExchange(port, LBenchGet("/invoiceprop", cookie), 20000);
    // The id and the token have to come from the page just opened, as each post sends them back; a
    // page without an id stops the run.
    if (Between(opened, "name='id' id='id' value='", "'").empty()) {
      fprintf(stderr, "the invoice page did not open:\n%.1500s\n", opened.c_str());
      exit(1);
    }
    const std::string body = "id=" + Between(opened, "name='id' id='id' value='", "'") + "&109=Acme&213=" + today.c_str() +
                             "&115=1%24Pay+in+Days&117=30&120=Ann&130=Main+Street%0D%0AKinsale&138=%245.00&215=1%24VAT"
                             "&137=Post&140=T1&150=PO7&155=Thanks&156=Private&123=0%24Default" +
                             rows + "&submit=Record&csrftoken=" + Between(opened, "name=csrftoken value='", "'");
    // The clock starts once the body is built, so neither opening the page nor assembling the form
    // is counted.
    const auto start = std::chrono::steady_clock::now();
    const std::string reply = LTestExchange(port, LBenchPost("/invoiceprop", body, cookie), 20000);
    if (i > 0) ms.push_back(Ms(start));
    // Only a reply that names the list page counts as recorded; otherwise a quickly returned error
    // page would pass for a fast submit.
    if (reply.find("invoicelist") == std::string::npos) {
      fprintf(stderr, "the invoice was not recorded:\n%.2000s\n", reply.c_str());
      exit(1);
    }
  }
  server.Stop();
  return Median(ms);
}

// The invoice window's gather of a recorded 20-line invoice, timed per call in batches.
double WindowGatherUs() {
  LProfile profile;
  LInvoiceValues values;
  values.customer = "Acme";
  LShortString today;
  LFormatDate(time(nullptr), today);
  values.date = today;
  values.useNextNumber = true;
  values.address = "Main Street\r\nKinsale";
  values.notes = "Thanks";
  values.shippingCost = "5.00";
  values.shipBy = "Post";
  values.lines = Lines();
  LAnswers answers;
  // Both questions are answered no in advance, as nobody is there to reply while the invoice is
  // recorded.
  answers.Set(LQuestion::kInvoiceApplyCredit, false);
  answers.Set(LQuestion::kInvoiceApplyPayments, false);
  LInvoiceResult result;
  if (!RecordInvoice(profile, values, answers, result).IsSaved()) Fail("the invoice was not recorded");
  LHeadlessBackend backend;
  LInstallBackend(&backend);
  std::vector<double> us;
  // Scripted before the window is shown, because ShowInvoiceWindow is modal: the step runs inside
  // that call, and its captured references stay valid until it returns.
  backend.ScriptModalStep([&] {
    LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
    auto* w = window ? dynamic_cast<LInvoiceWindow*>(static_cast<LWindow*>(LWindowOfContentView(window->ContentView())))
                     : nullptr;
    if (!w) Fail("no invoice window");
    LInvoiceValues gathered;
    for (int batch = 0; batch < 40; ++batch) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kGathers / 40; ++i) w->GatherValues(gathered);
      // Milliseconds of a batch to microseconds per call: a batch of 0.25 ms gives 0.25 * 1000 /
      // 100 = 2.5.
      us.push_back(Ms(start) * 1000 / (kGathers / 40));
    }
    // Exactly 20 lines after 4,000 gathers into the same values also shows that a gather replaces
    // the lines and does not add to them.
    if (gathered.lines.size() != size_t(kLines)) Fail("the window gathered other lines");
    // Closes the window, which lets the modal call below return.
    LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
  });
  (void)ShowInvoiceWindow(nullptr, profile, result.number.c_str(), "", kLInvoiceWindowPlain);
  LHeadlessDriver::Settle();
  // The backend lives on this stack frame, so it is taken out before the function ends.
  LInstallBackend(nullptr);
  return Median(us);
}

}  // namespace

int main() {
  char folderBuffer[] = "/tmp/qmfieldsbench.XXXXXX";
  // mkdtemp writes the final name over the X's, hence the writable array.
  if (!mkdtemp(folderBuffer)) return 1;
  const std::string folder = folderBuffer;
  // The environment is redirected before the first call into the program, so folders derived from
  // these variables lie in the temporary one.
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
  mkdir((folder + "/www").c_str(), 0755);
  MakeBusiness();
  const double gather = WindowGatherUs();
  const double submit = PageSubmitMs();
  printf("invoice_window_gather %.3f us\n", gather);
  printf("invoice_page_submit %.3f ms\n", submit);
  // With an error code, a failed removal does not throw after the figures are printed.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
