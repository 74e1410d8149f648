#pragma once
// A ledger transaction in memory (a date, a reference, a journal name and its posting lines) and
// the text form of one ledger line in a day file, both ways.
//
// Day-file line: nine quoted CSV fields (date, reference, journal, account, reserved, description,
// amount, extras, source). The amount is written as a sign, the whole units, "." and two cent
// digits (+123.45, -0.05, +0.00); the extras map as name=value pairs joined by "&", URL-encoded, in
// ascending name order.
//
// Nothing here locks or touches files except WriteLedgerLine, which writes to the caller's
// descriptor. Objects belong to the thread that builds them.

#include <cstdint>
#include <string_view>

#include "foundation/text/list.h"
#include "foundation/text/string.h"
#include "foundation/text/string_map.h"

class LTextFileReader;

struct LLedgerLine {
  LLedgerLine* next = nullptr;
  LStringMap extras;
  LShortString date;
  LShortString reference;
  LShortString journal;
  LShortString account;
  LShortString reserved;
  LShortString description;
  LShortString source;
  int64_t amount = 0;
};

class LLedgerTransaction {
 public:
  LLedgerTransaction() = default;
  LLedgerTransaction(const char* date, const char* reference, const char* journal);
  LLedgerTransaction(const LLedgerTransaction&) = delete;
  LLedgerTransaction& operator=(const LLedgerTransaction&) = delete;

  // Adds a line at the end of the list: the transaction's date, reference and journal, the
  // account, the description (at most 259 bytes), the source and the amount in cents (debit
  // positive), with the extras UserName and Tax. Returns the new line (owned by the transaction).
  LLedgerLine* AddLine(const char* account, const char* description, int64_t amount, const char* userName,
                       const char* tax, const char* source);
  // Appends a line that was read back from a day file (ownership moves to the transaction).
  void AppendLine(LLedgerLine* line);
  // Releases every line and leaves the list empty.
  void FreeLines();

  int LineCount() const;
  // The sum of the line amounts (0 for a balanced transaction); false when it overflows.
  [[nodiscard]] bool Sum(int64_t* total) const;

  LList<LLedgerLine> m_lines;
  LShortString m_date;
  LShortString m_reference;
  LShortString m_journal;
};

// The amount text of cents: "+" or "-", whole units without leading zeros, ".", two cent digits.
void FormatLedgerAmount(int64_t amount, LShortString& out);
// Reads an amount text: a "-" anywhere makes it negative, digits before the first "." are the
// units (capped at 99,999,999,999), the first two digits after it the cents; every other byte is
// ignored. *wellFormed (when given) tells whether the text had the written form exactly (sign,
// digits, ".", two digits), so readers can report lines that no writer of the ledger made.
int64_t ParseLedgerAmount(const char* text, bool* wellFormed = nullptr);

// The extras text of a map (appended to out).
void FormatLedgerExtras(const LStringMap& extras, LStringLongTemplate<char>& out);

// The whole line as one CSV row ending in CR LF (appended to out), with date in place of the
// line's own date when given.
void FormatLedgerLine(const LLedgerLine& line, LStringLongTemplate<char>& out, const char* date = nullptr);

// Fills line from one text line of a day file (each field cut to 259 bytes, missing fields
// empty, extras replaced). No line is rejected; the result is true when the line had the written
// form: nine fields and a well-formed amount. A false result names a malformed line that callers
// must report, never pass over in silence.
bool ParseLedgerLine(LLedgerLine& line, const char* text);
bool ParseLedgerLine(LLedgerLine& line, const LTextFileReader& reader);
// Fills only the date, the account and the amount of line, exactly as ParseLedgerLine fills them,
// and leaves its other fields and extras as they were; the result is ParseLedgerLine's. For
// readers that sum amounts, which need neither the texts nor the extras.
bool ParseLedgerLineAmount(LLedgerLine& line, const char* text);
// The same without copying: the line's date and account as views of text (which must outlive
// them) holding what ParseLedgerLineAmount would fill in, the amount in line. A line whose fields
// are no runs of its bytes (a doubled quote) is read into line, and the views are of its texts.
bool ParseLedgerLineInPlace(LLedgerLine& line, const char* text, std::string_view& date, std::string_view& account);
