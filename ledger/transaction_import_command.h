#pragma once
// The "--importtransaction PATH" command of the desktop's command line, with "--deleteimportfile":
// the XML transactions file read into presets of the cash transaction operation, each preset
// offered for the user to record. This version has no cash transaction window, so the offer is
// the command's answer and the program log: every transaction is named there and none is
// recorded. When asked, the file is deleted at the end, but only after a good import and only
// when the path names a regular file (never a link, a folder or a device).
//
// Called on the main thread of the desktop instance.

#include "foundation/text/string.h"

// Reads the file into the default business's presets (dated today when a transaction has no
// date). answer gets "OK: ..." and one line per transaction, or "ERROR: " and the import's error
// text; a line says whether the file was deleted. Returns 0 when the file was read, 1 when it
// was refused or the business could not be opened, 2 for a missing path.
int LRunTransactionImportCommand(const char* path, bool deleteFile, LLongString& answer);
