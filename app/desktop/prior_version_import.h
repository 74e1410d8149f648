#pragma once
// The data of an earlier version, which kept its Shared data folder under the maker's folder
// ("Varnholt Software/Quillmere/Shared" in the user's data folder): offered once when the main
// window first shows, and imported by replacing the current Shared folder as a whole. The current
// folder is kept until the new one is in place; every failure leaves it (or puts it back) where
// it was and says which step failed.
//
// Main thread (the copy inside a modal progress task).

#include <string>

#include "foundation/text/string.h"

class LCocoaView;
class LWaitHandler;

// The earlier version's data folder (it need not exist).
bool LGetPriorVersionFolder(LShortString& out);
// True when path holds, directly or in a sub-folder, a ".dat" file (any case); entries beginning
// with '.' or "__MACOSX" and the folders Misc, SalesPerson and Templates are passed over, and so
// are links.
bool LFolderHasData(const char* path);
// True unless Settings/StartPriorVersionDataImportSuccess or ...Skip holds a value other than
// empty or "0".
bool LPriorVersionOfferDue();

// The import itself: previous copied into "Import_N" of programFolder (N the smallest number for
// which neither Import_N nor Remove_N exists), current "Shared" renamed to "Remove_N", "Import_N"
// renamed to "Shared", "Remove_N" deleted. Returns 0 done, 1 cancelled (the import folder is
// removed, nothing else changed), 2 failed with error the message to show.
int LImportPriorVersionData(LWaitHandler* wait, const char* previous, const char* programFolder, std::string& error);

// The offer with its question, the progress task and the answers (once per process).
void LOfferPriorVersionImport(LCocoaView* owner);
