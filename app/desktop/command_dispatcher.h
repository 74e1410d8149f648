#pragma once
// The main window's command dispatcher: every command ID the main window knows, with the
// follow-up steps that run after its action (the task panels' refresh, the To-Do list, the
// related-product offers), and the registry of actions. A window of another subsystem registers
// the opener of its command when it is built (LRegisterMainCommand); until then the command's menu
// items are disabled and the command does nothing. IDs the table does not know go to the base
// window (LMainWindow, then the dialog base).
//
// Main thread only. Registration happens before the main window is built or while it runs.

#include <cstdint>
#include <vector>

class MainDialog;

// The follow-up steps, run in this order after an action.
enum LMainFollowUp : unsigned {
  kLFollowNone = 0,
  kLFollowTaskVisibility = 1,  // the explorer bars and task panels
  kLFollowToDoList = 2,
  kLFollowProductOffers = 4,
  // The action runs its own steps (the actions of the other main-window actions).
  kLFollowAsThere = 0,
};

using LMainCommandAction = void (*)(MainDialog& window, int command);

struct LMainCommandRow {
  int command;
  unsigned steps;
  LMainCommandAction action;  // null until registered
};

// The command an alias stands for (1041 is 1001, 3215 is 3202, 3216 is 3205, 9021 is 4043 and
// 'pref' is 1042); any other command is its own.
int LCanonicalMainCommand(int command);
// The row of a command of the table (aliases resolved); null when the table does not know it.
const LMainCommandRow* LFindMainCommand(int command);
// Every command of the table, aliases included, in table order.
std::vector<int> LMainTableCommands();
// Sets the action of a command of the table (aliases resolved); false for a command the table
// does not know. A null action takes the command away again.
bool LRegisterMainCommand(int command, LMainCommandAction action);
// True when the command has an action now.
bool LIsMainCommandAvailable(int command);
// The one enabled state of a command of the main window, for every place it appears (menu,
// command bar, explorer bar, home tile, share icon): a command of the table only while it has
// an action, a help or share link only while its address is set, any other command always.
bool LIsMainCommandEnabled(int command);
// Why a command is off, for the tool tip over it: a command without an action, or a page whose
// address is not set; null for a command that is on.
const char* LMainCommandOffReason(int command);

// Runs the command's action and then its follow-up steps. True when the table knows the
// command (whether or not it has an action yet); false sends it on to the base window.
bool LDispatchMainCommand(MainDialog& window, int command);
