#pragma once
// The rewrite of a ledger text file (a day file, a reconciliation file) line by line, as part of
// the open store step when there is one.

#include <functional>

// Rewrites the ledger day file or reconciliation file at path without the (non-empty) lines that
// drop(line) is true for, keeping the others in their order. In an open store step the rewrite is
// kept in it (LStepFileRewrite) and made durable, journalled, with the step's other
// changes; otherwise the file is rewritten at once (LTextFileRewriter). False, changing nothing,
// when the file is missing, could not be locked or written, or when nothing was dropped and
// mustDrop is set.
[[nodiscard]] bool RewriteLedgerFileLines(const char* path, const std::function<bool(const char* line)>& drop,
                                          bool mustDrop);
