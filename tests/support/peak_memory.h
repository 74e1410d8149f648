#pragma once
// Test support: the most heap memory a piece of work holds at once beyond what was held before it
// began, for tests that hold a reader's memory to a multiple of the size of its input (a ratio:
// the input's size is what is compared, not a fixed number of bytes).
//
// Under the address sanitizer every allocation and release of every thread is counted through the
// sanitizer's hooks, to the byte. Without it the process's peak resident size is read from the
// kernel (reset before the work), which counts whole pages: give such tests inputs of a few MB.

#include <cstddef>
#include <cstdint>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define QM_TEST_HEAP_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_TEST_HEAP_HOOKS 1
#endif
#endif

#ifdef QM_TEST_HEAP_HOOKS
#include <atomic>
#include <mutex>

// The sanitizer runtime's allocator interface (as its own header declares it; not every compiler
// installs that header).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace peak_memory_detail {

inline std::atomic<int64_t>& Held() {
  static std::atomic<int64_t> held{0};
  return held;
}
inline std::atomic<int64_t>& Peak() {
  static std::atomic<int64_t> peak{0};
  return peak;
}
inline void OnMalloc(const volatile void*, size_t size) {
  const int64_t now = Held().fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
  int64_t peak = Peak().load(std::memory_order_relaxed);
  while (now > peak && !Peak().compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
inline void OnFree(const volatile void* p) {
  if (p) Held().fetch_sub(int64_t(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

}  // namespace peak_memory_detail

inline size_t LTestPeakHeapBytes(const std::function<void()>& work) {
  using namespace peak_memory_detail;
  static std::once_flag installed;
  std::call_once(installed, [] { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); });
  const int64_t before = Held().load();
  Peak().store(before);
  work();
  const int64_t peak = Peak().load() - before;
  return peak > 0 ? size_t(peak) : 0;
}

#else
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace peak_memory_detail {

// A figure of /proc/self/status in bytes ("VmHWM", "VmRSS"), or 0.
inline int64_t StatusBytes(const char* field) {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long long kb = 0;
  const size_t n = strlen(field);
  while (fgets(line, sizeof line, f))
    if (strncmp(line, field, n) == 0 && line[n] == ':') sscanf(line + n + 1, "%lld", &kb);
  fclose(f);
  return int64_t(kb) * 1024;
}

}  // namespace peak_memory_detail

inline size_t LTestPeakHeapBytes(const std::function<void()>& work) {
  using namespace peak_memory_detail;
  const int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    (void)!write(fd, "5", 1);  // the peak resident size starts again from the present one
    close(fd);
  }
  const int64_t before = StatusBytes("VmRSS");
  work();
  const int64_t peak = StatusBytes("VmHWM") - before;
  return peak > 0 ? size_t(peak) : 0;
}

#endif
