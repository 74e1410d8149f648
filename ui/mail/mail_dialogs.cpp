// The dialogs of sending, each placed from its own table of controls (positions in points from the
// content's top left, at any backing scale).

#include "ui/mail/mail_dialogs.h"

#include <cctype>
#include <cstring>
#include <string>

#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/text/scanning.h"
#include "foundation/text/unicode.h"
#include "foundation/threads/progress_task.h"
#include "net/mail/email_settings.h"
#include "net/mail/smtp_client.h"
#include "net/oauth/oauth_tokens.h"
#include "net/web_links.h"
#include "platform/views/edit_flags.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/controls/edit_controls.h"
#include "ui/window/window.h"

namespace {

LPixelRect Px(LWindow* w, int x, int y, int width, int height) {
  const double s = w->GetBackingScaleFactor();
  return {int(x * s + 0.5), int(y * s + 0.5), int(width * s + 0.5), int(height * s + 0.5)};
}

// The row of buttons at the bottom: help at the left, Cancel and the default button at the right.
void Buttons(LWindow* w, int y, int cancelX, int okX, const char* okText) {
  LCreateHelpButton(w, 18, y);
  LCreateCancelButton(w, cancelX, y, 100);
  LCreateOKButton(w, okX, y, 100);
  LSetButtonText(w, kLCmdOK, okText);
  LCreateSeparator(w, kLSeparatorId, Px(w, 18, y - 16, okX + 100 - 18, 2));
}

void Text(LWindow* w, int id, const char* text, int x, int y, int width, int height = 21) {
  LCreateStaticText(w, id, text, Px(w, x, y, width, height));
}
void Input(LWindow* w, int id, int x, int y, int width, bool password = false) {
  LEditFlags flags;
  flags.flags[kLEditPassword] = password;
  LCreateTextInputWithFlags(w, id, flags, Px(w, x, y, width, 22));
}
void Comment(LWindow* w, int id, int x, int y, int width, int height) {
  LCreateEditView(w, id, LEditFlagsOf({kLEditViewBorder, kLEditViewVScroller}), Px(w, x, y, width, height));
}

void Tip(LWindow* w, int id, const char* text) {
  const LToolTipRow row = {id, text};
  LSetToolTips(w, &row, 1, nullptr, 0);
}

// The remember box: a null caption keeps its label, an empty one hides it.
void RememberBox(LWindow* w, int id, bool on, const char* caption) {
  LCheckBoxSetState(w, id, on);
  if (!caption) return;
  if (!*caption) {
    LShowControl(w, id, false);
  } else {
    LSetControlText(w, id, caption);
  }
}

// The rows that open the address and number prompts: the prompt (102), the field (103) and the
// remember box (104) under it, width points wide.
void AddressRows(LWindow* w, const char* prompt, const char* rememberLabel, int width) {
  Text(w, 102, prompt, 18, 14, width);
  Input(w, 103, 18, 40, width);
  LCreateCheckBox(w, 104, rememberLabel, Px(w, 18, 72, width, 21));
}

// Fills the address rows of an email prompt: the field's tip, the address (null: none) and the
// remember box.
void FillEmailAddressRows(LWindow* w, const LShortString* address, bool remember, const char* rememberCaption) {
  Tip(w, 103, "Multiple email addresses are separated with a comma");
  if (address) LSetControlText(w, 103, address->c_str());
  RememberBox(w, 104, remember, rememberCaption);
}

// The trimmed text of a control, at most 259 bytes.
void Trimmed(LWindow* w, int id, LShortString& out) {
  char buffer[LShortString::kSize] = {};
  LGetControlTextTrimmed(w, id, buffer);
  out = buffer;
}

// Reads the trimmed recipients into address (none: nothing is read); false, with the bubble tip
// at the field, when they are not a valid address list.
bool ReadAddressList(LWindow* w, int id, LShortString* address) {
  if (!address) return true;
  LShortString typed;
  Trimmed(w, id, typed);
  if (!LIsValidEmailList(typed.c_str())) {
    LShowBubbleTip(w, id, "Please enter a valid email address");
    return false;
  }
  *address = typed;
  return true;
}

void TextOf(LWindow* w, int id, LLongString& out) {
  out.Clear();
  (void)LGetControlTextLong(w, id, &out);
}

bool RunTemplate(LDialogBase& dialog, LWindow* owner, const char* title, int width, int height,
                 LDialogTemplate::LayoutCallback layout) {
  LDialogTemplate t;
  LDialogTemplate::Set(&t, title, width, height, layout, false);
  return dialog.DoModal(owner ? owner->m_view : nullptr, t);
}

// ---- E-mail address prompt.

class EmailAddressDlg : public LDialogBase {
 public:
  EmailAddressDlg(LShortString* address, bool* remember, LLongString* comment, const char* caption)
      : m_address(address), m_remember(remember), m_comment(comment), m_caption(caption) {}

  static void Layout(LWindow* w, int, int, bool) {
    AddressRows(w, "Please enter the address(es) you want to send to:", "Remember this email address", 604);
    Text(w, 106, "You may enter a comment to be included in the email:", 18, 114, 604);
    Comment(w, 107, 18, 140, 604, 102);
    Buttons(w, 268, 408, 522, "Send");
  }
  void OnCreate() override {
    FillEmailAddressRows(this, m_address, *m_remember, m_caption);
    LSetControlPrompt(this, 107, "[Optional text for email]");
  }
  bool OnOK() override {
    if (!ReadAddressList(this, 103, m_address)) return false;
    *m_remember = LCheckBoxGetState(this, 104);
    TextOf(this, 107, *m_comment);
    return true;
  }

 private:
  LShortString* m_address;
  bool* m_remember;
  LLongString* m_comment;
  const char* m_caption;
};

// ---- Fax-number prompt.

class FaxNumberDlg : public LDialogBase {
 public:
  FaxNumberDlg(LShortString* number, bool* remember, const char* caption)
      : m_number(number), m_remember(remember), m_caption(caption) {}

  static void Layout(LWindow* w, int, int, bool) {
    AddressRows(w, "Please enter the number you want to fax to:", "Remember this fax number", 444);
    Buttons(w, 114, 248, 362, "OK");
  }
  void OnCreate() override {
    LSetControlText(this, 103, m_number->c_str());
    RememberBox(this, 104, *m_remember, m_caption);
  }
  bool OnOK() override {
    LShortString typed;
    Trimmed(this, 103, typed);
    if (typed.IsEmpty()) {
      LShowBubbleTip(this, 103, "Please enter the fax number");
      return false;
    }
    for (const char* c = typed.c_str(); *c; ++c) {
      if (*c < '0' || *c > '9') {
        LShowBubbleTip(this, 103, "Please enter only numbers as the fax number.");
        return false;
      }
    }
    LShortString gateway;
    LGetSetting("Fax", "Gateway", "", &gateway);
    if (gateway.IsEmpty() && !LRunFaxSettingsDlg(this)) {
      // Without a gateway no fax can start: cancelling the settings cancels the prompt.
      EndDialog(kLCmdCancel);
      return false;
    }
    *m_number = typed;
    *m_remember = LCheckBoxGetState(this, 104);
    return true;
  }

 private:
  LShortString* m_number;
  bool* m_remember;
  const char* m_caption;
};

// ---- E-mail details.

class EmailDetailsDlg : public LDialogBase {
 public:
  EmailDetailsDlg(int mode, LShortString* address, LLongString* comment, bool remember, const char* rememberText)
      : m_mode(mode), m_address(address), m_comment(comment), m_remember(remember), m_rememberText(rememberText) {}

  static void Layout(LWindow* w, int, int, bool) {
    AddressRows(w, "Please enter the email address(es) to which you want the invoice sent:",
                "Save this email address for this customer.", 604);
    LCreateGroupBox(w, 106, "", Px(w, 18, 98, 604, 92));
    LCreateRadioButton(w, 108, "Attach invoice as a pdf to the email.", Px(w, 30, 124, 578, 21));
    LCreateRadioButton(w, 109, "Include the invoice in the body of the email.", Px(w, 30, 150, 578, 21));
    Text(w, 111, "You may enter a comment to be included with the email:", 18, 200, 604);
    Comment(w, 112, 18, 226, 604, 68);
    Buttons(w, 320, 408, 522, "Send");
  }
  void OnCreate() override {
    FillEmailAddressRows(this, m_address, m_remember, m_rememberText);
    LSetControlPrompt(this, 112, "[Optional text for email]");
    LSetButtonText(this, kLCmdOK, "Send");
    LRadioButtonSetState(this, 108, true);
    static const char* const kTexts[3][3] = {
        {"Please enter the email address(es) to which you want the invoice sent:",
         "Attach invoice as a pdf to the email.", "Include the invoice in the body of the email."},
        {"Please enter the email address(es) to which you want the payment sent:",
         "Attach payment as a pdf to the email.", "Include the payment in the body of the email."},
        {"Please enter the email address(es) to which you want the refund sent:",
         "Attach refund as a pdf to the email.", "Include the refund in the body of the email."},
    };
    const int mode = m_mode == 1 || m_mode == 2 ? m_mode : 0;
    LSetControlText(this, 102, kTexts[mode][0]);
    LSetControlText(this, 108, kTexts[mode][1]);
    LSetControlText(this, 109, kTexts[mode][2]);
  }
  bool OnOK() override {
    if (!ReadAddressList(this, 103, m_address)) return false;
    m_attachAsPdf = LRadioButtonGetState(this, 108);
    TextOf(this, 112, *m_comment);
    return true;
  }
  void OnDestroy() override {
    // Read back whatever ends the dialog.
    if (LFindControlOf(this, 104)) m_remember = LCheckBoxGetState(this, 104);
  }
  const char* HelpTopic() const {
    return m_mode == 2 ? "refundemaildetails" : m_mode == 1 ? "paymentemaildetails" : "emaildetails";
  }

  int m_mode;
  LShortString* m_address;
  LLongString* m_comment;
  bool m_remember;
  const char* m_rememberText;
  bool m_attachAsPdf = false;
};

// ---- Fax Settings.

constexpr const char* kSampleGateway = "faxgateway.example.com";

class FaxSettingsDlg : public LDialogBase {
 public:
  static void Layout(LWindow* w, int, int, bool) {
    // The explanation wraps over its lines: a read-only text view without border.
    LCreateEditView(w, 103, LEditFlagsOf({kLEditViewReadOnly}), Px(w, 18, 14, 604, 55));
    Text(w, 108, "Gateway domain (after @):", 18, 99, 294);
    Input(w, 107, 320, 97, 302);
    LShortString page;
    LGetSetting("Maker", "FaxGatewaysAddress", "", &page);
    LCreateHyperlink(w, 109, "Click here to see recommended gateways", page.c_str(), Px(w, 320, 129, 302, 17));
    Buttons(w, 177, 408, 522, "OK");
  }
  void OnCreate() override {
    LSetControlText(this, 103,
                    "To send faxes you need an electronic gateway to send direct from your PC using email protocols.  "
                    "Click on the recommended gateways link below for more information.");
    LShortString gateway;
    LGetSetting("Fax", "Gateway", "", &gateway);
    LSetControlText(this, 107, gateway.c_str());
    // Without the address of the maker's page of gateways the link is drawn off, saying why.
    LShortString page;
    LGetSetting("Maker", "FaxGatewaysAddress", "", &page);
    if (page.IsEmpty()) {
      LEnableControl(this, 109, false);
      if (LCocoaView* link = LFindControl(m_view, 109)) link->SetToolTip(kLNoWebSiteReason);
    }
  }
  bool OnOK() override {
    LShortString typed;
    Trimmed(this, 107, typed);
    if (typed.IsEmpty() || !strchr(typed.c_str(), '.')) {
      std::string tip = std::string("Enter the gateway domain. For example to send a fax to [FaxNumber]@") +
                        kSampleGateway + " enter " + kSampleGateway + " as the domain.";
      LShowBubbleTip(this, 107, tip.c_str());
      return false;
    }
    const char* domain = typed.c_str()[0] == '@' ? typed.c_str() + 1 : typed.c_str();
    return LSetCurrentUserSetting("Fax", "Gateway", domain);
  }
};

// ---- E-mail Settings.

enum {
  kMethodGroup = 101, kUseMailApp = 104, kUseSendmail = 105, kSendDirect = 106, kUseSmtp = 108,
  kHost = 110, kHostLabel = 111, kUser = 113, kUserLabel = 114, kPassword = 115, kPasswordLabel = 116,
  kUseTls = 117, kDownSend = 118, kReplyGroup = 122, kReply = 123, kReplyLabel = 124,
  kHostChanged = 9000, kHostChosen = 9001,
};

// The providers of the host list: the popular ones first, then all in order of their names.
struct LProvider {
  const char* name;
  const char* host;
};
constexpr LProvider kPopular[] = {
    {"Gmail", "smtp.gmail.com"},        {"Hotmail / Live", "smtp-mail.outlook.com"},
    {"Outlook", "smtp-mail.outlook.com"}, {"Office 365", "smtp.office365.com"},
    {"Yahoo Mail", "smtp.mail.yahoo.com"}, {"AOL Mail", "smtp.aol.com"},
    {"AT&T", "smtp.mail.att.net"},      {"Comcast", "smtp.comcast.net"},
    {"Verizon", "smtp.verizon.net"},
};
constexpr LProvider kAll[] = {
    {"1&1 IONOS", "smtp.ionos.com"},          {"AOL Mail", "smtp.aol.com"},
    {"Arcor", "mail.arcor.de"},               {"AT&T", "smtp.mail.att.net"},
    {"BigPond", "mail.bigpond.com"},          {"BT Connect", "mail.btconnect.com:25"},
    {"BT Internet", "mail.btinternet.com:25"}, {"BT Openworld", "mail.btopenworld.com:25"},
    {"Comcast", "smtp.comcast.net"},          {"Cox", "smtp.cox.net"},
    {"Free", "smtp.free.fr"},                 {"FastMail", "smtp.fastmail.com"},
    {"Gmail", "smtp.gmail.com"},              {"GMX", "mail.gmx.net"},
    {"Hotmail / Live", "smtp-mail.outlook.com"}, {"iCloud Mail", "smtp.mail.me.com"},
    {"Libero", "smtp.libero.it"},             {"Mail.com", "smtp.mail.com"},
    {"Mail.ru", "smtp.mail.ru"},              {"Naver", "smtp.naver.com"},
    {"NetEase 126", "smtp.126.com"},          {"NetEase 163", "smtp.163.com"},
    {"NTL World", "smtp.ntlworld.com"},       {"O2 Online", "smtp.o2online.de:25"},
    {"O2 UK", "smtp.o2.co.uk:25"},            {"Office 365", "smtp.office365.com"},
    {"Optus", "mail.optusnet.com.au"},        {"Orange", "smtp.orange.fr"},
    {"Outlook", "smtp-mail.outlook.com"},     {"Proton Mail Bridge", "127.0.0.1:1025"},
    {"QQ Mail", "smtp.qq.com"},               {"Rediffmail", "smtp.rediffmail.com"},
    {"Seznam", "smtp.seznam.cz"},             {"Sina", "smtp.sina.com:25"},
    {"Sky", "smtp.tools.sky.com"},            {"T-Online", "securesmtp.t-online.de"},
    {"Telstra", "mailhost.tpg.com.au"},       {"Verizon", "smtp.verizon.net"},
    {"Virgin Media", "smtp.virginmedia.com"}, {"Web.de", "smtp.web.de"},
    {"Yahoo Mail", "smtp.mail.yahoo.com"},    {"Yandex", "smtp.yandex.com"},
    {"Zoho Mail", "smtp.zoho.com"},
};

std::string EntryText(const LProvider& p) { return std::string(p.name) + " [" + p.host + "]"; }

class EmailSettingsDlg : public LDialogBase {
 public:
  static void Layout(LWindow* w, int, int, bool) {
    LCreateGroupBox(w, kMethodGroup, "Send Method", Px(w, 18, 14, 604, 292));
    LCreateRadioButton(w, kUseMailApp, "Use the desktop's mail application to send email", Px(w, 30, 40, 578, 21));
    LCreateRadioButton(w, kUseSendmail, "Use sendmail unix default script", Px(w, 30, 66, 578, 21));
    LCreateRadioButton(w, kSendDirect, "Send directly to other side (work as own SMTP server)", Px(w, 30, 92, 578, 21));
    LCreateRadioButton(w, kUseSmtp, "Use SMTP to send email directly to the mail server", Px(w, 30, 118, 578, 21));
    Text(w, kHostLabel, "SMTP Mail Host:", 54, 156, 154);
    const double s = w->GetBackingScaleFactor();
    LCreateComboBox(w, kHost, int(208 * s + 0.5), int(154 * s + 0.5), int(400 * s + 0.5));
    Text(w, kUserLabel, "User Name:", 54, 188, 146);
    Input(w, kUser, 208, 186, 240);
    Text(w, kPasswordLabel, "Password:", 54, 220, 146);
    Input(w, kPassword, 208, 218, 240, true);
    LCreateCheckBox(w, kUseTls, "Use secure connection (SSL/TLS) if available", Px(w, 54, 250, 554, 21));
    LCreateCheckBox(w, kDownSend, "If server is down, attempt to send directly", Px(w, 54, 276, 554, 21));
    LCreateGroupBox(w, kReplyGroup, "Default Reply Email", Px(w, 18, 316, 604, 62));
    Text(w, kReplyLabel, "Default reply email:", 30, 344, 170);
    Input(w, kReply, 208, 342, 400);
    Buttons(w, 388, 408, 522, "OK");
  }

  void OnCreate() override {
    LInitEmailDefaults();
    const int method = LGetEmailFlag("SendDirect", false)    ? kSendDirect
                       : LGetEmailFlag("UseSMTPHost", false) ? kUseSmtp
                       : LGetEmailFlag("UseSendMail", false) ? kUseSendmail
                                                             : kUseMailApp;
    LRadioButtonSetState(this, method, true);
    LCheckBoxSetState(this, kDownSend, LGetEmailFlag("SMTPDownSend", false));
    LComboBoxAddItem(this, kHost, "--Most Popular--");
    for (const LProvider& p : kPopular) LComboBoxAddItem(this, kHost, EntryText(p).c_str());
    LComboBoxAddSeparator(this, kHost);
    for (const LProvider& p : kAll) LComboBoxAddItem(this, kHost, EntryText(p).c_str());
    LComboBoxSetPrompt(this, kHost, "e.g., smtp.example.com");
    LSetControlPrompt(this, kReply, "e.g., office@example.com");
    LShortString value;
    LGetSetting("Email", "ReplyToEmail", "", &value);
    LSetControlText(this, kReply, value.c_str());
    LGetSetting("Email", "MailSMTPHost", "", &value);
    if (!value.IsEmpty()) {
      const std::string bracketed = std::string("[") + value.c_str() + "]";
      int chosen = -1;
      char item[LShortString::kSize];
      for (int i = 1, n = LComboBoxGetCount(this, kHost); i < n && chosen < 0; ++i) {
        if (strstr(LComboBoxGetItemText(this, kHost, i, item), bracketed.c_str())) chosen = i;
      }
      if (chosen >= 0) {
        LComboBoxSelect(this, kHost, chosen);
      } else {
        LComboBoxSetText(this, kHost, value.c_str());
      }
    }
    LGetSetting("Email", "SMTPUserName", "", &value);
    LSetControlText(this, kUser, value.c_str());
    // The stored password is never shown: the field starts empty and an empty field keeps it.
    LGetSmtpPassword(&value);
    LSetControlText(this, kPassword, "");
    if (!value.IsEmpty()) LSetControlPrompt(this, kPassword, "(unchanged)");
    value.Clear();
    LCheckBoxSetState(this, kUseTls, LGetEmailFlag("UseSSL", false));
    LComboBoxSetChangeCommand(this, kHost, kHostChanged);
    UpdateCommandStates();
  }

  void OnCommand(int command, int extraDetail) override {
    if (command == kHostChanged || command == kHostChosen) {
      if (LComboBoxGetSelection(this, kHost) > 0) {
        char text[LShortString::kSize];
        LCheckBoxSetState(this, kUseTls, !strstr(LComboBoxGetText(this, kHost, text), ":25"));
      }
      return;
    }
    LDialogBase::OnCommand(command, extraDetail);
  }

  void UpdateCommandStates() override {
    const bool smtp = LRadioButtonGetState(this, kUseSmtp);
    const bool direct = LRadioButtonGetState(this, kSendDirect);
    for (int id : {kHost, kHostLabel, kUser, kUserLabel, kPassword, kPasswordLabel, kUseTls, kDownSend}) {
      LEnableControl(this, id, smtp);
    }
    LEnableControl(this, kReply, smtp || direct);
    LEnableControl(this, kReplyLabel, smtp || direct);
  }

  bool OnOK() override {
    LShortString host, user, password, reply;
    LComboBoxGetTextTrimmed(this, kHost, host);
    if (LComboBoxGetSelection(this, kHost) != 0) {
      const char* open = strchr(host.c_str(), '[');
      if (open) {
        std::string inner(open + 1);
        const size_t close = inner.find(']');
        if (close != std::string::npos) inner.resize(close);
        host = inner.c_str();
      }
    }
    Trimmed(this, kUser, user);
    // The password keeps its blanks: they may be part of it.
    char buffer[LShortString::kSize] = {};
    LGetControlText(this, kPassword, buffer, sizeof buffer);
    password = buffer;
    memset(buffer, 0, sizeof buffer);
    if (password.IsEmpty()) LGetSmtpPassword(&password);
    Trimmed(this, kReply, reply);
    const bool smtp = LRadioButtonGetState(this, kUseSmtp);
    const bool direct = LRadioButtonGetState(this, kSendDirect);
    if (smtp || direct) {
      if (reply.IsEmpty()) {
        LShowBubbleTip(this, kReply,
                       "If you choose SMTP you must enter a valid reply-to address. Enter your email address.");
        return false;
      }
      if (!LIsValidEmailList(reply.c_str())) {
        LShowBubbleTip(this, kReply, "Please enter a valid reply-to email address.");
        return false;
      }
    }
    if (smtp) {
      if (host.IsEmpty()) {
        LShowBubbleTip(this, kHost, "If you choose SMTP you must enter an SMTP mail host. Call your ISP if you don't "
                                    "know what your SMTP mail host is.");
        return false;
      }
      if (user.IsEmpty()) {
        LShowBubbleTip(this, kUser, "If your SMTP server requires authentication, you must enter a SMTP username to "
                                    "connect to your server.");
        return false;
      }
      if (password.IsEmpty()) {
        LShowBubbleTip(this, kPassword, "If your SMTP server requires authentication, you must enter a valid SMTP "
                                        "password to connect to your server.");
        return false;
      }
      if (!LTestEmailSettingsBeforeSave(this, host.c_str(), user.c_str(), password.c_str(), reply.c_str(),
                                        LCheckBoxGetState(this, kUseTls))) {
        return false;
      }
      (void)Set("SMTPDownSend", LCheckBoxGetState(this, kDownSend));
    }
    bool saved = Set("SendDirect", direct) && Set("UseAppleMail", LRadioButtonGetState(this, kUseMailApp)) &&
                 Set("UseSendMail", LRadioButtonGetState(this, kUseSendmail)) && Set("UseSMTPHost", smtp) &&
                 LSetCurrentUserSetting("Email", "MailSMTPHost", host.c_str()) &&
                 LSetCurrentUserSetting("Email", "SMTPUserName", user.c_str()) &&
                 LSetEncipheredSetting("Email", "SMTPPassword", password.c_str()) &&
                 LSetCurrentUserSetting("Email", "ReplyToEmail", reply.c_str()) &&
                 Set("UseSSL", LCheckBoxGetState(this, kUseTls)) && Set("SetViewed", true);
    password.Clear();
    if (!saved) {
      LShowBubbleTip(this, kLCmdOK, "The settings could not be saved: the settings file cannot be written.");
      return false;
    }
    return true;
  }

 private:
  static bool Set(const char* key, bool on) { return LSetCurrentUserSetting("Email", key, on ? "1" : "0"); }
};

// The test of the account in a progress window.
class LSettingsTestTask : public LProgressTask {
 public:
  explicit LSettingsTestTask(const LSmtpTestRecord& test) : LProgressTask("Email Send Test"), m_test(test) {}
  bool Work() override {
    result = LSmtpTestSettings(this, m_test);
    return true;
  }

 private:
  LSmtpTestRecord m_test;
};

class LOAuthTask : public LProgressTask {
 public:
  explicit LOAuthTask(const char* host) : LProgressTask("Authenticating User"), m_host(host) {}
  bool Work() override {
    result = LEnsureSmtpOAuthToken(this, m_host.c_str());
    return true;
  }

 private:
  std::string m_host;
};

}  // namespace

bool LAskEmailAddress(LWindow* owner, LShortString* address, bool* remember, LLongString* comment,
                      const char* caption) {
  bool rememberAnswer = remember ? *remember : false;
  LLongString commentAnswer;
  LShortString addressAnswer;
  if (address) addressAnswer = *address;
  EmailAddressDlg dialog(address ? &addressAnswer : nullptr, &rememberAnswer, &commentAnswer, caption);
  if (!RunTemplate(dialog, owner, "Email Address", 640, 305, &EmailAddressDlg::Layout)) return false;
  if (address) *address = addressAnswer;
  if (remember) *remember = rememberAnswer;
  if (comment) comment->Assign(commentAnswer.c_str());
  return true;
}

bool LAskFaxNumber(LWindow* owner, LShortString* number, bool* remember, const char* caption) {
  LShortString numberAnswer;
  if (number) numberAnswer = *number;
  bool rememberAnswer = remember ? *remember : false;
  FaxNumberDlg dialog(&numberAnswer, &rememberAnswer, caption);
  if (!RunTemplate(dialog, owner, "Fax Number", 480, 151, &FaxNumberDlg::Layout)) return false;
  if (number) *number = numberAnswer;
  if (remember) *remember = rememberAnswer;
  return true;
}

bool AskEmailDetails(LWindow* owner, LShortString* address, bool* remember, bool* attachAsPdf, LLongString* comment,
                     const char* rememberText, int mode) {
  LShortString addressAnswer;
  if (address) addressAnswer = *address;
  LLongString commentAnswer;
  EmailDetailsDlg dialog(mode, address ? &addressAnswer : nullptr, &commentAnswer, remember ? *remember : false,
                         rememberText);
  const bool sent = RunTemplate(dialog, owner, "Email Address", 640, 357, &EmailDetailsDlg::Layout);
  if (remember) *remember = dialog.m_remember;
  if (attachAsPdf) *attachAsPdf = dialog.m_attachAsPdf;
  if (!sent) return false;
  if (address) *address = addressAnswer;
  if (comment) comment->Assign(commentAnswer.c_str());
  return true;
}

bool LRunEmailSettingsDlg(LWindow* owner) {
  EmailSettingsDlg dialog;
  return RunTemplate(dialog, owner, "Email Settings", 640, 425, &EmailSettingsDlg::Layout);
}

bool LRunFaxSettingsDlg(LWindow* owner) {
  FaxSettingsDlg dialog;
  return RunTemplate(dialog, owner, "Fax Settings", 640, 214, &FaxSettingsDlg::Layout);
}

bool LTestEmailSettingsBeforeSave(LWindow* dialog, const char* host, const char* userName, const char* password,
                                  const char* replyTo, bool useTls) {
  if (LIsOAuthSmtpHost(host) && LAuthenticateOAuthSmtpHost(dialog, host) != 0) return false;
  LShortString storedHost, storedUser, storedPassword, storedReply;
  LGetSetting("Email", "MailSMTPHost", "", &storedHost);
  LGetSetting("Email", "SMTPUserName", "", &storedUser);
  LGetSmtpPassword(&storedPassword);
  LGetSetting("Email", "ReplyToEmail", "", &storedReply);
  const bool unchanged = LGetEmailFlag("UseSMTPHost", true) && LGetEmailFlag("UseSSL", false) == useTls &&
                         strcmp(storedHost.c_str(), host) == 0 && strcmp(storedUser.c_str(), userName) == 0 &&
                         strcmp(storedPassword.c_str(), password) == 0 && strcmp(storedReply.c_str(), replyTo) == 0;
  storedPassword.Clear();
  if (unchanged) return true;
  LSmtpTestRecord test;
  test.host = host;
  test.userName = userName;
  test.password = password;
  test.from = replyTo;
  test.useTls = useTls;
  LSettingsTestTask task(test);
  task.result = 2;
  (void)LProgressTask::Run(&task, dialog ? dialog->m_view : nullptr);
  return task.result == 0;
}

int LAuthenticateOAuthSmtpHost(LWindow* owner, const char* host) {
  LOAuthTask task(host ? host : "");
  task.result = 2;
  (void)LProgressTask::Run(&task, owner ? owner->m_view : nullptr);
  return task.result;
}

void LComboBoxGetTextTrimmed(LWindow* dialog, int id, LShortString& out) {
  char text[LShortString::kSize] = {};
  LComboBoxGetText(dialog, id, text);
  out = LTrim(text);
}

int LComboBoxGetSelection(LWindow* dialog, int id) {
  if (!LFindComboBox(dialog, id)) return -1;
  char text[LShortString::kSize] = {};
  LComboBoxGetText(dialog, id, text);
  return *text ? LComboBoxFindItem(dialog, id, text) : -1;
}
