// The settings pages without a window: every page's fields written and read back through their
// stored places, the refusals (nothing stored), a field another process changed, the currency
// digits with the amounts in one step, web access's TLS, port and certificate checks, and the
// write-only password.
#include "options/settings_pages.h"

#include "business/context/company_logo_files.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "business/context/settings_records.h"
#include "foundation/settings/enciphered_setting.h"
#include "foundation/settings/settings_store.h"
#include "foundation/threads/wait_handler.h"
#include "tests/business/documents/documents_fixture.h"
#include "tests/support/image_peers.h"
#include "tests/support/net_peers.h"

namespace {

// Checks the settings pages by saving fields as a user would type them and then looking at the
// stored places directly. Set reads a page, normalises the typed fields and saves them at once, so
// what it passes as shown is always fresh; tests that need a stale page or a waiter call
// LSaveSettingsPage themselves. Shown gives a field as the page displays it, while Setting reads
// the per-user settings, which lie outside the business's Misc records. Refusal tests take a copy
// of the stored state first and compare it afterwards.
class SettingsPagesTest : public LDocumentsTest {
 protected:
  const LSettingsPageRow& Page(const char* name) {
    const LSettingsPageRow* page = LFindSettingsPage(name);
    EXPECT_NE(page, nullptr) << name;
    return *page;
  }
  // Sets fields of a page as the terminal does (typed texts normalised), from what it shows now.
  LOperationOutcome Set(const char* pageName, std::initializer_list<std::pair<const char*, const char*>> fields,
                        bool administrator = true) {
    const LSettingsPageRow& page = Page(pageName);
    LSettingValues shown, values;
    // Read immediately before the save, so the check for changes by another process finds no
    // difference here.
    LReadSettingsPage(m_profile, page, shown);
    for (const auto& [name, typed] : fields) {
      const LSettingsField* field = LFindSettingsField(page, name);
      EXPECT_NE(field, nullptr) << name;
      if (!field) continue;
      std::string value, message;
      EXPECT_TRUE(LNormalizeSettingValue(*field, typed, &value, &message)) << message;
      // Only the named fields enter values; the save treats the rest of the page as untouched.
      values.Set(field->name, value);
    }
    LSettingsContext context;
    // Decides whether the user access fields may change. It defaults to true so that other tests
    // do not meet that refusal.
    context.administrator = administrator;
    return LSaveSettingsPage(m_profile, page, shown, values, context);
  }
  std::string Shown(const char* page, const char* field) {
    LSettingValues values;
    LReadSettingsPage(m_profile, Page(page), values);
    return values.Get(field);
  }
  std::string Setting(const char* section, const char* key) {
    LShortString value;
    (void)LGetSetting(section, key, "<none>", &value);
    return value.c_str();
  }
};

// Each row: a field set as typed, the text the page shows afterwards, and where it is stored.
TEST_F(SettingsPagesTest, EveryPageStoresItsFieldsWhereTheSheetAndTheServiceReadThem) {
  struct Case {
    const char* page;
    const char* field;
    const char* typed;
    // Differs from typed where normalising picks a code or tidies the text: "Ireland" becomes
    // "IE", "012345678" loses its leading zero, and a date format becomes the number of its
    // choice.
    const char* shown;
    const char* record;  // Misc record, or "@Section" for a per-user setting
    const char* key;
    // May differ from shown as well. Amounts are kept in the smallest currency unit, so 12.50 is
    // 1250 at two digits, and summaries is inverted: "no" is stored as "1" in IsInfoBlockHidden.
    const char* stored;
  } cases[] = {
      {"business", "name", "Acme Ltd", "Acme Ltd", "Company", "Name", "Acme Ltd"},
      {"business", "number", "IE1234567T", "IE1234567T", "Company", "Number", "IE1234567T"},
      {"business", "address", "1 Main St\nDublin", "1 Main St\nDublin", "Company", "Address", "1 Main St\nDublin"},
      {"business", "type", "Service", "1", "Invoice", "QuantityColumnTitle", "Hrs"},
      {"accounting", "fiscalyearend", "04-05", "04-05", "Company", "FiscalYearEndDay", "5"},
      {"accounting", "negative", "Parentheses", "1", "Options", "UseParenthesesForNegative", "1"},
      {"accounting", "invoice.prefix", "INV-", "INV-", "Invoice", "NumberPrefix", "INV-"},
      {"accounting", "invoice.number", "012345678", "12345678", "Invoice", "Number", "12345678"},
      {"accounting", "journal.number", "500", "500", "Options", "RefNumberGenJournal", "500"},
      {"regional", "country", "de", "DE", "Options", "CountryCode", "DE"},
      {"regional", "country", "Ireland", "IE", "Options", "CountryCode", "IE"},
      {"regional", "currencysymbol", " € ", "€", "Options", "CurrencySymbol", "€"},
      {"regional", "dateformat", "26.07.00", "16", "Options", "PrintedDateSeparator", "."},
      {"tax", "inclusive", "yes", "1", "Tax", "TaxInclusive", "1"},
      {"tax", "ratecolumnshows", "Name", "1", "Options", "DisplayRowTaxName", "1"},
      {"tax", "vatperiod", "Monthly", "1", "Company", "MonthlyVatReporting", "1"},
      {"inventory", "warn", "on", "1", "Options", "WarnAboutQty", "1"},
      {"statements", "minimum", "12.50", "€12.50", "Company", "AutoStatementMin", "1250"},
      {"statements", "openingtitle", "Brought forward:", "Brought forward:", "Statement",
       "StatementOpeningBalanceTitle", "Brought forward:"},
      {"statements", "commentalign", "Right", "2", "Statement", "CommentsAlign", "2"},
      {"other", "summaries", "no", "0", "Options", "IsInfoBlockHidden", "1"},
      {"other", "csv", "Excel", "1", "Options", "CSVBOMIncluded", "1"},
      {"other", "allowedusers", "  ann bob\t", "ann bob", "Options", "AllowedUsersList", "ann bob"},
      {"email", "method", "SMTP", "3", "@Email", "UseSMTPHost", "1"},
      {"email", "replyto", "office@example.com", "office@example.com", "@Email", "ReplyToEmail", "office@example.com"},
      {"webaccess", "localmode", "2", "2", "@Routing", "LocalAddressMode", "2"},
  };
  // The rows build on each other in one business: the minimum is shown as "€12.50" because the
  // currencysymbol row ran before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + "." + c.field);
    // SMTP is refused without a host, so the host is stored by a save of its own and the row
    // itself can then send the method alone.
    if (std::string(c.page) == "email" && std::string(c.field) == "method") {
      ASSERT_TRUE(Set("email", {{"replyto", "office@example.com"}, {"host", "smtp.example.com"}}).IsSaved());
    }
    const LOperationOutcome outcome = Set(c.page, {{c.field, c.typed}});
    ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
    EXPECT_EQ(Shown(c.page, c.field), c.shown);
    if (c.record[0] == '@') {
      // The + 1 skips the '@' that marks a per-user section.
      EXPECT_EQ(Setting(c.record + 1, c.key), c.stored);
    } else {
      LDataRecord record;
      LShortString misc;
      // The record is loaded from the table and not through the page. A page that wrote and read
      // the same wrong place would pass the check of the shown text but fail here.
      ASSERT_TRUE(LOpenMiscTable(m_profile, misc));
      ASSERT_TRUE(record.Load(misc.c_str(), c.record));
      LLongString text;
      record.GetLongString(c.key, "<none>", text);
      EXPECT_EQ(std::string(text.c_str()), c.stored);
    }
  }
  // A page saves only what changed: the business type left as it was keeps the titles.
  ASSERT_TRUE(Set("business", {{"name", "Acme Trading"}}).IsSaved());
  // "Hrs" was written by the type row of the table, since the business type is stored through the
  // titles it sets.
  EXPECT_EQ(Text("Misc", "Invoice", "QuantityColumnTitle"), "Hrs");
}

TEST_F(SettingsPagesTest, ABadValueIsRefusedAtItsControlAndNothingOfThePageIsStored) {
  // Gives the business a valid name, so the row with the blank one tries to replace something.
  ASSERT_TRUE(Set("business", {{"name", "Acme"}}).IsSaved());
  struct Case {
    const char* page;
    // A row fills in whatever other checks ask for, so that the intended one is reached: port
    // 70000 is sent with sync, an access code and a server. The name row puts a good number beside
    // the blank name to show that neither is stored.
    std::vector<std::pair<const char*, const char*>> fields;
    // The number fields of the accounting page share control 10010, because they sit in one
    // column; the row in the message tells them apart, 2 for quote.number and 12 for
    // journal.number.
    int control;
    const char* message;
  } cases[] = {
      {"business", {{"number", "IE9"}, {"name", "  "}}, 10007, "Please enter your business name."},
      {"business", {{"number", "IE\x01"}}, 10009, "The text may not hold control characters."},
      {"business", {{"logo", "/nowhere/logo.png"}}, 10015, "The logo image file does not exist."},
      {"accounting", {{"invoice.prefix", "X"}, {"quote.number", "12a"}}, 10010,
       "Enter a positive whole number in the 'Number' column. Error at Row: 2."},
      {"accounting", {{"journal.number", "1234567890"}}, 10010,
       "Please enter smaller positive whole number in the 'Number' column. Error at Row: 12."},
      {"accounting", {{"fiscalyearend", "02-30"}}, 10001, "Please enter the fiscal year end as month-day"},
      {"regional", {{"decimalsymbol", ""}, {"thousandssymbol", "."}}, 10013,
       "Decimal and Thousands symbols should be different."},
      {"inventory", {{"sync", "yes"}, {"authcode", "k"}, {"server", "10.0.0.2"}, {"port", "70000"}}, 10009,
       "Please enter a valid port number used by the master program to accept web connections."},
      {"inventory", {{"sync", "yes"}, {"server", "10.0.0.2"}}, 10005,
       "Please enter an Access Authentication Code for connecting to Pellmorrow or Ombrevale."},
      {"statements", {{"minimum", "-1.00"}}, 10004, "Amount couldn't be negative."},
      {"statements", {{"minimum", "ten"}}, 10004, "Please enter a valid amount."},
      {"other", {{"paymentmethods", "   "}}, 10016, "Please enter payment methods separated by commas"},
      {"email", {{"replyto", "not an address"}}, 7, "Please enter a valid reply-to email address."},
      {"email", {{"method", "SMTP"}, {"replyto", "a@example.com"}, {"host", ""}}, 2,
       "If you choose SMTP you must enter an SMTP mail host."},
      {"webaccess", {{"port", "0"}}, 102, "Please enter a number from 1 to 65535."},
  };
  // The whole bytes of both files are kept, so a change to any field in them would show, not only
  // to the one a row names.
  const std::string before = LTestReadFile(m_business + "/Misc/Options.dat") + LTestReadFile(m_business + "/Misc/Company.dat");
  // The reply-to address is a per-user setting and not in those files, so it is kept separately.
  const std::string replyTo = Setting("Email", "ReplyToEmail");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page + std::string(" ") + c.message);
    const LSettingsPageRow& page = Page(c.page);
    LSettingValues shown, values;
    LReadSettingsPage(m_profile, page, shown);
    for (const auto& [name, typed] : c.fields) {
      std::string value, message;
      // Even the bad values must get through normalising; otherwise the row would never reach the
      // checks of the save.
      ASSERT_TRUE(LNormalizeSettingValue(*LFindSettingsField(page, name), typed, &value, &message));
      values.Set(name, value);
    }
    LSettingsContext context;
    const LOperationOutcome outcome = LSaveSettingsPage(m_profile, page, shown, values, context);
    ASSERT_FALSE(outcome.IsSaved());
    EXPECT_EQ(outcome.control, c.control);
    // Looked for as a part of the message, since the table may give only its beginning.
    EXPECT_NE(std::string(outcome.message.c_str()).find(c.message), std::string::npos) << outcome.message.c_str();
  }
  EXPECT_EQ(LTestReadFile(m_business + "/Misc/Options.dat") + LTestReadFile(m_business + "/Misc/Company.dat"), before);
  EXPECT_EQ(Setting("Email", "ReplyToEmail"), replyTo);
}

TEST_F(SettingsPagesTest, AFieldAnotherProcessChangedSinceThePageWasReadIsRefusedByName) {
  const LSettingsPageRow& page = Page("business");
  LSettingValues shown, values;
  // Read once and kept for both saves below, like a page left open while another process writes.
  LReadSettingsPage(m_profile, page, shown);
  // Goes round the page, so shown still has the earlier number while the record has GB1. The save
  // can notice the clash only by comparing the two.
  ASSERT_TRUE(LChangeMiscRecord(m_profile, "Company", [](LDataRecord& r) { r.SetString("Number", "GB1"); }));
  values.Set("number", "IE2");
  LSettingsContext context;
  const LOperationOutcome clash = LSaveSettingsPage(m_profile, page, shown, values, context);
  ASSERT_FALSE(clash.IsSaved());
  // The message uses the label the user sees on the page, not the internal field name "number".
  EXPECT_NE(std::string(clash.message.c_str()).find("Registered number"), std::string::npos);
  EXPECT_EQ(Text("Misc", "Company", "Number"), "GB1");
  // A field the page did not change takes no part: the other process's number stays.
  LSettingValues other;
  other.Set("name", "Acme");
  // shown is still out of date for the number, but other holds only the name, so the difference is
  // no reason to refuse.
  ASSERT_TRUE(LSaveSettingsPage(m_profile, page, shown, other, context).IsSaved());
  EXPECT_EQ(Text("Misc", "Company", "Number"), "GB1");
}

TEST_F(SettingsPagesTest, TheLogoIsTheBusinesssOwnCopyAndSettingOneDeletesOnlyTheCopyItReplaced) {
  LShortString images;
  ASSERT_TRUE(LCompanyLogoFolder(images));
  (void)mkdir(images.c_str(), 0700);
  // The path of the business's own copy without its extension, which follows the chosen picture.
  const std::string own = std::string(images.c_str()) + "/Logo-" + m_name;
  // The user's files: outside the Images folder, one in it, and another business's copy there.
  const std::string picked = m_business + "/picked-logo.png", second = m_business + "/second-logo.jpg";
  const std::string inImages = std::string(images.c_str()) + "/" + m_name + "-banner.png";
  // The name begins with the whole of own, so deleting by prefix instead of by exact path would
  // take this file too.
  const std::string otherCopy = std::string(images.c_str()) + "/Logo-" + m_name + "-other.png";
  // Real pictures, each of its own colour, so that every copy is known by its bytes.
  ASSERT_TRUE(LTestMagick({"-size", "4x4", "xc:red", picked}));
  // A different extension from the first picture, so that choosing it leaves an old copy under
  // another name to be deleted.
  ASSERT_TRUE(LTestMagick({"-size", "4x4", "xc:blue", second}));
  ASSERT_TRUE(LTestMagick({"-size", "4x4", "xc:green", inImages}));
  ASSERT_TRUE(LTestMagick({"-size", "4x4", "xc:white", otherCopy}));
  // Read before the first step, while the files are certainly untouched.
  const std::string first = LTestReadFile(picked), secondBytes = LTestReadFile(second),
                    banner = LTestReadFile(inImages), others = LTestReadFile(otherCopy);
  struct Step {
    std::string chosen;
    std::string stored;  // LogoJpeg afterwards
    const std::string* content;  // the bytes of the copy; null for none
  } steps[] = {
      {picked, own + ".png", &first},
      {second, own + ".jpg", &secondBytes},  // the .png copy goes
      {inImages, own + ".png", &banner},     // a file of the folder is copied, not taken over
      {otherCopy, own + ".png", &others},
      {own + ".png", own + ".png", &others},  // its own copy chosen again
      {"", "", nullptr},
  };
  // Each step starts from the copy the previous one left, so the order of the table matters: .png,
  // then .jpg, then .png again. Choosing the own copy again must neither delete it nor empty it,
  // although source and target are the same file.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.chosen);
    ASSERT_TRUE(Set("business", {{"logo", step.chosen.c_str()}}).IsSaved());
    EXPECT_EQ(Text("Misc", "Company", "LogoJpeg"), step.stored);
    // A flag stored beside the path; the two have to change together when a logo is set or
    // removed.
    EXPECT_EQ(Text("Misc", "Company", "LogoImage"), step.content ? "1" : "0");
    if (step.content) {
      // Equal bytes mean that the picture is copied as it is and not encoded anew.
      EXPECT_EQ(LTestReadFile(step.stored), *step.content);
    }
    // Nothing but the business's own copy of the other extension is ever gone.
    EXPECT_EQ(LTestReadFile(picked), first);
    EXPECT_EQ(LTestReadFile(second), secondBytes);
    EXPECT_EQ(LTestReadFile(inImages), banner);
    EXPECT_EQ(LTestReadFile(otherCopy), others);
    // The .jpg copy may exist only after the step that stored it; the next step has to remove it.
    EXPECT_EQ(LTestExists(own + ".jpg"), step.stored == own + ".jpg");
  }
  // The last step cleared the logo, which deletes the own copy as well as the stored path.
  EXPECT_FALSE(LTestExists(own + ".png"));
  // A stored path that is not the business's copy (written by something else) is never deleted.
  for (const std::string& stored : {picked, inImages, otherCopy}) {
    // Puts a foreign path where the own copy's path normally is. The two saves below then replace
    // it and clear it, the two occasions on which an old copy is deleted.
    ASSERT_TRUE(LChangeMiscRecord(m_profile, "Company", [&](LDataRecord& r) { r.SetString("LogoJpeg", stored); }));
    ASSERT_TRUE(Set("business", {{"logo", second.c_str()}}).IsSaved());
    ASSERT_TRUE(Set("business", {{"logo", ""}}).IsSaved());
  }
  EXPECT_EQ(LTestReadFile(picked), first);
  EXPECT_EQ(LTestReadFile(inImages), banner);
  EXPECT_EQ(LTestReadFile(otherCopy), others);
  EXPECT_FALSE(LTestExists(own + ".jpg"));
  // These two were put into the Images folder, which is not the test's alone, so the test removes
  // them itself.
  for (const std::string& path : {inImages, otherCopy}) (void)unlink(path.c_str());
}

// A valid PNG of 10,000 x 10,000 pixels (100 megapixels) in a few kilobytes.
constexpr const char kHugePng[] =
    "import sys, struct, zlib\n"
    "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
    "row = b'\\0' * 1251\n"
    "head = chunk(b'IHDR', struct.pack('>IIBBBBB', 10000, 10000, 1, 0, 0, 0, 0))\n"
    "body = chunk(b'IDAT', zlib.compress(row * 10000, 9)) + chunk(b'IEND', b'')\n"
    "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + head + body)\n";

TEST_F(SettingsPagesTest, ALogoThatIsNoPictureOrTooLargeIsRefusedAtItsFieldAndTheOldOneKept) {
  const std::string good = m_business + "/good.png", broken = m_business + "/broken.png",
                    huge = m_business + "/huge.png";
  ASSERT_TRUE(LTestMagick({"-size", "40x20", "xc:navy", good}));
  // The eight bytes are the correct PNG signature, so a check that looked no further than the
  // start of the file would accept it.
  LTestWriteFile(broken, std::string("\x89PNG\r\n\x1a\n", 8) + "no picture follows");
  // The script writes one bit per pixel: a row is 1 filter byte and 10,000 / 8 = 1,250 bytes of
  // pixels, hence 1251. All rows are zero and compress to very little, so the size of the file
  // gives no hint of its 100 megapixels, four times the limit.
  ASSERT_EQ(LTestRun({kLTestPython, "-c", kHugePng, huge}), 0);
  ASSERT_TRUE(Set("business", {{"logo", good.c_str()}}).IsSaved());
  const std::string kept = Text("Misc", "Company", "LogoJpeg");
  // Without a stored path the comparisons in the loop would prove nothing.
  ASSERT_FALSE(kept.empty());
  for (const std::string& bad : {broken, huge}) {
    SCOPED_TRACE(bad);
    const LOperationOutcome refused = Set("business", {{"logo", bad.c_str()}});
    EXPECT_FALSE(refused.IsSaved());
    EXPECT_NE(std::string(refused.message.c_str()).find("is not a picture that can be printed, or it is larger than 25 megapixels"),
              std::string::npos)
        << refused.message.c_str();
    EXPECT_EQ(Text("Misc", "Company", "LogoJpeg"), kept);
    // The path alone is not enough: the new picture would also be a .png and could have
    // overwritten the copy under the same name.
    EXPECT_EQ(LTestReadFile(kept), LTestReadFile(good));
  }
  // Clearing the logo removes the business's copy from the Images folder.
  ASSERT_TRUE(Set("business", {{"logo", ""}}).IsSaved());
}

TEST_F(SettingsPagesTest, UserAccessFieldsAreForAdministratorsOnly) {
  // The last argument makes the user an ordinary one.
  const LOperationOutcome refused = Set("other", {{"restrict", "yes"}}, false);
  ASSERT_FALSE(refused.IsSaved());
  EXPECT_EQ(refused.control, 10010);
  // The same page and the same user: what is refused is a change to a restricted field, not saving
  // the page.
  ASSERT_TRUE(Set("other", {{"paymentmethods", "Cash"}}, false).IsSaved());
  // Compared with "1" only, so it holds whether the field is absent or stored as off.
  EXPECT_NE(Text("Misc", "Options", "AllowAdministratorsAndUsers"), "1");
  ASSERT_TRUE(Set("other", {{"restrict", "yes"}}, true).IsSaved());
  EXPECT_EQ(Text("Misc", "Options", "AllowAdministratorsAndUsers"), "1");
}

// Stands for a user who cancels at the first opportunity.
class CancellingWaiter : public LBlockingWaitHandler {
 public:
  // True asks the running operation to stop; the save then ends as kCancelled.
  bool Idle() override { return true; }
};

TEST_F(SettingsPagesTest, NewCurrencyDigitsAreStoredWithTheAmountsConvertedOrNotAtAll) {
  // Amounts are whole numbers of the smallest unit: at two digits 1999 is 19.99 and 500 is 5.00.
  Write("Invoices", "10001", "Customer=Ann&Total=1999&AmountPaid=500");
  Write("Items", "Widget", "Value=250");
  const LSettingsPageRow& page = Page("regional");
  LSettingValues shown, values;
  // Serves both saves. The cancelled one stores nothing, so this reading is still current for the
  // second.
  LReadSettingsPage(m_profile, page, shown);
  ASSERT_EQ(shown.Get("currencydigits"), "2");
  values.Set("currencydigits", "3");
  // Cancelled: neither the digits nor an amount change.
  CancellingWaiter cancel;
  LSettingsContext cancelled;
  cancelled.waiter = &cancel;
  // Cancelled is an outcome of its own, apart from saved and refused.
  EXPECT_EQ(LSaveSettingsPage(m_profile, page, shown, values, cancelled).kind, LOutcomeKind::kCancelled);
  EXPECT_NE(Text("Misc", "Options", "CurrencyDigits"), "3");
  EXPECT_EQ(Text("Invoices", "10001", "Total"), "1999");
  LSettingsContext context;
  ASSERT_TRUE(LSaveSettingsPage(m_profile, page, shown, values, context).IsSaved());
  EXPECT_EQ(Text("Misc", "Options", "CurrencyDigits"), "3");
  // 19.99 at three digits is 19.990, so the stored number is multiplied by ten. New digits with
  // the old 1999 would read as 1.999, which is why both must be stored together.
  EXPECT_EQ(Text("Invoices", "10001", "Total"), "19990");
  EXPECT_EQ(Text("Invoices", "10001", "AmountPaid"), "5000");
  // The open profile has to follow too; with two digits it would read 19990 as 199.90.
  EXPECT_EQ(m_profile.CurrencyDigits(), 3);
}

TEST_F(SettingsPagesTest, InternetAccessOnlyOverTlsWithACertificateThatIsOne) {
  // Four settings joined into one text and compared once at the end, after all the refusals.
  const std::string before = Setting("WebServer", "PublicEnabled") + Setting("WebServer", "Enabled") +
                             Setting("WebServer", "CertificateFile") + Setting("WebServer", "Port");
  // Public access without a certificate and key is refused.
  LOperationOutcome outcome = Set("webaccess", {{"local", "yes"}, {"public", "yes"}});
  ASSERT_FALSE(outcome.IsSaved());
  EXPECT_EQ(outcome.control, 10009);
  // A file that is not a certificate is refused at the field.
  const std::string notCertificate = m_business + "/not-a-certificate.pem";
  LTestWriteFile(notCertificate, "hello\n");
  outcome = Set("webaccess", {{"certificate", notCertificate.c_str()}});
  ASSERT_FALSE(outcome.IsSaved());
  EXPECT_NE(std::string(outcome.message.c_str()).find("not a certificate"), std::string::npos);
  // A port another program listens on is refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // address was zeroed, so the port is 0 and the system picks a free one; getsockname below tells
  // which. A fixed number might already be taken on the machine running the test.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string busy = std::to_string(ntohs(address.sin_port));
  outcome = Set("webaccess", {{"port", busy.c_str()}});
  // Closed only after the save, since the port has to be busy while it is checked, but before the
  // assertions, which could leave the function early.
  close(fd);
  ASSERT_FALSE(outcome.IsSaved());
  EXPECT_NE(std::string(outcome.message.c_str()).find("in use"), std::string::npos);
  EXPECT_EQ(Setting("WebServer", "PublicEnabled") + Setting("WebServer", "Enabled") +
                Setting("WebServer", "CertificateFile") + Setting("WebServer", "Port"),
            before);
}

TEST_F(SettingsPagesTest, InternetAccessIsSwitchedOnWithACertificateAndTheKeyThatMatchesIt) {
  ASSERT_TRUE(LTestMakeCertificates(m_business));
  const std::string good = m_business + "/good.pem", key = m_business + "/good.key", wrong = m_business + "/wrong.key";
  // A key that is not the certificate's is refused, and nothing is stored.
  LOperationOutcome outcome = Set("webaccess", {{"certificate", good.c_str()}, {"key", wrong.c_str()}});
  ASSERT_FALSE(outcome.IsSaved());
  EXPECT_NE(std::string(outcome.message.c_str()).find("cannot be used for TLS"), std::string::npos)
      << outcome.message.c_str();
  EXPECT_NE(Setting("WebServer", "KeyFile"), wrong);
  // The certificate, key and port are stored first without switching anything on; the next save
  // sends only the two switches and has to find the stored pair.
  outcome = Set("webaccess", {{"certificate", good.c_str()}, {"key", key.c_str()}, {"publicport", "1443"}});
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  outcome = Set("webaccess", {{"local", "yes"}, {"public", "yes"}});
  ASSERT_TRUE(outcome.IsSaved()) << outcome.message.c_str();
  EXPECT_EQ(Setting("WebServer", "PublicEnabled"), "1");
  // Local access off takes internet access with it.
  ASSERT_TRUE(Set("webaccess", {{"local", "no"}}).IsSaved());
  // Only local was sent, so the save itself must have reset this second setting.
  EXPECT_EQ(Setting("WebServer", "PublicEnabled"), "0");
  EXPECT_EQ(Setting("WebServer", "Enabled"), "0");
}

TEST_F(SettingsPagesTest, ThePasswordIsStoredEncipheredAndNeverReadBack) {
  // Empty means that no password is stored, which the page can show without revealing anything.
  EXPECT_EQ(Shown("email", "password"), "");
  ASSERT_TRUE(Set("email", {{"password", "s3cret pass"}}).IsSaved());
  // A fixed text takes the password's place, so the page can say that there is one without giving
  // it out.
  EXPECT_EQ(Shown("email", "password"), "(set)");
  EXPECT_EQ(Setting("Email", "SMTPPassword"), "<none>");  // never in the clear
  LShortString stored;
  // The same section and key as the plain read above, which found nothing: the enciphered value
  // can be reached only through this call.
  LGetEncipheredSetting("Email", "SMTPPassword", &stored);
  EXPECT_STREQ(stored.c_str(), "s3cret pass");
  // Saving the page again with the password as shown keeps it.
  ASSERT_TRUE(Set("email", {{"user", "ann"}}).IsSaved());
  LGetEncipheredSetting("Email", "SMTPPassword", &stored);
  EXPECT_STREQ(stored.c_str(), "s3cret pass");
}

}  // namespace
