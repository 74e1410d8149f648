#include <pthread.h>

#include <atomic>

#include "platform/backend/backend.h"

namespace {
std::atomic<LBackend*> g_backend{nullptr};
pthread_t g_mainThread;
std::atomic<bool> g_hasMainThread{false};
}  // namespace

void LInstallBackend(LBackend* backend) {
  if (backend) {
    g_mainThread = pthread_self();
    g_hasMainThread.store(true);
  }
  g_backend.store(backend);
}

LBackend* LGetBackend() { return g_backend.load(); }

bool LIsMainThread() {
  return g_hasMainThread.load() && pthread_equal(pthread_self(), g_mainThread);
}
