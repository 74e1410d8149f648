#pragma once
// The background service's launch agent. Where a user service manager runs, the agent is a user
// unit that this program writes under $XDG_CONFIG_HOME/systemd/user/ and drives with systemctl
// --user (always through an argument vector). Where none runs, the desktop application starts
// "quillmere -service" itself in a session of its own, counts its ready line as started, and
// restarts it with back-off when it dies (LServiceWatcher). "Running" means the service holds its
// lock and answers a ping (IsAgentRunning); process names prove nothing.
//
// Also here: the marker file that keeps the desktop from starting the service on its own, the
// start-up check of the agent, and the web access switch of the desktop side.
//
// Thread safety: the unit and marker operations may be called from any thread but are meant for the
// main thread; LServiceWatcher's operations are for one controlling thread.

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "foundation/text/string.h"
#include "foundation/threads/thread.h"

inline constexpr char kLAgentUnitName[] = "quillmere-agent.service";

// ---- Unit text ----

// Quotes the executable path for a unit's command line: in double quotes (so blanks stay in it),
// '%' doubled so the manager expands no specifier ('$' is taken literally in the executable name).
// False for a path with a control character (a line break would end the setting), a quote or a
// backslash, which the manager refuses in an executable name.
[[nodiscard]] bool LQuoteUnitWord(const char* word, std::string* out);

// The agent unit for the executable at executablePath. False when the path cannot be quoted.
[[nodiscard]] bool LBuildAgentUnit(const char* executablePath, std::string* out);

// $XDG_CONFIG_HOME/systemd/user (else ~/.config/systemd/user), not created. False when it
// cannot be known.
bool LGetUserUnitFolder(LShortString& out);
bool LGetAgentUnitPath(LShortString& out);

// Writes text to path whole (temporary file, sync, rename; mode 0644 as unit files are), creating
// the folders (0700) when missing. False, with the old file left as it was, on failure.
[[nodiscard]] bool LWriteUnitFile(const char* path, const std::string& text);

// ---- systemctl ----

enum class LSystemctlAction { kDaemonReload, kEnableNow, kStart, kStop, kDisable, kIsActive };

// The argument vector for one action on unit (unused for daemon-reload): "systemctl", "--user",
// the action's words, then the unit.
std::vector<std::string> LSystemctlArguments(LSystemctlAction action, const char* unit);

// True when a user service manager can be reached: systemctl is found on PATH and the manager's
// private socket ($XDG_RUNTIME_DIR/systemd/private) exists.
bool LUserManagerRuns();

// Runs one systemctl action (20 s at most); the exit status, or -1 when systemctl could not be
// started, did not end in time or was ended by a signal.
int LRunSystemctl(LSystemctlAction action, const char* unit);

// ---- The agent ----

// The unit file's text equals what LBuildAgentUnit gives for the running executable.
bool IsAgentInstalled();

// Outcome of installing or removing the agent, with a text for the user.
struct LAgentResult {
  bool ok = false;
  std::string message;
};

// Write only: the unit is there for starts on demand, nothing starts at login. Enable now: the
// user asked for the service to run now and at each login ("-service -install").
enum class LAgentInstallMode { kWriteOnly, kEnableNow };

// Writes the unit (when it differs) and reloads the manager; with kEnableNow also enables and
// starts it. When a step fails the unit file is put back as it was (or removed) and the manager
// reloaded, so nothing is left half-installed. Needs a running user manager.
LAgentResult InstallAgent(LAgentInstallMode mode);
// Stops and disables the unit, removes its file and reloads the manager. Succeeds when there was
// nothing to remove.
LAgentResult UninstallAgent();

// ---- Fallback: the service started and watched by this process ----

struct LServiceWatcherLimits {
  int readyWaitMs = 10000;   // for the ready line of one start
  int firstBackoffMs = 100;  // before the first restart; doubled after each failed start
  int maxBackoffMs = 5000;
  int stopWaitMs = 5000;     // after SIGTERM, before SIGKILL
};

class LServiceWatcher : public LThread {
 public:
  explicit LServiceWatcher(const LServiceWatcherLimits& limits = LServiceWatcherLimits());
  ~LServiceWatcher() override;

  // Starts "executable -service" in a session of its own and waits for its ready line. True once
  // it is ready (also when it already was). After a false result the watcher goes on trying in
  // the background until Stop.
  bool StartService(const char* executable);
  // Ends the watching: SIGTERM to the service, SIGKILL when it has not ended in stopWaitMs.
  void StopService();

  bool IsReady() const { return m_ready.load(); }
  pid_t ServicePid() const { return m_pid.load(); }
  // How many times the service was started.
  int Starts() const { return m_starts.load(); }

  void Run() override;

 private:
  pid_t Spawn(int* outFd);
  // Reads the child's output until it ends (or stop): sets ready on the marker line.
  void Watch(int fd);

  LServiceWatcherLimits m_limits;
  std::string m_executable;
  std::atomic<bool> m_ready{false};
  std::atomic<pid_t> m_pid{-1};
  std::atomic<int> m_starts{0};
  LSignalObject m_readySignal;
};

// The process's watcher (created on first use).
LServiceWatcher& LTheServiceWatcher();

// The agent hooks of the service proxy: through the unit where a user manager runs, else through
// the watcher. The start hook returns once the service listens.
bool LStartServiceAgent();
bool LStopServiceAgent();
void LRegisterAgentHooks();

// ---- Marker file and start-up ----

// Shared/ServiceDisabled.
bool LGetServiceMarkerPath(LShortString& out);
// enable false: writes the marker unless it exists (true when it exists or was written whole);
// enable true: deletes it (true when it is gone).
bool SetServiceAutorun(bool enable);
bool IsServiceAutorunDisabled();

// A running service that answers the ping and reports this version.
bool PingAgent();
// When the service answers, nothing; otherwise web access is set again from WebServer/Enabled,
// which starts the service when it is on.
bool EnsureAgentRunning();
// Stores WebServer/Enabled and tells the service (starting it when on, stopping it when off).
bool SetWebServerEnabled(bool on);

// When web access is on, switches it off (SetWebServerEnabled); a service that still answers
// afterwards (one this desktop did not start) is told to restart its web server, which then stays
// off. True.
bool DisableWebServerSetting();
// The desktop's quit: when the service answers, web access is turned off and the marker file is
// deleted.
void LServiceStepsAtQuit();

// The service steps of the desktop's start-up: the first run writes the marker; a running service
// of another version is stopped; the unit is installed when a user manager runs and it is missing
// or differs; without the marker the service is made to run.
void LCheckServiceAgentAtStartup();
