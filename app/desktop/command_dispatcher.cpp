// The dispatch table of the main window and its registry of actions.
#include "app/desktop/command_dispatcher.h"

#include "app/desktop/help_links.h"
#include "app/desktop/main_dialog.h"
#include "app/desktop/main_window.h"
#include "net/web_links.h"

namespace {

// Short names for the table below, one bit for each follow-up step: 1, 2 and 4. A row's steps are
// its bits joined, so k1 | k2 is 3, and LDispatchMainCommand, testing 3 against bit 4, leaves out
// the product offers. The rows start with a null action that LRegisterMainCommand fills in, so the
// table is shared, changing state behind the lookups.
constexpr unsigned k1 = kLFollowTaskVisibility, k2 = kLFollowToDoList, k3 = kLFollowProductOffers;

// The table, in the order of its IDs. Steps "as there" are the action's own.
LMainCommandRow g_table[] = {
    {103, 0, nullptr},           // Reports drop-down
    {1001, k1 | k2 | k3, nullptr},  // new invoice
    {1002, k1 | k2, nullptr},    // customer payment
    {1003, 0, nullptr},          // VAT returns
    {1031, kLFollowAsThere, nullptr},  // Multiple Businesses
    {1032, kLFollowAsThere, nullptr},  // new sales order
    {1033, kLFollowAsThere, nullptr},  // new quote
    {1034, k1 | k2, nullptr},    // new credit note
    {1035, kLFollowAsThere, nullptr},  // new purchase order
    {1036, kLFollowAsThere, nullptr},  // import from the sibling product
    {1037, kLFollowAsThere, nullptr},  // new bill
    {1038, kLFollowAsThere, nullptr},  // bill payment
    {1039, k1 | k2, nullptr},    // quick cash sale
    {1040, k1 | k2, nullptr},   // transaction file browser: an import moves the bank balance
    {1042, kLFollowAsThere, nullptr},  // options
    {1300, kLFollowAsThere, nullptr}, {1301, kLFollowAsThere, nullptr}, {1302, kLFollowAsThere, nullptr},
    {1303, kLFollowAsThere, nullptr}, {1304, kLFollowAsThere, nullptr}, {1305, kLFollowAsThere, nullptr},
    {2002, 0, nullptr},          // web access
    {3000, 0, nullptr},          // View drop-down
    {3001, k1 | k2 | k3, nullptr}, {3002, k1 | k2 | k3, nullptr}, {3003, k1 | k2, nullptr},
    {3004, k1 | k2 | k3, nullptr}, {3005, k1 | k2, nullptr},      {3006, k1 | k2, nullptr},
    {3007, k1, nullptr},           {3009, k1 | k2 | k3, nullptr}, {3010, k1 | k2 | k3, nullptr},
    {3018, k1 | k2, nullptr},      {3019, k1 | k2, nullptr},      {3020, k1 | k2 | k3, nullptr},
    {3021, kLFollowAsThere, nullptr}, {3022, kLFollowAsThere, nullptr}, {3023, k1, nullptr},
    {3024, k1 | k2, nullptr},      {3025, 0, nullptr},            {3032, k1 | k2, nullptr},
    {3033, k1 | k2, nullptr},      {3034, k1 | k2, nullptr},      {3035, k1 | k2 | k3, nullptr},
    {3036, k1 | k2, nullptr},      {3037, k1 | k2, nullptr},
    {3201, k1, nullptr},           {3202, k1 | k2, nullptr},      {3203, k1, nullptr},
    {3204, k1, nullptr},           {3205, k1, nullptr},           {3206, 0, nullptr},
    {3208, 0, nullptr},            {3209, k1, nullptr},           {3211, k1, nullptr},
    {3212, k1, nullptr},           {3213, k1, nullptr},           {3214, k1 | k2, nullptr},
    {3301, 0, nullptr},            {3302, 0, nullptr},            {3303, 0, nullptr},
    {3305, kLFollowAsThere, nullptr}, {3306, kLFollowAsThere, nullptr}, {3307, kLFollowAsThere, nullptr},
    {4000, k1 | k2, nullptr},
    {4001, kLFollowAsThere, nullptr}, {4002, kLFollowAsThere, nullptr}, {4003, kLFollowAsThere, nullptr},
    {4004, kLFollowAsThere, nullptr}, {4005, kLFollowAsThere, nullptr}, {4007, kLFollowAsThere, nullptr},
    {4008, kLFollowAsThere, nullptr},
    {4009, 0, nullptr},            {4010, 0, nullptr},
    {4011, kLFollowAsThere, nullptr}, {4012, kLFollowAsThere, nullptr}, {4013, kLFollowAsThere, nullptr},
    {4014, kLFollowAsThere, nullptr}, {4015, kLFollowAsThere, nullptr}, {4016, kLFollowAsThere, nullptr},
    {4017, kLFollowAsThere, nullptr}, {4018, kLFollowAsThere, nullptr},
    {4019, 0, nullptr},            {4021, k1 | k2, nullptr},      {4022, 0, nullptr},
    {4031, k2, nullptr},           {4032, kLFollowAsThere, nullptr},
    {4033, kLFollowAsThere, nullptr},
    {4036, k1 | k2, nullptr},      {4037, 0, nullptr},            {4043, 0, nullptr},
    {4050, k2, nullptr},
    {4051, kLFollowAsThere, nullptr}, {4052, kLFollowAsThere, nullptr},
    {4053, 0, nullptr},
    {4201, 0, nullptr}, {4202, 0, nullptr}, {4203, 0, nullptr}, {4205, 0, nullptr}, {4207, 0, nullptr},
    {4208, 0, nullptr},
    {5001, 0, nullptr},            {5002, 0, nullptr},            {5555, 0, nullptr},
    {6001, 0, nullptr},            {7777, 0, nullptr},
};

// Pairs of alias and table ID. The lookup makes one pass and does not follow chains, so the
// right-hand ID must be a row of g_table and not an alias itself. An alias needs no row of its
// own: FindRow translates the ID first and would never reach it.
const int kAliases[][2] = {{1041, 1001}, {3215, 3202}, {3216, 3205}, {9021, 4043}, {kLCmdPreferences, 1042}};

// The pointer leads into g_table, which has static storage, so it stays valid for the whole run
// and a write through it is seen by later lookups.
LMainCommandRow* FindRow(int command) {
  command = LCanonicalMainCommand(command);
  for (LMainCommandRow& row : g_table)
    if (row.command == command) return &row;
  return nullptr;
}

}  // namespace

int LCanonicalMainCommand(int command) {
  for (const auto& alias : kAliases)
    if (alias[0] == command) return alias[1];
  return command;
}

const LMainCommandRow* LFindMainCommand(int command) { return FindRow(command); }

std::vector<int> LMainTableCommands() {
  std::vector<int> commands;
  for (const LMainCommandRow& row : g_table) {
    commands.push_back(row.command);
    // Aliases come right after their row: 1001 is followed by 1041, and 3202 by 3215.
    for (const auto& alias : kAliases)
      if (alias[1] == row.command) commands.push_back(alias[0]);
  }
  return commands;
}

bool LRegisterMainCommand(int command, LMainCommandAction action) {
  // The action belongs to the row, not to the ID given: registering 1041 also sets 1001, and a
  // second registration replaces the first.
  LMainCommandRow* row = FindRow(command);
  if (!row) return false;
  row->action = action;
  return true;
}

bool LIsMainCommandAvailable(int command) {
  const LMainCommandRow* row = FindRow(command);
  // False both for an ID outside the table and for a row without an action; callers that must tell
  // the two apart ask FindRow as well.
  return row && row->action;
}

bool LIsMainCommandEnabled(int command) {
  if (FindRow(command) && !LIsMainCommandAvailable(command)) return false;
  // A command that opens a page needs the page's address.
  bool known = false;
  // The call reports through known whether the ID is a page command at all. An ID that is neither
  // in the table nor a page stays enabled, because LDispatchMainCommand returns false for it and
  // leaves it to the base window.
  const bool page = LIsPageCommandAvailable(command, &known);
  return known ? page : true;
}

const char* LMainCommandOffReason(int command) {
  if (LIsMainCommandEnabled(command)) return nullptr;
  // The tests keep the order of LIsMainCommandEnabled. Once a missing action is ruled out, a
  // missing page address is the one cause left.
  if (FindRow(command) && !LIsMainCommandAvailable(command)) return "This command is not available in this version.";
  return kLNoWebSiteReason;
}

bool LDispatchMainCommand(MainDialog& window, int command) {
  const LMainCommandRow* row = FindRow(command);
  if (!row) return false;
  if (!row->action) return true;  // its window is not part of this build yet
  // The action gets the ID as it was sent, not the resolved one: for 1041 the row is that of 1001,
  // but the action sees 1041.
  row->action(window, command);
  // The steps use the window after the action has returned, so it must still exist then. Rows with
  // kLFollowAsThere hold 0 and pass all three tests without a step.
  if (row->steps & kLFollowTaskVisibility) window.UpdateTaskVisibility();
  if (row->steps & kLFollowToDoList) window.RefreshToDoList();
  if (row->steps & kLFollowProductOffers) window.ShowRelatedProductOffers();
  return true;
}
