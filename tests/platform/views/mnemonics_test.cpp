// The sharing out of mnemonic letters among the texts of a window or a menu: a text whose letters
// all went to others gets one that a movable holder can change for another of its own.
#include "platform/backend/mnemonics.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

struct ShareOutCase {
  const char* name;
  std::vector<std::string_view> texts;
  std::vector<int> at;          // before
  std::vector<bool> movable;
  const char* reserved;
  std::vector<int> expected;    // after
};

TEST(MnemonicsTest, ATextWithoutALetterTakesOneAMovableHolderGivesUp) {
  const std::vector<ShareOutCase> cases = {
      // "Add" lost a and d to "Add Account(s)" and "Done"; the first takes the s of "(s)".
      {"holder moves", {"Done", "Add Account(s)", "Add"}, {0, 0, -1}, {false, true, true}, "", {0, 12, 0}},
      // A holder that may not move keeps its letter: the text stays without.
      {"holder pinned", {"Done", "Ad", "Add"}, {0, 0, -1}, {false, false, true}, "", {0, 0, -1}},
      // A free letter is taken before any holder is moved.
      {"free letter first", {"Ab", "Ac"}, {0, -1}, {true, true}, "", {0, 1}},
      // Two steps: "ab" moves to b, which "b c" gives up for c.
      {"chain", {"ab", "b c", "a"}, {0, 0, -1}, {true, true, true}, "", {1, 2, 0}},
      // A reserved letter (a menu bar's) goes to none.
      {"reserved", {"Payment", "Period:"}, {-1, -1}, {true, true}, "p", {1, 1}},
  };
  for (const ShareOutCase& c : cases) {
    std::vector<int> at = c.at;
    LShareOutMnemonics(c.texts, at, c.movable, c.reserved);
    EXPECT_EQ(at, c.expected) << c.name;
  }
}

}  // namespace
