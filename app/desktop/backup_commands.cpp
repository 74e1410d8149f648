// The main window's backup and restore commands over the launch agent of this program.
#include "app/desktop/backup_commands.h"

#include "app/service/engine_proxy.h"
#include "app/service/launch_agent.h"
#include "foundation/files/data_folders.h"
#include "foundation/os/standard_folders.h"
#include "windows/output/backup_restore.h"

namespace {

// Gives the agent check the plain form that the restore's service control stores as a callback.
bool ServiceRuns() { return IsAgentRunning(); }

}  // namespace

bool LRunBackupCommand(LCocoaView* owner) {
  LShortString shared;
  // Without a Shared folder no dialog appears, and the caller sees the same false as for a backup
  // that was not made.
  if (!LGetSharedFolder(shared)) return false;
  return LRunBackupDlg(owner, shared.c_str());
}

bool LRunRestoreCommand(LCocoaView* owner, bool (*isBusinessFolder)(const char* folder)) {
  // The lookup's result is ignored, so the restore runs even when the Documents folder is not
  // found.
  LShortString documents;
  (void)LGetUserFolder(documents, kLDocumentDirectory, "Documents");
  LRestoreServiceControl service;
  service.isRunning = ServiceRuns;
  service.stop = LStopServiceAgent;
  service.start = LStartServiceAgent;
  return LRestoreFromBackup(owner, documents.c_str(), isBusinessFolder, service);
}
