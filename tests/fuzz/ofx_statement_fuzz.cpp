// Fuzz target for the OFX reader: any bytes, read with each number of currency digits, give a
// statement or a message without fault, and every line read has a real date and an amount within
// the ledger's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "business/ledger/bank_statement.h"
#include "business/ledger/ledger_files.h"
#include "ledger/ofx_statement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (int digits = 0; digits <= 3; ++digits) {
    LBankStatement statement;
    LShortString error;
    ReadOfxStatementBytes(digits, bytes, statement, error);
    for (const LBankStatementLine* line = statement.lines.First(); line; line = line->next) {
      LShortString date;
      if (!LCanonicalLedgerDate(line->date.c_str(), date) || line->amount > kLedgerMaxAmount || line->amount < -kLedgerMaxAmount)
        abort();
    }
  }
  return 0;
}
