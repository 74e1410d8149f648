// The journal lists' ledger lines, read in parts at once.
#include "ledger/journal_lines.h"

#include <iterator>

#include "business/context/profile.h"
#include "business/ledger/ledger_reader.h"
#include "business/ledger/ledger_transaction.h"
#include "foundation/threads/parallel_parts.h"

uint64_t LReadJournalRowLines(const LProfile& profile, const char* start, const char* end, const std::string& account,
                              const std::function<bool(const LLedgerLine&)>& keep, std::vector<LJournalRowLine>& out) {
  out.clear();
  std::vector<std::string> names;
  LListLedgerDayFiles(profile.DataFolder(), start, end, names);
  struct Part {
    std::vector<LJournalRowLine> lines;
    uint64_t skipped = 0;
  };
  // One part for each range of files. A thread writes only to the part of its own index, so the
  // gathering needs no lock.
  std::vector<Part> parts(LParallelPartCount(names.size(), kLLedgerFilesPerReader, kLLedgerReaders));
  LRunParallelRanges(names.size(), parts.size(), [&](size_t i, size_t first, size_t last) {
    Part& part = parts[i];
    // With an account, the reader splits out just the date, account and amount. The line's text is
    // kept so that a matching line can be parsed whole afterwards, while the others are dropped
    // cheaply.
    LLedgerReader reader(account.empty() ? LLedgerLineParts::kWhole : LLedgerLineParts::kDateAccountAmount);
    LLedgerLine whole;
    if (!account.empty()) reader.KeepLineText();
    for (bool more = reader.OpenFiles(profile.DataFolder(), &names, first, last); more; more = reader.Next()) {
      if (!account.empty()) {
        if (account != reader.Line().account.c_str()) continue;
        (void)ParseLedgerLine(whole, reader.LineText());
      }
      // Either the reader's own line or the reparsed one. Both are overwritten by the next line,
      // so the row pushed below holds copies of the texts.
      const LLedgerLine& line = account.empty() ? reader.Line() : whole;
      if (!keep(line)) continue;
      const char* user = line.extras.FindValue("UserName");
      part.lines.push_back({line.date.c_str(), line.journal.c_str(), line.reference.c_str(), line.description.c_str(),
                            line.account.c_str(), user ? user : "", line.amount});
    }
    part.skipped = reader.SkippedFileCount();
  });
  uint64_t skipped = 0;
  // Joining the parts by index, not in the order the threads finish, keeps the rows in file order.
  for (Part& part : parts) {
    skipped += part.skipped;
    out.insert(out.end(), std::make_move_iterator(part.lines.begin()), std::make_move_iterator(part.lines.end()));
  }
  return skipped;
}
