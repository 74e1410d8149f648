#include "business/documents/item_stock.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "business/context/profile.h"
#include "business/documents/client_stock_queue.h"
#include "business/records/document_lookup.h"
#include "business/records/document_record.h"
#include "business/recurring/recurring_step.h"
#include "foundation/files/text_file_reader.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/record_table.h"
#include "foundation/text/string.h"

namespace {

// A quantity too small to be a move: what the sums of real-number quantities leave of a move
// that was taken back.
bool IsNoMove(double quantity) { return std::fabs(quantity) < 1e-9; }

// The path of the file of the documents' moves; false when the business has no place for it.
bool StockMovesPath(const LProfile& profile, bool make, std::string& out) {
  LShortString folder;
  if (!profile.m_dataStore) return false;
  if (!(make ? profile.m_dataStore->OpenTable(folder, kStockMovesTable)
             : profile.m_dataStore->TablePath(folder, kStockMovesTable)))
    return false;
  out = std::string(folder.c_str()) + "/" + kStockMovesFile;
  return true;
}

// Keeps moves of the document named document in the open store step; false when they could not
// be kept.
bool KeepStockMoves(const LProfile& profile, const std::string& document, const LStockMoves& moves) {
  if (moves.empty()) return true;
  std::string path;
  if (!StockMovesPath(profile, true, path)) return false;
  LLongString lines;
  for (const auto& [code, quantity] : moves) {
    LDataRecord line;
    line.SetString("Document", document.c_str());
    line.SetString("Code", code.c_str());
    line.SetDouble("Moved", quantity);
    LAppendRecordText(lines, line);
    lines.AppendChar('\n');
  }
  return LKeepAppendInStoreStep(path.c_str(), lines.View());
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

bool ReadKeptStockMoves(const LProfile& profile,
                        const std::function<void(const std::string& document, const std::string& code, double moved)>& visit) {
  std::string path;
  if (!StockMovesPath(profile, false, path)) return true;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno == ENOENT;  // no document has moved stock since moves were kept
  LTextFileReader reader;
  if (!reader.Open(path.c_str(), LGetRecordLockTimeout())) return false;
  for (bool more = reader.HasLine(); more; more = reader.NextLine()) {
    LDataRecord line;
    if (!LParseRecordText(reader.GetLine(), &line)) continue;
    LShortString document, code;
    line.GetString("Document", "", document);
    line.GetString("Code", "", code);
    if (!document.IsEmpty() && !code.IsEmpty()) visit(document.c_str(), code.c_str(), line.GetDouble("Moved"));
  }
  return true;
}

void AddStockMove(LStockMoves& moves, const std::string& code, double moved) {
  for (auto& move : moves) {
    if (move.first != code) continue;
    move.second += moved;
    return;
  }
  moves.emplace_back(code, moved);
}

void SumDocumentStockMoves(const LProfile& profile, const std::string& document, LStockMoves& out) {
  out.clear();
  (void)ReadKeptStockMoves(profile, [&](const std::string& of, const std::string& code, double moved) {
    if (of == document) AddStockMove(out, code, moved);
  });
  out.erase(std::remove_if(out.begin(), out.end(), [](const auto& move) { return IsNoMove(move.second); }), out.end());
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
  else if (!KeepStockMoves(profile, StockMovesKey(folder, key), moved))
    step.Abandon();
  return step.Commit();
}

bool TakeBackDocumentStock(const LProfile& profile, const char* tableFolder, const char* key, bool* moved) {
  if (moved) *moved = false;
  const std::string document = StockMovesKey(tableFolder, key);
  LStockMoves kept;
  SumDocumentStockMoves(profile, document, kept);
  if (kept.empty()) return true;
  if (moved) *moved = true;
  LShortString items;
  if (!profile.m_dataStore->OpenTable(items, "Items")) return false;
  for (auto& move : kept) move.second = -move.second;
  LRecordStoreStep step;
  LStockMoves done;
  if (!MoveItems(profile, items.c_str(), kept, &done)) {
    (void)step.Commit();
    return false;
  }
  // The moves of items that no longer manage their stock stay: they were not taken back.
  if (!KeepStockMoves(profile, document, done)) step.Abandon();
  return step.Commit();
}

bool AdjustOrderStock(const LProfile& profile, const LOrderRecord& order, int sign, const LDataRecord* keptAs) {
  return AdjustItemStock(profile, order, order.GetInt("OrderType", 2) == 1 ? -sign : sign, keptAs);
}

void ReduceStockForDocument(LProfile& profile, LDocumentKind kind, const char* number) {
  if (kind == LDocumentKind::kInvoice) {
    LInvoiceRecord invoice;
    if (FindInvoiceByNumber(&profile, &invoice, number)) AdjustItemStock(profile, invoice, -1);
  } else if (kind == LDocumentKind::kOrder) {
    LOrderRecord order;
    if (FindOrderByNumber(&profile, &order, number)) AdjustOrderStock(profile, order, -1);
  }
}
