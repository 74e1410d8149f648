#pragma once
// A bank statement read from a file (an OFX statement, or a CSV statement through the bank CSV
// import target): the account identifier, the ledger balance and the lines, each with its date,
// transaction identifier, description and signed amount.
//
// Objects belong to the thread that fills them.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text/list.h"
#include "foundation/text/string.h"

struct LBankStatementLine {
  LBankStatementLine(const char* date, const char* id, const char* description, int64_t amount);
  LBankStatementLine(const LBankStatementLine&) = delete;
  LBankStatementLine& operator=(const LBankStatementLine&) = delete;

  LBankStatementLine* next = nullptr;
  // Plain strings, not fixed buffers: a statement of 100,000 lines stays small.
  std::string date;          // YYYY-MM-DD
  std::string id;            // the bank's transaction identifier (FITID); empty from a CSV file
  LLongString description;   // at most kBankDescriptionMaxBytes bytes
  int64_t amount = 0;        // minor units: deposits positive, payments and charges negative
};

// The extra of a cash account's ledger line that posts a statement line: the line's key in the
// table of recorded statement lines, so a line posted twice can be found in the ledger itself.
inline constexpr const char* kLedgerStatementLineExtra = "BankLine";

// The longest description a line keeps, in bytes (the lists show and post it as one cell).
inline constexpr size_t kBankDescriptionMaxBytes = 259;

struct LBankStatement {
  LBankStatement() = default;
  LBankStatement(const LBankStatement&) = delete;
  LBankStatement& operator=(const LBankStatement&) = delete;
  // Inserts a new line at the head of the list, so the list runs in the reverse of the order the
  // lines were added in.
  void AddLine(const char* date, const char* id, const char* description, int64_t amount);
  size_t LineCount() const;

  LShortString bankId;         // BANKID of a bank account's statement; empty for a card's and from a CSV file
  LShortString accountId;      // ACCTID; empty when absent and from a CSV file
  int64_t ledgerBalance = 0;   // minor units; 0 when absent
  bool hasBalance = false;     // the file stated a ledger balance (a CSV statement states none)
  LList<LBankStatementLine> lines;
};
