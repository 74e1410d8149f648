#pragma once
// The task panels of the home page: for each of the six tabs a block diagram of the usual flow of
// work (panels 400 to 405; the Suite tab shows panel 400) ending with its summary block, and the
// rules by which explorer-bar items are shown or hidden as the business's data and the user's
// progress change: the visibility table and the To-Do list.
//
// "Enter your first payment" is hidden once a payment was entered: the Options field
// PaymentEntered, or else a ledger line of the journal "Payments". The ledger is read once per
// business and process; afterwards the day files are looked at again only once a change of the
// ledger is counted (LKeptTableFigure), and then only those new or changed since are read, so the
// refresh stays cheap on a large book that has no payment yet.
//
// Main thread only.

#include <cstdint>

#include "foundation/formats/date_time.h"

class LBlockDiagramPanel;
class LExplorerBar;
class LProfile;
class LWindow;
struct LInfoBlock;

// True when no record of the business's table can be read (also for a missing folder).
bool LIsBusinessTableEmpty(const LProfile& profile, const char* table);

// Fills panel 400 + index (0 to 5) with its blocks, arrows and, for 0 to 4, its summary block
// (returned; null for 5). taxLabel names block 4015 ("%s Report"); empty reads "Tax Rates".
LInfoBlock* LBuildTaskPanel(LBlockDiagramPanel& panel, int index, const LWindow& window, const char* taxLabel);

// What the visibility table reads from the business (a table that cannot be read counts empty).
struct LTaskVisibilityFacts {
  bool noInvoices = true, noBills = true, noQuotes = true, noCustomers = true, noSuppliers = true;
  bool mileageUnused = true;
};
LTaskVisibilityFacts LReadTaskVisibilityFacts(const LProfile& profile);
// Shows or hides the items of the bar of tab (0 to 5); true when something changed.
bool LApplyTaskVisibility(LExplorerBar& bar, int tab, const LTaskVisibilityFacts& facts);

// What the To-Do list reads; each flag true means the item is done (hidden).
struct LToDoFacts {
  bool noStatementsDue = true, noRecurringInvoicesDue = true, noRecurringOrdersDue = true;
  bool invoiceExists = false;
  bool paymentEntered = true, webAccessSetUp = true, tutorialsDone = true;  // tabs 0 and 5 only
  bool optionsViewed = false;
  bool backupRecent = false;
};
// Reads the facts for tab at now; writes "LastBackup" (now) when it is missing or below 1, and
// PaymentEntered when the ledger shows a payment.
LToDoFacts LReadToDoFacts(LProfile& profile, int tab, LTime now);
// Shows or hides the To-Do items and the To-Do topic; true when something changed.
bool LApplyToDoList(LExplorerBar& bar, int tab, const LToDoFacts& facts);

// True when a payment has been entered in the business (see above); sets PaymentEntered on the
// first payment found.
bool LHasPaymentBeenEntered(const LProfile& profile);
// Forgets what was read of every ledger (tests, and a restored business).
void LForgetPaymentScans();
