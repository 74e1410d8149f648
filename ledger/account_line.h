#pragma once
// The account line dialog of the journal entry without a window: one line's account (number and
// description following each other), amount, tax and side, with the side and tax choices that
// follow the account, and the checks of its OK.
//
// Outcomes name the dialog's controls: 102 number, 104 description, 106 amount, 110 side. A line
// belongs to one thread; it reads the business's accounts and Tax record as it is used.

#include <cstdint>

#include "business/context/operation_outcome.h"
#include "foundation/text/string.h"

class LProfile;

class LAccountLineModel {
 public:
  // taxes: the opener offers the tax choice (the journal entry dialog does not).
  LAccountLineModel(const LProfile& profile, bool taxes) : m_business(profile), m_taxes(taxes) {}

  // The description of the first account that is not deleted with this number (false, out
  // unchanged, when none has it).
  bool DescriptionOf(const char* number, LShortString& out) const;
  // The number of the first account that is not deleted with this description.
  bool NumberOf(const char* description, LShortString& out) const;
  // The side shown while no amount is entered (amountText reads as 0): "CR" for an account of type
  // 2, 3 or 4, "DR" otherwise (also for a number no account has); once an amount is entered the
  // side is left alone and out is not changed.
  void DefaultSide(const char* number, const char* amountText, LShortString& out) const;
  // The tax choices for the account: none without the tax choice; "None" alone for an account that
  // is not tax-included (TaxIncluded, default: Type 5) or a business without tax rates; else
  // "Default", "None" and the names of the rates.
  void TaxChoices(const char* number, LStringList& out) const;

  // The OK: the account number, the selected description, the amount text and the side. On kSaved
  // amount holds the amount read as money. A number that names no account is accepted.
  LOperationOutcome Accept(const char* number, const char* description, const char* amountText, const char* side,
                           int64_t* amount) const;

 private:
  const LProfile& m_business;
  bool m_taxes;
};
