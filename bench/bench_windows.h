#pragma once
// Benchmark support for the windows run in the headless backend: the modal window on top, and the
// backend installed for a benchmark's lifetime.

#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_driver.h"
#include "platform/views/associated_data.h"
#include "platform/views/window.h"
#include "ui/window/window.h"

// The window the modal loop runs now; null when none does.
inline LWindow* LBenchModal() {
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}

// The headless backend, installed while the object lives.
struct LBenchHeadless {
  LBenchHeadless() { LInstallBackend(&backend); }
  ~LBenchHeadless() {
    LHeadlessDriver::Settle();
    LInstallBackend(nullptr);
  }
  LHeadlessBackend backend;
};
