// The single-instance channel: the command-line block, the API commands, and real processes: a
// running instance that runs the imports second starts hand over (answering the real outcome),
// and two second starts at once with no instance running.
#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/service_messages.h"
#include "business/context/profile.h"
#include "foundation/files/data_folders.h"
#include "foundation/store/data_record.h"
#include "foundation/store/record_file.h"
#include "tests/app/program_fixture.h"

namespace {

TEST(CommandLineBlockTest, ArgumentsAreCutToTheirSlotsAndTheCountToTheSlotNumber) {
  auto block = std::make_unique<LCommandLineBlock>();
  std::vector<std::string> arguments = {"/usr/bin/quillmere", std::string(300, 'a'), std::string(258, 'b') + "\xc3\xa9"};
  for (int i = 3; i < 130; ++i) arguments.push_back("arg" + std::to_string(i));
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
  EXPECT_EQ(LHandleForwardedCommandLine({"/bin/quillmere"}, reply), 0);
  EXPECT_TRUE(reply.IsEmpty());
}

// The default business with a customer and the accounts an invoice posts to.
class SingleInstanceTest : public LProgramTest {
 protected:
  void SetUp() override {
    LProgramTest::SetUp();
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
    LTestWriteFile(PathOf("good.xml"),
                   "<invoice><customer>Acme</customer><items><item><itemcode>A</itemcode><itemqty>2</itemqty>"
                   "<itemunitvalue>3</itemunitvalue></item></items></invoice>");
    LTestWriteFile(PathOf("bad.xml"), "<invoice><customer>Nobody</customer><items/></invoice>");
  }
  bool InvoiceExists(const char* number) {
    LProfile profile;
    return LRecordExists(profile.m_invoices->Folder(), number);
  }
  std::string Logs() {
    LShortString folder;
    std::string all;
    if (!LGetSharedSubfolder("Logs", folder)) return all;
    for (const auto& entry : std::filesystem::directory_iterator(folder.c_str())) all += LTestReadFile(entry.path());
    return all;
  }
  std::string m_business;
};

TEST_F(SingleInstanceTest, ARunningInstanceRunsTheHandedOverImportAndTheSecondStartPrintsItsOutcome) {
  LTestChild first;
  Start(first, {});
  ASSERT_TRUE(first.ReadUntil("until Ctrl-C")) << first.text;
  struct stat st;
  ASSERT_EQ(stat(SocketPath(kLDesktopChannel).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  std::string out;
  EXPECT_EQ(Run({"--createinvoice", "good.xml"}, &out), 0);  // relative to the second start's folder
  EXPECT_EQ(out, "OK\n");
  EXPECT_TRUE(InvoiceExists("10000"));
  EXPECT_EQ(Run({"--createinvoice", "bad.xml"}, &out), 1);
  EXPECT_EQ(out, "ERROR: Invoice Import Error: unknown customer 'Nobody'\n");
  EXPECT_FALSE(InvoiceExists("10001"));
  EXPECT_EQ(Run({"-testapi", "from the second start"}, &out), 0);
  EXPECT_EQ(out, "API Test OK [from the second start].\n");
  EXPECT_EQ(Run({}, &out), 0);  // a plain second start: nothing to bring to the front
  EXPECT_EQ(out, "");
  EXPECT_EQ(Run({"-nosuchswitch"}, &out), 2);
  EXPECT_NE(out.find("usage: quillmere"), std::string::npos);

  first.Signal(SIGINT);
  EXPECT_EQ(first.Wait(), 0);
  // The running instance ran every one of them (it holds the day's log, so its lines are there).
  const std::string logs = Logs();
  size_t handed = 0;
  for (size_t at = logs.find("handed over"); at != std::string::npos; at = logs.find("handed over", at + 1)) ++handed;
  EXPECT_EQ(handed, 4u) << logs;
  EXPECT_NE(access(SocketPath(kLDesktopChannel).c_str(), F_OK), 0) << "the socket file is removed";
}

TEST_F(SingleInstanceTest, TwoSecondStartsAtOnceRunBothCommandsOnce) {
  std::string out[2];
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
  EXPECT_TRUE(InvoiceExists("10000"));
  EXPECT_TRUE(InvoiceExists("10001"));
  EXPECT_FALSE(InvoiceExists("10002"));
}

// A stale socket file left by an instance that ended without clean-up does not stop the next one.
TEST_F(SingleInstanceTest, AStaleSocketFileIsTakenOverByTheNextInstance) {
  std::filesystem::create_directories(m_runtime + "/quillmere");
  LTestWriteFile(SocketPath(kLDesktopChannel), "");
  std::string out;
  EXPECT_EQ(Run({"-version"}, &out), 0);
  EXPECT_EQ(out, "13.00\n");
}

}  // namespace
