// The fatal-signal handler. First the state prepared at installation (fixed buffers only: the
// handler never allocates), then the text writer the handler uses, the handler, and installation.
#include "foundation/os/crash_signal.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "foundation/os/file_write.h"

extern char** environ;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr size_t kAltStackBytes = 128 * 1024;
constexpr int kMaxModules = 128;
constexpr int kMaxArguments = 8;
constexpr int kMaxFrames = 64;

struct Module {
  uintptr_t base = 0;  // load bias: file offsets addr2line reads are address - base
  uintptr_t low = 0, high = 0;
  char path[256] = {};
};

// Written by installation on the main thread before the handler can run; only read by the handler.
struct CrashState {
  int folderFd = -1;
  char program[512] = {};
  char version[32] = {};
  char arguments[kMaxArguments][512] = {};
  char* argv[kMaxArguments + 1] = {};
  bool startProcess = false;
  Module modules[kMaxModules];
  int moduleCount = 0;
};

CrashState g_state;
std::atomic<int> g_entered{0};
bool g_installed = false;
char g_mainAltStack[kAltStackBytes] __attribute__((aligned(64)));

// ---- Text without the C library's formatting (not safe in a signal handler) ----

class ReportWriter {
 public:
  explicit ReportWriter(int fd) : m_fd(fd) {}
  ~ReportWriter() { Flush(); }
  ReportWriter& Text(const char* text) {
    for (; text && *text; ++text) Char(*text);
    return *this;
  }
  ReportWriter& Decimal(long long value) {
    char digits[24];
    int n = 0;
    unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    if (value < 0) Char('-');
    while (n) Char(digits[--n]);
    return *this;
  }
  ReportWriter& Hex(uintptr_t value) {
    Text("0x");
    char digits[20];
    int n = 0;
    do {
      digits[n++] = "0123456789abcdef"[value & 15];
      value >>= 4;
    } while (value);
    while (n) Char(digits[--n]);
    return *this;
  }
  void Char(char c) {
    if (m_used == sizeof m_buffer) Flush();
    m_buffer[m_used++] = c;
  }
  void Flush() {
    if (m_fd >= 0) (void)LWriteAll(m_fd, m_buffer, m_used);
    m_used = 0;
  }

 private:
  int m_fd;
  char m_buffer[1024];
  size_t m_used = 0;
};

// Copies text into a fixed buffer, cut to fit and always terminated.
template <size_t N>
void CopyInto(char (&out)[N], const char* text) {
  size_t n = 0;
  for (; text && text[n] && n + 1 < N; ++n) out[n] = text[n];
  out[n] = 0;
}

const Module* FindModule(uintptr_t address) {
  for (int i = 0; i < g_state.moduleCount; ++i) {
    const Module& m = g_state.modules[i];
    if (address >= m.low && address < m.high) return &m;
  }
  return nullptr;
}

void WriteFrame(ReportWriter& out, int index, uintptr_t address) {
  out.Text("#").Decimal(index).Text(" ").Hex(address);
  if (const Module* m = FindModule(address)) out.Text(" ").Text(m->path).Text("+").Hex(address - m->base);
  out.Text("\n");
}

uintptr_t FaultingInstruction(void* context) {
  const ucontext_t* uc = static_cast<const ucontext_t*>(context);
  if (!uc) return 0;
#if defined(__x86_64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<uintptr_t>(uc->uc_mcontext.pc);
#elif defined(__i386__)
  return static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#else
  return 0;
#endif
}

// "Quillmere-SECONDS-PID.crash" in the crash folder, created exclusively; -1 when it can't be.
int CreateReportFile(const struct timespec& now) {
  if (g_state.folderFd < 0) return -1;
  char name[96];
  size_t n = 0;
  auto put = [&](const char* text) {
    for (; *text && n + 1 < sizeof name; ++text) name[n++] = *text;
  };
  auto number = [&](long long v) {
    char digits[24];
    int k = 0;
    do {
      digits[k++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    while (k && n + 1 < sizeof name) name[n++] = digits[--k];
  };
  put(kLCrashReportPrefix);
  number(now.tv_sec);
  put("-");
  number(getpid());
  put(kLCrashReportExtension);
  name[n] = 0;
  return openat(g_state.folderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void WriteReport(int fd, int signalNumber, const siginfo_t* info, void* context, const struct timespec& now) {
  ReportWriter out(fd);
  out.Text(kLCrashReportTitle).Text("\n");
  out.Text("Version: ").Text(g_state.version).Text("\n");
  out.Text("Signal: ").Decimal(signalNumber).Text(" ").Text(LCrashSignalName(signalNumber)).Text("\n");
  out.Text("Code: ").Decimal(info ? info->si_code : 0).Text("\n");
  out.Text("Fault address: ").Hex(info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0).Text("\n");
  out.Text("Time: ").Decimal(now.tv_sec).Text(".").Decimal(now.tv_nsec / 1000000).Text("\n");
  out.Text("Process: ").Decimal(getpid()).Text("\n");
  out.Text("Thread: ").Decimal(static_cast<long long>(syscall(SYS_gettid))).Text("\n");
  out.Text("Program: ").Text(g_state.program).Text("\n");
  const uintptr_t pc = FaultingInstruction(context);
  out.Text("Backtrace:\n");
  int index = 0;
  if (pc) WriteFrame(out, index++, pc);
  // The unwinder was loaded at installation, so backtrace neither allocates nor loads here.
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  // The frames up to the signal's own are the handler's: they are left out when the faulting
  // instruction is among the return addresses' neighbours.
  int first = 0;
  for (int i = 0; i < count && pc; ++i) {
    if (reinterpret_cast<uintptr_t>(frames[i]) == pc) {
      first = i + 1;
      break;
    }
  }
  for (int i = first; i < count; ++i) WriteFrame(out, index++, reinterpret_cast<uintptr_t>(frames[i]));
  out.Text("End of report\n");
  out.Flush();
}

// A child made without the C library's fork handlers, which are not safe here.
void StartReportProcess() {
  if (!g_state.startProcess) return;
  const pid_t child = _Fork();
  if (child != 0) return;
  // The report process starts with no signal blocked and its own session's defaults.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(g_state.argv[0], g_state.argv, environ);
  _exit(127);  // never goes on as a copy of the crashing process
}

void OnFatalSignal(int signalNumber, siginfo_t* info, void* context) {
  // A second fatal signal on another thread while the first is handled: that thread dies as it
  // would without the handler.
  if (g_entered.exchange(1) != 0) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const int fd = CreateReportFile(now);
  if (fd >= 0) {
    WriteReport(fd, signalNumber, info, context, now);
    fsync(fd);
    close(fd);
  }
  {
    ReportWriter err(STDERR_FILENO);
    err.Text("quillmere: fatal signal ").Decimal(signalNumber).Text(" (").Text(LCrashSignalName(signalNumber));
    err.Text(fd >= 0 ? "); a crash report was written\n" : "); no crash report could be written\n");
  }
  StartReportProcess();
  // Dies by the default action as soon as the handler returns: the signal is pending while it is
  // blocked here, and a fault would strike again at the same instruction.
  struct sigaction dfl;
  memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(signalNumber, &dfl, nullptr);
  raise(signalNumber);
}

int CollectModule(struct dl_phdr_info* info, size_t, void*) {
  if (g_state.moduleCount >= kMaxModules) return 1;
  Module& m = g_state.modules[g_state.moduleCount];
  uintptr_t low = UINTPTR_MAX, high = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
    if (start < low) low = start;
    if (start + ph.p_memsz > high) high = start + ph.p_memsz;
  }
  if (high <= low) return 0;
  m.base = info->dlpi_addr;
  m.low = low;
  m.high = high;
  const char* name = info->dlpi_name && *info->dlpi_name ? info->dlpi_name : g_state.program;
  CopyInto(m.path, name);
  ++g_state.moduleCount;
  return 0;
}

bool SetAltStack(void* memory, size_t size) {
  stack_t stack;
  memset(&stack, 0, sizeof stack);
  stack.ss_sp = memory;
  stack.ss_size = size;
  return sigaltstack(&stack, nullptr) == 0;
}

// Frees a thread's alternate stack when the thread ends.
struct ThreadAltStack {
  void* memory = nullptr;
  ~ThreadAltStack() {
    if (!memory) return;
    stack_t off;
    memset(&off, 0, sizeof off);
    off.ss_flags = SS_DISABLE;
    (void)sigaltstack(&off, nullptr);
    munmap(memory, kAltStackBytes);
  }
};

}  // namespace

const char* LCrashSignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    default: return "SIG?";
  }
}

bool LInstallCrashSignalStackForThread() {
  thread_local ThreadAltStack own;
  if (own.memory) return true;
  void* memory = mmap(nullptr, kAltStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  if (!SetAltStack(memory, kAltStackBytes)) {
    munmap(memory, kAltStackBytes);
    return false;
  }
  own.memory = memory;
  return true;
}

bool LInstallCrashSignalHandler(const LCrashSignalSetup& setup) {
  if (g_state.folderFd >= 0) close(g_state.folderFd);
  g_state.folderFd = -1;
  if (setup.reportFolder && *setup.reportFolder) {
    (void)mkdir(setup.reportFolder, 0700);
    g_state.folderFd = open(setup.reportFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ssize_t n = readlink("/proc/self/exe", g_state.program, sizeof g_state.program - 1);
  g_state.program[n > 0 ? n : 0] = 0;
  CopyInto(g_state.version, setup.version);
  g_state.startProcess = false;
  if (setup.handlerArguments && setup.handlerArguments[0]) {
    int count = 0;
    for (; count < kMaxArguments && setup.handlerArguments[count]; ++count) {
      CopyInto(g_state.arguments[count], setup.handlerArguments[count]);
      g_state.argv[count] = g_state.arguments[count];
    }
    g_state.argv[count] = nullptr;
    g_state.startProcess = true;
  }
  g_state.moduleCount = 0;
  dl_iterate_phdr(CollectModule, nullptr);
  // The first backtrace loads the unwinder; it must not happen inside the handler.
  void* warm[4];
  (void)backtrace(warm, 4);

  bool ok = SetAltStack(g_mainAltStack, sizeof g_mainAltStack);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int s : kFatalSignals) sigaddset(&action.sa_mask, s);
  for (int s : kFatalSignals) ok = sigaction(s, &action, nullptr) == 0 && ok;
  g_entered.store(0);
  g_installed = true;
  return ok;
}

