#pragma once
// The fields of one web account as the User Account dialog and the web access wizard's account
// page show them: display name, email address, the password twice, the enabled box, the
// privileges and the organizations the account may open, each with its check box.
//
// Main thread only.

#include <string>
#include <vector>

class LWindow;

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
