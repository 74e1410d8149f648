#pragma once
// The "--importtransaction PATH" command of the desktop's command line, with "--deleteimportfile":
// the XML transactions file read into presets of the cash transaction operation, each preset
// offered in turn for the user to record (the cash transaction dialog, which the desktop installs
// with LSetTransactionImportOffer, records through RecordCashTransaction). The command's answer
// and the program log name every transaction and what it was recorded as; without an offer (no
// desktop) nothing is recorded and the answer says so. When asked, the file is deleted at the end,
// but only after a good import and only when the path names a regular file (never a link, a folder
// or a device).
//
// Called on the main thread of the desktop instance.

#include <string>
#include <vector>

#include "foundation/text/string.h"

class LProfile;
struct LCashTransactionValues;

// Offers one imported transaction for recording and returns when the user is done with it;
// recorded gets the references recorded meanwhile (none when the user closed it unrecorded).
using LTransactionImportOffer = void (*)(LProfile& profile, const LCashTransactionValues& preset,
                                         std::vector<std::string>& recorded);
void LSetTransactionImportOffer(LTransactionImportOffer offer);

// Reads the file into the default business's presets (dated today when a transaction has no
// date). answer gets "OK: ..." and one line per transaction (with what it was recorded as), or
// "ERROR: " and the import's error
// text; a line says whether the file was deleted. Returns 0 when the file was read, 1 when it
// was refused or the business could not be opened, 2 for a missing path.
int LRunTransactionImportCommand(const char* path, bool deleteFile, LLongString& answer);
