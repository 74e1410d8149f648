// Conversions of quotes and sales orders: the claims on the sources' Status, then the three
// conversions.
#include "business/documents/document_conversion.h"

#include <cstring>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/item_stock.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/formats/date_time.h"
#include "foundation/store/record_file.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"

namespace {

// Moves Status of one record from an accepted value to the claimed one under the record's lock.
// Declines, writing nothing, when the record has gone (missing) or its Status is not accepted
// (taken).
class LStatusClaim : public LRecordChange {
 public:
  LStatusClaim(const char* folder, const char* key, unsigned acceptedMask, int claimed)
      : m_folder(folder), m_key(key), m_accepted(acceptedMask), m_claimed(claimed) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key)) {
      m_missing = true;
      return false;
    }
    m_old = record.GetInt("Status", 0);
    if (m_old < 0 || m_old > 7 || (m_accepted & (1u << m_old)) == 0) {
      m_taken = true;
      return false;
    }
    record.SetInt("Status", m_claimed);
    return true;
  }

  const char* m_folder;
  const char* m_key;
  unsigned m_accepted;
  int m_claimed;
  int m_old = 0;
  bool m_missing = false;
  bool m_taken = false;
};

// Puts a claimed Status back, unless the record has gone or another writer changed it since.
class LStatusRelease : public LRecordChange {
 public:
  LStatusRelease(const char* folder, const char* key, int claimed, int old)
      : m_folder(folder), m_key(key), m_claimed(claimed), m_old(old) {}
  bool Apply(LDataRecord& record) override {
    if (!LRecordExists(m_folder, m_key) || record.GetInt("Status", 0) != m_claimed) return false;
    record.SetInt("Status", m_old);
    return true;
  }

 private:
  const char* m_folder;
  const char* m_key;
  int m_claimed;
  int m_old;
};

struct LClaimed {
  LShortString key;
  int old = 0;
};

// The claims of one conversion; those still held when it ends unsuccessfully are given back.
class LSourceClaims {
 public:
  LSourceClaims(const char* folder, int claimed) : m_folder(folder), m_claimed(claimed) {}
  LSourceClaims(const LSourceClaims&) = delete;
  LSourceClaims& operator=(const LSourceClaims&) = delete;
  ~LSourceClaims() {
    if (m_kept) return;
    for (const LClaimed& claim : m_claims) {
      LStatusRelease release(m_folder, claim.key.c_str(), m_claimed, claim.old);
      (void)LChangeRecordLocked(m_folder, claim.key.c_str(), release);
    }
  }

  // Claims every number of the comma list; the first that cannot be claimed refuses the whole
  // conversion (outcome) and the claims made so far are given back when this object goes.
  bool ClaimAll(const char* numbers, unsigned acceptedMask, const char* noun, LOperationOutcome& outcome,
                LShortString& joined) {
    joined.Clear();
    for (LCsvFieldTokenizer t(numbers ? numbers : ""); !t.AtEnd(); t.Next()) {
      LLongString trimmed(t.Field());
      LTrim(trimmed);
      if (trimmed.IsEmpty()) continue;
      const LShortString number(trimmed.c_str());
      bool duplicate = false;
      for (const LClaimed& claim : m_claims) duplicate = duplicate || claim.key == number.c_str();
      if (duplicate) continue;
      char text[LShortString::kSize * 2];
      LStatusClaim claim(m_folder, number.c_str(), acceptedMask, m_claimed);
      if (!LRecordExists(m_folder, number.c_str()) || !LChangeRecordLocked(m_folder, number.c_str(), claim)) {
        if (claim.m_taken)
          LFormatToBuffer(text, sizeof text, "The %s %s was already converted.", noun, number.c_str());
        else if (claim.m_missing || !LRecordExists(m_folder, number.c_str()))
          LFormatToBuffer(text, sizeof text, "The %s %s does not exist.", noun, number.c_str());
        else
          LFormatToBuffer(text, sizeof text, "The %s %s could not be changed.", noun, number.c_str());
        outcome = LOperationOutcome::Refused(0, kConversionField, text);
        return false;
      }
      m_claims.push_back({number, claim.m_old});
      if (joined.IsEmpty()) {
        joined = number;
      } else {
        LShortString both;
        LFormatShortText(both, "%s,%s", joined.c_str(), number.c_str());
        joined = both;
      }
    }
    if (m_claims.empty()) {
      char text[LShortString::kSize];
      LFormatToBuffer(text, sizeof text, "Please select a %s.", noun);
      outcome = LOperationOutcome::Refused(0, kConversionField, text);
      return false;
    }
    return true;
  }

  void Keep() { m_kept = true; }

 private:
  const char* m_folder;
  int m_claimed;
  std::vector<LClaimed> m_claims;
  bool m_kept = false;
};

constexpr unsigned kOpenOnly = 1u << 0;
constexpr unsigned kNotInvoiced = ~(1u << 2);

// A conversion runs in one store step (LInOneStoreStep): the claims on its sources, the new
// document and its posting are made durable together, and a claim given back after a failure is
// part of the same step. The step holds the sources from their claim to its commit, so a second
// process converting one of them waits in turn and then finds it converted.

}  // namespace

LOperationOutcome ConvertQuotesToOrder(LProfile& profile, const char* quoteNumbers, const char* presetCustomer,
                                       const char* date, const LAnswers& answers, LSalesDocumentResult& result) {
  result = LSalesDocumentResult();
  if (!profile.IsOpen() || !profile.m_quotes) return LOperationOutcome::Failed("The business is not open.");
  return LInOneStoreStep(kOrderNotDurable, [&] {
    LSourceClaims claims(profile.m_quotes->Folder(), 1);
    LOperationOutcome outcome;
    LShortString numbers;
    if (!claims.ClaimAll(quoteNumbers, kOpenOnly, "quote", outcome, numbers)) return outcome;
    LSalesDocumentValues values;
    values.date = date;
    if (!FillOrderValuesFromQuotes(profile, numbers.c_str(), presetCustomer, values))
      return LOperationOutcome::Refused(0, kConversionField, "The quotes could not be read.");
    outcome = RecordSalesOrder(profile, values, answers, result);
    if (outcome.IsSaved()) claims.Keep();
    return outcome;
  });
}

LOperationOutcome ConvertQuotesToInvoice(LProfile& profile, const char* quoteNumbers, const char* presetCustomer,
                                         const char* date, const LAnswers& answers, LInvoiceResult& result,
                                         const char* userName) {
  result = LInvoiceResult();
  if (!profile.IsOpen() || !profile.m_quotes) return LOperationOutcome::Failed("The business is not open.");
  return LInOneStoreStep(kRecordingNotDurable, [&] {
    LSourceClaims claims(profile.m_quotes->Folder(), 2);
    LOperationOutcome outcome;
    LShortString numbers;
    if (!claims.ClaimAll(quoteNumbers, kNotInvoiced, "quote", outcome, numbers)) return outcome;
    LInvoiceValues values;
    values.userName = userName;
    values.date = date;
    values.useNextNumber = true;
    if (!FillInvoiceValuesFromOrders(profile, numbers.c_str(), presetCustomer, true, values))
      return LOperationOutcome::Refused(0, kConversionField, "The quotes could not be read.");
    outcome = RecordInvoice(profile, values, answers, result);
    if (outcome.IsSaved()) claims.Keep();
    return outcome;
  });
}

LOperationOutcome ConvertOrderToInvoice(LProfile& profile, const char* orderNumber, const char* date,
                                        const LAnswers& answers, LInvoiceResult& result, const char* userName) {
  result = LInvoiceResult();
  if (!profile.IsOpen() || !profile.m_orders) return LOperationOutcome::Failed("The business is not open.");
  return LInOneStoreStep(kRecordingNotDurable, [&] {
    LSourceClaims claims(profile.m_orders->Folder(), 1);
    LOperationOutcome outcome;
    LShortString number;
    if (!claims.ClaimAll(orderNumber, kOpenOnly, "order", outcome, number)) return outcome;
    if (strchr(number.c_str(), ',')) return LOperationOutcome::Refused(0, kConversionField, "Please select one order.");
    LInvoiceValues values;
    values.userName = userName;
    values.useNextNumber = true;
    if (!FillInvoiceValuesFromOrders(profile, number.c_str(), "", false, values))
      return LOperationOutcome::Refused(0, kConversionField, "The order could not be read.");
    values.date = date;  // the invoice is dated when it is made
    outcome = RecordInvoice(profile, values, answers, result);
    if (outcome.IsSaved()) claims.Keep();
    return outcome;
  });
}

LOperationOutcome RecordClaimingSources(LProfile& profile, LDocumentKind sources, const char* numbers,
                                        bool toInvoice, const char* notDurable,
                                        const std::function<LOperationOutcome()>& record) {
  const bool orders = sources == LDocumentKind::kOrder;
  const LTableHandle* table = orders ? static_cast<const LTableHandle*>(profile.m_orders.get()) : profile.m_quotes.get();
  if (!profile.IsOpen() || !table) return LOperationOutcome::Failed("The business is not open.");
  return LInOneStoreStep(notDurable, [&] {
    const int claimed = orders ? 1 : toInvoice ? 2 : 1;
    LSourceClaims claims(table->Folder(), claimed);
    LOperationOutcome outcome;
    LShortString joined;
    const unsigned accepted = orders || !toInvoice ? kOpenOnly : kNotInvoiced;
    if (!claims.ClaimAll(numbers, accepted, orders ? "order" : "quote", outcome, joined)) return outcome;
    outcome = record();
    if (outcome.IsSaved()) claims.Keep();
    return outcome;
  });
}

LOperationOutcome RecordInvoiceFromSources(LProfile& profile, const LInvoiceValues& values, const char* orders,
                                           const std::function<LOperationOutcome()>& record) {
  using M = LInvoiceRecordMethod;
  const bool recording = values.newDocument && values.method != M::kDraft && values.method != M::kRecurring;
  const bool fromOrder = recording && !values.sourceOrder.IsEmpty();
  const bool fromQuotes = recording && !fromOrder && !values.sourceQuote.IsEmpty();
  if (!fromOrder && !fromQuotes) return record();
  const char* claimed = !fromOrder                ? values.sourceQuote.c_str()
                        : orders && *orders ? orders
                                            : values.sourceOrder.c_str();
  return RecordClaimingSources(profile, fromOrder ? LDocumentKind::kOrder : LDocumentKind::kQuote, claimed, true,
                               kRecordingNotDurable, [&] {
                                 LOperationOutcome done = record();
                                 if (!done.IsSaved() || !fromOrder) return done;
                                 // The recording gave back the stock of the order it names; the
                                 // invoice took the lines of every order, so the others give
                                 // theirs back too, in the same step.
                                 for (LCsvFieldTokenizer t(claimed); !t.AtEnd(); t.Next()) {
                                   LLongString number(t.Field());
                                   LTrim(number);
                                   LOrderRecord order;
                                   if (number.IsEmpty() || strcmp(number.c_str(), values.sourceOrder.c_str()) == 0 ||
                                       !FindOrderByNumber(&profile, &order, number.c_str()))
                                     continue;
                                   (void)AdjustOrderStock(profile, order, 1);
                                 }
                                 return done;
                               });
}
