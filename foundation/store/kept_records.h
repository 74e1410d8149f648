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
#include <string>

class LDataRecord;

// Fills record with the fields of the record key of tableFolder and sets its keys to key, as
// LDataRecord::ReadFile followed by SetKeys would (the record is not bound to the table: a caller
// that saves it binds it first). False, as ReadFile, when the record cannot be read.
[[nodiscard]] bool LReadKeptRecord(const char* tableFolder, const char* key, LDataRecord* record);

// A figure derived from a whole table (a sum over its records, the first few records of a kind),
// kept for the process under what names it while the table's change stamp stands. compute reads
// the table and fills text; a later call with the same table and name returns the kept text
// without running compute until the record store counts a change of the table in any process.
// Inside a store step, or when the stamp cannot be had, compute runs every time.
void LKeptTableFigure(const char* tableFolder, const char* what, const std::function<void(std::string&)>& compute,
                      std::string& text);
