// The single-instance channel: the command-line block, the API commands, and real processes: a
// running instance that runs the imports second starts hand over (answering the real outcome),
// and two second starts at once with no instance running.
#include "app/desktop/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/service/service_messages.h"
#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/app/program_fixture.h"

namespace {

// Builds 130 arguments for a block with 128 slots: the program path, two long ones and "arg3" to
// "arg129". The last two fall away, so index 127 is the last one read back and holds "arg127".
TEST(CommandLineBlockTest, ArgumentsAreCutToTheirSlotsAndTheCountToTheSlotNumber) {
  auto block = std::make_unique<LCommandLineBlock>();
  // A slot gives back at most 259 bytes, so 300 'a' are cut to 259. The third argument is 258 'b'
  // and a two-byte UTF-8 character, 260 bytes in all; a cut at 259 would leave half a character,
  // so the whole character is dropped.
  std::vector<std::string> arguments = {"/usr/bin/quillmere", std::string(300, 'a'), std::string(258, 'b') + "\xc3\xa9"};
  for (int i = 3; i < 130; ++i) arguments.push_back("arg" + std::to_string(i));
  // The pointers borrow the strings' buffers, so the list of arguments has to be complete before
  // they are collected: a later push_back could move the strings.
  std::vector<const char*> pointers;
  for (const auto& a : arguments) pointers.push_back(a.c_str());
  LBuildCommandLineBlock(block.get(), static_cast<int>(pointers.size()), pointers.data());
  EXPECT_EQ(block->count, 128);
  const std::vector<std::string> read = LCommandLineArguments(*block);
  ASSERT_EQ(read.size(), 128u);
  EXPECT_EQ(read[1], std::string(259, 'a'));
  EXPECT_EQ(read[2], std::string(258, 'b'));  // the two-byte character does not fit whole
  EXPECT_EQ(read[127], "arg127");

  // A hostile block: its count says more than there are slots, and a slot has no end.
  memset(block->slots[0], 'x', sizeof block->slots[0]);
  // The count comes from the block itself and cannot be relied on, so reading limits it at both
  // ends: 5000 is read as 128 slots and -1 as none. A slot filled to its last byte still ends
  // after 259 characters.
  block->count = 5000;
  EXPECT_EQ(LCommandLineArguments(*block).size(), 128u);
  EXPECT_EQ(LCommandLineArguments(*block)[0], std::string(259, 'x'));
  block->count = -1;
  EXPECT_TRUE(LCommandLineArguments(*block).empty());
}

TEST(PipeApiCommandTest, AnswersTheTestAndVersionCommandsAndRefusesTheUnknown) {
  struct Case {
    std::vector<const char*> arguments;
    int result;
    const char* reply;
  };
  // The words start with the command itself, without a program path. A command that is known but
  // lacks its path gives 2, an unknown one 1, and the negative results belong to an empty list and
  // to "-testapi" without data.
  const Case cases[] = {
      {{}, -2, "Command Not Specified."},
      {{"-testapi"}, -1, "API Test Fail (No data)."},
      {{"-testapi", "hello"}, 0, "API Test OK [hello]."},
      {{"-version"}, 0, "13.00"},
      {{"-nosuch"}, 1, "ERROR: unknown command '-nosuch'"},
      {{"--createorder"}, 2, "ERROR: usage: --createorder PATH"},
  };
  for (const Case& c : cases) {
    LLongString reply;
    EXPECT_EQ(RunPipeApiCommand(static_cast<int>(c.arguments.size()), c.arguments.data(), reply), c.result);
    EXPECT_STREQ(reply.c_str(), c.reply);
  }
  LLongString reply;
  // Here the program path does come first, so a list of one means a start without any command:
  // result 0 and no reply, unlike the -2 for the empty list above.
  EXPECT_EQ(LHandleForwardedCommandLine({"/bin/quillmere"}, reply), 0);
  EXPECT_TRUE(reply.IsEmpty());
}

// The default business with a customer and the accounts an invoice posts to.
class SingleInstanceTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
    // The base fixture has to be set up first: a profile opened without a path is expected to find
    // the default business ready.
    LProfile profile;
    ASSERT_TRUE(profile.IsOpen());
    m_business = profile.DataFolder();
    LDataRecord customer;
    customer.Bind(profile.m_customers->Folder(), "Acme");
    customer.SetString("Balance", "0");
    ASSERT_TRUE(customer.Commit());
    struct Account {
      const char* number;
      const char* description;
      int type;
    };
    // The struct's fields become one record per account, stored under its number in the "ID" table
    // of "Accounts".
    for (const Account& a : {Account{"1210", "Accounts Receivable", 1}, Account{"4110", "Sales", 4}}) {
      LShortString table;
      ASSERT_TRUE(LOpenTable(table, m_business.c_str(), "Accounts", "ID"));
      LDataRecord account;
      account.Bind(table, a.number);
      account.SetString("Description", a.description);
      account.SetInt("Type", a.type);
      account.SetString("Header", "0");
      ASSERT_TRUE(account.Commit());
    }
    // A valid invoice: two of item A at 3 each, for the customer stored above.
    LTestWriteFile(PathOf("good.xml"),
                   "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>2</itemqty>"
                   "<itemunitvalue>3</itemunitvalue></item></items></invoice>");
    // Well-formed too, but no record exists for "Nobody", so the import has to fail on the
    // customer and not on the XML.
    LTestWriteFile(PathOf("bad.xml"), "<invoice><customer>Nobody</customer><items/></invoice>");
    // The second transaction has only a date and an amount. Its missing type and reference must
    // not fail the import; the amount of -7 is listed as a payment of -$7.00.
    LTestWriteFile(PathOf("tx.xml"),
                   "<?xml version=\"1.0\"?><root><transactions><transaction><date>2024-03-02</date><type>1</type>"
                   "<reference>R1</reference><accountname>Bank</accountname><memo>Deposit</memo>"
                   "<amount>1250.5</amount></transaction><transaction><date>2024-03-04</date><amount>-7</amount>"
                   "</transaction></transactions></root>");
  }
  bool InvoiceExists(const char* number) {
    // A new profile is opened for each question, after the started program has ended, so no
    // profile from before the run is asked.
    LProfile profile;
    return LRecordExists(profile.m_invoices->Folder(), number);
  }
  std::string m_business;
};

// Without a display the desktop says so and ends; the answering commands run in the starting
// process itself (the running desktop's side is the GTK desktop test).
TEST_F(SingleInstanceTest, WithoutADisplayTheDesktopSaysSoAndTheAnsweringCommandsRunHere) {
  // Both variables have to go, since either X11 or Wayland would give the desktop a display.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string out;
  EXPECT_EQ(Run({}, &out), 1);
  EXPECT_NE(out.find("needs a display"), std::string::npos) << out;
  // access() gives 0 for a path that exists, so anything else means the socket file is gone.
  EXPECT_NE(access(SocketPath(kLDesktopChannel).c_str(), F_OK), 0) << "the socket file is removed";
  // The file is given by its bare name, so it has to be found from the folder the program runs in.
  EXPECT_EQ(Run({"--createinvoice", "good.xml"}, &out), 0);
  EXPECT_EQ(out, "OK\n");
  EXPECT_TRUE(InvoiceExists("10000"));
  EXPECT_EQ(Run({"--createinvoice", "bad.xml"}, &out), 1);
  EXPECT_EQ(out, "ERROR: Invoice Import Error: unknown customer 'Nobody'\n");
  // The delete switch stands before the import here and after it in the next test; both orders
  // have to work.
  EXPECT_EQ(Run({"--deleteimportfile", "--importtransaction", "tx.xml"}, &out), 0);
  // rfind with position 0 can match only at the start, which makes this a "starts with" check; the
  // list of transactions may follow.
  EXPECT_EQ(out.rfind("OK: 2 transactions to record", 0), 0u) << out;
  EXPECT_NE(access(PathOf("tx.xml").c_str(), F_OK), 0);
  EXPECT_EQ(Run({"-testapi", "from the second start"}, &out), 0);
  EXPECT_EQ(out, "API Test OK [from the second start].\n");
  EXPECT_EQ(Run({"-nosuchswitch"}, &out), 2);
  EXPECT_NE(out.find("\nUsage:\n  quillmere "), std::string::npos);
}

// The transactions file is deleted only when asked, only after a good import, and only when the
// path names a regular file.
TEST_F(SingleInstanceTest, TheTransactionsFileIsDeletedOnlyWhenAskedAfterAGoodImportAndOnlyAsARegularFile) {
  const std::string tx = PathOf("tx.xml"), bad = PathOf("broken.xml"), link = PathOf("link.xml");
  LTestWriteFile(bad, "<transactions><transaction><amount>ten</amount></transaction></transactions>");
  // The link leads to the good file. Its import succeeds, yet the delete request must leave both
  // the link and the file behind it.
  ASSERT_EQ(symlink(tx.c_str(), link.c_str()), 0);
  // The cases share one tx.xml, so each one also relies on those before it having kept the file.
  // An unknown word does not stop the import after it, but the status is still 1.
  struct Case {
    std::vector<std::string> words;
    int status;
    const char* answerStart;
    const char* answerEnd;
    std::vector<std::string> kept, gone;
  } cases[] = {
      {{"--importtransaction", tx}, 0, "OK: 2 transactions", "\tDeposit\nPayment\t2024-03-04\t\t\t-$7.00\t", {tx}, {}},
      {{"--importtransaction", link, "--deleteimportfile"}, 0, "OK: 2", "it is not a regular file.", {tx, link}, {}},
      {{"--importtransaction", bad, "--deleteimportfile"}, 1,
       "ERROR: You tried to import transactions, but there are errors in the file:\n\r'amount' should be numeric",
       "broken.xml was kept: its import did not succeed.", {bad}, {}},
      {{"--nosuch", "--importtransaction", tx}, 1, "ERROR: unknown command '--nosuch'\nOK: 2", "", {tx}, {}},
      {{"--importtransaction"}, 2, "ERROR: usage: --importtransaction PATH", "", {tx}, {}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> words;
    for (const std::string& w : c.words) words.push_back(w.c_str());
    LLongString reply;
    EXPECT_EQ(RunCommandLine(static_cast<int>(words.size()), words.data(), reply), c.status) << c.words[0];
    const std::string answer = reply.c_str();
    EXPECT_EQ(answer.rfind(c.answerStart, 0), 0u) << answer;
    // An "ends with" check: in an answer of 50 characters, an ending of 20 has to be found at 30.
    // An empty ending is found at the full size and passes; std::min keeps the subtraction from
    // wrapping when the ending is longer than the answer.
    EXPECT_EQ(answer.size() - std::min(answer.size(), strlen(c.answerEnd)), answer.rfind(c.answerEnd)) << answer;
    for (const std::string& path : c.kept) EXPECT_EQ(access(path.c_str(), F_OK), 0) << path;
    for (const std::string& path : c.gone) EXPECT_NE(access(path.c_str(), F_OK), 0) << path;
  }
}

TEST_F(SingleInstanceTest, TwoSecondStartsAtOnceRunBothCommandsOnce) {
  std::string out[2];
  // Each thread writes only its own element and both are joined before the results are read, so no
  // lock is needed. Starting at -1 keeps a status that was never set from passing as success.
  int status[2] = {-1, -1};
  {
    std::thread a([&] { status[0] = Run({"--createinvoice", PathOf("good.xml")}, &out[0]); });
    std::thread b([&] { status[1] = Run({"--createinvoice", PathOf("good.xml")}, &out[1]); });
    a.join();
    b.join();
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(status[i], 0) << out[i];
    EXPECT_EQ(out[i], "OK\n");
  }
  // Either start may get 10000. Two different numbers show that neither invoice replaced the
  // other, and the absence of 10002 that no command ran twice.
  EXPECT_TRUE(InvoiceExists("10000"));
  EXPECT_TRUE(InvoiceExists("10001"));
  EXPECT_FALSE(InvoiceExists("10002"));
}

// A stale socket file left by an instance that ended without clean-up does not stop the next one.
TEST_F(SingleInstanceTest, AStaleSocketFileIsTakenOverByTheNextInstance) {
  // No instance has run in this test yet, so the folder is made by hand; it has to be the one
  // SocketPath points into.
  std::filesystem::create_directories(m_runtime + "/quillmere");
  // An empty regular file takes the place of the left-over socket. Binding a Unix socket to a path
  // that already exists fails, whatever kind of file is there.
  LTestWriteFile(SocketPath(kLDesktopChannel), "");
  std::string out;
  EXPECT_EQ(Run({"-version"}, &out), 0);
  EXPECT_EQ(out, "13.00\n");
}

}  // namespace
