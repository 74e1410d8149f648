#pragma once
// Test support for the report windows driven headless: a report test business (tests/reports)
// with a fresh headless backend, the report view presenter installed, the option dialogs' clock
// fixed and their remembered choices forgotten, and the modal windows scripted step by step (a
// modal window no step was scripted for fails the test with its title).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/window.h"
#include "tests/helpers/window_test_fixture.h"
#include "tests/reports/reports_fixture.h"
#include "ui/controls/date_picker.h"
#include "ui/controls/list_view.h"
#include "ui/window/progress_window.h"
#include "windows/reports/report_option_dialogs.h"
#include "windows/reports/report_view_window.h"

class LReportWindowsTest : public LReportsTest {
 protected:
  void SetUp() override {
    LReportsTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LInstallProgressWindow();
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    LInstallReportViewPresenter();
    LForgetReportOptionChoices();
    LSetReportOptionsTime(At("2024-03-15", "10:00:00"));
  }
  void TearDown() override {
    LSetReportOptionsTime(0);
    LForgetReportOptionChoices();
    (void)LSetReportPresenter(nullptr);
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    m_backend = nullptr;
    LReportsTest::TearDown();
  }

  // The next modal window: step works it once it settled, and it is cancelled afterwards when
  // step left it open.
  void Script(const std::function<void(LWindow*)>& step) {
    m_backend->ScriptModalStep([step] {
      LWindow* w = LTestModal();
      ASSERT_TRUE(w) << "no modal window";
      LHeadlessDriver::Settle();
      step(w);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
  }
  // The title of a window.
  static std::string Title(LWindow* w) { return w->m_platformWindow ? w->m_platformWindow->Title() : ""; }
  // Presses "View" (OK) and settles.
  static void View(LWindow* w) {
    w->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
  }
  // Sets a date picker to a stored date at noon.
  static void SetDay(LWindow* w, int id, const char* date) { LDatePickerSetTime(w, id, Noon(date)); }
  static std::string Day(LWindow* w, int id) {
    LShortString day;
    LFormatDate(LDatePickerGetTime(w, id), day);
    return day.c_str();
  }
  // Every row of the report window's list, its cells as shown.
  static LTestRows ListRows(LWindow* w) {
    LTestRows rows;
    const int columns = static_cast<LReportViewWindow*>(w)->Report().ColumnCount();
    for (int row = 0; row < LListViewGetRowCount(w, LReportViewIds::kList); ++row) {
      std::vector<std::string> cells;
      std::string text;
      for (int c = 0; c < columns; ++c) {
        LListViewGetItemLongText(w, LReportViewIds::kList, row, c, &text);
        cells.push_back(text);
      }
      rows.push_back(cells);
    }
    return rows;
  }
  LHeadlessBackend* m_backend = nullptr;
};
