// Document lookups by number, records by name, the payments and purchase orders that hang on a
// document, stock quantities and their synchronisation queue, and the word operations.
#include "business/records/document_lookup.h"

#include <strings.h>

#include <cmath>
#include <cstring>

#include "business/context/document_index.h"
#include "business/context/profile.h"
#include "business/records/document_record.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_table.h"
#include "foundation/store/table_scan.h"

namespace {

// The first table of tables (null entries skipped) that holds number, then the in-memory store.
bool FindInTables(std::initializer_list<const LTableHandle*> tables, LQZTempRecordStorage* store,
                  LDataRecord* record, const char* number) {
  if (!record || !number || !*number) return false;
  const LShortString key(number);  // number may be the record's own key, which a load resets
  for (const LTableHandle* table : tables)
    if (table && record->Load(table->Folder(), key.c_str())) return true;
  return store && store->Load(record, key.c_str());
}

// Calls visit(word) for each word of text: a run of bytes above 32, cut to 259 bytes; stops when
// visit returns false.
template <typename Visit>
void ForEachWord(const char* text, Visit visit) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p) {
    while (*p && *p <= 32) ++p;
    if (!*p) break;
    const unsigned char* start = p;
    while (*p > 32) ++p;
    LShortString word(std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(p - start)));
    if (!visit(word)) return;
  }
}

}  // namespace

bool FindInvoiceByNumber(LProfile* profile, LInvoiceRecord* record, const char* number) {
  if (!profile) return false;
  return FindInTables({profile->m_invoices.get(), profile->m_recurringInvoices.get(), profile->m_draftInvoices.get()},
                      profile->m_tempInvoices.get(), record, number);
}

bool FindOrderByNumber(LProfile* profile, LOrderRecord* record, const char* number) {
  if (!profile) return false;
  return FindInTables({profile->m_orders.get(), profile->m_recurringOrders.get(), profile->m_draftOrders.get()},
                      profile->m_tempOrders.get(), record, number);
}

bool FindQuoteByNumber(LProfile* profile, LQuoteRecord* record, const char* number) {
  if (!profile) return false;
  return FindInTables({profile->m_quotes.get(), profile->m_draftQuotes.get()}, profile->m_tempQuotes.get(), record,
                      number);
}

bool FindCreditNoteByNumber(LProfile* profile, LCreditNoteRecord* record, const char* number) {
  if (!profile) return false;
  return FindInTables({profile->m_creditNotes.get(), profile->m_draftCreditNotes.get()},
                      profile->m_tempCreditNotes.get(), record, number);
}

bool LReadBusinessRecord(const LProfile& profile, const char* tableName, const char* key, LDataRecord* out) {
  if (!out) return false;
  out->Reset();
  if (!key || !*key || !tableName) return false;
  LShortString folder;
  if (profile.m_dataStore && profile.m_dataStore->TablePath(folder, tableName) &&
      LDataRecord::ReadFile(folder.c_str(), key, out))
    return true;
  LQZTempRecordStorage* samples = profile.FindSampleTable(tableName);
  const LDataRecord* sample = samples ? samples->Find(key) : nullptr;
  if (!sample) return false;
  out->SetKeys(sample->Key(), sample->Key());
  out->CopyFields(*sample);
  return true;
}

bool FindRecordByName(const char* table, LDataRecord* record, const char* name) {
  if (!table || !record || !name || !*name) return false;
  // A table whose look-up table names its records by Name reads only the records of that name. A
  // name it does not find is looked for in every record still: a record written by hand, outside
  // the record store, is not in the look-up table until its next rebuild.
  std::vector<std::string> named;
  if (LFindNamedRecordKeys(table, name, named)) {
    LShortString value;
    for (const std::string& key : named) {
      if (!record->Load(table, key.c_str())) continue;
      record->GetString("Name", "", value);
      if (strcasecmp(value.c_str(), name) == 0) return true;
      record->Reset();
    }
  }
  LShortString found;
  {
    LDataTableScan scan(table);
    LShortString value;
    for (; scan.Record().IsBound(); scan.Next()) {
      scan.Record().GetString("Name", "", value);
      if (strcasecmp(value.c_str(), name) == 0) {
        found = scan.Record().Key();
        break;
      }
    }
  }
  return !found.IsEmpty() && record->Load(table, found.c_str());
}

void ListCustomerDocuments(LProfile* profile, const char* customer, LCustomerDocuments& out) {
  out = LCustomerDocuments();
  if (!profile || !customer || !*customer) return;
  const std::pair<const LTableHandle*, std::vector<std::string>*> tables[] = {
      {profile->m_invoices.get(), &out.invoices},
      {profile->m_orders.get(), &out.orders},
      {profile->m_quotes.get(), &out.quotes},
      {profile->m_creditNotes.get(), &out.creditNotes}};
  for (const auto& [table, keys] : tables)
    if (table) ListCustomerDocumentKeys(table->Folder(), customer, *keys);
}

void ListBillPaymentsForBill(LProfile* profile, LBillRecord* bill, LLongString& out) {
  out.Clear();
  LShortString billPayments;
  if (!profile || !bill || !*bill->Key() || !profile->m_dataStore ||
      !profile->m_dataStore->OpenTable(billPayments, "BillPayments"))
    return;
  const LShortString number(bill->Key());
  LDataTableScan scan(billPayments.c_str());
  LLongString numbers;
  for (; scan.Record().IsBound(); scan.Next()) {
    scan.Record().GetLongString("BillNumber", "", numbers);
    if (LCsvListContains(numbers.c_str(), number.c_str())) LAppendCommaListItem(out, scan.Record().Key());
  }
}

void ListLinkedPurchaseOrders(LProfile* profile, LBillRecord* bill, LLongString& out) {
  out.Clear();
  if (!profile || !bill || !profile->m_pOrders) return;
  LLongString linked;
  bill->GetLongString("LinkedPONumbers", "", linked);
  for (LCsvFieldTokenizer t(linked); !t.AtEnd(); t.Next())
    if (*t.Field() && LRecordExists(profile->m_pOrders->Folder(), t.Field())) LAppendCommaListItem(out, t.Field());
}

namespace {

// Adds a quantity to Quantity as it is on disk while the item's file is locked, so two processes
// moving one item's stock lose no change. Declines for an item of a table folder whose file is gone
// (deleted by another process meanwhile): the save would otherwise create it again. The test is
// stable while the file is held: deleting a record takes its exclusive lock.
class LAddQuantityChange : public LRecordChange {
 public:
  LAddQuantityChange(const char* folder, const char* key, double quantity)
      : m_folder(folder), m_key(key), m_quantity(quantity) {}
  bool Apply(LDataRecord& record) override {
    if (m_folder && !LRecordExists(m_folder, m_key)) return false;
    double quantity = 0;
    if (!record.ReadDoubleForChange("Quantity", 0, &quantity)) return false;
    double moved = 0;
    if (!record.ReadDoubleForChange(kItemStockMoved, 0, &moved)) return false;
    record.SetDouble("Quantity", quantity + m_quantity);
    record.SetDouble(kItemStockMoved, moved + m_quantity);
    return true;
  }

 private:
  const char* m_folder;  // null for an item that is not kept in a table folder
  const char* m_key;
  double m_quantity;
};

}  // namespace

bool AdjustItemQuantity(LDataRecord* item, double quantity) {
  if (!item) return false;
  const LDataField* field = item->FindField("Quantity");
  if (!field || !field->IsLive()) return false;
  const LShortString fileKey(*item->FileKey() ? item->FileKey() : item->Key());
  LAddQuantityChange change(LRecordTableFolder(*item), fileKey.c_str(), quantity);
  return item->CommitWithChange(change);
}

void SumItemQuantities(const LDocumentRecord* document, LItemQuantityMap& map) {
  if (!document) return;
  int count = document->GetItemCount();
  LShortString code;
  for (int line = 0; line < count; ++line) {
    document->GetItemCode(line, code);
    if (code.IsEmpty()) continue;
    double zero = 0;
    double sum = *map.Find(code, &zero) + document->GetItemQty(line);
    map.Set(code, sum);
  }
}

bool TextHasWord(const char* text, const char* word) {
  if (!word) return false;
  bool found = false;
  ForEachWord(text, [&](const LShortString& w) {
    found = !w.IsEmpty() && strcasecmp(w.c_str(), word) == 0;
    return !found;
  });
  return found;
}

void CollapseBlanks(LShortString& text) {
  LShortString joined;
  ForEachWord(text.c_str(), [&](const LShortString& w) {
    if (!joined.IsEmpty()) joined.AppendChar(' ');
    joined.Append(w.c_str());
    return true;
  });
  text = joined;
}
