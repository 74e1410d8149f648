/*
 * Tests the keyed maps, the linked list, the red-black string map, the arrays, the byte buffer and
 * the text blocks on inputs whose results can be worked out by hand. Contents are mostly read back
 * by walking the nodes into vectors, so a comparison covers order as well as values. A node handed
 * back by a list's removal call belongs to the test, which deletes it. CheckTree looks inside the
 * string map and verifies links, colours, black heights and key order after changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/text/byte_buffer.h"
#include "foundation/text/list.h"
#include "foundation/text/map.h"
#include "foundation/text/string_map.h"
#include "foundation/text/text_blocks.h"
#include "foundation/text/vector.h"

namespace {

using LTextMap = LMap<LMapStringKeyTemplate<char>, double>;

std::vector<std::string> ContainersKeysOf(const LTextMap& map) {
  std::vector<std::string> keys;
  for (const auto& node : map) keys.push_back(node.key.c_str());
  return keys;
}

TEST(Map, SetFindAndSortByKey) {
  LTextMap map;
  map.Set("VAT", 5);
  map.Set("VAT", 7);
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_EQ(*map.Find("VAT", nullptr), 7);

  // A miss hands back the second argument itself. Comparing addresses rather than values proves
  // that no node was returned.
  double fallback = -1;
  EXPECT_EQ(map.Find("missing", &fallback), &fallback);
  EXPECT_FALSE(map.Contains("vat"));  // keys are case-sensitive

  LTextMap order;
  order.Set("b", 1);
  order.Set("A", 2);
  order.Set("a", 3);
  EXPECT_EQ(ContainersKeysOf(order), (std::vector<std::string>{"a", "A", "b"}));  // newest first
  // The order is by byte value: 'A' (0x41), 'a' (0x61), 'b' (0x62). An empty map reports false.
  EXPECT_TRUE(order.SortByKey());
  EXPECT_EQ(ContainersKeysOf(order), (std::vector<std::string>{"A", "a", "b"}));
  LTextMap empty;
  EXPECT_FALSE(empty.SortByKey());

  // A key longer than 259 bytes is cut alike on storing and looking up.
  std::string longKey(300, 'k');
  // Both calls cut the 300 bytes to the same 259 and reach one node. The count of 2 is that node
  // plus "VAT" from above.
  map.Set(longKey.c_str(), 1);
  map.Set(longKey.c_str(), 2);
  EXPECT_EQ(map.Count(), 2u);
  EXPECT_EQ(*map.Find(longKey.c_str(), nullptr), 2);
  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
}

TEST(Map, TextValuesAndIntegerKeys) {
  LMap<LMapStringKeyTemplate<char>, LStringLongTemplate<char>> texts;
  texts.Set("name", "first");
  texts.Put("name", "second");
  EXPECT_STREQ(texts.Find("name", nullptr)->c_str(), "second");
  EXPECT_EQ(texts.Find("name", nullptr)->Capacity(), 7u);  // an exact copy

  LMap<LMapStringKeyTemplate<char>, long long> amounts;
  // The value starts from an int but is held as long long. Lookup points into the map, so the
  // addition changes the stored value, beyond what a signed 32-bit integer can hold.
  amounts.SetFromInt("Tax", 0);
  *amounts.Lookup("Tax", nullptr) += 4000000000LL;
  EXPECT_EQ(*amounts.Find("Tax", nullptr), 4000000000LL);

  LMap<int, int> ints;
  int fallback = 0;
  EXPECT_EQ(ints.Get(3, &fallback), &fallback);
  ints.Set(3, 30);
  ints.Set(4, 40);
  ints.Set(3, 31);
  EXPECT_EQ(*ints.Get(3, &fallback), 31);
  EXPECT_EQ(ints.Count(), 2u);
}

// The list links elements through their own next member. The orderings compare value, while order
// records the input position and so tells nodes of equal value apart when stability is checked.
struct ValueNode {
  ValueNode* next = nullptr;
  int64_t value = 0;
  int order = 0;
};

TEST(List, SortIsStableAndFollowsTheOrderings) {
  LList<ValueNode> list;
  EXPECT_FALSE(list.SortBy(LCompareNodeInt64()));
  int64_t values[] = {5, -3, 5, 9, -3, 0};
  // Pushing to the front reverses, so the loop counts down and the list ends up in array order.
  for (int i = 5; i >= 0; --i) {
    auto* node = new ValueNode;
    node->value = values[i];
    node->order = i;
    list.PushFront(node);
  }
  ASSERT_TRUE(list.SortBy(LCompareNodeInt64()));
  std::vector<std::pair<int64_t, int>> got;
  for (const auto& node : list) got.push_back({node.value, node.order});
  EXPECT_EQ(got, (std::vector<std::pair<int64_t, int>>{{-3, 1}, {-3, 4}, {0, 5}, {5, 0}, {5, 2}, {9, 3}}));

  // This sort starts from the result of the first. Cut to 32 unsigned bits, -3 becomes 4294967293
  // and leads, and ties again keep their order.
  ASSERT_TRUE(list.SortBy(LCompareNodeUint32Descending()));
  got.clear();
  for (const auto& node : list) got.push_back({node.value, node.order});
  // As unsigned 32-bit numbers, -3 is the largest.
  EXPECT_EQ(got, (std::vector<std::pair<int64_t, int>>{{-3, 1}, {-3, 4}, {9, 3}, {5, 0}, {5, 2}, {0, 5}}));

  // RemoveAt unlinks, moves on and hands the node over; a node of another list is refused.
  auto it = list.begin();
  ++it;
  // The iterator stands on the second node (order 4) and moves to the one behind it (order 3). The
  // removed node is the caller's to delete.
  ValueNode* removed = list.RemoveAt(it);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(removed->order, 4);
  EXPECT_EQ(it->order, 3);
  delete removed;
  ValueNode stranger;
  // This node was never linked in, so the list must neither unlink it nor count it: five nodes
  // remain, six less the one removed.
  LList<ValueNode>::Iterator foreign(&stranger);
  EXPECT_EQ(list.RemoveAt(foreign), nullptr);
  LList<ValueNode>::Iterator atEnd;
  EXPECT_EQ(list.RemoveAt(atEnd), nullptr);
  EXPECT_EQ(list.Count(), 5u);

  // RemoveAllAfter keeps the list up to a node and deletes the rest; none empties the list.
  list.RemoveAllAfter(list.First()->next);
  got.clear();
  for (const auto& node : list) got.push_back({node.value, node.order});
  EXPECT_EQ(got, (std::vector<std::pair<int64_t, int>>{{-3, 1}, {9, 3}}));
  list.RemoveAllAfter(list.First()->next);
  EXPECT_EQ(list.Count(), 2u);
  list.RemoveAllAfter(nullptr);
  EXPECT_TRUE(list.IsEmpty());
}

TEST(List, SortedInsertByAnOrderingAndRemovingWhileWalking) {
  LList<ValueNode> list;
  int64_t values[] = {5, -3, 5, 9, -3, 0};
  // Each insert finds its own place, behind nodes of equal value: the -3 with order 4 goes after
  // the one with order 1, as in the stable sort.
  for (int i = 0; i < 6; ++i) {
    auto* node = new ValueNode;
    node->value = values[i];
    node->order = i;
    list.InsertSortedBy(node, LCompareNodeInt64());
  }
  auto contents = [&] {
    std::vector<std::pair<int64_t, int>> got;
    for (const auto& node : list) got.push_back({node.value, node.order});
    return got;
  };
  EXPECT_EQ(contents(), (std::vector<std::pair<int64_t, int>>{{-3, 1}, {-3, 4}, {0, 5}, {5, 0}, {5, 2}, {9, 3}}));

  // A walk that keeps the node before it removes the first node, nodes in a row and the last one.
  std::vector<int> removed;
  ValueNode* before = nullptr;
  // The step goes on from the last kept node, because the body may have deleted the current one.
  // While nothing is kept, before is null and the walk restarts at the head. Both -3 nodes go that
  // way, then 0, 5 and 5 are kept, and 9 is taken from behind the last 5.
  for (ValueNode* node = list.First(); node; node = before ? before->next : list.First()) {
    if (node->value == 0 || node->value == 5) {
      before = node;
      continue;
    }
    ValueNode* taken = list.RemoveAfter(before);
    ASSERT_EQ(taken, node);
    EXPECT_EQ(taken->next, nullptr);
    removed.push_back(taken->order);
    delete taken;
  }
  EXPECT_EQ(removed, (std::vector<int>{1, 4, 3}));
  EXPECT_EQ(contents(), (std::vector<std::pair<int64_t, int>>{{0, 5}, {5, 0}, {5, 2}}));
  EXPECT_EQ(list.RemoveAfter(before), nullptr);  // before is the last node
  ValueNode* first = list.RemoveAfter(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->order, 5);
  delete first;
  EXPECT_EQ(list.Count(), 2u);
}

TEST(List, TextItemsInsertSortedAndNoCaseKeys) {
  LList<LTextListItem> list;
  // Case is ignored and a tie goes behind what is there: "a" arrives after "A" and follows it, "B"
  // arrives after "b" and follows it. Byte order would give A, B, a, b, c.
  for (const char* text : {"b", "A", "a", "B", "c"}) list.InsertSorted(new LTextListItem(text));
  std::vector<std::string> got;
  for (const auto& item : list) got.push_back(item.text.c_str());
  EXPECT_EQ(got, (std::vector<std::string>{"A", "a", "b", "B", "c"}));

  LList<LTextListItem> other;
  for (const char* text : {"b", "B", "a", "A"}) other.PushBack(new LTextListItem(text));
  other.SortBy(LCompareNodeKeysNoCase());
  got.clear();
  for (const auto& item : other) got.push_back(item.text.c_str());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "A", "b", "B"}));  // equal keys keep their order
  other.RemoveAll();
  EXPECT_TRUE(other.IsEmpty());

  EXPECT_LT(LCompareStrings("a", "b"), 0);
  EXPECT_EQ(LCompareStrings("a", "a"), 0);
  EXPECT_GT(LCompareStrings("b", "a"), 0);
}

TEST(List, TextListsAndKeyPairs) {
  LList<LTextNode> texts;
  for (const char* text : {"one", "two", ""}) texts.PushFront(new LTextNode(text));
  EXPECT_STREQ(texts.First()->next->text, "two");
  texts.RemoveAll();
  EXPECT_TRUE(texts.IsEmpty());

  LList<LTextKeyPair> pairs;
  AddTextKeyPair(pairs, "Invoice 1", "K1");
  AddTextKeyPair(pairs, "Invoice 2", "K2");
  // A repeated text leaves one pair with the newest key: "Invoice 1" now carries K3, and the count
  // stays at 2.
  AddTextKeyPair(pairs, "Invoice 1", "K3");
  ASSERT_EQ(pairs.Count(), 2u);
  EXPECT_STREQ(pairs.First()->text.c_str(), "Invoice 2");
  EXPECT_STREQ(pairs.First()->next->key.c_str(), "K3");
}

// ---- LStringMap ----------------------------------------------------------------------------------

// Checks the red-black rules and returns the black height; fails the test on any violation.
int CheckSubtree(const LStringMap::Node* node, const LStringMap::Node* parent) {
  // A missing child counts as a black leaf of height 1, so a node without children has equal
  // heights on both sides.
  if (!node) return 1;
  EXPECT_EQ(node->parent, parent);
  if (node->color == LStringMap::kRed) {
    EXPECT_TRUE(!node->left || node->left->color == LStringMap::kBlack) << "red node with a red child";
    EXPECT_TRUE(!node->right || node->right->color == LStringMap::kBlack) << "red node with a red child";
  }
  if (node->left) {
    // Equal keys are allowed on either side, because a rotation can lift a repeated key above its
    // twin. Only direct children are compared here; the walk in CheckTree covers the order across
    // whole subtrees.
    EXPECT_LE(strcmp(node->left->key.c_str(), node->key.c_str()), 0);
  }
  if (node->right) {
    EXPECT_GE(strcmp(node->right->key.c_str(), node->key.c_str()), 0);
  }
  int left = CheckSubtree(node->left, node);
  int right = CheckSubtree(node->right, node);
  EXPECT_EQ(left, right) << "black heights differ below " << node->key.c_str();
  return left + (node->color == LStringMap::kBlack ? 1 : 0);
}

void CheckTree(const LStringMap& map) {
  if (map.Root()) {
    EXPECT_EQ(map.Root()->color, LStringMap::kBlack);
  }
  CheckSubtree(map.Root(), nullptr);
  std::vector<std::string> walk;
  // Next gets only a node, not the map, so the walk tests the node links along with the order.
  for (auto* node = map.First(); node; node = LStringMap::Next(node)) walk.push_back(node->key.c_str());
  EXPECT_TRUE(std::is_sorted(walk.begin(), walk.end()));
}

TEST(StringMap, SetReplacesAndAddRepeats) {
  LStringMap map;
  map.Set("k", "first");
  map.Set("k", "second");  // the first value object is freed (ASan checks the leak)
  EXPECT_EQ(map.Count(), 1u);
  EXPECT_STREQ(map.FindValue("k"), "second");
  map.Add("k", "third");
  map.Add("k", "fourth");
  EXPECT_EQ(map.Count(), 3u);
  std::vector<std::string> values;
  for (auto* node = map.First(); node; node = LStringMap::Next(node)) values.push_back(node->value->c_str());
  EXPECT_EQ(values, (std::vector<std::string>{"second", "third", "fourth"}));  // insertion order
  EXPECT_EQ(map.Find("missing"), nullptr);
  EXPECT_EQ(map.FindValue("missing"), nullptr);
  // The cast passes a null value object instead of a text. The node is stored without a value, so
  // a null from FindValue does not prove that the key is missing; Find tells the two apart.
  map.Set("none", static_cast<LStringLongTemplate<char>*>(nullptr));
  EXPECT_NE(map.Find("none"), nullptr);
  EXPECT_EQ(map.FindValue("none"), nullptr);
  CheckTree(map);
}

TEST(StringMap, StaysBalancedAgainstAReferenceMap) {
  std::mt19937 random(12345);
  LStringMap map;
  std::multimap<std::string, std::string> reference;
  for (int step = 0; step < 3000; ++step) {
    std::string key = "k" + std::to_string(random() % 400);
    int action = static_cast<int>(random() % 4);
    if (action == 0) {
      map.Add(key.c_str(), key.c_str());
      reference.insert({key, key});
    } else if (action == 1) {
      map.Set(key.c_str(), "set");
      // Set on a stored key adds no node, so the reference grows only for a new key. Values are
      // not compared in this test.
      if (reference.count(key) == 0) reference.insert({key, "set"});
    } else {
      auto* node = map.Find(key.c_str());
      ASSERT_EQ(node != nullptr, reference.count(key) > 0) << key;
      if (node) {
        map.RemoveNode(node);
        // RemoveNode takes one node, so one entry may leave the reference; erasing by key would
        // drop all its twins.
        reference.erase(reference.find(key));
      }
    }
    if (step % 100 == 0) CheckTree(map);
  }
  CheckTree(map);
  EXPECT_EQ(map.Count(), reference.size());
  for (const auto& [key, value] : reference) EXPECT_NE(map.Find(key.c_str()), nullptr) << key;
}

TEST(StringMap, RemovingRootLeafAndInnerNodes) {
  LStringMap map;
  const char* keys[] = {"m", "f", "t", "c", "h", "p", "w", "a", "d", "g", "j"};
  for (const char* key : keys) map.Set(key, key);
  CheckTree(map);
  // With this insert order m is the root, and the check below relies on that when it expects m to
  // be gone.
  map.RemoveNode(map.Root());  // the root (two children)
  CheckTree(map);
  map.RemoveNode(map.Find("a"));  // a leaf
  CheckTree(map);
  map.RemoveNode(map.Find("f"));  // a node with two children (if still inner)
  CheckTree(map);
  map.RemoveNode(nullptr);
  for (const char* key : keys) {
    bool removed = !strcmp(key, "m") || !strcmp(key, "a") || !strcmp(key, "f");
    EXPECT_EQ(map.Find(key) == nullptr, removed) << key;
  }
  while (map.Root()) {
    map.RemoveNode(map.Root());
    CheckTree(map);
  }
  EXPECT_TRUE(map.IsEmpty());
}

TEST(StringMap, UrlEncodedFormsRoundTrip) {
  LStringMap map;
  // Five of the six parts are kept. The one with an empty name is left out, flag without '=' gets
  // an empty value, and the second a is added beside the first.
  map.ParseUrlEncoded("b=2+3&a=%41%2f%zz&=skipped&flag&a=again&c=%00x");
  EXPECT_EQ(map.Count(), 5u);
  EXPECT_STREQ(map.FindValue("b"), "2 3");
  EXPECT_STREQ(map.FindValue("flag"), "");
  EXPECT_STREQ(map.FindValue("c"), "x");  // a zero byte cannot live in a text
  std::vector<std::string> aValues;
  for (auto* node = map.First(); node; node = LStringMap::Next(node))
    if (node->key.View() == "a") aValues.push_back(node->value->c_str());
  EXPECT_EQ(aValues, (std::vector<std::string>{"A/%zz", "again"}));

  LStringLongTemplate<char> out;
  // Output follows key order, with equal keys in insertion order. A blank comes out as %20
  // although '+' was read, and the '%' kept from the invalid %zz becomes %25, so parsing the
  // output again gives the same values.
  map.ToUrlEncoded(out);
  EXPECT_STREQ(out.c_str(), "a=A%2F%25zz&a=again&b=2%203&c=x&flag=");

  LStringMap back;
  back.ParseUrlEncoded(out.c_str());
  LStringLongTemplate<char> again;
  back.ToUrlEncoded(again);
  EXPECT_STREQ(again.c_str(), out.c_str());

  LStringMap hostile;
  hostile.Set("k&=", "v\"<>\xC3\xA9");
  LStringLongTemplate<char> encoded;
  hostile.ToUrlEncoded(encoded);
  EXPECT_STREQ(encoded.c_str(), "k%26%3D=v%22%3C%3E%C3%A9");
}

// ---- Arrays ---------------------------------------------------------------------------------------

TEST(Vector, CapacityAndSorting) {
  LVector<int> v;
  for (int i = 0; i < 20; ++i) v.Add(19 - i);
  EXPECT_EQ(v.Count(), 20u);
  // A capacity below the count drops the tail: of 19 down to 0 the first five remain, so index 4
  // holds 15.
  v.SetCapacity(5);
  EXPECT_EQ(v.Count(), 5u);
  EXPECT_EQ(v.Capacity(), 5u);
  EXPECT_EQ(v[4], 15);
  v.SortBy([](int a, int b) { return a < b; });
  EXPECT_EQ(v[0], 15);
  v.SetCapacity(0);
  EXPECT_EQ(v.Count(), 0u);
  EXPECT_EQ(v.Items(), nullptr);

  LVector<LStringLongTemplate<char>> texts;
  texts.Add("x");
  texts.Add("y");
  texts.RemoveAt(0);
  ASSERT_EQ(texts.Count(), 1u);
  EXPECT_STREQ(texts[0].c_str(), "y");
}

// Group decides, cell breaks a tie, and of two rows equal in both neither is before the other. The
// id takes no part in the order and shows the input position.
struct ContainersRow {
  int group;
  int cell;
  int id;
  bool IsBefore(const ContainersRow* other) const {
    if (group != other->group) return group < other->group;
    return cell < other->cell;
  }
};

TEST(Vector, RowsSortByIsBeforeKeepingTies) {
  ContainersRow rows[] = {{2, 1, 0}, {1, 5, 1}, {1, 5, 2}, {1, 3, 3}, {2, 1, 4}};
  ContainersRow* items[5];
  for (int i = 0; i < 5; ++i) items[i] = &rows[i];
  LSortByIsBefore(items, 5);
  std::vector<int> ids;
  for (ContainersRow* row : items) ids.push_back(row->id);
  EXPECT_EQ(ids, (std::vector<int>{3, 1, 2, 0, 4}));

  LPtr<ContainersRow> owned(new ContainersRow{1, 2, 3});
  EXPECT_EQ(owned->id, 3);
  ContainersRow* released = owned.Release();
  EXPECT_FALSE(owned);
  owned.Reset(released);
  LArray<int> array(4);
  EXPECT_EQ(array[3], 0);
  LSizedArray<unsigned char> block;
  const unsigned char bytes[] = {1, 2, 3};
  block.Assign(bytes, 3);
  EXPECT_EQ(block.Length(), 3u);
  EXPECT_EQ(block.Data()[2], 3);
}

}  // namespace

namespace {

TEST(ByteBuffer, GrowthAndCapacityRules) {
  LByteBuffer buffer;
  // The first allocation is exact. Growing from 100 to 150 takes 200, twice the old capacity, and
  // a shorter length leaves the capacity alone.
  buffer.SetLength(100);
  EXPECT_EQ(buffer.Capacity(), 100u);
  EXPECT_EQ(buffer.Length(), 100u);
  buffer.SetLength(150);
  EXPECT_EQ(buffer.Capacity(), 200u);
  buffer.SetLength(10);
  EXPECT_EQ(buffer.Capacity(), 200u);

  LByteBuffer bytes;
  ASSERT_TRUE(bytes.Append("abc", 3));
  ASSERT_TRUE(bytes.Append("defg", 4));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Length()), "abcdefg");
  bytes.SetCapacity(2);
  EXPECT_EQ(bytes.Length(), 2u);
  EXPECT_EQ(bytes.Data()[1], 'b');
  bytes.SetCapacity(0);
  EXPECT_EQ(bytes.Data(), nullptr);
  EXPECT_EQ(bytes.Length(), 0u);
}

TEST(ByteBuffer, RefusedGrowthEmptiesTheBuffer) {
  LByteBuffer buffer;
  ASSERT_TRUE(buffer.Append("abc", 3));
  // Far more than any machine has: the memory-aware allocator refuses it.
  EXPECT_FALSE(buffer.Append("x", UINT64_MAX / 4));
  // A failed append does not keep the old content: "abc" is gone too, so a caller must check the
  // result before using the buffer.
  EXPECT_EQ(buffer.Length(), 0u);
  EXPECT_EQ(buffer.Capacity(), 0u);
  EXPECT_EQ(buffer.Data(), nullptr);
}

}  // namespace

// Kept texts stay whole and in place across growth, moves and one owner taking another's blocks;
// a reserved run stands in one piece.
TEST(TextBlocks, KeptTextsStayValidThroughGrowthMovesAndTakes) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26)));
  texts.push_back(std::string(300000, 'x'));  // larger than any block made without a reservation
  texts.push_back("");
  LTextBlocks first, second;
  // An index is stored rather than a pointer, because texts keeps growing and may move its
  // strings.
  std::vector<std::pair<std::string_view, size_t>> kept;  // view, index of its text
  for (size_t i = 0; i < texts.size(); ++i) kept.emplace_back((i % 2 ? first : second).Keep(texts[i]), i);
  EXPECT_TRUE(kept.back().first.empty());

  second.Reserve(10000);
  // The 10 and 9990 bytes use up the 10000 reserved, so b must start right where a ends.
  const std::string_view a = second.Keep("0123456789"), b = second.Keep(std::string(9990, 'y'));
  EXPECT_EQ(a.data() + a.size(), b.data()) << "a reserved run is one piece";
  kept.emplace_back(a, texts.size());
  texts.push_back("0123456789");

  // A reservation of several huge pages: its texts stand together and stay through what follows.
  first.Reserve(5u << 20);
  // 5000 lines of 1000 bytes are 5000000, below the 5242880 reserved, so line i must start 1000 *
  // i bytes behind the first.
  const std::string line(1000, 'q');
  const std::string_view firstLine = first.Keep(line);
  for (int i = 1; i < 5000; ++i) ASSERT_EQ(first.Keep(line).data(), firstLine.data() + 1000 * i);
  kept.emplace_back(firstLine, texts.size());
  texts.push_back(line);

  // The blocks now change owner three times, until last holds them all. The views point at the
  // bytes in the blocks, so they stay valid only if no step moves or frees those bytes.
  LTextBlocks moved(std::move(first));
  moved.Take(std::move(second));
  const std::string_view after = moved.Keep("after the take");
  LTextBlocks last;
  last = std::move(moved);
  for (const auto& [view, i] : kept) EXPECT_EQ(view, texts[i]) << "text " << i;
  EXPECT_EQ(after, "after the take");
  EXPECT_EQ(b, std::string(9990, 'y'));
}
