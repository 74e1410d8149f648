// The checks of a business's books and the rebuild of what they find wrong (see book_checks.h).
#include "contacts/book_checks.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/documents/customer_balance.h"
#include "business/documents/item_stock.h"
#include "business/documents/supplier_balance.h"
#include "business/ledger/bank_statement.h"
#include "business/ledger/account_balances.h"
#include "business/ledger/account_jobs.h"
#include "business/ledger/ledger_files.h"
#include "business/ledger/ledger_reader.h"
#include "business/records/document_lookup.h"
#include "business/records/document_numbers.h"
#include "contacts/customer_balances.h"
#include "contacts/customer_rename.h"
#include "foundation/files/csv.h"
#include "foundation/files/path.h"
#include "foundation/log/program_log.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_index.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "foundation/threads/parallel_parts.h"
#include "foundation/threads/wait_handler.h"

namespace {

// Null gives an empty string. The cast to unsigned char is needed because toupper is undefined for
// negative values. Ledger references and the documents' JournalTxnRef both pass through here, so
// the two are compared without regard to case.
std::string Upper(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  return out;
}

// An amount in cents as the user reads it: "-12.05".
std::string Amount(int64_t amount) {
  // The magnitude is worked out in unsigned arithmetic, because negating the smallest int64_t
  // would overflow. The sign is printed apart from the digits, so -5 gives "-0.05", where -5 / 100
  // alone would lose the minus.
  const uint64_t magnitude = amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  char text[32];
  snprintf(text, sizeof text, "%s%llu.%02llu", amount < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 100),
           static_cast<unsigned long long>(magnitude % 100));
  return text;
}

// What the ledger holds, read once.
struct LLedgerFigures {
  // One posting as its lines build it up: sum must end at zero, journal is that of the line read
  // last, and amounts keeps each line so that CheckPosting can look for a document's Total among
  // them.
  struct Transaction {
    int64_t sum = 0;
    std::string journal;
    std::vector<int64_t> amounts;
  };
  // The date is the day file's name, not the date written in the line, so one reference used on
  // two days makes two transactions.
  std::map<std::pair<std::string, std::string>, Transaction> transactions;  // (date, reference)
  // Lets CheckPosting tell a posting that stands on another day from one that is nowhere in the
  // ledger.
  std::map<std::string, std::vector<std::string>> datesOf;                  // reference -> dates
  // The month index is the number that follows "Balance" in the account record's monthly fields.
  std::map<std::pair<std::string, int32_t>, int64_t> byMonth;               // (account, month index)
  std::map<std::string, int64_t> byAccount;
  // (account, statement line key) -> the transactions (date, reference) that post the line
  std::map<std::pair<std::string, std::string>, std::set<std::pair<std::string, std::string>>> statementLines;
};

// The lines of the day files (*names)[first, last) into figures; the problems of their dates into
// problems.
void ReadDayFiles(const char* dataFolder, const std::vector<std::string>* names, size_t first, size_t last,
                  LLedgerFigures& figures, std::vector<LBookProblem>& problems, uint64_t* malformed,
                  uint64_t* skipped) {
  // Works only on its own reader and on the objects handed in, so several calls can run at once as
  // long as each gets its own figures, problems and counters.
  LLedgerReader reader;
  for (bool more = reader.OpenFiles(dataFolder, names, first, last); more; more = reader.Next()) {
    const LLedgerLine& line = reader.Line();
    std::string date(reader.FileName());
    if (date.size() > 4) date.resize(date.size() - 4);  // the day file's name without ".csv"
    const std::string reference = Upper(line.reference.c_str());
    auto& transaction = figures.transactions[{date, reference}];
    // An empty amounts list means this is the transaction's first line, so its date is entered
    // once under the reference. This has to come before the push_back below, which fills the list.
    if (transaction.amounts.empty()) figures.datesOf[reference].push_back(date);
    transaction.sum += line.amount;
    transaction.journal = line.journal.c_str();
    transaction.amounts.push_back(line.amount);
    // The postings are a set: two lines of one transaction that carry the same statement key count
    // once, while lines of two transactions leave two entries, which ReadLedger reports.
    if (const char* key = line.extras.FindValue(kLedgerStatementLineExtra); key && *key)
      figures.statementLines[{line.account.c_str(), key}].insert({date, reference});
    int year = 0, month = 0;
    LShortString canonical;
    // A line whose date cannot be read or does not belong to this day file is reported and left
    // out of the month and account totals. It has already counted in its transaction, so the
    // balance of debits and credits is still judged on all lines.
    if (!LCanonicalLedgerDate(line.date, canonical, &year, &month) || !(canonical == date.c_str())) {
      problems.push_back({"A line of transaction " + reference + " in the day file " + reader.FileName() +
                              " is dated \"" + line.date.c_str() + "\".",
                          false});
      continue;
    }
    figures.byMonth[{line.account.c_str(), LAccountMonthIndex(year, month)}] += line.amount;
    figures.byAccount[line.account.c_str()] += line.amount;
  }
  *malformed = reader.MalformedLineCount();
  *skipped = reader.SkippedFileCount();
}

void ReadLedger(LProfile& profile, LLedgerFigures& figures, std::vector<LBookProblem>& problems) {
  // The day files in parts read at once; each day file lies in one part, so the parts' figures
  // join without meeting, in the order of the files.
  std::vector<std::string> names;
  // For a business that is not open the list stays empty, and so do the figures. The list must
  // stay unchanged while the parts run, because each of them reads its range of it through a
  // pointer.
  if (profile.IsOpen()) LListLedgerDayFiles(profile.DataFolder(), "", "", names);
  struct Part {
    LLedgerFigures figures;
    std::vector<LBookProblem> problems;
    uint64_t malformed = 0, skipped = 0;
  };
  // The vector gets its full size before the run. Each part then writes only to its own element,
  // and nothing moves the elements meanwhile.
  std::vector<Part> parts(LParallelPartCount(names.size(), kLLedgerFilesPerReader, kLLedgerReaders));
  LRunParallelRanges(names.size(), parts.size(), [&](size_t i, size_t first, size_t last) {
    ReadDayFiles(profile.DataFolder(), &names, first, last, parts[i].figures, parts[i].problems, &parts[i].malformed,
                 &parts[i].skipped);
  });
  uint64_t malformed = 0, skipped = 0;
  for (Part& part : parts) {
    // A map's merge leaves behind any entry whose key is already there. That loses nothing here,
    // because the key holds the date of the day file and a file is read by one part only.
    figures.transactions.merge(part.figures.transactions);
    // A reference can occur in several parts, so the lists are joined in part order. The first
    // date in the list is the one CheckPosting quotes.
    for (auto& [reference, dates] : part.figures.datesOf) {
      std::vector<std::string>& all = figures.datesOf[reference];
      all.insert(all.end(), dates.begin(), dates.end());
    }
    // Unlike transactions, an account or a month can have lines in several parts, so these sums
    // are added; a merge would keep only the first part's share.
    for (const auto& [key, amount] : part.figures.byMonth) figures.byMonth[key] += amount;
    for (const auto& [key, amount] : part.figures.byAccount) figures.byAccount[key] += amount;
    // Joins the sets of postings, so a statement line posted on days read by different parts is
    // still seen as posted twice. It must be complete before the sizes are judged below.
    for (auto& [line, postings] : part.figures.statementLines) figures.statementLines[line].merge(postings);
    problems.insert(problems.end(), part.problems.begin(), part.problems.end());
    malformed += part.malformed;
    skipped += part.skipped;
  }
  if (malformed > 0) problems.push_back({std::to_string(malformed) + " ledger lines are not well formed.", false});
  if (skipped > 0) problems.push_back({std::to_string(skipped) + " day files of the ledger could not be read.", false});
  for (const auto& [line, postings] : figures.statementLines) {
    // One transaction for a statement line is the normal case; from two on, the same bank line has
    // been recorded more than once.
    if (postings.size() < 2) continue;
    std::string text = "A bank statement line of account " + line.first + " is posted " +
                       std::to_string(postings.size()) + " times:";
    const char* separator = " ";
    for (const auto& [date, reference] : postings) {
      text += separator + reference + " of " + date;
      separator = ", ";
    }
    problems.push_back({text + ".", false});
  }
  for (const auto& [key, transaction] : figures.transactions) {
    // Amounts are signed, so the lines of a sound transaction cancel out. Lines of 12000 and
    // -11900 leave 100, reported as "1.00".
    if (transaction.sum != 0)
      problems.push_back({"Transaction " + key.second + " of " + key.first + " does not balance: its lines sum to " +
                              Amount(transaction.sum) + ".",
                          false});
  }
}

void CheckAccounts(LProfile& profile, const LLedgerFigures& figures, std::vector<LBookProblem>& problems) {
  LShortString table;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(table, kAccountsTable)) return;
  std::set<std::string> stored;
  LDataTableScan scan(table.c_str());
  for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
    const std::string account = record.Key();
    stored.insert(account);
    auto total = figures.byAccount.find(account);
    // An account without ledger lines must hold its opening balance alone. With an OpeningBalance
    // of 5000 and lines summing to -1200, TotalBalance has to be 3800.
    const int64_t lines = total == figures.byAccount.end() ? 0 : total->second;
    const int64_t expected = record.GetInt64("OpeningBalance", 0) + lines;
    if (record.GetInt64("TotalBalance", 0) != expected)
      problems.push_back({"The stored balance of account " + account + " is " +
                              Amount(record.GetInt64("TotalBalance", 0)) + ", the ledger gives " + Amount(expected) +
                              ".",
                          true});
    // First direction: each month the ledger has for this account must match its Balance field. A
    // missing field reads as 0, so a month whose lines cancel out passes without one. The map
    // covers all accounts and is walked once per account, so the work grows with both.
    for (const auto& [key, sum] : figures.byMonth) {
      if (key.first != account) continue;
      LShortString name;
      LFormatShortText(name, "Balance%d", key.second);
      if (record.GetInt64(name, 0) != sum)
        problems.push_back({"The stored " + std::string(name.c_str()) + " of account " + account + " is " +
                                Amount(record.GetInt64(name, 0)) + ", the ledger gives " + Amount(sum) + ".",
                            true});
    }
    // Second direction: a stored month the ledger knows nothing of must be zero, which the loop
    // above cannot notice. Only "Balance" followed directly by a digit is a month, so "Balance14"
    // is month index 14 and a field such as "BalanceDate" is passed over.
    for (const LDataField* field = record.FirstField(); field; field = field->m_next) {
      if (!field->IsLive() || strncmp(field->m_name, "Balance", 7) != 0 || !isdigit(field->m_name[7])) continue;
      const int32_t index = atoi(field->m_name + 7);
      if (figures.byMonth.count({account, index}) == 0 && atoll(field->m_value.c_str()) != 0)
        problems.push_back({"The stored " + std::string(field->m_name) + " of account " + account +
                                " is not zero, but the ledger has no line of that month.",
                            true});
    }
  }
  // Needs the finished scan, since stored must hold all account keys. It is marked as not
  // rebuildable because there is no record whose balance could be set.
  for (const auto& [account, sum] : figures.byAccount)
    if (stored.count(account) == 0)
      problems.push_back({"The ledger has lines of account " + account + ", which has no record.", false});
}

// The posting of a recorded document: its JournalTxnRef names a transaction of its Date with a
// line of its Total.
void CheckPosting(const char* kind, LDataRecord& document, const LLedgerFigures& figures,
                  std::map<std::string, std::string>& named, std::vector<LBookProblem>& problems) {
  const int64_t total = document.GetInt64("Total", 0);
  LShortString reference, date;
  document.GetString("JournalTxnRef", "", reference);
  document.GetString("Date", "", date);
  const std::string what = std::string(kind) + " " + document.Key();
  // A document of zero Total may go without a posting; there is nothing to post.
  if (reference.IsEmpty()) {
    if (total != 0) problems.push_back({"The " + what + " has no posting.", false});
    return;
  }
  const std::string ref = Upper(reference.c_str());
  // The first document to name a reference is kept as its owner, and each later one is reported
  // against it. The map is shared by invoices and credit notes, so a posting used by one of each
  // is caught too, and LCheckBooks reads it afterwards to find Sales transactions that no document
  // names.
  auto [it, fresh] = named.try_emplace(ref, what);
  if (!fresh) problems.push_back({"The " + what + " and the " + it->second + " share the posting " + ref + ".", false});
  LShortString canonical;
  (void)LCanonicalLedgerDate(date.c_str(), canonical);
  // Transactions are keyed by day file date and upper-case reference, so the document's date is
  // first brought to the canonical form and the reference is already folded.
  auto transaction = figures.transactions.find({canonical.c_str(), ref});
  if (transaction == figures.transactions.end()) {
    // The reference is not on the document's day. If it is nowhere in the ledger, that matters
    // only for a Total other than zero; if it stands on another day, the mismatch is reported
    // whatever the Total.
    auto dates = figures.datesOf.find(ref);
    if (dates == figures.datesOf.end()) {
      if (total != 0) problems.push_back({"The posting " + ref + " of the " + what + " is not in the ledger.", false});
    } else {
      problems.push_back({"The posting " + ref + " of the " + what + " is dated " + dates->second.front() +
                              ", the document " + date.c_str() + ".",
                          false});
    }
    return;
  }
  // The sign is ignored: a Total of 12000 is met by a line of 12000 or of -12000. A zero Total
  // needs no matching line.
  bool found = total == 0;
  for (int64_t amount : transaction->second.amounts) found = found || amount == total || amount == -total;
  if (!found)
    problems.push_back(
        {"The posting " + ref + " of the " + what + " has no line of its Total " + Amount(total) + ".", false});
}

// Customer Balance = OpeningBalance + invoices - payments + refunds - credit notes. A customer
// whose rename is under way (the new record names the old one in RenamingFrom, and both are there)
// counts as one with the old record: the documents of both names give the old record's Balance
// and what the new one gained since its copy (Balance less RenameBase), which the rename's finish
// carries over.
void CheckCustomers(LProfile& profile, const std::unordered_map<std::string, int64_t>& moved,
                    std::vector<LBookProblem>& problems) {
  if (!profile.m_customers) return;
  struct Customer {
    int64_t opening = 0, balance = 0, base = 0;
    std::string renamingFrom;
  };
  // The whole table is read before anything is compared, because the two records of a rename can
  // come in either order in the scan.
  std::map<std::string, Customer> customers;
  {
    LDataTableScan scan(profile.m_customers->Folder());
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      Customer& c = customers[record.Key()];
      c.opening = record.GetInt64("OpeningBalance", 0);
      c.balance = record.GetInt64(kCustomerBalance, 0);
      c.base = record.GetInt64(kCustomerRenameBase, 0);
      LShortString from;
      record.GetString(kCustomerRenamingFrom, "", from);
      c.renamingFrom = from.c_str();
    }
  }
  // A customer without documents has no entry and counts as having moved 0.
  auto movedTo = [&moved](const std::string& name) {
    const auto it = moved.find(name);
    return it == moved.end() ? int64_t{0} : it->second;
  };
  std::set<std::string> paired;
  // Only a pair whose old record still exists is joined. When the old name is gone, or a record
  // names itself, the customer is checked alone like the others.
  for (const auto& [name, c] : customers)
    if (!c.renamingFrom.empty() && c.renamingFrom != name && customers.count(c.renamingFrom)) paired.insert(c.renamingFrom);
  for (const auto& [name, c] : customers) {
    // Skipping the old record keeps the pair from being judged twice, once on half of its
    // documents.
    if (paired.count(name)) continue;  // checked with the record it is being renamed to
    int64_t expected = c.opening + movedTo(name), balance = c.balance;
    std::string who = name;
    if (!c.renamingFrom.empty() && paired.count(c.renamingFrom)) {
      const Customer& old = customers[c.renamingFrom];
      // Say the old record opened at 1000 and stands at 5000, the new one copied 5000 as its base,
      // and an invoice of 700 followed under the new name. The documents give 1000 + 4000 + 700,
      // and the balances give 5000 + 5700 - 5000, both 5700. Only the old record's opening enters,
      // or it would count twice.
      expected = old.opening + movedTo(c.renamingFrom) + movedTo(name);
      balance = old.balance + c.balance - c.base;
      who = c.renamingFrom + " (being renamed " + name + ")";
    }
    if (balance != expected)
      problems.push_back({"The balance of customer " + who + " is " + Amount(balance) + ", the documents give " +
                              Amount(expected) + ".",
                          true});
  }
}

// Calls visit(invoice, amount) for each pair of the record's comma-separated invoice list and
// its InvoiceAmounts.
template <typename Visit>
void ForEachShare(LDataRecord& record, const char* numbersField, Visit visit) {
  LLongString numbers, amounts;
  record.GetLongString(numbersField, "", numbers);
  record.GetLongString("InvoiceAmounts", "", amounts);
  // The two lists are walked in step and the walk ends with the shorter one, so an entry without a
  // partner is not visited. "101,102" with "5000,2500" gives ("101", 5000) and ("102", 2500).
  LCsvFieldTokenizer n(numbers), a(amounts);
  for (; !n.AtEnd() && !a.AtEnd(); n.Next(), a.Next()) visit(std::string(n.Field()), LParseInt64(a.Field()));
}

// What each supplier's Balance must be: OpeningBalance + its bills' Totals - its bill payments'
// Amounts, by supplier key.
std::unordered_map<std::string, int64_t> SupplierBalancesOfDocuments(LProfile& profile) {
  std::unordered_map<std::string, int64_t> moved;
  if (!profile.m_suppliers) return moved;
  LShortString supplier, key;
  // Adds one table's amounts with the given sign, so bills raise what is owed and bill payments
  // lower it.
  auto add = [&](const char* folder, const char* amountField, int sign) {
    LDataTableScan scan(folder);
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) {
      record.GetString("Supplier", "", supplier);
      // Documents name their supplier in their own text, which is resolved to the supplier's key
      // first, so that all of them meet under one entry. A document whose supplier is not found
      // counts for nobody.
      if (FindSupplierKey(profile, supplier.c_str(), key)) moved[key.c_str()] += sign * record.GetInt64(amountField, 0);
    }
  };
  if (profile.m_bills) add(profile.m_bills->Folder(), "Total", +1);
  LShortString payments;
  if (profile.m_dataStore && profile.m_dataStore->TablePath(payments, "BillPayments")) add(payments.c_str(), "Amount", -1);
  // This scan also gives each supplier without documents an entry. An opening of 1000, bills of
  // 5000 and payments of 2000 make 4000.
  LDataTableScan scan(profile.m_suppliers->Folder());
  for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next())
    moved[record.Key()] += record.GetInt64("OpeningBalance", 0);
  return moved;
}

void CheckSuppliers(LProfile& profile, std::vector<LBookProblem>& problems) {
  if (!profile.m_suppliers) return;
  // RebuildSupplierBalances takes its figures from the same function, so what is reported here is
  // measured by the same rule as what the rebuild writes.
  const std::unordered_map<std::string, int64_t> expected = SupplierBalancesOfDocuments(profile);
  LDataTableScan scan(profile.m_suppliers->Folder());
  for (LDataRecord& supplier = scan.Record(); supplier.IsBound(); scan.Next()) {
    auto it = expected.find(supplier.Key());
    const int64_t should = it == expected.end() ? 0 : it->second;
    const int64_t balance = supplier.GetInt64("Balance", 0);
    if (balance != should)
      problems.push_back({"The balance of supplier " + std::string(supplier.Key()) + " is " + Amount(balance) +
                              ", its bills and bill payments give " + Amount(should) + ".",
                          true});
  }
}

// Sets every supplier's Balance to what its documents give; the number that could not be saved.
int RebuildSupplierBalances(LProfile& profile) {
  if (!profile.m_suppliers) return 0;
  const std::unordered_map<std::string, int64_t> expected = SupplierBalancesOfDocuments(profile);
  // The differences are gathered first and saved only after the scan has ended, so the table is
  // not changed while it is being walked.
  std::vector<std::pair<std::string, int64_t>> moves;
  {
    LDataTableScan scan(profile.m_suppliers->Folder());
    for (LDataRecord& supplier = scan.Record(); supplier.IsBound(); scan.Next()) {
      auto it = expected.find(supplier.Key());
      const int64_t should = it == expected.end() ? 0 : it->second;
      if (supplier.GetInt64("Balance", 0) != should)
        moves.emplace_back(supplier.Key(), should - supplier.GetInt64("Balance", 0));
    }
  }
  int failed = 0;
  for (const auto& [key, delta] : moves) {
    int64_t ignored = 0;
    // The difference is added rather than the new balance written, so a change made to the record
    // since the scan is kept. With 3000 stored and 4000 due, 1000 is added; if 200 came in
    // meanwhile, the result is 4200. A failed save is counted and the others still go on.
    if (!LAddToRecordInt64(profile.m_suppliers->Folder(), key.c_str(), "Balance", delta, 0, &ignored)) ++failed;
  }
  return failed;
}

// ---- Document numbers.

struct LNumberedKind {
  LDocumentKind kind;
  const char* one;   // "invoice"
  const char* many;  // "Invoice numbers"
};
// The number check, the stock check and the keeping of openings all go through this list. A kind
// added here also needs its case in RecordedTableOf, or both checks pass it over.
constexpr LNumberedKind kNumberedKinds[] = {
    {LDocumentKind::kInvoice, "invoice", "Invoice numbers"},          {LDocumentKind::kOrder, "sales order", "Sales order numbers"},
    {LDocumentKind::kQuote, "quote", "Quote numbers"},                {LDocumentKind::kCreditNote, "credit note", "Credit note numbers"},
    {LDocumentKind::kPurchaseOrder, "purchase order", "Purchase order numbers"}, {LDocumentKind::kBill, "bill", "Bill numbers"}};

// Null stands both for a kind without a case here and for a table the profile does not hold;
// callers skip the kind on null.
const LTableHandle* RecordedTableOf(const LProfile& profile, LDocumentKind kind) {
  switch (kind) {
    case LDocumentKind::kInvoice: return profile.m_invoices.get();
    case LDocumentKind::kOrder: return profile.m_orders.get();
    case LDocumentKind::kQuote: return profile.m_quotes.get();
    case LDocumentKind::kCreditNote: return profile.m_creditNotes.get();
    case LDocumentKind::kPurchaseOrder: return profile.m_pOrders.get();
    case LDocumentKind::kBill: return profile.m_bills.get();
    default: return nullptr;
  }
}

std::string Capitalized(const char* text) {
  std::string out = text;
  if (!out.empty()) out[0] = static_cast<char>(toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// Names of the fields in the BooksChecked record where the checks of a kind start: this one for
// gaps in the numbers, the next for the stock of deleted documents. LKeepBookCheckOpenings writes
// them and the checks read them, so under a changed name the starting points already kept would no
// longer be found.
std::string OpeningNumberField(LDocumentKind kind) { return std::string(LDocumentCounterRecord(kind)) + "NumbersFrom"; }
std::string MovesFromField(LDocumentKind kind) { return std::string(LDocumentCounterRecord(kind)) + "MovesFrom"; }

// Reads the counter's comma-separated list, so "12,15,18" gives those three numbers. A counter
// without the field gives an empty set.
std::set<int64_t> GoneNumbers(const LDataRecord& counter) {
  std::set<int64_t> gone;
  const LDataField* field = counter.FindField(kNumbersGoneField);
  const char* p = field ? field->m_value.c_str() : "";
  while (*p) {
    char* end = nullptr;
    const long long n = strtoll(p, &end, 10);
    // Where no number can be read the pointer would not advance and the loop would not end. The
    // rest of the list is dropped: "12,x,15" gives 12 alone.
    if (end == p) break;
    gone.insert(n);
    p = *end == ',' ? end + 1 : end;
  }
  return gone;
}

// For each kind with a counter: no document's number is at or past the counter (it would be
// handed out again), and every number from the one the check first saw (BooksChecked) up to the
// counter is carried by a document of the kind or listed as gone (deleted, or used up by a
// dropped step). Read between two store steps, so that a number just taken and its document are
// seen together.
void CheckNumbers(LProfile& profile, std::vector<LBookProblem>& problems) {
  LShortString misc;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(misc, kMiscTable)) return;
  LStoreQuietScope quiet(profile.DataFolder());
  LDataRecord openings;
  // Without the BooksChecked record the gap check is skipped further down, but documents at or
  // past the counter are still reported.
  const bool opened = openings.Load(misc.c_str(), kBooksCheckedRecord);
  for (const LNumberedKind& numbered : kNumberedKinds) {
    const LTableHandle* table = RecordedTableOf(profile, numbered.kind);
    LDataRecord counter;
    if (!table || !counter.Load(misc.c_str(), LDocumentCounterRecord(numbered.kind))) continue;
    // Number is the next one to be handed out. The default must match the one in
    // LKeepBookCheckOpenings, or a counter without the field would appear to have moved since its
    // opening was kept.
    const int64_t next = counter.GetInt64("Number", 10000);
    LShortString stored, prefix;
    counter.GetString("NumberPrefix", "", stored);
    LRecordedNumberPrefix(stored.c_str(), prefix);
    std::set<int64_t> carried;
    int64_t highest = -1;
    LDataTableScan scan(table->Folder());
    for (LDataRecord& document = scan.Record(); document.IsBound(); scan.Next()) {
      int64_t n = 0;
      if (!LRecordedNumberOf(document.Key(), &n)) continue;
      // Any document that yields a number fills it in carried, whatever its prefix. The test for
      // highest is stricter: with the prefix "A-", the key "A-12" counts but "A-012" does not,
      // since the counter would not write it that way.
      carried.insert(n);
      // Only a number of the counter's own form can be handed out again.
      if (strncmp(document.Key(), prefix.c_str(), prefix.Length()) == 0 &&
          std::to_string(n) == document.Key() + prefix.Length() && n > highest)
        highest = n;
    }
    // With the counter at 120, a document numbered 119 is fine and one numbered 120 is reported.
    if (highest >= next)
      problems.push_back({Capitalized(numbered.one) + " " + prefix.c_str() + std::to_string(highest) +
                              " is at or past its counter (" + std::to_string(next) +
                              "): its number may be handed out again.",
                          false});
    // A kind whose starting number has not been kept yet has no known range, so its gaps are not
    // judged.
    if (!opened || !openings.HasField(OpeningNumberField(numbered.kind).c_str())) continue;
    const int64_t from = openings.GetInt64(OpeningNumberField(numbered.kind).c_str(), next);
    const std::set<int64_t> gone = GoneNumbers(counter);
    std::vector<std::pair<int64_t, int64_t>> missing;  // runs of numbers, first and last
    // The range runs from the kept start up to, but not including, the counter. At most a million
    // numbers are looked at, which bounds the loop when the counter has been set far ahead.
    for (int64_t n = from; n < next && n - from < 1000000; ++n) {
      if (carried.count(n) || gone.count(n)) continue;
      // Neighbouring numbers are joined into one run, so 5, 6, 7 and 10 become (5, 7) and (10, 10)
      // and give two problems instead of four.
      if (!missing.empty() && missing.back().second == n - 1)
        missing.back().second = n;
      else
        missing.emplace_back(n, n);
    }
    for (const auto& [first, last] : missing)
      problems.push_back({std::string(numbered.many) + " " + std::to_string(first) +
                              (first == last ? "" : " to " + std::to_string(last)) + " are missing: no " +
                              numbered.one + " carries them, and no deletion or dropped recording used them up.",
                          false});
  }
}


// ---- Stock.

// A quantity as the user reads it: "2", "-1.5".
std::string Quantity(double quantity) {
  char text[40];
  // Anything that would round to nothing at six decimals is shown as plain "0", so the rest left
  // by adding doubles does not appear as "-1e-09".
  snprintf(text, sizeof text, "%.6g", std::fabs(quantity) < 5e-7 ? 0.0 : quantity);
  return text;
}

// Sums of doubles differ in their last digits with the order of adding, so equality is relative,
// with 1 as the smallest scale. Near zero the margin is 0.000001; around 1000 it is 0.001.
bool SameQuantity(double a, double b) {
  return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// What the documents' kept moves hold: the moves of each item code, and those of documents that
// are gone.
struct LKeptMoves {
  // Sums all moves read, including those of documents that are gone.
  std::unordered_map<std::string, double> byCode;
  struct Gone {
    // The table is empty when the document's name has no slash.
    std::string table, key;
    LStockMoves moves;
  };
  std::vector<Gone> gone;
};

// Letters and digits only: a name with a slash or dots would lead the path built from it to
// another folder.
bool IsTableName(const std::string& name) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// Both callers make sure of m_dataStore before the call, since it is used here without a test.
// With problems null a failed read is told by the result alone.
bool ReadKeptMoves(LProfile& profile, LKeptMoves& out, std::vector<LBookProblem>* problems) {
  std::map<std::string, LStockMoves> byDocument;  // each document's moves summed per code
  const bool read = ReadKeptStockMoves(profile, [&](const std::string& document, const std::string& code, double moved) {
    out.byCode[code] += moved;
    AddStockMove(byDocument[document], code, moved);
  });
  if (!read && problems) problems->push_back({"The documents' stock moves could not be read.", false});
  for (auto& [document, moves] : byDocument) {
    // Codes whose moves cancel out are dropped: 3 taken and 3 given back leave nothing. A document
    // with no code left holds no stock, so it is not looked for at all.
    moves.erase(std::remove_if(moves.begin(), moves.end(), [](const auto& m) { return SameQuantity(m.second, 0); }),
                moves.end());
    if (moves.empty()) continue;
    // The first slash divides table from key, and later slashes stay in the key. A name without
    // one has no table, fails the test below and is listed as gone.
    const size_t slash = document.find('/');
    const std::string table = slash == std::string::npos ? std::string() : document.substr(0, slash);
    const std::string key = slash == std::string::npos ? document : document.substr(slash + 1);
    LShortString documents;
    if (!IsTableName(table) || !profile.m_dataStore->TablePath(documents, table.c_str()) ||
        !LRecordExists(documents.c_str(), key.c_str()))
      out.gone.push_back({table, key, std::move(moves)});
  }
  return read;
}

// Every item's StockMoved, what it took from documents, is the documents' kept moves of its code
// less the opening the check kept when it first saw the item; and a document that is gone keeps no
// move (its deletion took its stock back), for the recorded documents of a kind numbered from the
// counter the check first saw (BooksChecked) and every other table's documents (drafts).
void CheckStock(LProfile& profile, std::vector<LBookProblem>& problems) {
  LShortString items, misc;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(items, "Items")) return;
  // Held over the reading of both the moves and the items, so that a document's move and the
  // item's StockMoved are not caught on either side of a step.
  LStoreQuietScope quiet(profile.DataFolder());
  LKeptMoves kept;
  ReadKeptMoves(profile, kept, &problems);
  {
    LDataTableScan scan(items.c_str());
    for (LDataRecord& item = scan.Record(); item.IsBound(); scan.Next()) {
      if (!item.HasField(kItemStockMovedOpening)) continue;  // kept at this check's end
      const auto it = kept.byCode.find(item.Key());
      // If the item was first seen with documents' moves of 8 and a StockMoved of 3, its opening
      // is 5. After a further move of 2 the documents give 10 - 5, which is 5, and StockMoved must
      // be 5 as well.
      const double documents = (it == kept.byCode.end() ? 0.0 : it->second) - item.GetDouble(kItemStockMovedOpening);
      const double moved = item.GetDouble(kItemStockMoved);
      if (!SameQuantity(moved, documents))
        problems.push_back({"The stock of item " + std::string(item.Key()) + " took " + Quantity(moved) +
                                " from documents, the documents' moves give " + Quantity(documents) + ".",
                            false});
    }
  }
  LDataRecord openings;
  const bool opened = profile.m_dataStore->TablePath(misc, kMiscTable) && openings.Load(misc.c_str(), kBooksCheckedRecord);
  for (const LKeptMoves::Gone& gone : kept.gone) {
    // This wording stands when the table belongs to none of the numbered kinds; such a document is
    // reported without asking for a number.
    std::string what = "document " + gone.table + "/" + gone.key;
    for (const LNumberedKind& numbered : kNumberedKinds) {
      const LTableHandle* table = RecordedTableOf(profile, numbered.kind);
      // The part after the last slash of the table's folder is the table name that the moves
      // carry.
      const char* name = table ? strrchr(table->Folder(), '/') : nullptr;
      if (!name || gone.table != name + 1) continue;
      int64_t n = 0;
      const std::string field = MovesFromField(numbered.kind);
      // With a kept start of 250, a missing invoice 249 is passed over and 250 is reported. It is
      // also passed over when no start was kept or the key holds no number, because then nothing
      // shows that all its moves were kept.
      if (!opened || !openings.HasField(field.c_str()) || !LRecordedNumberOf(gone.key.c_str(), &n) ||
          n < openings.GetInt64(field.c_str(), 0))
        what.clear();  // recorded before moves were kept: its first moves may be on no record
      else
        what = std::string(numbered.one) + " " + gone.key;
      // A table belongs to one kind, so the search ends at the match.
      break;
    }
    if (what.empty()) continue;
    std::string text = "The " + what + " is gone, but the stock it moved was never taken back:";
    const char* separator = " ";
    for (const auto& [code, quantity] : gone.moves) {
      text += separator + code + " " + Quantity(quantity);
      separator = ", ";
    }
    problems.push_back({text + ".", false});
  }
}

// Under the item's lock: keeps the opening of an item the check has not seen, once.
class LKeepStockOpeningChange : public LRecordChange {
 public:
  LKeepStockOpeningChange(const char* folder, const char* key, double documents)
      : m_folder(folder), m_key(key), m_documents(documents) {}
  bool Apply(LDataRecord& record) override {
    // Asked again here because the item may have been deleted, or given its opening, since the
    // scan that listed it. An opening already there must stay, or differences that arose since
    // would be hidden.
    if (!LRecordExists(m_folder, m_key.c_str()) || record.HasField(kItemStockMovedOpening)) return false;
    double moved = 0;
    // If the stored figure cannot be read, no opening is kept, rather than one worked out from 0.
    if (!record.ReadDoubleForChange(kItemStockMoved, 0, &moved)) return false;
    // Moves of 8 and a StockMoved of 3 keep an opening of 5, the amount CheckStock later
    // subtracts.
    record.SetDouble(kItemStockMovedOpening, m_documents - moved);
    return true;
  }

 private:
  // Held as a pointer, not a copy: the caller's string must outlive the change. The key is copied.
  const char* m_folder;
  std::string m_key;
  double m_documents;
};

// Keeps the opening of every item that has none (see CheckStock), in one batch.
void KeepStockOpenings(LProfile& profile) {
  LShortString items;
  if (!profile.m_dataStore || !profile.m_dataStore->TablePath(items, "Items")) return;
  struct stat st;
  // Ends early when the items folder does not exist, before the moves are read.
  if (stat(items.c_str(), &st) != 0) return;
  LKeptMoves kept;
  if (!ReadKeptMoves(profile, kept, nullptr)) return;  // an opening of moves not read would hide them
  // The codes are listed first and the scan closed before the batch touches the table.
  std::vector<std::string> unseen;
  {
    LDataTableScan scan(items.c_str());
    for (LDataRecord& item = scan.Record(); item.IsBound(); scan.Next())
      if (!item.HasField(kItemStockMovedOpening)) unseen.push_back(item.Key());
  }
  if (unseen.empty()) return;
  // Each change has its own allocation, so its address stays the same while the vector grows after
  // Stage has been given a reference to it. Being declared before the batch, the changes are also
  // destroyed after it.
  std::vector<std::unique_ptr<LKeepStockOpeningChange>> changes;
  LRecordBatch batch(items.c_str());
  for (const std::string& code : unseen) {
    const auto it = kept.byCode.find(code);
    changes.push_back(std::make_unique<LKeepStockOpeningChange>(items.c_str(), code.c_str(),
                                                                it == kept.byCode.end() ? 0.0 : it->second));
    (void)batch.Stage(code.c_str(), *changes.back());
  }
  // A failure is only logged. Items left without an opening are skipped by CheckStock and taken up
  // again by the next call.
  if (!batch.Commit()) LLogErrorFormat("The books check could not keep the stock it first saw (%s)", items.c_str());
}
}  // namespace

// Appends to problems and returns true when this call added none, so entries already in the list
// do not count. The ledger is read first because the checks of accounts and postings compare
// against its figures.
bool LCheckBooks(LProfile& profile, std::vector<LBookProblem>& problems) {
  const size_t before = problems.size();
  if (!profile.IsOpen()) {
    problems.push_back({"The business is not open.", false});
    return false;
  }
  LLedgerFigures figures;
  ReadLedger(profile, figures, problems);
  CheckAccounts(profile, figures, problems);

  std::map<std::string, std::string> named;  // posting reference -> the document naming it
  // What each customer's documents moved, under the name written in the document: invoices and
  // refunds add, payments and credit notes subtract. CheckCustomers adds the opening balance.
  std::unordered_map<std::string, int64_t> moved;
  std::unordered_map<std::string, int64_t> paid, refunded;  // per invoice, from the payments and credit notes
  LShortString customer;
  if (profile.m_invoices) {
    LDataTableScan scan(profile.m_invoices->Folder());
    for (LDataRecord& invoice = scan.Record(); invoice.IsBound(); scan.Next()) {
      CheckPosting("invoice", invoice, figures, named, problems);
      invoice.GetString("Customer", "", customer);
      moved[customer.c_str()] += invoice.GetInt64("Total", 0);
    }
  }
  if (profile.m_creditNotes) {
    LDataTableScan scan(profile.m_creditNotes->Folder());
    for (LDataRecord& note = scan.Record(); note.IsBound(); scan.Next()) {
      CheckPosting("credit note", note, figures, named, problems);
      note.GetString("Customer", "", customer);
      moved[customer.c_str()] -= note.GetInt64("Total", 0);
      ForEachShare(note, "InvoiceNumbers", [&](const std::string& invoice, int64_t amount) {
        (amount > 0 ? paid : refunded)[invoice] += amount;
      });
    }
  }
  LShortString payments;
  if (profile.m_dataStore && profile.m_dataStore->TablePath(payments, "Payments")) {
    LDataTableScan scan(payments.c_str());
    for (LDataRecord& payment = scan.Record(); payment.IsBound(); scan.Next()) {
      payment.GetString("Customer", "", customer);
      const int64_t amount = payment.GetInt64("Amount", 0);
      const bool refund = payment.GetBool("IsRefund", false);
      // A refund raises what the customer owes again. An invoice of 10000, a payment of 6000 and a
      // refund of 1000 leave 5000.
      moved[customer.c_str()] += refund ? amount : -amount;
      ForEachShare(payment, "InvoiceNumber",
                   [&](const std::string& invoice, int64_t share) { (refund ? refunded : paid)[invoice] += share; });
    }
  }
  // Has to follow the passes over both invoices and credit notes, since only then does named hold
  // all postings in use. It goes by the reference alone; a wrong date has been reported by
  // CheckPosting.
  for (const auto& [key, transaction] : figures.transactions)
    if (transaction.journal == "Sales" && named.count(key.second) == 0)
      problems.push_back(
          {"The Sales transaction " + key.second + " of " + key.first + " names no invoice or credit note.", false});
  CheckCustomers(profile, moved, problems);
  CheckSuppliers(profile, problems);
  // Once the business keeps the amounts on its invoices (KeepInvoicePaymentAmounts), every recorded
  // invoice holds both; lists read them instead of the payments.
  LDataRecord options;
  // Until this mark is set an invoice may lack the two fields, and they are then read as 0 in the
  // comparison below.
  const bool amountsKept = profile.m_dataStore &&
                           LReadMiscRecord(profile, kMiscOptions, options) &&
                           options.GetInt("InvoiceAmountsKept", 0) == 1;
  if (profile.m_invoices) {
    LDataTableScan scan(profile.m_invoices->Folder());
    for (LDataRecord& invoice = scan.Record(); invoice.IsBound(); scan.Next()) {
      // Both fields go through the same test. The maps are passed by address so that they are not
      // copied for each invoice.
      for (auto [field, figure] : {std::pair{"AmountPaid", &paid}, std::pair{"AmountRefunded", &refunded}}) {
        if (amountsKept && !invoice.HasField(field))
          problems.push_back({"The invoice " + std::string(invoice.Key()) + " keeps no " + field + ".", false});
        auto it = figure->find(invoice.Key());
        const int64_t expected = it == figure->end() ? 0 : it->second;
        if (invoice.GetInt64(field, 0) != expected)
          problems.push_back({"The " + std::string(field) + " of invoice " + invoice.Key() + " is " +
                                  Amount(invoice.GetInt64(field, 0)) + ", its payments and credit notes give " +
                                  Amount(expected) + ".",
                              false});
      }
    }
  }

  CheckNumbers(profile, problems);
  CheckStock(profile, problems);
  return problems.size() == before;
}

namespace {

// The names include "." and "..", as readdir gives them. A folder that cannot be opened gives an
// empty set.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (struct dirent* entry = readdir(dir)) names.insert(entry->d_name);
    closedir(dir);
  }
  return names;
}

// The books of one business of the copy; false with *problem for one that no rebuild mends.
bool CheckCopiedBusiness(const std::string& folder, const std::string& name, std::string* problem) {
  // Taken before the business is opened, so that folders which appear during the check can be told
  // from those of the copy.
  const std::set<std::string> before = FolderNames(folder);
  std::vector<LBookProblem> problems;
  bool opened = false;
  {
    // The inner scope closes the profile before the folders it made are removed.
    LProfile profile;
    opened = profile.OpenCopyForChecking(folder.c_str());
    // The result is not used, because it would also be false for problems a rebuild mends; the
    // list is sorted out below.
    if (opened) (void)LCheckBooks(profile, problems);
  }
  // rmdir removes only empty folders, so anything new that has content stays, and a failure is
  // ignored.
  for (const std::string& made : FolderNames(folder))
    if (!before.count(made)) (void)rmdir((folder + "/" + made).c_str());
  if (!opened) {
    if (problem) *problem = "the books of " + name + " cannot be opened";
    return false;
  }
  for (const LBookProblem& found : problems) {
    // Stored balances that can be worked out again do not make a copy bad. The first problem of
    // another sort decides and is the one named.
    if (found.rebuildable) continue;
    if (problem) *problem = "the books of " + name + ": " + found.text;
    return false;
  }
  return true;
}

}  // namespace

bool LCheckBooksOfCopy(const char* folder, std::string* problem) {
  const std::string shared = folder ? folder : "";
  // The shared folder is itself the default business; the others lie under MultiBus. The first one
  // that fails ends the check, so problem names that one alone.
  if (!CheckCopiedBusiness(shared, "the default business", problem)) return false;
  const std::string multi = shared + "/MultiBus";
  for (const std::string& name : FolderNames(multi)) {
    if (name.empty() || name[0] == '.') continue;
    struct stat st;
    const std::string business = multi + "/" + name;
    // lstat does not follow links, so a link to a folder is passed over just like a plain file.
    if (lstat(business.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    if (!CheckCopiedBusiness(business, "\"" + name + "\"", problem)) return false;
  }
  return true;
}

// Sets the points from which the checks of numbers and stock judge this business. If the counter
// stands at 250 at the first call, gaps below 250 are not looked for later. Calling it again
// changes only what has not been kept yet.
void LKeepBookCheckOpenings(LProfile& profile) {
  LShortString misc;
  if (!profile.IsOpen() || !profile.m_dataStore || !profile.m_dataStore->TablePath(misc, kMiscTable)) return;
  LStoreQuietScope quiet(profile.DataFolder());
  LDataRecord openings;
  openings.Get(misc.c_str(), kBooksCheckedRecord);
  bool changed = false;
  for (const LNumberedKind& numbered : kNumberedKinds) {
    LDataRecord counter;
    if (!counter.Load(misc.c_str(), LDocumentCounterRecord(numbered.kind))) continue;
    // The numbers checked for gaps, and the documents checked for the stock they moved, from here on.
    for (const std::string& field : {OpeningNumberField(numbered.kind), MovesFromField(numbered.kind)}) {
      // A start already kept is not moved forward, or gaps that arose since would drop out of the
      // check.
      if (openings.HasField(field.c_str())) continue;
      openings.SetInt64(field.c_str(), counter.GetInt64("Number", 10000));
      changed = true;
    }
  }
  // The starts of all kinds are saved together, and nothing is written when none was new.
  if (changed && !openings.Commit()) LLogErrorFormat("The books check could not keep what it first saw (%s)", misc.c_str());
  // Runs with the quiet scope still held, so the item openings belong to the same moment as the
  // numbers kept above.
  KeepStockOpenings(profile);
}

// Runs three rebuilds, each tried even if the one before failed, and returns false if any of them
// did. The closing hint is put into failed on success too, so callers have to go by the result and
// not by whether failed is empty.
bool LRepairBooks(LProfile& profile, std::vector<std::string>& done, std::vector<std::string>& failed) {
  if (!profile.IsOpen()) {
    failed.push_back("The business is not open.");
    return false;
  }
  bool ok = true;
  LBlockingWaitHandler waiter;
  LRecalculateAccountsArgs args;
  args.business = &profile;
  if (RebuildAccountBalances(waiter, args) == kAccountJobDone) {
    done.push_back("The account balances were rebuilt from the ledger.");
  } else {
    failed.push_back(
        "The account balances could not be rebuilt (the books are in use, or an account could not be saved).");
    ok = false;
  }
  // The names are collected and the scan closed before any balance is recalculated.
  LStringList customers;
  if (profile.m_customers) {
    LDataTableScan scan(profile.m_customers->Folder());
    for (LDataRecord& record = scan.Record(); record.IsBound(); scan.Next()) customers.Add(record.Key());
  }
  int notSaved = 0;
  // Both the job's result and the count of unsaved customers must be 0 for the rebuild to count as
  // done.
  if (RecalculateCustomerBalances(waiter, profile, customers, &notSaved) == 0 && notSaved == 0) {
    done.push_back("The customer balances were rebuilt from the documents.");
  } else {
    failed.push_back(std::to_string(notSaved) + " customer balances could not be saved.");
    ok = false;
  }
  if (const int notSavedSuppliers = RebuildSupplierBalances(profile); notSavedSuppliers == 0) {
    done.push_back("The supplier balances were rebuilt from the bills and bill payments.");
  } else {
    failed.push_back(std::to_string(notSavedSuppliers) + " supplier balances could not be saved.");
    ok = false;
  }
  const LTableHandle* tables[] = {profile.m_invoices.get(), profile.m_creditNotes.get(), profile.m_customers.get(),
                                  profile.m_orders.get(), profile.m_quotes.get()};
  // Only notes the change; nothing is rebuilt at this point. Tables the profile does not hold are
  // null and are skipped.
  for (const LTableHandle* table : tables)
    if (table) LNoteTableChange(table->Folder());
  done.push_back("The look-up tables of the documents are made again at their next use.");
  failed.push_back(
      "A missing or differing posting, a posting that names no document and a shared or reused number cannot be "
      "rebuilt: record the document again, or correct it in the ledger.");
  return ok;
}
