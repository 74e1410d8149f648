#include "imports/bank_csv.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "business/context/profile.h"
#include "business/ledger/bank_statement.h"
#include "business/ledger/ledger_files.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/scanning.h"

const LCsvImportField kLBankCsvFields[] = {
    {"Date", 0}, {"Memo", 0}, {"Amount", 0}, {"Deposit", 0}, {"Payment", 0}, {nullptr, 0}};

LBankCsvImportTarget::LBankCsvImportTarget(const LProfile& profile, const char* name, LBankStatement& statement)
    : LCsvImportTarget(name, kLBankCsvFields), m_business(profile), m_statement(statement) {}

int LBankCsvImportTarget::BeginRow(LWaitHandler&) {
  m_date.Clear();
  m_memo.Clear();
  m_amount = 0;
  m_badDate = false;
  return kCsvRowGoOn;
}

int LBankCsvImportTarget::SetField(LWaitHandler&, int field, const char* text) {
  if (field == 0) {
    // A stored date is taken as it is; anything else is read in the business's date order.
    if (LCanonicalLedgerDate(text, m_date)) return kCsvRowGoOn;
    int year = 0, month = 0, day = 0;
    char dash = 0;
    if (sscanf(text, "%4d-%d-%d%c", &year, &month, &day, &dash) == 3) {
      m_badDate = true;  // year-month-day that is no real date
      return kCsvRowGoOn;
    }
    LTime time = 0;
    LParseFreeDateInOrder(&time, text, m_business.m_dateOrder);
    LShortString formatted;
    if (time > 0) LFormatDate(time, formatted);
    // The free reader carries a day beyond the month's end into the next month; such a date was
    // never meant and is refused: the day read must be one of the numbers typed.
    bool typed = false;
    if (LCanonicalLedgerDate(formatted, m_date)) {
      const int parsedDay = atoi(m_date.c_str() + 8);
      for (const char* p = text; *p;) {
        if (isdigit(static_cast<unsigned char>(*p))) {
          typed = typed || atoi(p) == parsedDay;
          while (isdigit(static_cast<unsigned char>(*p))) ++p;
        } else {
          ++p;
        }
      }
    }
    if (!typed) {
      m_date.Clear();
      m_badDate = true;
    }
    return kCsvRowGoOn;
  }
  if (field == 1) {
    m_memo.Append(text);
    LTrimSpaces(m_memo);
    return kCsvRowGoOn;
  }
  if (field < 2 || field > 4) return kCsvRowGoOn;
  int64_t amount = 0;
  LShortString cell(text);
  LTrimSpaces(cell.Buffer());
  if (cell.IsEmpty()) return kCsvRowGoOn;
  if (!LCsvLedgerAmount(m_business, cell.c_str(), &amount, m_rowError)) return kCsvRowFailed;
  const int64_t before = m_amount;
  m_amount = field == 2 ? amount : field == 3 ? before + amount : before - amount;
  if (m_amount > kLedgerMaxAmount || m_amount < -kLedgerMaxAmount)
    return RefuseRow("The row's amount is beyond what the ledger can hold.");
  return kCsvRowGoOn;
}

int LBankCsvImportTarget::SaveRow(LWaitHandler&) {
  if (m_badDate || m_date.IsEmpty()) return RefuseRow("The row has no date that can be read.");
  m_statement.AddLine(m_date.c_str(), "", m_memo.c_str(), m_amount);
  return kCsvRowGoOn;
}
