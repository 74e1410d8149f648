#pragma once
// The two small dialogs every user of transaction templates shares: Select Template (choose a
// template of a table to load, or delete one after asking) and Name Template (name a template to
// save, asking before one of that name is replaced). The templates themselves are read and written
// by business/ledger/transaction_templates.h.
//
// Main thread only.

#include "business/ledger/transaction_templates.h"
#include "foundation/text/string.h"

class LProfile;
class LWindow;

// Control IDs of both dialogs.
namespace LTemplateDialogIds {
enum : int { kSelectGroup = 102, kSelectList = 103, kDeleteTemplate = 104, kCmdSelection = 1001 };
enum : int { kNameLabel = 103, kName = 102 };
}  // namespace LTemplateDialogIds

// Runs "Select Template" over owner for the table; true when it ended with Load, name then holding
// the chosen template.
bool RunSelectTemplateDialog(LWindow* owner, const LProfile& profile, LTemplateTable table, LShortString& name);
// Runs "Name Template"; true when it ended with OK, name then holding the name to save under (which
// may be a template the user agreed to replace).
bool RunNameTemplateDialog(LWindow* owner, const LProfile& profile, LTemplateTable table, LShortString& name);
