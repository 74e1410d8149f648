#pragma once
// Records kept for the process between operations: a page that shows the same few hundred records
// request after request (a list's page) reads each record file once, and then parses its kept text
// again for as long as the record's table shows no change.
//
// A kept text is served only while the table's change stamp (LReadTableChangeStamp) equals the
// stamp read before the file was read; any change the record store makes to the table, in any
// process, moves the stamp and drops what was kept of the table. So a kept read returns what a read
// of the file just before the table's next change would return. Record files changed other than
// through the record store are not seen until the table's next counted change (as the look-up
// tables, see table_index.h). Inside a store step of the calling thread nothing is kept or served:
// the step's own changes are read as the step sees them.
//
// Thread safety: any thread; what is kept is shared by the process, the records filled belong to
// the caller.

#include <functional>
#include <initializer_list>
#include <string>

class LDataRecord;

// Fills record with the fields of the record key of tableFolder and sets its keys to key, as
// LDataRecord::ReadFile followed by SetKeys would (the record is not bound to the table: a caller
// that saves it binds it first). False, as ReadFile, when the record cannot be read.
[[nodiscard]] bool LReadKeptRecord(const char* tableFolder, const char* key, LDataRecord* record);

// A figure derived from whole tables (a sum over a table's records, the first few records of a
// kind, balances over the account records and the ledger's day files), kept for the process
// under what names it while the change stamps of all its tables stand. compute reads the tables
// and fills text; a later call with the same tables, in the same order, and the same name returns
// the kept text without running compute until a change of one of the tables is counted in any
// process (by the record store, or by the writers of the files that are no records, see
// LNoteFileChange). what must name everything else the figure depends on, such as its dates.
// Inside a store step, or when a stamp cannot be had, compute runs every time.
void LKeptTableFigure(std::initializer_list<const char*> tableFolders, const char* what,
                      const std::function<void(std::string&)>& compute, std::string& text);
