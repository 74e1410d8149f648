#pragma once
// Test support for the bank windows driven headless: the bank statement business of the ledger
// tests (1110 Bank and 1120 Savings as cash accounts) with a fresh headless backend, modal windows
// scripted by their class, and a modal window or message box that no step was scripted for
// failing the test with its title.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/helpers/window_test_fixture.h"
#include "tests/ledger/bank_fixture.h"

class LBankWindowTest : public LBankTest {
 protected:
  void SetUp() override {
    LBankTest::SetUp();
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
    LBankTest::TearDown();
  }

  // Scripts the next modal window: it must be a T; step works it once it settled, and it is
  // cancelled afterwards when step left it open.
  template <class T>
  void ScriptModal(const std::function<void(T*)>& step) {
    m_backend->ScriptModalStep([step] {
      T* w = dynamic_cast<T*>(LTestModal());
      ASSERT_TRUE(w) << "the modal window is not the one expected: "
                     << (LTestModal() && LTestModal()->m_platformWindow ? LTestModal()->m_platformWindow->Title() : "none");
      LHeadlessDriver::Settle();
      step(w);
      if (w->IsOpen()) w->SendCommandNow(kLCmdCancel, 0);
    });
  }
  // The last message box: its title and text.
  std::string LastAlert() {
    const auto& shown = m_backend->ShownAlerts();
    return shown.empty() ? "" : shown.back().messageText + "|" + shown.back().informativeText;
  }

  LHeadlessBackend* m_backend = nullptr;
};
