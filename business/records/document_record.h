#pragma once
// The typed document records: one class per document kind over the record of the record store
// whose key is the document number, with the shared view of line, tax and draft fields that the
// tax engine, the totals, the layouts and the web pages use; plus the reading of tax rate texts.
//
// Line operations take 0-based line indexes; the fields are numbered from 1 ("Item1Code" is the
// first line's code). Getters never fail: a missing field gives the default named on each one.
//
// Thread safety: a document record belongs to the thread that built it, like every record.

#include <cstdint>

#include "foundation/formats/date_time.h"
#include "foundation/store/data_record.h"
#include "foundation/text/string.h"

// Reads a tax rate text: an empty text sets both rates to 0 and the flag to false and gives -1; a
// text without '/' gives its decimal value (the index of a named rate) and leaves the outputs
// untouched; otherwise "first/second/flag" sets both rates (read with '.' as decimal point) and the
// flag (true when the part after the second '/' reads as the integer 1) and gives -1.
int ParseTaxRateText(const char* text, double* firstRate, double* secondRate, bool* compound);

// Writes the stored form of an explicit tax rate pair, "%s/%s/%d" with both rates in the stored
// real-number form (for example "10.000000/2.500000/1").
void LFormatTaxRateText(LShortString& out, double firstRate, double secondRate, bool compound);

class LDocumentRecord : public LDataRecord {
 public:
  LDocumentRecord() = default;
  virtual ~LDocumentRecord() = default;

  // 1-22: the same behaviour in every kind.
  virtual int GetItemCount() const;                                            // ItemCount, 0
  // ItemCount, but never past the last line that has a field: the lines a document holds.
  int GetStoredItemCount() const;
  virtual void GetItemCode(int line, LShortString& out) const;                 // Item%dCode, ""
  virtual double GetItemQty(int line) const;                                   // Item%dQty, 0
  virtual void GetItemDescription(int line, LLongString& out) const;           // Item%dDescription
  virtual int64_t GetItemUnitValue(int line) const;                            // Item%dUnitValue, 0
  virtual int GetItemUnitValueDigits(int line) const;                          // default -1
  // Item%dTaxRate: empty empties out and gives -1; a text with '/' is copied to out and gives -1;
  // any other text is the index of a named tax rate (returned, out untouched).
  virtual int GetItemTaxRate(int line, LShortString& out) const;
  virtual bool IsTaxInclusive() const;                                         // false
  virtual void GetItemTaxName(int line, LShortString& out) const;
  virtual void GetItemCombinedTaxName(int line, LShortString& out) const;
  virtual void GetShippingTaxName(LShortString& out) const;
  virtual void GetShippingCombinedTaxName(LShortString& out) const;
  // ShippingTaxRate read as ParseTaxRateText reads it; gives its result.
  virtual int GetShippingTaxRate(double* firstRate, double* secondRate, bool* compound) const;
  virtual double GetItemDiscount(int line) const;                              // a percentage, 0
  virtual void SetFixedPercentageDiscountItem(int line);
  // The stored line index (stored value minus 1, so a stored 0 gives -1); -2 without the field.
  virtual int GetFixedPercentageDiscountItem() const;
  // Kept so that every kind has the same table of operations; it does nothing.
  virtual void ReservedOperation() {}
  virtual void GetItemVATPercentage(int line, LShortString& out) const;
  // Item%dVATAmount: 0 when empty; digits only are read whole; otherwise every byte that is not a
  // digit is dropped (signs and separators too, at most 259 digits kept) and the digits are read.
  virtual int64_t GetItemVATAmount(int line) const;
  virtual void GetDefaultTaxName(LShortString& out) const;
  virtual void GetDefaultCombinedTaxName(LShortString& out) const;
  // DefaultTaxRate (default "0.00/0.00/0") read as ParseTaxRateText reads it; gives its result.
  virtual int GetDefaultTaxRate(double* firstRate, double* secondRate, bool* compound) const;

  // 23-27: every kind; only the draft default of IsDraft differs.
  // IsDraft when the field is present; otherwise the kind's default for the key.
  virtual bool IsDraft() const = 0;
  virtual void SetDraft(bool draft);  // IsDraft "1" or "0"
  virtual void SetDefaultTaxName(const char* name);
  virtual void SetDefaultCombinedTaxName(const char* name);
  virtual void SetDefaultTaxRate(double firstRate, double secondRate, bool compound);

  // ---- Non-virtual operations of every document.

  // The due date: Date at 01:00:00 local time plus PaymentTermsDays (default 30) days when
  // PaymentTerms (default 2) is neither 0 nor 1; the current time when Date is empty.
  LTime GetDueDate() const;
  // Item%dTaxRate = "%s/%s/%d" of the two rates and the flag.
  void SetItemTaxRates(int line, bool compound, double firstRate, double secondRate);
  // Item%dTaxRate read as ParseTaxRateText reads it; gives its result.
  int ParseItemTaxRate(int line, double* firstRate, double* secondRate, bool* compound) const;

 protected:
  // IsDraft of kinds whose drafts are known by their "DFT" keys.
  bool IsDraftByKey() const;
};

class LInvoiceRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return IsDraftByKey(); }
  virtual void SetDraftFlag(bool draft) { SetDraft(draft); }

  // Reads the invoice key of folder for looking at it: the record holds its fields, key and file
  // key but is bound to no table, so amounts computed for it are never saved. (A bound record
  // would write them back with a plain save when it is dropped, over an amount that a payment
  // moved under the invoice's lock meanwhile.) False, the record empty, when it cannot be read.
  [[nodiscard]] bool ReadForLookup(const char* folder, const char* key);
};

class LQuoteRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return IsDraftByKey(); }
};

class LOrderRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return IsDraftByKey(); }
  virtual void SetDraftFlag(bool draft) { SetDraft(draft); }
};

class LBillRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return IsDraftByKey(); }
  virtual void SetDraftFlag(bool draft) { SetDraft(draft); }
};

class LPurchaseOrderRecord : public LDocumentRecord {
 public:
  bool IsDraft() const override { return IsDraftByKey(); }
  virtual void SetDraftFlag(bool draft) { SetDraft(draft); }
};

class LCreditNoteRecord : public LDocumentRecord {
 public:
  // Credit notes are drafts only when IsDraft says so.
  bool IsDraft() const override { return GetBool("IsDraft", false); }

  // The comma list of the invoices the credit note is applied to (InvoiceNumbers).
  void GetInvoiceNumbers(LLongString& out) const { GetLongString("InvoiceNumbers", "", out); }
};

