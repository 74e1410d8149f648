/*
 * Writes, finds and numbers the cheques of the Checks table. Numbering and writing work as a pair:
 * LNextChequeNumber proposes a free number starting from RefNumberCheck, and WriteChequeRecord
 * takes that number as the record key, then moves RefNumberCheck on. The number is both a key and
 * a value to count up from, so it has to be plain digits. FindCheckByNumber starts from the
 * CheckNumber field, which is not the key, and therefore has to scan.
 */
#include "business/ledger/cheque_records.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/document_numbers.h"
#include "business/tax/business_text.h"
#include "foundation/files/path.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

bool LUsesChequeWord() {
  LShortString country;
  LGetLocaleCountryCode(country);
  for (const char* code : {"GB", "AU", "IE", "NZ", "IN", "ZA"})
    if (country == code) return true;
  return false;
}

bool LIsChequeMethod(const char* method) {
  return method && (strcasecmp(method, "Check") == 0 || strcasecmp(method, "Cheque") == 0);
}

// The limit of 18 digits keeps the counter in range: 999999999999999999 plus one still fits a
// signed 64-bit integer, so WriteChequeRecord can add one without overflow. Null and empty text
// both leave n at 0 and are refused.
bool LIsChequeNumberText(const char* text) {
  size_t n = 0;
  for (; text && text[n]; ++n)
    if (text[n] < '0' || text[n] > '9') return false;
  return n >= 1 && n <= 18;
}

bool WriteChequeRecord(const LProfile& profile, const LChequeRecordValues& values, LChequeWrite mode) {
  if (!profile.m_checks || !LIsChequeNumberText(values.number.c_str())) return false;
  const char* checks = profile.m_checks->Folder();
  LDataRecord record;
  // Only an update starts from the stored record, so a field that is not set below, such as
  // Address when the input has none, keeps its stored value.
  if (mode == LChequeWrite::kUpdate) record.Get(checks, values.number);
  if (!values.billPaymentRef.IsEmpty()) record.SetString("BillPaymentRef", values.billPaymentRef.c_str());
  record.SetString("CheckNumber", values.checkNumber.c_str());
  record.SetString("JournalTxnRef", values.journalTxnRef.c_str());
  record.SetString("Date", values.date.c_str());
  record.SetString("Customer", values.payee.c_str());
  if (!values.address.IsEmpty()) record.SetString("Address", values.address.View());
  record.SetString("Notes", values.notes.View());
  record.SetInt64("Total", values.total);
  record.SetString("Account", values.account.c_str());
  record.SetString("ReferenceNumber", values.referenceNumber.c_str());
  // The count tells how many numbered rows belong to the cheque; numbering starts at 1, so two
  // allocations fill AccountAlloc1 and AccountAlloc2.
  record.SetInt("AccountAllocCount", static_cast<int>(values.allocations.size()));
  LShortString field;
  int n = 0;
  for (const LChequeAllocation& row : values.allocations) {
    ++n;
    LFormatShortText(field, "AccountAlloc%dCode", n);
    record.SetString(field, row.code.c_str());
    LFormatShortText(field, "AccountAlloc%dDescription", n);
    record.SetString(field, row.description.View());
    LFormatShortText(field, "AccountAlloc%dUnitValue", n);
    record.SetInt64(field, row.unitValue);
    LFormatShortText(field, "AccountAlloc%dTax", n);
    record.SetString(field, row.tax.c_str());
  }
  if (mode == LChequeWrite::kCreate) {
    if (!LCreateDocumentFile(checks, values.number, &record)) return false;
  } else if (!record.Commit()) {
    return false;
  }
  record.Reset();
  LShortString misc, next;
  if (!LOpenMiscTable(profile, misc)) return false;
  // The counter follows the number just written, even downwards: after cheque 1041 it holds 1042.
  // It is only a starting point, as LNextChequeNumber steps over numbers already on file.
  LFormatShortText(next, "%lld", static_cast<long long>(LParseInt64(values.number.c_str()) + 1));
  LDataRecord options;
  options.Get(misc, kMiscOptions);
  options.SetString("RefNumberCheck", next.c_str());
  return options.Commit();
}

bool FindCheckByNumber(const LProfile& profile, const char* checkNumber, LDataRecord& record) {
  record.Reset();
  if (!profile.m_checks || !checkNumber || !*checkNumber) return false;
  // The key is copied out because it must outlive the scan, which ends with its block before the
  // record is loaded.
  std::string key;
  {
    LDataTableScan scan(profile.m_checks->Folder());
    LShortString number;
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("CheckNumber", "", number);
      if (strcasecmp(number.c_str(), checkNumber) == 0) {
        key = scan.Record().Key();
        break;
      }
    }
  }
  if (!key.empty()) return record.Load(profile.m_checks->Folder(), key.c_str());
  // A cheque the context keeps only in memory (the cheque page's sample).
  LQZTempRecordStorage* samples = profile.FindSampleTable(LCheckList::kTableName);
  LShortString number;
  for (int64_t i = 0; samples && i < samples->Count(); ++i) {
    samples->At(i)->GetString("CheckNumber", "", number);
    if (strcasecmp(number.c_str(), checkNumber) == 0) {
      const LShortString sampleKey(samples->At(i)->Key());
      return samples->Load(&record, sampleKey.c_str());
    }
  }
  return false;
}

std::string LNextChequeNumber(const LProfile& profile, int64_t after) {
  LDataRecord options;
  (void)LReadMiscRecord(profile, kMiscOptions, options);
  LShortString stored;
  options.GetString("RefNumberCheck", "1", stored);
  // With 1040 stored and after at 1041 the search starts at 1042; if 1042 is on file, the loop
  // below goes on to 1043.
  int64_t n = std::max<int64_t>(LParseInt64(stored.c_str()), after + 1);
  if (n < 1) n = 1;
  while (profile.m_checks && LRecordExists(profile.m_checks->Folder(), std::to_string(n).c_str())) ++n;
  return std::to_string(n);
}
