#pragma once
// The options sheet's place in the program: Settings... (command 1042, and the Preferences key) and
// the invoice window's "Invoice Settings..." open it, the main window taking up afterwards what the
// sheet changed (the regional settings, the stock synchronisation's connection, the tax rates).
//
// Main thread only.

// Registers the command with the main window, the invoice window's opener and the Accounting
// page's doors to the chart of accounts and the linked accounts.
void LRegisterOptionsCommands();
