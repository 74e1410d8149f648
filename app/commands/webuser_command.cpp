#include "app/commands/webuser_command.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/commands/terminal_questions.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "foundation/store/table_scan.h"
#include "web/users/web_accounts.h"

namespace {

const char kWebUserUsage[] =
    "usage: quillmere -webuser list\n"
    "       quillmere -webuser add EMAIL [--name NAME] [--privilege administrator|user|viewer]\n"
    "                              [--business NAME]... [--disabled]\n"
    "       quillmere -webuser passwd EMAIL\n"
    "       quillmere -webuser disable|enable|delete EMAIL\n"
    "Passwords are asked twice on the terminal, or read from standard input as two lines.\n";

int WebUserUsage() {
  fputs(kWebUserUsage, stderr);
  return 2;
}

int Refused(const std::string& message) {
  fprintf(stderr, "quillmere: %s\n", message.c_str());
  return 1;
}

const char* PrivilegeName(int privilege) {
  return privilege == kLPrivAdministrator ? "administrator" : privilege == kLPrivUser ? "user" : "viewer";
}

// The account's stored values as the save operation takes them, password kept.
bool LoadInput(const std::string& key, LWebAccountInput* input) {
  LShortString table;
  LDataRecord account;
  if (!LOpenWebAccountsTable(table) || !account.Load(table.c_str(), key.c_str())) return false;
  LShortString name;
  account.GetString("DisplayName", "", name);
  LLongString profiles;
  account.GetLongString("Profiles", "", profiles);
  input->key = key;
  input->displayName = name.c_str();
  input->enabled = account.GetInt("Enabled", 0) == 1;
  input->privilege = 0;
  for (const LWebBusiness& business : LListWebBusinesses()) {
    if (!business.name.empty() && LIsProfileListed(profiles.c_str(), business.name.c_str())) {
      input->profiles.push_back(business.name);
    }
  }
  return true;
}

bool AskPassword(LTerminalQuestions& questions, std::string* password) {
  auto strongEnough = [](const std::string& text) { return LWebPasswordRefusal(text); };
  return questions.AskSecretTwice("Password:", "Password Again:", password, strongEnough, "The passwords must match.");
}

int PrintWebUsers() {
  LShortString table;
  if (!LOpenWebAccountsTable(table)) return Refused("the web accounts cannot be read.");
  printf("%-32s %-24s %-13s %-8s %s\n", "E-mail", "Name", "Privilege", "Enabled", "Businesses");
  LDataTableScan scan(table.c_str());
  LShortString name;
  LLongString profiles;
  for (LDataRecord& account = scan.Record(); account.IsBound(); scan.Next()) {
    account.GetString("DisplayName", "", name);
    account.GetLongString("Profiles", "", profiles);
    std::string businesses;
    for (const std::string& business : LProfileListNames(profiles.c_str()))
      businesses += (businesses.empty() ? "" : ", ") + business;
    printf("%-32s %-24s %-13s %-8s %s\n", account.Key(), name.c_str(), PrivilegeName(LWebAccountPrivilege(account)),
           account.GetInt("Enabled", 0) == 1 ? "yes" : "no", businesses.c_str());
  }
  return 0;
}

int Add(int count, const char* const* items, LTerminalQuestions& questions) {
  LWebAccountInput input;
  input.email = items[3];
  input.displayName = items[3];
  input.privilege = kLPrivUser;
  for (int i = 4; i < count; ++i) {
    const char* option = items[i];
    if (strcmp(option, "--disabled") == 0) {
      input.enabled = false;
      continue;
    }
    if (i + 1 >= count) return WebUserUsage();
    const char* value = items[++i];
    if (strcmp(option, "--name") == 0) {
      input.displayName = value;
    } else if (strcmp(option, "--business") == 0) {
      input.profiles.push_back(value);
    } else if (strcmp(option, "--privilege") == 0) {
      if (strcmp(value, "administrator") == 0) {
        input.privilege = kLPrivAdministrator;
      } else if (strcmp(value, "user") == 0) {
        input.privilege = kLPrivUser;
      } else if (strcmp(value, "viewer") == 0) {
        input.privilege = kLPrivViewer;
      } else {
        return WebUserUsage();
      }
    } else {
      return WebUserUsage();
    }
  }
  const std::vector<LWebBusiness> businesses = LListWebBusinesses();
  for (const std::string& wanted : input.profiles) {
    bool known = false;
    for (const LWebBusiness& business : businesses) known = known || business.name == wanted;
    if (!known) return Refused("there is no business named \"" + wanted + "\".");
  }
  // The address is checked before the password is asked for.
  LShortString table;
  const std::string key = LWebAccountKey(input.email.c_str());
  if (LOpenWebAccountsTable(table) && LRecordExists(table.c_str(), key.c_str())) {
    return Refused("an account with the address " + key + " exists already.");
  }
  if (!AskPassword(questions, &input.password)) return Refused(questions.Failure());
  input.passwordAgain = input.password;
  const LWebAccountOutcome outcome = LSaveWebAccount(input);
  if (!outcome.ok()) return Refused(outcome.message);
  printf("The web account %s (%s) is added.\n", outcome.key.c_str(), PrivilegeName(input.privilege));
  return 0;
}

}  // namespace

int RunWebUserCommand(int count, const char* const* items, LTerminalQuestions& questions) {
  if (count == 3 && strcmp(items[2], "list") == 0) return PrintWebUsers();
  if (count < 4) return WebUserUsage();
  const char* verb = items[2];
  if (strcmp(verb, "add") == 0) return Add(count, items, questions);
  if (count != 4) return WebUserUsage();
  const std::string key = LWebAccountKey(items[3]);
  if (strcmp(verb, "delete") == 0) {
    switch (LDeleteWebAccount(key.c_str())) {
      case LWebAccountError::kNone:
        printf("The web account %s is deleted.\n", key.c_str());
        return 0;
      case LWebAccountError::kLastAdministrator:
        return Refused("this is the last administrator account; make another account an administrator first.");
      case LWebAccountError::kNoSuchAccount:
        return Refused("there is no web account " + key + ".");
      default:
        return Refused("the web account could not be deleted.");
    }
  }
  const bool passwd = strcmp(verb, "passwd") == 0;
  const bool enable = strcmp(verb, "enable") == 0;
  if (!passwd && !enable && strcmp(verb, "disable") != 0) return WebUserUsage();
  LWebAccountInput input;
  if (!LoadInput(key, &input)) return Refused("there is no web account " + key + ".");
  if (passwd) {
    if (!AskPassword(questions, &input.password)) return Refused(questions.Failure());
    input.passwordAgain = input.password;
  } else {
    input.enabled = enable;
  }
  const LWebAccountOutcome outcome = LSaveWebAccount(input);
  if (!outcome.ok()) return Refused(outcome.message);
  printf(passwd ? "The password of %s is changed.\n" : enable ? "The web account %s is enabled.\n"
                                                             : "The web account %s is disabled.\n",
         key.c_str());
  return 0;
}

int RunWebUserCommand(int count, const char* const* items) {
  LTerminalQuestions questions;
  return RunWebUserCommand(count, items, questions);
}
