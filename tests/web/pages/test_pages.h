#pragma once
// Pages built only into the tests and the benchmark, which show the list and upload bases at work:
//
//   testlogon    makes a session and answers its form token (the cookie comes with it)
//   testlist     a list page with tabs, filters and a table of "rows" rows (default 12): a numeric
//                document-number column, stored customer names that hold markup, amounts with
//                integer keys, a hidden column, link cells and a second row group
//   testslow     a form whose submission waits until "testrelease" is asked (ten seconds at most)
//   testupload   an upload form with two file fields; the reply names each file with its size and
//                a digest of its content ("nohash=1": the size alone)
//   testchange   an action that changes data (counts its calls)
//   uploadProgress
//
// Header-only, free of the test framework.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "web/pages/list_page.h"
#include "web/pages/upload_page.h"
#include "web/server/page_registry.h"
#include "web/server/web_request.h"

struct LTestPageState {
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::atomic<int> slowRunning{0};
  std::atomic<int> changes{0};
  std::string lastUpload;
};

inline LTestPageState& LTestPages() {
  static LTestPageState state;
  return state;
}

// Stored names, markup included, as a page would read them from records.
inline const char* const kLTestCustomers[] = {"alpha Ltd", "Beta & Sons", "<script>window.injected=1</script>",
                                              "delta \"quoted\"", "Émile Café", "gamma", "Zeta", "epsilon's"};

// Row i of the test list: its document number, customer and amount.
inline void LTestListRow(int i, std::string* number, const char** customer, int* amount) {
  *number = (i % 3 == 0 ? "DFT" : "INV") + std::to_string((i * 37) % 1000 + 1);
  *customer = kLTestCustomers[(i * 5) % 8];
  *amount = ((i * 7919) % 2001) - 1000;
}

class LTestListPage : public LWebListPage {
 public:
  explicit LTestListPage(LWebRequest& r) : LWebListPage(r, "Test list") {
    static const LWebNavEntry tabs[] = {{"testlist", "List", true}, {"testupload", "Upload", false}, {nullptr, nullptr, false}};
    static const LWebNavEntry links[] = {{"testlist?rows=3", "Short", false}, {"testslow", "Slow form", false},
                                         {nullptr, nullptr, false}};
    SetTabs(tabs);
    SetSubLinks(links);
  }
  void WriteBody() override {
    static const char* const periods[] = {"All", "A$B & C", "This month", nullptr};
    m_request.Printf("<form id=filterform>");
    WriteScripts();
    WriteFilterSelect(120, "Period:", periods, "data-onchange='LSubmitForm(this)'", m_request.ParamInt("period", 0));
    WriteDateFilter(121, "From:", "", m_request.ParamInt("period", 0) == 1, 10);
    WriteFilterButton(122, "Show", "data-onclick='LSubmitForm(this)'");
    m_request.Printf("</form>");
    int rows = m_request.ParamInt("rows", 12);
    LWebTable table(m_request, 0, true);
    table.AddColumn("Number", 15, 0, true);
    table.AddColumn("Customer", 35, 0, true, "The customer's name");
    table.AddColumn("Amount", 20, 2, true);
    table.AddColumn("Id", 0, 0, false);
    table.AddColumn("Edit", 10, 3, false);
    table.SetPhoneColumns({"Number", "Amount"});
    for (int i = 0; i < rows; ++i) {
      std::string number;
      const char* customer;
      int amount;
      LTestListRow(i, &number, &customer, &amount);
      auto row = std::make_unique<LWebTableRow>();
      row->AddNumericSortColumn(0);
      LLongString link;
      link.AppendFormat("id=%U&list=%U", number.c_str(), customer);
      row->SetLinkParameters(link.c_str());
      row->AddLinkCell("testlist", number.c_str());
      row->AddCellFormat("%H", customer);
      char money[32];
      snprintf(money, sizeof money, "%d.%02d ", amount / 100, (amount < 0 ? -amount : amount) % 100);
      row->AddCellWithIntSortKey(amount, money);
      row->AddCellFormat("%d", i);
      row->AddImageLinkCell("testlist", "edit.gif", "Edit this row");
      if (i % 11 == 10) row->SetGroup(1);
      table.AddRow(std::move(row));
    }
    IncludeScriptFile("table.js");
    table.Write(m_request, 100, false);
  }
};

class LTestSlowForm : public LWebFormPage {
 public:
  explicit LTestSlowForm(LWebRequest& r) : LWebFormPage(r, 0) { dialogCaption = "Slow"; }
  void WriteBody() override {
    WriteTextField(101, "Name:", 40, 20);
    WriteTextField(102, "City:", 40, 20);
  }
  bool OnSubmit() override {
    LTestPageState& state = LTestPages();
    ++state.slowRunning;
    {
      std::unique_lock<std::mutex> hold(state.mutex);
      state.released.wait_for(hold, std::chrono::seconds(10), [&] { return state.release; });
      state.release = false;
    }
    --state.slowRunning;
    if (GetFieldTextTrimmed(102).empty()) {
      SetFieldError(102, "Please enter a city.");
      return false;
    }
    return true;
  }
};

class LTestUploadPage : public LWebUploadFormPage {
 public:
  explicit LTestUploadPage(LWebRequest& r) : LWebUploadFormPage(r, 4294967295u) { dialogCaption = "Upload"; }
  void WriteBody() override {
    static const char* const types[] = {".txt", ".csv", ".bin", nullptr};
    WriteTextField(101, "Note:", 40, 20);
    WriteFileField(301, "First file:", types);
    WriteFileField(302, "Second file:", types);
  }
  bool OnSubmit() override {
    std::string summary = GetFieldText(101);
    bool digest = !m_request.ParamFlag("nohash", false);
    for (const LUploadedFile& file : UploadedFiles()) {
      FILE* in = digest ? fopen(file.tempPath.c_str(), "rb") : nullptr;
      uint64_t hash = 1469598103934665603ull, size = 0;
      int c;
      while (in && (c = fgetc(in)) != EOF) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        ++size;
      }
      if (in) fclose(in);
      if (!digest) size = file.size;
      char line[400];
      snprintf(line, sizeof line, ";%s:%s:%llu:%016llx", file.fieldName.c_str(), file.fileName.c_str(),
               static_cast<unsigned long long>(size), static_cast<unsigned long long>(hash));
      summary += line;
    }
    {
      std::lock_guard<std::mutex> hold(LTestPages().mutex);
      LTestPages().lastUpload = summary;
    }
    // The page shows what arrived as the form's message.
    ShowFormError(summary.c_str());
    return false;
  }
};

inline void LRegisterTestPages(LWebPageRegistry& pages) {
  pages.Register("testlogon", [](LWebRequest& r) {
    if (!r.CreateSession(false)) {
      r.SendStatus("500 Internal Server Error", "no session", true);
      return;
    }
    r.Session().SetValue("user", "ann@example.com");
    r.SendStatus("200 OK", r.Session().CsrfToken(), false);
  }, kLPageNoFlags);
  pages.Register("testlist", [](LWebRequest& r) { LTestListPage(r).Serve(); }, kLPageNeedsSession);
  pages.Register("testslow", [](LWebRequest& r) { LTestSlowForm(r).Serve(); }, kLPageNeedsSession);
  pages.Register("testrelease", [](LWebRequest& r) {
    {
      std::lock_guard<std::mutex> hold(LTestPages().mutex);
      LTestPages().release = true;
    }
    LTestPages().released.notify_all();
    r.SendStatus("200 OK", "released", false);
  }, kLPageNeedsSession);
  pages.Register("testupload", [](LWebRequest& r) { LTestUploadPage(r).Serve(); }, kLPageNeedsSession);
  pages.RegisterPost("testupload", [](LWebRequest& r) { LTestUploadPage(r).Serve(); },
                     kLPageNeedsSession | kLPageChangesData);
  pages.Register("testchange", [](LWebRequest& r) {
    ++LTestPages().changes;
    r.SendStatus("200 OK", "changed", false);
  }, kLPageNeedsSession | kLPageChangesData);
  pages.Register("uploadProgress", HandleUploadProgress, kLPageNeedsSession);
}
