// The launch agent: unit text and quoting, systemctl argument vectors, installing and removing the
// unit, the watcher that starts the service itself where no user manager runs, the proxy's agent
// hooks, the marker file and the start-up check.

#include "app/service/launch_agent.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "app/install/process_utils.h"
#include "app/service/engine_proxy.h"
#include "app/service/server_engine.h"
#include "app/service/service_messages.h"
#include "app/service/web_access_settings.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/file_ops.h"
#include "foundation/files/path.h"
#include "foundation/files/text_file_io.h"
#include "foundation/log/program_log.h"
#include "foundation/os/standard_folders.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/run_command.h"

extern char** environ;

namespace {

bool ReadWholeFile(const char* path, std::string* out) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    out->append(buffer, static_cast<size_t>(n));
    if (out->size() > (1u << 20)) break;  // no unit of ours is this long
  }
  close(fd);
  return true;
}

bool RunningExecutable(std::string* out) {
  char path[4096];
  if (!LGetExecutablePath(path, sizeof path) || !path[0]) return false;
  *out = path;
  return true;
}

}  // namespace

// ---- Unit text ----

bool LQuoteUnitWord(const char* word, std::string* out) {
  out->clear();
  out->push_back('"');
  for (const char* p = word; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    // The manager refuses an executable name with quotes or backslashes whatever the escaping.
    if (c < 0x20 || c == 0x7f || c == '\\' || c == '"' || c == '\'') return false;
    if (c == '%') out->push_back('%');
    out->push_back(static_cast<char>(c));
  }
  out->push_back('"');
  return true;
}

// The unit's text, app/service/quillmere-agent.service.in, which the installation also writes for
// the installed executable.
extern const char kLAgentUnitTemplate[];

bool LBuildAgentUnit(const char* executablePath, std::string* out) {
  std::string quoted;
  if (!executablePath || executablePath[0] != '/' || !LQuoteUnitWord(executablePath, &quoted)) return false;
  static const char kPlace[] = "@EXECUTABLE@";
  *out = kLAgentUnitTemplate;
  const size_t at = out->find(kPlace);
  if (at == std::string::npos) return false;
  out->replace(at, sizeof kPlace - 1, quoted);
  return true;
}

bool LGetUserUnitFolder(LShortString& out) {
  out.Clear();
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    return LJoinPathIfFits(out, config, "systemd/user");
  }
  char home[1024];
  if (!LGetHomeFolderPath(home, sizeof home)) return false;
  return LJoinPathIfFits(out, home, ".config/systemd/user");
}

bool LGetAgentUnitPath(LShortString& out) {
  LShortString folder;
  return LGetUserUnitFolder(folder) && LJoinPathIfFits(out, folder.c_str(), kLAgentUnitName);
}

bool LWriteUnitFile(const char* path, const std::string& text) {
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  folder.resize(slash);
  (void)LCreateFolderPath(folder.c_str());
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return LReplaceFileWith(path, text.data(), text.size(), 0644);
}

// ---- systemctl ----

std::vector<std::string> LSystemctlArguments(LSystemctlAction action, const char* unit) {
  std::vector<std::string> argv = {"systemctl", "--user"};
  switch (action) {
    case LSystemctlAction::kDaemonReload:
      argv.push_back("daemon-reload");
      return argv;
    case LSystemctlAction::kEnableNow:
      argv.insert(argv.end(), {"enable", "--now"});
      break;
    case LSystemctlAction::kStart:
      argv.push_back("start");
      break;
    case LSystemctlAction::kStop:
      argv.push_back("stop");
      break;
    case LSystemctlAction::kDisable:
      argv.push_back("disable");
      break;
    case LSystemctlAction::kIsActive:
      argv.insert(argv.end(), {"is-active", "--quiet"});
      break;
  }
  // "--" keeps a unit name from ever being read as an option.
  argv.push_back("--");
  argv.push_back(unit ? unit : "");
  return argv;
}

bool LUserManagerRuns() {
  LShortString systemctl;
  if (!FindProgramPath(systemctl, "systemctl")) return false;
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return false;
  LShortString socketPath;
  if (!LJoinPathIfFits(socketPath, runtime, "systemd/private")) return false;
  struct stat st;
  return stat(socketPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

int LRunSystemctl(LSystemctlAction action, const char* unit) {
  LShortString program;
  if (!FindProgramPath(program, "systemctl")) return -1;
  std::vector<std::string> words = LSystemctlArguments(action, unit);
  words[0] = program.c_str();
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  int exitStatus = -1;
  if (LRunCommandDetached(nullptr, argv.data(), 20000, &exitStatus) != 0) return -1;
  return exitStatus;
}

// ---- The agent ----

bool IsAgentInstalled() {
  std::string executable, expected, present;
  LShortString path;
  return RunningExecutable(&executable) && LBuildAgentUnit(executable.c_str(), &expected) &&
         LGetAgentUnitPath(path) && ReadWholeFile(path.c_str(), &present) && present == expected;
}

LAgentResult InstallAgent(LAgentInstallMode mode) {
  LAgentResult result;
  if (!LUserManagerRuns()) {
    result.message = "No user service manager runs here (or systemctl is missing); the desktop application "
                     "starts the background service itself when web access is on.";
    return result;
  }
  std::string executable, text;
  if (!RunningExecutable(&executable) || !LBuildAgentUnit(executable.c_str(), &text)) {
    result.message = "The program's own path cannot be written into a service unit.";
    return result;
  }
  LShortString path;
  if (!LGetAgentUnitPath(path)) {
    result.message = "The folder for user service units cannot be found.";
    return result;
  }
  std::string previous;
  const bool hadFile = ReadWholeFile(path.c_str(), &previous);
  if (!hadFile || previous != text) {
    if (!LWriteUnitFile(path.c_str(), text)) {
      result.message = std::string("The service unit could not be written to ") + path.c_str() + ".";
      return result;
    }
  }
  if (LRunSystemctl(LSystemctlAction::kDaemonReload, nullptr) != 0 ||
      (mode == LAgentInstallMode::kEnableNow && LRunSystemctl(LSystemctlAction::kEnableNow, kLAgentUnitName) != 0)) {
    // Back to the state before: the old unit file, or none.
    if (hadFile) {
      (void)LWriteUnitFile(path.c_str(), previous);
    } else {
      (void)LRunSystemctl(LSystemctlAction::kDisable, kLAgentUnitName);
      unlink(path.c_str());
    }
    (void)LRunSystemctl(LSystemctlAction::kDaemonReload, nullptr);
    result.message = "The service manager refused to start the background service; nothing was installed.";
    return result;
  }
  result.ok = true;
  result.message = std::string("The background service is installed as ") + path.c_str() +
                   (mode == LAgentInstallMode::kEnableNow ? " and runs; it starts at each login." : ".");
  return result;
}

LAgentResult UninstallAgent() {
  LAgentResult result;
  LShortString path;
  if (!LGetAgentUnitPath(path)) {
    result.message = "The folder for user service units cannot be found.";
    return result;
  }
  struct stat st;
  const bool present = lstat(path.c_str(), &st) == 0;
  if (LUserManagerRuns()) {
    (void)LRunSystemctl(LSystemctlAction::kStop, kLAgentUnitName);
    (void)LRunSystemctl(LSystemctlAction::kDisable, kLAgentUnitName);
  }
  if (present && unlink(path.c_str()) != 0) {
    result.message = std::string("The service unit ") + path.c_str() + " could not be removed.";
    return result;
  }
  if (present && LUserManagerRuns()) (void)LRunSystemctl(LSystemctlAction::kDaemonReload, nullptr);
  if (IsWebServerEnabled()) (void)LSetCurrentUserSetting("WebServer", "Enabled", "0");
  result.ok = true;
  result.message = present ? "The background service is removed." : "The background service was not installed.";
  return result;
}

// ---- The watcher ----

LServiceWatcher::LServiceWatcher(const LServiceWatcherLimits& limits) : m_limits(limits) {}

LServiceWatcher::~LServiceWatcher() { StopService(); }

bool LServiceWatcher::StartService(const char* executable) {
  if (m_ready.load()) return true;
  if (!IsRunning()) {
    m_executable = executable;
    m_readySignal.Reset();
    Start(0);
  }
  return m_readySignal.Wait(m_limits.readyWaitMs) && m_ready.load();
}

void LServiceWatcher::StopService() {
  RequestStop();
  const pid_t pid = m_pid.load();
  if (pid > 0) kill(pid, SIGTERM);
  StopAndWait();
  m_ready = false;
}

pid_t LServiceWatcher::Spawn(int* outFd) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A session of its own: the service outlives the desktop and its terminal's signals.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  const char* argv[] = {m_executable.c_str(), "-service", nullptr};
  // The child writes its ready marker only when told that a parent reads the pipe for it.
  std::vector<char*> environment;
  for (char** entry = environ; *entry; ++entry)
    if (strncmp(*entry, kLServiceReadyMarkerVariable, strlen(kLServiceReadyMarkerVariable)) != 0 ||
        (*entry)[strlen(kLServiceReadyMarkerVariable)] != '=')
      environment.push_back(*entry);
  std::string marker = std::string(kLServiceReadyMarkerVariable) + "=1";
  environment.push_back(marker.data());
  environment.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, &attributes, const_cast<char* const*>(argv), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return -1;
  }
  *outFd = pipeFds[0];
  return pid;
}

void LServiceWatcher::Watch(int fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    if (WaitForDescriptor(fd, -1) != 0) return;  // stop requested
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      if (pending.compare(0, end, "<STOP_PIPE_BLOCKING>") == 0 && !m_ready.load()) {
        m_ready = true;
        m_readySignal.Set();
      }
      pending.erase(0, end + 1);
    }
    if (pending.size() > 65536) pending.clear();  // an endless line is not ours to keep
  }
}

void LServiceWatcher::Run() {
  int backoff = m_limits.firstBackoffMs;
  while (!Idle()) {
    int fd = -1;
    const pid_t pid = Spawn(&fd);
    if (pid > 0) {
      m_pid = pid;
      ++m_starts;
      Watch(fd);
      close(fd);
      const bool wasReady = m_ready.exchange(false);
      m_readySignal.Reset();
      if (Idle()) {
        // Stopping: the service had SIGTERM; it gets stopWaitMs to end in order.
        int status = 0;
        for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 20) {
          if (waited >= m_limits.stopWaitMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
          }
          usleep(20000);
        }
        m_pid = -1;
        return;
      }
      int status = 0;
      waitpid(pid, &status, 0);
      m_pid = -1;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        LLogFormat("The background service has ended");
        return;  // an orderly stop (a stop request) is not restarted
      }
      LLogErrorFormat("The background service ended unexpectedly; it is started again");
      if (wasReady) backoff = m_limits.firstBackoffMs;
    } else {
      LLogErrorFormat("The background service could not be started");
    }
    if (Sleep(static_cast<unsigned>(backoff)) != 0) return;
    backoff = std::min(backoff * 2, m_limits.maxBackoffMs);
  }
}

LServiceWatcher& LTheServiceWatcher() {
  static LServiceWatcher* watcher = new LServiceWatcher();
  return *watcher;
}

bool LStartServiceAgent() {
  if (IsAgentRunning()) return true;
  if (LUserManagerRuns()) {
    if (!IsAgentInstalled() && !InstallAgent(LAgentInstallMode::kWriteOnly).ok) return false;
    return LRunSystemctl(LSystemctlAction::kStart, kLAgentUnitName) == 0;
  }
  std::string executable;
  if (!RunningExecutable(&executable)) return false;
  LServiceWatcher& watcher = LTheServiceWatcher();
  return watcher.StartService(executable.c_str());
}

bool LStopServiceAgent() {
  LServiceWatcher& watcher = LTheServiceWatcher();
  if (watcher.ServicePid() > 0) {
    watcher.StopService();
    return true;
  }
  if (LUserManagerRuns() && IsAgentInstalled()) return LRunSystemctl(LSystemctlAction::kStop, kLAgentUnitName) == 0;
  // A service this process did not start (its starter was killed): found by its channel.
  return LAskServiceToStop();
}

void LRegisterAgentHooks() {
  LAgentHooks hooks;
  hooks.startAgent = LStartServiceAgent;
  hooks.stopAgent = LStopServiceAgent;
  LSetAgentHooks(hooks);
}

// ---- Marker file and start-up ----

namespace {
constexpr char kMarkerText[] = "// This file is for disabling service autorun.\r\n";
}

bool LGetServiceMarkerPath(LShortString& out) {
  LShortString shared;
  return LGetAppSupportSubfolder("Shared", shared) && LJoinPathIfFits(out, shared.c_str(), "ServiceDisabled");
}

bool SetServiceAutorun(bool enable) {
  LShortString path;
  if (!LGetServiceMarkerPath(path)) return false;
  if (enable) return unlink(path.c_str()) == 0 || errno == ENOENT;
  if (LFileExists(path.c_str())) return true;
  return LReplaceFileWith(path.c_str(), kMarkerText, sizeof kMarkerText - 1);
}

bool IsServiceAutorunDisabled() {
  LShortString path;
  return LGetServiceMarkerPath(path) && LFileExists(path.c_str());
}

namespace {

// A proxy for one exchange: the desktop's own when it exists, else a temporary one that never
// starts the agent (it only asks a service that already runs).
uint32_t AskServiceLaunchAgent(uint32_t request, std::vector<unsigned char>* reply) {
  if (!IsAgentRunning()) return 0;
  LEngineProxy* current = LCurrentEngineProxy();
  if (current && current->Connect()) {
    return reply ? current->SendRequestWithReply(request, nullptr, 0, reply) : current->SendRequest(request, nullptr, 0);
  }
  LEngineProxy temporary;
  if (!temporary.Connect()) return 0;
  const uint32_t result = reply ? temporary.SendRequestWithReply(request, nullptr, 0, reply) : temporary.SendRequest(request, nullptr, 0);
  temporary.StopAndWait();
  return result;
}

bool QueryAgentVersion(std::string* version) {
  std::vector<unsigned char> reply;
  if (AskServiceLaunchAgent(kLServiceVersion, &reply) == 0 && reply.empty()) return false;
  version->assign(reinterpret_cast<const char*>(reply.data()), strnlen(reinterpret_cast<const char*>(reply.data()), reply.size()));
  return !reply.empty();
}

}  // namespace

bool PingAgent() {
  std::string version;
  return QueryAgentVersion(&version) && version == kLServiceVersionText && AskServiceLaunchAgent(kLServicePing, nullptr) != 0;
}

bool SetWebServerEnabled(bool on) {
  if (!LSetCurrentUserSetting("WebServer", "Enabled", on ? "1" : "0")) return false;
  LEngineProxy* proxy = LCurrentEngineProxy();
  if (on) {
    // Connecting starts the service when none answers; a running one is told to look again.
    if (proxy) {
      if (!proxy->Connect()) return false;
      (void)proxy->SendCommand(kLServiceWebSettingChanged, nullptr, 0);
      (void)proxy->SendCommand(kLServiceRestartWebServer, nullptr, 0);
      return true;
    }
    if (!LStartServiceAgent()) return false;
    LEngineProxy temporary;
    if (temporary.Connect()) (void)temporary.SendCommand(kLServiceRestartWebServer, nullptr, 0);
    (void)temporary.SendRequest(kLServicePing, nullptr, 0);
    temporary.StopAndWait();
    return true;
  }
  if (proxy && proxy->IsConnected()) {
    (void)proxy->SendCommand(kLServiceWebSettingChanged, nullptr, 0);
    proxy->Disconnect();
  } else {
    (void)LStopServiceAgent();
  }
  return true;
}

bool DisableWebServerSetting() {
  if (!IsWebServerEnabled()) return true;
  (void)SetWebServerEnabled(false);
  if (IsAgentRunning()) {
    LEngineProxy temporary;
    if (temporary.Connect()) {
      (void)temporary.SendCommand(kLServiceRestartWebServer, nullptr, 0);
      (void)temporary.SendRequest(kLServicePing, nullptr, 0);  // its answer shows the command was handled
    }
    temporary.StopAndWait();
  }
  return true;
}

void LServiceStepsAtQuit() {
  if (!IsAgentRunning()) return;
  (void)DisableWebServerSetting();
  LShortString marker;
  if (LGetServiceMarkerPath(marker)) (void)unlink(marker.c_str());
}

bool EnsureAgentRunning() {
  if (PingAgent()) return true;
  return SetWebServerEnabled(IsWebServerEnabled());
}

void LCheckServiceAgentAtStartup() {
  LShortString firstRun;
  LGetSetting("Settings", "FirstRun", "", &firstRun);
  if (firstRun.IsEmpty() || firstRun.c_str()[0] == '0') (void)SetServiceAutorun(false);
  if (IsAgentRunning()) {
    std::string version;
    if (!QueryAgentVersion(&version) || version != kLServiceVersionText) (void)LStopServiceAgent();
  }
  if (LUserManagerRuns() && !IsAgentInstalled()) {
    const LAgentResult result = InstallAgent(LAgentInstallMode::kWriteOnly);
    if (!result.ok) LLogErrorFormat("%s", result.message.c_str());
  }
  if (!IsServiceAutorunDisabled() && !IsAgentRunning() && IsWebServerEnabled()) (void)EnsureAgentRunning();
}
