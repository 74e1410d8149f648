#include "business/documents/item_stock.h"

#include <cmath>
#include <cstring>

#include "business/context/profile.h"
#include "business/documents/client_stock_queue.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/recurring/recurring_step.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_table.h"
#include "foundation/text/format.h"
#include "foundation/text/string.h"

namespace {

// A quantity too small to be a move: what the sums of real-number quantities leave of a move
// that was taken back.
bool IsNoMove(double quantity) { return std::fabs(quantity) < 1e-9; }

// Adds moves to the record of a document's moves under the record's lock. A document's first moves
// create its record; the store step keeps the creation until its commit, as it keeps the document
// (the step lock of the business keeps every other step off the record meanwhile).
class LAddStockMovesChange : public LRecordChange {
 public:
  explicit LAddStockMovesChange(const LStockMoves& moves) : m_moves(moves) {}
  bool Apply(LDataRecord& record) override {
    LStockMoves kept;
    ReadStockMoves(record, kept);
    for (const auto& [code, quantity] : m_moves) {
      auto it = kept.begin();
      while (it != kept.end() && it->first != code) ++it;
      if (it == kept.end())
        kept.emplace_back(code, quantity);
      else
        it->second += quantity;
    }
    const int before = record.GetInt("Count", 0);
    for (int i = 1; i <= before; ++i) {
      LShortString name;
      LFormatShortText(name, "Code%d", i);
      record.DeleteField(name.c_str());
      LFormatShortText(name, "Moved%d", i);
      record.DeleteField(name.c_str());
    }
    int count = 0;
    for (const auto& [code, quantity] : kept) {
      if (IsNoMove(quantity)) continue;
      ++count;
      LShortString name;
      LFormatShortText(name, "Code%d", count);
      record.SetString(name.c_str(), code.c_str());
      LFormatShortText(name, "Moved%d", count);
      record.SetDouble(name.c_str(), quantity);
    }
    record.SetInt("Count", count);
    return true;
  }
  bool OnlyCreates() const override { return true; }

 private:
  const LStockMoves& m_moves;
};

// Keeps moves under the document of tableFolder and key; false when they could not be kept.
bool KeepStockMoves(const LProfile& profile, const char* tableFolder, const char* key, const LStockMoves& moves) {
  if (moves.empty()) return true;
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, kStockMovesTable)) return false;
  const std::string movesKey = StockMovesKey(tableFolder, key);
  LDataRecord record;
  record.Bind(folder.c_str(), movesKey.c_str());
  LAddStockMovesChange change(moves);
  return record.CommitWithChange(change);
}

// Moves the stock of the managed item code by change; 1 moved, 0 nothing to move, -1 failed.
int MoveItem(const LProfile& profile, const char* items, const char* code, double change, bool client) {
  if (!code || !*code) return 0;
  LDataRecord item;
  if (!item.Load(items, code) || item.GetInt("ManageInventory", 0) == 0) return 0;
  if (!item.HasField("Quantity")) return 0;  // a managed item without a count is not counted
  if (!AdjustItemQuantity(&item, change)) return -1;
  // A stock client's server keeps the master count: it learns of every move (a move taken back
  // below is queued back, and inside a store step the two cancel out).
  if (client) LQueueClientStockMove(profile, code, change);
  return 1;
}

// Moves each (code, quantity) of moves; those moved into *done. False when one failed: those
// moved before it are moved back.
bool MoveItems(const LProfile& profile, const char* items, const LStockMoves& moves, LStockMoves* done) {
  const bool client = LIsStockClientEnabled(profile);  // read once: a read of Options per line adds up
  for (size_t i = 0; i < moves.size(); ++i) {
    const int moved = MoveItem(profile, items, moves[i].first.c_str(), moves[i].second, client);
    if (moved > 0) done->push_back(moves[i]);
    if (moved >= 0) continue;
    for (const auto& [code, quantity] : *done) (void)MoveItem(profile, items, code.c_str(), -quantity, client);
    done->clear();
    return false;
  }
  return true;
}

}  // namespace

std::string StockMovesKey(const char* tableFolder, const char* key) {
  const char* slash = tableFolder ? strrchr(tableFolder, '/') : nullptr;
  std::string out = slash ? slash + 1 : (tableFolder ? tableFolder : "");
  out += '/';
  out += key ? key : "";
  return out;
}

void ReadStockMoves(const LDataRecord& record, LStockMoves& out) {
  out.clear();
  const int count = record.GetInt("Count", 0);
  for (int i = 1; i <= count; ++i) {
    LShortString name, code;
    LFormatShortText(name, "Code%d", i);
    record.GetString(name.c_str(), "", code);
    LFormatShortText(name, "Moved%d", i);
    if (!code.IsEmpty()) out.emplace_back(code.c_str(), record.GetDouble(name.c_str()));
  }
}

bool AdjustItemStock(const LProfile& profile, const LDocumentRecord& document, int sign, const LDataRecord* keptAs) {
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(items, "Items")) return true;
  LStockMoves lines;
  const int count = document.GetItemCount();
  for (int line = 0; line < count; ++line) {  // the typed record numbers its lines from 0
    LShortString code;
    document.GetItemCode(line, code);
    const double quantity = document.GetItemQty(line) * sign;
    if (!code.IsEmpty() && !IsNoMove(quantity)) lines.emplace_back(code.c_str(), quantity);
  }
  if (lines.empty()) return true;
  // The moves and their record change together, or not at all. Moves that failed were moved back:
  // the step then holds nothing of them, and the caller decides what its failure means.
  LRecordStoreStep step;
  LStockMoves moved;
  if (!MoveItems(profile, items.c_str(), lines, &moved)) {
    (void)step.Commit();
    return false;
  }
  const LDataRecord& owner = keptAs ? *keptAs : document;
  const char* folder = LRecordTableFolder(owner);
  const char* key = *owner.FileKey() ? owner.FileKey() : owner.Key();
  if (!moved.empty() && (!folder || !*key))
    LLogErrorFormat("The stock moves of a document that is stored nowhere were not kept (%s)", key);
  else if (!KeepStockMoves(profile, folder, key, moved))
    step.Abandon();
  return step.Commit();
}

bool TakeBackDocumentStock(const LProfile& profile, const char* tableFolder, const char* key, bool* moved) {
  if (moved) *moved = false;
  LShortString items, folder;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(folder, kStockMovesTable)) return true;
  LDataRecord record;
  if (!record.Load(folder.c_str(), StockMovesKey(tableFolder, key).c_str())) return true;
  LStockMoves kept;
  ReadStockMoves(record, kept);
  record.Reset();
  if (kept.empty()) return true;
  if (moved) *moved = true;
  if (!profile.m_dataStore->OpenTable(items, "Items")) return false;
  for (auto& move : kept) move.second = -move.second;
  LRecordStoreStep step;
  LStockMoves done;
  if (!MoveItems(profile, items.c_str(), kept, &done)) {
    (void)step.Commit();
    return false;
  }
  // The moves of items that no longer manage their stock stay kept: they were not taken back.
  if (!KeepStockMoves(profile, tableFolder, key, done)) step.Abandon();
  return step.Commit();
}

bool AdjustOrderStock(const LProfile& profile, const LOrderRecord& order, int sign, const LDataRecord* keptAs) {
  return AdjustItemStock(profile, order, order.GetInt("OrderType", 2) == 1 ? -sign : sign, keptAs);
}

void ReduceStockForInvoice(LProfile& profile, const char* number) {
  LInvoiceRecord invoice;
  if (!FindInvoiceByNumber(&profile, &invoice, number)) return;
  AdjustItemStock(profile, invoice, -1);
}

void ReduceStockForOrder(LProfile& profile, const char* number) {
  LOrderRecord order;
  if (!FindOrderByNumber(&profile, &order, number)) return;
  AdjustOrderStock(profile, order, -1);
}
