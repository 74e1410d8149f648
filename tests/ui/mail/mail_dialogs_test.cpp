// The dialogs of sending driven in the headless backend as a user would: typed addresses and
// numbers refused with their bubble tips, the remember box's caption rules, the e-mail details'
// modes, the fax settings, and the E-mail Settings saved after the account was tried at a real
// SMTP server on loopback (aiosmtpd with STARTTLS and AUTH), which refuses a wrong password.
#include "ui/mail/mail_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/progress_task.h"
#include "net/tls_session.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/backend/headless/headless_list_peer.h"
#include "platform/views/combo_box.h"
#include "platform/views/associated_data.h"
#include "platform/views/controls.h"
#include "platform/views/window.h"
#include "tests/net/mail/mail_peers.h"
#include "tests/support/headless_fixture.h"
#include "ui/controls/choice_controls.h"
#include "ui/controls/controls.h"
#include "ui/window/window.h"

namespace {

// The dialog of the innermost modal loop.
LWindow* Modal() {
  // Null when no modal loop is running. Modal windows nest, so while one dialog has opened another
  // this gives the inner one; a step that still needs the outer dialog must have kept its pointer.
  LCocoaWindow* window = LCocoaApplication::Shared().ModalWindow();
  return window ? static_cast<LWindow*>(LWindowOfContentView(window->ContentView())) : nullptr;
}
// The id must belong to an existing control, because the result of LFindControl is used unchecked.
// The cast holds only under the headless backend, whose peers expose the text and hidden state the
// tests read.
LHeadlessViewPeer* PeerOf(LWindow* w, int id) {
  return static_cast<LHeadlessViewPeer*>(LFindControl(w->m_view, id)->Peer());
}
// Read from the platform peer, so it proves what title reached the backend and not merely what the
// dialog was given.
std::string Title(LWindow* w) {
  return static_cast<LHeadlessWindowPeer*>(w->m_platformWindow->Peer())->Title();
}

// Runs a progress task's work at once under a plain host: the progress window is another
// engineer's, and these tests need only what the task does.
class LDirectRunner : public LProgressTaskRunner {
 public:
  // Work runs synchronously, so its result is known when RunTask returns. The title is recorded
  // first, which means a task that fails still counts as a run.
  bool RunTask(LProgressTask* task, void*) override {
    titles.push_back(task->Title());
    return task->Work();
  }
  std::vector<std::string> titles;
};

// Each test runs with m_runner installed as the global progress runner, and the settings the
// dialogs may write are removed afterwards, so one test's saved account or gateway does not decide
// what the next one sees.
class MailDialogsTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    LSetProgressTaskRunner(&m_runner);
  }
  void TearDown() override {
    // The global runner points into this fixture, so it is taken back before the fixture is
    // destroyed.
    LSetProgressTaskRunner(nullptr);
    for (const char* key : {"UseAppleMail", "UseSendMail", "UseSMTPHost", "MailSMTPHost", "SMTPUserName",
                            "ReplyToEmail", "UseSSL", "SMTPDownSend", "DefaultsSet", "SendDirect", "SetViewed"}) {
      (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Email", key);
    }
    (void)LDeleteSettingAndShadow("Email", "SMTPPassword");
    (void)LDeleteSettingForUser(LSettingsUser::kCurrent, "Fax", "Gateway");
    HeadlessTest::TearDown();
  }
  // Types text into a control (replacing what it shows), then presses the default button; the
  // bubble tip shown afterwards ("" when the dialog closed).
  static std::string TypeAndOk(LWindow* w, int id, const char* text) {
    // The text is replaced whole, so several refused entries can be tried in a row on the same
    // open dialog. IsOpen is asked after the command was handled, and only an open dialog is asked
    // for its tip.
    LSetControlText(w, id, text);
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    return w->IsOpen() ? w->BubbleTipText() : "";
  }
  LDirectRunner m_runner;
};

TEST_F(MailDialogsTest, TheAddressPromptTakesOnlyAValidListAndHandsBackTheComment) {
  LShortString address("ann@example.com");
  bool remember = true;
  LLongString comment;
  std::vector<std::string> tips;
  // The step is queued before the dialog exists and runs inside the modal loop that
  // LAskEmailAddress enters below. That is why the window is looked up within the lambda, and why
  // the captured variables may be checked once the call has returned.
  Backend()->ScriptModalStep([&] {
    LWindow* w = Modal();
    ASSERT_TRUE(w);
    EXPECT_EQ(Title(w), "Email Address");
    EXPECT_EQ(PeerOf(w, 103)->Text(), "ann@example.com");
    EXPECT_EQ(PeerOf(w, 104)->Text(), "Save this as email address for Ann");
    EXPECT_EQ(PeerOf(w, kLCmdOK)->Text(), "Send");
    // A trailing comma, a line break that would smuggle in a Bcc header, and a doubled @ must all
    // get the same tip, which is why the expected list further down is three copies of one text.
    for (const char* typed : {"ann@example.com,", "ann@example.com\r\nBcc: x@example.com", "ann@@example.com"}) {
      tips.push_back(TypeAndOk(w, 103, typed));
    }
    // Typed with CR LF, but handed back with a bare LF in the comment.
    LSetControlText(w, 107, "Line one\r\nLine two");
    LCheckBoxSetState(w, 104, false);
    // The blanks around the list are trimmed while the one after the comma stays. The empty result
    // means the dialog accepted the text and closed.
    EXPECT_EQ(TypeAndOk(w, 103, "  ann@example.com, bob@example.com "), "");
  });
  ASSERT_TRUE(LAskEmailAddress(nullptr, &address, &remember, &comment, "Save this as email address for Ann"));
  EXPECT_EQ(tips, std::vector<std::string>(3, "Please enter a valid email address"));
  EXPECT_STREQ(address.c_str(), "ann@example.com, bob@example.com");
  EXPECT_FALSE(remember);
  EXPECT_STREQ(comment.c_str(), "Line one\nLine two");

  // An empty caption hides the box; Cancel keeps the caller's values.
  Backend()->ScriptModalStep([&] {
    LWindow* w = Modal();
    EXPECT_TRUE(PeerOf(w, 104)->Hidden());
    // Changed before cancelling, so that the old address found afterwards proves the typed one was
    // dropped.
    LSetControlText(w, 103, "changed@example.com");
    LHeadlessDriver::ChooseCommand(w, kLCmdCancel);
  });
  // The first run left this false; it is set again so that the value after Cancel can be told from
  // that result.
  remember = true;
  EXPECT_FALSE(LAskEmailAddress(nullptr, &address, &remember, &comment, ""));
  EXPECT_STREQ(address.c_str(), "ann@example.com, bob@example.com");
  EXPECT_TRUE(remember);
}

TEST_F(MailDialogsTest, TheFaxPromptTakesDigitsOnlyAndAsksForAGatewayFirst) {
  LShortString number("0113 200");
  bool remember = true;
  std::vector<std::string> tips;
  bool settingsShown = false;
  Backend()->ScriptModalStep([&] {
    LWindow* w = Modal();
    EXPECT_EQ(Title(w), "Fax Number");
    // Only the empty entry gets the message asking for a number. A space, a plus sign, a hyphen
    // and the letter O in place of a zero all get the digits-only message, which makes five tips
    // in all.
    for (const char* typed : {"", "0113 200", "+44113", "011-32", "01132OO"}) tips.push_back(TypeAndOk(w, 103, typed));
    // No gateway yet: the fax settings come first, and cancelling them cancels the prompt.
    Backend()->ScriptModalStep([&] {
      // The settings run in a loop nested in the prompt's, so Modal() now gives them while w still
      // names the prompt.
      LWindow* settings = Modal();
      EXPECT_EQ(Title(settings), "Fax Settings");
      settingsShown = true;
      LHeadlessDriver::ChooseCommand(settings, kLCmdCancel);
    });
    (void)TypeAndOk(w, 103, "01132000");
  });
  // False although the last number typed was valid: the cancelled settings left no gateway, and
  // the caller's number keeps its old text with the space.
  EXPECT_FALSE(LAskFaxNumber(nullptr, &number, &remember, nullptr));
  EXPECT_TRUE(settingsShown);
  EXPECT_EQ(tips, (std::vector<std::string>{"Please enter the fax number", "Please enter only numbers as the fax number.",
                                            "Please enter only numbers as the fax number.",
                                            "Please enter only numbers as the fax number.",
                                            "Please enter only numbers as the fax number."}));
  EXPECT_STREQ(number.c_str(), "0113 200");

  // With a gateway saved in the settings on the way, the number is taken.
  Backend()->ScriptModalStep([&] {
    LWindow* w = Modal();
    // Must be queued before the number is confirmed below, because that OK opens the settings and
    // does not return until they have closed.
    Backend()->ScriptModalStep([&] {
      LWindow* settings = Modal();
      std::vector<std::string> refused;
      // An empty domain and one without a dot are both refused with the same example text.
      for (const char* typed : {"", "faxhost"}) refused.push_back(TypeAndOk(settings, 107, typed));
      EXPECT_EQ(refused, std::vector<std::string>(2, "Enter the gateway domain. For example to send a fax to "
                                                     "[FaxNumber]@faxgateway.example.com enter "
                                                     "faxgateway.example.com as the domain."));
      // The blanks and the leading @ are stripped, so \" @fax.example \" is stored as
      // \"fax.example\".
      EXPECT_EQ(TypeAndOk(settings, 107, " @fax.example "), "");
    });
    (void)TypeAndOk(w, 103, " 01132000 ");
  });
  ASSERT_TRUE(LAskFaxNumber(nullptr, &number, &remember, "Save as customer fax number"));
  // Blanks at the ends are trimmed before the digits are checked, unlike the blank inside \"0113
  // 200\", which was refused.
  EXPECT_STREQ(number.c_str(), "01132000");
  LShortString gateway;
  LGetSetting("Fax", "Gateway", "", &gateway);
  EXPECT_STREQ(gateway.c_str(), "fax.example");
}

TEST_F(MailDialogsTest, TheEmailDetailsShowTheirModeAndReadBackTheChoices) {
  // The mode chooses the noun in both texts: 0 invoice, 1 payment, 2 refund.
  struct Case {
    int mode;
    const char* prompt;
    const char* pdf;
  } cases[] = {
      {0, "Please enter the email address(es) to which you want the invoice sent:", "Attach invoice as a pdf to the email."},
      {1, "Please enter the email address(es) to which you want the payment sent:", "Attach payment as a pdf to the email."},
      {2, "Please enter the email address(es) to which you want the refund sent:", "Attach refund as a pdf to the email."},
  };
  for (const Case& c : cases) {
    LShortString address("ann@example.com");
    bool remember = true, attach = true;
    LLongString comment;
    Backend()->ScriptModalStep([&] {
      LWindow* w = Modal();
      EXPECT_EQ(PeerOf(w, 102)->Text(), c.prompt);
      EXPECT_EQ(PeerOf(w, 108)->Text(), c.pdf);
      EXPECT_TRUE(LRadioButtonGetState(w, 108));
      // Selecting the other radio button of the pair clears 108, which is what brings attach back
      // as false.
      LRadioButtonSetState(w, 109, true);
      LCheckBoxSetState(w, 104, false);
      LSetControlText(w, 103, "changed@example.com");
      // Mode 2 also serves as the cancelled case. There the address must stay as it was, while the
      // two flags still come back changed.
      LHeadlessDriver::ChooseCommand(w, c.mode == 2 ? kLCmdCancel : kLCmdOK);
    });
    const bool sent = AskEmailDetails(nullptr, &address, &remember, &attach, &comment, nullptr, c.mode);
    EXPECT_EQ(sent, c.mode != 2);
    EXPECT_FALSE(remember) << c.mode;  // copied back whatever ended the dialog
    EXPECT_FALSE(attach) << c.mode;
    EXPECT_STREQ(address.c_str(), c.mode == 2 ? "ann@example.com" : "changed@example.com");
  }
}

TEST_F(MailDialogsTest, EmailSettingsAreSavedOnlyAfterTheAccountWasTriedAtTheServer) {
  const std::string home = LTestHome();
  const std::string certs = home + "/dlg-certs", srv = home + "/dlg-srv";
  mkdir(certs.c_str(), 0700);
  mkdir(srv.c_str(), 0700);
  ASSERT_TRUE(LTestMakeCertificates(certs));
  // The server's certificate comes from the authority generated just above, which the client has
  // to trust before the dialog connects, or the STARTTLS handshake would be refused.
  ASSERT_TRUE(LTlsSetExtraTrustFile((certs + "/ca.pem").c_str()));
  LTestSmtpServer server;
  ASSERT_TRUE(server.Start(srv, {"--starttls", certs + "/good.pem", certs + "/good.key", "--auth", "office:right"}));
  // The port is known only once the server has started, so the host text is built after Start.
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  ASSERT_TRUE(LSetCurrentUserSetting("Email", "DefaultsSet", "1"));

  std::vector<std::string> tips;
  Backend()->ScriptModalStep([&] {
    LWindow* w = Modal();
    EXPECT_EQ(Title(w), "Email Settings");
    EXPECT_EQ(PeerOf(w, 104)->Text(), "Use the desktop's mail application to send email");
    EXPECT_TRUE(LRadioButtonGetState(w, 104));
    EXPECT_FALSE(LIsControlEnabled(w, 110));
    // Choosing a provider sets the secure connection box from its port.
    EXPECT_TRUE(LHeadlessDriver::ClickControl(w, 108));
    LHeadlessDriver::Settle();
    EXPECT_TRUE(LRadioButtonGetState(w, 108));
    EXPECT_TRUE(LIsControlEnabled(w, 113));
    EXPECT_TRUE(LIsControlEnabled(w, 110));
    auto* hosts = static_cast<LHeadlessChoicePeer*>(LFindComboBox(w, 110)->ChoicePeer());
    const auto& shown = hosts->Entries();
    // Found by its text, since its place in the list is not fixed here. Its port 25 clears the
    // secure box, while Gmail, listed without a port, sets it again.
    const auto bt = std::find(shown.begin(), shown.end(), "BT Connect [mail.btconnect.com:25]");
    ASSERT_NE(bt, shown.end());
    hosts->Choose(static_cast<int>(bt - shown.begin()));
    LHeadlessDriver::Settle();
    EXPECT_EQ(hosts->Text(), "BT Connect [mail.btconnect.com:25]");
    EXPECT_FALSE(LCheckBoxGetState(w, 117));
    hosts->Choose(1);
    LHeadlessDriver::Settle();
    EXPECT_EQ(hosts->Text(), "Gmail [smtp.gmail.com]");
    EXPECT_TRUE(LCheckBoxGetState(w, 117));
    // The refusals in the order of the form.
    LComboBoxSetText(w, 110, "");
    // Each entry mends what the previous one was refused for, so the next check in the form is
    // reached: address missing, address malformed, host missing, user name missing, password
    // missing.
    tips.push_back(TypeAndOk(w, 123, ""));
    tips.push_back(TypeAndOk(w, 123, "office@"));
    tips.push_back(TypeAndOk(w, 123, "office@harbour.example"));
    LComboBoxSetText(w, 110, host.c_str());
    tips.push_back(TypeAndOk(w, 113, ""));
    tips.push_back(TypeAndOk(w, 113, "office"));
    // A wrong password is refused by the server: the dialog stays open with nothing saved.
    LSetControlText(w, 115, "wrong");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
    EXPECT_TRUE(w->IsOpen());
    LShortString saved;
    // The user name was already typed when the server refused the login, so finding it empty in
    // the settings shows that nothing was written before the test succeeded.
    LGetSetting("Email", "SMTPUserName", "", &saved);
    EXPECT_TRUE(saved.IsEmpty());
    LSetControlText(w, 115, "right");
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
  });
  ASSERT_TRUE(LRunEmailSettingsDlg(nullptr));
  EXPECT_EQ(tips, (std::vector<std::string>{
                      "If you choose SMTP you must enter a valid reply-to address. Enter your email address.",
                      "Please enter a valid reply-to email address.",
                      "If you choose SMTP you must enter an SMTP mail host. Call your ISP if you don't know what your "
                      "SMTP mail host is.",
                      "If your SMTP server requires authentication, you must enter a SMTP username to connect to "
                      "your server.",
                      "If your SMTP server requires authentication, you must enter a valid SMTP password to connect "
                      "to your server."}));
  // One run for the wrong password and one for the right one. The five refusals of the form never
  // started the task.
  EXPECT_EQ(m_runner.titles, (std::vector<std::string>{"Email Send Test", "Email Send Test"}));
  const std::string commands = server.Commands();
  // The server logs whether the connection was encrypted at the login, so this shows the
  // credentials were offered after STARTTLS.
  EXPECT_NE(std::string::npos, commands.find("AUTH-ATTEMPT LOGIN tls=True")) << commands;
  LShortString value;
  LGetSetting("Email", "MailSMTPHost", "", &value);
  EXPECT_EQ(host, value.c_str());
  LGetSetting("Email", "UseSMTPHost", "", &value);
  EXPECT_STREQ(value.c_str(), "1");
  // The plain read must find nothing, and the enciphered read after it must give the password
  // back; together they show in which form it was stored.
  LGetSetting("Email", "SMTPPassword", "", &value);
  EXPECT_TRUE(value.IsEmpty()) << "the password is stored only enciphered";
  LGetEncipheredSetting("Email", "SMTPPassword", &value);
  EXPECT_STREQ(value.c_str(), "right");

  // Saved again unchanged: no second test.
  Backend()->ScriptModalStep([&] {
    LWindow* w = Modal();
    EXPECT_TRUE(LRadioButtonGetState(w, 108));
    EXPECT_EQ(PeerOf(w, 113)->Text(), "office");
    EXPECT_EQ(PeerOf(w, 115)->Text(), "");  // the stored password is never shown; empty keeps it
    LHeadlessDriver::ChooseCommand(w, kLCmdOK);
  });
  ASSERT_TRUE(LRunEmailSettingsDlg(nullptr));
  // The runner collects titles over both dialogs, so a third one here would mean that the account
  // had been tried again.
  EXPECT_EQ(m_runner.titles.size(), 2u);
}

}  // namespace
