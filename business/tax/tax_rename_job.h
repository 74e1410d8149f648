#pragma once
// The tax rename job: a tax renamed in the business settings is renamed in the lines (and, for
// invoices, the shipping) of every stored invoice, quote, sales order, credit note and purchase
// order, recorded and draft. Recurring documents, bills and the settings are not part of it.
//
// All or nothing: a combined tax text that would grow past 259 bytes, or a record that cannot be
// saved, leaves every document as it was (see document_rewrite_job.h).
//
// Thread safety: runs on the caller's thread.
#include "foundation/text/string.h"
#include "foundation/threads/progress_task.h"
#include "foundation/threads/wait_handler.h"

class LProfile;

struct LTaxRename {
  const LProfile* m_profile = nullptr;
  const char* m_oldName = "";
  const char* m_newName = "";
};

// Replaces every component of a combined tax text (the '+'-separated names after an optional
// leading '*') that equals oldName by newName. False when the result would not fit 259 bytes.
[[nodiscard]] bool LRenameTaxInCombinedText(const char* text, const char* oldName, const char* newName,
                                            LShortString& out);

// Runs the job: 1 when the waiter had cancelled before it began (nothing done), 0 when every
// document was converted, 2 when it failed (nothing changed; the reason went to ReportError).
int RenameTaxInDocuments(LWaitHandler& waiter, const LTaxRename& job);

// The job as a progress task titled "Changing references to tax name"; Work stores the answer.
class LTaxRenameTask : public LProgressTask {
 public:
  LTaxRenameTask(const LProfile* profile, const char* oldName, const char* newName);
  bool Work() override;

 private:
  const LProfile* m_profile;
  LShortString m_oldName;
  LShortString m_newName;
};
