#pragma once
// MainDialog: the accounting application's main window. It owns the open business, the service
// proxy and the stock synchronisation thread; its creation runs the start-up tasks (the business
// chosen last, the user check, loose Misc records moved, the menu bar of 82 rows with the main
// shortcut table, the status bar, timers 2 and 4, the proxy), its command slot is the dispatcher
// (app/desktop/command_dispatcher.h), and it carries the actions of the main window that open no window
// of another subsystem (Multiple Businesses, web access, the recurring runs and the recalculation
// as progress tasks, the closed-to-date dialog, the combined tax rates, the info bar's offers).
//
// The content area between the menu bar and the status bar is the home page (app/desktop/home_summary.h):
// the command bar, the explorer bars and the task panels; the follow-up steps UpdateTaskVisibility
// and RefreshToDoList keep it up to date, and timer 1 refreshes the To-Do list every 24 hours.
//
// Main thread only, except the proxy's and the synchronisation thread's posts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop/home_summary.h"
#include "app/desktop/item_sync_thread.h"
#include "app/desktop/main_window.h"
#include "app/service/engine_proxy.h"
#include "app/service/main_queue.h"
#include "business/context/profile.h"
#include "foundation/threads/progress_task.h"
#include "maker/notices.h"
#include "ui/window/run_loop.h"
#include "ui/window/timer_owner.h"

// The main menu table (82 rows) and the main shortcut table (18 entries).
extern const LMenuTableRow kLMainMenuTable[];
extern const int kLMainMenuRowCount;
extern const LShortcutRow kLMainShortcuts[];
extern const int kLMainShortcutCount;

// Hands tasks to the window layer's main queue (any thread).
class LWindowMainQueue : public LMainThreadQueue {
 public:
  void Post(std::function<void()> task) override;
};

class MainDialog : public LMainWindow,
                   public LTimerOwner,
                   public LInterWinMessageHandler,
                   public LEngineNotifyHandler {
 public:
  MainDialog();
  ~MainDialog() override;

  static MainDialog* Current();

  // The start-up checks before the window: false when the application must end.
  bool PrepareStart();

  void OnCreate() override;
  // The first run of a business that was never set up: the Quick Start wizard (timer 3).
  void OnInitialUpdate() override;
  void OnDestroy() override;
  bool CanClose() override;
  void OnCommand(int command, int extraDetail) override;
  void UpdateCommandStates() override;
  void OnTimer(int timerId) override;
  void ShowOptions() override;
  int HandleCommandLine(const std::vector<std::string>& arguments, LLongString& reply) override;
  // The service's notifications; the end of its public-port run shows the routing error once
  // (LShowRoutingErrorOnce).
  void OnEngineNotification(uint32_t ident, const void* data, uint32_t length) override;
  // Message 30 (web access settings changed elsewhere) asks the service to restart its web
  // server after 500 ms.
  void OnMessage(int eventNumber, int64_t data1, int64_t data2) override;
  void OnSize(int x, int y, int width, int height) override;

  // The end of a stock synchronisation: a failure is posted as the user notification
  // "Synchronization Error" with message as its text for 10 seconds; success shows nothing.
  void OnSyncResult(bool success, const char* message);

  // Status bar part 1: "Company Profile: NAME".
  void UpdateTitle();
  // The follow-up steps of the dispatcher.
  virtual void UpdateTaskVisibility();
  virtual void RefreshToDoList();
  // A home tab command (1300 to 1305).
  void ShowHomeTab(int command);
  LHomePage& HomePage() { return m_home; }
  void ShowRelatedProductOffers();

  // ---- The actions ----
  void ChangeBusiness();
  // What the window shows of its business, again after another business was opened in it.
  void ShowChangedBusiness();
  void ShowWebAccess();
  // Set Up Web Access (4050): the set-up wizard; when it finished, web access is turned on where
  // it is off and opened in the browser.
  void SetUpWebAccess();
  void OpenWebAccessInBrowser();
  // Pay Bills (1038): the bill payment window, then the offer to view the cheques not printed yet.
  void PayBills();
  // The payment (3209) and receipt (3211) choosers: with money owed on the accounts, which entry
  // to open; without, the cash payment or receipt window at once.
  void EnterPayment();
  void EnterReceipt();
  // A Launch menu or Suite tab command (4201 to 4208): the related program's page in the browser.
  void LaunchRelatedProgram(int command);
  // The recurring invoice (orders false) or order run as a progress task, with its information
  // box when nothing was due.
  void RunRecurring(bool orders);
  void RecalculateAccounts();
  void EditClosedToDate();
  // Backup (4031): the "Back Up Data" dialog; a backup that was made notes "LastBackup" and says
  // so. Restore (4032): the restore with its questions, then the business opened again.
  void BackUpData();
  void RestoreData();
  void RefreshCombinedTaxRates();
  // Command 1036: the import from the sibling product's data folder, or from the folder the user
  // chooses when it is not there. ImportFromTessivane asks, copies and adapts (app/install/sibling_import.h); true when the
  // tables were replaced.
  void ImportFromTessivaneCommand();
  bool ImportFromTessivane(LCocoaView* owner, const char* source);
  // The first run of a business never set up: the import is offered once (Misc/Options
  // MigrateFromQZAlreadyRun) when the sibling's data folder exists; true when it was imported.
  bool OfferSiblingImportOnce();
  void RestartItemSync();
  // Runs a progress task in its window over the main window; without a window layer runner the
  // job runs here with the window waiting. The task's result afterwards.
  int RunTask(LProgressTask& task);

  // Moves the loose record files (*.dat, regular files only) of a business folder into its Misc
  // folder; every business when folder is null. A file already in Misc stays where it is.
  static void MoveMiscRecords(const char* folder);
  static void MoveMiscRecordsAllBusinesses();
  // The user check: true when the account may run the program on this business.
  static bool IsUserAllowed(const LProfile& profile);

  LProfile& Business() { return m_business; }
  LEngineProxy& Proxy() { return m_proxy; }

  // The maker's commands (version check, newsletter and follow pages, launcher, extras) and the
  // shown notice's commands; false for any other command.
  bool HandleMakerCommand(int command);
  // The end of the run: counters, and unless the system is logging out, the maker's steps.
  void EndOfRun();
  LPushNotificationClient* Notices() { return m_notices.get(); }

 private:
  void LayoutHomePage();

  LProfile m_business;
  LHomePage m_home;
  LWindowMainQueue m_queue;
  LEngineProxy m_proxy{&m_queue};
  std::unique_ptr<ItemSyncThread> m_itemSync;
  std::unique_ptr<LPushNotificationClient> m_notices;
  int64_t m_runStart = 0;
  bool m_chequeWording = false;
};


// Writes the percentages of every combined tax rate ("A+B", "*A+B" compound) from the first
// percentages of the rates it names into its TaxRate%d. False when the Tax record could not be
// read or saved.
bool LRefreshCombinedTaxRates(const LProfile& profile);

// Registers the dispatcher's actions that this build has (once, before the window is made).
void LRegisterMainDialogCommands();

// The desktop application with its windows: the backend for the display, the main window, the
// event loop until the window closes, then the end. listener: the started single-instance
// listener. Returns the exit status; 1 when there is no display.
int LRunDesktopWindows(class LSingleInstanceListener& listener, int signalFd);
