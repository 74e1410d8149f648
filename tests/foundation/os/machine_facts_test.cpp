// The machine facts: processor names of several architectures' cpuinfo texts, meminfo figures,
// display adapters of a PCI device folder laid out as /sys has it, and the running machine's own.
#include "foundation/os/machine_facts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/temp_folder.h"

namespace {

// The name may stand under "model name", "Hardware" or "cpu model", and the tabs and blanks around
// the colon are not part of it. A key has to match whole: "model name_x" gives no name. Memory
// figures stay in kB, and a key that is absent gives 0.
TEST(MachineFactsTest, ProcessorNamesAndMemoryFigures) {
  struct Case {
    const char* cpuinfo;
    const char* name;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\nflags\t: fpu\n",
       "Intel(R) Xeon(R) CPU @ 2.20GHz"},
      {"processor\t: 0\nBogoMIPS\t: 50.00\n\nHardware\t: BCM2835\n", "BCM2835"},
      {"cpu model\t\t: MIPS 24Kc V7.4\n", "MIPS 24Kc V7.4"},
      {"model name_x: nothing\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LParseProcessorName(c.cpuinfo), c.name) << c.cpuinfo;
  const char meminfo[] = "MemTotal:       24576000 kB\nMemFree:  100 kB\nMemAvailable:   12288000 kB\n";
  EXPECT_EQ(LParseMeminfoKb(meminfo, "MemTotal"), 24576000u);
  EXPECT_EQ(LParseMeminfoKb(meminfo, "MemAvailable"), 12288000u);
  EXPECT_EQ(LParseMeminfoKb(meminfo, "SwapTotal"), 0u);
}

class DisplayAdapterTest : public LTempFolderTest {
 protected:
  // Lays out one device as a folder with three small files, each value ending in a newline that
  // the reader has to strip.
  void Device(const char* name, const char* cls, const char* vendor, const char* device) {
    const std::string folder = PathOf(name);
    mkdir(folder.c_str(), 0700);
    LTestWriteFile(folder + "/class", std::string(cls) + "\n");
    LTestWriteFile(folder + "/vendor", std::string(vendor) + "\n");
    LTestWriteFile(folder + "/device", std::string(device) + "\n");
  }
};

// Both 0x030000 and 0x038000 count as displays, since they share the leading 03, and 0x040300 does
// not. The device at 01:00.0 is made first but listed last, so the order comes from the folder
// names. Each answer joins vendor and device without their 0x. A missing folder gives an empty
// list.
TEST_F(DisplayAdapterTest, OnlyDisplayClassDevicesInNameOrder) {
  Device("0000:01:00.0", "0x030000", "0x10de", "0x1eb8");
  Device("0000:00:02.0", "0x038000", "0x8086", "0x3e92");
  Device("0000:00:1f.3", "0x040300", "0x8086", "0xa348");  // audio
  EXPECT_EQ(LListDisplayAdapters(Folder().c_str()), (std::vector<std::string>{"8086:3e92", "10de:1eb8"}));
  EXPECT_TRUE(LListDisplayAdapters(PathOf("missing").c_str()).empty());
}

// The values differ between machines, so only their form and their relation to each other are
// checked.
TEST(MachineFactsTest, TheRunningMachineDescribesItself) {
  LMachineFacts facts;
  LReadMachineFacts(&facts);
  EXPECT_FALSE(facts.system.empty());
  EXPECT_EQ(facts.kernel.rfind("Linux ", 0), 0u);
  EXPECT_GT(facts.processorCount, 0);
  EXPECT_GT(facts.memoryMB, 0u);
  EXPECT_LE(facts.freeMemoryMB, facts.memoryMB);
}

}  // namespace
