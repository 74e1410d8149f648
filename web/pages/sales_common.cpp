// The session's business, escaped keys and the period captions.
#include "web/pages/sales_common.h"

#include <cstring>

#include "business/context/profile.h"
#include "business/context/settings_records.h"
#include "business/records/record_rows.h"
#include "foundation/files/csv.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "foundation/text/format.h"
#include "foundation/text/scanning.h"
#include "web/pages/form_page.h"
#include "web/pages/list_page.h"
#include "web/server/web_request.h"

// Gives the sales pages their common steps: opening the session's business, writing small pieces
// of markup, and reading keys and names out of its tables. A list page opens the business first
// and stops if that fails; the table readers then work on the opened profile. A table that is
// missing or cannot be opened gives an empty result and no error, so callers can build a drop-down
// from it unchecked.
const char* const kLListPeriodCaptions[] = {"All",       "Custom period", "Today",      "Yesterday",
                                            "This Week", "Last Week",     "This Month", "Last Month",
                                            nullptr};

bool LOpenSessionBusiness(LWebRequest& request, LProfile& profile) {
  return profile.Open(request.Session().GetValue("profile"));
}

bool LOpenListBusiness(LWebRequest& request, LProfile& profile) {
  if (LOpenSessionBusiness(request, profile)) return true;
  // The message becomes the page's content, so a caller given false returns at once and neither
  // writes more nor reads the closed profile.
  request.Printf("<div class=centertext>The business cannot be opened.</div>");
  return false;
}

std::string LEscapedKeyText(const char* key) {
  LShortString out;
  LAppendEscapedKey(out, key ? key : "");
  return out.c_str();
}

std::string LLowerAscii(const char* text) {
  std::string lower(text);
  LToLower(lower.data());
  return lower;
}

void LAddFormTopLinks(LWebPage& page, const LWebTopLink* links) {
  const bool mobile = LIsMobileBrowser(page.Request());
  // The links come as an array ended by an entry with a null caption, so the filtered copy needs
  // its own end entry before it is passed on. A null links pointer skips the loop and leaves just
  // that end entry.
  std::vector<LWebTopLink> shown;
  for (const LWebTopLink* link = links; link && link->caption; ++link)
    if (!mobile || strcmp(link->address, "main") != 0) shown.push_back(*link);
  shown.push_back({nullptr, nullptr, false});
  page.AddTopLinks(shown.data());
}

void LWriteAddButtonForm(LWebRequest& request, const char* address, const char* caption) {
  request.Printf(
      "<form action='%A' method=post><input type=hidden name=csrftoken value='%A'><button type=submit "
      "class=noprint>%H</button></form>",
      address, request.Session().CsrfToken(), caption);
}

void LWriteListTable(LWebPage& page, LWebTable& table) {
  page.Request().Printf(
      "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" width=\"100%%\"><tr><td height=\"15\">&nbsp;</td>"
      "</tr></table>");
  page.IncludeScriptFile("table.js");
  table.Write(page.Request(), 100, false);
  page.Request().Printf("<p>");
}

std::vector<std::string> LTableKeys(LProfile& profile, const char* table, size_t limit) {
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, table)) return {};
  return LTableFolderKeys(folder.c_str(), limit);
}

std::vector<std::string> LTableFolderKeys(const char* folder, size_t limit) {
  std::vector<std::string> keys;
  if (!folder) return keys;
  LDataRecord record;
  // The iterator binds the first record itself, so an empty table ends the loop before a key is
  // read. The limit is tested before each key is added: with limit 2 and three records, two keys
  // come back.
  for (LDataRecordIterator scan(folder, &record); record.IsBound() && keys.size() < limit; scan.Next(&record))
    keys.emplace_back(record.Key());
  return keys;
}

std::string LJoinedChoices(const std::vector<std::string>& texts) {
  LLongString out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i) out.Append(";");
    // Each text is escaped here while the separators go in as they are, so the result is printed
    // with %s. A second escaping would change the choices.
    LHtmlAttributeEscape(out, texts[i].c_str());
  }
  return out.c_str();
}

std::vector<std::string> LPaymentMethods(LProfile& profile) {
  LCompanyDetails company;
  LReadCompanyDetails(profile, company);
  std::vector<std::string> methods;
  for (LCsvFieldTokenizer t(company.paymentMethods.c_str()); !t.AtEnd(); t.Next()) methods.emplace_back(t.Field());
  return methods;
}

std::vector<std::string> LSupplierNamesInTableOrder(LProfile& profile) {
  std::vector<std::string> out;
  if (!profile.m_suppliers) return out;
  LContactSummary shown;
  LDataTableScan scan(profile.m_suppliers->Folder());
  // The scan stands on its first record once constructed, hence the test of IsBound before the
  // first Next; calling Next first would lose that record.
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LReadContactSummary(scan.Record(), shown);
    out.emplace_back(shown.name.c_str());
  }
  return out;
}

std::vector<std::string> LCashAccountNames(LProfile& profile) {
  std::vector<std::string> out;
  LShortString folder;
  if (!profile.m_dataStore || !profile.m_dataStore->OpenTable(folder, "Accounts")) return out;
  LDataTableScan scan(folder.c_str());
  LLedgerAccountRow shown;
  for (bool more = scan.Record().IsBound(); more; more = scan.Next()) {
    LReadLedgerAccountRow(scan.Record(), shown);
    // The cash flag must be exactly 1, and a deleted account is passed over even when it is a cash
    // account.
    if (shown.cash != 1 || shown.deleted == 1) continue;
    out.emplace_back(shown.description.c_str());
  }
  return out;
}

void LWritePartyNameRows(LWebFormPage& page, bool mobile, const char* nameLabel) {
  page.WriteTextField(2001, mobile ? "Name:" : nameLabel, 259, 24);
  page.WriteTextField(2002, mobile ? "Contact:" : "Contact Person:", 259, 24);
  page.WriteTextField(2003, mobile ? "First Name:" : "Contact First Name:", 259, 24);
  page.WriteTextArea(2004, "Address:", 4, 24);
}

void LWritePartyPhoneRows(LWebFormPage& page, bool mobile) {
  page.WriteTextField(2005, mobile ? "Phone 1:" : "Phone (primary):", 259, 24);
  page.WriteTextField(2006, mobile ? "Phone 2:" : "Phone (alternative):", 259, 24);
  page.WriteTextField(2007, "Fax:", 259, 24);
  page.WriteTextField(2008, "Email:", 259, 24);
}
