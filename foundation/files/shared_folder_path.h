#pragma once
// The Shared data folder's path alone, for readers that ask for it often (every page a server
// serves): no look at the disk, nothing made.

#include "foundation/text/string.h"

// The path the Shared data folder has (the one LGetSharedFolder gives), without looking at the
// disk or making anything: for a reader, to whom a missing folder holds nothing. False, with out
// empty, when the path cannot be had or does not fit.
bool LGetSharedFolderPath(LShortString& out);
