/*
 * Renames a tax in stored documents by pairing table folders with a record rewriter and handing
 * the list to LRunDocumentRewrite. For a record, the rewriter walks the numbered lines and treats
 * a plain name field and a combined text field as a pair, then does the same for the shipping
 * fields of invoices. Combined texts are taken apart and rebuilt by LRenameTaxInCombinedText, and
 * a text that would not fit sends false up through the rewriter. LTaxRenameTask wraps the job for
 * a progress display: it keeps the two names and passes itself as the waiter.
 */
#include "business/tax/tax_rename_job.h"

#include <cstring>
#include <string>
#include <vector>

#include "business/context/profile.h"
#include "business/tax/document_rewrite_job.h"
#include "foundation/text/format.h"

namespace {

// Renames a plain tax name field and a combined tax name field; false when the combined text
// would not fit.
bool RenamePair(LDataRecord& record, const char* plainField, const char* combinedField, const char* oldName,
                const char* newName, bool* changed) {
  LShortString value, renamed;
  record.GetString(plainField, "", value);
  if (strcmp(value.c_str(), oldName) == 0) {
    record.SetString(plainField, newName);
    *changed = true;
  }
  record.GetString(combinedField, "", value);
  if (value.IsEmpty()) return true;
  if (!LRenameTaxInCombinedText(value.c_str(), oldName, newName, renamed)) return false;
  // Only a real difference counts as a change, so a combined text without the old name does not
  // mark the record as changed.
  if (strcmp(renamed.c_str(), value.c_str()) != 0) {
    record.SetString(combinedField, renamed.c_str());
    *changed = true;
  }
  return true;
}

class LLineTaxRenamer : public LRecordRewriter {
 public:
  LLineTaxRenamer(const char* oldName, const char* newName, bool shipping)
      : m_old(oldName), m_new(newName), m_shipping(shipping) {}
  bool Rewrite(LDataRecord& record, bool* changed) override {
    *changed = false;
    const int count = record.GetInt("ItemCount", 0);
    for (int line = 1; line <= count; ++line) {
      char plain[LDataField::kMaxNameLength + 1], combined[LDataField::kMaxNameLength + 1];
      LFormatToBuffer(plain, sizeof plain, "Item%dTaxName", line);
      LFormatToBuffer(combined, sizeof combined, "Item%dCombinedTaxName", line);
      // When this fails, earlier lines of the record in memory may already carry the new name, so
      // a false answer means the record must not be saved.
      if (!RenamePair(record, plain, combined, m_old, m_new, changed)) return false;
    }
    if (m_shipping && !RenamePair(record, "ShippingTaxName", "ShippingCombinedTaxName", m_old, m_new, changed)) {
      return false;
    }
    return true;
  }

 private:
  const char* m_old;
  const char* m_new;
  bool m_shipping;
};

}  // namespace

bool LRenameTaxInCombinedText(const char* text, const char* oldName, const char* newName, LShortString& out) {
  std::string result;
  const char* p = text;
  // The marker is copied first so that the first component is compared without it: renaming "A" to
  // "B" in "*A+C" gives "*B+C".
  if (*p == '*') {
    result.push_back('*');
    ++p;
  }
  for (;;) {
    const char* end = strchr(p, '+');
    std::string component(p, end ? static_cast<size_t>(end - p) : strlen(p));
    // Whole components are compared, so renaming "A" leaves "AB+C" untouched. Empty components, as
    // after a trailing '+', are copied as they are.
    result += component == oldName ? std::string(newName) : component;
    if (!end) break;
    result.push_back('+');
    p = end + 1;
  }
  // The size includes the terminating zero, hence >=. On false, out is left unwritten.
  if (result.size() >= LShortString::kSize) return false;
  out = result.c_str();
  return true;
}

int RenameTaxInDocuments(LWaitHandler& waiter, const LTaxRename& job) {
  if (waiter.Idle()) return kRewriteCancelled;
  const LProfile* profile = job.m_profile;
  // An empty old name is refused because a missing plain field reads as "" and would match, giving
  // the new name to lines without a tax.
  if (!profile || !profile->IsOpen() || !job.m_oldName || !*job.m_oldName || !job.m_newName) {
    waiter.ReportError("The tax name could not be changed in the documents.");
    return kRewriteFailed;
  }
  // Lines and shipping are renamed in one rewrite of each invoice.
  LLineTaxRenamer invoices(job.m_oldName, job.m_newName, true);
  LLineTaxRenamer others(job.m_oldName, job.m_newName, false);
  const std::vector<LRewriteTable> tables = {
      {"Invoices", profile->m_invoices->Folder(), &invoices},
      {"Invoices", profile->m_draftInvoices->Folder(), &invoices},
      {"Quotes", profile->m_quotes->Folder(), &others},
      {"Quotes", profile->m_draftQuotes->Folder(), &others},
      {"Orders", profile->m_orders->Folder(), &others},
      {"Orders", profile->m_draftOrders->Folder(), &others},
      {"Credit Notes", profile->m_creditNotes->Folder(), &others},
      {"Credit Notes", profile->m_draftCreditNotes->Folder(), &others},
      {"Purchase Orders", profile->m_pOrders->Folder(), &others},
      {"Purchase Orders", profile->m_draftPOrders->Folder(), &others},
  };
  return LRunDocumentRewrite(waiter, tables, false, nullptr, nullptr, nullptr);
}

LTaxRenameTask::LTaxRenameTask(const LProfile* profile, const char* oldName, const char* newName)
    : LProgressTask("Changing references to tax name"), m_profile(profile), m_oldName(oldName), m_newName(newName) {}

bool LTaxRenameTask::Work() {
  // The job only points into this task's members, which outlive the call.
  LTaxRename job;
  job.m_profile = m_profile;
  job.m_oldName = m_oldName.c_str();
  job.m_newName = m_newName.c_str();
  result = RenameTaxInDocuments(*this, job);
  // Cancelled and failed both answer false here; result keeps them apart.
  return result == kRewriteDone;
}
