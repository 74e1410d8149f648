// "Choose Businesses and Report" driven headless over two real businesses of the installation: the
// rows with their currencies and rates, a currency chosen from the cell's list, a rate typed into
// its cell, the statements shown summed at the rates (the dialog staying open), the refusals at
// their lists, and the currencies and rates remembered.
#include "windows/reports/consolidated_reports_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "business/tax/business_text.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "reports/consolidation.h"
#include "tests/reports/reports_fixture.h"
#include "ui/controls/list_view.h"

namespace {

namespace C = LConsolidatedIds;

struct ConsolidatedRecordingPresenter : LReportPresenter {
  void ShowReport(LWindow*, LReport& report) override {
    titles.push_back(report.Title.c_str());
    std::string bank;
    for (const auto& row : report.Rows())
      if (std::string(row->CellText(0)) == "1110 Bank" || std::string(row->CellText(0)) == "Net Profit" ||
          std::string(row->CellText(0)) == "Cash at end of the Period")
        bank = row->CellText(row->CellCount() - 1);
    amounts.push_back(bank);
  }
  void ShowNoInformation(LWindow*) override { titles.push_back("(no information)"); }
  std::vector<std::string> titles, amounts;
};

LTime g_date = 0;
LReportPeriod g_period;

class ConsolidatedReportsDialogTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    m_previous = LSetReportPresenter(&m_presenter);
    g_date = At("2024-03-31", "12:00:00");
    g_period = m_period;
    LConsolidatedReportAsks asks;
    asks.askDate = [](LWindow*, LProfile&, LTime* date) {
      *date = g_date;
      return true;
    };
    asks.askPeriod = [](LWindow*, LProfile&, LReportPeriod* period) {
      *period = g_period;
      return true;
    };
    LSetConsolidatedReportAsks(asks);
    m_second = m_business + "_eur";
    LTestRemoveTree(m_second);
    ASSERT_EQ(mkdir(m_second.c_str(), 0700), 0);
    LTestAddAccount(m_second.c_str(), "1110", "Bank", 1);
    LTestAddAccount(m_second.c_str(), "4110", "Sales", 4);
    Put("Misc", "Company", {{"Name", "Harbour Cafe"}});
    WriteMisc(m_second, "Company", "Name=Quai%20Bistro&DefaultCurrency=EUR");
    Post("2024-03-10", "C1", "1110", "4110", 10000);
    PostTo(m_second, "2024-03-12", "1110", "4110", 20000);
  }
  void TearDown() override {
    LSetConsolidatedReportAsks({});
    LSetReportPresenter(m_previous);
    LTestRemoveTree(m_second);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    LReportsTest::TearDown();
  }
  static void PostTo(const std::string& folder, const char* date, const char* debit, const char* credit, int64_t amount) {
    LLedgerTransaction txn(date, "C2", "General");
    txn.AddLine(debit, "", amount, "", "", "");
    txn.AddLine(credit, "", -amount, "", "", "");
    LShortString error;
    EXPECT_TRUE(PostLedgerTransaction(folder.c_str(), txn, error)) << error.c_str();
    txn.FreeLines();
  }
  static int RowOf(LWindow* w, const char* name) {
    char text[260];
    for (int row = 0; row < LListViewGetRowCount(w, C::kBusinesses); ++row)
      if (std::string(LListViewGetItemText(w, C::kBusinesses, row, C::kColName, text)) == name) return row;
    return -1;
  }
  static std::string Cell(LWindow* w, int row, int column) {
    char text[260];
    return LListViewGetItemText(w, C::kBusinesses, row, column, text);
  }
  static LHeadlessListPeer* Peer(LWindow* w, int id) {
    return static_cast<LHeadlessListPeer*>(LFindListView(w, id)->ListPeer());
  }
  // Types a rate into the row's Rate cell and commits it with Return (the check-box column stands
  // before the data columns on the screen).
  static void TypeRate(LHeadlessListPeer* list, int row, const char* text) {
    ASSERT_TRUE(list->StartEdit(row, C::kColRate + 1));
    list->TypeInEditor(text);
    list->EndEdit(true);
    LHeadlessDriver::Settle();
  }
  void Press(LWindow* w, int id) {
    EXPECT_TRUE(LHeadlessDriver::ClickControl(w, id));
    LHeadlessDriver::Settle();
  }

  LHeadlessBackend* m_backend = nullptr;
  ConsolidatedRecordingPresenter m_presenter;
  LReportPresenter* m_previous = nullptr;
  std::string m_second;
};

TEST_F(ConsolidatedReportsDialogTest, TheTickedBusinessesAreSummedAtTheirRatesAndTheDialogStaysOpen) {
  bool stayedOpen = false;
  m_backend->ScriptModalStep([&] {
    LCocoaWindow* modal = LCocoaApplication::Shared().ModalWindow();
    ASSERT_NE(modal, nullptr);
    LWindow* w = static_cast<LWindow*>(LWindowOfContentView(modal->ContentView()));
    LHeadlessDriver::Settle();
    EXPECT_EQ(w->m_platformWindow->Title(), "Choose Businesses and Report");
    EXPECT_TRUE(LListViewIsColumnHidden(w, C::kBusinesses, C::kColFolder));
    char text[260];
    std::vector<std::string> types;
    for (int row = 0; row < LListViewGetRowCount(w, C::kReports); ++row)
      types.push_back(LListViewGetItemText(w, C::kReports, row, 0, text));
    EXPECT_EQ(types, (std::vector<std::string>{"Balance Sheet", "Income Statement", "Cash Flow Statement"}));
    EXPECT_EQ(LListViewGetSelectedRow(w, C::kReports), 0);
    const int cafe = RowOf(w, "Harbour Cafe"), bistro = RowOf(w, "Quai Bistro");
    ASSERT_GE(cafe, 0);
    ASSERT_GE(bistro, 0);
    // The current business comes ticked; a currency without a stored rate shows 1.0.
    EXPECT_TRUE(LListViewIsRowChecked(w, C::kBusinesses, cafe));
    EXPECT_FALSE(LListViewIsRowChecked(w, C::kBusinesses, bistro));
    EXPECT_EQ(Cell(w, cafe, C::kColCurrency), "USD");
    EXPECT_EQ(Cell(w, bistro, C::kColCurrency), "EUR");
    EXPECT_EQ(Cell(w, bistro, C::kColRate), "1.0");

    // A typed rate is kept; choosing a currency puts that currency's stored rate over it.
    ASSERT_TRUE(LStoreCurrencyRate("GBP", "1.25"));
    LHeadlessListPeer* list = Peer(w, C::kBusinesses);
    TypeRate(list, bistro, "7");
    EXPECT_EQ(Cell(w, bistro, C::kColRate), "7");
    int chosen = -1;
    std::vector<std::string> codes = list->OpenCellList(bistro, C::kColCurrency + 1, &chosen);
    EXPECT_EQ(codes, (std::vector<std::string>{"AUD", "CDN", "EUR", "GBP", "MXN", "RUB", "USD", "YEN"}));
    list->CloseCellList(3);
    LHeadlessDriver::Settle();
    EXPECT_EQ(Cell(w, bistro, C::kColCurrency), "GBP");
    EXPECT_EQ(Cell(w, bistro, C::kColRate), "1.25");
    list->OpenCellList(bistro, C::kColCurrency + 1, &chosen);
    list->CloseCellList(2);  // back to EUR
    LHeadlessDriver::Settle();
    TypeRate(list, bistro, "1.1");
    list->ClickCheckBox(bistro);
    ASSERT_TRUE(LListViewIsRowChecked(w, C::kBusinesses, bistro));

    // 100.00 at 1.0 and 200.00 at 1.1: 320.00, in each statement; the dialog stays open.
    for (int type = 0; type < 3; ++type) {
      Peer(w, C::kReports)->ClickRow(type);
      Press(w, kLCmdOK);
      EXPECT_TRUE(w->IsOpen());
    }
    // A rate that is no number is refused at the list, naming the business.
    TypeRate(list, bistro, "one");
    Press(w, kLCmdOK);
    EXPECT_NE(w->BubbleTipText().find(m_second), std::string::npos) << w->BubbleTipText();
    EXPECT_EQ(w->BubbleTipTarget(), C::kBusinesses);
    TypeRate(list, bistro, "1.1");
    // No report type chosen: only the tip, the currencies and rates already stored.
    Peer(w, C::kReports)->ClickRow(5);  // below the rows
    Press(w, kLCmdOK);
    EXPECT_EQ(w->BubbleTipText(), "Please select a report type to view.");
    EXPECT_EQ(w->BubbleTipTarget(), C::kReports);
    // Nothing ticked.
    list->ClickCheckBox(cafe);
    list->ClickCheckBox(bistro);
    Press(w, kLCmdOK);
    EXPECT_EQ(w->BubbleTipText(), "Please select one or more businesses to view a report.");
    stayedOpen = w->IsOpen();
    w->SendCommandNow(kLCmdCancel, 0);
  });
  EXPECT_FALSE(ShowConsolidatedReportsDialog(nullptr, m_profile));
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(m_presenter.titles.size(), 3u);
  EXPECT_EQ(m_presenter.amounts, (std::vector<std::string>{"$320.00", "$320.00", "$320.00"}));
  // The currencies went into the businesses' records and the rates into the shared settings.
  LShortString rate;
  GetCurrencyRate("EUR", rate);
  EXPECT_STREQ(rate.c_str(), "1.1");
  std::vector<LConsolidationBusiness> listed;
  LListConsolidationBusinesses(m_profile, listed);
  for (const LConsolidationBusiness& b : listed) {
    if (b.name == "Quai Bistro") {
      EXPECT_EQ(b.currency, "EUR");
    }
  }
}

}  // namespace
