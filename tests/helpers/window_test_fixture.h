#pragma once
// Test support for the sales windows driven headless: the modal window on top and the texts of its
// controls, and a fixture that runs them over the sales documents business with a fresh headless
// backend and the progress window installed (as the desktop installs it). A modal window that no
// step was scripted for fails the test with its title.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "foundation/os/preferences.h"
#include "foundation/settings/settings_store.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "tests/business/documents/sales_documents_fixture.h"
#include "ui/controls/edit_controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/progress_window.h"
#include "ui/window/property_sheet.h"

// The window the modal loop runs now; null when none does.
inline LWindow* LTestModal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}

// The text of the control id in w: empty when there is no such control.
inline std::string LTestText(LWindow* w, int id) {
  char buffer[260] = {};
  return LGetControlText(w, id, buffer, sizeof buffer) ? buffer : "";
}

// The whole text of a long edit control, past the 259 bytes LTestText reads.
inline std::string LTestLongText(LWindow* w, int id) {
  LLongString text;
  return LGetControlTextLong(w, id, &text) ? text.c_str() : "";
}

// The texts of one column of the list id in w, row by row.
inline std::vector<std::string> LTestListColumn(LWindow* w, int id, int column) {
  std::vector<std::string> out;
  char text[260];
  for (int row = 0; row < LListViewGetRowCount(w, id); ++row) out.push_back(LListViewGetItemText(w, id, row, column, text));
  return out;
}

// A property sheet and its pages as a step works them.
struct LTestSheet {
  LPropertySheet* sheet;
  LWindow* Page(int tab) const { return sheet->PageAt(tab); }
  void Tab(int tab) const {
    sheet->SelectTab(tab);
    LHeadlessDriver::Settle();
  }
  void OK() const {
    sheet->SendCommandNow(kLCmdOK, 0);
    LHeadlessDriver::Settle();
  }
  // The tip a refusal left on the page shown, and the control it points at.
  std::string Tip() const { return Page(sheet->CurrentTab())->BubbleTipText(); }
  int TipControl() const { return Page(sheet->CurrentTab())->BubbleTipTarget(); }
};

// Forgets the user settings of the process's HOME, so that a window test starts as in a process of
// its own: the windows keep their filters, sorts and choices there, which would carry one test's
// choices into the next test of the same process.
inline void LTestForgetUserSettings() { std::remove(LPrefsFilePath(kLSettingsDomain).c_str()); }

class LSalesWindowTest : public LSalesDocumentsTest {
 protected:
  void SetUp() override {
    LTestForgetUserSettings();
    LSalesDocumentsTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LInstallProgressWindow();
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    m_backend = nullptr;
    LSalesDocumentsTest::TearDown();
  }

  // Scripts the next modal window: it must be a T; step works it once it settled, and close ends
  // it afterwards when step left it open (Cancel sent when no close is given).
  template <class T>
  void ScriptModal(const std::function<void(T*)>& step, const std::function<void(T*)>& close = {}) {
    m_backend->ScriptModalStep([step, close] {
      T* w = dynamic_cast<T*>(LTestModal());
      ASSERT_TRUE(w) << "the modal window is not the one expected";
      LHeadlessDriver::Settle();
      step(w);
      if (!w->IsOpen()) return;
      if (close)
        close(w);
      else
        w->SendCommandNow(kLCmdCancel, 0);
    });
  }

  LHeadlessBackend* m_backend = nullptr;
};
