#pragma once
// What stays behind when a customer is renamed: a record of table CustomerRenames under the old
// name whose RenamedTo holds the new one, so that a document recorded for the old name by another
// process while (or after) the rename ran still finds its customer; and the mark on the old
// customer record (RenamedTo) that stops every Balance move to it from the moment the rename
// reads the Balance it carries over.
//
// Thread safety: reentrant; records belong to the calling thread.

#include "foundation/text/string.h"

class LDataRecord;
class LProfile;

inline constexpr const char* kCustomerRenamesTable = "CustomerRenames";
// On a CustomerRenames record: the new name. On a customer record: the customer is being renamed
// away and takes no more Balance moves.
inline constexpr const char* kCustomerRenamedTo = "RenamedTo";

// Stores (or replaces) the redirection from -> to. False when it could not be saved.
[[nodiscard]] bool RecordCustomerRename(const LProfile& profile, const char* from, const char* to);
// Removes the redirection of from; true when there is none afterwards.
bool RemoveCustomerRename(const LProfile& profile, const char* from);
// The redirection of from (one step), or false.
bool GetCustomerRename(const LProfile& profile, const char* from, LShortString& to);

// Follows the redirections of name, at most 16 steps, to a customer record that exists and is not
// itself being renamed away. False, out empty, when there is none.
bool FindRenamedCustomer(const LProfile& profile, const char* name, LShortString& out);

// For a document whose Customer has no customer record: when that name was renamed, sets Customer
// to the name it now has and commits the document. True only when the document was changed and
// saved.
[[nodiscard]] bool FollowCustomerRename(const LProfile& profile, LDataRecord& document);
