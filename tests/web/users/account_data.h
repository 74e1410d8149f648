#pragma once
// Test data of the web user tests: business names in Misc/Company and accounts saved through the
// one save operation. Header-only; asserts with GoogleTest.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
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
