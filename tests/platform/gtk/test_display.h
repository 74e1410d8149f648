#pragma once
// The GTK tests need an X display: the test command runs them under Xvfb. Without one a test is
// skipped, or fails where QM_REQUIRE_DISPLAY says a display must be there (CI).
#include <gtest/gtest.h>

#include <cstdlib>

// In a test body or SetUp: returns from it, skipped or failed, when there is no display.
#define QM_SKIP_WITHOUT_TEST_DISPLAY()                                                          \
  do {                                                                                           \
    if (!getenv("DISPLAY")) {                                                                    \
      if (getenv("QM_REQUIRE_DISPLAY")) FAIL() << "no display for the GTK tests";               \
      GTEST_SKIP() << "no display: the test command runs these under Xvfb";                      \
    }                                                                                            \
  } while (0)
