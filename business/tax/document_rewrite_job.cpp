/*
 * Rewrites the records of several tables as one unit, in two passes. The first runs the rewriters
 * on copies to find out which records change and whether one cannot be converted; the second runs
 * them again on the stored records, each under its lock, and collects the old field values. The
 * first failure puts these values back. Cancelling is possible only in the first pass, while
 * nothing has been written.
 */
#include "business/tax/document_rewrite_job.h"

#include <optional>
#include <string>
#include <utility>

#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"

namespace {

// A field's value before the job wrote it; nullopt when the field was absent.
using LOldValue = std::pair<std::string, std::optional<std::string>>;

// What it takes to undo one write. The folder is borrowed from the caller's tables or finals,
// which must outlive the job; the key is a copy.
struct LWrittenRecord {
  const char* m_folder;
  std::string m_key;
  std::vector<LOldValue> m_old;
};

// Copies the values out, because the rewriter then changes the same record in place and the old
// ones would be gone.
std::vector<std::pair<std::string, std::string>> LiveFields(const LDataRecord& record) {
  std::vector<std::pair<std::string, std::string>> fields;
  for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
    if (f->IsLive() && !f->m_binary) fields.emplace_back(f->m_name, std::string(f->m_value.View()));
  }
  return fields;
}

// Applies a rewriter under the record's lock and notes the old values of the fields it changed.
class LRewriteChange : public LRecordChange {
 public:
  LRewriteChange(const char* folder, const char* key, LRecordRewriter* rewriter, bool mayCreate)
      : m_folder(folder), m_key(key), m_rewriter(rewriter), m_mayCreate(mayCreate) {}
  // Returns true only when there is something to save. Otherwise one of the three flags says why,
  // which WriteOne needs to tell a harmless skip from a failure.
  bool Apply(LDataRecord& record) override {
    m_old.clear();
    m_missing = m_unchanged = m_refused = false;
    if (!m_mayCreate && !LRecordExists(m_folder, m_key)) {
      m_missing = true;  // deleted since it was read: nothing to rewrite
      return false;
    }
    // Taken from the record as it is now, not as the first pass saw it, so an undo returns to the
    // latest values.
    auto before = LiveFields(record);
    bool changed = false;
    if (!m_rewriter->Rewrite(record, &changed)) {
      m_refused = true;
      return false;
    }
    if (!changed) {
      m_unchanged = true;
      return false;
    }
    for (const LDataField* f = record.FirstField(); f; f = f->m_next) {
      std::optional<std::string> old;
      for (const auto& field : before) {
        if (field.first == f->m_name) {
          old = field.second;
          break;
        }
      }
      // A changed field is noted with its old text, a new one with nullopt, and one the rewriter
      // deleted with the text it had. Total going from "1250" to "12500" is noted as "1250".
      const bool same = old && f->IsLive() && *old == std::string(f->m_value.View());
      const bool stillAbsent = !old && !f->IsLive();
      if (!same && !stillAbsent) m_old.emplace_back(f->m_name, old);
    }
    return true;
  }
  std::vector<LOldValue> m_old;
  bool m_missing = false;
  bool m_unchanged = false;
  bool m_refused = false;

 private:
  const char* m_folder;
  const char* m_key;
  LRecordRewriter* m_rewriter;
  bool m_mayCreate;
};

// Puts the old values of a written record back.
class LRestoreChange : public LRecordChange {
 public:
  // Keeps a reference, so the list of old values must outlive this object.
  explicit LRestoreChange(const std::vector<LOldValue>& old) : m_old(old) {}
  bool Apply(LDataRecord& record) override {
    // Touches just the fields the job changed; other fields keep what they hold by now.
    for (const auto& field : m_old) {
      if (field.second) {
        record.SetString(field.first.c_str(), std::string_view(*field.second));
      } else {
        record.DeleteField(field.first.c_str());
      }
    }
    return true;
  }

 private:
  const std::vector<LOldValue>& m_old;
};

void RestoreAll(std::vector<LWrittenRecord>& written) {
  // Goes backwards so that a record written twice ends with its oldest values: after 2, 3, 4 the
  // undo writes 3 and then 2.
  for (auto it = written.rbegin(); it != written.rend(); ++it) {
    LRestoreChange restore(it->m_old);
    (void)LChangeRecordLocked(it->m_folder, it->m_key.c_str(), restore);
  }
}

// Writes one record; false when the job must be undone.
bool WriteOne(LWaitHandler& waiter, const char* folder, const char* key, LRecordRewriter* rewriter, bool mayCreate,
              std::vector<LWrittenRecord>& written) {
  LRewriteChange change(folder, key, rewriter, mayCreate);
  if (LChangeRecordLocked(folder, key, change)) {
    written.push_back({folder, key, std::move(change.m_old)});
    return true;
  }
  // A record that was deleted meanwhile or needs no change counts as done. It is not added to
  // written, as there is nothing to undo.
  if (change.m_missing || change.m_unchanged) return true;
  // The first pass could convert this record, so its contents must have changed between the
  // passes.
  if (change.m_refused) {
    LWaitHandler::FormatError(&waiter, "The record %s changed meanwhile and can no longer be converted.", key);
  } else {
    LWaitHandler::FormatError(&waiter, "The record %s could not be saved.", key);
  }
  return false;
}

}  // namespace

LRewriteResult LRunDocumentRewrite(LWaitHandler& waiter, const std::vector<LRewriteTable>& tables, bool checkCancel,
                                   const char* finalFolder, const char* finalKey, LRecordRewriter* finalRewriter) {
  std::vector<LRewriteFinal> finals;
  // A null rewriter means that there is no final record.
  if (finalRewriter) finals.push_back({finalFolder, finalKey, finalRewriter});
  return LRunDocumentRewrite(waiter, tables, checkCancel, finals);
}

LRewriteResult LRunDocumentRewrite(LWaitHandler& waiter, const std::vector<LRewriteTable>& tables, bool checkCancel,
                                   const std::vector<LRewriteFinal>& finals) {
  // Step 1: read everything, rewrite copies, keep the keys of the records that change.
  std::vector<std::vector<std::string>> keys(tables.size());
  for (size_t t = 0; t < tables.size(); ++t) {
    waiter.SetStatusText(tables[t].m_status, 1);
    // The first pass fills the first half of the bar: with 8 tables, the fifth starts at 0.25.
    waiter.SetProgress(0.5 * static_cast<double>(t) / static_cast<double>(tables.size()));
    LDataTableScan scan(tables[t].m_folder);
    for (; scan.Record().IsBound(); scan.Next()) {
      // Asked once per record. Returning at once is enough, because no record has been written
      // yet.
      if (checkCancel && waiter.Idle()) return kRewriteCancelled;
      LDataRecord copy;  // unbound: never saved
      copy.CopyFields(scan.Record());
      bool changed = false;
      if (!tables[t].m_rewriter->Rewrite(copy, &changed)) {
        LWaitHandler::FormatError(&waiter, "The record %s of %s cannot be converted; nothing was changed.",
                                  scan.Record().Key(), tables[t].m_status);
        return kRewriteFailed;
      }
      // Only the key is kept; the second pass rewrites the record as it is then, not this copy.
      if (changed) keys[t].emplace_back(scan.Record().Key());
    }
    if (scan.Iterator().HadSaveFailure()) return kRewriteFailed;
  }
  // Step 2: write, undoing everything on the first failure.
  size_t total = 0, done = 0;
  for (const auto& list : keys) total += list.size();
  std::vector<LWrittenRecord> written;
  for (size_t t = 0; t < tables.size(); ++t) {
    // The waiter is not asked about cancelling from here on, so the writing either completes or is
    // undone by a failure.
    for (const std::string& key : keys[t]) {
      if (!WriteOne(waiter, tables[t].m_folder, key.c_str(), tables[t].m_rewriter, false, written)) {
        RestoreAll(written);
        return kRewriteFailed;
      }
      ++done;
      // The second half of the bar counts records: 50 of 200 written gives 0.625.
      waiter.SetProgress(0.5 + 0.5 * static_cast<double>(done) / static_cast<double>(total ? total : 1));
    }
  }
  // Written last, when all tables have succeeded. Unlike table records, these may be created if
  // they do not exist yet.
  for (const LRewriteFinal& last : finals) {
    if (!WriteOne(waiter, last.m_folder, last.m_key, last.m_rewriter, true, written)) {
      RestoreAll(written);
      return kRewriteFailed;
    }
  }
  waiter.SetProgress(1.0);
  return kRewriteDone;
}
