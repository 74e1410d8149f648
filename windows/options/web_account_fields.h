#pragma once
// The fields of one web account as the User Account dialog and the web access wizard's account
// page show them: display name, email address, the password twice, the enabled box, the
// privileges and the organizations the account may open, each with its check box.
//
// Main thread only.

#include <string>
#include <vector>

class LWindow;
struct LWebAccountInput;

struct LWebAccountFieldIds {
  int nameLabel, name, emailLabel, email, passwordLabel, password, againLabel, again, enabled;
  int privileges, administrator, user, viewer, businessesLabel, businesses;
};

// The texts that differ between the two: the labels' case, the name and email prompts (null:
// none) and how many lines the organizations list takes.
struct LWebAccountFieldTexts {
  const char *name, *email, *enabled, *privileges, *namePrompt, *emailPrompt;
  float businessLines;
};

// Creates and lays out the fields in rows.
void LLayOutWebAccountFields(LWindow* w, const LWebAccountFieldIds& ids, const LWebAccountFieldTexts& texts);
// Fills the organizations list with every web business, each with an unchecked box; their names
// in row order.
std::vector<std::string> LFillWebAccountBusinesses(LWindow* w, int list);
// The text of a field as typed; the copy the text was read into is cleared, so that a password
// stays no longer in memory than in its field.
std::string LWebAccountFieldText(LWindow* w, int id);
// The account the fields hold: the display name and email (trimmed when trim), the passwords, the
// enabled box, the privilege chosen, and those of businesses (in row order) whose box is checked.
LWebAccountInput LGatherWebAccountFields(LWindow* w, const LWebAccountFieldIds& ids,
                                         const std::vector<std::string>& businesses, bool trim);
