#pragma once
// The rewrite of a ledger text file (a day file, a reconciliation file) line by line, as part of
// the open store step when there is one.

#include <functional>
#include <string>

// Rewrites the ledger day file or reconciliation file at path with each (non-empty) line that
// edit(line, replacement) is true for replaced by replacement (one or more whole lines; the line
// is dropped when it is left empty), keeping the others as they are, in their order. The rewrite
// is kept in the open store step (LStepFileRewrite) and made durable, journalled, with the step's
// other changes; outside a step it is a step of its own. False, changing nothing, when the file
// is missing, could not be locked or written, or when no line was edited and mustChange is set.
[[nodiscard]] bool EditLedgerFileLines(const char* path,
                                       const std::function<bool(const char* line, std::string& replacement)>& edit,
                                       bool mustChange);

// EditLedgerFileLines without the lines that drop(line) is true for.
[[nodiscard]] bool RewriteLedgerFileLines(const char* path, const std::function<bool(const char* line)>& drop,
                                          bool mustDrop);
