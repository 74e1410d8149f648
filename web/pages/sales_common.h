#pragma once
// What the sales pages share: the business of the request's session, record keys written into
// page addresses, and the captions of the list-filter periods.
//
// Thread safety: all run on the connection thread of their request.

#include <string>
#include <vector>

class LProfile;
class LWebFormPage;
class LWebPage;
struct LWebTopLink;
class LWebRequest;
class LWebTable;

// Opens the business named by the session value "profile" (the default business when it is
// empty). The access check has already accepted that business for the session's account. False,
// the context closed, when it cannot be opened.
[[nodiscard]] bool LOpenSessionBusiness(LWebRequest& request, LProfile& profile);

// LOpenSessionBusiness for a list page: when the business cannot be opened, the page's content says
// so and the result is false.
[[nodiscard]] bool LOpenListBusiness(LWebRequest& request, LProfile& profile);

// A record key as page addresses carry it: escaped as record file names escape keys.
std::string LEscapedKeyText(const char* key);
// The text with its ASCII letters in lower case: the lists sort names by it.
std::string LLowerAscii(const char* text);

// The captions of the period codes 0 "All" to 7 "Last Month", ended by null.
extern const char* const kLListPeriodCaptions[];

// The top links of a form page: on a mobile browser without the link to the main page.
void LAddFormTopLinks(LWebPage& page, const LWebTopLink* links);

// The "Add New ..." button of a list: a form posting to address with the session's form token.
void LWriteAddButtonForm(LWebRequest& request, const char* address, const char* caption);
// The end of a list page: a 15-pixel spacer, table.js once, the table at full width, "<p>".
void LWriteListTable(LWebPage& page, LWebTable& table);

// The keys of a table of the business in scan order (at most limit); empty when it cannot be opened.
std::vector<std::string> LTableKeys(LProfile& profile, const char* table, size_t limit = 100000);
// The same for the table in folder (none when folder is null).
std::vector<std::string> LTableFolderKeys(const char* folder, size_t limit = 100000);
// The business's payment methods (PaymentMethodsList of the Misc record Company, comma-separated
// fields; the standard five without one), in their order.
std::vector<std::string> LPaymentMethods(LProfile& profile);
// The Name of every supplier, in table order.
std::vector<std::string> LSupplierNamesInTableOrder(LProfile& profile);
// The Description of every cash account that is not deleted, in table order.
std::vector<std::string> LCashAccountNames(LProfile& profile);

// Texts joined by ';', each HTML-escaped: the choices of an editable drop-down's attribute.
std::string LJoinedChoices(const std::vector<std::string>& texts);

// The contact rows of a customer's or supplier's sheet: its name (nameLabel, "Name:" on a phone),
// contact person, first name and address (fields 2001 to 2004), and its phones, fax and e-mail
// (2005 to 2008). The shorter labels are a phone's.
void LWritePartyNameRows(LWebFormPage& page, bool mobile, const char* nameLabel);
void LWritePartyPhoneRows(LWebFormPage& page, bool mobile);
