#pragma once
// Multiple businesses: the default business in the Shared data folder and the further ones in
// the numbered folders under its "MultiBus", known to the user by their Company Name. The
// display-free operations (list, add under the first free number, delete one further business)
// and the "Multiple Businesses" dialog over them. Every row of the dialog keeps the folder it was
// read from, so opening and deleting act on that folder, never on the first business that happens
// to bear the same name.
//
// Main thread only for the dialog; the operations are reentrant.

#include <string>
#include <vector>

#include "foundation/text/string.h"
#include "ui/window/timer_owner.h"
#include "ui/window/window.h"

class LProfile;
class LCocoaView;

struct LBusinessEntry {
  std::string name;    // Misc/Company Name; empty when it cannot be read
  std::string folder;  // the business's data folder
};

// The default business first, then every further business in folder order. A MultiBus entry that
// is a file, a link leading out of MultiBus or a hidden folder is not a business.
std::vector<LBusinessEntry> LListBusinesses();

// Makes the folder of a new business: the first number n from 1 under MultiBus that is free,
// created 0700 (MultiBus too, when missing). Two processes never get the same folder. False when
// nothing could be made.
[[nodiscard]] bool LCreateBusinessFolder(LShortString& folder);

// Deletes a further business with everything in it. The folder must resolve to a direct
// sub-folder of MultiBus; the default business is refused. False when it was refused or could not
// be deleted whole.
[[nodiscard]] bool LDeleteBusinessFolder(const char* folder);

// True when the folder holds business data: more than ten of its sub-folders (not files) bear,
// in any letter case, the names of the business tables. The restore's check of a chosen folder.
bool IsBusinessFolder(const char* folder);

// The Quick Start wizard for a business (the wizard layer installs it): true when finished.
using LQuickStartRunner = bool (*)(LProfile& profile, LCocoaView* ownerView);
void LSetQuickStartRunner(LQuickStartRunner runner);
bool LHasQuickStartRunner();
// Runs the installed wizard, then stores what follows its run whatever the outcome
// (FinishQuickStart); false (cancelled, nothing stored) without one.
bool RunQuickStartWizard(LProfile& profile, LCocoaView* ownerView);

class MultipleBusinessDlg : public LDialogBase, public LTimerOwner {
 public:
  enum { kAddTimer = 1 };
  enum { kLabel = 102, kList = 103, kAdd = 106, kDelete = 107, kDoubleClick = 1001, kSelectionChanged = 1002 };

  explicit MultipleBusinessDlg(LProfile& profile) : m_business(profile) {}
  static LDialogTemplate Template();

  void OnCreate() override;
  bool OnOK() override;
  void UpdateCommandStates() override;
  void OnCommand(int command, int extraDetail) override;
  void OnDestroy() override;
  void OnTimer(int timerId) override;

  void FillList();
  void AddBusiness();
  void DeleteBusiness();

  // The folders of the rows, in row order (row data is the index here).
  const std::vector<LBusinessEntry>& Rows() const { return m_rows; }

 private:
  // The entry of the selected row; null when none is selected.
  const LBusinessEntry* Selected();

  LProfile& m_business;
  std::vector<LBusinessEntry> m_rows;
};

// Runs the dialog over the owner view; 'ok  ' when a business was opened through "Select".
int RunMultipleBusinessDialog(LCocoaView* ownerView, LProfile& profile);
