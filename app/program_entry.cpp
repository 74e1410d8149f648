// The program entry: argument list, bookkeeping, then the role table in its specified order, with
// the terminal forms and the desktop application's single-instance start.
#include "app/program_entry.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/commands/checkbooks_command.h"
#include "app/commands/settings_command.h"
#include "app/commands/setup_terminal.h"
#include "app/commands/taxrates_command.h"
#include "app/commands/webuser_command.h"
#include "app/desktop/crash_reports.h"
#include "app/desktop/desktop_services.h"
#include "app/desktop/item_sync_thread.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/single_instance.h"
#include "app/install/installer_setup.h"
#include "app/install/process_utils.h"
#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "app/service/main_queue.h"
#include "app/service/public_access.h"
#include "app/service/server_engine.h"
#include "app/service/service_messages.h"
#include "app/service/web_access_settings.h"
#include "app/service/web_access_setup.h"
#include "business/context/profile.h"
#include "business/documents/purchase_records.h"
#include "business/documents/recurring_runs.h"
#include "business/setup/new_business.h"
#include "contacts/book_checks.h"
#include "contacts/customer_rename.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/os/process_setup.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/helper_task.h"
#include "foundation/threads/poll_wait.h"
#include "foundation/threads/run_command.h"
#include "foundation/threads/wait_handler.h"
#include "graphics/resources.h"
#include "layout/document_composers.h"
#include "net/mail/mail_services.h"
#include "net/oauth/smtp_token_source.h"
#include "output/template_gallery.h"
#include "reports/forms/installed_forms.h"
#include "windows/output/backup_restore.h"

namespace {

bool g_installerLaunch = false;
uint32_t g_relatedMask = 0;

const char kProgramUsage[] =
    "usage: quillmere [--createinvoice FILE | --createorder FILE | -testapi TEXT | -version]\n"
    "       quillmere --importtransaction FILE [--deleteimportfile]  read a transactions file\n"
    "       quillmere --xmlscript REQUEST ANSWER  answer an XML script about the open business\n"
    "       quillmere -service                 run the background service (web access)\n"
    "       quillmere -webaccess on [PORT]     switch web access on (the port is kept when not given)\n"
    "       quillmere -webaccess off           switch web access off\n"
    "       quillmere -webaccess public on|off access from the internet over TLS (needs a certificate)\n"
    "       quillmere -webaccess routing       test the router and the public port, mapping it by UPnP\n"
    "       quillmere -setup                   set up the default business and web access\n"
    "       quillmere -checkbooks [BUSINESS] [-repair]  check the books; -repair rebuilds the balances\n"
    "       quillmere -webuser add|passwd|disable|enable|delete|list ...  manage web accounts\n"
    "       quillmere -taxrates [add|change N|delete N|default N|reset COUNTRY]  list or edit tax rates\n"
    "       quillmere -settings list|show PAGE|set PAGE FIELD VALUE  the options sheet's settings\n"
    "       quillmere --version                print the program's version\n"
    "With no arguments the desktop application starts; a second start hands its command line to\n"
    "the first and prints its answer.\n";

// Switches that reach the desktop application and its command line.
bool IsDesktopSwitch(const char* argument) {
  static const char* const kKnown[] = {"-scheduled_launch", "-logon", "-surveysched", "-installer", "-service",
                                       "-exe", "-call_launchctl_script", "-elevated", "-crashhandler"};
  for (const char* known : kKnown) {
    if (strcmp(argument, known) == 0) return true;
  }
  return strncmp(argument, "-installrelated", 15) == 0 || LIsAnsweringCommand(argument);
}

// Hexadecimal digits of either case up to the first other character (no sign, blank or "0x").
uint32_t ReadHexMask(const char* text) {
  uint32_t mask = 0;
  for (; *text; ++text) {
    const char c = *text;
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    mask = mask * 16 + static_cast<uint32_t>(digit);
  }
  return mask;
}

// The roles that run on a terminal or without windows; the crash report process is not started
// for them.
bool IsTerminalRole(const char* first) {
  static const char* const kTerminal[] = {"--version", "-webaccess", "-setup", "-checkbooks", "-webuser", "-taxrates",
                                          "-settings",
                                          "-service", "-exe", "-call_launchctl_script", "-elevated"};
  for (const char* role : kTerminal) {
    if (strcmp(first, role) == 0) return true;
  }
  return false;
}

int ProgramUsage() {
  fputs(kProgramUsage, stderr);
  return 2;
}

// Blocks SIGINT and SIGTERM for this thread and every thread started later, and gives a
// descriptor that reads them.
int BlockTerminationSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
}

// Runs the main-thread tasks until every connection taken by the listener has been answered.
void DrainListener(LSingleInstanceListener& listener, LPipeMainQueue& queue) {
  listener.StopAccepting();
  while (listener.ConnectionCount() > 0) {
    struct pollfd entry = {queue.WakeDescriptor(), POLLIN, 0};
    LPollRetrying(&entry, 1, 20);
    queue.RunPending();
  }
  queue.RunPending();
  listener.StopConnections();
}

// Takes the single-instance channel for this instance.
void StartListener(LSingleInstanceListener& listener) {
  if (listener.SetChannel(kLDesktopChannel)) {
    listener.Start(20);
    if (!listener.WaitUntilReady(5000)) LLogErrorFormat("Single instance: the channel cannot listen");
  } else {
    LLogErrorFormat("Single instance: the channel's socket path is too long");
  }
}

// The desktop application. A second start forwards its command line and prints the answer; the
// first instance keeps the channel. An answering command is run here and ends the process; with
// anything else the instance stays, without windows until the window layer exists.
int RunDesktopApplication() {
  const LProgramArguments& args = LGetProgramArguments();
  const bool answering = args.count >= 2 && LIsAnsweringCommand(args.items[1]);
  // Termination signals are taken on the main loop; set before any thread starts.
  const int signalFd = answering ? -1 : BlockTerminationSignals();
  LChannelLock lock;
  int status = 0;
  LLongString reply;
  if (ForwardToRunningInstance(args.count, args.items, &lock, &status, reply)) {
    if (!reply.IsEmpty()) printf("%s\n", reply.c_str());
    if (signalFd >= 0) close(signalFd);
    return status;
  }
  LRegisterAgentHooks();
  // The drawing layer asks the view layer for scales, fonts and the colour chooser of its views.
  LInstallDesktopViewMetrics();
  std::vector<std::string> own(args.items, args.items + args.count);
  if (answering) {
    LPipeMainQueue queue;
    LSingleInstanceListener listener(&queue);
    StartListener(listener);
    status = LHandleForwardedCommandLine(own, reply);
    DrainListener(listener, queue);
    printf("%s\n", reply.c_str());
    return status;
  }
  {
    // The installation's report forms come into the default business, the listed ones again at
    // the first run of each version.
    LShortString resources, installed;
    LGetImageResourcesFolder(resources);
    if (!resources.IsEmpty() && LJoinPathIfFits(installed, resources.c_str(), "TemplateReports"))
      (void)LCopyInstalledForms(installed.c_str(), LGetSharedFolderCached(), kLServiceVersionText);
  }
  // After an installation or an update: the version bookkeeping, the shipped documents and the
  // installation identifier.
  if (LIsSetupNeeded()) LRunFirstRunSetup();
  // The main window's loop: later starts hand their command lines to it through the listener.
  LWindowMainQueue windowQueue;
  LSingleInstanceListener listener(&windowQueue);
  StartListener(listener);
  status = LRunDesktopWindows(listener, signalFd);
  listener.StopAccepting();
  listener.StopConnections();
  if (signalFd >= 0) close(signalFd);
  return status;
}

// "-webaccess on [PORT]" / "-webaccess off": the terminal form of the web access switch. A running
// service is told to restart its web server.
// Shows the routing test's steps on standard output.
class TerminalWaitHandler : public LBlockingWaitHandler {
 public:
  void SetStatusText(const char* text, int line) override {
    if (line == 1 && text && *text) printf("  %s\n", text);
    fflush(stdout);
  }
};

// "-webaccess public on|off" switches access from the internet (refused, with what to configure,
// without a usable certificate); "-webaccess routing" runs the routing test here and prints what
// it found.
int RunPublicAccessSwitch(int count, const char* const* items) {
  if (strcmp(items[2], "routing") == 0 && count == 3) {
    if (!IsWebServerEnabled() || !IsWebServerPublicEnabled()) {
      fprintf(stderr, "quillmere: access from the internet is off (quillmere -webaccess on, then -webaccess public on).\n");
      return 1;
    }
    TerminalWaitHandler wait;
    printf("Routing test for access from the internet:\n");
    const bool finished = RunRoutingWizardTask(&wait);
    LShortString error;
    int article = 0;
    if (LGetRoutingError(error, &article)) {
      printf("%s\n", error.c_str());
    } else if (finished) {
      LShortString address;
      LGetPublicServerAddress(address);
      printf("Access from the internet works at https://%s/\n", address.c_str());
    }
    return finished && error.IsEmpty() ? 0 : 1;
  }
  if (strcmp(items[2], "public") != 0 || count != 4 || (strcmp(items[3], "on") != 0 && strcmp(items[3], "off") != 0)) {
    return ProgramUsage();
  }
  LShortString message;
  if (!SetWebServerPublicEnabled(strcmp(items[3], "on") == 0, &message)) {
    fprintf(stderr, "quillmere: %s\n", message.c_str());
    return 1;
  }
  printf(strcmp(items[3], "on") == 0 ? "Access from the internet is on (quillmere -webaccess routing tests it).\n"
                                      : "Access from the internet is off.\n");
  return 0;
}

int RunWebAccessSwitch(int count, const char* const* items) {
  if (count >= 3 && (strcmp(items[2], "public") == 0 || strcmp(items[2], "routing") == 0)) {
    return RunPublicAccessSwitch(count, items);
  }
  if (count < 3 || count > 4 || (strcmp(items[2], "on") != 0 && strcmp(items[2], "off") != 0) ||
      (count == 4 && strcmp(items[2], "on") != 0)) {
    return ProgramUsage();
  }
  const bool on = strcmp(items[2], "on") == 0;
  if (count == 4) {
    uint16_t port = 0;
    if (!LParseWebPort(items[3], 0, &port) || port == 0) {
      fprintf(stderr, "quillmere: the port %s is refused: a port is a number from 1 to 65535.\n", items[3]);
      return 2;
    }
    char text[16];
    snprintf(text, sizeof text, "%u", static_cast<unsigned>(port));
    if (!LSetCurrentUserSetting("WebServer", "Port", text)) {
      fprintf(stderr, "quillmere: the setting could not be written.\n");
      return 1;
    }
  }
  if (!LSetCurrentUserSetting("WebServer", "Enabled", on ? "1" : "0")) {
    fprintf(stderr, "quillmere: the setting could not be written.\n");
    return 1;
  }
  LRestartServiceWebServer();
  if (on) {
    printf("Web access is on (port %u).\n", static_cast<unsigned>(GetWebServerPort()));
  } else {
    printf("Web access is off.\n");
  }
  return 0;
}

}  // namespace

void InitProcess(int argc, char** argv) {
  LOsSetUpProcess("quillmere");
  CopyCommandLine(argc, argv);
}

void LUpdateInstalledVersion() {
  LShortString version, installedBy;
  LGetSetting("Software", "InstalledByVersion", "", &version);
  if (version.IsEmpty()) {
    LGetSetting("Software", "InstalledBy", "", &installedBy);
    if (!installedBy.IsEmpty()) (void)LSetCurrentUserSetting("Software", "InstalledByVersion", "13.00");
  } else if (strcmp(version.c_str(), "13.00") != 0) {
    (void)LDeleteSettingAndShadow("Software", "InstalledBy");
    (void)LDeleteSettingAndShadow("Software", "InstalledByVersion");
  }
}

void LInstallProgramServices() {
  LInstallMailServices();
  LInstallSmtpOAuthTokenSource();
  // A restore refuses a backup whose books are damaged.
  LSetRestoreBooksCheck(LCheckBooksOfCopy);
  LInstallRecurringRunRecorders();
  LInstallInvoiceCustomerRename();
  LInstallBusinessSetUp();
  LRegisterDocumentComposers();
  LInstallDesktopServices();
  LInstallWebAccessHooks();
}

int LRunProgramRole() {
  LUpdateInstalledVersion();
  const int count = LGetProgramArguments().count;
  const char* const* items = LGetProgramArguments().items;
  const char* first = count >= 2 ? items[1] : "";
  // Every role leaves a crash report; the desktop application's also starts the report dialog.
  LInstallCrashReporting(!IsTerminalRole(first));
  if (strcmp(first, "--version") == 0) {
    printf("Quillmere 0.1.0\n");
    return 0;
  }
  if (strcmp(first, "-webaccess") == 0) return RunWebAccessSwitch(count, items);
  if (strcmp(first, "-setup") == 0) return RunSetupCommand(count, items);
  if (strcmp(first, "-checkbooks") == 0) return RunCheckBooksCommand(count, items);
  if (strcmp(first, "-webuser") == 0) return RunWebUserCommand(count, items);
  if (strcmp(first, "-taxrates") == 0) return RunTaxRatesCommand(count, items);
  if (strcmp(first, "-settings") == 0) return RunSettingsCommand(count, items);
  if (strcmp(first, "-service") == 0 && count == 2) return RunService();
  if (strcmp(first, "-service") == 0 && count >= 3) {
    if (strcmp(items[2], "-install") == 0 || strcmp(items[2], "-uninstall") == 0) {
      const LAgentResult result =
          strcmp(items[2], "-install") == 0 ? InstallAgent(LAgentInstallMode::kEnableNow) : UninstallAgent();
      fprintf(result.ok ? stdout : stderr, "%s%s\n", result.ok ? "" : "quillmere: ", result.message.c_str());
      return result.ok ? 0 : 1;
    }
    return 0;  // any other word does nothing
  }
  if (strcmp(first, "-exe") == 0 && count >= 3) {
    // No task is registered in the program; standard output stays empty for the parent.
    const int result = LRunHelperTask(items[2]);
    if (result == 2 && !LHelperTaskRegistry::Get().Find(items[2]))
      fprintf(stderr, "quillmere: there is no helper task named %s.\n", items[2]);
    return result == 0 ? 0 : 1;
  }
  // Scheduled launches are systemd timer units changed at once, so no process leaves launchd work
  // behind for another: a script handed to this switch is not run.
  if (strcmp(first, "-call_launchctl_script") == 0 && count >= 3) return 0;
  if (strcmp(first, "-elevated") == 0 && count >= 3) return 1;
  if (strcmp(first, "-installer") == 0) g_installerLaunch = true;
  if (strncmp(first, "-installrelated", 15) == 0 && count >= 2) {
    g_relatedMask = count >= 3 ? ReadHexMask(items[2]) : 0;
    if (g_relatedMask == 0) return 0;
    // The maker's programs are offered as links to their pages; nothing is installed from here.
    fputs("quillmere: the optional programs are not installed by this program; their pages are listed under Help > "
          "Optional Programs and Extras.\n",
          stderr);
    return 1;
  }
  if (strcmp(first, "-crashhandler") == 0 && count == 2) return RunCrashHandlerProcess();
  // Every other first argument starts the desktop application; a switch it does not know is refused.
  if (first[0] == '-' && !IsDesktopSwitch(first)) return ProgramUsage();
  return RunDesktopApplication();
}
