#pragma once
// What the budget and mileage pages share: the list page of one kind of record (its name a link
// for users who may edit, plain text for a viewer; edit and delete links and an add button for
// users who are not viewers), and the hand-over of a period report's choices to the download page.
//
// Thread safety: all run on the connection thread of their request.

#include <functional>
#include <span>

#include "foundation/text/string.h"
#include "web/pages/web_page.h"

class LProfile;
class LStringMap;
class LWebFormPage;
struct LWebColumnSpec;
class LWebTable;
class LWebTableRow;

// The list of the records of one kind (budgets, vehicles, trips): a sorted table of the kind's
// columns, the first the record's name, then the edit and delete columns for users who are not
// viewers, who also get the add button below. A phone shows the kind's phone columns. A business
// that cannot be opened shows that instead.
class LRecordListPage : public LWebPage {
 public:
  // What tells one record list from another.
  struct Kind {
    const LWebColumnSpec* columns;            // the page's columns, the name column first
    std::span<const char* const> phoneColumns;  // the captions of those a phone shows (the name opens
                                                // the record there, so Edit is left out)
    const char* openPage;                 // "<openPage>?id=<key>" opens the record (the key URL-encoded)
    const char* deletePage;               // "<deletePage>?id=<key>" asks to delete it
    const char* editTitle;                // the tool tips of the edit and delete links
    const char* deleteTitle;
    const char* addAddress;               // the add button's address and caption
    const char* addCaption;
  };
  LRecordListPage(LWebRequest& request, const char* title, const LWebTopLink* links, const Kind& kind);

  void WriteBody() final;

 protected:
  // Lists the records, each through AddRecordRow.
  virtual void AddRecords(LProfile& profile) = 0;
  // The row of the record of key: its name (sorted by sortKey, cut to the longest sort key), the
  // cells addCells adds, then the edit and delete cells.
  void AddRecordRow(const char* key, const char* name, const char* sortKey,
                    const std::function<void(LWebTableRow&)>& addCells);

 private:
  const Kind& m_kind;
  LWebTable* m_table = nullptr;  // the table WriteBody fills
  bool m_viewer = false;
};

// Stores a report form's parameters as the session's periodReport and sends the browser through
// the download page of "generatereportperiod" back to the report menu. Where this server has no
// download page the form shows that instead, with its choices kept. True when the form is done.
bool LHandOverPeriodReport(LWebFormPage& page, const LStringMap& parameters);
