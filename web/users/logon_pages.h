#pragma once
// The pages a browser user meets first and the user administration: logon (the framework form and
// the application's page), logoff, change password, lost password with its reset link, the main
// page with its tiles by privilege, the choose-business page, and the user list, user property and
// user delete pages. LRegisterWebUserPages puts them all in a page registry with their flags and
// installs the viewer check.
//
// Thread safety: page objects belong to the connection thread of their request; registration may
// run while a server serves (see LWebPageRegistry).

#include <string>

#include "web/pages/form_page.h"

class LWebPageRegistry;

// The logon form: e-mail 101, password 102, remember-me 103. A submission is checked before the
// reply's head is written, so that a new session's cookie goes out in the head (Set-Cookie only).
class LWebLogonPage : public LWebFormPage {
 public:
  explicit LWebLogonPage(LWebRequest& request);
  void Serve() override;
  bool Authenticate() override { return true; }
  void BuildForm() override;
  void WriteBody() override;
  bool OnSubmit() override;
  // True when the address and password are accepted.
  virtual bool CheckPassword(const char* email, const char* password) = 0;
  // After a good password: starts the session and chooses where the browser goes; false with
  // m_error set when the logon must fail all the same.
  virtual bool StartSession(const std::string& email, bool remember);

 protected:
  // Runs the checks of a submission (before any reply is written).
  void CheckSubmission();
  std::string m_error;
  std::string m_target;
  bool m_checked = false;
  // Set by CheckPassword when the address is over its logon limit: the seconds until it may try
  // again. The page then answers 429 instead of the form.
  int m_retryAfter = 0;
};

// The logon of the built-in page table: the address's logon limit, then the account's password.
class LWebAccountLogonPage : public LWebLogonPage {
 public:
  using LWebLogonPage::LWebLogonPage;
  bool CheckPassword(const char* email, const char* password) override;
};

// The application's logon page: the same checks for an enabled account, and the business chosen
// from the account's last one.
class LogonPage : public LWebAccountLogonPage {
 public:
  using LWebAccountLogonPage::LWebAccountLogonPage;
  bool CheckPassword(const char* email, const char* password) override;
  bool StartSession(const std::string& email, bool remember) override;
};

// Handlers of the pages (each builds its page object and serves it).
void HandleLogonPage(LWebRequest& request);
void HandleLogoff(LWebRequest& request);
void HandleAppLogoff(LWebRequest& request);
void HandleChangePassword(LWebRequest& request);
void HandleChangePasswordChanged(LWebRequest& request);
void HandleLostPassword(LWebRequest& request);
void HandleLostPasswordSent(LWebRequest& request);
void HandleResetPassword(LWebRequest& request);
void HandleMainPage(LWebRequest& request);
void HandleChooseProfile(LWebRequest& request);
void HandleUserList(LWebRequest& request);
void HandleUserProp(LWebRequest& request);
void HandleUserDelete(LWebRequest& request);
void HandleLangFileDownload(LWebRequest& request);

// "Current Company Profile:" with the session user's last chosen business.
void LWriteCurrentProfileLine(LWebRequest& request);

// Registers the pages above under their names in registry, and its viewer check.
void LRegisterWebUserPages(LWebPageRegistry& registry);
