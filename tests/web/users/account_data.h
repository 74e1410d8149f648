#pragma once
// Test data of the web user tests: business names in Misc/Company and accounts saved through the
// one save operation. Header-only; asserts with GoogleTest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/support/temp_folder.h"
#include "web/users/web_accounts.h"

inline void LTestSetBusinessName(const std::string& folder, const char* name) {
  LShortString misc;
  ASSERT_TRUE(LOpenTable(misc, folder.c_str(), "Misc", "ID"));
  LDataRecord company;
  company.Get(misc.c_str(), "Company");
  company.SetString("Name", name);
  ASSERT_TRUE(company.Commit());
}

// An enabled account with password "secret1-long" (unless another is given); its key in *key.
inline void LTestMakeAccount(const std::string& email, int privilege, const std::vector<std::string>& profiles,
                             std::string* key = nullptr, const char* password = "secret1-long") {
  LWebAccountInput input;
  input.displayName = "Name of " + email;
  input.email = email;
  input.password = input.passwordAgain = password;
  input.privilege = privilege;
  input.profiles = profiles;
  LWebAccountOutcome outcome = LSaveWebAccount(input);
  ASSERT_TRUE(outcome.ok()) << outcome.message;
  if (key) *key = outcome.key;
}

// Logs the account on (password "secret1-long", as LTestMakeAccount makes it) at the service of
// base with curl, its cookies kept in jar; what the logon answered (with "[\"go\", \"main\"]" when
// accepted).
// curl with the arguments, its cookies kept in jar, the answer's head included: what it printed.
inline std::string LTestCurlWithCookies(const std::string& jar, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"curl", "-s", "-i", "--max-time", "10", "-c", jar, "-b", jar};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string out;
  LTestRun(argv, &out);
  return out;
}

inline std::string LTestCurlLogOn(const std::string& base, const std::string& jar, const std::string& email) {
  const auto curl = [&](const std::vector<std::string>& extra) { return LTestCurlWithCookies(jar, extra); };
  const std::string form = curl({base + "/logon"});
  const size_t at = form.find("name=csrftoken value='");
  if (at == std::string::npos) return form;
  const std::string token = form.substr(at + 22, form.find('\'', at + 22) - at - 22);
  std::string user;
  for (char c : email) user += c == '@' ? std::string("%40") : std::string(1, c);
  return curl({"-H", "Origin: " + base, "-d",
               "101=" + user + "&102=secret1-long&submit=++Login++&submitdef=++Login++&onok=main&oncancel=main&csrftoken=" +
                   token,
               base + "/logon"});
}
