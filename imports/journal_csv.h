#pragma once
// Journal transactions in and out of CSV: the import of ledger lines (one row a line, the rows of
// one date and reference one transaction) and the export of the journal view's lines in the
// columns the import reads back.
//
// The import checks each row as it is read and gathers it into its transaction; after the last
// row each transaction is posted whole through PostLedgerTransaction (its lines, then the account
// balances), or not at all: a transaction whose lines do not sum to zero, whose reference is
// already on that date in the ledger, or that the posting refuses (an unknown account, an amount
// beyond the ledger's limit) fails with every one of its rows and leaves the ledger as it was. So
// importing the same file twice posts it once.
//
// Thread safety: a target belongs to the thread that runs it; the ledger files are shared with
// other processes through their locks.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "business/ledger/ledger_transaction.h"
#include "imports/csv_import.h"

class LProfile;

extern const LCsvImportField kLJournalCsvFields[];

// The reason of a row without the fields a journal line needs, and the wizard's message when no
// row of a file had them.
inline constexpr const char* kJournalCsvRequired =
    "Please provide the following information:\n\n1. Journal type \n2. Reference\n3. Description (Journal Memo)\n4. "
    "Account number\n5. Debit or Credit amount";

// The title of the message that names the transactions that did not balance.
inline constexpr const char* kJournalCsvUnbalancedTitle = "Error Saving Transaction(s)";

// The journal name a journal cell stands for: the first of "payment", "receipt", "sale",
// "purchase", "general" found in it ignoring case gives "Payments", "Receipts", "Sales",
// "Purchases" or "General"; empty when none is.
void LJournalFromCsvText(const char* text, LShortString& out);

class LJournalCsvImportTarget : public LCsvImportTarget {
 public:
  // Transactions posted in one store step.
  static constexpr size_t kTransactionsPerStep = 64;
  // Every row is gathered in memory until the last one is read: a larger file is refused whole.
  static constexpr int64_t kMaxFileBytes = 128LL << 20;

  // today (stored form) dates rows without a date; user names rows without a user (the caller's
  // login name, the web user on the web).
  LJournalCsvImportTarget(LProfile& profile, const char* today, const char* user);
  int SetField(LWaitHandler& waiter, int field, const char* text) override;
  int BeginRow(LWaitHandler& waiter) override;
  int SaveRow(LWaitHandler& waiter) override;
  void EndImport(LWaitHandler& waiter) override;
  int64_t MaxFileBytes() const override { return kMaxFileBytes; }

  // The references of the transactions that were refused for not balancing, in file order, and
  // the message naming them ("The following accounts are not balanced and were not saved:\n" and
  // "\n   -" before each), empty when every transaction balanced.
  const std::vector<std::string>& UnbalancedReferences() const { return m_unbalanced; }
  std::string UnbalancedMessage() const;
  // The transactions posted by the run, as (date, reference).
  const std::vector<std::pair<std::string, std::string>>& Posted() const { return m_posted; }

 private:
  struct Group {
    std::string date;
    std::string reference;
    std::string journal;
    std::vector<int> rows;
    struct Line {
      std::string account;
      std::string description;
      std::string user;
      int64_t amount;
    };
    std::vector<Line> lines;
  };
  void FailGroup(const Group& group, const char* reason);

  LProfile& m_profile;
  LShortString m_today;
  LShortString m_user;
  LShortString m_cells[9];
  int64_t m_debit = 0;
  int64_t m_credit = 0;
  bool m_badAmount = false;
  std::vector<Group> m_groups;
  std::map<std::pair<std::string, std::string>, size_t> m_groupIndex;  // (date, upper-case reference)
  std::vector<std::string> m_unbalanced;
  std::vector<std::pair<std::string, std::string>> m_posted;
};

// What the journal export writes: the lines from start to end (stored dates, empty for an open
// bound) of journal (empty or "all" for every journal), account and reference (empty for any),
// compared ignoring ASCII case.
struct LJournalCsvFilter {
  std::string journal;
  std::string start;
  std::string end;
  std::string account;
  std::string reference;
};

// Writes the header "Date", "Journal", "Ref", "Description", "Account", "Account Description",
// "Debit Amount", "Credit Amount", "User" and one row per ledger line, the amount in the debit or
// the credit column in the business's amount format without the currency symbol, through the
// guarded CSV writer (formula texts behind an apostrophe, the byte-order mark when the business's
// CSVBOMIncluded is set, the whole file renamed over the target). False with error set when the
// file could not be written, or some day file could not be read (the export would be short).
[[nodiscard]] bool ExportJournalToCsv(const LProfile& profile, const LJournalCsvFilter& filter, const char* path,
                                      LShortString& error);
