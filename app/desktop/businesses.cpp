// Multiple businesses: the list, the folder of a new business, deletion, and the dialog.
#include "app/desktop/businesses.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "business/context/profile.h"
#include "business/setup/quick_start.h"
#include "business/tax/business_text.h"
#include "foundation/files/data_folders.h"
#include "foundation/files/folder_tree.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/text/format.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/window/message_box.h"
#include "ui/window/window.h"
#include "web/users/web_accounts.h"

namespace {

// Null until the wizard layer installs its function. Until then the dialog keeps its Add button
// disabled and RunQuickStartWizard returns false.
LQuickStartRunner g_quickStart = nullptr;

// The row with a null title ends the table.
const LVColDynamicGlobal kColumns[] = {{"Business", 13, 0, true}, {nullptr, 0, 0, false}};

// Converts points to pixels, rounded to the nearest: 21 points at scale 1.5 give 32.
int P(LWindow* w, int points) { return static_cast<int>(points * w->GetBackingScaleFactor() + 0.5); }
LPixelRect BusinessesRect(LWindow* w, int x, int y, int width, int height) {
  return {P(w, x), P(w, y), P(w, width), P(w, height)};
}

void Layout(LWindow* w, int x, int y, bool withStandardButtons) {
  LCreateStaticText(w, MultipleBusinessDlg::kLabel, "Select business", BusinessesRect(w, x + 18, y + 14, 444, 21));
  LListFlags flags;
  LCreateListView(w, MultipleBusinessDlg::kList, flags, BusinessesRect(w, x + 18, y + 40, 444, 340));
  // OnDestroy saves the list under the same settings name, so the two strings must stay equal.
  LListViewSetColumns(w, MultipleBusinessDlg::kList, kColumns, "MultipleBusinessDlgSettings");
  LCreateButton(w, MultipleBusinessDlg::kAdd, "Add New Business", BusinessesRect(w, x + 18, y + 390, 219, 21));
  LCreateButton(w, MultipleBusinessDlg::kDelete, "Delete Business", BusinessesRect(w, x + 243, y + 390, 219, 21));
  LCreateSeparator(w, kLSeparatorId, BusinessesRect(w, x + 18, y + 448, 444, 1));
  if (withStandardButtons) LCreateStandardButtons(w);
}

}  // namespace

// Moves the strings out of the temporary list and keeps its order, on which the dialog relies when
// it treats the first entry as the default business.
std::vector<LBusinessEntry> LListBusinesses() {
  std::vector<LBusinessEntry> list;
  for (LWebBusiness& b : LListWebBusinesses()) list.push_back({std::move(b.name), std::move(b.folder)});
  return list;
}

// Claims a folder by creating it instead of looking for a free name first. With 1 and 3 taken, the
// new business gets 2. The output is cleared at the start, so an early failure leaves it empty.
bool LCreateBusinessFolder(LShortString& folder) {
  folder.Clear();
  LShortString shared, multi;
  // An empty folder name resolves to the Shared data folder, here and in LDeleteBusinessFolder.
  if (!LResolveBusinessFolder("", shared) || !LJoinPathIfFits(multi, shared.c_str(), "MultiBus")) return false;
  if (mkdir(multi.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  // EEXIST above also covers a file or a link with this name. lstat does not follow links, so
  // anything but a real directory is refused.
  if (lstat(multi.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  for (int n = 1; n < 100000; ++n) {
    char name[16];
    snprintf(name, sizeof name, "%d", n);
    LShortString candidate;
    if (!LJoinPathIfFits(candidate, multi.c_str(), name)) return false;
    // mkdir is the claim: a number another process took meanwhile is passed over.
    if (mkdir(candidate.c_str(), 0700) == 0) return LGetMultiBusFolder(name, folder);
    // Errors other than a taken number, such as missing permission or a full disk, would meet the
    // next numbers as well, so the search ends.
    if (errno != EEXIST) return false;
  }
  // Reached when every number from 1 to 99999 is taken.
  return false;
}

// A null or empty folder is refused before resolving, because an empty name stands for the default
// business.
bool LDeleteBusinessFolder(const char* folder) {
  LShortString resolved, shared;
  if (!folder || !*folder || !LResolveBusinessFolder(folder, resolved) || !LResolveBusinessFolder("", shared))
    return false;
  // Both sides are resolved paths, so the default business is recognised even when the caller
  // spelled its folder differently.
  if (strcmp(resolved.c_str(), shared.c_str()) == 0) return false;
  return LDeleteFolderTree(resolved.c_str());
}

// Eleven of the 23 table names are enough, so a business that lacks some tables still passes,
// while ten matches do not.
bool IsBusinessFolder(const char* folder) {
  static const char* const kTables[] = {
      "Accounts", "Bills",           "BillsDrafts", "Checks",      "CreditNotes",       "CreditNotesDrafts",
      "CustomerGroups", "Customers", "Invoices",    "InvoicesDrafts", "InvoicesRecurring", "Items",
      "Ledger",   "Misc",            "Orders",      "OrdersDrafts",   "OrdersRecurring",   "POrders",
      "POrdersDrafts", "Quotes",     "QuotesDrafts", "SalesPerson",   "Suppliers"};
  DIR* dir = folder ? opendir(folder) : nullptr;
  if (!dir) return false;
  int counted = 0;
  while (dirent* entry = readdir(dir)) {
    // Some file systems report no entry type. Those entries go on to lstat, which decides whether
    // they are directories.
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    LShortString path;
    struct stat st;
    // A link to a directory is not counted, since lstat looks at the link itself.
    if (!LJoinPathIfFits(path, folder, entry->d_name) || lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
      continue;
    for (const char* table : kTables) {
      if (strcasecmp(entry->d_name, table) == 0) {
        ++counted;
        break;
      }
    }
    // The eleventh match settles the answer, so the rest of a large folder is not read.
    if (counted > 10) break;
  }
  closedir(dir);
  return counted > 10;
}

void LSetQuickStartRunner(LQuickStartRunner runner) { g_quickStart = runner; }
bool LHasQuickStartRunner() { return g_quickStart != nullptr; }

// Returns the wizard's own outcome. A failure to store the first settings afterwards is logged and
// does not change the result.
bool RunQuickStartWizard(LProfile& profile, LCocoaView* ownerView) {
  if (!g_quickStart) return false;
  const bool finished = g_quickStart(profile, ownerView);
  // What follows the run whatever its outcome: the placeholder name, the default vehicle, the
  // salesperson of the login and the tax display options.
  LShortString country;
  LGetLocaleCountryCode(country);
  if (!FinishQuickStart(profile, !finished, country.c_str()))
    LLogErrorFormat("Quick Start: the business's first settings could not all be saved");
  return finished;
}

// ---- The dialog ----

LDialogTemplate MultipleBusinessDlg::Template() {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, "Multiple Businesses", 480, 501, &Layout, false);
  return t;
}

// The list reports selection changes and double clicks as commands, which arrive in OnCommand.
void MultipleBusinessDlg::OnCreate() {
  LSetControlText(this, kLCmdOK, "Select");
  LListViewSetSelectionCommand(this, kList, kSelectionChanged);
  LListViewSetDoubleClickCommand(this, kList, kDoubleClick);
  FillList();
}

// Stops the timers first, so that a pending kAddTimer does not start the wizard for a dialog that
// is going away.
void MultipleBusinessDlg::OnDestroy() {
  KillAllTimers();
  LListViewSaveAndDetach(this, kList, "MultipleBusinessDlgSettings");
}

void MultipleBusinessDlg::OnTimer(int timerId) {
  if (timerId == kAddTimer && IsOpen()) AddBusiness();
}

// Each row carries its index in m_rows as row data, and Selected uses that to get back to the
// entry. When no folder matches the open business, the index stays 0 and the default business is
// selected.
void MultipleBusinessDlg::FillList() {
  m_rows = LListBusinesses();
  LListViewDeleteAllRows(this, kList);
  int open = 0;
  for (size_t i = 0; i < m_rows.size(); ++i) {
    LListViewAddRowWithData(this, kList, m_rows[i].name.c_str(), -1, i);
    if (strcmp(m_rows[i].folder.c_str(), m_business.DataFolder()) == 0) open = static_cast<int>(i);
  }
  // Looks for the row by its data, not its position, so the match holds whatever order the list
  // shows.
  for (int row = 0; row < LListViewGetRowCount(this, kList); ++row)
    if (LListViewGetRowData(this, kList, row) == static_cast<uint64_t>(open)) LListViewSelectRow(this, kList, row);
  UpdateCommandStates();
}

// The pointer leads into m_rows and is good only until the next FillList. Null also covers row
// data beyond the list.
const LBusinessEntry* MultipleBusinessDlg::Selected() {
  int row = LListViewGetSelectedRow(this, kList);
  if (row < 0) return nullptr;
  uint64_t index = LListViewGetRowData(this, kList, row);
  return index < m_rows.size() ? &m_rows[index] : nullptr;
}

void MultipleBusinessDlg::UpdateCommandStates() {
  const LBusinessEntry* selected = Selected();
  LEnableControl(this, kLCmdOK, selected != nullptr);
  // A non-null selection proves that m_rows is not empty, which front() needs. The first row is
  // the default business and cannot be deleted.
  LEnableControl(this, kDelete, selected && selected != &m_rows.front());
  LEnableControl(this, kAdd, LHasQuickStartRunner());
}

// Returns false, which keeps the dialog open, when nothing is selected or the business does not
// open. In the latter case the default business is opened instead.
bool MultipleBusinessDlg::OnOK() {
  const LBusinessEntry* selected = Selected();
  if (!selected) return false;
  // A copy, because FillList below replaces the entries that the pointer leads into.
  std::string folder = selected->folder;
  if (m_business.Open(folder.c_str())) return true;
  // The business went (another process deleted it): the list shows what is there now.
  LShowErrorBox(this, "The business could not be opened: its folder is gone or cannot be read.",
                "Multiple Businesses");
  if (!m_business.Open("")) LLogErrorFormat("Multiple businesses: the default business could not be opened");
  FillList();
  return false;
}

// The wizard works on the open business, so the new folder is opened for its run and the earlier
// business is opened again afterwards, or the default one if that fails.
void MultipleBusinessDlg::AddBusiness() {
  std::string remembered = m_business.DataFolder();
  LShortString folder;
  if (!LCreateBusinessFolder(folder)) {
    LShowErrorBox(this, "The folder of the new business could not be made in the data folder.", "Add New Business");
    return;
  }
  // The wizard runs only if the new folder opened. Otherwise finished is false and the folder is
  // removed like that of a cancelled run.
  bool finished = m_business.Open(folder.c_str()) && RunQuickStartWizard(m_business, m_view);
  // Comes before the deletion, so that the context has moved off the new folder when its files are
  // removed.
  if (!m_business.Open(remembered.c_str())) (void)m_business.Open("");
  // A cancelled Quick Start leaves no folder behind.
  if (!finished && !LDeleteBusinessFolder(folder.c_str()))
    LLogErrorFormat("Multiple businesses: %s could not be deleted", folder.c_str());
  FillList();
}

void MultipleBusinessDlg::DeleteBusiness() {
  const LBusinessEntry* selected = Selected();
  if (!selected) return;
  // Repeats the rule behind the disabled Delete button, so it holds however the command arrives.
  if (selected == &m_rows.front()) {
    LShowErrorBox(this, "You cannot delete the primary business.", "Delete Business");
    return;
  }
  // A copy keeps the name and folder independent of m_rows while the question is on screen.
  LBusinessEntry entry = *selected;
  std::string text = "Are you sure you want to delete the business \"" + entry.name +
                     "\"?\n\nAll its invoices, history, payments and data will be destroyed for good. This action "
                     "cannot be reversed.";
  if (!AskWithTwoButtons(m_view, text.c_str(), "Confirm Delete", "Yes, Delete", "Cancel")) return;
  // If the doomed business is the open one, the default is opened first, so that the context does
  // not work on a folder while it is deleted.
  bool wasOpen = strcmp(entry.folder.c_str(), m_business.DataFolder()) == 0;
  if (wasOpen && !m_business.Open("")) LLogErrorFormat("Multiple businesses: the default business could not be opened");
  if (!LDeleteBusinessFolder(entry.folder.c_str())) {
    LShowErrorBox(this, "The business could not be deleted whole: a file in its folder cannot be removed.",
                  "Delete Business");
  }
  // Runs after a failure too, since part of the folder may be gone by then.
  FillList();
}

void MultipleBusinessDlg::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kAdd:
      // The wizard runs from a timer: a window opened while a posted command runs gets no posted
      // commands of its own until that command returns (its pages would never be shown).
      SetTimer(kAddTimer, 0);
      return;
    case kDelete:
      DeleteBusiness();
      return;
    case kDoubleClick:
      // OnOK opens the business here as well. If that fails, the dialog stays up with the
      // refreshed list. The code passed on is Cancel, unlike when Select closes the dialog.
      if (OnOK()) EndDialog(kLCmdCancel);
      return;
    case kSelectionChanged:
      UpdateCommandStates();
      return;
    default:
      LDialogBase::OnCommand(command, extraDetail);
  }
}

int RunMultipleBusinessDialog(LCocoaView* ownerView, LProfile& profile) {
  MultipleBusinessDlg dialog(profile);
  return dialog.DoModal(ownerView, MultipleBusinessDlg::Template()) ? kLCmdOK : kLCmdCancel;
}
