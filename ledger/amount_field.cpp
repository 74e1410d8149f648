/*
 * Reads typed text as money, and writes it back formatted when it differs from the text remembered
 * at focus or at the last formatting.
 */
#include "ledger/amount_field.h"

#include "business/context/profile.h"

void LAmountField::OnFocus(const char* text) {
  m_atFocus = text ? text : "";
  m_pending = true;
}

bool LAmountField::OnEditEnd(const char* text, LShortString& out) {
  if (m_pending && !(m_atFocus == (text ? text : ""))) {
    m_pending = false;
    m_business.FormatMoney(m_business.ParseMoney(text ? text : ""), out);
    m_atFocus = out;
    return true;
  }
  // Ignores the one end of editing that follows a write-back, then lets the next change be
  // formatted.
  m_pending = true;
  return false;
}

void LPaymentAllocationAmount::Text(LShortString& out) const { m_business.FormatMoney(m_applied, out); }

void LPaymentAllocationAmount::Save(const char* text) {
  m_applied = m_business.ParseMoney(text ? text : "");
  m_accepted = true;
}
