#pragma once
// A fixture that installs a fresh headless backend for each test: virtual clock at 0, one 1x
// screen, the US layout, and a modal loop that finds no scripted step failing the test.

#include <gtest/gtest.h>

#include "platform/backend/backend.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/backend/window_peer.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_backend = new LHeadlessBackend;
    LInstallBackend(m_backend);
    m_backend->SetUnscriptedModalHandler(
        [](LWindowPeer*) { ADD_FAILURE() << "a modal window ran with no scripted step"; });
  }
  void TearDown() override {
    LHeadlessDriver::Settle();
    LHeadlessDriver::ResetPointer();
    LInstallBackend(nullptr);
    delete m_backend;
  }
  LHeadlessBackend* Backend() { return m_backend; }
  // One 1440 x 900 screen at the scale, its visible frame below a 25-point menu bar.
  void UseOneScreen(double scale = 1.0) {
    LScreenInfo screen;
    screen.frame = {0, 0, 1440, 900};
    screen.visibleFrame = {0, 25, 1440, 875};
    screen.scale = scale;
    m_backend->SetScreens({screen});
  }

 private:
  LHeadlessBackend* m_backend = nullptr;
};
