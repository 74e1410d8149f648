#pragma once
// The all-or-nothing rewrite of stored documents behind the tax rename and currency rescale jobs.
//
// A job runs in two steps. The first reads every record of its tables and works out the rewrite
// on a copy of each (nothing is written); it honours cancellation before each record, and a
// record that cannot be rewritten (an amount that would overflow, a text that would not fit) fails
// the job there. The second writes the records that change, each as one locked read-modify-write
// of its file that rewrites what is on disk at that moment (so a change the service saved meanwhile
// is kept). When a write fails, every record written before it gets its old field values back. A
// cancelled or failed job therefore leaves the books as they were.
//
// Thread safety: runs on the caller's thread; the waiter is called on that thread.
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/text/string.h"
#include "foundation/threads/wait_handler.h"

// Rewrites the fields of one record in place.
class LRecordRewriter {
 public:
  virtual ~LRecordRewriter() = default;
  // Sets the record's new field values; *changed tells whether any value differs. False when the
  // record cannot be rewritten: the job then fails and writes nothing.
  virtual bool Rewrite(LDataRecord& record, bool* changed) = 0;
};

// One table of a job: the status text shown while it is read, its folder (the caller's text,
// alive for the whole job) and its rewriter.
struct LRewriteTable {
  const char* m_status = "";
  const char* m_folder = "";
  LRecordRewriter* m_rewriter = nullptr;
};

enum LRewriteResult : int { kRewriteDone = 0, kRewriteCancelled = 1, kRewriteFailed = 2 };

// Runs the two steps over the tables in order. checkCancel: whether the first step asks the
// waiter before each record. finalFolder/finalKey/finalRewriter, when given, name one more record
// (a settings record) rewritten last in the same all-or-nothing way; it is created when missing.
// Returns kRewriteDone, kRewriteCancelled (nothing written) or kRewriteFailed (nothing written;
// the reason went to waiter.ReportError).
LRewriteResult LRunDocumentRewrite(LWaitHandler& waiter, const std::vector<LRewriteTable>& tables, bool checkCancel,
                                   const char* finalFolder, const char* finalKey, LRecordRewriter* finalRewriter);

// One record rewritten after the tables (a settings record; created when missing).
struct LRewriteFinal {
  const char* m_folder = "";
  const char* m_key = "";
  LRecordRewriter* m_rewriter = nullptr;
};
// The same with several such records, written in order after the tables, all or nothing with them.
LRewriteResult LRunDocumentRewrite(LWaitHandler& waiter, const std::vector<LRewriteTable>& tables, bool checkCancel,
                                   const std::vector<LRewriteFinal>& finals);
