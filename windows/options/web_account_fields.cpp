// The web account fields' layout and organizations list.
#include "windows/options/web_account_fields.h"

#include "foundation/text/string.h"
#include "foundation/text/scanning.h"
#include "ui/controls/controls.h"
#include "ui/controls/list_view.h"
#include "ui/layout/field_rows.h"
#include "web/users/web_accounts.h"

// Creates, fills and reads the controls of one web account, all through control IDs and texts the
// caller supplies. The layout comes first, because it creates the organizations list that
// LFillWebAccountBusinesses then gives its columns and rows. The names that function returns tie
// list rows to businesses: the caller keeps them and hands them to LGatherWebAccountFields, which
// turns each checked row number back into a name. The rows must therefore stay in the order they
// were added.
void LLayOutWebAccountFields(LWindow* w, const LWebAccountFieldIds& ids, const LWebAccountFieldTexts& texts) {
  LFieldTextRow(w, ids.nameLabel, texts.name, ids.name, texts.namePrompt);
  LFieldTextRow(w, ids.emailLabel, texts.email, ids.email, texts.emailPrompt);
  const LEditFlags secret = LEditFlagsOf({kLEditPassword});
  LFieldLabel(w, ids.passwordLabel, "Password:");
  LCreateLayoutTextInput(w, ids.password, secret);
  LFieldLabel(w, ids.againLabel, "Password Again:");
  LCreateLayoutTextInput(w, ids.again, secret);
  LCreateLayoutCheckBox(w, ids.enabled, texts.enabled);
  LFieldLabel(w, ids.privileges, texts.privileges);
  LStartRadioGroup(w);
  LCreateLayoutRadioButton(w, ids.administrator, "Administrator");
  LCreateLayoutRadioButton(w, ids.user, "User");
  LCreateLayoutRadioButton(w, ids.viewer, "Viewer");
  LFieldLabel(w, ids.businessesLabel, "Organizations:");
  LListFlags flags;
  LCreateLayoutListView(w, ids.businesses, flags);
  LLayOutFieldRows(w, {{ids.nameLabel, ids.name},
                       {ids.emailLabel, ids.email},
                       {ids.passwordLabel, ids.password},
                       {ids.againLabel, ids.again},
                       {-1, ids.enabled},
                       {ids.privileges, ids.administrator},
                       {-1, ids.user},
                       {-1, ids.viewer},
                       {ids.businessesLabel, ids.businesses, texts.businessLines, 100}});
}

std::vector<std::string> LFillWebAccountBusinesses(LWindow* w, int list) {
  // No column count is passed, so the entry with the null title marks the end of the array.
  static const LVColDynamicGlobal kColumns[] = {{"Organization", 24, 0, true}, {nullptr, 0, 0, false}};
  LListViewSetColumns(w, list, kColumns, nullptr);
  LListViewAddCheckboxColumn(w, list);
  std::vector<std::string> names;
  for (const LWebBusiness& business : LListWebBusinesses()) {
    LListViewAddRow(w, list, business.name.c_str(), nullptr);
    // One name is pushed for each row added, so names[i] belongs to row i.
    names.push_back(business.name);
  }
  return names;
}

std::string LWebAccountFieldText(LWindow* w, int id) {
  LLongString text;
  LGetControlTextLong(w, id, &text);
  std::string out = text.c_str();
  text.Clear();
  return out;
}

LWebAccountInput LGatherWebAccountFields(LWindow* w, const LWebAccountFieldIds& ids,
                                         const std::vector<std::string>& businesses, bool trim) {
  LWebAccountInput input;
  input.displayName = LWebAccountFieldText(w, ids.name);
  input.email = LWebAccountFieldText(w, ids.email);
  // Only the name and address are trimmed. The passwords below are taken exactly as typed, since a
  // space may be part of one, and both copies are passed on without being compared here.
  if (trim) {
    input.displayName = LTrimmed(input.displayName);
    input.email = LTrimmed(input.email);
  }
  input.password = LWebAccountFieldText(w, ids.password);
  input.passwordAgain = LWebAccountFieldText(w, ids.again);
  input.enabled = LCheckBoxGetState(w, ids.enabled);
  // User is the fallback: if neither Administrator nor Viewer is on, even with no button chosen,
  // the account gets the User privilege.
  input.privilege = LRadioButtonGetState(w, ids.administrator) ? kLPrivAdministrator
                    : LRadioButtonGetState(w, ids.viewer)      ? kLPrivViewer
                                                               : kLPrivUser;
  // A checked row without a name in businesses is passed over: with three rows and two names, row
  // 2 is ignored instead of reading past the end.
  for (int row = 0, n = LListViewGetRowCount(w, ids.businesses); row < n; ++row)
    if (LListViewIsRowChecked(w, ids.businesses, row) && static_cast<size_t>(row) < businesses.size())
      input.profiles.push_back(businesses[static_cast<size_t>(row)]);
  return input;
}
