#pragma once
// The table a record belongs to: the one way to ask it.
//
// Thread safety: as the record's own calls.

class LDataRecord;

// The table folder of the record file that record is bound to; null when it is bound to none (a
// record in memory, or one kept by another storage). The text is the storage's own.
const char* LRecordTableFolder(const LDataRecord& record);
