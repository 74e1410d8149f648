#pragma once
// A headless test with one open recording window, destroyed at the end when still there.

#include "tests/support/headless_fixture.h"
#include "tests/support/recording_window.h"

class HeadlessWindowTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    window.Open();
  }
  void TearDown() override {
    if (window.m_view) window.Destroy();
    HeadlessTest::TearDown();
  }
  RecordingWindow window;
};
