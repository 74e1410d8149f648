#pragma once
// The records of the bill and bill payment lists (tables Bills and BillPayments), as the web lists
// and the list windows read them: from the figures each table's look-up table keeps, read once per
// change of the table and shared by every caller of the process, so a list of one month in a
// business of many bills reads no bill file; from the records themselves when the look-up table
// cannot be used.
//
// Thread safety: any thread; the kept figures are shared read-only.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "business/context/document_index.h"
#include "foundation/formats/date_time.h"
#include "foundation/text/string.h"

class LDataRecord;

// Calls each, in key order when the figures are used (else in table order), for every record of
// folder (Bills or BillPayments) that takes accepts: its key, its Date read at 00:00:00 and its
// Supplier. The record each receives holds the record's figures (its list fields) under its key.
void LForEachBillListRecord(const char* folder,
                            const std::function<bool(const char* key, LTime day, const char* supplier)>& takes,
                            const std::function<void(const LDataRecord& record)>& each);

// A record of the bill and bill payment lists as their filters read it.
struct LBillListFilterFields {
  LTime day = 0;          // Date read at 00:00:00; 0 without one
  std::string supplier;   // Supplier, as the record's getters read it into a short text
  bool readable = false;  // false for a text that is no record text: the lists pass it over
};

// The records of folder (Bills or BillPayments) as the lists take them: each record's key and
// figures, in key order, pointing into the table's list figures (LReadKeptListFigures), which
// figures holds; or, when the look-up table cannot be used, each record's whole text, in table
// order. A reader takes the fields it needs from the texts (LRecordTextWrittenFields). The answer
// is shared with later readers while the table's figures stand. Never null.
struct LBillListTexts {
  std::shared_ptr<const LFigureList> figures;
  std::vector<const LDocumentFigures*> entries;
  // The filter fields of every entry, in step with entries: made at the first call, then kept with
  // the texts, so a list filtered again reads no date. Any thread.
  const std::vector<LBillListFilterFields>& Filters() const;

 private:
  mutable std::once_flag m_filtersMade;
  mutable std::vector<LBillListFilterFields> m_filters;
};
std::shared_ptr<const LBillListTexts> LReadBillListTexts(const char* folder);
