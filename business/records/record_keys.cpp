/*
 * Guards the step from typed text to record key, and holds small helpers for sheets and renames.
 * Both length checks rest on LRecordKeyFits, so they agree for the same folder. Results go back as
 * return values or through the caller's references and pointers.
 */
#include "business/records/record_keys.h"

#include <sys/stat.h>

#include <cstring>

#include "business/context/profile.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

size_t LEscapedKeyLength(const char* name) { return LRecordFileNameLength(name); }

LKeyCheck LCheckRecordKey(const char* tableFolder, const char* name) {
  if (!name || !*name) return LKeyCheck::kEmpty;
  // Bytes are compared unsigned: 0xC3, the start of a UTF-8 letter, is 195 and passes, where a
  // signed char would read -61 and fall below 0x20.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p < 0x20 || *p == 0x7F || *p == '/' || *p == '\\') return LKeyCheck::kBadCharacter;
  }
  // The whole path, checked without the 259-byte cut of the short text.
  return LRecordKeyFits(tableFolder ? tableFolder : "", name) ? LKeyCheck::kOk : LKeyCheck::kTooLong;
}

bool IsCustomerNameTooLong(const LProfile& profile, const char* name) {
  return name && *name && !LRecordKeyFits(profile.m_customers ? profile.m_customers->Folder() : "", name);
}

// Inode numbers are unique only within one device, so both are compared. With "Acme" stored,
// "ACME" matches where case is ignored; elsewhere its stat fails and the answer is false.
bool LIsSameRecordFile(const char* tableFolder, const char* a, const char* b) {
  LShortString pa, pb;
  struct stat sa, sb;
  return LGetRecordFilePath(pa, tableFolder, a) && LGetRecordFilePath(pb, tableFolder, b) &&
         stat(pa.c_str(), &sa) == 0 && stat(pb.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void LSetTrimmedField(LDataRecord& record, const char* field, const char* text) {
  LShortString trimmed;
  LTrimmedCopy(text, trimmed);
  record.SetString(field, trimmed.c_str());
}

// An unasked question leaves the switch and is put into *outcome; on yes, *outcome stays
// untouched.
bool LConfirmRename(const LAnswers& answers, LQuestion question, const char* kind, const char* from, const char* to,
                    const char* title, LOperationOutcome* outcome) {
  switch (answers.Get(question)) {
    case LAnswer::kYes: return true;
    case LAnswer::kNo: *outcome = LOperationOutcome::Cancelled(); return false;
    case LAnswer::kUnasked: break;
  }
  // Room for four names of a full field each, so the question is never cut.
  char text[1200];
  LFormatToBuffer(text, sizeof text,
                  "You are about to change %s name '%s' to '%s'.\nAll data associated with '%s' will be "
                  "re-associated to '%s'.\nDo you want to continue?",
                  kind, from, to, from, to);
  *outcome = LOperationOutcome::Ask(question, text, title, "Continue", "Cancel");
  return false;
}

void LReadOpeningBalancePage(const LProfile& profile, const LDataRecord& record, bool& opened,
                             LShortString& openingBalance) {
  // Set even when no balance is stored, which is formatted as 0.
  opened = true;
  profile.FormatMoney(record.GetInt64("OpeningBalance", 0), openingBalance, "");
}
