#include "business/context/temp_record_storage.h"

#include <gtest/gtest.h>

#include <memory>

TEST(TempRecordStorage, AddLoadSaveAndRemove) {
  auto store = std::make_unique<LQZTempRecordStorage>();
  LDataRecord a;
  ASSERT_TRUE(store->Add(&a, "INV-1"));
  EXPECT_STREQ(a.Key(), "INV-1");
  EXPECT_STREQ(a.FileKey(), "INV-1");
  EXPECT_TRUE(a.IsBound());
  a.SetString("Total", "1250");
  a.SetString("Customer", "Ann");
  // Saving a loaded copy replaces the stored fields.
  ASSERT_TRUE(a.Commit());
  LDataRecord* stored = store->Find("INV-1");
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetInt64("Total", 0), 1250);

  // A second Add of the key loads the same record, never a second one.
  LDataRecord b;
  b.SetString("Stale", "1");
  ASSERT_TRUE(store->Add(&b, "INV-1"));
  EXPECT_EQ(store->Count(), 1);
  EXPECT_EQ(b.GetInt64("Total", 0), 1250);
  EXPECT_FALSE(b.HasField("Stale"));
  b.DeleteField("Customer");
  b.SetString("Total", "99");
  ASSERT_TRUE(b.Commit());
  EXPECT_EQ(stored->GetInt64("Total", 0), 99);
  EXPECT_FALSE(stored->HasField("Customer"));

  // Load of an unknown key leaves the record untouched; an empty key is refused.
  LDataRecord c;
  c.SetString("Keep", "1");
  EXPECT_FALSE(store->Load(&c, "nope"));
  EXPECT_TRUE(c.HasField("Keep"));
  EXPECT_FALSE(store->Add(&c, ""));
  EXPECT_EQ(store->Count(), 1);

  ASSERT_TRUE(store->Add(&c, "INV-2"));
  ASSERT_TRUE(store->Add(&c, "INV-3"));
  EXPECT_EQ(store->Count(), 3);
  store->RemoveAt(3);  // the count: nothing
  store->RemoveAt(-1);
  EXPECT_EQ(store->Count(), 3);
  EXPECT_TRUE(store->Remove("INV-2"));
  EXPECT_FALSE(store->Remove("INV-2"));
  ASSERT_EQ(store->Count(), 2);
  EXPECT_STREQ(store->At(0)->Key(), "INV-1");
  EXPECT_STREQ(store->At(1)->Key(), "INV-3");

  // A copy whose stored record is gone has nowhere to save: the save is not reported as done.
  c.SetString("Late", "1");
  store->RemoveAt(1);
  EXPECT_FALSE(c.Commit());
  c.Reset();
  a.Reset();
  b.Reset();
  // Destroying the store with a dirty stored record saves it onto itself and frees everything
  // (the sanitizers see any record freed twice or read after it was freed).
  stored->SetString("Dirty", "1");
  store.reset();
}

TEST(TempRecordStorage, ResizeGrowsByDoublingAndShrinksByDestroying) {
  LQZTempRecordStorage store;
  store.Resize(3);
  EXPECT_EQ(store.Count(), 3);
  EXPECT_EQ(store.Capacity(), 3);
  EXPECT_EQ(store.At(2), nullptr);
  store.Resize(4);
  EXPECT_EQ(store.Capacity(), 6);
  store.Resize(20);
  EXPECT_EQ(store.Capacity(), 20);
  store.Resize(0);
  EXPECT_EQ(store.Count(), 0);
  LDataRecord r;
  for (const char* key : {"a", "b", "c"}) ASSERT_TRUE(store.Add(&r, key));
  store.Resize(1);
  EXPECT_EQ(store.Count(), 1);
  EXPECT_EQ(store.Find("b"), nullptr);
  // r was loaded from "c", which is gone: its save finds no stored record.
  r.SetString("x", "1");
  EXPECT_FALSE(r.Commit());
  r.Reset();
}
