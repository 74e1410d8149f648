// The contacts reader against vCards that other programs wrote (python3-vobject, khard) and that
// vobject reads back, field by field; then the 2.1 forms and hostile files.
#include "contacts/contacts_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "foundation/settings/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

// A fixed path, so the interpreter tested for in SetUp is the same one that later runs the peer
// script.
constexpr const char* kPython = "/usr/bin/python3";

// The path starts from the source tree, so the script is found whatever folder the tests are
// started in.
std::string Peer() { return std::string(QM_SOURCE_DIR) + "/tests/contacts/vcard_peer.py"; }

// What the reader hands out, one line per person as the peer prints them.
std::string ReadAll(const std::string& path) {
  // The fields and tabs must match the peer's output exactly, since the tests compare the two
  // texts whole.
  LContactsReader reader;
  reader.Open(path.c_str());
  std::string lines;
  // These buffers are reused from person to person, so a getter that left its buffer alone for a
  // missing field would show the previous person's value and fail the comparison.
  LShortString first, last, org, phone, mail;
  for (int64_t i = 0; i < reader.Count(); ++i) {
    reader.GetFirstName(i, first);
    reader.GetLastName(i, last);
    reader.GetOrganization(i, org);
    // Only the work number is asked for, so a person who has just a home number gives an empty
    // column.
    reader.GetPhone(i, kLContactLabelWork, phone);
    reader.GetEmail(i, mail);
    lines += std::string(first.c_str()) + "\t" + last.c_str() + "\t" + org.c_str() + "\t" + phone.c_str() + "\t" +
             mail.c_str() + "\n";
  }
  // Closing has to drop the people read, not just the file.
  reader.Close();
  EXPECT_EQ(reader.Count(), 0);
  return lines;
}

// Where vobject cannot be imported the whole fixture is skipped, including the test of hostile
// files, which does not call the peer.
class ContactsReaderTest : public LTempFolderTest {
 protected:
  void SetUp() override {
    LTempFolderTest::SetUp();
    // The access check comes first, so python is started only if it is there to run.
    if (access(kPython, X_OK) != 0 || LTestRun({kPython, "-c", "import vobject"}) != 0)
      GTEST_SKIP() << "python3-vobject is not installed";
  }
  // The peer's reading of files, one line per card.
  std::string VobjectReads(const std::vector<std::string>& files) {
    // The files go to the peer in the order given, and that order decides the order of the
    // expected lines.
    std::vector<std::string> argv = {kPython, Peer(), "read"};
    argv.insert(argv.end(), files.begin(), files.end());
    std::string out;
    EXPECT_EQ(LTestRun(argv, &out), 0) << out;
    return out;
  }
};

TEST_F(ContactsReaderTest, CardsWrittenByVobjectReadAsVobjectReadsThem) {
  const std::string file = PathOf("people.vcf");
  ASSERT_EQ(LTestRun({kPython, Peer(), "write", file, "60"}), 0);
  const std::string text = LTestReadFile(file);
  // A line break followed by a space is how a vCard folds a long line. Without one in the file,
  // this test would pass and say nothing about unfolding.
  ASSERT_NE(text.find("\r\n "), std::string::npos) << "the file has folded lines";
  const std::string expected = VobjectReads({file});
  // Keeps the comparison below from passing on two equally empty or short readings.
  EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 60);
  EXPECT_EQ(ReadAll(file), expected);
}

// A 2.1 card as phones export them: bare types, quoted-printable in two charsets.
TEST_F(ContactsReaderTest, AQuotedPrintableCardOfVersion21ReadsAsVobjectReadsIt) {
  const std::string file = PathOf("old.vcf");
  LTestWriteFile(file,
                 "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Stra=DFe;Zo=EB;;;\r\n"
                 "ORG;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 Gro=C3=9Fhandel;Nord\r\n"
                 "TEL;CELL:+1 555 0199\r\nTEL;WORK;VOICE:+1 555 0100\r\nEMAIL;INTERNET;WORK:zoe@work.example\r\n"
                 "EMAIL;INTERNET:zoe@example.org\r\nEND:VCARD\r\n");
  // The literal pins the peer's own reading. In ISO-8859-1 =DF is ß and =EB is ë, while in UTF-8
  // =C3=A9 is é. Of ORG only the first part counts, so Nord is left out, and the work number is
  // taken although the cell number stands before it.
  EXPECT_EQ(VobjectReads({file}), "Zoë\tStraße\tCafé Großhandel\t+1 555 0100\tzoe@work.example\n");
  EXPECT_EQ(ReadAll(file), VobjectReads({file}));
  // A soft line break inside a quoted-printable value, which vobject cannot read, joins the lines.
  LTestWriteFile(file,
                 "BEGIN:VCARD\nVERSION:2.1\nN:Li;Bo\nORG;ENCODING=QUOTED-PRINTABLE:Caf=C3=A9 =\nGro=C3=9Fhandel=\n\nTEL;"
                 "WORK:1\nEND:VCARD\n");
  // The ORG value ends in a second "=", which joins only the empty line after it. TEL therefore
  // still begins a property of its own, and the phone reads as 1.
  EXPECT_EQ(ReadAll(file), "Bo\tLi\tCafé Großhandel\t1\t\n");
}

TEST_F(ContactsReaderTest, AKhardAddressBookOfVersions30And40ReadsAsVobjectReadsIt) {
  if (LTestRun({"which", "khard"}) != 0) GTEST_SKIP() << "khard is not installed";
  const std::string home = PathOf("khard-home"), book = PathOf("book");
  mkdir(home.c_str(), 0700);
  mkdir((home + "/.config").c_str(), 0700);
  mkdir((home + "/.config/khard").c_str(), 0700);
  mkdir(book.c_str(), 0700);
  LTestWriteFile(home + "/.config/khard/khard.conf",
                 "[addressbooks]\n[[book]]\npath = " + book + "\n[general]\neditor = /bin/false\nmerge_editor = /bin/false\n");
  struct Contact {
    const char* version;
    const char* yaml;
  } contacts[] = {
      {"4.0", "First name : Anne-Marie\nLast name : O'Neil, Jr.\nOrganisation : Ärzte; und Co\nPhone :\n    cell : +44 "
              "7700 900000\n    work : +44 20 7946 0000\nEmail :\n    work : anne@work.example\n"},
      {"3.0", "First name : Bo\nLast name : Li\nPhone :\n    home : 123\nEmail :\n    work : bo@work.example\n"
              "    home : bo@home.example\n"},
      {"4.0", "First name : Ça\nLast name : Va\nOrganisation : Ελληνικά\nEmail :\n    home : ca@home.example\n"},
  };
  for (const Contact& c : contacts) {
    std::string out;
    // HOME and XDG_CONFIG_HOME both point into the test's folder, so khard uses the configuration
    // written above and leaves the address book of whoever runs the tests alone.
    ASSERT_EQ(LTestRun({"env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "khard", "new", "-a", "book",
                        "--vcard-version", c.version},
                       &out, c.yaml),
              0)
        << out;
  }
  std::vector<std::string> files;
  std::string expected;
  for (const auto& entry : std::filesystem::directory_iterator(book)) files.push_back(entry.path());
  // A directory iterator promises no order. Sorting makes the peer print by path, and the
  // comparison with ReadAll then also requires the reader to take a folder's files in that order.
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 3u);
  expected = VobjectReads(files);
  EXPECT_EQ(ReadAll(book), expected);
  // The file names khard picks decide who comes first, so the line is looked for anywhere. The
  // comma in the last name and the semicolon in the organisation must come through as text, not as
  // separators.
  EXPECT_NE(expected.find("Anne-Marie\tO'Neil, Jr.\tÄrzte; und Co\t+44 20 7946 0000\tanne@work.example\n"),
            std::string::npos) << expected;
  // The user's own address book is the setting's, else DATA/contacts.
  ASSERT_TRUE(LSetCurrentUserSetting("Contacts", "AddressBook", book.c_str()));
  LContactsReader reader;
  reader.Open();
  EXPECT_EQ(reader.Count(), 3);
}

// Endless lines, bad charsets, nested and cut-off cards, links and devices: every other card is
// still read, and nothing is read through a link.
TEST_F(ContactsReaderTest, HostileFilesGiveTheCardsTheyHoldAndNothingElse) {
  // The digits at the start of the file names fix the reading order, on which the indexes below
  // rely.
  const std::string folder = PathOf("hostile");
  mkdir(folder.c_str(), 0700);
  // The NOTE line is longer than the reader's limit, yet the card must keep its name and the ORG
  // that follows. That ORG has 300 + 2 = 302 bytes and so tests the cut as well.
  std::string endless = "BEGIN:VCARD\nN:Long;Line\nNOTE:" + std::string(kLContactLineMax + 10, 'x') +
                        "\nORG:" + std::string(300, 'A') + "\xC3\xA9" + "\nEND:VCARD\n";
  LTestWriteFile(folder + "/1-endless.vcf", endless);
  LTestWriteFile(folder + "/2-charset.vcf",
                 "BEGIN:VCARD\nN;CHARSET=KOI8-R:\xE9\xF7\xC1\xCE;Bad\xFFUtf\nORG:\nEND:VCARD\n");
  // Inner is the agent of Outer and no person of its own, and the TEL after its END belongs to
  // Outer again. The last card has no END:VCARD but still counts, and the file is read despite its
  // upper-case extension.
  LTestWriteFile(folder + "/3-agent.VCF",
                 "BEGIN:VCARD\nN:Outer;One\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nN:Inner;Agent\nEND:VCARD\n"
                 "TEL;TYPE=\"work,voice\":42\nEND:VCARD\nBEGIN:VCARD\nN:Cut;Off\nTEL;TYPE=home:9");
  LTestWriteFile(PathOf("outside.vcf"), "BEGIN:VCARD\nN:Secret;Outside\nEND:VCARD\n");
  ASSERT_EQ(symlink(PathOf("outside.vcf").c_str(), (folder + "/4-link.vcf").c_str()), 0);
  // A plain blocking open of a pipe that has no writer would wait forever, so a reader that did
  // not pass it over would hang the test.
  ASSERT_EQ(mkfifo((folder + "/5-fifo.vcf").c_str(), 0600), 0);
  LContactsReader reader;
  reader.Open(folder.c_str());
  // One card each from the first two files and two from the third, Outer and Cut; the link and the
  // pipe add none.
  ASSERT_EQ(reader.Count(), 4);
  LShortString text;
  reader.GetFirstName(0, text);
  EXPECT_STREQ(text.c_str(), "Line");
  reader.GetOrganization(0, text);
  EXPECT_EQ(text.Length(), 259u) << "cut at 259 bytes";
  reader.GetLastName(1, text);
  // The KOI8-R label is not followed: bytes E9 F7 C1 CE become é ÷ Á Î, as the stray FF in the
  // first name becomes ÿ.
  EXPECT_STREQ(text.c_str(), "\xC3\xA9\xC3\xB7\xC3\x81\xC3\x8E") << "bytes that are no UTF-8 read as Windows-1252";
  reader.GetFirstName(1, text);
  EXPECT_STREQ(text.c_str(), "Bad\xC3\xBFUtf");
  reader.GetLastName(2, text);
  EXPECT_STREQ(text.c_str(), "Outer");
  reader.GetPhone(2, kLContactLabelWork, text);
  EXPECT_STREQ(text.c_str(), "42");
  reader.GetLastName(3, text);
  EXPECT_STREQ(text.c_str(), "Cut");
  reader.GetPhone(3, kLContactLabelWork, text);
  EXPECT_STREQ(text.c_str(), "") << "a home number is no work number";
  reader.GetPhone(3, kLContactLabelHome, text);
  EXPECT_STREQ(text.c_str(), "9");
  // The people are numbered 0 to 3. The buffer still holds "9" from the call before, so the getter
  // must empty it for an index out of range.
  reader.GetLastName(4, text);
  EXPECT_STREQ(text.c_str(), "") << "out of range";
  // Opened again without a Close in between: a missing path must also clear the four people read
  // before.
  reader.Open(PathOf("missing").c_str());
  EXPECT_EQ(reader.Count(), 0);
}

}  // namespace
