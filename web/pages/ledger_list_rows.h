#pragma once
// What the budget and mileage pages share: the addresses and cells of a list row that opens a
// record (a link for users who may edit, plain text for a viewer), the edit and delete columns the
// lists give users who are not viewers, the refusal of a save shown on a form, and the hand-over of
// a period report's choices to the download page.
//
// Thread safety: all run on the connection thread of their request.

#include <utility>
#include <vector>

#include "foundation/text/string.h"

struct LOperationOutcome;
class LProfile;
class LStringMap;
class LWebFormPage;
class LWebTable;
class LWebTableRow;

// The addresses of a listed record: "<openPage>?id=<key>" opens it, "<deletePage>?id=<key>" asks
// to delete it (the key URL-encoded).
struct LRecordRowAddresses {
  LRecordRowAddresses(const char* openPage, const char* deletePage, const char* key);
  LLongString open, erase;
};

// The "Edit" column (not on a phone) and the delete column ("Delete", empty on a phone), for
// users who are not viewers.
void LAddEditDeleteColumns(LWebTable& table, bool viewer, bool mobile);
// The record's name: a link to address with "&nbsp;&nbsp;" after it, or the text alone for a
// viewer; sorted by sortKey.
void LAddRecordNameCell(LWebTableRow& row, bool viewer, const char* address, const char* name, const char* sortKey);
// The cells of LAddEditDeleteColumns: the edit image link to editAddress, the trash image link to
// deleteAddress.
void LAddEditDeleteCells(LWebTableRow& row, bool viewer, bool mobile, const char* editAddress, const char* editTitle,
                         const char* deleteAddress, const char* deleteTitle);

// Shows an operation's outcome that is not saved: at the page's field for the operation's
// control ({control, field} pairs), else as the form's error, a failed write with its cause.
// True only for a saved outcome.
bool LShowFormOutcome(LWebFormPage& page, const LProfile& profile, const LOperationOutcome& outcome,
                      const std::vector<std::pair<int, int>>& controls = {});

// Stores a report form's parameters as the session's periodReport and sends the browser through
// the download page of "generatereportperiod" back to the report menu. Where this server has no
// download page the form shows that instead, with its choices kept. True when the form is done.
bool LHandOverPeriodReport(LWebFormPage& page, const LStringMap& parameters);
