#pragma once
// Customer groups (table CustomerGroups, key = group name, Type 0) and the operations of the group
// list: add, rename (with the customers that use the group) and delete, and the choices of the
// customer sheet's group box. "Default" is the implicit group of a customer without a Group.
//
// Outcomes of add and rename are about the typed name (control 101 of the list window); the
// texts are the list's own questions, which a window shows with its "Try Again" or "Re-enter"
// and "Cancel" buttons.
//
// Thread safety: reentrant; a context belongs to its thread.

#include <vector>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;
class LWaitHandler;

inline constexpr const char* kDefaultCustomerGroup = "Default";

// Adds the group typed (blanks at both ends removed).
LOperationOutcome AddCustomerGroup(LProfile& profile, const char* typed);

// Renames group oldName to the typed name. When customers use the old name the caller must answer
// kReplaceCustomerGroup; yes rewrites their Group. A group deleted meanwhile is refused.
LOperationOutcome RenameCustomerGroup(LWaitHandler* waiter, LProfile& profile, const char* oldName, const char* typed,
                                      const LAnswers& answers);

// Deletes each group in order; the outcome of each: saved when deleted, refused when it is
// "Default" (any case) or assigned to a customer, failed when its file could not be removed.
std::vector<LOperationOutcome> DeleteCustomerGroups(LProfile& profile, const LStringList& groups);

// True when some customer's Group (a missing field counting as "Default") equals name exactly.
bool IsCustomerGroupInUse(const LProfile& profile, const char* name);

// The group box's items: "Default" first unless a record of that name exists, then every group
// key in table order.
void ListCustomerGroupChoices(const LProfile& profile, LStringList& out);
