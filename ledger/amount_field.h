#pragma once
// The money input of the ledger dialogs (the account line's amount, the payment allocation's
// applied amount, the cash dialog's total) without a window: when editing ends after a change
// the text is read as money and written back in the business's money format, once; leaving it
// unchanged does not reformat it. Writing the text back may end editing once more, which the
// pending flag keeps from formatting twice.
//
// Also the Edit payment allocation dialog's amount: the applied amount read at Save, kept only
// when the dialog was accepted.
//
// A field belongs to one thread.

#include <cstdint>

#include "foundation/text/string.h"

class LProfile;

class LAmountField {
 public:
  explicit LAmountField(const LProfile& profile) : m_business(profile) {}

  // The input got the focus with text in it.
  void OnFocus(const char* text);
  // Editing ended with text: true, with out the formatted amount, when it is to be written back.
  bool OnEditEnd(const char* text, LShortString& out);

 private:
  const LProfile& m_business;
  LShortString m_atFocus;
  bool m_pending = false;
};

// The Edit payment allocation dialog: the document's five texts shown unchanged and the applied
// amount, in: the current allocation, out: what was typed when Save accepted it.
class LPaymentAllocationAmount {
 public:
  LPaymentAllocationAmount(const LProfile& profile, int64_t applied) : m_business(profile), m_applied(applied) {}
  // The applied amount in the money format, as the input starts.
  void Text(LShortString& out) const;
  // Save: the text read as money (a text without digits gives 0); the dialog does not check it.
  void Save(const char* text);
  // Back, Cancel or the close box: nothing is taken.
  void Back() { m_accepted = false; }
  bool Accepted() const { return m_accepted; }
  int64_t Applied() const { return m_applied; }

 private:
  const LProfile& m_business;
  int64_t m_applied = 0;
  bool m_accepted = false;
};
