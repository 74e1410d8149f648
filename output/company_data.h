#pragma once
// The business's own details as documents print them: the logo path repair and the company
// heading of report pages and shipping labels.

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

class LProfile;

// When LogoJpeg names no existing file but has a file-name part, LogoJpeg becomes that name inside
// the Shared data folder's "Images/" folder (the record is then modified, and saved when its
// holder releases it). An empty path or an existing file leaves the record alone. True when the
// path was changed.
bool RepairLogoPath(LDataRecord& company);

// Name, Number, Address, Contact and LogoJpeg (after RepairLogoPath) of Misc "Company"; a repaired
// path is saved before return.
void ReadCompanyHeader(LProfile& profile, LShortString& name, LShortString& number, LLongString& address,
                       LLongString& contact, LShortString& logoPath);

// Binds company to the business's Misc record "Company" (read when it exists), so that a repaired
// logo path is saved when the record is released. miscFolder receives the table folder the record
// is bound to and must outlive the record. False when the business has no tables.
bool LoadCompanyRecord(const LProfile& profile, LShortString& miscFolder, LDataRecord& company);

// True when path names a regular file (a folder, FIFO or device is not one).
bool IsRegularFilePath(const char* path);
