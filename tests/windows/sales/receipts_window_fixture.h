#pragma once
// Test support for the receipt windows (the payment window, the payment list, the cash sale)
// driven headless over the receipts business, whose books the journal tool checks: a fresh
// headless backend with the progress window, modal steps scripted by the window's class, and a
// modal window that no step was scripted for failing the test with its title.

#include <gtest/gtest.h>

#include <functional>

#include "tests/contacts/receipts_fixture.h"
#include "tests/helpers/window_test_fixture.h"

class LReceiptsWindowTest : public LReceiptsTest {
 protected:
  void SetUp() override {
    LTestForgetUserSettings();
    LReceiptsTest::SetUp();
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    LInstallProgressWindow();
    m_backend->SetUnscriptedModalHandler([](LWindowPeer* peer) {
      ADD_FAILURE() << "a modal window ran unscripted: " << static_cast<LHeadlessWindowPeer*>(peer)->Title();
    });
    // The record option is asked once per business; the tests that look at it turn it back on.
    Write("Misc", "Payment", "FirstTimeUse=0");
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
    delete m_backend;
    m_backend = nullptr;
    LReceiptsTest::TearDown();
  }

  // Scripts the next modal window: it must be a T; step works it once it settled, and it is
  // cancelled afterwards when step left it open.
  template <class T>
  void ScriptModal(const std::function<void(T*)>& step) {
    m_backend->ScriptModalStep([step] {
      T* w = dynamic_cast<T*>(LTestModal());
      ASSERT_TRUE(w) << "the modal window is not the one expected";
      LHeadlessDriver::Settle();
      step(w);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
  }

  LHeadlessBackend* m_backend = nullptr;
};
