#pragma once
// What a report row opens: the journal view of one transaction reference, or of one account over
// a range of days. A report's OpenRow fills the request and its caller (the report window, a web
// page) opens the view; the report itself opens nothing.

#include "foundation/text/string.h"

struct LReportDrillDown {
  enum Kind { kNone, kReference, kAccount };
  Kind kind = kNone;
  // kReference: every ledger line of the business, over all dates, with this reference.
  LShortString reference;
  // kAccount: the lines of this account from fromDate to toDate (stored dates, inclusive; an
  // empty fromDate means from the first ledger day).
  LShortString account;
  LShortString fromDate;
  LShortString toDate;

  void OpenReference(const char* text) {
    *this = LReportDrillDown();
    kind = kReference;
    reference = text;
  }
  void OpenAccount(const char* number, const char* from, const char* to) {
    *this = LReportDrillDown();
    kind = kAccount;
    account = number;
    fromDate = from;
    toDate = to;
  }
};
