// The main window's import from the sibling invoicing product (command 1036 and the first-run
// offer): the questions, the "Copy Data" progress task, the adaptations and the chart.
#include <sys/stat.h>

#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "app/desktop/main_dialog.h"
#include "app/install/sibling_import.h"
#include "business/context/settings_records.h"
#include "foundation/store/data_record.h"
#include "foundation/files/data_folders.h"
#include "foundation/log/program_log.h"
#include "foundation/os/standard_folders.h"
#include "ui/window/file_panels.h"
#include "ui/window/message_box.h"

namespace {

constexpr const char* kImportTitle = "Import Data From Tessivane to Quillmere";

class CopyDataTask : public LProgressTask {
 public:
  CopyDataTask(const char* source, const char* shared) : LProgressTask("Copy Data"), m_source(source), m_shared(shared) {}
  bool Work() override {
    outcome = CopyFolderExceptWeb(this, m_source, m_shared);
    result = outcome.status;
    return true;
  }
  LSiblingImportResult outcome;

 private:
  const char* m_source;
  const char* m_shared;
};

}  // namespace

void MainDialog::ImportFromTessivaneCommand() {
  LShortString source;
  if (LFindSiblingDataFolder(source)) {
    (void)ImportFromTessivane(m_view, source.c_str());
    return;
  }
  // Not in its usual place: the user shows where Tessivane keeps its data, starting from the
  // user's data folder.
  std::string chosen = "";
  LShortString start;
  (void)LGetUserFolder(start, kLApplicationSupportDirectory, ".local/share");
  if (!LChooseFolder(m_view, &chosen, "Tessivane's data was not found. Choose the folder Tessivane keeps its data in.",
                     false, "Import", start.c_str()))
    return;
  (void)ImportFromTessivane(m_view, chosen.c_str());
}

bool MainDialog::ImportFromTessivane(LCocoaView* owner, const char* source) {
  if (!AskWithTwoButtons(owner, "Do you want to import all data from Tessivane?  All current information will be lost.",
                         kImportTitle, "Import", "No"))
    return false;
  // The service must not use the tables while they are swapped.
  if (IsAgentRunning(1000) && !DisableWebServerSetting())
    LLogWarningFormat("Import: web access could not be turned off before the copy");
  CopyDataTask task(source, m_business.DataFolder());
  task.result = 2;
  (void)RunTask(task);
  bool imported = false;
  if (task.outcome.status != 0) {
    std::string text = "There was an error during data copying.";
    if (!task.outcome.error.empty()) text += "\n\n" + task.outcome.error;
    if (task.outcome.status == 2) LShowErrorBox(this, text.c_str(), "Data Copying Unsuccessful");
  } else {
    imported = true;
    LShowInfoMessage(this, "The data was copied successfully.", "Data Copying Success");
    if (!LAdaptSiblingRecords(m_business)) LLogErrorFormat("Import: a record could not be adapted");
    if (!AskWithTwoButtons(m_view, "Do you want to create default account list for a small business ?", "Confirm",
                           "Create", "Cancel")) {
      LShowInfoMessage(this, "You need to use Preferences to configure accounts.", "Quick Start");
    } else {
      const bool balances =
          LSiblingHasInvoicesOrPayments(m_business) &&
          AskWithTwoButtons(m_view,
                            "There are invoices and payments in the Tessivane database. Would you like to set the "
                            "opening balance for the corresponding accounts? If this is not what you want to do, "
                            "please edit the opening balances of the checking account and accounts receivable in the "
                            "chart of accounts.",
                            "Confirm", "Set Balance", "Cancel");
      int unknown = 0;
      if (!LCreateSiblingChart(m_business, balances, &unknown))
        LShowErrorBox(this, "The chart of accounts could not be saved completely.", "Import Data From Tessivane");
    }
    // The copied Misc records hold the business's regional settings.
    if (!m_business.Open(m_business.DataFolder())) LLogErrorFormat("Import: the business could not be opened again");
  }
  if (!EnsureAgentRunning()) LLogWarningFormat("Import: the service is not running");
  RefreshToDoList();
  UpdateTitle();
  UpdateTaskVisibility();
  SetTimer(11, 100);
  return imported;
}

bool MainDialog::OfferSiblingImportOnce() {
  LShortString misc, source;
  if (!LOpenMiscTable(m_business, misc)) return false;
  LDataRecord options;
  (void)LoadOptionsRecord(options, misc.c_str());
  if (options.GetInt("MigrateFromQZAlreadyRun", 0) != 0) return false;
  options.SetString("MigrateFromQZAlreadyRun", "1");
  if (!options.Commit()) LLogErrorFormat("Import: the first-run offer could not be marked made");
  if (!LFindSiblingDataFolder(source)) return false;
  if (!AskWithTwoButtons(m_view, "Do you want to import all data from Tessivane?", kImportTitle, "Import", "No"))
    return false;
  return ImportFromTessivane(m_view, source.c_str());
}
