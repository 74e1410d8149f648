/*
 * Reads a file of transactions into presets and hands them one by one, in file order, to the offer
 * function if one is set. Without one it only lists them. The answer text gathers a heading, a row
 * per transaction and what became of the file, while the return value tells the outcome. The offer
 * function is shared by the whole process, so it has to be set before the command runs.
 */
#include "ledger/transaction_import_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <ctime>
#include <vector>

#include "business/context/profile.h"
#include "business/documents/cash_transactions.h"
#include "foundation/formats/date_time.h"
#include "foundation/log/program_log.h"
#include "ledger/bank_import.h"

namespace {

LTransactionImportOffer g_offer = nullptr;

// Deletes the file at path when it is a regular file, and says what happened in answer.
void DeleteImportFile(const char* path, LLongString& answer) {
  // lstat does not follow a symbolic link, so a link is reported as not a regular file and neither
  // it nor its target is deleted.
  struct stat info = {};
  if (lstat(path, &info) != 0) {
    answer.AppendFormat("\nThe file %s was not deleted: %s.", path, strerror(errno));
    return;
  }
  if (!S_ISREG(info.st_mode)) {
    answer.AppendFormat("\nThe file %s was not deleted: it is not a regular file.", path);
    return;
  }
  if (unlink(path) != 0) {
    answer.AppendFormat("\nThe file %s was not deleted: %s.", path, strerror(errno));
    return;
  }
  answer.AppendFormat("\nThe file %s was deleted.", path);
}

}  // namespace

void LSetTransactionImportOffer(LTransactionImportOffer offer) { g_offer = offer; }

// Returns 2 for a missing path, 1 when the business or the file cannot be read, and 0 once the
// file was read, whether or not a transaction was then recorded.
int LRunTransactionImportCommand(const char* path, bool deleteFile, LLongString& answer) {
  answer.Clear();
  if (!path || !*path) {
    answer.AssignText("ERROR: usage: --importtransaction PATH [--deleteimportfile]");
    return 2;
  }
  int status = 1;
  LProfile profile;
  if (!profile.IsOpen()) {
    answer.AssignText("ERROR: the business cannot be opened");
  } else {
    LShortString today;
    LFormatDate(static_cast<LTime>(time(nullptr)), today);
    std::vector<LCashTransactionValues> presets;
    LLongString error;
    if (!ReadTransactionsXmlFile(profile, path, today.c_str(), presets, error)) {
      LLogErrorFormat("Transactions Import Error: %s", error.c_str());
      answer.AppendFormat("ERROR: %s", error.c_str());
    } else {
      status = 0;
      if (g_offer)
        answer.AppendFormat("OK: %d transactions offered for recording.", static_cast<int>(presets.size()));
      else
        answer.AppendFormat("OK: %d transactions to record in the cash transaction window, which runs only on the "
                            "desktop; none was recorded.",
                            static_cast<int>(presets.size()));
      for (const LCashTransactionValues& t : presets) {
        std::vector<std::string> recorded;
        if (g_offer) g_offer(profile, t, recorded);
        // An empty list from the offer means not recorded. Two entries R1 and R2 give "recorded as
        // R1, R2"; with no offer set the outcome stays empty.
        std::string outcome = g_offer && recorded.empty() ? "not recorded" : "";
        for (size_t i = 0; i < recorded.size(); ++i) outcome += (i ? ", " : "recorded as ") + recorded[i];
        LLogFormat("Transactions import: %s %s %s %s %s %s %s", t.payment ? "Payment" : "Receipt", t.date.c_str(),
                   t.reference.c_str(), t.account.c_str(), t.amount.c_str(), t.memo.c_str(), outcome.c_str());
        answer.AppendFormat("\n%s\t%s\t%s\t%s\t%s\t%s", t.payment ? "Payment" : "Receipt", t.date.c_str(),
                            t.reference.c_str(), t.account.c_str(), t.amount.c_str(), t.memo.c_str());
        // The seventh column exists only when an offer function is set; otherwise a row has six.
        if (g_offer) answer.AppendFormat("\t%s", outcome.c_str());
      }
    }
  }
  // A file whose import failed stays, so that the user can mend it and import it again.
  if (deleteFile && status == 0) DeleteImportFile(path, answer);
  if (deleteFile && status != 0) answer.AppendFormat("\nThe file %s was kept: its import did not succeed.", path);
  return status;
}
