// The quiet scope of a business: while one thread holds it, another thread's store step cannot
// take the step lock (its save is refused at the lock time-out) and commits once the scope ends;
// a step of the scope's own thread runs under the held lock.
#include <gtest/gtest.h>

#include <thread>

#include "foundation/store/record_file.h"
#include "tests/foundation/store/record_store_fixture.h"

namespace {

class StoreQuietScopeTest : public LRecordStoreTest {
 protected:
  // Saves Qty=qty into record A in a store step of its own; the step's commit result.
  bool SaveInStep(const char* qty) {
    LRecordStoreStep step;
    LDataRecord record;
    record.Bind(Table(), "A");
    record.SetString("Qty", qty);
    const bool saved = record.Commit();
    return step.Commit() && saved;
  }
  std::string Qty() {
    LDataRecord record;
    if (!record.Load(Table(), "A")) return "<none>";
    LShortString value;
    record.GetString("Qty", "", value);
    return value.c_str();
  }
};

TEST_F(StoreQuietScopeTest, StepsOfOtherThreadsWaitAndTheScopesOwnRunUnderIt) {
  ASSERT_TRUE(SaveInStep("1"));
  {
    LStoreQuietScope quiet(Folder().c_str());
    ASSERT_TRUE(quiet.Held());
    LStoreQuietScope inner(Folder().c_str());
    EXPECT_FALSE(inner.Held()) << "the outer scope keeps the books still";
    bool other = true;
    std::thread([&] { other = SaveInStep("2"); }).join();
    EXPECT_FALSE(other) << "another thread's step waited for the step lock past the time-out";
    EXPECT_EQ("1", Qty());
    EXPECT_TRUE(SaveInStep("3")) << "this thread's own step runs under the scope";
    EXPECT_EQ("3", Qty());
  }
  bool other = false;
  std::thread([&] { other = SaveInStep("4"); }).join();
  EXPECT_TRUE(other);
  EXPECT_EQ("4", Qty());
}

}  // namespace
